// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

class QWidget;

namespace kelma::ui {

/// Makes Tab visit the controls inside `root` as they are read: top to bottom, left to right,
/// and all of a group box before what follows it. Qt's default is the order of creation,
/// which the window builds group by group rather than as the user sees it.
void SetReadingTabOrder(QWidget* root);

}  // namespace kelma::ui
