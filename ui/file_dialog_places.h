// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>

class QFileDialog;

namespace kelma::ui {

/// What a file dialog asks for. Each kind starts in the folder last chosen for it, kept
/// between runs: logs are read from one folder, exports often written to another.
enum class FileKind { Log, Export, Transcript, ChartImage };

/// The folder a dialog for `kind` starts in: the one last chosen for it, else the folder of
/// `source` (the log or recording the run came from), else for a log the folder of the log
/// opened last; empty leaves the dialog's own.
QString StartFolder(FileKind kind, const QString& source = QString());

/// The name a dialog that writes proposes: `source`'s name with `suffix` in place of its own
/// (pass.wav and "csv" give pass.csv); empty without a source.
QString ProposedName(const QString& source, const QString& suffix);

/// Makes `dialog` start in the folder for `kind` and, when it writes, propose `source`'s
/// name with its default suffix.
void PlaceDialog(QFileDialog& dialog, FileKind kind, const QString& source = QString());

/// Runs `dialog` placed for `kind` and `source`; the first path chosen, whose folder the next
/// dialog of its kind starts in, or empty when the user cancelled.
QString RunPlacedDialog(QFileDialog& dialog, FileKind kind, const QString& source = QString());

/// Remembers the folder of `path` as where dialogs of `kind` start.
void RememberFolder(FileKind kind, const QString& path);

}  // namespace kelma::ui
