// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The main window's part in recordings and listening: File > Open of a recording, File >
// Save Transcript, the Audio menu and the lines heard arriving in the paste box.

#include "audio_window.h"
#include "item_chart_view.h"
#include "job_progress.h"
#include "main_window.h"
#include "paste_marks.h"
#include "qt_text.h"
#include "recent_logs.h"
#include "sound_input.h"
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
    m_stopAction = menu->addAction(tr("&Stop"));
    m_stopAction->setObjectName(QStringLiteral("MenuAudioStop"));
    m_stopAction->setEnabled(false);
    connect(m_stopAction, &QAction::triggered, this, &MainWindow::StopListening);
    QAction* window = menu->addAction(tr("Audio &Window"));
    window->setObjectName(QStringLiteral("MenuAudioWindow"));
    connect(window, &QAction::triggered, this, &MainWindow::ShowAudioWindow);
}

AudioWindow& MainWindow::AudioWindowInstance() {
    if (m_audio == nullptr) {
        // Kept when closed: its pins and picture are there when it is shown again.
        m_audio = new AudioWindow(this);
        connect(m_audio, &AudioWindow::optionsChanged, this, [this] {
            if (m_input != nullptr) {
                m_input->SetOptions(m_audio->Options());
            }
        });
        connect(m_audio, &AudioWindow::decodeAgainRequested, this, [this] {
            if (!m_recordingShown.isEmpty()) {
                OpenLogPath(m_recordingShown);
            }
        });
    }
    return *m_audio;
}

void MainWindow::ShowAudioWindow() {
    AudioWindow& window = AudioWindowInstance();
    window.show();
    window.raise();
    window.activateWindow();
}

bool MainWindow::LoadRecordingFile(const QString& path) {
    const audio::DecoderOptions options =
        m_audio != nullptr ? m_audio->Options() : audio::DecoderOptions{};
    const std::unique_ptr<RecordingLoad> load = m_session.StartRecordingLoad(path, options);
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
    AbandonListening();
    // The paste path decodes the transcript, so a character the user corrects counts.
    if (path == m_recordingShown) {
        // Decode Again: the reading before, corrected or not, is one Undo away.
        ReplacePasteBoxUndoably(TranscriptText(load->Lines()));
    } else {
        m_timesBeforeReplace.reset();
        m_pasteBox->setPlainText(TranscriptText(load->Lines()));
    }
    m_pasteMarks->MarkTranscript(1, load->Lines());
    m_session.AdoptRecordingTimes(*load);
    // Decoded again: the lines heard as free text were frames while the box was filled.
    ShowChange(m_session.DecodePaste(m_pasteBox->Lines()));
    m_recordingShown = path;
    RememberLog(path);
    AudioWindowInstance().ShowRecording(QDir::toNativeSeparators(path), load->Picture());
    statusBar()->showMessage(
        tr("%n line(s) heard in %1", nullptr, static_cast<int>(load->Lines().size()))
            .arg(QDir::toNativeSeparators(path)));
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
        m_heardRuns.Release();
    }
    ShowChange(change);
    return true;
}

void MainWindow::ListenCommand() {
    if (const std::optional<QAudioDevice> device = m_chooseInput(this)) {
        StartListening(*device);
    }
}

bool MainWindow::StartListening(const QAudioDevice& device) {
    StopListening();
    AudioWindow& window = AudioWindowInstance();
    auto* input = new SoundInput(this);
    // One clock for the lines' times and their journal.
    const QDateTime start = QDateTime::currentDateTime();
    const HeardRuns::Run run = m_heardRuns.Begin(start.toUTC());
    connect(input, &SoundInput::lineHeard, this,
            [this, run](const audio::TranscribedLine& line) { TakeHeardLine(run, line, true); });
    connect(input, &SoundInput::rowHeard, &window, &AudioWindow::AddRow);
    connect(input, &SoundInput::toneHeard, &window, &AudioWindow::AddTone);
    connect(input, &SoundInput::speedHeard, &window, &AudioWindow::SetSpeed);
    connect(input, &SoundInput::pinnedToneMissHeard, &window, &AudioWindow::ShowPinnedToneMiss);
    connect(input, &SoundInput::failed, this, [this, input](const QString& reason) {
        // It has let go of the device and goes once the decoder has read out what it held.
        if (m_input == input) {
            m_input = nullptr;
            m_stopAction->setEnabled(false);
            if (m_audio != nullptr) {
                m_audio->StopListening();
            }
        }
        statusBar()->showMessage(reason);
        ShowFileProblem("ListenProblem", tr("Listen"), reason);
    });
    connect(input, &SoundInput::stopped, this,
            [this, input] { OnListeningStopped(input->Failure()); });
    connect(input, &SoundInput::stopped, input, &QObject::deleteLater);
    if (const std::optional<QString> problem = input->Start(device, window.Options())) {
        delete input;
        ShowFileProblem("ListenProblem", tr("Listen"), *problem);
        return false;
    }
    if (m_latestInput != nullptr) {
        // The previous listening still reads out what it held. Its lines follow as Stop
        // promised, untimed like the box's other earlier lines; its rows, tone and end are
        // its own and must not show as this listening's.
        m_latestInput->disconnect(this);
        m_latestInput->disconnect(&window);
        connect(m_latestInput, &SoundInput::lineHeard, this,
                [this, earlier = m_latestRun](const audio::TranscribedLine& line) {
                    TakeHeardLine(earlier, line, false);
                });
    }
    m_input = input;
    m_latestInput = input;
    m_latestRun = run;
    m_recordingShown.clear();
    m_session.StartListeningTimes(start);
    m_stopAction->setEnabled(true);
    window.StartListening(device.description());
    ShowAudioWindow();
    statusBar()->showMessage(tr("Listening to %1").arg(device.description()));
    return true;
}

