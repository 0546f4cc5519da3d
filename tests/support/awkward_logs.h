// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// Logs on which a fast path and the general path could part ways: every test that compares
// the two runs over the same table.

#include <iosfwd>
#include <string>
#include <vector>

namespace kelma::test {

struct AwkwardLog {
    std::string name;
    std::string bytes;
    friend void PrintTo(const AwkwardLog& log, std::ostream* out);
};

/// Each awkward case alone, then all of them in one log.
std::vector<AwkwardLog> AwkwardLogs();

}  // namespace kelma::test
