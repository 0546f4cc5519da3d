// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kelma {

/// Appends the shortest text that reads back as the same double, remembering the texts it
/// made. Each analog item of a payload takes one of only 256 values, while a log holds
/// millions of payloads: formatting each value once saves most of an export's time.
class DoubleTextCache {
  public:
    DoubleTextCache();

    void Append(std::string& out, double value);

  private:
    struct Slot {
        std::uint64_t bits = 0;
        std::uint8_t length = 0;  ///< 0: the slot is empty
        std::array<char, 31> text{};
    };
    static constexpr std::size_t SlotCount = 4096;  // room for the 8 items' 2,048 values

    std::unique_ptr<std::array<Slot, SlotCount>> m_slots;
};

}  // namespace kelma
