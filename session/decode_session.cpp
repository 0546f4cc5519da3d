// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decode_session.h"

#include "export/run_export.h"
#include "fileoutput/whole_file_writer.h"
#include "loginput/log_file.h"

#include <QCoreApplication>
#include <QDir>

namespace kelma {

namespace {

QString Tr(const char* text, int n = -1) {
    return QCoreApplication::translate("kelma::DecodeSession", text, nullptr, n);
}

std::u16string_view CoreText(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

SessionChange DecodeSession::DecodePaste(const IncrementalTextDecoder& pasteLines) {
    pasteLines.Decode(m_store);
    m_runFile = QStringLiteral("-");
    m_infoNotice.clear();
    return {true, RunNotice(), std::nullopt};
}

std::unique_ptr<LogLoad> DecodeSession::StartLogLoad(const QString& path) const {
    auto load = std::make_unique<LogLoad>(path, m_store);
    load->Job().Start();
    return load;
}

std::optional<FileProblem> DecodeSession::FinishLogLoad(LogLoad& load) {
    Q_ASSERT(load.Job().IsFinished());
    if (load.Problem()) {
        return load.Problem();
    }
    load.SetInfoProblem(WriteInfoFileBeside(load.Path()));
    return std::nullopt;
}

SessionChange DecodeSession::AdoptLogLoad(const LogLoad& load) {
    m_store = load.Loaded();
    m_runFile = load.Path();
    m_infoNotice.clear();
    if (const auto& problem = load.InfoProblem()) {
        // Not a box: the log itself loaded, and the user need not stop for this.
        m_infoNotice = Tr("Info file %1 not written: %2")
                           .arg(QDir::toNativeSeparators(problem->path), problem->reason);
    }
    return {true, RunNotice(), std::nullopt};
}

SessionChange DecodeSession::ExportRun(const QString& path) const {
    SessionChange change;
    if (m_runFile != QStringLiteral("-") && IsSameFile(path, m_runFile)) {
        change.problem = FileProblem{path, Tr("It is the open log, which is kept as it is")};
        return change;
    }
    const std::string csv = RunCsv(m_store, CoreText(m_runFile));
    change.problem = WriteWholeFile(path, QByteArray::fromStdString(csv));
    if (!change.problem) {
        change.statusNotice = Tr("%n frame(s) written to %1", m_store.FrameCount())
                                  .arg(QDir::toNativeSeparators(path));
    }
    return change;
}

QString DecodeSession::RunNotice() const {
    // A paste decodes at every keystroke, so this goes on the status line, not in a box.
    QString notice;
    if (m_store.PayloadCount() > m_store.FrameCount()) {
        notice =
            Tr("First %1 of %2 frames kept").arg(m_store.FrameCount()).arg(m_store.PayloadCount());
    }
    if (!m_infoNotice.isEmpty()) {
        notice = notice.isEmpty() ? m_infoNotice : notice + QStringLiteral("  |  ") + m_infoNotice;
    }
    return notice;
}

}  // namespace kelma
