// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QAudioDevice>
#include <QString>

#include <optional>

class QWidget;

namespace kelma::ui {

/// The file dialog of File > Save Transcript, proposing the name of the recording `source`
/// when the box holds its transcript; empty when the user cancelled.
QString ChooseTranscriptWithDialog(QWidget* parent, const QString& source);

/// The dialog of Audio > Listen: the sound card inputs Qt Multimedia lists, the system's
/// default chosen at first (objectName "ListenDialog", its list "InputDevice"). None when
/// the user cancelled or no input exists. While it is open it shows the level of the input
/// chosen (its meter "ListenLevel"), and it lets that input go before it returns.
std::optional<QAudioDevice> ChooseInputWithDialog(QWidget* parent);

}  // namespace kelma::ui
