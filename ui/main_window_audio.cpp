// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The main window's part in recordings and listening: File > Open of a recording, File >
// Save Transcript, the Audio menu and the lines heard arriving in the paste box.

#include "audio_window.h"
#include "item_chart_view.h"
#include "job_progress.h"
#include "main_window.h"
#include "paste_marks.h"
#include "provisional_text.h"
#include "qt_text.h"
#include "recent_logs.h"
#include "toolkit/busy_pointer.h"
#include "toolkit/guttered_text_edit.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kelma::ui {

void MainWindow::CreateAudioMenu() {
    QMenu* menu = menuBar()->addMenu(tr("&Audio"));
    menu->setObjectName(QStringLiteral("MnuAudio"));
    m_listenAction = menu->addAction(tr("&Listen…"));
    m_listenAction->setObjectName(QStringLiteral("MenuAudioListen"));
    connect(m_listenAction, &QAction::triggered, this, &MainWindow::ListenCommand);
    m_listenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_stopAction = menu->addAction(tr("&Stop"));
    m_stopAction->setObjectName(QStringLiteral("MenuAudioStop"));
    m_stopAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    m_stopAction->setEnabled(false);
    connect(m_stopAction, &QAction::triggered, this, &MainWindow::StopListening);
    QAction* window = menu->addAction(tr("Audio &Window"));
    window->setObjectName(QStringLiteral("MenuAudioWindow"));
    connect(window, &QAction::triggered, this, &MainWindow::ShowAudioWindow);
    CreateLiveLogAction(menu);
}

AudioWindow& MainWindow::AudioWindowInstance() {
    if (m_audio == nullptr) {
        // Kept when closed: its pins and picture are there when it is shown again.
        m_audio = new AudioWindow(this);
        KeepPlaceBeside(m_audio, QStringLiteral("Windows/Audio"));
        connect(m_audio, &AudioWindow::optionsChanged, this,
                [this] { m_listening->SetOptions(m_audio->Options()); });
        connect(m_audio, &AudioWindow::decodeAgainRequested, this, [this] {
            if (!m_session.RecordingPath().isEmpty()) {
                OpenChosenFile({m_session.RecordingPath(), m_session.RecordingStartUtc()});
            }
        });
        connect(m_listening, &Listening::rowHeard, m_audio, &AudioWindow::AddRow);
        connect(m_listening, &Listening::toneHeard, m_audio, &AudioWindow::AddTone);
        connect(m_listening, &Listening::speedHeard, m_audio, &AudioWindow::SetSpeed);
        connect(m_listening, &Listening::pinnedToneMissHeard, m_audio,
                &AudioWindow::ShowPinnedToneMiss);
    }
    return *m_audio;
}

void MainWindow::ShowAudioWindow() {
    AudioWindow& window = AudioWindowInstance();
    window.show();
    window.raise();
    window.activateWindow();
}

bool MainWindow::LoadRecordingFile(const QString& path,
                                   std::optional<std::int64_t> recordingStart) {
    const audio::DecoderOptions options =
        m_audio != nullptr ? m_audio->Options() : audio::DecoderOptions{};
    const std::unique_ptr<RecordingLoad> load =
        m_session.StartRecordingLoad(path, options, recordingStart);
    {
        const BusyPointer busy(this);
        if (!WaitForJob(this, load->Job(), tr("Decoding %1").arg(QDir::toNativeSeparators(path)),
                        m_progressDelay)) {
            return false;
        }
    }
    if (const auto& problem = load->Problem()) {
        ShowFileProblem("RecordingProblem", tr("Open"),
                        tr("The recording %1 could not be read:\n%2")
                            .arg(QDir::toNativeSeparators(problem->path), problem->reason));
        return false;
    }
    if (!MayLetHeardLinesGo()) {
        return false;
    }
    m_listening->Abandon();
    // The paste path decodes the transcript, so a character the user corrects counts.
    if (path == m_session.RecordingPath()) {
        // Decode Again: the reading before, corrected or not, is one Undo away.
        ReplacePasteBoxUndoably(TranscriptText(load->Lines()));
    } else {
        m_timesBeforeReplace.reset();
        m_pasteBox->setPlainText(TranscriptText(load->Lines()));
    }
    m_pasteMarks->MarkTranscript(1, load->Lines());
    ShowChange(m_session.AdoptRecording(*load));
    ShareFramesFrom(1);
    RememberLog(path);
    AudioWindowInstance().ShowRecording(QDir::toNativeSeparators(path), load->Picture());
    return true;
}

bool MainWindow::SaveTranscriptCommand() {
    const QString path = m_chooseTranscriptPath(this);
    return !path.isEmpty() && SaveTranscriptTo(path);
}

bool MainWindow::SaveTranscriptTo(const QString& path) {
    const SessionChange change = m_session.SaveTranscript(path, m_pasteBox->TextWithCrLf());
    if (change.problem) {
        ShowFileProblem(
            "TranscriptProblem", tr("Save Transcript"),
            tr("The transcript could not be written to %1:\n%2")
                .arg(QDir::toNativeSeparators(change.problem->path), change.problem->reason));
        return false;
    }
    // The heard lines are in the file now, their journals have served; unless CLS took them
    // from the box, when only the journals still hold them.
    if (!m_heardLinesCleared) {
        m_listening->Runs().Release();
    }
    ShowChange(change);
    return true;
}

