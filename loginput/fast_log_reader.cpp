// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "fast_log_reader.h"

#include "gathered_payloads.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelma {

namespace {

/// Zero bytes kept after the data: the masks are made in whole granules and the fast line
/// compares eight bytes at a time, so both read past the last byte.
constexpr std::size_t Padding = 2 * detail::ByteClassGranule + 64;
constexpr std::size_t BufferSize = MaxFastLineLength + FastLogReader::BlockSize + Padding;

/// Bits `bit` to `bit + 63` of a mask.
std::uint64_t Window(const std::uint64_t* words, std::size_t bit) {
    const std::size_t word = bit / 64;
    const std::size_t shift = bit % 64;
    const std::uint64_t low = words[word] >> shift;
    return shift == 0 ? low : low | (words[word + 1] << (64 - shift));
}

std::uint64_t LowBits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

bool IsLineEnd(char byte) {
    return byte == '\r' || byte == '\n';
}

}  // namespace

FastLogReader::FastLogReader(BatchHandler onBatch, LogPosition position)
    : m_onBatch(std::move(onBatch)),
      m_general([this](std::u16string_view payload, std::int64_t line) {
          AddGeneralPayload(payload, line);
      }),
      m_batch(BatchSize),
      m_buffer(std::make_unique<char[]>(BufferSize)),
      m_mode(position.atStartOfLog ? Mode::Undecided : Mode::Fast),
      m_firstLine(position.firstLine),
      m_line(position.firstLine),
      m_masks(std::make_unique<Masks>()),
      m_layouts(std::make_unique<KeptByteLayouts>()) {
    if (m_mode == Mode::Fast) {
        // The general reader sees only lines from the middle of a log: one line end first
        // tells it that the start of the log, where a byte-order mark is dropped, is past.
        m_general.Feed("\n");
    }
}

void FastLogReader::Commit(std::size_t count) {
    m_size += count;
    std::memset(m_buffer.get() + m_size, 0, Padding);
    Scan(false);
}

void FastLogReader::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), BlockSize);
        std::memcpy(FreeSpace(), bytes.data(), count);
        bytes.remove_prefix(count);
        Commit(count);
    }
}

void FastLogReader::Finish() {
    std::memset(m_buffer.get() + m_size, 0, Padding);
    Scan(true);
}

/// A log that starts with a mark of UTF-16 or UTF-32, or with any other byte that is not
/// ASCII, is left whole to the general reader, which knows every encoding it may be in.
bool FastLogReader::Decide(bool atEnd) {
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(m_buffer[i]); };
    if (m_size == 0) {
        if (atEnd) {
            m_mode = Mode::Fast;
        }
        return atEnd;
    }
    if (byte(0) == 0xEF && m_size < 3 && !atEnd) {
        return false;
    }
    const auto* head = reinterpret_cast<const unsigned char*>(m_buffer.get());
    if (!MayCutLog({head, std::min<std::size_t>(m_size, 3)})) {
        m_mode = Mode::General;
        return true;
    }
    if (byte(0) == 0xEF) {
        // The UTF-8 byte-order mark, which the general reader would drop just so.
        m_size -= 3;
        std::memmove(m_buffer.get(), m_buffer.get() + 3, m_size + Padding);
    }
    m_mode = Mode::Fast;
    m_general.Feed("\n");
    return true;
}

void FastLogReader::Scan(bool atEnd) {
    if (m_mode == Mode::Undecided && !Decide(atEnd)) {
        return;
    }
    if (m_mode == Mode::General) {
        m_general.Feed({m_buffer.get(), m_size});
        m_size = 0;
        if (atEnd) {
            m_general.Finish();
        }
        FlushBatch();
        return;
    }

    std::size_t pos = 0;
    if (m_skipLf && m_size > 0) {
        pos = m_buffer[0] == '\n' ? 1 : 0;
        m_skipLf = false;
    }
    if (m_inLongLine) {
        pos = ContinueLongLine(pos);
    }
    if (!m_inLongLine) {
        pos = ScanLines(pos);
    }
    const std::size_t rest = m_size - pos;
    if (rest > MaxFastLineLength) {
        // Too long for the fast path whatever follows: it streams through the general reader.
        m_general.Feed({m_buffer.get() + pos, rest});
        m_inLongLine = true;
        m_size = 0;
    } else {
        std::memmove(m_buffer.get(), m_buffer.get() + pos, rest);
        m_size = rest;
    }
    if (atEnd && (m_inLongLine || m_size > 0)) {
        m_general.Feed({m_buffer.get(), m_size});
        m_general.Finish();
        m_inLongLine = false;
        m_size = 0;
        ++m_line;
    }
    FlushBatch();
}

