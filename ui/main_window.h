// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "audio/transcribed_line.h"
#include "decoder/frame_store.h"
#include "frame_readout.h"
#include "item_chart.h"
#include "open_file_dialog.h"
#include "session/decode_session.h"
#include "session/listening.h"
#include "session/live_log.h"
#include "sharing/frame_sharing.h"

#include <QAudioDevice>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kelma::ui {

class AboutWindow;
class AudioWindow;
class FrameTableWindow;
class FrameScrollBar;
class GutteredTextEdit;
class ItemChartView;
class OptionButton;
class PasteMarks;

/// The main window: paste box, readout of one frame, item selection, history chart and frame
/// scroll bar. Every control carries a fixed objectName from its layout, so tests and automation
/// find `Text8`, `HScroll1` or `Text1_14` by name.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    /// Asks the user for a file to open or write; an empty path means the user cancelled.
    using PathChooser = std::function<QString(QWidget* parent)>;
    /// Asks the user for a file to open, and for a recording when it began; an empty path
    /// means the user cancelled.
    using OpenChooser = std::function<OpenChoice(QWidget* parent)>;
    /// Asks the user for the sound card input to listen to; none when the user cancelled.
    using InputChooser = std::function<std::optional<QAudioDevice>(QWidget* parent)>;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Replace the file dialogs of File > Open and File > Export CSV, so that tests and
    /// automation need none.
    void SetLogPathChooser(PathChooser chooser) {
        m_chooseOpen = [chooser = std::move(chooser)](QWidget* parent) {
            return OpenChoice{chooser(parent), std::nullopt};
        };
    }
    void SetOpenChooser(OpenChooser chooser) { m_chooseOpen = std::move(chooser); }
    void SetExportPathChooser(PathChooser chooser) { m_chooseExportPath = std::move(chooser); }
    void SetTranscriptPathChooser(PathChooser chooser) {
        m_chooseTranscriptPath = std::move(chooser);
    }
    void SetInputChooser(InputChooser chooser) { m_chooseInput = std::move(chooser); }
    /// Replace the file dialog of Audio > Log Frames To….
    void SetLiveLogPathChooser(PathChooser chooser) { m_chooseLiveLogPath = std::move(chooser); }
    /// Where the journals of listening runs go; the user's data folder unless tests say.
    void SetJournalFolder(const QString& folder) { m_listening->Runs().SetFolder(folder); }
    /// Where the frames to share wait, and how long the sender waits; the user's data folder
    /// and the sender's own times unless tests say.
    void SetShareQueueFolder(const QString& folder, SendTiming timing = {});
    /// File > Settings…: the station and the server frames are shared with.
    void ShowSettingsDialog();

    /// At start: offers to put back into the box the lines of listening runs that a window
    /// left unsaved when it ended (a crash, a kill, a desktop session that ended).
    void OfferLeftOverRuns();

    /// File > Open: asks for a log, shows its path and loads it.
    void OpenLogCommand();

    /// What File > Open does with the path the dialog gave, or that a drop brought: shows
    /// it and, unless it is empty, loads it.
    void OpenLogPath(const QString& path) { OpenChosenFile({path, std::nullopt}); }
    /// The same with the start the user gave, which for a recording counts in place of the
    /// stamp in its name or its metadata.
    void OpenChosenFile(const OpenChoice& choice);

    /// File > Export CSV: writes the frames of the latest run as the batch decoder does.
    void ExportRunCommand();

    /// Decodes the log at `path` as one run, in place of the paste box's text, and writes
    /// its info file. The log is read on another thread; past the delay a progress dialog
    /// offers Cancel. A log that cannot be read is reported, and it and a cancelled read
    /// change nothing; both return false.
    bool LoadLogFile(const QString& path);

    /// Decodes the recording at `path` into the paste box, which then holds its transcript,
    /// and shows what was heard in the Audio window. No file is written beside it. The same
    /// progress and Cancel as for a log; a recording that cannot be read is reported, and it
    /// and a cancelled decode change nothing; both return false.
    bool LoadRecordingFile(const QString& path,
                           std::optional<std::int64_t> recordingStart = std::nullopt);

    /// File > Save Transcript: writes the paste box as a log; false when it was not written.
    bool SaveTranscriptCommand();
    bool SaveTranscriptTo(const QString& path);

    /// Audio > Listen: asks for an input and decodes it as it comes, each line heard
    /// appended to the paste box.
    void ListenCommand();
    /// Starts listening to `device`; false, with a message, when it cannot be opened.
    bool StartListening(const QAudioDevice& device);
    /// Audio > Stop: ends the listening; the lines the decoder still holds follow.
    void StopListening();
    bool IsListening() const { return m_listening->IsListening(); }

    /// Shows the Audio window, made at its first showing. It opens where it was last, else
    /// beside this window.
    void ShowAudioWindow();

    /// How long a log is read before its progress is shown; tests shorten it.
    void SetProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

    const FrameStore& Store() const { return m_session.Store(); }
    const DecodeSession& Session() const { return m_session; }

  protected:
    /// Asks first when listening goes on or heard lines are not saved.
    void closeEvent(QCloseEvent* event) override;

  signals:
    /// A listening has ended and every line it heard is in the paste box.
    void listeningEnded();

  private:
    struct ItemRow {
        OptionButton* option = nullptr;
        QLabel* name = nullptr;
        QLineEdit* value = nullptr;
        QLabel* unit = nullptr;  ///< analog items only
    };

    void CreatePasteArea(QWidget* client);
    QGroupBox* CreateItemGroup(QWidget* client, const char* objectName, const QString& title,
                               const QRect& geometry);
    void CreateItemRows(QGroupBox* telemetry, QGroupBox* status);
    void CreateChartArea(QWidget* client);
    void CreateBottomRow(QWidget* client);
    void CreateMenus();
    void SetItemLabels();

    void ShowChange(const SessionChange& change);
    void RefreshAfterDecode();
    void OnPasteTextChanged();
    void OnScrollPositionChanged(int position);
    void SelectItem(int item);
    void ShowCounter(int position);
    void ApplyReadout(const std::optional<FrameReadout>& readout);
    void ApplyChart(const ItemChart& chart);
    /// Where each frame of the run lies in time, for the chart.
    void ApplyRecordTimes();
    void ShowAboutWindow();
    void ShowFileProblem(const char* objectName, const QString& title, const QString& text);
    /// Opens `path` as what its content shows it to be; false when it was not opened.
    bool OpenByContent(const QString& path, std::optional<std::int64_t> recordingStart);
    /// Empties the box in one step that Undo takes back, with the lines' times.
    void ClearPasteBox();
    /// Puts `text` in the box's place in one step that Undo takes back, with the lines' times.
    void ReplacePasteBoxUndoably(const QString& text);
    /// The box's lines' times as they were before an emptying or replacing that Undo may take
    /// back, and the undo steps the box had then.
    struct TimesBeforeReplace {
        TranscriptTimes times;
        int undoSteps = 0;
    };
    void KeepTimesForUndo();
    void RestoreTimesOnUndo();
    /// The desktop session may end only once unsaved heard lines are saved or let go.
    void AskBeforeTheDesktopSessionEnds();
    /// Before heard lines not yet saved go (a quit, a file in the box's place): asks whether
    /// to save them; false when the user cancelled or the save failed.
    bool MayLetHeardLinesGo();
    /// Stops listening and waits until the lines the decoder still holds are in the box.
    void StopListeningAndWait();
    void CreateAudioMenu();
    void CreateViewMenu();
    /// View > Frame Table: shows the table of the run's frames, made at its first showing.
    void ShowFrameTable();
    /// The table, once shown, follows the run.
    void RefreshFrameTable();
    /// The listening's news on the status line, in the box and in the Audio window.
    void ConnectListening();
    AudioWindow& AudioWindowInstance();
    /// This window and the others it opens come back where they were last (see
    /// window_places.h).
    void KeepMainWindowPlace();
    /// Keeps where `window` lies under `name`; the first time it opens beside this window.
    void KeepPlaceBeside(QWidget* window, const QString& name);
    /// What `opening` must not cover: this window, and the others open beside it.
    QRect PlacesTaken(const QWidget* opening) const;
    /// Puts a heard line after the box's text; `timed` when its time counts from the clock
    /// start of the listening now shown. Returns its line number in the box.
    int AppendHeardLine(const audio::TranscribedLine& line, bool timed);
    /// `failure` when the input stopped by itself, in words.
    void OnListeningEnded(const std::optional<QString>& failure);
    /// Audio > Log Frames To…, checkable, and the status line's label of the log.
    void CreateLiveLogAction(QMenu* menu);
    /// Asks for a CSV or JSON Lines file and logs each frame heard to it from now on.
    void StartLiveLog();
    /// Ends the logging; the log stays as it is.
    void StopLiveLog();
    /// Into the live log, if one is kept: the frames decoded from line `line` of the box.
    void LogHeardLine(int line);
    void ShowLiveLogStatus();
    /// Measures an edit of the box for the session, whose line times follow it.
    void OnLinesCountChanged(int position, int removed, int added);

    void CreateSettingsAction(QMenu* fileMenu);
    void CreateSharing();
    /// Offers to the network the frames heard or decoded with a UTC time, from the box's line
    /// `firstLine` on.
    void ShareFramesFrom(std::int64_t firstLine);
    /// The queue of frames to share on the status line.
    void ShowShareWaiting(int waiting);

    ItemRow& Row(int item) { return m_rows[static_cast<std::size_t>(item - 1)]; }

    DecodeSession m_session;
    GutteredTextEdit* m_pasteBox = nullptr;
    PasteMarks* m_pasteMarks = nullptr;
    QPushButton* m_clearButton = nullptr;
    QGroupBox* m_chartBox = nullptr;
    ItemChartView* m_chart = nullptr;
    QLineEdit* m_fileName = nullptr;
    QLineEdit* m_counter = nullptr;
    FrameScrollBar* m_scrollBar = nullptr;
    std::array<ItemRow, ItemCount> m_rows{};
    QAction* m_openAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_infoAction = nullptr;
    QAction* m_saveTranscriptAction = nullptr;
    QAction* m_listenAction = nullptr;
    QAction* m_stopAction = nullptr;
    PathChooser m_chooseExportPath;
    PathChooser m_chooseTranscriptPath;
    OpenChooser m_chooseOpen;
    InputChooser m_chooseInput;
    std::chrono::milliseconds m_progressDelay;
    Listening* m_listening;
    std::optional<TimesBeforeReplace> m_timesBeforeReplace;
    /// CLS emptied the box of unsaved heard lines, which an Undo may bring back.
    bool m_heardLinesCleared = false;
    QAction* m_logFramesAction = nullptr;
    QLabel* m_liveLogStatus = nullptr;
    PathChooser m_chooseLiveLogPath;
    std::unique_ptr<LiveLog> m_liveLog;  ///< while frames are logged
    QPointer<AboutWindow> m_about;
    QPointer<AudioWindow> m_audio;
    FrameTableWindow* m_frameTable = nullptr;
    FrameSharing* m_sharing = nullptr;
    QLabel* m_shareWaiting = nullptr;
};

}  // namespace kelma::ui
