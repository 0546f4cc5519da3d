// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>

#include <chrono>

class QWidget;

namespace kelma {
class BackgroundJob;
}

namespace kelma::ui {

/// How long a job runs before the window offers its progress and Cancel: short reads
/// should not flash a dialog.
inline constexpr std::chrono::milliseconds ProgressDelay{500};

/// Waits for a started `job` while `window` keeps drawing but takes no input, so that
/// nothing the job will replace changes under it. Past `delay` a window-modal progress
/// dialog (objectName "JobProgress") says `label` and offers Cancel. Returns false when the
/// user cancelled: the job is then told to stop, and its results are not to be used.
bool WaitForJob(QWidget* window, BackgroundJob& job, const QString& label,
                std::chrono::milliseconds delay = ProgressDelay);

}  // namespace kelma::ui
