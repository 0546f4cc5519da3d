// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "line_grammar.h"

#include "morse_code.h"

#include <algorithm>
#include <cmath>

namespace kelma::audio {

namespace {

constexpr std::string_view HexLetters = "0123456789ABCDEF";
constexpr std::string_view CallSign = "QX7KVN";
constexpr std::string_view Name = "KELMA";

/// Lengths in dot units a stretch may take: the bounds leave room for hand-sent keying
/// (each element 20 % off) and a speed estimate a little off, and never overlap, so a dot
/// is never a dash and a char gap never a word gap.
struct LengthRule {
    double nominal;
    double lowest;
    double highest;
};
constexpr LengthRule Dot{1, 0.5, 1.6};
constexpr LengthRule Dash{3, 2.0, 4.6};
constexpr LengthRule CharGap{3, 1.9, 4.7};
constexpr LengthRule WordGap{7.5, 4.8, 11.5};
/// The spread of a length around its nominal value, as a share of it.
constexpr double Spread = 0.22;

void SetLengths(SearchNode& node, const LengthRule& rule, double stepsPerUnit) {
    const double nominal = rule.nominal * stepsPerUnit;
    node.minSteps = std::max(1, static_cast<int>(std::floor(rule.lowest * stepsPerUnit)));
    node.maxSteps =
        std::max(node.minSteps + 1, static_cast<int>(std::ceil(rule.highest * stepsPerUnit)));
    node.lengthScore.clear();
    const double sigma = Spread * nominal + 0.5;
    for (int steps = node.minSteps; steps <= node.maxSteps; ++steps) {
        const double off = (steps - nominal) / sigma;
        node.lengthScore.push_back(static_cast<float>(-0.5 * off * off));
    }
}

/// Adds the nodes of one character; returns the index of its last element.
int AddCharacter(LineGrammar& grammar, char letter, int slot, int junction, float entryScore,
                 bool beacon, double stepsPerUnit) {
    const std::string_view elements = MorseElements(letter);
    int previous = -1;
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (index > 0) {
            SearchNode gap;
            gap.role = SegmentRole::ElementGap;
            SetLengths(gap, Dot, stepsPerUnit);
            gap.previous = previous;
            gap.slot = slot;
            gap.letter = letter;
            gap.beacon = beacon;
            grammar.nodes.push_back(gap);
            previous = static_cast<int>(grammar.nodes.size()) - 1;
        }
        SearchNode mark;
        mark.role = SegmentRole::Element;
        mark.keyDown = true;
        SetLengths(mark, elements[index] == '-' ? Dash : Dot, stepsPerUnit);
        mark.previous = previous;
        if (index == 0) {
            mark.junction = junction;
            mark.entryScore = entryScore;
            mark.firstElement = true;
        }
        mark.lastElement = index + 1 == elements.size();
        mark.slot = slot;
        mark.letter = letter;
        mark.beacon = beacon;
        grammar.nodes.push_back(mark);
        previous = static_cast<int>(grammar.nodes.size()) - 1;
    }
    return previous;
}

int AddGap(LineGrammar& grammar, SegmentRole role, int after, double stepsPerUnit) {
    SearchNode gap;
    gap.role = role;
    SetLengths(gap, role == SegmentRole::WordGap ? WordGap : CharGap, stepsPerUnit);
    gap.previous = after;
    gap.slot = grammar.nodes[after].slot;
    gap.letter = grammar.nodes[after].letter;
    gap.beacon = grammar.nodes[after].beacon;
    grammar.nodes.push_back(gap);
    return static_cast<int>(grammar.nodes.size()) - 1;
}

int AddJunction(LineGrammar& grammar) {
    grammar.junctions.emplace_back();
    return static_cast<int>(grammar.junctions.size()) - 1;
}

}  // namespace

