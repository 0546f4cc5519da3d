// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "line_search.h"

#include "decoder/beacon_layout.h"
#include "morse_code.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kelma::audio {

namespace {

constexpr float Impossible = -std::numeric_limits<float>::infinity();
constexpr int RingSize = 128;  // longer than any node may last
constexpr int RingMask = RingSize - 1;
/// How far behind the best path, in nats, a path may fall before it is given up: this much,
/// and the evidence of a strong step times this many steps (three dot lengths).
constexpr float Beam = 60;
constexpr float BeamSteps = 12;
constexpr float CertainStep = 20;

/// Sizes a large table for the next window. One that must grow lets its old memory go
/// first, so that two of them never stand side by side, and grows with room to spare.
template <typename Value>
void Reuse(std::vector<Value>& table, std::size_t size) {
    if (size > table.capacity()) {
        std::vector<Value>().swap(table);
        table.reserve(size + size / 8);
    }
    table.assign(size, Value{});
}

}  // namespace

std::vector<SteppedLine> LineSearch::Run(const LineGrammar& grammar,
                                         std::span<const float> evidence) {
    m_grammar = &grammar;
    // Between the marks of a clean recording lies digital silence, where a step's evidence
    // runs to billions of nats: scores that large lose the lengths' few nats to rounding.
    // Past this much a step is certain either way.
    m_evidence.resize(evidence.size());
    std::transform(evidence.begin(), evidence.end(), m_evidence.begin(),
                   [](float value) { return std::clamp(value, -CertainStep, CertainStep); });
    evidence = m_evidence;
    // A step can be worth a hundred nats in a strong signal: the beam grows with the
    // evidence, or the right path is dropped while it is in the middle of a dash.
    std::vector<float> magnitude(evidence.size());
    std::transform(evidence.begin(), evidence.end(), magnitude.begin(),
                   [](float value) { return std::abs(value); });
    float beam = Beam;
    if (!magnitude.empty()) {
        auto high = magnitude.begin() + static_cast<std::ptrdiff_t>(magnitude.size() * 9 / 10);
        std::nth_element(magnitude.begin(), high, magnitude.end());
        beam += BeamSteps * *high;
    }
    std::vector<Segment> path = BestPath(evidence, beam);
    if (path.empty() && !evidence.empty()) {
        path = BestPath(evidence, std::numeric_limits<float>::infinity());
    }
    return Lines(path);
}

float& LineSearch::RingAt(std::size_t row, int step) {
    return m_ring[row * RingSize + static_cast<std::size_t>(step & RingMask)];
}

float LineSearch::ScoreAt(std::size_t row, int step) {
    return step <= m_lastWritten[row] ? RingAt(row, step) : Impossible;
}

std::vector<LineSearch::Segment> LineSearch::BestPath(std::span<const float> evidence, float beam) {
    const int steps = static_cast<int>(evidence.size());
    Prepare(evidence);
    for (int step = 1; step <= steps; ++step) {
        const float stepBest = ExtendNodes(step);
        // Paths far behind the best cannot catch up within a line: drop them.
        Prune(step, stepBest - beam);
        ExtendJunctions(step);
    }
    return TraceBack(steps);
}

void LineSearch::Prepare(std::span<const float> evidence) {
    const std::vector<SearchNode>& nodes = m_grammar->nodes;
    const int steps = static_cast<int>(evidence.size());
    const std::size_t nodeCount = nodes.size();
    const std::size_t junctionCount = m_grammar->junctions.size();

    m_cumulative.assign(static_cast<std::size_t>(steps) + 1, 0.0);
    for (int step = 0; step < steps; ++step) {
        m_cumulative[step + 1] = m_cumulative[step] + evidence[step];
    }
    // The ring holds the last RingSize end scores of every node, then of every junction.
    m_ring.assign((nodeCount + junctionCount) * RingSize, Impossible);
    Reuse(m_lengthBack, (static_cast<std::size_t>(steps) + 1) * nodeCount);
    Reuse(m_junctionBack, (static_cast<std::size_t>(steps) + 1) * junctionCount);
    RingAt(nodeCount + m_grammar->idleJunction, 0) = 0;
    // The last step at which each row held a score within the beam: a node whose
    // predecessor has been out of it for longer than the node can last is skipped whole.
    m_lastAlive.assign(nodeCount + junctionCount, -RingSize);
    m_lastAlive[nodeCount + m_grammar->idleJunction] = 0;
    // The last step each row was written at; later steps hold nothing yet. A skipped node
    // is not written at all, so each step touches only the rows alive near it.
    m_lastWritten.assign(nodeCount + junctionCount, 0);

    // What the step loop needs of each node, side by side.
    m_hot.resize(nodeCount);
    for (std::size_t index = 0; index < nodeCount; ++index) {
        const SearchNode& node = nodes[index];
        m_hot[index] = {node.previous >= 0 ? static_cast<std::size_t>(node.previous)
                                           : nodeCount + static_cast<std::size_t>(node.junction),
                        node.minSteps,
                        node.maxSteps,
                        node.previous >= 0 ? 0.0f : node.entryScore,
                        node.keyDown,
                        node.lengthScore.data()};
    }
}

