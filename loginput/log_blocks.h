// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "beacon_log_reader.h"

#include <cstdint>
#include <cstdio>
#include <functional>

namespace kelma {

enum class LogBlocksOutcome { Finished, ReadFailed, Stopped };

struct LogBlocksResult {
    LogBlocksOutcome outcome;
    int error = 0;  ///< the errno of a failed read
};

/// Told the bytes read so far after every block; returns whether to go on.
using AfterLogBlock = std::function<bool(std::uint64_t bytesRead)>;

/// Feeds an open log to `reader` block by block and finishes the reader at its end. The
/// window and the batch decoder both read logs this way, so they find the same payloads.
LogBlocksResult FeedLogBlocks(std::FILE* input, BeaconLogReader& reader,
                              const AfterLogBlock& afterBlock);

}  // namespace kelma
