// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The window's own file dialogs: each kind starts in the folder last chosen for it, kept
// between runs, the dialogs that write propose the run's name with their suffix, and File >
// Open takes when a recording began.

#include "audio/recording_start.h"
#include "main_window_fixture.h"
#include "testsignals/cw_generator.h"
#include "ui/file_dialog_places.h"
#include "ui/open_file_dialog.h"
#include "ui/user_settings.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelma::ui {
namespace {

/// What a file dialog showed when it opened.
struct DialogSeen {
    // Stays false when the timer never meets a file dialog, which is how the callers notice that
    // an action opened none.
    bool opened = false;
    QString title;
    QString folder;
    QString name;  ///< in its file name box
};

/// Answers the next file dialog as a user would: notes what it shows, lets `fill` type into
/// it, then chooses `path` in it, or cancels when `path` is empty.
std::shared_ptr<DialogSeen> AnswerFileDialog(QObject* owner, const QString& path,
                                             std::function<void(QFileDialog*)> fill = {}) {
    // Shared between the timer's lambda and the caller. The lambda fills it while the dialog is
    // open, and the caller reads it once the dialog has closed.
    auto seen = std::make_shared<DialogSeen>();
    // Must be started before the action that opens the dialog, because that action does not return
    // until the dialog closes. The timer keeps firing inside the dialog's own event loop, so the
    // answer comes from there.
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, fill, seen] {
        // A modal widget of another kind, such as a message box, casts to null, and the timer then
        // waits for its next tick.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Deletion is deferred because this lambda is still running as the timer's own slot. It
        // also makes the answer a single one: a second dialog needs a second call.
        poll->deleteLater();
        seen->opened = true;
        seen->title = dialog->windowTitle();
        seen->folder = QDir(dialog->directory()).absolutePath();
        // The box is looked up by the object name it has in Qt's own widget dialog. When it is not
        // found, `name` stays empty, which looks the same as a dialog that proposed nothing.
        if (const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            seen->name = name->text();
        }
        // Runs after the notes are taken, so `seen` holds what the dialog proposed and not what
        // was typed here. It also runs when the dialog is about to be cancelled.
        if (fill) {
            fill(dialog);
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // The path carries its folder, so the dialog moves there whatever folder it started in.
        // The cast below is needed because QFileDialog makes accept() protected; the call is
        // virtual and still runs the dialog's own override.
        dialog->selectFile(path);
        // As the dialog's own Open or Save button does.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start();
    return seen;
}

/// A window with its own file dialogs, beside folders to open from and write to.
class FilePlacesTest : public testing::Test {
  public:
    // Members are constructed before this body, so the window already exists when the settings are
    // cleared. What counts is that they are empty before a case opens its first dialog.
    FilePlacesTest() {
        // Each case starts with nothing remembered.
        UserSettings().remove(QStringLiteral("Folders"));
        UserSettings().remove(QStringLiteral("RecentLogs"));
        m_window.SetJournalFolder(m_journals.path());
        // Decodes without a progress dialog in the way of the file dialogs.
        m_window.SetProgressDelay(std::chrono::hours(1));
    }

    /// A clean recording of two frames named `name` in the folder of recordings.
    QString WriteRecording(const QString& name) {
        // A fixed seed and frame count keep the recording the same from run to run.
        bench::PassOptions options;
        options.frameCount = 2;
        options.seed = 7;
        options.snrDb = 10;
        bench::PassSynthesizer pass(options);
        const QString path = m_recordings.filePath(name);
        // The writer returns its problem as text, and an empty text means success. The format is
        // set by "wav16" and not by the suffix in `name`.
        EXPECT_EQ(bench::WriteRecording(path.toStdString(), pass, "wav16"), "");
        return path;
    }

    /// File > Open through its dialog, choosing `path` there after `fill`.
    std::shared_ptr<DialogSeen> OpenThroughDialog(const QString& path,
                                                  std::function<void(QFileDialog*)> fill = {}) {
        // The answer is set up first, since trigger() comes back only after the dialog has closed.
        // When it does, `seen` is complete.
        auto seen = AnswerFileDialog(&m_window, path, std::move(fill));
        Find<QAction>(QStringLiteral("MenuFileOpen"))->trigger();
        EXPECT_TRUE(seen->opened);
        return seen;
    }

    /// Chooses the menu entry `action` and `path` in the dialog it opens.
    std::shared_ptr<DialogSeen> WriteThroughMenu(const char* action, const QString& path) {
        // An empty `path` cancels the dialog, which lets a case read the proposal without writing
        // a file.
        auto seen = AnswerFileDialog(&m_window, path);
        Find<QAction>(QLatin1String(action))->trigger();
        EXPECT_TRUE(seen->opened) << action;
        return seen;
    }

    // Follows the same steps as WriteThroughMenu, but starts from the chart's own command because
    // no menu entry is involved.
    std::shared_ptr<DialogSeen> SaveChartAsImage(const QString& path) {
        auto seen = AnswerFileDialog(&m_window, path);
        Find<ItemChartView>(QStringLiteral("MSChart1"))->SaveImageCommand();
        EXPECT_TRUE(seen->opened);
        return seen;
    }

  protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing
    // object is recorded as a failure and null is returned. `Widget` may be any QObject type, such
    // as QAction.
    template <typename Widget>
    Widget* Find(const QString& name) {
        auto* widget = m_window.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Gives the path in the form AnswerFileDialog uses for `folder`, so the two can be compared as
    // text.
    static QString Folder(const QTemporaryDir& dir) { return QDir(dir.path()).absolutePath(); }

    // The scratch folders are declared before the window, so they are destroyed after it and still
    // exist while it closes.
    QTemporaryDir m_journals;
    QTemporaryDir m_recordings;
    QTemporaryDir m_exports;
    MainWindow m_window;
};

/// A dialog that writes, reached from the window, with the suffix it gives the run's name.
struct WritingDialog {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Takes the running test as an argument because the table of cases is built before a fixture,
    // and so a window, exists.
    std::function<std::shared_ptr<DialogSeen>(FilePlacesTest&, const QString& path)> choose;
    // The name expected for a recording called "pass.wav".
    const char* proposed;
};

// The case lambdas are not members of the fixture, so the methods they call there have to be
// public.
class WritingDialogTest : public FilePlacesTest, public testing::WithParamInterface<WritingDialog> {
  public:
    std::shared_ptr<DialogSeen> Choose(const QString& path) {
        return GetParam().choose(*this, path);
    }
};

// Each dialog is opened three times: cancelled to see the first proposal, used to write a file,
// then cancelled again to see what was remembered.
TEST_P(WritingDialogTest, ProposesTheRecordingsNameAndStartsWhereItsKindWasWritten) {
    const QString recording = WriteRecording(QStringLiteral("pass.wav"));
    OpenThroughDialog(recording);
    ASSERT_EQ(m_window.Session().RecordingPath(), recording);

    // Cancelled, so nothing is written and the folder for this kind is still unset. That leaves
    // the recording's folder as the place to start.
    const auto first = Choose(QString());
    EXPECT_EQ(first->folder, Folder(m_recordings)) << "nothing written yet: beside the recording";
    EXPECT_EQ(first->name, QLatin1String(GetParam().proposed));

    // Lies in another folder than the recording, so the next start folder shows which of the two
    // was remembered.
    const QString written = m_exports.filePath(QLatin1String(GetParam().proposed));
    Choose(written);
    EXPECT_TRUE(QFile::exists(written));
    const auto next = Choose(QString());
    EXPECT_EQ(next->folder, Folder(m_exports)) << "where the last one went";
    EXPECT_EQ(next->name, QLatin1String(GetParam().proposed));
    // The recording was opened through File > Open, which remembered its folder under the Log
    // kind. Writing to the exports folder must leave that entry alone.
    EXPECT_EQ(StartFolder(FileKind::Log), Folder(m_recordings))
        << "writing moves no other kind's folder";
}

// Each lambda binds one way of reaching a dialog to the suffix expected there, so another writing
// dialog needs just another entry.
INSTANTIATE_TEST_SUITE_P(
    EachDialog, WritingDialogTest,
    testing::Values(WritingDialog{"ExportCsv",
                                  [](FilePlacesTest& test, const QString& path) {
                                      return test.WriteThroughMenu("MenuFileExport", path);
                                  },
                                  "pass.csv"},
                    WritingDialog{"SaveTranscript",
                                  [](FilePlacesTest& test, const QString& path) {
                                      return test.WriteThroughMenu("MenuFileSaveTranscript", path);
                                  },
                                  "pass.txt"},
                    WritingDialog{"ChartImage",
                                  [](FilePlacesTest& test, const QString& path) {
                                      return test.SaveChartAsImage(path);
                                  },
                                  "pass.png"}),
    [](const testing::TestParamInfo<WritingDialog>& info) { return info.param.name; });

TEST_F(FilePlacesTest, ExportOfALogProposesTheLogsName) {
    QFile log(m_recordings.filePath(QStringLiteral("night.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(BeaconLines(3).toUtf8());
    // Closed before the window opens it, so that the buffered lines have reached the file.
    log.close();
    OpenThroughDialog(log.fileName());
    ASSERT_EQ(m_window.Store().FrameCount(), 3);
    const auto seen = WriteThroughMenu("MenuFileExport", QString());
    EXPECT_EQ(seen->name, QStringLiteral("night.csv"));
}

// Pasted lines have no source file to take a name from, so the name box must stay empty instead of
// showing a bare ".csv".
TEST_F(FilePlacesTest, PastedLinesProposeNoName) {
    auto* paste = Find<QPlainTextEdit>(QStringLiteral("Text8"));
    paste->setFocus();
    paste->insertPlainText(BeaconLines(2));
    const auto seen = WriteThroughMenu("MenuFileExport", QString());
    EXPECT_EQ(seen->name, QString());
}

TEST_F(FilePlacesTest, OpenStartsWhereTheLastFileWasOpenedAfterARestart) {
    const QString recording = WriteRecording(QStringLiteral("pass.wav"));
    OpenThroughDialog(recording);
    // A second window in the same process stands in for a restart. The folder can reach it only
    // through the stored settings, as nothing is handed over from `m_window`.
    MainWindow later;
    later.SetJournalFolder(m_journals.path());
    // The answer belongs to `later`, so its timer cannot outlive that window.
    auto seen = AnswerFileDialog(&later, QString());
    later.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    ASSERT_TRUE(seen->opened);
    EXPECT_EQ(seen->folder, Folder(m_recordings));
}

TEST_F(FilePlacesTest, AFolderThatIsGoneIsNoPlaceToStart) {
    auto gone = std::make_unique<QTemporaryDir>();
    // Takes the path of a file and keeps its folder. The file itself does not exist here; only the
    // folder matters.
    RememberFolder(FileKind::Export, gone->filePath(QStringLiteral("pass.csv")));
    EXPECT_EQ(StartFolder(FileKind::Export), Folder(*gone));
    // Destroying the QTemporaryDir removes the folder from disk, while the remembered entry stays
    // in the settings.
    gone.reset();
    EXPECT_EQ(StartFolder(FileKind::Export), QString());
    // With the remembered folder gone, the second argument decides: the folder of the given file
    // is used. Without that argument the result is empty, as checked just above.
    EXPECT_EQ(StartFolder(FileKind::Export, m_recordings.filePath(QStringLiteral("pass.wav"))),
              Folder(m_recordings));
}

// Only the part after the last dot is replaced, so "kelma.pass.flac" becomes "kelma.pass.png". A
// name without a suffix gets one added, and an empty source gives an empty name, not ".csv".
TEST(ProposedName, TakesTheSourcesNameWithTheNewSuffix) {
    struct Case {
        const char* source;
        const char* suffix;
        const char* proposed;
    };
    for (const Case& c : {
             Case{"/data/pass.wav", "csv", "pass.csv"},
             Case{"/data/pass_2026-03-01T12-00-00.ogg", "txt", "pass_2026-03-01T12-00-00.txt"},
             Case{"/data/kelma.pass.flac", "png", "kelma.pass.png"},
             Case{"/data/night", "csv", "night.csv"},
             Case{"", "csv", ""},
         }) {
        EXPECT_EQ(ProposedName(QLatin1String(c.source), QLatin1String(c.suffix)),
                  QLatin1String(c.proposed))
            << c.source;
    }
}

/// Types `text` into the Open dialog's start field.
std::function<void(QFileDialog*)> TypeStart(const QString& text) {
    // The text is captured by value because the function runs later, once the dialog is open.
    return [text](QFileDialog* dialog) {
        auto* start = dialog->findChild<QLineEdit*>(QStringLiteral("RecordingStart"));
        ASSERT_NE(start, nullptr);
        start->setText(text);
    };
}

// value() throws when the text does not parse, so a mistyped expectation fails the test instead of
// being compared.
std::int64_t Utc(const char* text) {
    return audio::ParseUtcText(text).value();
}

TEST_F(FilePlacesTest, AStartTypedInTheOpenDialogCountsInPlaceOfTheNamesStamp) {
    struct Case {
        const char* typed;
        const char* start;
    };
    // The stamp in the name differs from the typed starts by more than a year, so the result shows
    // clearly which of them was used.
    const QString recording = WriteRecording(QStringLiteral("pass_2025-01-01T00-00-00.wav"));
    // An empty field leaves the name's stamp in force, spaces around a typed start are ignored,
    // and the fraction .250 is kept.
    for (const Case& c : {
             Case{"", "2025-01-01T00:00:00Z"},
             Case{"2026-03-01T12:00:00Z", "2026-03-01T12:00:00Z"},
             Case{" 2026-03-01T12:00:00.250Z ", "2026-03-01T12:00:00.250Z"},
         }) {
        OpenThroughDialog(recording, TypeStart(QLatin1String(c.typed)));
        EXPECT_EQ(m_window.Session().RecordingStartUtc(), Utc(c.start)) << c.typed;
        // Only the first 16 characters are looked for, for example "2026-03-01T12:00", so the
        // seconds in the CSV are left open.
        EXPECT_TRUE(QString::fromStdString(m_window.Session().RunCsvText())
                        .contains(QLatin1String(c.start).left(16)))
            << c.typed;
    }
}

TEST_F(FilePlacesTest, DecodeAgainKeepsTheStartTyped) {
    const QString recording = WriteRecording(QStringLiteral("pass_2025-01-01T00-00-00.wav"));
    OpenThroughDialog(recording, TypeStart(QStringLiteral("2026-03-01T12:00:00Z")));
    m_window.ShowAudioWindow();
    QWidget* audio = nullptr;
    // The audio window is looked for among the application's top-level windows by its object name.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("Audio")) {
            audio = window;
        }
    }
    ASSERT_NE(audio, nullptr);
    audio->findChild<QPushButton*>(QStringLiteral("DecodeAgain"))->click();
    // Had decoding again gone back to the file's name, this would be the start of 2025.
    EXPECT_EQ(m_window.Session().RecordingStartUtc(), Utc("2026-03-01T12:00:00Z"));
}

TEST_F(FilePlacesTest, ABadStartIsRefusedAndTheDialogStaysOpen) {
    const QString recording = WriteRecording(QStringLiteral("pass_2025-01-01T00-00-00.wav"));
    bool refused = false;
    bool stayedOpen = false;
    // Capturing by reference works because OpenThroughDialog returns only after the dialog has
    // closed, while both flags are still alive.
    OpenThroughDialog(recording, [&](QFileDialog* dialog) {
        // Has a space where the accepted form has a T, and lacks the seconds and the Z.
        TypeStart(QStringLiteral("2026-03-01 12:00"))(dialog);
        // Set up before accept(), since the message box appears during that call and has to be
        // answered from within it.
        const auto asked = AnswerWhenAsked(dialog, QStringLiteral("RecordingStartProblem"),
                                           [](QMessageBox* box) { box->accept(); });
        dialog->selectFile(recording);
        static_cast<QDialog*>(dialog)->accept();
        refused = *asked;
        // Read right after the refused accept(). A dialog that had closed would be hidden by now.
        stayedOpen = dialog->isVisible();
        // AnswerFileDialog accepts the dialog once more after this function. With the bad text
        // still there it would be refused again and the dialog would never close.
        TypeStart(QString())(dialog);
    });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_window.Session().RecordingStartUtc(), Utc("2025-01-01T00:00:00Z"))
        << "opened with the name's stamp once the field was emptied";
}

}  // namespace
}  // namespace kelma::ui
