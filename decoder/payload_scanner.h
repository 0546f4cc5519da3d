// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "beacon_line.h"
#include "detail/normalise_stages.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <string_view>

namespace kelma {

namespace detail {

/// Keeps the first units of a normalised line, one more than a payload has, and counts them
/// up to that: enough to tell a payload, however long the line.
class PayloadCollector {
  public:
    void Put(char16_t unit) {
        if (!IsFull()) {
            m_units[m_count++] = unit;
        }
    }

    /// Puts `unit` when `wanted`, without branching on it; only while not `IsFull`.
    void PutIf(char16_t unit, bool wanted) {
        assert(!IsFull());
        m_units[m_count] = unit;
        m_count += static_cast<std::size_t>(wanted);
    }
    void Flush() {}

    bool IsFull() const { return m_count == KeptUnits; }
    bool IsPayload() const { return m_count == PayloadLength; }
    std::u16string_view Units() const { return {m_units.data(), m_count}; }
    void Clear() { m_count = 0; }

  private:
    static constexpr std::size_t KeptUnits = PayloadLength + 1;

    std::array<char16_t, KeptUnits> m_units{};
    std::size_t m_count = 0;
};

}  // namespace detail

/// Tells whether a line is a payload while the line arrives in parts, holding no more of it
/// than a payload's worth, so lines of any length cost constant memory.
/// Usage: `Append` each part of a line, then `EndLine`; repeat for the next line.
class PayloadScanner {
  public:
    void Append(std::u16string_view part) { AppendUnits(part); }

    /// Appends a part that is plain ASCII (every byte below 0x80), without widening it first.
    void AppendAscii(std::string_view part) { AppendUnits(part); }

    /// Ends the current line. Returns true when it normalised to a payload; `Payload` then
    /// holds its normalised units until the next `Append`.
    bool EndLine() {
        m_chain.Flush();
        detail::PayloadCollector& collected = m_chain.Output();
        const bool isPayload = collected.IsPayload();
        if (isPayload) {
            std::copy_n(collected.Units().data(), PayloadLength, m_payload.begin());
        }
        collected.Clear();
        return isPayload;
    }

    std::u16string_view Payload() const { return {m_payload.data(), m_payload.size()}; }

    /// True once the current line holds more normalised units than a payload: whatever
    /// follows on it, it is not one, and the caller may stop reading it.
    bool IsLineSettled() const { return m_chain.Output().IsFull(); }

  private:
    template <typename Unit>
    void AppendUnits(std::basic_string_view<Unit> part) {
        // Normalisation only ever adds units to the collector, so once it holds more than a
        // payload the rest of the line cannot change the verdict.
        if (!m_chain.Output().IsFull()) {
            m_chain.Put(part);
        }
    }

    detail::NormalisingChain<detail::PayloadCollector> m_chain;
    std::array<char16_t, PayloadLength> m_payload{};
};

}  // namespace kelma
