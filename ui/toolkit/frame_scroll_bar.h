// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QWidget>

class QScrollBar;

namespace kelma::ui {

/// A horizontal scroll bar whose maximum may lie below its minimum: the range then runs from
/// the minimum at the left end down to the maximum at the right, so with no frame (range 1
/// down to 0) the user can still move to 0. Setting the maximum moves a position that falls
/// outside the new range to its nearest end and raises `positionChanged`, as a user's move
/// does. QScrollBar itself accepts only ranges that rise, so the bar it shows is kept inside
/// and only this range is offered.
class FrameScrollBar : public QWidget {
    Q_OBJECT

  public:
    explicit FrameScrollBar(QWidget* parent = nullptr);

    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    int Position() const { return m_position; }

    void SetMinimum(int minimum) { SetRange(minimum, m_maximum); }
    void SetMaximum(int maximum) { SetRange(m_minimum, maximum); }
    /// Moves to `position`, clamped into the range; raises `positionChanged` when it moves.
    void SetPosition(int position);

  signals:
    void positionChanged(int position);

  private:
    void SetRange(int minimum, int maximum);
    int Step() const { return m_maximum >= m_minimum ? 1 : -1; }
    int Clamped(int position) const;
    void ShowPosition();
    void OnQtValueChanged(int value);

    QScrollBar* m_bar;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_position = 0;
};

}  // namespace kelma::ui
