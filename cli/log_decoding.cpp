// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "log_decoding.h"

#include "chunk_writer.h"
#include "decoder/beacon_line.h"
#include "export/fast_frame_writer.h"
#include "held_payloads.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kelma::cli {

namespace {

/// Reads the piece into `reader` block by block; `afterBlock(bytesDone)` returns whether to
/// go on.
template <typename AfterBlock>
PieceResult ReadPiece(int fd, const InputPiece& piece, FastLogReader& reader,
                      AfterBlock&& afterBlock) {
    // Counts only bytes a read really returned, since both the next `pread` offset and the rest of
    // `length` are worked out from it.
    std::uint64_t done = 0;
    for (;;) {
        std::size_t wanted = FastLogReader::BlockSize;
        if (piece.length) {
            // The last read is cut at the piece's end, or the next piece's payloads would be taken
            // twice: with a `length` of 1000 and 900 bytes done, at most 100 are asked for.
            wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *piece.length - done));
            if (wanted == 0) {
                break;
            }
        }
        // A whole input is read as a stream, so that pipes work; a piece by its offsets.
        const bool wholeInput = piece.offset == 0 && !piece.length;
        // `pread` leaves the descriptor's own position alone, so reading one piece does not shift
        // where another piece of the same `fd` is read.
        const ssize_t count = wholeInput ? ::read(fd, reader.FreeSpace(), wanted)
                                         : ::pread(fd, reader.FreeSpace(), wanted,
                                                   static_cast<off_t>(piece.offset + done));
        // Nothing was committed and `done` has not moved, so going round again asks for the same
        // bytes.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return {PieceOutcome::ReadFailed, errno};
        }
        // The end of the file also ends a piece whose `length` was not reached; that counts as
        // finished, not as a failed read.
        if (count == 0) {
            break;
        }
        reader.Commit(static_cast<std::size_t>(count));
        done += static_cast<std::uint64_t>(count);
        if (!afterBlock(done)) {
            return {PieceOutcome::Stopped};
        }
    }
    // Reached only when the piece or the input ran out. A failed or stopped read has returned
    // above, with `lines` left at 0.
    reader.Finish();
    return {PieceOutcome::Finished, 0, reader.LinesEnded()};
}

}  // namespace

PieceResult DecodePiece(int fd, const InputPiece& piece, std::string_view name, ExportFormat format,
                        ChunkSink& sink) {
    FastFrameWriter fastWriter(format, name);
    FrameExporter exporter(format, name);
    ChunkWriter chunks(sink);
    std::string record;
    std::int64_t frame = piece.firstFrame;

    // Hex payloads, nearly all of a log, come from the tables; any other through the
    // general exporter, which is the reference for both.
    FastLogReader reader(
        [&](std::span<const FoundPayload> batch) {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (batch[i].isHex) {
                    // Room for the rest of the batch at once: most batches are all hex.
                    char* out = chunks.Room((batch.size() - i) * fastWriter.MaxRecordLength());
                    if (out == nullptr) {
                        // The batch handler has no result to return, so it just drops out here;
                        // the check of `chunks.Stopped()` after the block is what ends the
                        // reading.
                        return;
                    }
                    // Moves the outer loop's own `i` over a run of hex payloads. In a batch hex,
                    // hex, other, hex it stops at index 2, which the code below writes, and the
                    // outer loop goes on at 3.
                    for (; i < batch.size() && batch[i].isHex; ++i) {
                        out = fastWriter.Write(out, batch[i].line, frame++, batch[i].hex);
                    }
                    // The room was measured for the longest records; `out` now marks where the
                    // written ones really end.
                    chunks.Wrote(out);
                    if (i == batch.size()) {
                        return;
                    }
                }
                const FoundPayload& found = batch[i];
                record.clear();
                const std::u16string_view payload(found.units.data(), found.units.size());
                // Takes its number from the same counter as the hex records, so the numbering
                // follows the order of the payloads whichever way each is written.
                exporter.Append(record, {found.line, frame++, payload, DecodeBeaconLine(payload)});
                char* out = chunks.Room(record.size());
                if (out == nullptr) {
                    return;
                }
                chunks.Wrote(std::copy(record.begin(), record.end(), out));
            }
        },
        piece.position);

    // `done` counts from the start of the piece, so its offset is added to give a position in the
    // whole input.
    PieceResult result = ReadPiece(fd, piece, reader, [&](std::uint64_t done) {
        return !chunks.Stopped() && chunks.HandOnIfFull(piece.offset + done);
    });
    // Called even after a failed read. `Stopped` then replaces `ReadFailed` as the outcome, though
    // `error` keeps its errno.
    if (!chunks.Finish()) {
        result.outcome = PieceOutcome::Stopped;
    }
    // `frame` is the number the next payload would get: from a `firstFrame` of 101, 50 payloads
    // bring it to 151, and 151 - 101 = 50.
    result.payloads = frame - piece.firstFrame;
    return result;
}

