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

/// `FileNameText`, with the bytes of every control character (C0, DEL and C1, U+0080 to
/// U+009F) written as `\xHH` as well, so that a name printed on a terminal can neither move
/// the cursor, retitle the window nor start an escape sequence.
std::string TerminalText(std::string_view nameBytes);

}  // namespace kelma
