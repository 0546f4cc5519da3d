// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The main window's part in keeping what it holds: the journal of each listening run, the
// question before heard lines that are not saved go, the offer to put back a run that a
// window left unsaved, and Undo after CLS or Decode Again.

#include "main_window.h"
#include "paste_marks.h"
#include "toolkit/busy_pointer.h"
#include "toolkit/guttered_text_edit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cmath>

namespace kelma::ui {

namespace {

/// Long enough for the decoder to read out a search window on a slow machine.
constexpr int ReadOutWaitMs = 60'000;

}  // namespace

void MainWindow::AskBeforeTheDesktopSessionEnds() {
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // Without leave to ask, the journals keep the lines for the next start.
        if (manager.allowsInteraction()) {
            const bool mayEnd = MayLetHeardLinesGo();
            manager.release();
            if (!mayEnd) {
                manager.cancel();
            }
        }
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!MayLetHeardLinesGo()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::MayLetHeardLinesGo() {
    if (!IsListening() && !m_heardRuns.HoldUnsavedLines()) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, tr("Unsaved Lines"),
                    IsListening() ? tr("Listening goes on, and the lines heard are not saved.")
                                  : tr("The lines heard while listening are not saved."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("UnsavedHeardLines"));
    box.setInformativeText(tr("Save them as a transcript first?"));
    box.button(QMessageBox::Save)->setText(tr("Save Transcript…"));
    // Nothing to save from an empty box; the lines are still in their journal until let go.
    box.button(QMessageBox::Save)->setVisible(!m_pasteBox->document()->isEmpty());
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: {
            // The file first: cancelling its dialog leaves the listening going.
            const QString path = m_chooseTranscriptPath(this);
            if (path.isEmpty()) {
                return false;
            }
            StopListeningAndWait();
            return SaveTranscriptTo(path);
        }
        case QMessageBox::Discard:
            AbandonListening();
            m_heardRuns.Release();
            m_heardLinesCleared = false;
            return true;
        default:
            return false;
    }
}

void MainWindow::StopListeningAndWait() {
    if (!IsListening()) {
        return;
    }
    const BusyPointer busy(this);
    QEventLoop readOut;
    const QMetaObject::Connection ended =
        connect(this, &MainWindow::listeningEnded, &readOut, &QEventLoop::quit);
    QTimer::singleShot(ReadOutWaitMs, &readOut, &QEventLoop::quit);
    StopListening();
    readOut.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(ended);
}

void MainWindow::TakeHeardLine(const HeardRuns::Run& run, const audio::TranscribedLine& line,
                               bool timed) {
    // On disk first: should showing it fail, the line is kept all the same. Its seconds count
    // from its own run's start, also when it is read out after a new listening began.
    const JournalLine kept{run->Start().addMSecs(std::llround(line.startSeconds * 1000)),
                           line.PayloadConfidence(), QString::fromStdString(line.text),
                           line.beacon};
    const std::optional<QString> problem = run->Append(kept);
    AppendHeardLine(line, timed);
    if (problem) {
        // The line is in the box; only the copy that would survive a crash is missing.
        statusBar()->showMessage(tr("Heard lines not kept on disk in %1: %2")
                                     .arg(QDir::toNativeSeparators(run->Path()), *problem));
    }
}

void MainWindow::OfferLeftOverRuns() {
    QStringList journals;
    std::vector<JournalContents> runs;
    std::size_t lineCount = 0;
    for (const QString& journal : LeftOverJournals(m_heardRuns.Folder())) {
        JournalContents run = ReadJournal(journal);
        if (run.lines.empty()) {
            // Cut off in its first line: nothing to put back.
            if (const auto empty = ListeningJournal::Adopt(journal)) {
                empty->Remove();
            }
            continue;
        }
        lineCount += run.lines.size();
        journals << journal;
        runs.push_back(std::move(run));
    }
    if (runs.empty()) {
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Unsaved Listening"),
                    tr("%n line(s) heard while listening were not saved when the program ended.",
                       nullptr, static_cast<int>(lineCount)),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("LeftOverRuns"));
    box.setInformativeText(
        tr("The listening began %1 UTC. Put its lines back into the box?")
            .arg(runs.front().start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    QPushButton* putBack = box.addButton(tr("Put Back"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Discard);
    QPushButton* later = box.addButton(tr("Keep for Later"), QMessageBox::RejectRole);
    box.setDefaultButton(putBack);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == later || box.clickedButton() == nullptr) {
        return;
    }
    if (box.clickedButton() != putBack) {
        for (const QString& journal : journals) {
            m_heardRuns.Adopt(journal);
        }
        m_heardRuns.Release();
        return;
    }
    // Times count from the first run's start, as while listening, so that exports and the
    // chart place the lines as they were heard.
    m_session.StartListeningTimes(runs.front().start.toLocalTime());
    for (std::size_t index = 0; index < runs.size(); ++index) {
        if (!m_heardRuns.Adopt(journals[static_cast<qsizetype>(index)])) {
            continue;  // another window took it meanwhile
        }
        for (const JournalLine& kept : runs[index].lines) {
            audio::TranscribedLine line;
            line.text = kept.text.toStdString();
            line.startSeconds =
                static_cast<double>(runs.front().start.msecsTo(kept.heardUtc)) / 1000.0;
            line.endSeconds = line.startSeconds;
            line.beacon = kept.beacon;
            const int number = AppendHeardLine(line, false);
            m_session.SetLineTime(number, line.startSeconds, kept.confidence);
        }
    }
    ShowChange(m_session.PlaceRecordsInTime());
    statusBar()->showMessage(
        tr("%n unsaved heard line(s) put back", nullptr, static_cast<int>(lineCount)));
}

void MainWindow::ClearPasteBox() {
    if (m_pasteBox->document()->isEmpty()) {
        return;
    }
    m_heardLinesCleared = m_heardRuns.HoldUnsavedLines();
    KeepTimesForUndo();
    QTextCursor cursor(m_pasteBox->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

void MainWindow::ReplacePasteBoxUndoably(const QString& text) {
    KeepTimesForUndo();
    QTextCursor cursor(m_pasteBox->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

void MainWindow::KeepTimesForUndo() {
    m_timesBeforeReplace =
        TimesBeforeReplace{m_session.LineTimes(), m_pasteBox->document()->availableUndoSteps()};
}

void MainWindow::RestoreTimesOnUndo() {
    if (!m_timesBeforeReplace) {
        return;
    }
    const int steps = m_pasteBox->document()->availableUndoSteps();
    if (steps == m_timesBeforeReplace->undoSteps) {
        // Typing only adds steps: back at this count, Undo took back the emptying. Kept for
        // a Redo and another Undo.
        m_session.RestoreLineTimes(m_timesBeforeReplace->times);
        m_heardLinesCleared = false;
    } else if (steps < m_timesBeforeReplace->undoSteps) {
        m_timesBeforeReplace.reset();
    }
}

}  // namespace kelma::ui