void MainWindow::ListenCommand() {
    if (const std::optional<QAudioDevice> device = m_chooseInput(this)) {
        StartListening(*device);
    }
}

void MainWindow::ConnectListening() {
    connect(m_listening, &Listening::lineHeard, this, &MainWindow::AppendHeardLine);
    new ProvisionalText(m_pasteBox, m_listening);
    connect(m_listening, &Listening::journalFailed, this,
            [this](const QString& notice) { statusBar()->showMessage(notice); });
    connect(m_listening, &Listening::stoppedListening, this, [this] {
        m_stopAction->setEnabled(false);
        if (m_audio != nullptr) {
            m_audio->StopListening();
        }
    });
    connect(m_listening, &Listening::failed, this, [this](const QString& reason) {
        statusBar()->showMessage(reason);
        ShowFileProblem("ListenProblem", tr("Listen"), reason);
    });
    connect(m_listening, &Listening::ended, this, &MainWindow::OnListeningEnded);
}

bool MainWindow::StartListening(const QAudioDevice& device) {
    AudioWindow& window = AudioWindowInstance();
    const QDateTime start = QDateTime::currentDateTime();
    if (const std::optional<QString> problem =
            m_listening->Start(device, window.Options(), start)) {
        ShowFileProblem("ListenProblem", tr("Listen"), *problem);
        return false;
    }
    m_session.StartListeningTimes(start);
    m_stopAction->setEnabled(true);
    window.StartListening(device.description());
    ShowAudioWindow();
    statusBar()->showMessage(tr("Listening to %1").arg(device.description()));
    return true;
}

void MainWindow::StopListening() {
    m_listening->Stop();
}

void MainWindow::OnListeningEnded(const std::optional<QString>& failure) {
    // A failure stays the last word, whatever the lines read out since have shown.
    statusBar()->showMessage(failure.value_or(tr("Listening stopped")));
    emit listeningEnded();
}

int MainWindow::AppendHeardLine(const audio::TranscribedLine& line, bool timed) {
    // The user may be typing: the line goes after everything, on a line of its own and with
    // its line end, so that nothing typed joins it. The user's cursor stays in the user's
    // text; one on the empty last line stays below the lines heard, where typing goes on.
    QTextCursor userCursor = m_pasteBox->textCursor();
    const int userAnchor = userCursor.anchor();
    const int userPosition = userCursor.position();
    QTextCursor cursor(m_pasteBox->document());
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    const bool onEmptyLastLine = cursor.block().length() == 1;
    cursor.beginEditBlock();
    if (!onEmptyLastLine) {
        cursor.insertBlock();
    }
    const int lineStart = cursor.position();
    cursor.insertText(QString::fromStdString(line.text));
    cursor.insertBlock();
    cursor.endEditBlock();
    const auto kept = [&](int position) {
        return onEmptyLastLine && position == end ? cursor.position() : position;
    };
    userCursor.setPosition(kept(userAnchor));
    userCursor.setPosition(kept(userPosition), QTextCursor::KeepAnchor);
    m_pasteBox->setTextCursor(userCursor);

    // Numbered as a decode run numbers the box's lines.
    const int number = m_pasteBox->LineAtPosition(lineStart).number;
    m_pasteMarks->MarkTranscript(number, {line});
    ShowChange(m_session.TakeHeardLine(number, line, timed));
    LogHeardLine(number);
    ShareFramesFrom(number);
    return number;
}

void MainWindow::OnLinesCountChanged(int position, int removed, int added) {
    QTextDocument* document = m_pasteBox->document();
    PasteEdit edit;
    edit.position = position;
    edit.removed = removed;
    edit.length = document->characterCount() - 1;
    edit.lineCount = m_pasteBox->LineAtPosition(static_cast<int>(edit.length)).number;
    const VisibleLine first = m_pasteBox->LineAtPosition(position);
    edit.firstLine = first.number;
    edit.lastLine = m_pasteBox->LineAtPosition(position + added).number;
    // Should the edit have split a line, its rest begins the block after as many blocks as
    // it added.
    const QTextBlock edited = document->findBlock(position);
    const QTextBlock tail = document->findBlockByNumber(
        edited.blockNumber() + static_cast<int>(edit.lineCount - m_session.PasteLineCount()));
    edit.splitKeepsTextBelow = position - edited.position() < tail.length() - 1;
    edit.removesFromLineStart = added == 0 && first.position == position;
    m_session.FollowPasteEdit(edit, [this](std::int64_t number) {
        const std::optional<VisibleLine> line = m_pasteBox->LineByNumber(static_cast<int>(number));
        return line ? std::u16string(CoreText(m_pasteBox->LineText(*line))) : std::u16string();
    });
}

void MainWindow::ApplyRecordTimes() {
    QList<std::optional<double>> seconds;
    const int count = m_session.Store().FrameCount();
    seconds.reserve(count);
    for (int position = 1; position <= count; ++position) {
        seconds.append(m_session.RecordSeconds(position));
    }
    m_chart->SetTimes(seconds, m_session.ClockStart());
    QList<std::optional<qint64>> utc;
    for (int position = 1; position <= count; ++position) {
        utc.append(m_session.RecordUtc(position));
    }
    m_chart->SetUtcTimes(utc);
}

}  // namespace kelma::ui
