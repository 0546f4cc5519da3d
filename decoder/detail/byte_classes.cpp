// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Compiled once for every vector target Highway knows; the best one the processor supports
// is chosen at the first call, so a package built for baseline x86-64 or arm64 still uses
// AVX2, AVX-512 or SVE where they exist.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decoder/detail/byte_classes.cpp"
#include "decoder/detail/byte_classes.h"

#include <bit>
#include <cstring>
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kelma::detail {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

/// Stores the bits of one vector's mask at bit `at` of `words`. Mask bits come as bytes in
/// ascending order, which are the words' bytes on a little-endian machine only.
template <class D, class M>
HWY_INLINE void StoreBits(D d, M mask, std::uint64_t* words, std::size_t at) {
    auto* bytes = reinterpret_cast<unsigned char*>(words) + at / 8;
    if constexpr (std::endian::native == std::endian::little) {
        hn::StoreMaskBits(d, mask, bytes);
    } else {
        unsigned char ordered[HWY_MAX_BYTES / 8 + 8];
        const std::size_t count = hn::StoreMaskBits(d, mask, ordered);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t bit = at + 8 * i;
            auto& word = words[bit / 64];
            word = (word & ~(std::uint64_t{0xFF} << (bit % 64))) |
                   (std::uint64_t{ordered[i]} << (bit % 64));
        }
    }
}

#if HWY_TARGET == HWY_SCALAR
// One lane at a time gives no whole byte of mask bits: settle the bytes one by one.
void ClassifyBytesImpl(const unsigned char* HWY_RESTRICT bytes, std::size_t count,
                       const ByteClassMasks& masks) {
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        const auto set = [&](std::uint64_t* words, bool on) {
            words[i / 64] = on ? (words[i / 64] | bit) : (words[i / 64] & ~bit);
        };
        set(masks.lineEnds, byte == '\r' || byte == '\n');
        set(masks.nonAscii, byte >= 0x80);
        set(masks.blanks, byte == ' ');
        set(masks.callSignStarts, (byte | 0x20) == 'q');
        set(masks.nameStarts, (byte | 0x20) == 'k');
    }
}
#else
void ClassifyBytesImpl(const unsigned char* HWY_RESTRICT bytes, std::size_t count,
                       const ByteClassMasks& masks) {
    const hn::ScalableTag<std::uint8_t> d;
    const hn::RebindToSigned<decltype(d)> signedD;
    const auto cr = hn::Set(d, '\r');
    const auto lf = hn::Set(d, '\n');
    const auto blank = hn::Set(d, ' ');
    const auto lowerCaseBit = hn::Set(d, 0x20);
    const auto lowerQ = hn::Set(d, 'q');
    const auto lowerK = hn::Set(d, 'k');
    for (std::size_t i = 0; i < count; i += hn::Lanes(d)) {
        const auto v = hn::LoadU(d, bytes + i);
        const auto folded = hn::Or(v, lowerCaseBit);
        StoreBits(d, hn::Or(hn::Eq(v, cr), hn::Eq(v, lf)), masks.lineEnds, i);
        StoreBits(d, hn::RebindMask(d, hn::Lt(hn::BitCast(signedD, v), hn::Zero(signedD))),
                  masks.nonAscii, i);
        StoreBits(d, hn::Eq(v, blank), masks.blanks, i);
        StoreBits(d, hn::Eq(folded, lowerQ), masks.callSignStarts, i);
        StoreBits(d, hn::Eq(folded, lowerK), masks.nameStarts, i);
    }
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace kelma::detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kelma::detail {

HWY_EXPORT(ClassifyBytesImpl);

void ClassifyBytes(const unsigned char* bytes, std::size_t count, const ByteClassMasks& masks) {
    HWY_DYNAMIC_DISPATCH(ClassifyBytesImpl)(bytes, count, masks);
}

}  // namespace kelma::detail
#endif
