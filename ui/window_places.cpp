// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "window_places.h"

#include "user_settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace kelma::ui {

namespace {

/// About a title bar's height, and the width of it that must show to take hold of it.
constexpr int TitleBarHeight = 24;
constexpr int GraspableWidth = 100;

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

/// `frame` moved the least that brings it onto `screen`, its top left corner first when it
/// is larger.
QPoint MovedOnto(const QRect& frame, const QRect& screen) {
    const int x =
        std::max(screen.left(), std::min(frame.left(), screen.right() - frame.width() + 1));
    const int y =
        std::max(screen.top(), std::min(frame.top(), screen.bottom() - frame.height() + 1));
    return {x, y};
}

}  // namespace

bool IsReachable(const QRect& frame, const QList<QRect>& screens) {
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), TitleBarHeight));
    const int graspable = std::min(GraspableWidth, frame.width());
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect shown = titleBar.intersected(screen);
        return shown.width() >= graspable && shown.height() == TitleBarHeight;
    });
}

QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen) {
    const std::array<QPoint, 3> candidates{
        QPoint(owner.right() + 1, owner.top()),
        QPoint(owner.left() - size.width(), owner.top()),
        QPoint(owner.left(), owner.bottom() + 1),
    };
    for (const QPoint& place : candidates) {
        if (screen.contains(QRect(place, size))) {
            return place;
        }
    }
    // Pushed up over the window's lower part, far from the paste box at its top.
    return MovedOnto(QRect(candidates.back(), size), screen);
}

WindowPlaceKeeper::WindowPlaceKeeper(QWidget* window, QString name, Keep keep,
                                     std::function<void()> placeFirst)
    : QObject(window),
      m_window(window),
      m_name(std::move(name)),
      m_keep(keep),
      m_placeFirst(std::move(placeFirst)) {
    window->installEventFilter(this);
}

bool WindowPlaceKeeper::Restore() {
    const UserSettings settings;
    const QVariant position = settings.value(m_name + QStringLiteral("/Position"));
    if (!position.isValid()) {
        return false;
    }
    QSize size = m_window->size();
    const QVariant keptSize = settings.value(m_name + QStringLiteral("/Size"));
    if (m_keep == Keep::PositionAndSize && keptSize.isValid()) {
        size = keptSize.toSize().expandedTo(m_window->minimumSizeHint());
    }
    // The frame's decoration is not known before a first showing; the title bar's height
    // is what IsReachable allows for.
    if (!IsReachable(QRect(position.toPoint(), size), AvailableScreenAreas())) {
        return false;
    }
    if (size != m_window->size()) {
        m_window->resize(size);
    }
    m_window->move(position.toPoint());
    return true;
}

bool WindowPlaceKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window) {
        return QObject::eventFilter(watched, event);
    }
    // Sent before the window appears, so that it appears in its place.
    if (event->type() == QEvent::Show && !m_shownBefore) {
        m_shownBefore = true;
        if (!Restore() && m_placeFirst) {
            m_placeFirst();
        }
    }
    // Once it is closed, or the program ends with it open: not at every step of a drag,
    // each of which would write the settings file.
    if (event->type() == QEvent::Hide && m_shownBefore) {
        UserSettings settings;
        settings.setValue(m_name + QStringLiteral("/Position"), m_window->pos());
        if (m_keep == Keep::PositionAndSize) {
            settings.setValue(m_name + QStringLiteral("/Size"), m_window->size());
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelma::ui
