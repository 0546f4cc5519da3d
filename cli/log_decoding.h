// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "export/frame_export.h"
#include "loginput/fast_log_reader.h"
#include "output_chunk.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelma::cli {

class HeldPayloads;

/// A stretch of an input: from `offset`, `length` bytes, or all that follows when there is no
/// length (the only way to read a pipe). A stretch other than the first starts just after a
/// line feed, at line `position.firstLine` and payload `firstFrame`.
struct InputPiece {
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> length;
    LogPosition position;
    std::int64_t firstFrame = 1;
};

enum class PieceOutcome { Finished, ReadFailed, Stopped };

struct PieceResult {
    PieceOutcome outcome = PieceOutcome::Finished;
    int error = 0;  ///< the errno of a failed read
    std::int64_t lines = 0;
    std::int64_t payloads = 0;
    std::uint64_t outputBytes = 0;  ///< of its records (`HoldPiece` only)
    std::string reason{};           ///< why a recording could not be read, instead of `error`
    std::string notice{};           ///< what the user should know of a recording read whole
};

/// Writes the records of every payload of a piece of the open input `fd` in `format`, with
/// `name` in their file column, to `sink`.
PieceResult DecodePiece(int fd, const InputPiece& piece, std::string_view name, ExportFormat format,
                        ChunkSink& sink);

/// Copies the rest of the open input `fd` to `sink` as it is: a log is its own transcript.
PieceResult CopyInput(int fd, ChunkSink& sink);

/// The lines and payloads of a piece, to number the pieces after it. Ends early, as
/// `Stopped`, once `stop` is set.
PieceResult CountPiece(int fd, const InputPiece& piece, const std::atomic<bool>& stop);

/// What `DecodePiece` would give, bytes of records included, with the piece's payloads kept
/// in `held` instead of written: the records' offset waits on the sizes of the pieces before.
/// Stops early if `held` cannot keep them, or once `stop` is set.
PieceResult HoldPiece(int fd, const InputPiece& piece, std::string_view name, ExportFormat format,
                      HeldPayloads& held, const std::atomic<bool>& stop);

/// Writes the records of the payloads in `held`, numbered from `firstFrame`, to `sink`.
/// Returns false if the run stopped or `held` could not be read back.
bool WriteHeldPiece(HeldPayloads& held, std::int64_t firstFrame, std::string_view name,
                    ExportFormat format, ChunkSink& sink);

}  // namespace kelma::cli
