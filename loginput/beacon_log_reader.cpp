// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "beacon_log_reader.h"

namespace kelma {

namespace {
constexpr unsigned char Cr = '\r';
constexpr unsigned char Lf = '\n';
constexpr char16_t ByteOrderMark = u'\uFEFF';
}  // namespace

void BeaconLogReader::Feed(std::string_view bytes) {
    const auto putUnit = [this](char16_t unit) {
        if (m_atStart) {
            m_atStart = false;
            if (unit == ByteOrderMark) {
                return;
            }
        }
        PutUnit(unit);
    };
    for (const char signedByte : bytes) {
        const auto byte = static_cast<unsigned char>(signedByte);
        if (byte == Cr || byte == Lf) {
            const bool secondHalfOfCrLf = byte == Lf && m_afterCr;
            m_afterCr = byte == Cr;
            if (!secondHalfOfCrLf) {
                m_utf8.Flush(putUnit);
                m_atStart = false;
                EndLine();
            }
            continue;
        }
        m_afterCr = false;
        m_lineHasContent = true;
        m_utf8.Put(byte, putUnit);
    }
    PassPending();
}

void BeaconLogReader::Finish() {
    m_utf8.Flush([this](char16_t unit) { PutUnit(unit); });
    if (m_lineHasContent) {
        EndLine();
    }
}

void BeaconLogReader::PassPending() {
    m_scanner.Append({m_pending.data(), m_pendingCount});
    m_pendingCount = 0;
}

void BeaconLogReader::EndLine() {
    PassPending();
    if (m_scanner.EndLine()) {
        m_onPayload(m_scanner.Payload(), m_line);
    }
    ++m_line;
    m_lineHasContent = false;
}

}  // namespace kelma
