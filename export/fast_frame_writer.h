// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decimal_counter.h"
#include "decoder/fast_line_scan.h"
#include "frame_export.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelma {

/// Writes the records of hex payloads read from text, byte for byte what `FrameExporter`
/// writes for them, from tables: each item's field takes one of at most 256 values, so every
/// text a record can hold is made once, by the exporter itself, and a record is a handful of
/// fixed-width copies into a raw buffer. It keeps the texts of the last line and frame
/// numbers, which the next record's mostly only step on from.
class FastFrameWriter {
  public:
    FastFrameWriter(ExportFormat format, std::string_view file);

    /// The most a record can take, and so the room `Write` needs at `out`.
    std::size_t MaxRecordLength() const { return m_maxRecordLength; }

    /// How many bytes `Write` writes for this record, without writing it.
    std::size_t RecordLength(std::int64_t line, std::int64_t frame, const HexPayload& payload);

    /// Writes one record at `out` and returns where it ends.
    char* Write(char* out, std::int64_t line, std::int64_t frame, const HexPayload& payload);

  private:
    /// Texts in slots of one width, so that each is copied whole with no length to branch
    /// on; a later copy overwrites what an earlier one wrote past its text.
    struct Texts {
        std::size_t width = 0;
        std::vector<char> slots;
        std::vector<std::uint8_t> lengths;
    };
    static Texts MakeTexts(const std::vector<std::string>& texts);

    /// One text of any length (a file's name is in it), padded with zeros to whole slots.
    struct PaddedText {
        std::string slots;
        std::size_t length = 0;
    };
    static PaddedText Padded(std::string text);

    /// The slot widths of the value tables. Each format's own has a copy loop of its own,
    /// unrolled; any other shape (0: as they come) copies in a loop.
    struct SlotWidths {
        std::size_t separators;
        std::size_t analog;
        std::size_t flags;
        std::size_t counts;
        bool operator==(const SlotWidths&) const = default;
    };
    static constexpr SlotWidths CsvWidths{16, 32, 16, 16};
    static constexpr SlotWidths JsonLinesWidths{32, 48, 96, 32};

    using WriteFunction = char* (*)(FastFrameWriter&, char*, std::int64_t, std::int64_t,
                                    const HexPayload&);
    template <SlotWidths Widths>
    static char* WriteWith(FastFrameWriter& writer, char* out, std::int64_t line,
                           std::int64_t frame, const HexPayload& payload);
    static WriteFunction ChooseWrite(const SlotWidths& widths);

    /// What comes before the line number, and between the payload and the first value.
    PaddedText m_prefix;
    PaddedText m_beforeValues;
    /// The parts between line and frame numbers, and between the frame number and the payload.
    Texts m_separators;
    /// Each analog value with what follows it, 256 for each item.
    Texts m_analog;
    /// By digit value, 16 for each flag digit: its four flags.
    Texts m_flags;
    /// By digit value, 16 each: the hours, then the mode with the end of the record.
    Texts m_counts;
    WriteFunction m_write = nullptr;
    DecimalCounter m_lines;
    DecimalCounter m_frames;
    /// The length of the last number counted, and the numbers that have it too: the line and
    /// frame numbers of the records of one input mostly stay within a power of ten.
    struct NumberLength {
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::size_t length = 0;
        std::size_t Of(std::int64_t number) {
            return number >= from && number < to ? length : Recount(number);
        }
        std::size_t Recount(std::int64_t number);
    };
    NumberLength m_lineLength;
    NumberLength m_frameLength;
    std::size_t m_maxRecordLength = 0;
    std::size_t m_fixedLength = 0;  ///< of every part but the numbers and the values
};

}  // namespace kelma
