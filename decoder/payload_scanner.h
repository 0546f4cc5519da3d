// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "beacon_line.h"
#include "detail/normalise_stages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kelma {

namespace detail {

/// Keeps the first units of a normalised line, one more than a payload has, and counts them
/// up to that: enough to tell a payload, however long the line.
class PayloadCollector {
  public:
    void Put(char16_t unit) {
        if (m_count < m_units.size()) {
            m_units[m_count++] = unit;
        }
    }
    void Flush() {}

    bool IsFull() const { return m_count == m_units.size(); }
    bool IsPayload() const { return m_count == PayloadLength; }
    std::u16string_view Units() const { return {m_units.data(), m_count}; }
    void Clear() { m_count = 0; }

  private:
    std::array<char16_t, PayloadLength + 1> m_units{};
    std::size_t m_count = 0;
};

}  // namespace detail

/// Tells whether a line is a payload while the line arrives in parts, holding no more of it
/// than a payload's worth, so lines of any length cost constant memory.
/// Usage: `Append` each part of a line, then `EndLine`; repeat for the next line.
class PayloadScanner {
  public:
    void Append(std::u16string_view part) {
        // Normalisation only ever adds units to the collector, so once it holds more than a
        // payload the rest of the line cannot change the verdict.
        if (!m_chain.Output().IsFull()) {
            m_chain.Put(part);
        }
    }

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

  private:
    detail::NormalisingChain<detail::PayloadCollector> m_chain;
    std::array<char16_t, PayloadLength> m_payload{};
};

}  // namespace kelma
