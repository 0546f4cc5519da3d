// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "file_dialog_places.h"

#include "recent_logs.h"
#include "user_settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kelma::ui {

namespace {

// Picks the folder a file dialog opens in and the name it proposes, and keeps the folder last used
// for each kind in the user settings. RunPlacedDialog places the dialog, runs it and, once a file
// is accepted, stores that file's folder under the key given here; StartFolder reads the same key
// the next time. A changed key string therefore drops the folders already saved under the old one.
QString FolderKey(FileKind kind) {
    switch (kind) {
        case FileKind::Log:
            return QStringLiteral("Folders/Log");
        case FileKind::Export:
            return QStringLiteral("Folders/Export");
        case FileKind::Transcript:
            return QStringLiteral("Folders/Transcript");
        case FileKind::ChartImage:
            return QStringLiteral("Folders/ChartImage");
    }
    return QString();
}

/// A folder that is gone (an unplugged stick, a removed scratch folder) is no place to start.
QString ExistingFolder(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

QString StartFolder(FileKind kind, const QString& source) {
    QString folder = ExistingFolder(UserSettings().value(FolderKey(kind)).toString());
    // ExistingFolder turns a remembered folder that has gone into an empty string, so the
    // fallbacks serve that case as well as the first use.
    if (folder.isEmpty() && !source.isEmpty()) {
        folder = ExistingFolder(QFileInfo(source).absolutePath());
    }
    if (folder.isEmpty() && kind == FileKind::Log) {
        folder = ExistingFolder(LastLogFolder());
    }
    return folder;
}

QString ProposedName(const QString& source, const QString& suffix) {
    if (source.isEmpty()) {
        return QString();
    }
    // Just the last extension is replaced: pass.2.wav with "csv" gives pass.2.csv.
    return QFileInfo(source).completeBaseName() + QLatin1Char('.') + suffix;
}

void PlaceDialog(QFileDialog& dialog, FileKind kind, const QString& source) {
    const QString folder = StartFolder(kind, source);
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    // The accept mode and the default suffix are read here, so a caller sets both before the
    // dialog is placed.
    if (dialog.acceptMode() == QFileDialog::AcceptSave) {
        const QString name = ProposedName(source, dialog.defaultSuffix());
        if (!name.isEmpty()) {
            dialog.selectFile(name);
        }
    }
}

QString RunPlacedDialog(QFileDialog& dialog, FileKind kind, const QString& source) {
    PlaceDialog(dialog, kind, source);
    // Leaving here on a cancel keeps the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString path = dialog.selectedFiles().front();
    RememberFolder(kind, path);
    return path;
}

void RememberFolder(FileKind kind, const QString& path) {
    UserSettings().setValue(FolderKey(kind), QFileInfo(path).absolutePath());
}

}  // namespace kelma::ui
