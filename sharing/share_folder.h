// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>

namespace kelma {

/// Where the frames waiting to be shared are kept, in the user's data folder beside the
/// listening journals, so that the window and kelma4-decode --submit send from one queue.
/// The application's name must be set first.
QString DefaultShareFolder();

}  // namespace kelma
