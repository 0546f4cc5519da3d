// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "reference_normaliser.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace kelma::reference {

namespace {

/// Each code point's simple upper case, where it takes as many UTF-16 units as the code point
/// itself; a lone surrogate stays as it is.
std::u16string UpperCase(std::u16string_view line) {
    std::u16string upper;
    std::size_t i = 0;
    while (i < line.size()) {
        UChar32 codePoint = line[i];
        std::size_t units = 1;
        if (U16_IS_LEAD(line[i]) && i + 1 < line.size() && U16_IS_TRAIL(line[i + 1])) {
            codePoint = U16_GET_SUPPLEMENTARY(line[i], line[i + 1]);
            units = 2;
        }
        UChar32 mapped = u_toupper(codePoint);
        if (static_cast<std::size_t>(U16_LENGTH(mapped)) != units) {
            mapped = codePoint;
        }
        if (units == 1) {
            upper.push_back(static_cast<char16_t>(mapped));
        } else {
            upper.push_back(U16_LEAD(mapped));
            upper.push_back(U16_TRAIL(mapped));
        }
        i += units;
    }
    return upper;
}

/// Every occurrence of `word`, found from left to right, none overlapping the one before.
std::u16string RemoveAll(std::u16string_view text, std::u16string_view word) {
    std::u16string kept;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, word.size()) == word) {
            i += word.size();
        } else {
            kept.push_back(text[i]);
            ++i;
        }
    }
    return kept;
}

}  // namespace

std::u16string NormaliseBeaconLine(std::u16string_view line) {
    const std::u16string upper = UpperCase(line);
    const std::u16string withoutCallSign = RemoveAll(upper, u"QX7KVN");
    const std::u16string withoutName = RemoveAll(withoutCallSign, u"KELMA");
    return RemoveAll(withoutName, u" ");
}

}  // namespace kelma::reference
