// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "loginput/text_encoding.h"

#include <string>
#include <string_view>

namespace kelma::reference {

/// `text` as the bytes of `encoding`, with that encoding's byte-order mark in front when
/// `withMark`. Written from the encodings' definitions alone, so that the readers under test
/// are checked against code that shares nothing with them. `text` holds Unicode scalar values
/// only (no surrogates, nothing above U+10FFFF).
std::string EncodeText(std::u32string_view text, TextEncoding encoding, bool withMark);

/// Code points of `text` as UTF-16 units.
std::u16string ToUtf16(std::u32string_view text);

}  // namespace kelma::reference