PieceResult CopyInput(int fd, ChunkSink& sink) {
    ChunkWriter chunks(sink);
    PieceResult result;
    std::uint64_t bytesCopied = 0;
    // Input is read straight into the chunk's own room, with no buffer between. A null pointer
    // from `Room` ends the loop.
    while (char* out = chunks.Room(FastLogReader::BlockSize)) {
        const ssize_t count = ::read(fd, out, FastLogReader::BlockSize);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            result.outcome = count < 0 ? PieceOutcome::ReadFailed : PieceOutcome::Finished;
            result.error = count < 0 ? errno : 0;
            break;
        }
        // A read may return less than a block, as pipes often do, so only `count` bytes are
        // claimed.
        chunks.Wrote(out + count);
        bytesCopied += static_cast<std::uint64_t>(count);
        if (!chunks.HandOnIfFull(bytesCopied)) {
            break;
        }
    }
    if (!chunks.Finish()) {
        result.outcome = PieceOutcome::Stopped;
    }
    return result;
}

PieceResult CountPiece(int fd, const InputPiece& piece, const std::atomic<bool>& stop) {
    std::int64_t payloads = 0;
    FastLogReader reader(
        [&payloads](std::span<const FoundPayload> batch) {
            payloads += static_cast<std::int64_t>(batch.size());
        },
        piece.position);
    // `stop` is looked at after each block, so a block already being read is still counted.
    PieceResult result = ReadPiece(fd, piece, reader, [&stop](std::uint64_t) { return !stop; });
    result.payloads = payloads;
    return result;
}

PieceResult HoldPiece(int fd, const InputPiece& piece, std::string_view name, ExportFormat format,
                      HeldPayloads& held, const std::atomic<bool>& stop) {
    FastFrameWriter fastWriter(format, name);
    FrameExporter exporter(format, name);
    std::string record;
    std::int64_t frame = piece.firstFrame;
    std::uint64_t bytes = 0;
    bool holding = true;
    FastLogReader reader(
        [&](std::span<const FoundPayload> batch) {
            for (const FoundPayload& found : batch) {
                if (found.isHex) {
                    // Must equal what `WriteHeldPiece` later writes for this payload, as the sum
                    // places the records that follow. The number is part of the reckoning, so both
                    // need the same `firstFrame`, `name` and `format`.
                    bytes += fastWriter.RecordLength(found.line, frame++, found.hex);
                    // Once an add fails, `holding` stays false and no later payload is offered to
                    // `held`, so what it keeps has no gap. The counting goes on to the end of the
                    // block.
                    holding = holding && held.AddHex(found.line, found.hex);
                    continue;
                }
                record.clear();
                const std::u16string_view payload(found.units.data(), found.units.size());
                exporter.Append(record, {found.line, frame++, payload, DecodeBeaconLine(payload)});
                bytes += record.size();
                holding = holding && held.AddRecord(record);
            }
        },
        piece.position);
    PieceResult result =
        ReadPiece(fd, piece, reader, [&](std::uint64_t) { return holding && !stop; });
    result.payloads = frame - piece.firstFrame;
    result.outputBytes = bytes;
    return result;
}

bool WriteHeldPiece(HeldPayloads& held, std::int64_t firstFrame, std::string_view name,
                    ExportFormat format, ChunkSink& sink) {
    FastFrameWriter fastWriter(format, name);
    ChunkWriter chunks(sink);
    std::int64_t frame = firstFrame;
    const bool read = held.ForEach(
        [&](std::int64_t line, const HexPayload& payload) {
            char* out = chunks.Room(fastWriter.MaxRecordLength());
            if (out == nullptr) {
                return false;
            }
            chunks.Wrote(fastWriter.Write(out, line, frame++, payload));
            return true;
        },
        [&](std::string_view record) {
            char* out = chunks.Room(record.size());
            if (out == nullptr) {
                return false;
            }
            // A kept record already carries its number, but the counter must still pass it: from
            // 10, hex, record, hex are 10, 11 and 12.
            ++frame;
            chunks.Wrote(std::copy(record.begin(), record.end(), out));
            return true;
        });
    // `Finish` stands first so that it runs even when reading back failed; the other way round,
    // `&&` would skip it.
    return chunks.Finish() && read;
}

}  // namespace kelma::cli
