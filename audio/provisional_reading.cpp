// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "provisional_reading.h"

#include "morse_code.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelma::audio {

namespace {

/// Keyed above noise by as much as the pause before a read-out asks, and at a quarter of the
/// tone's level: the strength is summed over a dot, whose power at the edges of a mark is a
/// quarter of the key-down power, so marks and gaps show as long as they were keyed. A mark
/// dimmed to half, by a tone not yet followed closely or a fade, still shows some 0.6 dots
/// long for a dot and 2.6 for a dash, and its gaps 0.4 dots longer.
constexpr float KeyedAbove = 6;
constexpr float KeyedShareOfLevel = 0.25f;
/// Dots 1 long, dashes 3; gaps between elements 1, between characters 3, between words 7:
/// each split lies half way, as far from a dimmed mark's lengths as from a clean one's.
constexpr double DashFromUnits = 2;
constexpr double CharacterGapFromUnits = 2;
constexpr double WordGapFromUnits = 5;
/// Shorter than this, a mark is noise and a gap a flicker within a mark, even for a weak
/// dot that barely clears the threshold.
constexpr double ShortestRunUnits = 0.2;
/// Keyed patterns that are no character of the alphabet.
constexpr char Unreadable = '*';

struct Run {
    bool keyed;
    std::size_t length;
};

/// The keying as marks and gaps, flickers shorter than `ShortestRunUnits` taken into what they
/// interrupt. A mark at the very start is the end of one heard before, of unknown length.
std::vector<Run> KeyedRuns(std::span<const float> strength, std::span<const float> level,
                           std::size_t levelBlock, double unitSamples) {
    const auto shortest = static_cast<std::size_t>(ShortestRunUnits * unitSamples);
    std::vector<Run> runs;
    std::size_t index = 0;
    while (index < strength.size()) {
        const float keyDown = level[std::min(index / levelBlock, level.size() - 1)];
        const bool keyed = strength[index] > std::max(KeyedAbove, KeyedShareOfLevel * keyDown);
        const bool startsRun = runs.empty() || runs.back().keyed != keyed;
        if (startsRun && !runs.empty() && runs.back().length < shortest && runs.size() > 1) {
            // A flicker: it joins the run before it, which this sample continues.
            const std::size_t flicker = runs.back().length;
            runs.pop_back();
            runs.back().length += flicker + 1;
        } else if (startsRun) {
            runs.push_back({keyed, 1});
        } else {
            ++runs.back().length;
        }
        ++index;
    }
    // The strength is summed over a dot centred on each sample: a mark begun before the start
    // may show only from a little way in, never from half a dot.
    if (runs.size() > 1 && !runs.front().keyed &&
        static_cast<double>(runs.front().length) < unitSamples / 2) {
        runs[1].keyed = false;
    } else if (!runs.empty() && runs.front().keyed) {
        runs.front().keyed = false;
    }
    return runs;
}

char LetterOf(const std::string& elements) {
    for (const MorseSymbol& symbol : MorseAlphabet()) {
        if (symbol.elements == elements) {
            return symbol.letter;
        }
    }
    return Unreadable;
}

}  // namespace

std::string ReadKeyingGreedily(std::span<const float> strength, std::span<const float> level,
                               std::size_t levelBlock, double unitSamples) {
    if (level.empty() || levelBlock == 0 || unitSamples <= 0) {
        return {};
    }
    std::string text;
    std::string elements;
    for (const Run& run : KeyedRuns(strength, level, levelBlock, unitSamples)) {
        const double units = static_cast<double>(run.length) / unitSamples;
        if (run.keyed) {
            elements += units < DashFromUnits ? '.' : '-';
            continue;
        }
        if (!elements.empty() && units >= CharacterGapFromUnits) {
            text += LetterOf(std::exchange(elements, {}));
        }
        if (!text.empty() && text.back() != ' ' && units >= WordGapFromUnits) {
            text += ' ';
        }
    }
    // A mark still keyed at the end, or a character whose gap has not come, may yet grow.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

void ProvisionalLine::Read(std::span<const float> strength, std::span<const float> level,
                           std::size_t levelBlock, double unitSamples) {
    Show(ReadKeyingGreedily(strength, level, levelBlock, unitSamples));
}

void ProvisionalLine::Clear() {
    Show({});
}

void ProvisionalLine::Show(std::string text) {
    if (text != m_shown) {
        m_shown = std::move(text);
        m_handler(m_shown);
    }
}

}  // namespace kelma::audio
