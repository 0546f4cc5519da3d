// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kelma::ui {

/// Takes a file dropped anywhere on a window. Qt gives a drop to the widget under the
/// pointer that accepts drops, and the paste box or the file box would type the file's
/// name; so every such widget, and the window itself, hands a local file to
/// `fileDropped` instead.
class FileDropCatcher : public QObject {
    Q_OBJECT

  public:
    /// Watches `window` and the widgets in it that accept drops when this is made.
    explicit FileDropCatcher(QWidget* window);

  signals:
    void fileDropped(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelma::ui
