// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelma {

/// What a saved transcript puts before the UTC time of the line that follows:
/// `# utc 2026-03-01T12:00:03.250Z`.
inline constexpr std::u16string_view UtcCommentPrefix = u"# utc ";
/// The units of a whole comment line, its line end not counted.
inline constexpr std::size_t UtcCommentLength = UtcCommentPrefix.size() + 24;

/// The moment, in milliseconds since 1970-01-01T00:00:00Z, that `line` gives when it is a
/// transcript's comment exactly as written (the prefix, then ISO 8601 UTC with milliseconds
/// and `Z`, a real date and time of day, nothing else); none for any other line. Such a line
/// keeps 28 characters once its blanks are dropped, and holds neither the call sign nor the
/// name, so it is never a beacon line, nor a beacon line ever one of these.
std::optional<std::int64_t> ReadUtcComment(std::u16string_view line);

}  // namespace kelma
