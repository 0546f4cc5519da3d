// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

namespace kelma::ui {

/// Names the application as its desktop file does, so that docks and task bars match its
/// windows to their launcher, and the command line, the settings and the About window agree.
void NameApplicationForTheDesktop();

}  // namespace kelma::ui
