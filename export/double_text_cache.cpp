// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "double_text_cache.h"

#include <bit>
#include <charconv>

namespace kelma {

DoubleTextCache::DoubleTextCache() : m_slots(std::make_unique<std::array<Slot, SlotCount>>()) {}

void DoubleTextCache::Append(std::string& out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Fibonacci hashing spreads the values, which differ mostly in their low mantissa bits.
    constexpr int IndexBits = std::countr_zero(SlotCount);
    Slot& slot = (*m_slots)[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - IndexBits)];
    if (slot.length == 0 || slot.bits != bits) {
        // Without a format, to_chars writes the shortest text that reads back as the value.
        const auto result =
            std::to_chars(slot.text.data(), slot.text.data() + slot.text.size(), value);
        slot.bits = bits;
        slot.length = static_cast<std::uint8_t>(result.ptr - slot.text.data());
    }
    out.append(slot.text.data(), slot.length);
}

}  // namespace kelma
