// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The line being heard, greyed after the paste box's text while it is sent, through a real
// sound server (tools/start-test-sound-server) and the window's own listening.

#include "ui/provisional_text.h"

#include "heard_line.h"
#include "recording_fixture.h"
#include "session/listening_journal.h"
#include "session/sound_input.h"
#include "support/test_sound_server.h"
#include "ui/readable_palette.h"
#include "ui/toolkit/guttered_text_edit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <string>
#include <vector>

namespace kelma::ui {
namespace {

/// The strongest contrast to `background` among the pixels of `area` that differ from
/// `before` in `after`.
double StrongestContrast(const QImage& before, const QImage& after, const QRect& area,
                         const QColor& background) {
    // 1 is the contrast of a colour with itself, so it is also the result when no pixel has
    // changed.
    double strongest = 1;
    // The bottom and right of a QRect are its last row and column, hence the inclusive
    // comparisons. The area must lie within both images.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (after.pixel(x, y) != before.pixel(x, y)) {
                // The strongest pixel counts because the smoothed edges of a letter are fainter
                // than its strokes.
                strongest = std::max(strongest, ContrastRatio(after.pixelColor(x, y), background));
            }
        }
    }
    return strongest;
}

TEST(ProvisionalText, IsGreyedOnTheBoxUnderLightAndDarkThemes) {
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    // As Qt makes it from the text colour: faint light grey, for a dark background.
    dark.setColor(QPalette::PlaceholderText, QColor(230, 230, 230, 128));
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    for (const bool darkTheme : {false, true}) {
        // The palette is set before the window is made, so the window starts under the theme being
        // tested, as it would on such a desktop.
        QApplication::setPalette(darkTheme ? dark : desktop);
        MainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
        auto* provisional = window.findChild<ProvisionalText*>(QStringLiteral("ProvisionalText"));
        ASSERT_TRUE(box != nullptr && provisional != nullptr);
        // Its cursor blinks where the greyed text begins.
        box->clearFocus();
        // Taken before the text is shown, so comparing the two pictures leaves only the pixels
        // that the greyed text changed.
        const QImage before = box->viewport()->grab().toImage();
        provisional->Show(QStringLiteral("QX7KVN KELMA"));
        const QImage shown = box->viewport()->grab().toImage();
        const QColor base = box->palette().color(QPalette::Base);
        const double contrast = StrongestContrast(before, shown, provisional->ShownRect(), base);
        // Readable, yet plainly fainter than the box's own text.
        EXPECT_GE(contrast, 3) << "dark theme: " << darkTheme;
        // The limit follows the box's own text: if that has a contrast of 12, the greyed text must
        // stay below 6.
        EXPECT_LT(contrast, ContrastRatio(box->palette().color(QPalette::Text), base) / 2)
            << "dark theme: " << darkTheme;
    }
    // The palette belongs to the whole application, so later tests would otherwise run under the
    // dark one.
    QApplication::setPalette(desktop);
}

// Starts each test with the window listening to the test sound server's input. One test plays a
// whole pass through it and the other emits the input's signals by hand, so that each step can be
// checked on its own.
class ProvisionalTextListenTest : public RecordingWindowTest {
  protected:
    void SetUp() override {
        m_input = test::TestInputOrSkip();
        // With no input there is nothing to listen to, so neither the window nor the listening is
        // started.
        if (!m_input) {
            return;
        }
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        const std::optional<QAudioDevice> input = m_input;
        // The chooser answers in place of a dialog and has to be set before the action asks for an
        // input. It holds its own copy of the device.
        m_window.SetInputChooser([input](QWidget*) { return input; });
        Find<QAction>("MenuAudioListen")->trigger();
        ASSERT_TRUE(m_window.IsListening());
    }

    ProvisionalText* Provisional() { return Find<ProvisionalText>("ProvisionalText"); }
    GutteredTextEdit* Box() { return Find<GutteredTextEdit>("Text8"); }

