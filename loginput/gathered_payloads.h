// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The payloads the fast line path gathered, read a batch at a time with the widest vectors
// the processor has (chosen at run time): one call for many lines keeps the choice off the
// line loop, and the characters are read long after they were stored, so no load waits on
// the stores of the same line.

#include <span>

namespace kelma {

struct FoundPayload;

namespace detail {

/// Every payload of `batch` marked hex holds the 21 characters the line scan gathered, not
/// yet upper-cased or checked. Each is upper-cased; one of hex digits only gets its fields,
/// any other is marked as not hex, with its characters in `units`.
void ReadGatheredPayloads(std::span<FoundPayload> batch);

}  // namespace detail
}  // namespace kelma
