// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "frame_store.h"

#include <cstdint>
#include <string_view>

namespace kelma {

/// Runs a decode run over a whole text whose lines end at CR LF (a lone CR or LF does not
/// end a line), storing every payload in input order. Returns the new `FrameCount`;
/// `store.PayloadCount()` then tells how many payloads the text held in all.
std::int16_t DecodeText(FrameStore& store, std::u16string_view text);

/// Adds the next payload of a run, found on `line`, to the store; once the store is full the
/// payload is only counted, and not decoded.
void StorePayload(FrameStore& store, std::u16string_view payload, std::int64_t line);

}  // namespace kelma
