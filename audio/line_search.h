// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "line_grammar.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelma::audio {

/// How sure the search is of one character, and what else it may have been, likeliest first.
struct CharacterWeight {
    double confidence = 0;
    std::string rivals;
};

/// One line the search read, in search steps.
struct SteppedLine {
    std::string text;                ///< words separated by one blank
    std::vector<double> confidence;  ///< one per character of `text`; 1 for a blank
    /// Per character of `text`, what else it may have been, likeliest first.
    std::vector<std::string> rivals;
    int startStep = 0;
    int endStep = 0;
    bool beacon = false;
};

/// The most likely reading of a stretch of key-down evidence under `grammar`: a Viterbi
/// search over states that last a range of steps (a hidden semi-Markov model), so every
/// dot, dash and gap is weighed whole and no on/off decision is taken before the line is.
/// `evidence[k]` is the log-likelihood ratio of key-down over key-up for step k.
/// Each character's confidence is its share of the likelihood among the characters its
/// position allows, each fitted anywhere between the marks of its neighbours.
class LineSearch {
  public:
    /// One search keeps its working memory from run to run, whatever the grammar.
    std::vector<SteppedLine> Run(const LineGrammar& grammar, std::span<const float> evidence);

  private:
    struct Segment {
        int node;
        int start;
        int end;
    };

    struct HotNode {
        std::size_t from;  ///< the row of the node or junction it follows
        int minSteps;
        int maxSteps;
        float entry;
        bool keyDown;
        const float* lengthScore;  ///< from minSteps on
    };

    /// The Viterbi search in its steps: the tables set up, each step's nodes extended from
    /// the ends before them, the paths far behind the best dropped, the junctions joined,
    /// and the best path traced back from the end.
    std::vector<Segment> BestPath(std::span<const float> evidence, float beam);
    void Prepare(std::span<const float> evidence);
    /// Returns the best score of a node ending at `step`.
    float ExtendNodes(int step);
    void Prune(int step, float beamFloor);
    void ExtendJunctions(int step);
    /// The node the best path ends in at `steps`.
    int LastNode(int steps);
    std::vector<Segment> TraceBack(int steps);
    float& RingAt(std::size_t row, int step);
    float ScoreAt(std::size_t row, int step);
    /// Per segment of a path: where the mark before it ends and the one after it starts.
    struct MarkBounds {
        std::vector<int> previousEnd;
        std::vector<int> nextStart;
    };
    MarkBounds Marks(const std::vector<Segment>& path) const;
    std::vector<SteppedLine> Lines(const std::vector<Segment>& path) const;
    double FitScore(std::string_view elements, int low, int high) const;
    /// How sure `chosen` is among `letters` over [low, high), and the likely others.
    CharacterWeight Weigh(const std::string& letters, char chosen, int low, int high) const;

    const LineGrammar* m_grammar = nullptr;
    std::vector<float> m_evidence;
    std::vector<double> m_cumulative;
    std::vector<std::uint8_t> m_lengthBack;
    std::vector<std::uint16_t> m_junctionBack;
    std::vector<float> m_ring;
    std::vector<int> m_lastAlive;
    std::vector<int> m_lastWritten;
    std::vector<HotNode> m_hot;
    std::vector<int> m_computed;  ///< the nodes scored at the current step
};

}  // namespace kelma::audio
