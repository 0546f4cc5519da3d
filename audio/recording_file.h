// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "recording_decoder.h"

#include <functional>
#include <string>

namespace kelma::audio {

/// How a decode of a recording file ended: `error` is empty on success, otherwise why the
/// file could not be read whole, in its decoding library's words. The lines heard before a
/// damaged or missing part have been handed on all the same.
struct RecordingResult {
    std::string error;
    double seconds = 0;    ///< the length of what was read
    bool stopped = false;  ///< `onProgress` asked to stop
};

/// Reads the recording at `path` block by block (any format and rate libsndfile reads, all
/// channels mixed) and hands every transcribed line to `onLine`. After each block
/// `onProgress` gets the share read so far (0 to 1, or -1 when the length is unknown) and
/// returns whether to go on.
RecordingResult DecodeRecordingFile(const std::string& path, const DecoderOptions& options,
                                    const RecordingDecoder::LineHandler& onLine,
                                    const std::function<bool(double)>& onProgress = {});

/// What a file holds, judged by its content.
enum class FileKind { Text, Recording };

/// A file is a recording when libsndfile recognises it, or when it begins like one of the
/// audio containers libsndfile reads (so a recording with a broken header is reported as
/// one that cannot be read, not decoded as text).
FileKind ProbeFile(const std::string& path);

}  // namespace kelma::audio
