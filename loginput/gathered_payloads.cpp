// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Compiled once for every vector target Highway knows; the best one the processor supports
// is chosen at the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "loginput/gathered_payloads.cpp"
#include "loginput/gathered_payloads.h"

#include "loginput/fast_log_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kelma::detail {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

using Characters = decltype(HexPayload::text);

/// The fields of a payload from the values of its hex digits.
void PutFields(HexPayload& payload, const Characters& nibbles,
               const std::array<std::uint8_t, AnalogItemCount>& analogFields) {
    payload.analogFields = analogFields;
    std::copy_n(nibbles.begin() + 2 * AnalogItemCount, payload.digitFields.size(),
                payload.digitFields.begin());
}

#if HWY_TARGET == HWY_SCALAR
// One lane at a time: the characters one by one.
HWY_INLINE bool ReadPayload(HexPayload& payload) {
    Characters nibbles{};
    bool allHex = true;
    for (std::size_t i = 0; i < PayloadLength; ++i) {
        char& c = payload.text[i];
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
        const bool letter = c >= 'A' && c <= 'F';
        allHex = allHex && (letter || (c >= '0' && c <= '9'));
        nibbles[i] = static_cast<char>((c & 0x0F) + (letter ? 9 : 0));
    }
    std::array<std::uint8_t, AnalogItemCount> analogFields{};
    for (std::size_t k = 0; k < AnalogItemCount; ++k) {
        analogFields[k] = static_cast<std::uint8_t>(16 * nibbles[2 * k] + nibbles[2 * k + 1]);
    }
    if (allHex) {
        PutFields(payload, nibbles, analogFields);
    }
    return allHex;
}
#else
/// Upper-cases the payload's characters and, where all 21 are hex digits, works out its
/// fields; returns whether they are. Every byte is ASCII, past the payload zero.
HWY_INLINE bool ReadPayload(HexPayload& payload) {
    const hn::CappedTag<std::int8_t, sizeof(Characters)> d;
    const hn::Repartition<std::int16_t, decltype(d)> pairs;
    const hn::Rebind<std::uint8_t, decltype(pairs)> pairBytes;
    const auto between = [d](auto v, char low, char high) {
        return hn::And(hn::Gt(v, hn::Set(d, static_cast<std::int8_t>(low - 1))),
                       hn::Lt(v, hn::Set(d, static_cast<std::int8_t>(high + 1))));
    };
    auto* characters = reinterpret_cast<std::int8_t*>(payload.text.data());
    alignas(sizeof(Characters)) Characters nibbles{};
    alignas(sizeof(Characters)) std::array<std::uint8_t, sizeof(Characters)> fields{};
    bool allHex = true;
    // Every target but the scalar one has at least 16 lanes: the first vector holds the
    // characters of all two-digit fields.
    for (std::size_t i = 0; i < payload.text.size(); i += hn::Lanes(d)) {
        auto v = hn::LoadU(d, characters + i);
        v = hn::Sub(v, hn::IfThenElseZero(between(v, 'a', 'z'), hn::Set(d, 0x20)));
        hn::StoreU(v, d, characters + i);
        const auto letter = between(v, 'A', 'F');
        const std::size_t inPayload = i < PayloadLength ? PayloadLength - i : 0;
        const auto hexOrPast =
            hn::Or(hn::Or(letter, between(v, '0', '9')), hn::Not(hn::FirstN(d, inPayload)));
        allHex = allHex && hn::AllTrue(d, hexOrPast);
        const auto values =
            hn::Add(hn::And(v, hn::Set(d, 0x0F)), hn::IfThenElseZero(letter, hn::Set(d, 9)));
        hn::StoreU(values, d, reinterpret_cast<std::int8_t*>(nibbles.data()) + i);
        if (i == 0) {
            // Two digits to a 16-bit lane, the first of them the high one of its field.
            const auto lanes = hn::BitCast(pairs, values);
            const auto low = hn::Set(pairs, 0x0F);
            const auto field =
                std::endian::native == std::endian::little
                    ? hn::Or(hn::ShiftLeft<4>(hn::And(lanes, low)), hn::ShiftRight<8>(lanes))
                    : hn::Or(hn::And(hn::ShiftRight<4>(lanes), hn::Set(pairs, 0xF0)),
                             hn::And(lanes, low));
            hn::StoreU(hn::DemoteTo(pairBytes, field), pairBytes, fields.data());
        }
    }
    if (allHex) {
        std::array<std::uint8_t, AnalogItemCount> analogFields;
        std::copy_n(fields.begin(), AnalogItemCount, analogFields.begin());
        PutFields(payload, nibbles, analogFields);
    }
    return allHex;
}
#endif

void ReadGatheredPayloadsImpl(FoundPayload* batch, std::size_t count) {
    for (FoundPayload& found : std::span(batch, count)) {
        if (found.isHex && !ReadPayload(found.hex)) {
            found.isHex = false;
            std::copy_n(found.hex.text.begin(), PayloadLength, found.units.begin());
        }
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace kelma::detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kelma::detail {

HWY_EXPORT(ReadGatheredPayloadsImpl);

void ReadGatheredPayloads(std::span<FoundPayload> batch) {
    HWY_DYNAMIC_DISPATCH(ReadGatheredPayloadsImpl)(batch.data(), batch.size());
}

}  // namespace kelma::detail
#endif
