// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "beacon_log_reader.h"

#include "utc_comment.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kelma {

namespace {
constexpr unsigned char Cr = '\r';
constexpr unsigned char Lf = '\n';
constexpr char16_t ByteOrderMarkUnit = u'\uFEFF';

bool IsPlainAscii(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x80 && value != Cr && value != Lf;
}

/// Where the run of plain ASCII bytes (no CR, no LF, nothing above 0x7F) that starts at
/// `from` ends. Tests eight bytes at a time: this scan sees every byte of every log.
std::size_t PlainAsciiRunEnd(std::string_view bytes, std::size_t from) {
    constexpr std::uint64_t Ones = 0x0101010101010101;
    constexpr std::uint64_t HighBits = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t word) { return (word - Ones) & ~word & HighBits; };
    std::size_t end = from;
    for (; end + 8 <= bytes.size(); end += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + end, 8);
        if (((word & HighBits) | hasZeroByte(word ^ (Ones * Cr)) |
             hasZeroByte(word ^ (Ones * Lf))) != 0) {
            break;
        }
    }
    while (end < bytes.size() && IsPlainAscii(bytes[end])) {
        ++end;
    }
    return end;
}
}  // namespace

void BeaconLogReader::Feed(std::string_view bytes) {
    if (!m_encoding) {
        const std::size_t taken = std::min(bytes.size(), m_head.size() - m_headCount);
        std::copy_n(bytes.begin(), taken,
                    m_head.begin() + static_cast<std::ptrdiff_t>(m_headCount));
        m_headCount += taken;
        bytes.remove_prefix(taken);
        const auto mark = SniffByteOrderMark({m_head.data(), m_headCount}, false);
        if (!mark) {
            return;  // every byte so far may still be part of a mark
        }
        Decide(*mark);
    }
    if (m_encoding == TextEncoding::Utf8) {
        FeedUtf8(bytes);
    } else {
        FeedWide(bytes);
    }
}

void BeaconLogReader::Finish() {
    if (!m_encoding) {
        Decide(*SniffByteOrderMark({m_head.data(), m_headCount}, true));
    }
    if (m_wide) {
        m_wide->Flush([this](char16_t unit) { m_wideUnits.push_back(unit); });
        PutWideUnits();
    }
    m_utf8.Flush([this](char16_t unit) { PutUnit(unit); });
    if (m_lineHasContent) {
        EndLine();
    }
}

/// Settles the encoding and passes on the bytes held until then, less the mark.
void BeaconLogReader::Decide(ByteOrderMark mark) {
    m_encoding = mark.encoding;
    const std::string_view held(m_head.data() + mark.length, m_headCount - mark.length);
    if (mark.encoding == TextEncoding::Utf8) {
        FeedUtf8(held);
        return;
    }
    m_atStart = false;  // the mark is gone: a U+FEFF after it is a character of the first line
    m_wide.emplace(mark.encoding);
    FeedWide(held);
}

void BeaconLogReader::FeedUtf8(std::string_view bytes) {
    std::size_t next = 0;
    while (next < bytes.size()) {
        // Runs of plain ASCII, the bulk of any log, go to the scanner as they stand.
        const bool plainRunMayStart = !m_atStart && !m_utf8.IsInSequence();
        const std::size_t runEnd = plainRunMayStart ? PlainAsciiRunEnd(bytes, next) : next;
        if (runEnd > next) {
            Scan(bytes.substr(next, runEnd - next));
            m_lineHasContent = true;
            m_afterCr = false;
            next = runEnd;
        } else {
            PutByte(static_cast<unsigned char>(bytes[next++]));
        }
    }
}

void BeaconLogReader::FeedWide(std::string_view bytes) {
    // Decoded a slice at a time, so that memory stays bounded whatever the block size.
    constexpr std::size_t SliceBytes = 1 << 12;
    for (std::size_t start = 0; start < bytes.size(); start += SliceBytes) {
        for (const char byte : bytes.substr(start, SliceBytes)) {
            m_wide->Put(static_cast<unsigned char>(byte),
                        [this](char16_t unit) { m_wideUnits.push_back(unit); });
        }
        PutWideUnits();
    }
}

/// Hands the decoded units on, cut at their line ends, in runs between those.
void BeaconLogReader::PutWideUnits() {
    const std::u16string_view units = m_wideUnits;
    std::size_t next = 0;
    while (next < units.size()) {
        const std::size_t lineEnd = std::min(units.find_first_of(u"\r\n", next), units.size());
        if (lineEnd > next) {
            Scan(units.substr(next, lineEnd - next));
            m_lineHasContent = true;
            m_afterCr = false;
        }
        if (lineEnd < units.size()) {
            PutLineEnd(units[lineEnd] == u'\r');
        }
        next = lineEnd + 1;
    }
    m_wideUnits.clear();
}

void BeaconLogReader::PutByte(unsigned char byte) {
    if (byte == Cr || byte == Lf) {
        PutLineEnd(byte == Cr);
        return;
    }
    m_afterCr = false;
    m_lineHasContent = true;
    m_utf8.Put(byte, [this](char16_t unit) { PutUnit(unit); });
}

void BeaconLogReader::PutLineEnd(bool isCr) {
    const bool secondHalfOfCrLf = !isCr && m_afterCr;
    m_afterCr = isCr;
    if (!secondHalfOfCrLf) {
        m_utf8.Flush([this](char16_t unit) { PutUnit(unit); });
        m_atStart = false;
        EndLine();
    }
}

void BeaconLogReader::PutUnit(char16_t unit) {
    if (m_atStart) {
        m_atStart = false;
        if (unit == ByteOrderMarkUnit) {
            return;
        }
    }
    Scan(std::u16string_view(&unit, 1));
}

template <typename Unit>
void BeaconLogReader::Scan(std::basic_string_view<Unit> part) {
    if constexpr (std::is_same_v<Unit, char>) {
        m_scanner.AppendAscii(part);
    } else {
        m_scanner.Append(part);
    }
    const std::size_t kept = KeptUnits();
    if (kept > 0 && m_lineUnits.size() <= kept) {
        const std::size_t room = kept + 1 - m_lineUnits.size();
        m_lineUnits.append(part.begin(), part.begin() + std::min(room, part.size()));
    }
}

std::size_t BeaconLogReader::KeptUnits() const {
    if (m_onOtherLine) {
        return KeptLineUnits;
    }
    return m_onUtcComment ? UtcCommentLength : 0;
}

void BeaconLogReader::EndLine() {
    if (m_scanner.EndLine()) {
        m_onPayload(m_scanner.Payload(), m_line);
    } else if (const std::optional<std::int64_t> utc = ReadUtcComment(m_lineUnits)) {
        if (m_onUtcComment) {
            m_onUtcComment(*utc, m_line);
        }
    } else if (m_onOtherLine && m_lineUnits.size() <= KeptLineUnits) {
        m_onOtherLine(m_lineUnits, m_line);
    }
    m_lineUnits.clear();
    ++m_line;
    m_lineHasContent = false;
}

}  // namespace kelma
