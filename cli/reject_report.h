// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelma::cli {

/// The line of `--rejects` for a line of input `name` that is no payload but looks like a
/// beacon line that went wrong: "name:line: reason", with the nearest readings where there
/// are any, safe to print on a terminal. Empty for any other line.
std::string RejectMessage(std::string_view name, std::int64_t number, std::u16string_view line);

}  // namespace kelma::cli
