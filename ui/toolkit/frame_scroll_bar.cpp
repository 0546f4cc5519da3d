// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "frame_scroll_bar.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>

namespace kelma::ui {

FrameScrollBar::FrameScrollBar(QWidget* parent)
    : QWidget(parent), m_bar(new QScrollBar(Qt::Horizontal, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    setFocusProxy(m_bar);
    ShowPosition();
    connect(m_bar, &QScrollBar::valueChanged, this, &FrameScrollBar::OnQtValueChanged);
}

void FrameScrollBar::SetPosition(int position) {
    position = Clamped(position);
    if (position == m_position) {
        return;
    }
    m_position = position;
    ShowPosition();
    emit positionChanged(m_position);
}

void FrameScrollBar::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    const int clamped = Clamped(m_position);
    const bool moved = clamped != m_position;
    m_position = clamped;
    ShowPosition();
    if (moved) {
        emit positionChanged(m_position);
    }
}

int FrameScrollBar::Clamped(int position) const {
    return std::clamp(position, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
}

// Qt's own range is 0 to the distance between the ends; its value counts steps from the
// minimum towards the maximum, whichever way that runs.
void FrameScrollBar::ShowPosition() {
    const QSignalBlocker blocker(m_bar);
    m_bar->setRange(0, std::abs(m_maximum - m_minimum));
    m_bar->setValue((m_position - m_minimum) * Step());
}

void FrameScrollBar::OnQtValueChanged(int value) {
    const int position = m_minimum + value * Step();
    if (position != m_position) {
        m_position = position;
        emit positionChanged(m_position);
    }
}

}  // namespace kelma::ui
