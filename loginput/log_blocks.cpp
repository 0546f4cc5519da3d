// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "log_blocks.h"

#include <array>
#include <cerrno>

namespace kelma {

// Pumps the log through `reader` in 64 KiB blocks and asks `afterBlock` after each one; the reader
// is finished only at the log's end, not after a stop or a failed read.
LogBlocksResult FeedLogBlocks(std::FILE* input, BeaconLogReader& reader,
                              const AfterLogBlock& afterBlock) {
    std::array<char, 1 << 16> block{};
    std::uint64_t bytesRead = 0;
    for (;;) {
        errno = 0;
        const std::size_t count = std::fread(block.data(), 1, block.size(), input);
        // Saved at once, since the reader or the callback may change errno.
        const int readError = errno;
        reader.Feed({block.data(), count});
        bytesRead += count;
        if (!afterBlock(bytesRead)) {
            return {LogBlocksOutcome::Stopped};
        }
        // A log of exactly 65536 bytes takes a second round, which reads 0 bytes.
        if (count < block.size()) {
            if (std::ferror(input) != 0) {
                return {LogBlocksOutcome::ReadFailed, readError};
            }
            reader.Finish();
            return {LogBlocksOutcome::Finished};
        }
    }
}

}  // namespace kelma