float LineSearch::ExtendNodes(int step) {
    const std::size_t nodeCount = m_hot.size();
    const double here = m_cumulative[step];
    float stepBest = Impossible;
    m_computed.clear();
    for (std::size_t index = 0; index < nodeCount; ++index) {
        const HotNode& node = m_hot[index];
        const std::size_t from = node.from;
        if (step - m_lastAlive[from] > node.maxSteps) {
            continue;
        }
        // The steps this node skipped since it was last written hold nothing.
        int& written = m_lastWritten[index];
        for (int gap = std::max(written + 1, step - RingMask); gap < step; ++gap) {
            RingAt(index, gap) = Impossible;
        }
        written = step;
        m_computed.push_back(static_cast<int>(index));
        const float entry = node.entry;
        const float* fromRing = &m_ring[from * RingSize];
        const int longest = std::min(node.maxSteps, step);
        const int shortest = std::max(node.minSteps, step - m_lastWritten[from]);
        float best = Impossible;
        int bestLength = 0;
        // Without branches: a start that holds nothing scores Impossible by itself.
        const double sign = node.keyDown ? 1.0 : -1.0;
        const float* lengthScore = node.lengthScore + (shortest - node.minSteps);
        for (int length = shortest; length <= longest; ++length) {
            const int start = step - length;
            const double gain = sign * (here - m_cumulative[start]);
            const float score = fromRing[start & RingMask] + entry + static_cast<float>(gain) +
                                lengthScore[length - shortest];
            if (score > best) {
                best = score;
                bestLength = length;
            }
        }
        RingAt(index, step) = best;
        m_lengthBack[static_cast<std::size_t>(step) * nodeCount + index] =
            static_cast<std::uint8_t>(bestLength);
        stepBest = std::max(stepBest, best);
    }
    return stepBest;
}

void LineSearch::Prune(int step, float beamFloor) {
    for (const int index : m_computed) {
        float& score = RingAt(static_cast<std::size_t>(index), step);
        if (score < beamFloor) {
            score = Impossible;
        } else {
            m_lastAlive[index] = step;
        }
    }
}

void LineSearch::ExtendJunctions(int step) {
    const std::vector<SearchJunction>& junctions = m_grammar->junctions;
    const std::size_t nodeCount = m_hot.size();
    const std::size_t junctionCount = junctions.size();
    for (std::size_t index = 0; index < junctionCount; ++index) {
        float best = Impossible;
        std::uint16_t bestSource = 0;
        const auto& sources = junctions[index].sources;
        for (std::size_t source = 0; source < sources.size(); ++source) {
            const float score = ScoreAt(static_cast<std::size_t>(sources[source].node), step) +
                                sources[source].score;
            if (score > best) {
                best = score;
                bestSource = static_cast<std::uint16_t>(source);
            }
        }
        RingAt(nodeCount + index, step) = best;
        m_lastWritten[nodeCount + index] = step;
        if (best > Impossible) {
            m_lastAlive[nodeCount + index] = step;
        }
        m_junctionBack[static_cast<std::size_t>(step) * junctionCount + index] = bestSource;
    }
}

int LineSearch::LastNode(int steps) {
    // The end of the stretch ends the line being read, as silence would: a line read to
    // its end pays for being one, and one left open would not. Only when nothing can end
    // there (the beam let every such path go) does the best end there is stand.
    const std::vector<SearchJunction>& junctions = m_grammar->junctions;
    const std::size_t nodeCount = m_hot.size();
    const auto idle = static_cast<std::size_t>(m_grammar->idleJunction);
    if (steps > 0 && ScoreAt(nodeCount + idle, steps) > Impossible) {
        const std::size_t source =
            m_junctionBack[static_cast<std::size_t>(steps) * junctions.size() + idle];
        return junctions[idle].sources[source].node;
    }
    int node = m_grammar->idleNode;
    for (std::size_t index = 0; index < nodeCount; ++index) {
        if (ScoreAt(index, steps) > ScoreAt(static_cast<std::size_t>(node), steps)) {
            node = static_cast<int>(index);
        }
    }
    return node;
}

