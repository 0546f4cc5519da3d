// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The byte classes the fast line path needs, found for many bytes at once with the widest
// vectors the processor has (chosen at run time), as bit masks: bit i of mask word i / 64
// stands for byte i.

#include <cstddef>
#include <cstdint>

namespace kelma::detail {

/// Bytes are classified in multiples of this, so that any vector width divides the work.
inline constexpr std::size_t ByteClassGranule = 256;

struct ByteClassMasks {
    std::uint64_t* lineEnds;        ///< CR or LF
    std::uint64_t* nonAscii;        ///< 0x80 and above
    std::uint64_t* blanks;          ///< U+0020
    std::uint64_t* callSignStarts;  ///< Q or q, where the call sign may begin
    std::uint64_t* nameStarts;      ///< K or k, where the name may begin
};

/// Fills `count / 64` words of each mask; `count` is a multiple of `ByteClassGranule`.
void ClassifyBytes(const unsigned char* bytes, std::size_t count, const ByteClassMasks& masks);

}  // namespace kelma::detail
