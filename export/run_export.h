// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelma {

/// When a record's line was heard and how sure the audio decoder was of its payload; none
/// for a line that was typed or read from a log.
struct HeardRecord {
    std::optional<double> seconds;
    std::optional<double> confidence;
    /// When the line began, in milliseconds since 1970-01-01T00:00:00Z, where known.
    std::optional<std::int64_t> utcMilliseconds = std::nullopt;
};

class FrameExporter;

/// Appends record `position` of `store` with `exporter`, `heard[position - 1]` filling its
/// time, UTC time and confidence where given.
void AppendStoreRecord(FrameExporter& exporter, std::string& out, const FrameStore& store,
                       int position, std::span<const HeardRecord> heard);

/// The frames of a run, records 1 to `FrameCount`, as the batch decoder's CSV: the header and
/// one row per record, with `file` in the file column (the log's or recording's path, or "-"
/// for a paste). `heard[k]` fills the time, UTC time and confidence of record k + 1, where given.
std::string RunCsv(const FrameStore& store, std::u16string_view file,
                   std::span<const HeardRecord> heard = {});

}  // namespace kelma
