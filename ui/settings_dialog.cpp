// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "settings_dialog.h"

#include "sharing/maidenhead_locator.h"
#include "sharing/share_address.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kelma::ui {

namespace {

// An empty `pattern` leaves the entry without a validator. The stored text is put in before the
// validator is set, so the pattern restrains typing and does not vet what was stored.
QLineEdit* CreateEntry(QWidget* parent, const char* objectName, const QString& text,
                       const QString& pattern) {
    auto* entry = new QLineEdit(text, parent);
    entry->setObjectName(QLatin1String(objectName));
    if (!pattern.isEmpty()) {
        // A line edit does not own its validator; with the entry as parent it is deleted along
        // with it.
        entry->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), entry));
    }
    return entry;
}

}  // namespace

// Returns the first problem found, or none when the entries can be accepted. The shape of a
// filled-in locator and the address come first, then whether sharing has all it needs.
std::optional<QString> StationEntriesProblem(const StationEntries& entries) {
    if (!entries.locator.isEmpty() && !IsValidLocator(entries.locator)) {
        return SettingsDialog::tr(
                   "%1 is no Maidenhead locator. A locator has 4, 6 or 8 "
                   "characters, such as JO62 or JO62qm.")
            .arg(entries.locator);
    }
    if (auto problem = ServerAddressProblem(entries.serverAddress)) {
        return problem;
    }
    const bool sharing = !entries.serverAddress.isEmpty();
    // Without a server address these three may stay empty. toInt() gives 0 for an empty text, so
    // one comparison catches both a missing number and a typed 0.
    if (sharing && (entries.callSign.isEmpty() || entries.locator.isEmpty() ||
                    entries.catalogueNumber.toInt() == 0)) {
        return SettingsDialog::tr(
            "Sharing frames needs the call sign, the locator and the "
            "satellite's catalogue number.");
    }
    return std::nullopt;
}

SettingsDialog::SettingsDialog(const StationSettings& station, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(tr("Settings"));
    m_callSign = CreateEntry(this, "CallSign", station.callSign, QStringLiteral("[A-Za-z0-9/]*"));
    // The pattern limits only characters and length: five characters can be typed, and
    // StationEntriesProblem then reports them.
    m_locator = CreateEntry(this, "Locator", station.locator, QStringLiteral("[A-Za-z0-9]{0,8}"));
    // A number of 0 or less is shown as an empty entry, which Station() reads back as 0. Nine
    // digits at most keep the value within a 32-bit int.
    m_catalogueNumber = CreateEntry(
        this, "CatalogueNumber",
        station.catalogueNumber > 0 ? QString::number(station.catalogueNumber) : QString(),
        QStringLiteral("[0-9]{0,9}"));
    m_serverAddress =
        CreateEntry(this, "ServerAddress", station.serverAddress.toString(), QString());
    m_serverAddress->setPlaceholderText(tr("empty: frames are not shared"));

    auto* form = new QFormLayout;
    form->addRow(tr("&Call sign:"), m_callSign);
    form->addRow(tr("&Locator:"), m_locator);
    form->addRow(tr("Satellite's &catalogue number:"), m_catalogueNumber);
    form->addRow(tr("&Sharing server:"), m_serverAddress);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("SettingsProblem"));
    m_problem->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept for CheckEntries, which uses it and `m_problem`; both must be set before its first call
    // below.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    for (QLineEdit* entry : {m_callSign, m_locator, m_catalogueNumber, m_serverAddress}) {
        connect(entry, &QLineEdit::textChanged, this, &SettingsDialog::CheckEntries);
    }
    // The initial texts were set before the signals were connected, so the stored settings need
    // this first check.
    CheckEntries();
}

// Trimmed here for both the check and Station(), so an entry of blanks counts as empty and what
// was checked is what is handed out.
StationEntries SettingsDialog::Entries() const {
    return {m_callSign->text().trimmed(), m_locator->text().trimmed(),
            m_catalogueNumber->text().trimmed(), m_serverAddress->text().trimmed()};
}

void SettingsDialog::CheckEntries() {
    const std::optional<QString> problem = StationEntriesProblem(Entries());
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    // OK follows every edit, so it can be pressed only while the entries have no problem.
    m_ok->setEnabled(!problem);
}

// Reads the entries afresh without checking them; they are sound to use once CheckEntries has
// found no problem.
StationSettings SettingsDialog::Station() const {
    const StationEntries entries = Entries();
    // Call signs are written in capitals; a locator keeps the case the station gave it.
    return {entries.callSign.toUpper(), entries.locator, entries.catalogueNumber.toInt(),
            QUrl(entries.serverAddress)};
}

}  // namespace kelma::ui
