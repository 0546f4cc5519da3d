// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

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
/// fixed-width copies into a raw buffer.
class FastFrameWriter {
  public:
    FastFrameWriter(ExportFormat format, std::string_view file);

    /// The most a record can take, and so the room `Write` needs at `out`.
    std::size_t MaxRecordLength() const { return m_maxRecordLength; }

    /// Writes one record at `out` and returns where it ends.
    char* Write(char* out, std::int64_t line, std::int64_t frame, const HexPayload& payload) const;

  private:
    /// The texts of one part of a record for each value of a field, in slots of one width so
    /// that each is copied whole, with no length to branch on.
    struct Table {
        std::size_t slotWidth = 0;
        std::vector<char> slots;
        std::vector<std::uint8_t> lengths;
        char* Put(char* out, std::size_t value) const;
    };

    static Table MakeTable(const std::vector<std::string>& texts);

    // Fixed parts, each a table of one text.
    Table m_head;                     ///< before the line number
    Table m_beforeFrame;              ///< between line and frame numbers
    Table m_beforePayload;            ///< between the frame number and the payload
    Table m_afterPayload;             ///< between the payload and the first value
    std::vector<Table> m_analog;      ///< by item, each value with what follows it
    std::vector<Table> m_flagDigits;  ///< the four flags of each flag digit, by the digit
    Table m_hours;
    Table m_mode;  ///< and the end of the record
    std::size_t m_maxRecordLength = 0;
};

}  // namespace kelma
