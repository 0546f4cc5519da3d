// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "beacon_line.h"
#include "telemetry_frame.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>

namespace kelma {

inline constexpr int FrameCapacity = 100;

/// Where a record's payload stood in the text or log it came from, for export.
class RecordOrigin {
  public:
    RecordOrigin() = default;
    RecordOrigin(std::int64_t line, std::u16string_view payload) : m_line(line) {
        assert(payload.size() == PayloadLength);
        std::copy(payload.begin(), payload.end(), m_payload.begin());
    }

    /// The 1-based line number; 0 for a record never written.
    std::int64_t Line() const { return m_line; }
    /// The normalised payload; empty for a record never written.
    std::u16string_view Payload() const {
        return m_line == 0 ? std::u16string_view()
                           : std::u16string_view(m_payload.data(), m_payload.size());
    }

  private:
    std::int64_t m_line = 0;
    std::array<char16_t, PayloadLength> m_payload{};
};

/// The frames of the latest decode run, numbered from 1. The store is never cleared: records
/// above `FrameCount` keep what an earlier, longer run left in them, and the window relies on
/// that (position 1 with no frame still shows record 1).
///
/// A run holds any number of payloads; the first `FrameCapacity` are kept and the rest only
/// counted, so a caller can tell the user how many were not kept.
class FrameStore {
  public:
    /// Starts a decode run: no frame so far.
    void BeginRun() {
        m_frameCount = 0;
        m_payloadCount = 0;
    }

    /// Adds the next payload's frame of the run; beyond the capacity it is counted only.
    void Append(const TelemetryFrame& frame, const RecordOrigin& origin) {
        ++m_payloadCount;
        if (m_frameCount < FrameCapacity) {
            m_records[static_cast<std::size_t>(m_frameCount)] = frame;
            m_origins[static_cast<std::size_t>(m_frameCount)] = origin;
            ++m_frameCount;
        }
    }

    /// Counts a payload of the run that comes after the store is full, and so is not kept
    /// (and need not be decoded).
    void CountPayloadNotKept() {
        assert(IsFull());
        ++m_payloadCount;
    }

    /// Counts `count` payloads of the run that come after the store is full.
    void CountPayloadsNotKept(std::int64_t count) {
        assert(IsFull() || count == 0);
        m_payloadCount += count;
    }

    bool IsFull() const { return m_frameCount == FrameCapacity; }

    std::int16_t FrameCount() const { return m_frameCount; }

    /// Payloads the latest run found, the ones not kept included.
    std::int64_t PayloadCount() const { return m_payloadCount; }

    /// Record `position`, 1 to `FrameCapacity`.
    const TelemetryFrame& Record(int position) const {
        assert(position >= 1 && position <= FrameCapacity);
        return m_records[static_cast<std::size_t>(position - 1)];
    }

    /// Where record `position`, 1 to `FrameCapacity`, came from.
    const RecordOrigin& Origin(int position) const {
        assert(position >= 1 && position <= FrameCapacity);
        return m_origins[static_cast<std::size_t>(position - 1)];
    }

  private:
    std::array<TelemetryFrame, FrameCapacity> m_records{};
    std::array<RecordOrigin, FrameCapacity> m_origins{};
    std::int16_t m_frameCount = 0;
    std::int64_t m_payloadCount = 0;
};

}  // namespace kelma
