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

/// UTF-16 bytes without a mark as code points; a surrogate without its partner and an odd
/// last byte each give U+FFFD.
std::u32string DecodeUtf16(std::string_view bytes, bool bigEndian);

/// UTF-16 units as code points; a surrogate without its partner gives U+FFFD.
std::u32string ToCodePoints(std::u16string_view units);

}  // namespace kelma::reference
