// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QFileDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace kelma::ui {

/// What File > Open's dialog gives: the file, and when a recording began if the user said.
struct OpenChoice {
    QString path;
    /// Milliseconds since 1970 UTC, in place of the stamp in the recording's name or its
    /// metadata.
    std::optional<std::int64_t> recordingStart;
};

/// File > Open's dialog (objectName "OpenDialog"): a log or a recording, with an optional
/// field for when a recording began ("RecordingStart", ISO 8601 UTC as --start takes it).
/// The field sits in the dialog itself rather than in a question after it: most recordings
/// carry their stamp in their name and need nothing, and one typed here goes with the file it
/// belongs to. A desktop's own dialog cannot hold a field, so this is always Qt's.
class OpenFileDialog : public QFileDialog {
    Q_OBJECT

  public:
    explicit OpenFileDialog(QWidget* parent = nullptr);

    /// The start typed, none when the field is empty or its text is no UTC time.
    std::optional<std::int64_t> RecordingStart() const;

  public slots:
    /// Refuses, with a message, a start that is no UTC time; opens the file otherwise.
    void accept() override;

  private:
    QLineEdit* m_start;
};

/// Runs File > Open's dialog where logs were opened last; an empty path when cancelled.
OpenChoice ChooseOpenWithDialog(QWidget* parent);

}  // namespace kelma::ui
