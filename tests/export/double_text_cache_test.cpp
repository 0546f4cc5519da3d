// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "export/double_text_cache.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

namespace kelma {
namespace {

std::string ShortestText(double value) {
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), result.ptr};
}

// Far more values than the cache has slots, each asked for again after others have taken its
// slot: a text is never that of another value.
TEST(DoubleTextCache, GivesEachValueItsOwnShortestTextWhateverCameBefore) {
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0, -0.0, 1.0, -393.1935, 1e-300, -1e300, 4143.038591955001};
    while (values.size() < 20'000) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    DoubleTextCache cache;
    for (int pass = 0; pass < 2; ++pass) {
        for (const double value : values) {
            std::string out = "x,";
            cache.Append(out, value);
            ASSERT_EQ(out, "x," + ShortestText(value)) << "pass " << pass;
        }
    }
}

}  // namespace
}  // namespace kelma
