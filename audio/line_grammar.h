// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelma::audio {

/// What a stretch of key-down or key-up time can be.
enum class SegmentRole { Element, ElementGap, CharGap, WordGap, Idle };

/// One state of the search: a key-down or key-up stretch whose length in steps lies in
/// [minSteps, maxSteps], scored by how likely each length is.
struct SearchNode {
    SegmentRole role = SegmentRole::Idle;
    bool keyDown = false;
    int minSteps = 1;
    int maxSteps = 1;
    std::vector<float> lengthScore;  ///< for minSteps .. maxSteps
    int previous = -1;               ///< the node this one follows, or -1 to follow `junction`
    int junction = -1;
    float entryScore = 0;  ///< added when entering from the junction: how likely the character is
    int slot = -1;         ///< the character position it belongs to, -1 for idle
    char letter = 0;
    bool firstElement = false;
    bool lastElement = false;
    bool beacon = false;
    /// Keyed where the line's first characters were due but is none of them: what a pause
    /// or a fade left of them, which the line does not read.
    bool stranger = false;
};

/// A point where several nodes' ends meet, such as the start of a character position.
struct SearchJunction {
    struct Source {
        int node;
        float score;
    };
    std::vector<Source> sources;
};

/// The language the search reads: beacon lines (call sign and name in either order, eight
/// two-digit and five one-digit hex groups) and free Morse text, each between stretches of
/// silence, and a steady carrier, which is no keying at all. A beacon line may follow free
/// text (a `VVV` before it) after a gap. A beacon character costs only the choice among the
/// characters its position allows; a free one costs the choice among the whole alphabet and
/// a little more, so that a beacon line is read as one whenever the sound allows it. The
/// header is known text: its first characters cut to something else, or any character not
/// heard at all, cost a little but keep the line a beacon line.
struct LineGrammar {
    std::vector<SearchNode> nodes;
    std::vector<SearchJunction> junctions;
    std::vector<std::string> slotLetters;  ///< what each character position allows
    SearchNode dot;   ///< the length rules of a dot, a dash and an element gap,
    SearchNode dash;  ///< for fitting a character to a stretch on its own
    SearchNode elementGap;
    int idleNode = 0;
    int idleJunction = 0;
    int longestNode = 1;
    int lastBeaconSlot = 0;  ///< the position of a beacon line's last group
    /// Each order of the header: the position of its first character, and its text.
    struct Header {
        int firstSlot;
        std::string text;
    };
    std::vector<Header> headers;
};

struct GrammarCosts {
    float beaconLine = 80;             ///< the cost of a beacon line, against silence
    float freeLine = 14;               ///< the cost of a line of free text
    float freeCharacter = 2;           ///< each free character, on top of its share of the alphabet
    float strangeHeaderCharacter = 6;  ///< a character left of the header's start
    float missingHeaderCharacter = 5;  ///< a header character not heard
    float carrier = 4;                 ///< a steady carrier, against silence
};

/// The grammar for Morse keyed at `stepsPerUnit` search steps per dot length.
LineGrammar BuildLineGrammar(double stepsPerUnit, const GrammarCosts& costs);

}  // namespace kelma::audio
