// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <vector>

namespace kelma {

/// Turns the blocks a sound card gives into mono samples in -1..1. A block need not end on
/// a whole frame: the bytes of a frame cut short are kept and finished by the next block,
/// so that no later sample slips to another channel or byte.
class MonoSamples {
  public:
    explicit MonoSamples(const QAudioFormat& format) : m_format(format) {}

    /// The samples of every whole frame of the bytes held and `bytes`.
    std::vector<float> Take(const QByteArray& bytes);

  private:
    QAudioFormat m_format;
    QByteArray m_partial;  ///< the start of a frame that the last block cut short
};

}  // namespace kelma
