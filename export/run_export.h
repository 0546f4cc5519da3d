// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"

#include <string>
#include <string_view>

namespace kelma {

/// The frames of a run, records 1 to `FrameCount`, as the batch decoder's CSV: the header and
/// one row per record, with `file` in the file column (the log's path, or "-" for a paste).
std::string RunCsv(const FrameStore& store, std::u16string_view file);

}  // namespace kelma
