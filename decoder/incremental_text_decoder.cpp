// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "incremental_text_decoder.h"

#include "payload_scanner.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <string>

namespace kelma {

namespace {

// Large enough that a pasted text is read in few calls, small enough that reading the start
// of one huge line does not copy all of it.
constexpr std::int64_t ReadChunk = std::int64_t{1} << 16;
// Lines up to this length are read whole, so an edit can tell it put the same text back;
// the start of a longer line is read only until its verdict is settled.
constexpr std::int64_t HashedLineLength = std::int64_t{1} << 16;

constexpr std::uint64_t HashStart = 0xCBF29CE484222325;  // FNV-1a, 64 bits
constexpr std::uint64_t HashPrime = 0x100000001B3;

bool IsBoxLineBreak(char16_t unit) {
    return unit == u'\u2028' || unit == u'\u2029';
}

}  // namespace

namespace detail {

/// Serves the text in chunks, so that the many short lines of a paste cost few reads. An
/// edit reads its region twice, for the line ends and then for the lines: the chunks of the
/// first pass are kept for the second, up to a bound.
class ChunkedReader {
  public:
    ChunkedReader(IncrementalTextDecoder::TextSource& source, std::int64_t textLength)
        : m_source(source), m_textLength(textLength) {}

    /// Units from `position` on, at most `length` and, inside the text, at least one.
    std::u16string_view At(std::int64_t position, std::int64_t length) {
        const std::int64_t chunkStart = position - position % ReadChunk;
        const std::u16string& chunk = Chunk(chunkStart);
        return std::u16string_view(chunk).substr(static_cast<std::size_t>(position - chunkStart),
                                                 static_cast<std::size_t>(length));
    }

  private:
    static constexpr std::size_t KeptChunks = 64;

    const std::u16string& Chunk(std::int64_t start) {
        // Most reads fall in the chunk of the read before.
        if (m_recent < m_chunks.size() && m_chunks[m_recent].first == start) {
            return m_chunks[m_recent].second;
        }
        const auto kept = std::find_if(m_chunks.begin(), m_chunks.end(),
                                       [start](const auto& chunk) { return chunk.first == start; });
        if (kept != m_chunks.end()) {
            m_recent = static_cast<std::size_t>(kept - m_chunks.begin());
            return kept->second;
        }
        if (m_chunks.size() == KeptChunks) {
            m_chunks.pop_front();
        }
        m_chunks.emplace_back(start,
                              m_source.Read(start, std::min(ReadChunk, m_textLength - start)));
        m_recent = m_chunks.size() - 1;
        return m_chunks.back().second;
    }

