// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <string_view>

namespace kelma {

/// A file name's bytes as UTF-8 text in which different names stay different: each byte that
/// is not part of a well-formed UTF-8 sequence becomes the four characters `\xHH` (upper-case
/// hex). Everything else, a backslash included, is kept as it is.
std::string FileNameText(std::string_view nameBytes);

}  // namespace kelma
