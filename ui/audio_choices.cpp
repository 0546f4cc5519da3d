// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio_choices.h"

#include "file_dialog_places.h"
#include "input_level_probe.h"
#include "level_meter.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMessageBox>

namespace kelma::ui {

// Asks the user where to save a transcript and which sound input to listen to. Both functions
// build a modal dialog on the stack, wait for it and return the choice, with an empty result for a
// cancel. The input dialog also runs a level probe on the selected device, moving it with each new
// selection and closing it before the device is handed back.
QString ChooseTranscriptWithDialog(QWidget* parent, const QString& source) {
    QFileDialog dialog(parent, QFileDialog::tr("Save Transcript"), QString(),
                       QFileDialog::tr("Log Files (*.txt *.log);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    return RunPlacedDialog(dialog, FileKind::Transcript, source);
}

std::optional<QAudioDevice> ChooseInputWithDialog(QWidget* parent) {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) {
        QMessageBox::information(parent, QDialog::tr("Listen"),
                                 QDialog::tr("No sound card input was found."));
        return std::nullopt;
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ListenDialog"));
    dialog.setWindowTitle(QDialog::tr("Listen"));
    auto* devices = new QComboBox(&dialog);
    devices->setObjectName(QStringLiteral("InputDevice"));
    const QAudioDevice standard = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice& input : inputs) {
        devices->addItem(input.description());
        // Matched by id, since two inputs can share a description. If none matches, the combo box
        // stays on its first entry.
        if (input.id() == standard.id()) {
            devices->setCurrentIndex(devices->count() - 1);
        }
    }
    // The level of the input chosen, so that the receiver's volume can be set before a pass.
    auto* level = new LevelMeter(&dialog);
    level->setObjectName(QStringLiteral("ListenLevel"));
    auto* probe = new InputLevelProbe(&dialog);
    QObject::connect(probe, &InputLevelProbe::peakHeard, level, &LevelMeter::ShowPeak);
    // List positions and inputs share one order, so the index finds the device. Connecting after
    // the list is filled keeps the probe from opening devices meanwhile; the first one is
    // therefore opened by hand below.
    QObject::connect(devices, &QComboBox::currentIndexChanged, probe,
                     [probe, inputs](int index) { probe->Open(inputs.value(index)); });
    probe->Open(inputs.value(devices->currentIndex()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(new QLabel(QDialog::tr("The input the receiver's audio comes in on:"), &dialog));
    layout->addRow(QDialog::tr("&Input"), devices);
    layout->addRow(QDialog::tr("Level"), level);
    layout->addRow(buttons);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Let go before the listening opens it.
    probe->Close();
    if (!accepted) {
        return std::nullopt;
    }
    // Taken from the list read at the start, so inputs plugged in while the dialog was open are
    // not offered.
    return inputs.value(devices->currentIndex());
}

}  // namespace kelma::ui
