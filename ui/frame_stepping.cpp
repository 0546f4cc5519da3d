// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "frame_stepping.h"

#include "toolkit/frame_scroll_bar.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace kelma::ui {

namespace {

/// Qt's angle of one notch of an ordinary wheel, in eighths of a degree.
constexpr int NotchAngle = 120;

}  // namespace

FrameStepper::FrameStepper(FrameScrollBar* scrollBar) : QObject(scrollBar), m_scrollBar(scrollBar) {
    Watch(scrollBar);
}

void FrameStepper::Watch(QWidget* widget) {
    // Its children too: the keys and the wheel reach whichever widget inside has the focus
    // or the pointer.
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

void FrameStepper::WatchWheel(QWidget* widget) {
    Watch(widget);
}

bool FrameStepper::eventFilter(QObject* watched, QEvent* event) {
    if (!m_scrollBar->isEnabled()) {
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        StepForWheel(*static_cast<QWheelEvent*>(event));
        return true;
    }
    const bool onScrollBar =
        watched == m_scrollBar || m_scrollBar->isAncestorOf(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::KeyPress && onScrollBar) {
        return StepForKey(*static_cast<QKeyEvent*>(event));
    }
    return false;
}

bool FrameStepper::StepForKey(const QKeyEvent& key) {
    if (key.modifiers() != Qt::NoModifier && key.modifiers() != Qt::KeypadModifier) {
        return false;
    }
    switch (key.key()) {
        case Qt::Key_Left:
            StepBy(-1);
            return true;
        case Qt::Key_Right:
            StepBy(1);
            return true;
        case Qt::Key_PageUp:
            StepBy(-PageFrames);
            return true;
        case Qt::Key_PageDown:
            StepBy(PageFrames);
            return true;
        case Qt::Key_Home:
            m_scrollBar->SetPosition(m_scrollBar->Minimum());
            return true;
        case Qt::Key_End:
            m_scrollBar->SetPosition(m_scrollBar->Maximum());
            return true;
        default:
            return false;
    }
}

void FrameStepper::StepForWheel(const QWheelEvent& wheel) {
    const QPoint angle = wheel.angleDelta();
    int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (wheel.inverted()) {
        delta = -delta;
    }
    // Fine-grained wheels and touchpads send parts of a notch; they add up to whole frames.
    m_wheelRemainder += delta;
    const int notches = m_wheelRemainder / NotchAngle;
    m_wheelRemainder -= notches * NotchAngle;
    // Turning the wheel away from the user goes back, as it scrolls up in a list.
    StepBy(-notches);
}

void FrameStepper::StepBy(int frames) {
    if (frames == 0) {
        return;
    }
    const int towardsMaximum = m_scrollBar->Maximum() >= m_scrollBar->Minimum() ? 1 : -1;
    m_scrollBar->SetPosition(m_scrollBar->Position() + frames * towardsMaximum);
}

}  // namespace kelma::ui