std::vector<LineSearch::Segment> LineSearch::TraceBack(int steps) {
    const std::vector<SearchNode>& nodes = m_grammar->nodes;
    const std::vector<SearchJunction>& junctions = m_grammar->junctions;
    const std::size_t nodeCount = nodes.size();
    const std::size_t junctionCount = junctions.size();
    int node = LastNode(steps);
    std::vector<Segment> path;
    int step = steps;
    while (step > 0) {
        const int length = m_lengthBack[static_cast<std::size_t>(step) * nodeCount +
                                        static_cast<std::size_t>(node)];
        if (length == 0) {
            break;  // nothing reaches here: cannot happen while idle is open
        }
        path.push_back({node, step - length, step});
        step -= length;
        const SearchNode& current = nodes[node];
        if (current.previous >= 0) {
            node = current.previous;
        } else {
            const auto& sources = junctions[current.junction].sources;
            node = sources[m_junctionBack[static_cast<std::size_t>(step) * junctionCount +
                                          current.junction]]
                       .node;
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

double LineSearch::FitScore(std::string_view elements, int low, int high) const {
    // The best way key-up, then the character's elements and element gaps, then key-up
    // again tile [low, high): the character may begin and end anywhere in the gaps around
    // it, as a rival read there would.
    const int span = high - low;
    const int parts = static_cast<int>(2 * elements.size() - 1);
    constexpr double None = -std::numeric_limits<double>::infinity();
    std::vector<double> best(static_cast<std::size_t>(span) + 1);
    std::vector<double> next(best.size());
    for (int done = 0; done <= span; ++done) {
        best[done] = -(m_cumulative[low + done] - m_cumulative[low]);
    }
    for (int part = 0; part < parts; ++part) {
        const bool keyDown = part % 2 == 0;
        const SearchNode& rule =
            keyDown ? (elements[part / 2] == '-' ? m_grammar->dash : m_grammar->dot)
                    : m_grammar->elementGap;
        std::fill(next.begin(), next.end(), None);
        for (int done = 0; done < span; ++done) {
            if (best[done] == None) {
                continue;
            }
            for (int length = rule.minSteps; length <= rule.maxSteps && done + length <= span;
                 ++length) {
                const double gain = m_cumulative[low + done + length] - m_cumulative[low + done];
                const double score = best[done] + (keyDown ? gain : -gain) +
                                     rule.lengthScore[length - rule.minSteps];
                next[done + length] = std::max(next[done + length], score);
            }
        }
        best.swap(next);
    }
    double total = None;
    for (int done = 0; done <= span; ++done) {
        total = std::max(total, best[done] - (m_cumulative[high] - m_cumulative[low + done]));
    }
    return total;
}

CharacterWeight LineSearch::Weigh(const std::string& letters, char chosen, int low,
                                  int high) const {
    // A rival is named when it is at least this share as likely as the chosen character.
    constexpr double NamedShare = 0.02;
    const double chosenScore = FitScore(MorseElements(chosen), low, high);
    if (!std::isfinite(chosenScore)) {
        return {0, {}};
    }
    double total = 0;
    std::vector<std::pair<double, char>> named;
    for (const char letter : letters) {
        const double score = FitScore(MorseElements(letter), low, high);
        if (!std::isfinite(score)) {
            continue;
        }
        const double share = std::exp(std::min(score - chosenScore, 50.0));
        total += share;
        if (letter != chosen && share >= NamedShare) {
            named.emplace_back(share, letter);
        }
    }
    std::sort(named.begin(), named.end(), std::greater<>());
    CharacterWeight weighed{total > 0 ? 1 / total : 0, {}};
    for (const auto& [share, letter] : named) {
        weighed.rivals += letter;
    }
    return weighed;
}

namespace {

/// Gathers one line's characters along the path. A beacon line's header is known text: it
/// reads as the beacon sends it, in the order heard, each character as sure as it was heard,
/// and one not heard, or heard as another, not sure at all.
class LineText {
  public:
    explicit LineText(const LineGrammar& grammar) : m_grammar(grammar) {}

    bool Empty() const { return m_line.text.empty() && m_header < 0; }
    bool Beacon() const { return m_header >= 0; }

    void Start(int step) {
        if (!m_open) {
            m_open = true;
            m_line.startStep = step;
        }
    }

    void Character(const SearchNode& node, const CharacterWeight& weighed, int endStep) {
        const double confidence = weighed.confidence;
        m_line.endStep = endStep;
        const int header = HeaderOf(node.slot);
        if (header >= 0) {
            m_header = header;
            const std::size_t index =
                static_cast<std::size_t>(node.slot - m_grammar.headers[header].firstSlot);
            m_headerConfidence[index] = confidence;
            return;
        }
        if (node.stranger) {
            return;  // what was left of the header's first characters
        }
        m_line.text += node.letter;
        m_line.confidence.push_back(confidence);
        m_line.rivals.push_back(weighed.rivals);
        m_line.beacon = node.beacon && node.slot == m_grammar.lastBeaconSlot;
    }

    void WordGap(const SearchNode& node) {
        if (!node.stranger && HeaderOf(node.slot) < 0) {
            m_line.text += ' ';
            m_line.confidence.push_back(1);
            m_line.rivals.emplace_back();
        }
    }

    void Finish(std::vector<SteppedLine>& lines) {
        if (!Empty()) {
            if (m_header >= 0) {
                const std::string& header = m_grammar.headers[m_header].text;
                std::vector<double> confidence;
                std::size_t heard = 0;
                for (const char letter : header) {
                    confidence.push_back(letter == ' ' ? 1 : m_headerConfidence[heard++]);
                }
                if (!m_line.text.empty()) {
                    confidence.push_back(1);
                }
                confidence.insert(confidence.end(), m_line.confidence.begin(),
                                  m_line.confidence.end());
                // The header is known text: nothing else stands there.
                std::vector<std::string> rivals(confidence.size() - m_line.rivals.size());
                rivals.insert(rivals.end(), m_line.rivals.begin(), m_line.rivals.end());
                m_line.text = m_line.text.empty() ? header : header + ' ' + m_line.text;
                m_line.confidence = std::move(confidence);
                m_line.rivals = std::move(rivals);
            }
            lines.push_back(std::move(m_line));
        }
        m_line = {};
        m_open = false;
        m_header = -1;
        m_headerConfidence.fill(0);
    }

  private:
    int HeaderOf(int slot) const {
        for (std::size_t index = 0; index < m_grammar.headers.size(); ++index) {
            const int first = m_grammar.headers[index].firstSlot;
            if (slot >= first && slot < first + static_cast<int>(m_headerConfidence.size())) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }

    const LineGrammar& m_grammar;
    SteppedLine m_line;
    bool m_open = false;
    int m_header = -1;
    std::array<double, HeaderCharacters> m_headerConfidence{};  // blank left out
};

}  // namespace

LineSearch::MarkBounds LineSearch::Marks(const std::vector<Segment>& path) const {
    MarkBounds marks{std::vector<int>(path.size()), std::vector<int>(path.size())};
    int markEnd = std::numeric_limits<int>::min() / 2;
    for (std::size_t index = 0; index < path.size(); ++index) {
        marks.previousEnd[index] = markEnd;
        if (m_grammar->nodes[path[index].node].role == SegmentRole::Element) {
            markEnd = path[index].end;
        }
    }
    int markStart = std::numeric_limits<int>::max() / 2;
    for (std::size_t index = path.size(); index-- > 0;) {
        marks.nextStart[index] = markStart;
        if (m_grammar->nodes[path[index].node].role == SegmentRole::Element) {
            markStart = path[index].start;
        }
    }
    return marks;
}

std::vector<SteppedLine> LineSearch::Lines(const std::vector<Segment>& path) const {
    std::vector<SteppedLine> lines;
    LineText current(*m_grammar);
    bool freeText = false;
    std::string alphabet;
    for (const MorseSymbol& symbol : MorseAlphabet()) {
        alphabet += symbol.letter;
    }
    // Each character is weighed against its rivals over the gaps either side of it, up to
    // the marks of its neighbours and no further than a dash's length.
    const int reach = m_grammar->dash.maxSteps;
    const MarkBounds marks = Marks(path);
    const int steps = static_cast<int>(m_cumulative.size()) - 1;
    int charLow = 0;
    for (std::size_t index = 0; index < path.size(); ++index) {
        const Segment& segment = path[index];
        const SearchNode& node = m_grammar->nodes[segment.node];
        if (node.role == SegmentRole::Idle) {
            current.Finish(lines);
            continue;
        }
        // A beacon line that follows free text after a word gap is a line of its own.
        if (node.beacon && freeText) {
            current.Finish(lines);
        }
        freeText = !node.beacon;
        // What a pause left of the header is no part of the line: the line begins where its
        // header or its groups do, and never reaches back into the line before it.
        if (!node.stranger) {
            current.Start(segment.start);
        }
        if (node.role == SegmentRole::Element && node.firstElement) {
            charLow = std::max({0, segment.start - reach, marks.previousEnd[index]});
        }
        if (node.role == SegmentRole::Element && node.lastElement) {
            const std::string& letters =
                m_grammar->slotLetters[static_cast<std::size_t>(node.slot)];
            const std::string& candidates = letters.size() > 1 ? letters : alphabet;
            const int charHigh = std::min({steps, segment.end + reach, marks.nextStart[index]});
            current.Character(node, Weigh(candidates, node.letter, charLow, charHigh), segment.end);
        }
        const bool gap = node.role == SegmentRole::WordGap || node.role == SegmentRole::CharGap;
        if (gap && node.stranger) {
            current.Character(node, {0, {}}, segment.start);
        }
        if (node.role == SegmentRole::WordGap) {
            current.WordGap(node);
        }
    }
    current.Finish(lines);
    return lines;
}

}  // namespace kelma::audio
