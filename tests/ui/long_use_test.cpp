// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The window used as a station uses it through a pass and after, with real files, and then
// ended as the program ends: Ctrl+Q, and the window destroyed with the windows it opened.
// Faults in the lifetimes of what the window holds show at that end, so these are worth
// most in a sanitizer build.

#include "recording_fixture.h"
#include "ui/audio_window.h"
#include "ui/item_chart_view.h"
#include "ui/main_window.h"
#include "ui/waterfall_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace kelma::ui {
namespace {

/// A top-level window of the program other than the main window, by its name.
QWidget* TopLevel(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) {
            return window;
        }
    }
    return nullptr;
}

/// What a window the program waits in says first: a progress dialog's label, another
/// window's title.
QString WordsOf(const QWidget* window) {
    const auto* progress = qobject_cast<const QProgressDialog*>(window);
    return progress != nullptr ? progress->labelText() : window->windowTitle();
}

/// The main window on the heap, so that a test ends it when the program would.
class LongUseTest : public testing::Test, public ScratchFolder {
  protected:
    LongUseTest() : m_window(std::make_unique<MainWindow>()) {
        const auto noDialog = [](QWidget*) {
            ADD_FAILURE() << "a file dialog was opened without a path set for it";
            return QString();
        };
        m_window->SetLogPathChooser(noDialog);
        m_window->SetExportPathChooser(noDialog);
        m_window->SetTranscriptPathChooser(noDialog);
    }

    template <typename Widget>
    Widget* Find(const QString& name) {
        auto* widget = m_window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QPlainTextEdit* PasteBox() { return Find<QPlainTextEdit>("Text8"); }
    QString Counter() { return Find<QLineEdit>("Text2")->text(); }
    QString FileName() { return Find<QLineEdit>("Text7")->text(); }
    int Frames() { return m_window->Store().FrameCount(); }
    int ShownHours() { return Find<QLineEdit>("Text1_21")->text().toInt(); }
    QString StatusLine() { return m_window->statusBar()->currentMessage(); }
    static AudioWindow* Audio() { return qobject_cast<AudioWindow*>(TopLevel("Audio")); }
    static WaterfallView* Waterfall() {
        return Audio()->findChild<WaterfallView*>(QStringLiteral("Waterfall"));
    }

    KeyedPass WritePass(const QString& name, bench::PassOptions options,
                        const std::string& format = "wav16") const {
        bench::PassSynthesizer pass(options);
        KeyedPass keyed{PathOf(name), pass.Lines(), pass.LineStarts(),
                        static_cast<double>(pass.TotalSamples()) / pass.SampleRate()};
        EXPECT_EQ(bench::WriteRecording(keyed.path.toStdString(), pass, format), "");
        return keyed;
    }
    static bench::PassOptions CleanPass(int frames, std::uint64_t seed, double pitchHz = 700) {
        bench::PassOptions options;
        options.frameCount = frames;
        options.seed = seed;
        options.snrDb = 10;
        options.pitchHz = pitchHz;
        return options;
    }

    /// The window holds the recording's transcript and the frames its true lines give.
    void ExpectShowsPass(const KeyedPass& pass) {
        EXPECT_EQ(PasteBox()->toPlainText(), pass.Text());
        const FrameStore expected = pass.Frames();
        ASSERT_EQ(Frames(), expected.FrameCount());
        for (int position = 1; position <= Frames(); ++position) {
            EXPECT_TRUE(m_window->Store().Origin(position).Payload() ==
                        expected.Origin(position).Payload())
                << "frame " << position;
        }
    }

    static void MakeActive(QWidget* window) {
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    /// A shortcut of the main window, pressed as the user does.
    void Press(Qt::Key key) {
        MakeActive(m_window.get());
        QTest::keyClick(m_window.get(), key, Qt::ControlModifier);
    }
    void OpenWithCtrlO(const QString& path) {
        m_window->SetLogPathChooser([path](QWidget*) { return path; });
        Press(Qt::Key_O);
    }
    void ExportWithCtrlE(const QString& path) {
        m_window->SetExportPathChooser([path](QWidget*) { return path; });
        Press(Qt::Key_E);
    }
    void Choose(const char* actionName) { Find<QAction>(QLatin1String(actionName))->trigger(); }

    /// Right-click on the chart and its menu's entry `text`; `answer`, when given, runs in
    /// the dialog the entry opens.
    void ChooseFromChartMenu(const QString& text, const std::function<void()>& answer = {}) {
        auto* chart = Find<ItemChartView>("MSChart1");
        bool chosen = false;
        QTimer::singleShot(0, chart, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (action->text() == text) {
                    chosen = true;
                    if (answer) {
                        QTimer::singleShot(0, chart, answer);
                    }
                    action->trigger();
                }
            }
            menu->close();
        });
        const QPoint middle = chart->rect().center();
        QContextMenuEvent ask(QContextMenuEvent::Mouse, middle, chart->mapToGlobal(middle));
        QApplication::sendEvent(chart, &ask);
        EXPECT_TRUE(chosen) << text.toStdString();
    }