void MainWindow::StopListening() {
    if (m_input == nullptr) {
        return;
    }
    // It ends itself once the decoder has read out what it still holds.
    m_input->Stop();
    m_input = nullptr;
    m_stopAction->setEnabled(false);
    if (m_audio != nullptr) {
        m_audio->StopListening();
    }
}

bool MainWindow::IsListening() const {
    return m_input != nullptr;
}

void MainWindow::AbandonListening() {
    if (m_input == nullptr) {
        return;
    }
    delete m_input;
    m_input = nullptr;
    m_stopAction->setEnabled(false);
    if (m_audio != nullptr) {
        m_audio->StopListening();
    }
}

void MainWindow::OnListeningStopped(const std::optional<QString>& failure) {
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
    if (timed) {
        m_session.SetLineTime(number, line.startSeconds, line.PayloadConfidence());
    }
    if (line.beacon) {
        ShowChange(m_session.PlaceRecordsInTime());
    } else {
        // The box decoded it as it came in, as typed text; heard as free text, it is none.
        m_session.SetLineHeardAsText(number,
                                     std::u16string(CoreText(QString::fromStdString(line.text))));
        ShowChange(m_session.DecodePaste(m_pasteBox->Lines()));
    }
    return number;
}

void MainWindow::OnLinesCountChanged(int position, int removed, int added) {
    QTextDocument* document = m_pasteBox->document();
    const qsizetype length = document->characterCount() - 1;
    const int lineCount = m_pasteBox->LineAtPosition(static_cast<int>(length)).number;
    if (length == 0 || (position == 0 && removed >= m_boxLength && m_boxLength > 0)) {
        // Emptied or replaced whole (CLS, a log, another recording): its lines are new.
        m_session.ClearLineTimes();
    } else if (lineCount != m_lineCount) {
        const QTextBlock edited = document->findBlock(position);
        const int delta = lineCount - m_lineCount;
        int unmoved = m_pasteBox->LineAtPosition(position).number;  // the last that stays
        if (delta > 0) {
            // A line split in two: its time goes with the longer part, which is the line
            // itself when the user opened a line above it or typed a word before Enter.
            const QTextBlock tail = document->findBlockByNumber(edited.blockNumber() + delta);
            if (position - edited.position() < tail.length() - 1) {
                --unmoved;
            }
        } else if (added == 0 && m_pasteBox->LineAtPosition(position).position == position) {
            // Whole lines taken away from the start of one, with their line ends: the line
            // after them moves up, with its own time.
            --unmoved;
        }
        m_session.ShiftLineTimes(unmoved, delta);
    }
    // An edit of a line heard as free text makes it the user's own, decoded as typed.
    const int firstEdited = m_pasteBox->LineAtPosition(position).number;
    const int lastEdited = m_pasteBox->LineAtPosition(position + added).number;
    for (const std::int64_t number : m_session.LinesHeardAsText(firstEdited, lastEdited)) {
        if (const std::optional<VisibleLine> line =
                m_pasteBox->LineByNumber(static_cast<int>(number))) {
            m_session.LineEdited(number, CoreText(m_pasteBox->LineText(*line)));
        }
    }
    m_lineCount = lineCount;
    m_boxLength = length;
}

void MainWindow::ApplyRecordTimes() {
    QList<std::optional<double>> seconds;
    const int count = m_session.Store().FrameCount();
    seconds.reserve(count);
    for (int position = 1; position <= count; ++position) {
        seconds.append(m_session.RecordSeconds(position));
    }
    m_chart->SetTimes(seconds, m_session.ClockStart());
}

}  // namespace kelma::ui
