// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "speed_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelma::audio {

namespace {

// Finds the dot length from how long the key stays down. The strength is cut into marks by two
// thresholds, the mark lengths are split into a shorter and a longer group, and half the distance
// between the groups' medians is the result. There is none when marks are few or the groups lie
// too close.
constexpr float OnAbove = 6;
constexpr float OffBelow = 2.5;
constexpr float OnShare = 0.5f;
constexpr float OffShare = 0.25f;
constexpr int ShortestRun = 3;
constexpr std::size_t FewestMarks = 8;

double Median(std::vector<double> values) {
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

std::optional<double> EstimateUnitSamples(std::span<const float> strength,
                                          std::span<const float> level, std::size_t levelBlock) {
    std::vector<double> marks;
    bool on = false;
    int runStart = 0;
    for (int index = 0; index < static_cast<int>(strength.size()); ++index) {
        const float keyDown = level[static_cast<std::size_t>(index) / levelBlock];
        // Separate thresholds keep a wavering mark whole: at a key-down level of 40 it starts
        // above 20 and ends below 10. At low levels the fixed limits 6 and 2.5 take over.
        if (!on && strength[index] > std::max(OnAbove, OnShare * keyDown)) {
            on = true;
            runStart = index;
        } else if (on && strength[index] < std::max(OffBelow, OffShare * keyDown)) {
            on = false;
            if (index - runStart >= ShortestRun) {
                marks.push_back(index - runStart);
            }
        }
    }
    if (marks.size() < 2 * FewestMarks) {
        return std::nullopt;
    }
    // Two groups by k-means from the quartiles; medians keep broken marks from pulling them.
    std::sort(marks.begin(), marks.end());
    double shortCentre = marks[marks.size() / 4];
    double longCentre = marks[3 * marks.size() / 4];
    std::vector<double> shorter;
    std::vector<double> longer;
    for (int round = 0; round < 8; ++round) {
        shorter.clear();
        longer.clear();
        for (const double length : marks) {
            (std::abs(length - shortCentre) <= std::abs(length - longCentre) ? shorter : longer)
                .push_back(length);
        }
        // Marks all of one kind leave the other group too small to judge by.
        if (shorter.size() < FewestMarks || longer.size() < FewestMarks) {
            return std::nullopt;
        }
        shortCentre = Median(shorter);
        longCentre = Median(longer);
    }
    // A dot lasts one unit and a dash three: medians of 12 and 32 samples give 10, even where the
    // detector lengthened both by 2.
    const double unit = (longCentre - shortCentre) / 2;
    if (unit <= 0 || longCentre < 1.8 * shortCentre) {
        return std::nullopt;
    }
    return unit;
}

}  // namespace kelma::audio