    /// "Save Chart as Image…", and `name` typed in the dialog.
    void SaveChartThroughItsMenu(const QString& name) {
        bool answered = false;
        ChooseFromChartMenu(QStringLiteral("Save Chart as Image…"), [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (nameBox == nullptr) {
                dialog->reject();
                FAIL() << "not the dialog expected";
            }
            dialog->setDirectory(m_folder.path());
            nameBox->setText(name);
            QTest::keyClick(nameBox, Qt::Key_Return);
            answered = true;
        });
        EXPECT_TRUE(answered);
    }

    /// A click on the waterfall pins the pitch to the tone under the pointer.
    static void PinPitchOnTheWaterfall(double hz) {
        QTest::mouseClick(Waterfall(), Qt::LeftButton, {},
                          QPoint(Waterfall()->XOfFrequency(hz), Waterfall()->height() / 2));
    }
    static void DecodeAgain() {
        QTest::mouseClick(Audio()->findChild<QPushButton*>(QStringLiteral("DecodeAgain")),
                          Qt::LeftButton);
    }

    /// Runs the application's event loop, as the program does, with `step` as its first
    /// event; returns the loop's exit code, 2 when nothing ended it.
    static int RunEventLoop(const std::function<void()>& step) {
        QTimer::singleShot(0, qApp, step);
        QTimer neverHang;
        neverHang.setSingleShot(true);
        QObject::connect(&neverHang, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
        neverHang.start(60'000);
        return QApplication::exec();
    }

    /// What the end of the program's main does once its event loop has returned: the main
    /// window goes, and its Audio and Info windows with it.
    void DestroyWindowAsTheProgramEnds() {
        const QPointer<QWidget> audio = TopLevel("Audio");
        const QPointer<QWidget> info = TopLevel("Info");
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(audio.isNull());
        EXPECT_TRUE(info.isNull());
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(LongUseTest, DayOfUseEndsWithCtrlQAndEveryFileWritten) {
    MakeActive(m_window.get());
    // Pasted beacon lines, and their chart saved and their frames exported.
    QApplication::clipboard()->setText(BeaconLines(6));
    PasteBox()->setFocus();
    QTest::keyClick(PasteBox(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Frames(), 6);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 6"));
    SaveChartThroughItsMenu(QStringLiteral("battery.png"));
    QImageReader picture(PathOf(QStringLiteral("battery.png")));
    EXPECT_EQ(picture.text(QStringLiteral("Title")), Find<QGroupBox>("Frame1")->title());
    EXPECT_FALSE(picture.read().isNull());
    ExportWithCtrlE(PathOf(QStringLiteral("paste.csv")));
    const QList<QByteArray> rows = Contents(PathOf(QStringLiteral("paste.csv"))).split('\n');
    ASSERT_EQ(rows.size(), 1 + 6 + 1) << "a header, six rows and the last line end";
    EXPECT_TRUE(rows[6].startsWith("-,6,,,6,"));

    // A log, in place of the paste.
    const QString log =
        WriteFile(QStringLiteral("pass12.txt"), QStringLiteral("vvv\n") + BeaconLines(4));
    OpenWithCtrlO(log);
    EXPECT_EQ(Frames(), 4);
    EXPECT_EQ(FileName(), log);
    EXPECT_GT(QFileInfo(PathOf(QStringLiteral("pass12.info"))).size(), 0);

    // Two recordings of two kinds and rates, the second opened while the Audio window
    // shows the first.
    bench::PassOptions firstPass = CleanPass(3, 7);
    firstPass.sampleRate = 22050;
    const KeyedPass first = WritePass(QStringLiteral("first.mp3"), firstPass, "mp3");
    OpenWithCtrlO(first.path);
    ExpectShowsPass(first);
    Choose("MenuAudioWindow");
    ASSERT_NE(Audio(), nullptr);
    EXPECT_TRUE(Audio()->isVisible());
    const KeyedPass second = WritePass(QStringLiteral("second.flac"), CleanPass(2, 5, 850), "flac");
    OpenWithCtrlO(second.path);
    ExpectShowsPass(second);
    EXPECT_NEAR(Waterfall()->RowCount(), second.seconds * PassPicture::RowsPerSecond, 3);
    EXPECT_TRUE(Audio()
                    ->findChild<QLabel*>(QStringLiteral("AudioSource"))
                    ->text()
                    .contains(QStringLiteral("second.flac")));

    // The pitch pinned, and the recording decoded again with the pin, twice.
    PinPitchOnTheWaterfall(850);
    ASSERT_TRUE(Audio()->Options().toneHz.has_value());
    EXPECT_NEAR(*Audio()->Options().toneHz, 850, 5);
    for (int again = 1; again <= 2; ++again) {
        DecodeAgain();
        ExpectShowsPass(second);
        ASSERT_TRUE(Waterfall()->CurrentTone().has_value()) << again;
        EXPECT_NEAR(*Waterfall()->CurrentTone(), 850, 5) << again;
        EXPECT_TRUE(StatusLine().contains(QStringLiteral("second.flac"))) << again;
    }
    ChooseFromChartMenu(QStringLiteral("Against Time"));
    EXPECT_EQ(Find<ItemChartView>("MSChart1")->ShownAxis(), ItemChartView::Axis::Time);

    // Emptied, and a line typed.
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(PasteBox()->toPlainText(), QString());
    EXPECT_EQ(Frames(), 0);
    MakeActive(m_window.get());
    PasteBox()->setFocus();
    QTest::keyClicks(PasteBox(), BeaconLine(9));
    EXPECT_EQ(Frames(), 1);
    EXPECT_EQ(ShownHours(), 9);

    Choose("MnuInfo");
    ASSERT_NE(TopLevel("Info"), nullptr);
    EXPECT_EQ(RunEventLoop([this] { Press(Qt::Key_Q); }), 0) << "Ctrl+Q ends the program";
    EXPECT_FALSE(m_window->isVisible());
    DestroyWindowAsTheProgramEnds();
}

TEST_F(LongUseTest, AudioWindowClosedAndShownAgainKeepsItsPinAndShowsTheLatestRecording) {
    const KeyedPass first = WritePass(QStringLiteral("first.wav"), CleanPass(2, 7, 600));
    OpenWithCtrlO(first.path);
    Choose("MenuAudioWindow");
    ASSERT_NE(Audio(), nullptr);
    PinPitchOnTheWaterfall(600);
    MakeActive(Audio());
    QTest::keyClick(Audio(), Qt::Key_Escape);
    ASSERT_FALSE(Audio()->isVisible());

    // Opened while the Audio window is closed: decoded with the pin all the same.
    const KeyedPass second = WritePass(QStringLiteral("second.wav"), CleanPass(3, 9, 600));
    OpenWithCtrlO(second.path);
    ExpectShowsPass(second);
    Choose("MenuAudioWindow");
    EXPECT_TRUE(Audio()->isVisible());
    EXPECT_TRUE(Audio()->findChild<QCheckBox*>(QStringLiteral("PinPitch"))->isChecked());
    EXPECT_TRUE(Audio()
                    ->findChild<QLabel*>(QStringLiteral("AudioSource"))
                    ->text()
                    .contains(QStringLiteral("second.wav")));
    DecodeAgain();
    ExpectShowsPass(second);
    ASSERT_TRUE(Waterfall()->CurrentTone().has_value());
    EXPECT_NEAR(*Waterfall()->CurrentTone(), 600, 5);

    // And closed once more before the end, the chart against time.
    Audio()->close();
    ChooseFromChartMenu(QStringLiteral("Against Time"));
    EXPECT_EQ(Find<ItemChartView>("MSChart1")->ShownAxis(), ItemChartView::Axis::Time);
    DestroyWindowAsTheProgramEnds();
}

TEST_F(LongUseTest, WindowDestroyedWhileItsMessagesAreOpenTakesThemAlong) {
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), CleanPass(2, 7));
    OpenWithCtrlO(pass.path);
    Choose("MenuAudioWindow");
    // The recording spoilt since: each Decode Again from the Audio window, which the
    // messages over the main window leave free, says so in a message of its own.
    WriteFile(QStringLiteral("pass.wav"),
              QStringLiteral("RIFF\x10\0\0\0WAVEfmt garbage that ends"));
    DecodeAgain();
    DecodeAgain();
    QList<QPointer<QMessageBox>> problems;
    for (QMessageBox* box :
         m_window->findChildren<QMessageBox*>(QStringLiteral("RecordingProblem"))) {
        problems.append(box);
        EXPECT_TRUE(box->isVisible());
    }
    EXPECT_EQ(problems.size(), 2);
    ExpectShowsPass(pass);

    DestroyWindowAsTheProgramEnds();
    for (const QPointer<QMessageBox>& box : problems) {
        EXPECT_TRUE(box.isNull());
    }
}

TEST_F(LongUseTest, DecodeAgainWhileTheRecordingIsBeingDecodedAgain) {
    const KeyedPass pass = WritePass(QStringLiteral("long.wav"), CleanPass(12, 3));
    OpenWithCtrlO(pass.path);
    Choose("MenuAudioWindow");
    m_window->SetProgressDelay(std::chrono::milliseconds(0));
    // The Audio window is no part of the main window, and takes clicks while it waits.
    bool clickedMeanwhile = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = m_window->findChild<QProgressDialog*>(QStringLiteral("JobProgress"));
        if (dialog != nullptr && dialog->isVisible() &&
            WordsOf(dialog).startsWith(QStringLiteral("Decoding"))) {
            poll.stop();
            clickedMeanwhile = true;
            DecodeAgain();
        }
    });
    poll.start();
    DecodeAgain();
    EXPECT_TRUE(clickedMeanwhile);
    ExpectShowsPass(pass);
    EXPECT_EQ(FileName(), pass.path);
    DestroyWindowAsTheProgramEnds();
}

class QuitWhileWaitingTest;

/// Something that has the program wait in a modal window, how that window begins its words,
/// and the files the scratch folder holds once the program quit from it: the test's own,
/// and nothing the window wrote.
struct QuitCase {
    const char* name;
    void (QuitWhileWaitingTest::*start)();
    const char* waitingIn;
    QStringList files;
    friend void PrintTo(const QuitCase& quitCase, std::ostream* out) { *out << quitCase.name; }
};

class QuitWhileWaitingTest : public LongUseTest, public testing::WithParamInterface<QuitCase> {
  public:
    void StartLongRecording() {
        const KeyedPass pass = WritePass(QStringLiteral("long.wav"), CleanPass(40, 3));
        m_window->SetProgressDelay(std::chrono::milliseconds(0));
        OpenWithCtrlO(pass.path);
    }
    void StartLongLog() {
        const QByteArray block = BeaconLines(1000, QStringLiteral("\r\n")).toUtf8() + "\r\n";
        QFile file(PathOf(QStringLiteral("long.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 400; ++i) {
            file.write(block);
        }
        file.close();
        m_window->SetProgressDelay(std::chrono::milliseconds(0));
        OpenWithCtrlO(file.fileName());
    }
    void StartSavingTheChart() { ChooseFromChartMenu(QStringLiteral("Save Chart as Image…")); }
};

TEST_P(QuitWhileWaitingTest, EndsWithTheWindowAsItWas) {
    MakeActive(m_window.get());
    PasteBox()->setFocus();
    PasteBox()->insertPlainText(BeaconLines(4));
    Choose("MenuAudioWindow");
    // Quits as the desktop session's end does, as soon as the program waits in the window.
    bool waited = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible() &&
            WordsOf(modal).startsWith(QLatin1String(GetParam().waitingIn))) {
            poll.stop();
            waited = true;
            QCoreApplication::quit();
        }
    });
    poll.start();
    EXPECT_EQ(RunEventLoop([this] { (this->*GetParam().start)(); }), 0);
    EXPECT_TRUE(waited);
    EXPECT_EQ(PasteBox()->toPlainText(), BeaconLines(4));
    EXPECT_EQ(Frames(), 4);
    EXPECT_EQ(FileName(), QString());
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), GetParam().files);
    DestroyWindowAsTheProgramEnds();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitWhileWaitingTest,
    testing::Values(
        QuitCase{"recording_being_decoded",
                 &QuitWhileWaitingTest::StartLongRecording,
                 "Decoding",
                 {"long.wav"}},
        QuitCase{"log_being_read", &QuitWhileWaitingTest::StartLongLog, "Reading", {"long.txt"}},
        QuitCase{"chart_save_dialog",
                 &QuitWhileWaitingTest::StartSavingTheChart,
                 "Save Chart as Image",
                 {}}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma::ui
