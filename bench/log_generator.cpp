// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "log_generator.h"

#include <array>
#include <random>
#include <string_view>

namespace kelma::bench {

namespace {

// Builds a reproducible pseudo-random text log. GenerateLog makes one generator from the seed and
// draws on it for each line, passing it by reference to AppendBeaconLine, so an added or reordered
// draw changes the rest of the log. Picks use plain modulo, because the standard's distributions
// may give different values in different libraries.
constexpr std::string_view HexDigits = "0123456789ABCDEF";
constexpr std::array<std::string_view, 4> Headers = {"QX7KVN KELMA ", "qx7kvn kelma ",
                                                     "QX7KVN  KELMA  ", "kelma qx7kvn "};
constexpr std::array<std::string_view, 6> NoiseLines = {"vvv", "cq cq de qx7kvn", "QRM",
                                                        "",    "e e e",           "73"};

void AppendBeaconLine(std::string& log, std::mt19937_64& random) {
    log += Headers[random() % Headers.size()];
    const std::uint64_t bits = random();
    const bool lostGroup = bits % 50 == 0;  // one copy in fifty misses a group
    for (int group = 0; group < 13; ++group) {
        if (lostGroup && group == 9) {
            continue;
        }
        // Steps four bits a group while the first eight groups print eight bits, so neighbours
        // share a digit: bits ending in 0x321 give "21", then "32". Group 12 reads bits 48 to 51.
        const std::uint64_t value = bits >> (group * 4);
        if (group < 8) {
            log += HexDigits[(value >> 4) & 0xF];
        }
        log += HexDigits[value & 0xF];
        if (group < 12) {
            log += ' ';
        }
    }
}

}  // namespace

std::string GenerateLog(std::int64_t lineCount, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string log;
    log.reserve(static_cast<std::size_t>(lineCount) * 40);
    for (std::int64_t line = 0; line < lineCount; ++line) {
        if (random() % 4 == 0) {
            log += NoiseLines[random() % NoiseLines.size()];
        } else {
            AppendBeaconLine(log, random);
        }
        log += "\r\n";
    }
    return log;
}

}  // namespace kelma::bench
