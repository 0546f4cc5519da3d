// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// kelma4-genlog LINES [SEED]: writes a synthetic beacon log to standard output, for
// measuring the batch decoder on logs of any size.

#include "log_generator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: kelma4-genlog LINES [SEED]\n", stderr);
        return 2;
    }
    const long long lines = std::atoll(argv[1]);
    const unsigned long long seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    // Written in slices so that a log of gigabytes never sits in memory whole.
    constexpr long long SliceLines = 100000;
    for (long long done = 0; done < lines; done += SliceLines) {
        const long long count = std::min(SliceLines, lines - done);
        const std::string slice =
            kelma::bench::GenerateLog(count, seed + static_cast<unsigned long long>(done));
        if (std::fwrite(slice.data(), 1, slice.size(), stdout) != slice.size()) {
            std::perror("kelma4-genlog");
            return 1;
        }
    }
    return std::fclose(stdout) == 0 ? 0 : 1;
}
