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
        // The common step leaves every digit but the last alone, the next most common carries
        // one; a smaller number wraps the step, and anything else starts the digits again.
        const std::uint64_t step = value - m_value;
        std::uint64_t& lastWord = m_length > WordDigits ? m_high : m_low;
        if (step < 10 && ((lastWord >> m_lastShift) & 0xFF) + step <= '9') {
            lastWord += step << m_lastShift;
        } else if (step < 10 && m_length < 2 * WordDigits) {
            Carry(static_cast<unsigned>(step));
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

    /// Adds a step of less than ten that carries out of the last digit: the nines before it
    /// turn to zeros and the digit before them goes up, or a new first digit 1 comes in.
    void Carry(unsigned step) {
        std::array<char, 2 * WordDigits + 1> digits{};
        char* const text = digits.data() + 1;
        detail::StoreWord(text, m_low);
        detail::StoreWord(text + WordDigits, m_high);
        std::size_t at = m_length - 1;
        text[at] = static_cast<char>(text[at] + step - 10);
        while (at > 0 && text[at - 1] == '9') {
            text[--at] = '0';
        }
        const char* first = text;
        if (at == 0) {
            digits[0] = '1';
            first = digits.data();
            ++m_length;
            m_lastShift = static_cast<unsigned>(8 * ((m_length - 1) % WordDigits));
        } else {
            ++text[at - 1];
        }
        m_low = detail::LoadWord(first);
        m_high = m_length > WordDigits ? detail::LoadWord(first + WordDigits) : 0;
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