    /// How many pixels of the box's viewport inside `area` differ from `before`.
    int ChangedPixels(const QImage& before, const QRect& area) {
        // The box must have kept its size since the earlier picture, because pixels are compared
        // position by position.
        const QImage now = Box()->viewport()->grab().toImage();
        int changed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                changed += now.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
            }
        }
        return changed;
    }

    std::vector<QString> JournalTexts() {
        const QStringList journals = QDir(m_journals.path()).entryList({QStringLiteral("*.log")});
        std::vector<QString> texts;
        // With no journal or more than one the list stays empty, so a comparison with the expected
        // lines fails instead of reading the wrong run.
        if (journals.size() == 1) {
            for (const JournalLine& line :
                 ReadJournal(QDir(m_journals.path()).filePath(journals.front())).lines) {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

    void StopListening() {
        QSignalSpy ended(&m_window, &MainWindow::listeningEnded);
        Find<QAction>("MenuAudioStop")->trigger();
        // Triggering the action does not yet end the listening. The wait keeps events running for
        // up to a minute until the end is signalled, so callers see the final readings.
        ASSERT_TRUE(ended.wait(60'000));
    }

    std::optional<QAudioDevice> m_input;
};

TEST_F(ProvisionalTextListenTest, PassPlayedShowsEachLineGreyedBeforeItsFrameAndKeepsOnlyFrames) {
    bench::PassOptions options = CleanPass(2, 33);
    options.wpm = 25;
    options.leadSeconds = 1;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    const QString player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    ASSERT_FALSE(player.isEmpty()) << "paplay (pulseaudio-utils) is needed";
    // The box is still empty here, so any later difference in the greyed text's area comes from
    // that text.
    const QImage empty = Box()->viewport()->grab().toImage();

    QProcess play;
    // The sink may be named by the environment. Without that, the default name is used.
    play.start(player,
               {QStringLiteral("--device=") +
                    qEnvironmentVariable("KELMA_TEST_SINK", QStringLiteral("kelma_test_sink")),
                pass.path});
    ASSERT_TRUE(play.waitForStarted());
    QString greyedBeforeFrame;
    int greyedPixels = 0;
    bool inDocument = false;
    // The condition is also the observer: it is called again and again while events are handled,
    // and each call takes a sample of the greyed text until the player has ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Only the time before the first frame counts, so a text seen here belongs to a line
            // whose reading had not arrived yet.
            if (m_window.Store().FrameCount() == 0 && !Provisional()->Text().isEmpty()) {
                // Each sample replaces the one before, so what remains is the text as last seen
                // before the frame.
                greyedBeforeFrame = Provisional()->Text();
                // Once true it stays true, so even a single sample with text in the document fails
                // the test.
                inDocument = inDocument || !Box()->document()->isEmpty();
                greyedPixels =
                    std::max(greyedPixels, ChangedPixels(empty, Provisional()->ShownRect()));
            }
            return play.state() == QProcess::NotRunning;
        },
        180'000));
    EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();

    // The first line's characters showed as it was sent, drawn over the box, not in it.
    EXPECT_GE(greyedBeforeFrame.size(), pass.lines.front().size() / 2)
        << greyedBeforeFrame.toStdString();
    EXPECT_TRUE(greyedBeforeFrame.contains(QStringLiteral("KELMA")))
        << greyedBeforeFrame.toStdString();
    EXPECT_FALSE(inDocument) << "the greyed text went into the box's text";
    EXPECT_GT(greyedPixels, 0) << "nothing was drawn where the greyed text stands";

    // The journal and the box are compared only after the stop, when the last line has its final
    // reading.
    StopListening();
    EXPECT_TRUE(Provisional()->Text().isEmpty());
    EXPECT_FALSE(Provisional()->isVisible());
    // The box, the journal and the frames hold the lines' final readings alone.
    EXPECT_EQ(Box()->toPlainText(), pass.Text() + QLatin1Char('\n'));
    std::vector<QString> sent;
    for (const std::string& line : pass.lines) {
        sent.push_back(QString::fromStdString(line));
    }
    EXPECT_EQ(JournalTexts(), sent);
    ExpectSameFrames(m_window.Store(), pass.Frames());
}

TEST_F(ProvisionalTextListenTest, GreyedTextStaysOutOfTheTextUndoTranscriptAndLineNumbers) {
    // The guarded pointer turns null when the input is deleted, which happens at some time after
    // the stop.
    const QPointer<SoundInput> input = m_window.findChild<SoundInput*>();
    ASSERT_NE(input, nullptr);
    // Emitting the signal gives the window a heard line without any sound, and so without waiting.
    emit input->lineHeard(HeardLine(BeaconLine(1)));
    const QString before = Box()->toPlainText();
    const int undoSteps = Box()->document()->availableUndoSteps();
    const int lines = static_cast<int>(Box()->VisibleLines().size());
    const QImage unmarked = Box()->viewport()->grab().toImage();

    const QString greyed = QStringLiteral("QX7KVN KELMA 5F");
    emit input->provisionalHeard(greyed);
    EXPECT_EQ(Provisional()->Text(), greyed);
    ASSERT_TRUE(Provisional()->isVisible());
    const QRect shown = Provisional()->ShownRect();
    EXPECT_TRUE(Box()->viewport()->rect().contains(shown));
    // The first visible line ends at its top plus its height. The greyed text must begin there or
    // lower.
    EXPECT_GE(shown.top(), Box()->VisibleLines().front().top + Box()->VisibleLines().front().height)
        << "it stands on the line after the heard line";
    EXPECT_GT(ChangedPixels(unmarked, shown), 0);
    EXPECT_EQ(Box()->toPlainText(), before);
    EXPECT_EQ(Box()->document()->availableUndoSteps(), undoSteps);
    EXPECT_EQ(Box()->VisibleLines().size(), lines);
    EXPECT_EQ(m_window.Store().FrameCount(), 1);

    // The user types and selects as before; the greyed text moves below what is typed.
    Box()->setFocus();
    QTest::keyClicks(Box(), QStringLiteral("73"));
    EXPECT_EQ(Box()->toPlainText(), before + QStringLiteral("73"));
    QTextCursor end(Box()->document());
    end.movePosition(QTextCursor::End);
    // The cursor at the end of the document marks the last typed row, and the greyed text has to
    // begin at or below its bottom edge.
    EXPECT_GE(Provisional()->ShownRect().top(), Box()->cursorRect(end).bottom());
    Box()->selectAll();
    // Qt gives a selection's paragraph breaks as a separator character of its own, so they are
    // turned into line feeds before comparing.
    EXPECT_EQ(Box()->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'),
              before + QStringLiteral("73"));
    // Both typed digits go in one step, and the greyed text, which is not part of the document,
    // stays.
    Box()->undo();
    EXPECT_EQ(Box()->toPlainText(), before);
    EXPECT_EQ(Provisional()->Text(), greyed);

    // The journal keeps the line that was heard, but neither the greyed text nor what the user
    // typed.
    EXPECT_EQ(JournalTexts(), std::vector<QString>{BeaconLine(1)});
    m_window.SetTranscriptPathChooser(
        [this](QWidget*) { return PathOf(QStringLiteral("transcript.txt")); });
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    const QString saved = QString::fromUtf8(Contents(PathOf(QStringLiteral("transcript.txt"))));
    EXPECT_TRUE(saved.contains(BeaconLine(1))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(greyed)) << saved.toStdString();

    // The line's reading takes its place.
    emit input->lineHeard(HeardLine(BeaconLine(2)));
    EXPECT_TRUE(Provisional()->Text().isEmpty());
    EXPECT_FALSE(Provisional()->isVisible());
    EXPECT_EQ(m_window.Store().FrameCount(), 2);

    // Stop clears it, and what the stopped input still reads out shows only as lines.
    emit input->provisionalHeard(greyed);
    EXPECT_EQ(Provisional()->Text(), greyed);
    Find<QAction>("MenuAudioStop")->trigger();
    EXPECT_TRUE(Provisional()->Text().isEmpty());
    // The input may be gone already. If it still lives, a late signal from it must not bring the
    // greyed text back.
    if (input != nullptr) {
        emit input->provisionalHeard(greyed);
    }
    EXPECT_TRUE(Provisional()->Text().isEmpty());
    // The stopped input is given up to a minute to finish and be deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return input.isNull(); }, 60'000));
}

}  // namespace
}  // namespace kelma::ui