std::size_t FastLogReader::ScanLines(std::size_t pos) {
    m_chunkStart = 0;
    m_chunkEnd = 0;
    while (pos < m_size) {
        if (pos >= m_chunkEnd) {
            ClassifyFrom(pos);
        }
        const std::size_t bit = pos - m_chunkStart;
        const std::uint64_t ends = Window(m_masks->lineEnds.data(), bit);
        std::size_t length = 0;
        if (ends != 0) {
            length = static_cast<std::size_t>(std::countr_zero(ends));
        } else if (IsLineEnd(m_buffer[pos + MaxFastLineLength])) {
            length = MaxFastLineLength;
        } else {
            const std::size_t end = LineEndAfter(pos + MaxFastLineLength);
            if (end == m_size) {
                return pos;  // the line goes on in the next block
            }
            GeneralLine(pos, end);
            pos = NextLineStart(end);
            continue;
        }
        const std::size_t end = pos + length;
        if (end >= m_size) {
            return pos;
        }
        // A payload has 21 units, and a line's bytes are never fewer than its units.
        if (length >= PayloadLength) {
            if ((Window(m_masks->nonAscii.data(), bit) & LowBits(length)) != 0) {
                GeneralLine(pos, end);
            } else {
                FastLine(pos, length);
            }
        }
        pos = NextLineStart(end);
    }
    return pos;
}

void FastLogReader::ClassifyFrom(std::size_t pos) {
    m_chunkStart = pos & ~std::size_t{63};
    // Covers the lines that start in the chunk, and the 65 bytes that follow each start.
    const std::size_t wanted = m_size - m_chunkStart + 64;
    const std::size_t granules = (wanted + detail::ByteClassGranule - 1) / detail::ByteClassGranule;
    const std::size_t count =
        std::min(Chunk + detail::ByteClassGranule, granules * detail::ByteClassGranule);
    detail::ClassifyBytes(
        reinterpret_cast<const unsigned char*>(m_buffer.get()) + m_chunkStart, count,
        {m_masks->lineEnds.data(), m_masks->nonAscii.data(), m_masks->blanks.data(),
         m_masks->callSignStarts.data(), m_masks->nameStarts.data()});
    m_chunkEnd = m_chunkStart + Chunk;
}

inline void FastLogReader::FastLine(std::size_t pos, std::size_t length) {
    const std::size_t bit = pos - m_chunkStart;
    const LineMasks masks{Window(m_masks->blanks.data(), bit),
                          Window(m_masks->callSignStarts.data(), bit),
                          Window(m_masks->nameStarts.data(), bit)};
    // Written straight into the batch: a payload is kept by counting it.
    FoundPayload& found = m_batch[m_batchCount];
    switch (ScanFastLine(m_buffer.get() + pos, length, masks, *m_layouts, found.hex)) {
        case FastLineVerdict::NotPayload:
            return;
        case FastLineVerdict::Payload:
            found.isHex = true;  // until the batch is read: whether it is hex is found then
            break;
        case FastLineVerdict::Undecided:
            GeneralLine(pos, pos + length);
            return;
    }
    found.line = m_line;
    if (++m_batchCount == BatchSize) {
        FlushBatch();
    }
}

/// The line from `pos` to its line end at `end` (included) through the general reader.
void FastLogReader::GeneralLine(std::size_t pos, std::size_t end) {
    m_general.Feed({m_buffer.get() + pos, end - pos + 1});
}

/// Where the first CR or LF at or after `from` is, or the end of the data.
std::size_t FastLogReader::LineEndAfter(std::size_t from) const {
    if (from >= m_size) {
        return m_size;
    }
    const char* begin = m_buffer.get() + from;
    const std::size_t count = m_size - from;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', count));
    const std::size_t lfAt = lf == nullptr ? count : static_cast<std::size_t>(lf - begin);
    const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', lfAt));
    return from + (cr == nullptr ? lfAt : static_cast<std::size_t>(cr - begin));
}

/// Counts the line that ends at `end` and steps over its line end, CR LF being one.
std::size_t FastLogReader::NextLineStart(std::size_t end) {
    ++m_line;
    if (m_buffer[end] == '\r') {
        if (end + 1 == m_size) {
            m_skipLf = true;
        } else if (m_buffer[end + 1] == '\n') {
            return end + 2;
        }
    }
    return end + 1;
}

std::size_t FastLogReader::ContinueLongLine(std::size_t pos) {
    const std::size_t end = LineEndAfter(pos);
    if (end == m_size) {
        m_general.Feed({m_buffer.get() + pos, m_size - pos});
        return m_size;
    }
    GeneralLine(pos, end);
    m_inLongLine = false;
    return NextLineStart(end);
}

void FastLogReader::AddGeneralPayload(std::u16string_view payload, std::int64_t line) {
    FoundPayload& found = m_batch[m_batchCount];
    found.isHex = false;
    // Whole logs on the general reader are numbered by it; single lines by this reader.
    found.line = m_mode == Mode::General ? line + m_firstLine - 1 : m_line;
    std::copy_n(payload.begin(), PayloadLength, found.units.begin());
    if (++m_batchCount == BatchSize) {
        FlushBatch();
    }
}

void FastLogReader::FlushBatch() {
    if (m_batchCount != 0) {
        detail::ReadGatheredPayloads({m_batch.data(), m_batchCount});
        m_onBatch({m_batch.data(), m_batchCount});
        m_batchCount = 0;
    }
}

bool MayCutLog(std::span<const unsigned char> head) {
    if (head.empty()) {
        return false;
    }
    if (head[0] != 0 && head[0] < 0x80) {
        return true;
    }
    return head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
}

}  // namespace kelma