    IncrementalTextDecoder::TextSource& m_source;
    std::int64_t m_textLength;
    std::deque<std::pair<std::int64_t, std::u16string>> m_chunks;
    std::size_t m_recent = 0;
};

}  // namespace detail

using detail::ChunkedReader;

std::pair<std::size_t, std::int64_t> IncrementalTextDecoder::FindLine(std::int64_t position) const {
    // Keys land near the one before: walk from the line of the last edit, not from the top.
    std::size_t index = m_hintIndex;
    std::int64_t start = m_hintStart;
    while (index > 0 && position < start) {
        --index;
        start -= m_lines[index].Span();
    }
    while (index + 1 < m_lines.size() && position >= start + m_lines[index].Span()) {
        start += m_lines[index].Span();
        ++index;
    }
    return {index, start};
}

bool IncrementalTextDecoder::Edit(TextSource& text, std::int64_t position, std::int64_t removed,
                                  std::int64_t added) {
    assert(position >= 0 && removed >= 0 && added >= 0 && position + removed <= m_length);
    if (removed == 0 && added == 0) {
        return false;
    }
    const std::int64_t delta = added - removed;
    const std::int64_t newLength = m_length + delta;

    // The unit before the edit may be the CR of a CR LF that the edit breaks or makes, so the
    // lines to re-cut start with the one holding it.
    const auto [first, regionStart] = FindLine(std::max<std::int64_t>(position - 1, 0));
    auto [last, lastStart] = FindLine(position + removed);
    if (m_lines[last].endLength == 2 &&
        lastStart + m_lines[last].length + 1 == position + removed) {
        // The edit ends between the CR and LF ending `last`: the line may run on into the next.
        ++last;
    }

    // Line ends wholly before or after the edit stand as they were; those it touches are
    // found again in the new text.
    std::vector<Cut> cuts;
    std::vector<Cut> cutsAfter;
    std::int64_t lineStart = regionStart;
    for (std::size_t index = first; index <= last; ++index) {
        const Line& line = m_lines[index];
        const std::int64_t end = lineStart + line.length;
        if (line.endLength > 0) {
            if (end < position - 1) {
                cuts.push_back({end, line.endLength});
            } else if (end >= position + removed) {
                cutsAfter.push_back({end + delta, line.endLength});
            }
        }
        lineStart += line.Span();
    }
    const std::int64_t regionEnd = lineStart + delta;

    ChunkedReader reader(text, newLength);
    FindCuts(reader, std::max<std::int64_t>(position - 1, 0), position + added, newLength, cuts);
    cuts.insert(cuts.end(), cutsAfter.begin(), cutsAfter.end());

    std::vector<Line> lines;
    lines.reserve(cuts.size() + 1);
    std::int64_t segmentStart = regionStart;
    for (const Cut& cut : cuts) {
        lines.push_back(ReadLine(reader, segmentStart, cut.position - segmentStart, cut.length));
        segmentStart = cut.position + cut.length;
    }
    if (m_lines[last].endLength == 0) {
        lines.push_back(ReadLine(reader, segmentStart, regionEnd - segmentStart, 0));
    }
    // The region ends where a line end it kept ends, or with the text.
    assert(m_lines[last].endLength == 0 || segmentStart == regionEnd);

    const auto oldBegin = m_lines.begin() + static_cast<std::ptrdiff_t>(first);
    const auto oldEnd = m_lines.begin() + static_cast<std::ptrdiff_t>(last + 1);
    const bool sameText =
        removed == added && std::equal(oldBegin, oldEnd, lines.begin(), lines.end(), IsSameLine);

    const auto countPayloads = [](auto begin, auto end) {
        return std::count_if(begin, end, [](const Line& line) { return line.isPayload; });
    };
    m_payloadCount += countPayloads(lines.begin(), lines.end()) - countPayloads(oldBegin, oldEnd);
    if (lines.size() == last + 1 - first) {
        std::copy(lines.begin(), lines.end(), oldBegin);
    } else if (first == 0 && last + 1 == m_lines.size()) {
        // A paste into an empty box: no second copy of a long list of lines.
        m_lines = std::move(lines);
    } else {
        const auto at = m_lines.erase(oldBegin, oldEnd);
        m_lines.insert(at, lines.begin(), lines.end());
    }
    m_length = newLength;
    // The lines before `first` are as they were, so it still starts where it did.
    m_hintIndex = first;
    m_hintStart = regionStart;
    return !sameText;
}

void IncrementalTextDecoder::FindCuts(ChunkedReader& reader, std::int64_t from, std::int64_t to,
                                      std::int64_t textLength, std::vector<Cut>& cuts) {
    to = std::min(to, textLength);
    std::int64_t position = from;
    while (position < to) {
        const std::u16string_view part = reader.At(position, to - position);
        assert(!part.empty());
        std::size_t index = 0;
        for (; index < part.size(); ++index) {
            const char16_t unit = part[index];
            const std::int64_t at = position + static_cast<std::int64_t>(index);
            if (IsBoxLineBreak(unit)) {
                cuts.push_back({at, 1});
            } else if (unit == u'\r' && at + 1 < textLength) {
                if (index + 1 == part.size()) {
                    // Looking past this part reads another; go on from the unit after the CR.
                    if (reader.At(at + 1, 1)[0] == u'\n') {
                        cuts.push_back({at, 2});
                        position = at + 2;
                    } else {
                        position = at + 1;
                    }
                    break;
                }
                if (part[index + 1] == u'\n') {
                    cuts.push_back({at, 2});
                    ++index;
                }
            }
        }
        if (index >= part.size()) {
            position += static_cast<std::int64_t>(index);
        }
    }
}

IncrementalTextDecoder::Line IncrementalTextDecoder::ReadLine(ChunkedReader& reader,
                                                              std::int64_t start,
                                                              std::int64_t length,
                                                              std::uint8_t endLength) {
    Line line;
    line.length = length;
    line.endLength = endLength;
    line.hasHash = length <= HashedLineLength;
    std::uint64_t hash = HashStart;
    PayloadScanner scanner;
    std::int64_t done = 0;
    while (done < length && (line.hasHash || !scanner.IsLineSettled())) {
        const std::u16string_view part = reader.At(start + done, length - done);
        assert(!part.empty());
        if (!scanner.IsLineSettled()) {
            scanner.Append(part);
        }
        if (line.hasHash) {
            for (const char16_t unit : part) {
                hash = (hash ^ unit) * HashPrime;
            }
        }
        done += static_cast<std::int64_t>(part.size());
    }
    line.hash = hash;
    line.isPayload = scanner.EndLine();
    if (line.isPayload) {
        std::copy_n(scanner.Payload().begin(), PayloadLength, line.payload.begin());
    }
    return line;
}

bool IncrementalTextDecoder::IsSameLine(const Line& before, const Line& after) {
    return before.hasHash && after.hasHash && before.hash == after.hash &&
           before.length == after.length && before.endLength == after.endLength;
}

bool IncrementalTextDecoder::HasSameLinesAs(const IncrementalTextDecoder& other) const {
    return m_length == other.m_length &&
           std::equal(m_lines.begin(), m_lines.end(), other.m_lines.begin(), other.m_lines.end(),
                      IsSameLine);
}

std::int16_t IncrementalTextDecoder::Decode(FrameStore& store,
                                            std::span<const std::int64_t> noFrames) const {
    store.BeginRun();
    const auto holdsPayload = [&](std::int64_t number) {
        return number >= 1 && number <= static_cast<std::int64_t>(m_lines.size()) &&
               m_lines[static_cast<std::size_t>(number - 1)].isPayload;
    };
    const std::int64_t payloadsPassedOver =
        std::count_if(noFrames.begin(), noFrames.end(), holdsPayload);
    auto nextNoFrame = noFrames.begin();
    std::int64_t lineNumber = 0;
    for (const Line& line : m_lines) {
        ++lineNumber;
        if (!line.isPayload) {
            continue;
        }
        while (nextNoFrame != noFrames.end() && *nextNoFrame < lineNumber) {
            ++nextNoFrame;
        }
        if (nextNoFrame != noFrames.end() && *nextNoFrame == lineNumber) {
            continue;
        }
        if (store.IsFull()) {
            break;
        }
        const std::u16string_view payload(line.payload.data(), line.payload.size());
        store.Append(DecodeBeaconLine(payload), RecordOrigin(lineNumber, payload));
    }
    // Payloads past the kept ones change no frame; only their number is told.
    store.CountPayloadsNotKept(m_payloadCount - payloadsPassedOver - store.PayloadCount());
    return store.FrameCount();
}

}  // namespace kelma
