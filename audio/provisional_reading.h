// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace kelma::audio {

/// A quick reading of keying as far as it has come, for showing a line while it is sent:
/// each mark is a dot or a dash by its length alone, each gap one between elements,
/// characters or words, and each character is looked up in the Morse alphabet ('*' where it
/// has none). Only characters whose gap after them has begun are read; blanks stand between
/// words. `strength`, `level` and `levelBlock` are as for `PauseAfterKeying`, the strength
/// summed over one dot of `unitSamples` samples.
std::string ReadKeyingGreedily(std::span<const float> strength, std::span<const float> level,
                               std::size_t levelBlock, double unitSamples);

/// The provisional reading of the line being heard, told when it changes and told empty once
/// the line is read out. The line search reads the line again, whole, at its end: nothing of
/// this reading goes into that.
class ProvisionalLine {
  public:
    using Handler = std::function<void(const std::string& text)>;

    explicit ProvisionalLine(Handler handler) : m_handler(std::move(handler)) {}

    /// Reads what is held of the line so far (see `ReadKeyingGreedily`).
    void Read(std::span<const float> strength, std::span<const float> level, std::size_t levelBlock,
              double unitSamples);
    /// The line was read out, or the listening ends: its provisional reading goes.
    void Clear();

  private:
    void Show(std::string text);

    Handler m_handler;
    std::string m_shown;
};

}  // namespace kelma::audio
