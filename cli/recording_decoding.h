// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/recording_decoder.h"
#include "audio/recording_start.h"
#include "export/frame_export.h"
#include "log_decoding.h"
#include "output_chunk.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelma::cli {

/// What the inputs are taken as: judged by their content, or all alike.
enum class InputKind { Auto, Text, Audio };

/// Whether `file` is read as a recording. Standard input and anything else that can be
/// read only once (a pipe) is a log: looking into it would consume what the log reader needs.
bool IsRecording(const std::string& file, InputKind kind);

/// What the run tells of a recording where no keying was heard near the pinned tone.
std::string PinnedToneMissText(const audio::PinnedToneMiss& miss);

/// A frame's beacon line as heard and the UTC time at which it began.
using FrameHandler = std::function<void(const std::string& line, audio::UnixMilliseconds utc)>;

/// What the user chose for the recordings of a run.
struct RecordingChoices {
    audio::DecoderOptions decoder;
    bool transcript = false;
    ExportFormat format = ExportFormat::Csv;
    /// When the recording began; each record's UTC time is this plus its line's start.
    std::optional<audio::UnixMilliseconds> start = std::nullopt;
    /// Told each frame that has a UTC time, with the line as heard, records or transcript
    /// alike: what a telemetry network is sent.
    FrameHandler onFrame{};
};

/// Decodes the recording at `path` on this thread, in constant memory, to `sink`: with
/// `transcript` each transmission as one log line, otherwise one record of `format` per
/// payload with the line's start time, its UTC time when the start is known, and the chance
/// that its payload is right. Lines are numbered
/// as the transcript numbers them, so that a transcript saved as a log gives the same records.
/// While the output waits for them, the records go out as they are read, with the share of
/// `fileBytes` read so far. With the tone pinned and no keying near it, the result's notice says
/// so.
PieceResult DecodeRecording(const std::string& path, const RecordingChoices& choices,
                            std::optional<std::uint64_t> fileBytes, ChunkSink& sink);

}  // namespace kelma::cli
