// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "beacon_log_reader.h"

#include <cstring>

namespace kelma {

namespace {
constexpr unsigned char Cr = '\r';
constexpr unsigned char Lf = '\n';
constexpr char16_t ByteOrderMark = u'\uFEFF';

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
    std::size_t next = 0;
    while (next < bytes.size()) {
        // Runs of plain ASCII, the bulk of any log, go to the scanner as they stand.
        const bool plainRunMayStart = !m_atStart && !m_utf8.IsInSequence();
        const std::size_t runEnd = plainRunMayStart ? PlainAsciiRunEnd(bytes, next) : next;
        if (runEnd > next) {
            m_scanner.AppendAscii(bytes.substr(next, runEnd - next));
            m_lineHasContent = true;
            m_afterCr = false;
            next = runEnd;
        } else {
            PutByte(static_cast<unsigned char>(bytes[next++]));
        }
    }
}

void BeaconLogReader::Finish() {
    m_utf8.Flush([this](char16_t unit) { PutUnit(unit); });
    if (m_lineHasContent) {
        EndLine();
    }
}

void BeaconLogReader::PutByte(unsigned char byte) {
    if (byte == Cr || byte == Lf) {
        const bool secondHalfOfCrLf = byte == Lf && m_afterCr;
        m_afterCr = byte == Cr;
        if (!secondHalfOfCrLf) {
            m_utf8.Flush([this](char16_t unit) { PutUnit(unit); });
            m_atStart = false;
            EndLine();
        }
        return;
    }
    m_afterCr = false;
    m_lineHasContent = true;
    m_utf8.Put(byte, [this](char16_t unit) { PutUnit(unit); });
}

void BeaconLogReader::PutUnit(char16_t unit) {
    if (m_atStart) {
        m_atStart = false;
        if (unit == ByteOrderMark) {
            return;
        }
    }
    m_scanner.Append({&unit, 1});
}

void BeaconLogReader::EndLine() {
    if (m_scanner.EndLine()) {
        m_onPayload(m_scanner.Payload(), m_line);
    }
    ++m_line;
    m_lineHasContent = false;
}

}  // namespace kelma
