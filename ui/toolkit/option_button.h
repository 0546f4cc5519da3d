// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QRadioButton>

namespace kelma::ui {

/// An option button whose `clickHandling` runs whenever it becomes selected, by the user or
/// by code, and never when it is unselected. Buttons with the same parent unselect each
/// other; buttons in different group boxes do not, so `Unselect` lets code clear them.
class OptionButton : public QRadioButton {
    Q_OBJECT

  public:
    explicit OptionButton(QWidget* parent = nullptr);

    /// Selects the button; raises `clickHandling` when it was not selected already.
    void Select() { setChecked(true); }

    /// Unselects the button, which Qt refuses for the checked button of an exclusive group.
    void Unselect();

  signals:
    void clickHandling();
};

}  // namespace kelma::ui
