// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/fast_line_scan.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace kelma {

/// The decimal text of a number that mostly grows by a little from one call to the next, as
/// a record's line and frame numbers do: the digits are kept and the step is added to the
/// last of them, which costs a few instructions instead of dividing the whole number again.
class DecimalCounter {
  public:
    /// Writes the digits of `value` at `out` and returns where they end. It stores up to
    /// `MaxLength` bytes from `out`: what lies past the digits is for the caller to overwrite.
    char* Put(char* out, std::uint64_t value) {
        // The common step leaves every digit but the last alone; a smaller number wraps the
        // step, and a carry or a longer number starts the digits again.
        const std::uint64_t step = value - m_value;
        std::uint64_t& lastWord = m_length > WordDigits ? m_high : m_low;
        if (step < 10 && ((lastWord >> m_lastShift) & 0xFF) + step <= '9') {
            lastWord += step << m_lastShift;
        } else {
            Set(value);
        }
        m_value = value;
        if (m_length > 2 * WordDigits) {
            return std::to_chars(out, out + MaxLength, value).ptr;
        }
        // Whole words in and out: a narrower store followed by a wider load of the same
        // bytes would stall the processor on every record.
        detail::StoreWord(out, m_low);
        detail::StoreWord(out + WordDigits, m_high);
        return out + m_length;
    }

    /// The digits of the largest number.
    static constexpr std::size_t MaxLength = 20;

  private:
    static constexpr std::size_t WordDigits = 8;

    void Set(std::uint64_t value) {
        std::array<char, MaxLength + WordDigits> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + MaxLength, value).ptr;
        m_length = static_cast<std::size_t>(end - digits.data());
        m_low = detail::LoadWord(digits.data());
        m_high = detail::LoadWord(digits.data() + WordDigits);
        m_lastShift = static_cast<unsigned>(8 * ((m_length - 1) % WordDigits));
    }

    // The first sixteen digits, from the first in the lowest byte; numbers with more are
    // written in full every time.
    std::uint64_t m_low = '0';
    std::uint64_t m_high = 0;
    std::size_t m_length = 1;
    unsigned m_lastShift = 0;  ///< of the last digit in its word
    std::uint64_t m_value = 0;
};

}  // namespace kelma
