// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "beacon_log_reader.h"
#include "decoder/detail/byte_classes.h"
#include "decoder/fast_line_scan.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kelma {

/// A payload found in a log, with the number of its line.
struct FoundPayload {
    std::int64_t line = 0;
    bool isHex = false;  ///< every character a hex digit (upper case), in `hex`
    HexPayload hex;      ///< the characters and fields of a hex payload
    std::array<char16_t, PayloadLength> units{};  ///< the units of any other payload

    /// The payload's normalised units, whichever kind it is.
    std::u16string Text() const {
        return isHex ? std::u16string(hex.text.begin(), hex.text.begin() + PayloadLength)
                     : std::u16string(units.begin(), units.end());
    }
};

/// Where bytes stand in their log: a piece cut from the middle of a log (after a line end)
/// starts at `firstLine` and has no start-of-log mark to drop.
struct LogPosition {
    std::int64_t firstLine = 1;
    bool atStartOfLog = true;
};

/// Finds the same payloads on the same lines as `BeaconLogReader`, most lines without its
/// general normaliser: plain ASCII lines of up to 64 bytes are settled a block at a time from
/// bit masks of their bytes, and every other line (longer, not ASCII, or one where removing
/// the call sign could join the name) goes through a `BeaconLogReader`, so that the two
/// cannot disagree on the rules. Memory stays constant: long lines stream through as there.
class FastLogReader {
  public:
    /// Receives the payloads found, in order, a few hundred at a time.
    using BatchHandler = std::function<void(std::span<const FoundPayload>)>;

    /// Small enough that a block read stays in the processor's second-level cache while it
    /// is scanned: a larger one spends more in the copy from the kernel than it saves in calls.
    static constexpr std::size_t BlockSize = 1 << 17;

    explicit FastLogReader(BatchHandler onBatch, LogPosition position = {});
    FastLogReader(const FastLogReader&) = delete;
    FastLogReader& operator=(const FastLogReader&) = delete;

    /// Room for the next bytes: read up to `BlockSize` bytes into it, then `Commit` them.
    char* FreeSpace() { return m_buffer.get() + m_size; }
    void Commit(std::size_t count);

    /// Copies `bytes` in and commits them, a block at a time.
    void Feed(std::string_view bytes);

    /// Ends the log. A last line without a line end still counts.
    void Finish();

    /// Lines ended so far. Counted for a log read on the fast path only, which is every log
    /// that begins with an ASCII byte other than NUL or with a UTF-8 byte-order mark.
    std::int64_t LinesEnded() const { return m_line - m_firstLine; }

  private:
    enum class Mode { Undecided, Fast, General };

    void Scan(bool atEnd);
    bool Decide(bool atEnd);
    std::size_t ScanLines(std::size_t pos);
    void ClassifyFrom(std::size_t pos);
    // Inlined into the line loop, which then works out the masks' word and shift once for all
    // of them: measured a tenth faster.
    [[gnu::always_inline]] inline void FastLine(std::size_t pos, std::size_t length);
    void GeneralLine(std::size_t pos, std::size_t end);
    std::size_t LineEndAfter(std::size_t from) const;
    std::size_t NextLineStart(std::size_t end);
    std::size_t ContinueLongLine(std::size_t pos);
    void AddGeneralPayload(std::u16string_view payload, std::int64_t line);
    void FlushBatch();

    // Masks are made for a chunk at a time, small enough to stay in the first-level cache.
    static constexpr std::size_t Chunk = 16 * 1024;
    static constexpr std::size_t ChunkWords = (Chunk + detail::ByteClassGranule) / 64;

    BatchHandler m_onBatch;
    BeaconLogReader m_general;
    static constexpr std::size_t BatchSize = 128;
    std::vector<FoundPayload> m_batch;
    std::size_t m_batchCount = 0;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    Mode m_mode;
    std::int64_t m_firstLine;
    std::int64_t m_line;
    bool m_skipLf = false;      ///< the last line ended with CR at the end of the buffer
    bool m_inLongLine = false;  ///< the general reader holds the start of the current line
    std::size_t m_chunkStart = 0;
    std::size_t m_chunkEnd = 0;  ///< lines starting before this are covered by the masks
    struct Masks {
        std::array<std::uint64_t, ChunkWords> lineEnds;
        std::array<std::uint64_t, ChunkWords> nonAscii;
        std::array<std::uint64_t, ChunkWords> blanks;
        std::array<std::uint64_t, ChunkWords> callSignStarts;
        std::array<std::uint64_t, ChunkWords> nameStarts;
    };
    std::unique_ptr<Masks> m_masks;
    std::unique_ptr<KeptByteLayouts> m_layouts;
};

/// Whether a log beginning with `head` (its first three bytes, or all of a shorter log) is
/// read on the fast path from its first byte: an ASCII byte other than NUL or a UTF-8
/// byte-order mark. Only such a log may be cut into pieces read apart, since every other
/// one is read whole by the general reader, whose encoding is guessed from its start.
bool MayCutLog(std::span<const unsigned char> head);

}  // namespace kelma
