// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "option_button.h"

#include "ui/readable_palette.h"

namespace kelma::ui {

namespace {

const QColor IndicatorFace(255, 255, 255);

}  // namespace

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {
    // Styles fill the round indicator with the text boxes' face and draw its dot in their
    // text colour: under a dark theme a dark ring on a dark window, nearly invisible. A light
    // face with a dark dot, as the value boxes beside it keep, shows under any theme.
    SetReadableBackground(this, QPalette::Base, IndicatorFace);
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            emit clickHandling();
        }
    });
}

void OptionButton::Unselect() {
    if (!isChecked()) {
        return;
    }
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

}  // namespace kelma::ui
