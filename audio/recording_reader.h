// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kelma::audio {

/// The samples of a recording, block by block, from whichever library decodes its format.
class RecordingReader {
  public:
    virtual ~RecordingReader() = default;

    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    /// How many frames the file holds by its own account: 0 when unknown, an estimate unless
    /// `LengthIsExact`.
    virtual std::int64_t Frames() const = 0;
    /// Whether the file states its length, so that reading fewer frames means it was cut.
    virtual bool LengthIsExact() const = 0;
    /// Fills `interleaved` with whole frames; returns how many, 0 at the end or on an error.
    virtual std::int64_t Read(std::span<float> interleaved) = 0;
    /// Why reading stopped early, in the decoding library's words; empty while all is well.
    virtual std::string Error() const = 0;
};

/// Opens the recording at `path` for reading, or says in `error` why it cannot be read.
std::unique_ptr<RecordingReader> OpenRecordingReader(const std::string& path, std::string& error);

}  // namespace kelma::audio
