// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QObject>

class QKeyEvent;
class QWheelEvent;

namespace kelma::ui {

class FrameScrollBar;

/// Steps through the frames of a scroll bar from the keyboard and the mouse wheel: Left and
/// Right one frame, Page Up and Page Down ten, Home and End to the first and the last, and
/// one frame per wheel notch over the scroll bar or any widget it watches. Qt's own scroll
/// bar would step three per notch and read Page Up as forward.
class FrameStepper : public QObject {
    Q_OBJECT

  public:
    static constexpr int PageFrames = 10;

    /// Steps `scrollBar`, which it also watches for keys and the wheel.
    explicit FrameStepper(FrameScrollBar* scrollBar);

    /// Lets the wheel over `widget` and its children step the frames too.
    void WatchWheel(QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Watch(QWidget* widget);
    bool StepForKey(const QKeyEvent& key);
    void StepForWheel(const QWheelEvent& wheel);
    void StepBy(int frames);

    FrameScrollBar* m_scrollBar;
    int m_wheelRemainder = 0;
};

}  // namespace kelma::ui
