// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/beacon_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace kelma::audio {

/// One transmission read from a recording, as a log line.
struct TranscribedLine {
    std::string text;                ///< upper-case Morse characters, words split by one blank
    std::vector<double> confidence;  ///< 0 to 1 for each character of `text` (1 for a blank)
    /// For each character of `text`, what else the decoder heard there, likeliest first.
    std::vector<std::string> rivals;
    double startSeconds = 0;  ///< from the start of the recording
    double endSeconds = 0;
    bool beacon = false;  ///< read as a beacon line (call sign, name and the groups)

    /// The confidence of the least sure character.
    double LeastConfidence() const {
        return confidence.empty() ? 0 : *std::min_element(confidence.begin(), confidence.end());
    }

    /// How likely the characters a frame keeps are all right: the product of their
    /// confidences, made surer of nothing than the benchmark's frames bear out. Blanks, and
    /// the call sign and the name of a beacon line, are not part of its payload.
    double PayloadConfidence() const {
        // Each character is weighed on its own, its neighbours' marks taken as read, which
        // makes it a little surer than it is: of the frames that the product alone put at
        // 0.9 and over, one in a hundred was wrong, and at 0.99, one in eight hundred.
        constexpr double Calibration = 1.5;
        double product = 1;
        std::size_t seen = 0;
        for (std::size_t index = 0; index < text.size() && index < confidence.size(); ++index) {
            if (text[index] == ' ') {
                continue;
            }
            if (!beacon || seen++ >= HeaderCharacters) {
                product *= confidence[index];
            }
        }
        return std::pow(product, Calibration);
    }
};

}  // namespace kelma::audio
