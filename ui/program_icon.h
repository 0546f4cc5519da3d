// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QIcon>
#include <QPixmap>

namespace kelma::ui {

/// The satellite artwork as the windows' icon, drawn sharp at every size a desktop asks for.
QIcon ProgramIcon();

/// The same artwork as a picture of `size`, kept in proportion and centred on white.
QPixmap ProgramPicture(const QSize& size);

}  // namespace kelma::ui
