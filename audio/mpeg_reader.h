// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "recording_reader.h"

#include <memory>
#include <string>

namespace kelma::audio {

/// Whether the file at `path` begins with an MPEG audio frame, after an ID3v2 tag if it
/// has one: an MP3.
bool HoldsMpegAudio(const std::string& path);

/// Reads an MP3 through libmpg123 itself. libsndfile reads MP3 through it too, but leaves it
/// free to print its warnings on standard error, and cannot tell a length the file states
/// from one guessed from its size, so a cut file would pass for a whole one.
std::unique_ptr<RecordingReader> OpenMpegReader(const std::string& path, std::string& error);

}  // namespace kelma::audio
