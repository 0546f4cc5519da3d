// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "job_progress.h"

#include "session/background_job.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace kelma::ui {

namespace {

/// Drops what the user does to the window while a job runs; the progress dialog, another
/// top-level window, still takes its clicks and keys.
class WindowInputBlocker : public QObject {
  public:
    explicit WindowInputBlocker(QWidget* window) : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WindowInputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Shortcut:
                // Shortcuts go to actions, which belong to no window: none runs meanwhile.
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::Close:
                return watched->isWidgetType() &&
                       static_cast<QWidget*>(watched)->window() == m_window;
            default:
                return false;
        }
    }

  private:
    QWidget* m_window;
};

}  // namespace

bool WaitForJob(QWidget* window, BackgroundJob& job, const QString& label,
                std::chrono::milliseconds delay) {
    if (job.IsFinished()) {
        return true;
    }
    constexpr int Steps = 1000;
    QProgressDialog dialog(label, QCoreApplication::translate("kelma::ui::WaitForJob", "Cancel"), 0,
                           Steps, window);
    dialog.setObjectName(QStringLiteral("JobProgress"));
    dialog.setWindowModality(Qt::WindowModal);
    // Shown by the timer below, never by the dialog's own guess of the time left.
    dialog.setMinimumDuration(INT_MAX);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);

    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(&job, &BackgroundJob::finished, &loop, &QEventLoop::quit);
    QObject::connect(
        &job, &BackgroundJob::progressed, &dialog,
        [&dialog](std::uint64_t done, std::uint64_t total) {
            if (total > 0) {
                dialog.setValue(static_cast<int>(std::min(done, total) * Steps / total));
            }
        });
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        job.Cancel();
        loop.quit();
    });
    QTimer::singleShot(delay, &dialog, [&dialog, &job] {
        if (!job.IsFinished()) {
            dialog.show();
        }
    });
    const WindowInputBlocker blocker(window);
    loop.exec();
    if (!job.IsFinished()) {
        // The application is quitting, which ends every event loop: the work's results
        // will not be complete.
        job.Cancel();
        return false;
    }
    return !cancelled;
}

}  // namespace kelma::ui
