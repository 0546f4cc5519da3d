// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>

namespace kelma {

/// A file that could not be read or written, and why, for the window to show.
struct FileProblem {
    QString path;
    QString reason;
    friend bool operator==(const FileProblem&, const FileProblem&) = default;
};

}  // namespace kelma
