// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace kelma::ui {

/// Whether a window whose frame would lie at `frame` can be reached there: its title bar,
/// where it is taken to move it, lies well on one of `screens` (their available areas).
bool IsReachable(const QRect& frame, const QList<QRect>& screens);

/// Where a window with a frame of `size` goes beside `owner`'s frame so that it covers none
/// of it: to its right, else its left, else below, whichever fits whole on `screen`; when
/// none does, below moved onto the screen, where it covers the lower part of `owner`.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen);

/// Keeps where `window` is, and for a window the user sizes its size, under `name` in the
/// user's settings when it is hidden (closed, or taken along as the program ends), and puts
/// it back there when it is first shown.
class WindowPlaceKeeper : public QObject {
    Q_OBJECT

  public:
    enum class Keep { Position, PositionAndSize };

    /// `placeFirst`, if given, places the window at its first showing when no place is kept
    /// or the one kept lies off every screen; else it stays where it was put.
    WindowPlaceKeeper(QWidget* window, QString name, Keep keep,
                      std::function<void()> placeFirst = {});

    /// Puts the window back where it was last, when that place is still on a screen; false
    /// when none is remembered or it lies off every screen, and the window stays as it was.
    bool Restore();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* m_window;
    QString m_name;
    Keep m_keep;
    std::function<void()> m_placeFirst;
    bool m_shownBefore = false;
};

}  // namespace kelma::ui
