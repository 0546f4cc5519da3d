// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/fast_line_scan.h"
#include "frame_export.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelma {

/// Writes the records of hex payloads read from text, byte for byte what `FrameExporter`
/// writes for them, from tables: each item's field takes one of at most 256 values, so every
/// text a record can hold is made once, by the exporter itself, and a record is a handful of
/// fixed-width copies into a raw buffer.
class FastFrameWriter {
  public:
    FastFrameWriter(ExportFormat format, std::string_view file);

    /// The most a record can take, and so the room `Write` needs at `out`.
    std::size_t MaxRecordLength() const { return m_maxRecordLength; }

    /// How many bytes `Write` writes for this record, without writing it.
    std::size_t RecordLength(std::int64_t line, std::int64_t frame,
                             const HexPayload& payload) const;

    /// Writes one record at `out` and returns where it ends.
    char* Write(char* out, std::int64_t line, std::int64_t frame, const HexPayload& payload) const;

  private:
    /// Texts in slots of one width, so that each is copied whole with no length to branch
    /// on; a later copy overwrites what an earlier one wrote past its text.
    struct Texts {
        std::size_t width = 0;
        std::vector<char> slots;
        std::vector<std::uint8_t> lengths;
    };
    static Texts MakeTexts(const std::vector<std::string>& texts,
                           std::initializer_list<std::size_t> widths);

    // The slot widths of CSV and of JSON Lines, each with a copy loop of its own.
    static constexpr std::array<std::size_t, 2> AnalogWidths = {32, 64};
    static constexpr std::array<std::size_t, 2> DigitWidths = {16, 128};

    using WriteFunction = char* (*)(const FastFrameWriter&, char*, std::int64_t, std::int64_t,
                                    const HexPayload&);
    /// `Write` with the widths of the value slots fixed at compile time (0: as they come).
    template <std::size_t AnalogWidth, std::size_t DigitWidth>
    static char* WriteWith(const FastFrameWriter& writer, char* out, std::int64_t line,
                           std::int64_t frame, const HexPayload& payload);
    static WriteFunction ChooseWrite(std::size_t analogWidth, std::size_t digitWidth);

    /// The parts between the variable texts: before the line number, between line and frame
    /// numbers, between the frame number and the payload, between the payload and the values.
    Texts m_fixed;
    /// Each analog value with what follows it, 256 for each item.
    Texts m_analog;
    /// By digit value, 16 for each digit field: the four flags of each flag digit, then the
    /// hours and the mode, the last with the end of the record.
    Texts m_digits;
    WriteFunction m_write = nullptr;
    std::size_t m_maxRecordLength = 0;
    std::size_t m_fixedLength = 0;  ///< of every part but the numbers and the values
};

}  // namespace kelma