std::vector<std::string> BeaconSlots() {
    std::vector<std::string> slots;
    for (const char letter : CallSign) {
        slots.emplace_back(1, letter);
    }
    for (const char letter : Name) {
        slots.emplace_back(1, letter);
    }
    for (int digit = 0; digit < 21; ++digit) {
        slots.emplace_back(HexLetters);
    }
    return slots;
}

bool BeaconWordEnd(std::size_t slot) {
    // Call sign 0-5, name 6-10, eight pairs 11-26, five single digits 27-31.
    if (slot == 5 || slot == 10) {
        return true;
    }
    if (slot >= 11 && slot <= 26) {
        return (slot - 11) % 2 == 1;
    }
    return slot >= 27 && slot < 31;
}

LineGrammar BuildLineGrammar(double stepsPerUnit, const GrammarCosts& costs) {
    LineGrammar grammar;
    SetLengths(grammar.dot, Dot, stepsPerUnit);
    SetLengths(grammar.dash, Dash, stepsPerUnit);
    SetLengths(grammar.elementGap, Dot, stepsPerUnit);
    grammar.idleJunction = AddJunction(grammar);
    SearchNode idle;
    idle.role = SegmentRole::Idle;
    idle.minSteps = 1;
    idle.maxSteps = 1;
    idle.lengthScore = {0};
    idle.junction = grammar.idleJunction;
    grammar.nodes.push_back(idle);
    grammar.idleNode = 0;
    grammar.junctions[grammar.idleJunction].sources.push_back({grammar.idleNode, 0});

    // Beacon line: one junction per position, fed by the gaps after the position before.
    grammar.slotLetters = BeaconSlots();
    std::vector<int> feeding = {grammar.idleNode};
    float feedScore = 0;
    const std::size_t slotCount = grammar.slotLetters.size();
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        const int junction = AddJunction(grammar);
        for (const int node : feeding) {
            grammar.junctions[junction].sources.push_back({node, feedScore});
        }
        feeding.clear();
        feedScore = 0;
        const std::string& letters = grammar.slotLetters[slot];
        const float choice = -std::log(static_cast<float>(letters.size()));
        for (const char letter : letters) {
            const int last = AddCharacter(grammar, letter, static_cast<int>(slot), junction, choice,
                                          true, stepsPerUnit);
            if (slot + 1 == slotCount) {
                // Charged at the end, not the start, so that the search's beam keeps a line
                // that has only begun.
                grammar.junctions[grammar.idleJunction].sources.push_back(
                    {last, -costs.beaconLine});
            } else {
                const SegmentRole gap =
                    BeaconWordEnd(slot) ? SegmentRole::WordGap : SegmentRole::CharGap;
                feeding.push_back(AddGap(grammar, gap, last, stepsPerUnit));
            }
        }
    }

    // Free text: any character, after a char gap, a word gap or silence.
    const int freeSlot = static_cast<int>(slotCount);
    std::string alphabet;
    for (const MorseSymbol& symbol : MorseAlphabet()) {
        alphabet += symbol.letter;
    }
    grammar.slotLetters.push_back(alphabet);
    const int freeJunction = AddJunction(grammar);
    grammar.junctions[freeJunction].sources.push_back({grammar.idleNode, 0});
    const float freeChoice = -std::log(static_cast<float>(alphabet.size())) - costs.freeCharacter;
    for (const char letter : alphabet) {
        const int last =
            AddCharacter(grammar, letter, freeSlot, freeJunction, freeChoice, false, stepsPerUnit);
        grammar.junctions[grammar.idleJunction].sources.push_back({last, -costs.freeLine});
        for (const SegmentRole role : {SegmentRole::CharGap, SegmentRole::WordGap}) {
            const int gap = AddGap(grammar, role, last, stepsPerUnit);
            grammar.junctions[freeJunction].sources.push_back({gap, 0});
        }
    }

    for (const SearchNode& node : grammar.nodes) {
        grammar.longestNode = std::max(grammar.longestNode, node.maxSteps);
    }
    return grammar;
}

}  // namespace kelma::audio
