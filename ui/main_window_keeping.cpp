// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The main window's part in keeping what it holds: the journal of each listening run, the
// question before heard lines that are not saved go, the offer to put back a run that a
// window left unsaved, and Undo after CLS or Decode Again.

#include "main_window.h"
#include "paste_marks.h"
#include "session/left_over_runs.h"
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
    if (!IsListening() && !m_listening->Runs().HoldUnsavedLines()) {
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
            m_listening->Abandon();
            m_listening->Runs().Release();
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

void MainWindow::OfferLeftOverRuns() {
    LeftOverRuns runs(m_listening->Runs());
    if (runs.IsEmpty()) {
        return;
    }
    const int lineCount = static_cast<int>(runs.LineCount());
    QMessageBox box(QMessageBox::Question, tr("Unsaved Listening"),
                    tr("%n line(s) heard while listening were not saved when the program ended.",
                       nullptr, lineCount),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("LeftOverRuns"));
    box.setInformativeText(tr("The listening began %1 UTC. Put its lines back into the box?")
                               .arg(runs.Start().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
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
        runs.LetGo();
        return;
    }
    ShowChange(runs.PutBack(m_session, [this](const audio::TranscribedLine& line) {
        return AppendHeardLine(line, false);
    }));
    statusBar()->showMessage(tr("%n unsaved heard line(s) put back", nullptr, lineCount));
}

void MainWindow::ClearPasteBox() {
    if (m_pasteBox->document()->isEmpty()) {
        return;
    }
    m_heardLinesCleared = m_listening->Runs().HoldUnsavedLines();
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
