// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "line_grammar.h"

#include "decoder/beacon_layout.h"
#include "morse_code.h"

#include <algorithm>
#include <cmath>

namespace kelma::audio {

namespace {

constexpr std::string_view HexLetters = "0123456789ABCDEF";
constexpr std::string_view CallSign = CallSignText;
constexpr std::string_view Name = NameText;

/// The spread of a length around its nominal value, as a share of it.
constexpr double Spread = 0.22;

/// Lengths in dot units a stretch may take: the bounds leave room for hand-sent keying
/// (each element 20 % off) and a speed estimate a little off, and never overlap, so a dot
/// is never a dash and a char gap never a word gap.
struct LengthRule {
    double nominal;
    double lowest;
    double highest;
    /// The spread of a longer length around the nominal one, as a share of it.
    double longerSpread = Spread;
};
constexpr LengthRule Dot{1, 0.5, 1.6};
constexpr LengthRule Dash{3, 2.0, 4.6};
constexpr LengthRule CharGap{3, 1.9, 4.7};
/// Keyers stretch the word gap (some to ten dot lengths, a hand more): a long one still
/// belongs to the line.
constexpr LengthRule WordGap{7.5, 4.8, 16, 0.45};
/// A key-down longer than any dash is no Morse: a steady carrier, held from here on.
constexpr LengthRule CarrierOnset{5.5, 5, 6};

void SetLengths(SearchNode& node, const LengthRule& rule, double stepsPerUnit) {
    const double nominal = rule.nominal * stepsPerUnit;
    node.minSteps = std::max(1, static_cast<int>(std::floor(rule.lowest * stepsPerUnit)));
    node.maxSteps =
        std::max(node.minSteps + 1, static_cast<int>(std::ceil(rule.highest * stepsPerUnit)));
    node.lengthScore.clear();
    for (int steps = node.minSteps; steps <= node.maxSteps; ++steps) {
        const double spread = steps > nominal ? rule.longerSpread : Spread;
        const double off = (steps - nominal) / (spread * nominal + 0.5);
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
    gap.stranger = grammar.nodes[after].stranger;
    grammar.nodes.push_back(gap);
    return static_cast<int>(grammar.nodes.size()) - 1;
}

int AddJunction(LineGrammar& grammar) {
    grammar.junctions.emplace_back();
    return static_cast<int>(grammar.junctions.size()) - 1;
}

/// One gap after any of `ends`: the characters that may stand at a position share the gap
/// that follows them, which the search then weighs once instead of once for each.
int AddGapAfter(LineGrammar& grammar, SegmentRole role, const std::vector<int>& ends,
                double stepsPerUnit) {
    const int gap = AddGap(grammar, role, ends.front(), stepsPerUnit);
    if (ends.size() > 1) {
        const int junction = AddJunction(grammar);
        for (const int end : ends) {
            grammar.junctions[junction].sources.push_back({end, 0});
        }
        grammar.nodes[gap].previous = -1;
        grammar.nodes[gap].junction = junction;
    }
    return gap;
}

/// The header characters near the line's start that a pause or a fade may take: the line
/// may begin at any of them, after what was left of those before.
constexpr std::size_t MostLostAtTheStart = 5;

/// A node's ending, and what that end is worth to the position that follows it.
struct Feeder {
    int node;
    float score;
};

/// Which positions a beacon line is made of, in the order keyed.
struct BeaconPosition {
    std::string letters;
    bool wordEnd = false;  ///< a word gap follows (else a char gap, or the line's end)
};

std::vector<BeaconPosition> HeaderPositions(std::string_view first, std::string_view second) {
    std::vector<BeaconPosition> positions;
    for (const std::string_view word : {first, second}) {
        for (const char letter : word) {
            positions.push_back({std::string(1, letter), false});
        }
        positions.back().wordEnd = true;
    }
    return positions;
}

std::vector<BeaconPosition> PayloadPositions() {
    std::vector<BeaconPosition> positions;
    for (const PayloadGroup& group : BeaconGroups) {
        for (std::size_t digit = 0; digit < group.width; ++digit) {
            positions.push_back({std::string(HexLetters), digit + 1 == group.width});
        }
    }
    positions.back().wordEnd = false;  // the line's end
    return positions;
}

class GrammarBuilder {
  public:
    GrammarBuilder(LineGrammar& grammar, double stepsPerUnit, const GrammarCosts& costs)
        : m_grammar(grammar), m_stepsPerUnit(stepsPerUnit), m_costs(costs) {}

    /// One position's characters, entered from `feeding`; returns the gaps after them, or
    /// their last elements when `last`.
    std::vector<Feeder> AddPosition(const BeaconPosition& position,
                                    const std::vector<Feeder>& feeding, bool last) {
        const int slot = static_cast<int>(m_grammar.slotLetters.size());
        m_grammar.slotLetters.push_back(position.letters);
        const int junction = AddJunction(m_grammar);
        for (const Feeder& feeder : feeding) {
            m_grammar.junctions[junction].sources.push_back({feeder.node, feeder.score});
        }
        const SegmentRole gap = position.wordEnd ? SegmentRole::WordGap : SegmentRole::CharGap;
        const float choice = -std::log(static_cast<float>(position.letters.size()));
        std::vector<int> letterEnds;
        for (const char letter : position.letters) {
            letterEnds.push_back(
                AddCharacter(m_grammar, letter, slot, junction, choice, true, m_stepsPerUnit));
        }
        std::vector<Feeder> ends;
        if (last) {
            for (const int end : letterEnds) {
                ends.push_back({end, 0});
            }
            return ends;
        }
        ends.push_back({AddGapAfter(m_grammar, gap, letterEnds, m_stepsPerUnit), 0});
        return ends;
    }

    /// What a pause or a fade's end may leave of a line's first characters: one or two
    /// characters that are none of the header's, entered from `starts`; returns the gaps
    /// after them.
    std::vector<Feeder> AddCutStart(const std::vector<Feeder>& starts) {
        const int slot = static_cast<int>(m_grammar.slotLetters.size());
        m_grammar.slotLetters.emplace_back();
        const int junction = AddJunction(m_grammar);
        for (const Feeder& feeder : starts) {
            m_grammar.junctions[junction].sources.push_back({feeder.node, feeder.score});
        }
        const std::vector<int> ends = AddStranger(0, slot, junction, 2);
        std::vector<Feeder> gaps;
        for (const SegmentRole role : {SegmentRole::CharGap, SegmentRole::WordGap}) {
            gaps.push_back({AddGapAfter(m_grammar, role, ends, m_stepsPerUnit), 0});
        }
        return gaps;
    }

    /// A header, entered from `starts`; returns the gaps after it. A header character may
    /// go unheard: after a pause the line may begin at any of its first few (`lateStarts`,
    /// silence or a cut start), and within the header one may be missing between two heard
    /// ones.
    std::vector<Feeder> AddHeader(const std::vector<BeaconPosition>& header,
                                  const std::vector<Feeder>& starts,
                                  const std::vector<Feeder>& lateStarts) {
        std::vector<Feeder> feeding = starts;
        std::vector<Feeder> beforeLast;
        for (std::size_t index = 0; index < header.size(); ++index) {
            std::vector<Feeder> ends = AddPosition(header[index], feeding, false);
            std::vector<Feeder> next = ends;
            for (const Feeder& feeder : beforeLast) {
                next.push_back({feeder.node, feeder.score - m_costs.missingHeaderCharacter});
            }
            if (index + 1 < std::min(header.size(), MostLostAtTheStart)) {
                for (const Feeder& start : lateStarts) {
                    next.push_back({start.node, start.score - static_cast<float>(index + 1) *
                                                                  m_costs.missingHeaderCharacter});
                }
            }
            beforeLast = std::move(ends);
            feeding = std::move(next);
        }
        return feeding;
    }

    /// The groups, entered from `feeding`; returns the last group's last elements.
    std::vector<Feeder> AddPayload(std::vector<Feeder> feeding) {
        const std::vector<BeaconPosition> payload = PayloadPositions();
        for (std::size_t index = 0; index < payload.size(); ++index) {
            feeding = AddPosition(payload[index], feeding, index + 1 == payload.size());
        }
        return feeding;
    }

  private:
    /// As many as `characters` characters of one to five elements each, which read as
    /// `letter`; returns the elements that may end them.
    std::vector<int> AddStranger(char letter, int slot, int junction, int characters) {
        std::vector<int> ends;
        int from = junction;
        for (int character = 0; character < characters; ++character) {
            const std::vector<int> elements = AddStrangeCharacter(letter, slot, from);
            ends.insert(ends.end(), elements.begin(), elements.end());
            if (character + 1 < characters) {
                from = AddJunction(m_grammar);
                m_grammar.junctions[from].sources.push_back(
                    {AddGapAfter(m_grammar, SegmentRole::CharGap, elements, m_stepsPerUnit), 0});
            }
        }
        return ends;
    }

    std::vector<int> AddStrangeCharacter(char letter, int slot, int junction) {
        constexpr int LongestCharacter = 5;
        std::vector<int> ends;
        int from = junction;
        for (int index = 0; index < LongestCharacter; ++index) {
            const int next = index + 1 < LongestCharacter ? AddJunction(m_grammar) : -1;
            for (const LengthRule* rule : {&Dot, &Dash}) {
                SearchNode mark;
                mark.role = SegmentRole::Element;
                mark.keyDown = true;
                SetLengths(mark, *rule, m_stepsPerUnit);
                mark.junction = from;
                mark.entryScore = index == 0 ? -m_costs.strangeHeaderCharacter : 0;
                mark.firstElement = index == 0;
                mark.slot = slot;
                mark.letter = letter;
                mark.beacon = true;
                mark.stranger = true;
                m_grammar.nodes.push_back(mark);
                const int element = static_cast<int>(m_grammar.nodes.size()) - 1;
                ends.push_back(element);
                if (next >= 0) {
                    SearchNode gap = mark;
                    gap.role = SegmentRole::ElementGap;
                    gap.keyDown = false;
                    SetLengths(gap, Dot, m_stepsPerUnit);
                    gap.previous = element;
                    gap.junction = -1;
                    gap.entryScore = 0;
                    gap.firstElement = false;
                    m_grammar.nodes.push_back(gap);
                    m_grammar.junctions[next].sources.push_back(
                        {static_cast<int>(m_grammar.nodes.size()) - 1, 0});
                }
            }
            from = next;
        }
        return ends;
    }

    LineGrammar& m_grammar;
    double m_stepsPerUnit;
    const GrammarCosts& m_costs;
};

/// The silence every line begins and ends in, a step at a time.
void AddIdle(LineGrammar& grammar) {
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
}

/// A steady carrier: once key-down outlasts any dash, held a step at a time.
void AddCarrier(LineGrammar& grammar, double stepsPerUnit, const GrammarCosts& costs) {
    SearchNode onset;
    onset.role = SegmentRole::Idle;
    onset.keyDown = true;
    SetLengths(onset, CarrierOnset, stepsPerUnit);
    onset.junction = grammar.idleJunction;
    onset.entryScore = -costs.carrier;
    grammar.nodes.push_back(onset);
    const int onsetNode = static_cast<int>(grammar.nodes.size()) - 1;
    const int holdJunction = AddJunction(grammar);
    SearchNode hold = grammar.nodes[static_cast<std::size_t>(grammar.idleNode)];
    hold.keyDown = true;
    hold.junction = holdJunction;
    grammar.nodes.push_back(hold);
    const int holdNode = static_cast<int>(grammar.nodes.size()) - 1;
    for (const int node : {onsetNode, holdNode}) {
        grammar.junctions[holdJunction].sources.push_back({node, 0});
        grammar.junctions[grammar.idleJunction].sources.push_back({node, 0});
    }
}

/// Free text: any character, after a char gap, a word gap or silence. Its slot comes first,
/// so that the beacon line's last group is the last slot. Returns the word gap after it.
int AddFreeText(LineGrammar& grammar, double stepsPerUnit, const GrammarCosts& costs) {
    std::string alphabet;
    for (const MorseSymbol& symbol : MorseAlphabet()) {
        alphabet += symbol.letter;
    }
    const int freeSlot = static_cast<int>(grammar.slotLetters.size());
    grammar.slotLetters.push_back(alphabet);
    const int freeJunction = AddJunction(grammar);
    grammar.junctions[freeJunction].sources.push_back({grammar.idleNode, 0});
    const float freeChoice = -std::log(static_cast<float>(alphabet.size())) - costs.freeCharacter;
    std::vector<int> freeEnds;
    for (const char letter : alphabet) {
        const int last =
            AddCharacter(grammar, letter, freeSlot, freeJunction, freeChoice, false, stepsPerUnit);
        grammar.junctions[grammar.idleJunction].sources.push_back({last, -costs.freeLine});
        freeEnds.push_back(last);
    }
    grammar.junctions[freeJunction].sources.push_back(
        {AddGapAfter(grammar, SegmentRole::CharGap, freeEnds, stepsPerUnit), 0});
    const int freeWordGap = AddGapAfter(grammar, SegmentRole::WordGap, freeEnds, stepsPerUnit);
    grammar.junctions[freeJunction].sources.push_back({freeWordGap, 0});
    return freeWordGap;
}

/// Beacon lines, call sign first or name first, after silence or, as after a `VVV`, a word
/// gap after free text. Charged at the end, not the start, so that the search's beam keeps
/// a line that has only begun.
void AddBeaconLines(LineGrammar& grammar, int freeWordGap, double stepsPerUnit,
                    const GrammarCosts& costs) {
    const std::vector<Feeder> lineStarts = {{grammar.idleNode, 0}, {freeWordGap, -costs.freeLine}};
    GrammarBuilder builder(grammar, stepsPerUnit, costs);
    std::vector<Feeder> lateStarts = builder.AddCutStart(lineStarts);
    std::vector<Feeder> starts = lineStarts;
    starts.insert(starts.end(), lateStarts.begin(), lateStarts.end());
    lateStarts.push_back({grammar.idleNode, 0});
    grammar.headers.push_back({static_cast<int>(grammar.slotLetters.size()),
                               std::string(CallSign) + ' ' + std::string(Name)});
    std::vector<Feeder> headerEnds =
        builder.AddHeader(HeaderPositions(CallSign, Name), starts, lateStarts);
    grammar.headers.push_back({static_cast<int>(grammar.slotLetters.size()),
                               std::string(Name) + ' ' + std::string(CallSign)});
    for (const Feeder& end :
         builder.AddHeader(HeaderPositions(Name, CallSign), starts, lateStarts)) {
        headerEnds.push_back(end);
    }
    for (const Feeder& end : builder.AddPayload(std::move(headerEnds))) {
        grammar.junctions[grammar.idleJunction].sources.push_back({end.node, -costs.beaconLine});
    }
    grammar.lastBeaconSlot = static_cast<int>(grammar.slotLetters.size()) - 1;
}

}  // namespace

LineGrammar BuildLineGrammar(double stepsPerUnit, const GrammarCosts& costs) {
    LineGrammar grammar;
    SetLengths(grammar.dot, Dot, stepsPerUnit);
    SetLengths(grammar.dash, Dash, stepsPerUnit);
    SetLengths(grammar.elementGap, Dot, stepsPerUnit);
    AddIdle(grammar);
    AddCarrier(grammar, stepsPerUnit, costs);
    const int freeWordGap = AddFreeText(grammar, stepsPerUnit, costs);
    AddBeaconLines(grammar, freeWordGap, stepsPerUnit, costs);
    for (const SearchNode& node : grammar.nodes) {
        grammar.longestNode = std::max(grammar.longestNode, node.maxSteps);
    }
    return grammar;
}

}  // namespace kelma::audio
