// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kelma {

/// The UTC time line `line` (1-based) began, in milliseconds since 1970-01-01T00:00:00Z.
using LineUtcSource = std::function<std::optional<std::int64_t>(std::int64_t line)>;

/// `log` with a comment line `# utc 2026-03-01T12:00:03.250Z` (CR LF-ended) put before each
/// of its lines that `lineUtc` gives a time, the lines numbered as the log reader numbers
/// them: a line ends at CR LF, a lone CR or a lone LF. Reading the result back gives each of
/// those lines its time again, and the comments no frame.
QString WithUtcComments(const QString& log, const LineUtcSource& lineUtc);

}  // namespace kelma
