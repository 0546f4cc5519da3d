// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Recordings opened in the window: their transcript in the paste box, the Audio window's
// picture of them, File > Save Transcript, and the chart against time.

#include "audio/recording_file.h"
#include "recording_fixture.h"
#include "ui/item_chart_view.h"
#include "ui/qt_text.h"
#include "ui/waterfall_view.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace kelma::ui {
namespace {

// Feeds synthetic recordings to a real main window and checks what the user then sees and can
// save. A test keys a pass whose lines and start times are known, opens the file, and compares the
// paste box, the frame store, the chart or the Audio window with that truth. Some tests go on to
// edit the transcript, because times and free-text marks must follow the lines as they move.
// Others decode the same file a second time, directly or through the batch decoder, and expect the
// window to agree.
class RecordingTest : public RecordingWindowTest {
  protected:
    QString FileName() { return Find<QLineEdit>("Text7")->text(); }
    ItemChartView* Chart() { return Find<ItemChartView>("MSChart1"); }
    // Null means that no such box is among the window's children, so the same lookup serves to
    // check that a problem was reported and that none was.
    template <typename Box = QMessageBox>
    Box* Problem(const char* name) {
        return m_window.findChild<Box*>(QLatin1String(name));
    }
};

TEST_F(RecordingTest, RecordingOpensAsItsTranscriptAndWritesNothingBesideIt) {
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), CleanPass(3, 7));
    OpenThroughMenu(pass.path);

    EXPECT_EQ(PasteBox()->toPlainText(), pass.Text());
    ExpectSameFrames(m_window.Store(), pass.Frames());
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    EXPECT_EQ(ChartPoints().size(), 3);
    EXPECT_EQ(FileName(), pass.path);
    // Lists the whole folder, so a side file of any name would fail this, not just an info file.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList({"pass.wav"}))
        << "no info file beside a recording";
    EXPECT_EQ(Problem("RecordingProblem"), nullptr);
    for (int position = 1; position <= 3; ++position) {
        const auto seconds = m_window.Session().RecordSeconds(position);
        ASSERT_TRUE(seconds.has_value()) << position;
        // Record positions start at 1 and lineStarts at 0, hence the shift. The decoder's estimate
        // of a line's start may be off by 0.3 s.
        EXPECT_NEAR(*seconds, pass.lineStarts[static_cast<std::size_t>(position - 1)], 0.3);
    }
}

TEST_F(RecordingTest, RecordingIsKnownByItsContentWhateverItsName) {
    // Named like a log, and dropped on the window rather than opened through the menu.
    const KeyedPass pass = WritePass(QStringLiteral("pass.txt"), CleanPass(2, 9), "flac");
    // The events keep only a pointer to the data, so it has to live until both have been
    // delivered.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pass.path)});
    // A text edit receives drag and drop on its viewport, not on the outer widget.
    QWidget* target = PasteBox()->viewport();
    const QPoint spot = target->rect().center();
    QDragEnterEvent enter(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(spot, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(PasteBox()->toPlainText(), pass.Text());
    ExpectSameFrames(m_window.Store(), pass.Frames());
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("pass.info"))));
}

TEST_F(RecordingTest, RecordingThatCannotBeReadIsNamedAndChangesNothing) {
    Paste(BeaconLines(4));
    // Moves off the first frame, so that a reset to #1 by the failed open would show.
    ScrollBar()->SetPosition(3);
    // Begins like a WAV file, and then is not one.
    const QString broken = WriteFile(QStringLiteral("broken.wav"),
                                     QStringLiteral("RIFF\x10\0\0\0WAVEfmt garbage that ends"));
    // QStringLiteral takes its length from the literal itself, so the zero bytes inside it do not
    // end the text early and the garbage after them reaches the file.
    OpenThroughMenu(broken);

    auto* box = Problem("RecordingProblem");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(broken)))
        << box->text().toStdString();
    // Everything after the first line break: the reason has to stand below the first line of the
    // message.
    EXPECT_GT(box->text().section(QLatin1Char('\n'), 1).trimmed().size(), 0) << "with a reason";
    EXPECT_EQ(PasteBox()->toPlainText(), BeaconLines(4));
    EXPECT_EQ(Counter(), QStringLiteral("#3 / 4"));
    EXPECT_EQ(ShownHours(), 3);
    EXPECT_EQ(FileName(), QString());
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("broken.info"))));
}

TEST_F(RecordingTest, CancelledDecodeLeavesEverythingAsItWas) {
    Paste(BeaconLines(4));
    ScrollBar()->SetPosition(2);
    const QList<ChartPoint> chart = ChartPoints();
    const KeyedPass pass = WritePass(QStringLiteral("long.wav"), CleanPass(40, 3));
    // Set before opening, so that the progress dialog comes up at once and there is something to
    // cancel.
    m_window.SetProgressDelay(std::chrono::milliseconds(0));

    const bool shown = OpenWithProgress(pass.path, [](QProgressDialog* dialog) {
        EXPECT_TRUE(dialog->labelText().contains(QStringLiteral("long.wav")));
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });

    // Without this, a decode that ended before any dialog appeared would go unnoticed, as nothing
    // would have been cancelled.
    ASSERT_TRUE(shown);
    EXPECT_EQ(PasteBox()->toPlainText(), BeaconLines(4));
    EXPECT_EQ(Counter(), QStringLiteral("#2 / 4"));
    EXPECT_EQ(ShownHours(), 2);
    EXPECT_EQ(ChartPoints(), chart);
    EXPECT_EQ(FileName(), QString());
    EXPECT_EQ(AudioWindowShown(), nullptr) << "nothing heard is shown";
}

TEST_F(RecordingTest, TranscriptIsSavedAsALogWithTheUsersCorrections) {
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), CleanPass(2, 7));
    OpenThroughMenu(pass.path);
    // A note of the user's own at the end.
    QTextCursor cursor(PasteBox()->document());
    // A QTextCursor is a copy. Moving it does not move the box's own cursor, where the key presses
    // below go, until setTextCursor() hands it back.
    cursor.movePosition(QTextCursor::End);
    PasteBox()->setTextCursor(cursor);
    QTest::keyClick(PasteBox(), Qt::Key_Return);
    QTest::keyClicks(PasteBox(), QStringLiteral("de QZ2LM"));

    const QString saved = PathOf(QStringLiteral("pass-transcript.txt"));
    // Stands in for the file dialog, which would otherwise wait for a user.
    m_window.SetTranscriptPathChooser([&](QWidget*) { return saved; });
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    EXPECT_EQ(Find<QAction>("MenuFileSaveTranscript")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_S));
    QString expected = pass.Text() + QStringLiteral("\nde QZ2LM\n");
    // Done after the note and the last line end are added, so that these are converted too:
    // "A\nB\n" becomes "A\r\nB\r\n".
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(Contents(saved), expected.toUtf8());
    EXPECT_TRUE(m_window.statusBar()->currentMessage().contains(QDir::toNativeSeparators(saved)));

    // Never over the recording it came from.
    const QByteArray recording = Contents(pass.path);
    // The recording's bytes are read before this attempt and compared after it, so even a partial
    // overwrite would be caught.
    m_window.SetTranscriptPathChooser([&](QWidget*) { return pass.path; });
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    EXPECT_NE(Problem("TranscriptProblem"), nullptr);
    EXPECT_EQ(Contents(pass.path), recording);
}

TEST_F(RecordingTest, AudioWindowShowsTheWholeRecordingWithTheTrack) {
    bench::PassOptions options = CleanPass(2, 5);
    options.pitchHz = 850;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    OpenThroughMenu(pass.path);
    // Opened only after the decode, so the window has to show a recording that was heard before it
    // existed.
    Find<QAction>("MenuAudioWindow")->trigger();
    AudioWindow* window = AudioWindowShown();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* waterfall = window->findChild<WaterfallView*>(QStringLiteral("Waterfall"));
    ASSERT_NE(waterfall, nullptr);
    // The picture has a fixed number of rows per second, so its height gives the length of the
    // recording. Three rows are allowed for rounding at the ends.
    EXPECT_NEAR(waterfall->RowCount(), pass.seconds * PassPicture::RowsPerSecond, 3);
    ASSERT_TRUE(waterfall->CurrentTone().has_value());
    EXPECT_NEAR(*waterfall->CurrentTone(), 850, 10);
    const QString pitch = window->findChild<QLabel*>(QStringLiteral("AudioPitch"))->text();
    // Takes the second word of the label as the number: "a 850 b" gives 850.
    EXPECT_NEAR(pitch.section(QLatin1Char(' '), 1, 1).toDouble(), 850, 10) << pitch.toStdString();
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("AudioSpeed"))
                    ->text()
                    .contains(QStringLiteral("wpm")));
    // One window, however often it is asked for.
    Find<QAction>("MenuAudioWindow")->trigger();
    // Counts over the whole application, since a second window would be a top-level widget of its
    // own.
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        windows += top->objectName() == QStringLiteral("Audio") ? 1 : 0;
    }
    EXPECT_EQ(windows, 1);
}

TEST_F(RecordingTest, ClickOnTheWaterfallPinsThePitchForTheNextDecode) {
    bench::PassOptions options = CleanPass(2, 5);
    options.pitchHz = 600;
    // A steady carrier louder than the keying, which a decoder left to itself must not take.
    options.carrierOffsetHz = 400;
    options.carrierLevelDb = 3;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    Find<QAction>("MenuAudioWindow")->trigger();
    AudioWindow* window = AudioWindowShown();
    ASSERT_NE(window, nullptr);
    OpenThroughMenu(pass.path);
    auto* waterfall = window->findChild<WaterfallView*>(QStringLiteral("Waterfall"));
    // The view's own mapping gives the x of 600 Hz, whatever the width of the widget. A pixel
    // stands for a span of frequencies, so the picked value is only near 600.
    QTest::mouseClick(waterfall, Qt::LeftButton, {}, QPoint(waterfall->XOfFrequency(600), 20));

    EXPECT_TRUE(window->findChild<QCheckBox*>(QStringLiteral("PinPitch"))->isChecked());
    const double picked = window->findChild<QDoubleSpinBox*>(QStringLiteral("PitchHz"))->value();
    EXPECT_NEAR(picked, 600, 5);
    ASSERT_TRUE(window->Options().toneHz.has_value());
    // Compared exactly: the options must carry the very value the spin box shows, not one worked
    // out again from the click.
    EXPECT_EQ(*window->Options().toneHz, picked);
    // Pinning the pitch leaves the speed unset.
    EXPECT_FALSE(window->Options().wpm.has_value());

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("DecodeAgain")),
                      Qt::LeftButton);
    // Checked only now, because the first decode ran before the pitch was pinned and proves
    // nothing about the pin.
    ExpectSameFrames(m_window.Store(), pass.Frames());
    ASSERT_TRUE(waterfall->CurrentTone().has_value());
    EXPECT_NEAR(*waterfall->CurrentTone(), 600, 5) << "the pinned tone is followed";
}

TEST_F(RecordingTest, ChartShowsFramesAgainstTimeWhenAskedAndTellsBothOnHover) {
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), CleanPass(3, 7));
    OpenThroughMenu(pass.path);
    ItemChartView* chart = Chart();
    ASSERT_TRUE(chart->CanShowTime());
    EXPECT_EQ(chart->ShownAxis(), ItemChartView::Axis::FrameNumber) << "frame number at first";
    EXPECT_EQ(chart->PlottedPoints().front().x(), 1.0);

    // Chosen from the chart's context menu, as the user does.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* frames = menu->findChild<QAction*>(QStringLiteral("ChartAgainstFrames"));
        QAction* time = menu->findChild<QAction*>(QStringLiteral("ChartAgainstTime"));
        ASSERT_TRUE(frames != nullptr && time != nullptr);
        EXPECT_TRUE(frames->isChecked());
        EXPECT_TRUE(time->isEnabled());
        time->trigger();
        // The test goes on only once the menu is gone, so it is closed here whether or not
        // triggering the action did so.
        menu->close();
    });
    QContextMenuEvent ask(QContextMenuEvent::Mouse, chart->rect().center(),
                          chart->mapToGlobal(chart->rect().center()));
    // The timer above must be queued before this event is sent. The axis is checked straight
    // afterwards, with no event loop between, so the choice has to be made while the event is
    // still being handled.
    QApplication::sendEvent(chart, &ask);
    EXPECT_EQ(chart->ShownAxis(), ItemChartView::Axis::Time);
    const QList<QPointF> plotted = chart->PlottedPoints();
    ASSERT_EQ(plotted.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The same points now have seconds as x, where the first x was 1.0 before.
        EXPECT_NEAR(plotted[i].x(), pass.lineStarts[static_cast<std::size_t>(i)], 0.3);
    }
    // Takes the index of a point, counted from 0, so 1 is the second frame.
    const QString hover = chart->HoverText(1);
    EXPECT_TRUE(hover.startsWith(QStringLiteral("Frame 2 at "))) << hover.toStdString();
    EXPECT_TRUE(hover.contains(QStringLiteral(" s: "))) << hover.toStdString();

    // A line the user adds above moves the transcript's lines, and their times with them.
    QTextCursor top(PasteBox()->document());
    // A new cursor stands at position 0, so the typing lands above the first transcript line.
    PasteBox()->setTextCursor(top);
    QTest::keyClicks(PasteBox(), QStringLiteral("vvv"));
    QTest::keyClick(PasteBox(), Qt::Key_Return);
    // "vvv" is no frame, so the points match exactly, both in number and in time.
    EXPECT_EQ(chart->PlottedPoints(), plotted);
    // Removing the first transcript line takes its time away with it.
    QTextCursor second(PasteBox()->document()->findBlockByNumber(1));
    second.select(QTextCursor::BlockUnderCursor);
    second.removeSelectedText();
    ASSERT_EQ(m_window.Store().FrameCount(), 2);
    EXPECT_NEAR(*m_window.Session().RecordSeconds(1), pass.lineStarts[1], 0.3);

    // Text that never came from a recording has no time to show.
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    Paste(BeaconLines(3));
    EXPECT_FALSE(chart->CanShowTime());
    // Time was the axis last chosen, yet the x values are frame numbers again: three frames end at
    // 3.0.
    EXPECT_EQ(chart->PlottedPoints().back().x(), 3.0);
    EXPECT_EQ(chart->HoverText(0), QStringLiteral("Frame 1: %1 mV").arg(Value(1)));
}

TEST_F(RecordingTest, CharactersTheDecoderDoubtedAreUnderlinedInTheTranscript) {
    bench::PassOptions options = CleanPass(3, 12);
    options.snrDb = -12;
    const KeyedPass pass = WritePass(QStringLiteral("weak.wav"), options);
    // Where the decoder itself is unsure, read from the same file.
    std::vector<audio::TranscribedLine> heard;
    // Decodes with default options outside the window, to learn the confidence of each character.
    // The comparison below relies on heard[i] being line i of the box.
    audio::DecodeRecordingFile(pass.path.toStdString(), {},
                               [&](const audio::TranscribedLine& line) { heard.push_back(line); });
    // The marks are drawn for the lines on screen.
    m_window.show();
    // The window system exposes a window some time after show(), so the test waits before it opens
    // the file.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    OpenThroughMenu(pass.path);

    int doubted = 0;
    for (std::size_t line = 0; line < heard.size(); ++line) {
        // Offset of the line in the whole document. Adding the index of a character gives the
        // position that the selections are measured in.
        const int start =
            PasteBox()->document()->findBlockByNumber(static_cast<int>(line)).position();
        for (std::size_t at = 0; at < heard[line].confidence.size(); ++at) {
            // Well below any threshold the box may use for its marks.
            if (heard[line].confidence[at] >= 0.6) {
                continue;
            }
            ++doubted;
            bool underlined = false;
            for (const QTextEdit::ExtraSelection& mark : PasteBox()->extraSelections()) {
                const int position = start + static_cast<int>(at);
                // A selection covers its start but not its end: one from 5 to 7 marks characters 5
                // and 6. One underlined selection over the character is enough.
                underlined =
                    underlined || (mark.cursor.selectionStart() <= position &&
                                   position < mark.cursor.selectionEnd() &&
                                   mark.format.underlineStyle() != QTextCharFormat::NoUnderline);
            }
            EXPECT_TRUE(underlined) << "line " << line + 1 << ", character " << at;
        }
    }
    // Keeps the test from passing with nothing checked, which would happen if each character were
    // heard with confidence.
    EXPECT_GT(doubted, 0) << "a pass this weak leaves the decoder unsure somewhere";
}

TEST_F(RecordingTest, LineHeardAsFreeTextIsNoFrameUntilTheUserEditsIt) {
    // Free text that happens to leave 21 characters once normalised: as text, a frame.
    const std::string garbage = "QXTI TAH N KELN A 0: B0 4TE J";
    bench::PassOptions options = CleanPass(0, 17);
    options.lines = bench::RandomBeaconLines(3, 17);
    // The keyed order becomes frame, free text, frame, frame, so from here on line and frame
    // numbers differ.
    options.lines.insert(options.lines.begin() + 1, garbage);
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    std::vector<audio::TranscribedLine> heard;
    audio::DecodeRecordingFile(pass.path.toStdString(), {},
                               [&](const audio::TranscribedLine& line) { heard.push_back(line); });
    // These checks guard the premise. If the decoder read the garbage differently, or took it for
    // a beacon line, the rest would not test free text.
    ASSERT_EQ(heard.size(), 4U);
    ASSERT_EQ(heard[1].text, garbage) << "the fixture keys the line the decoder reads";
    ASSERT_FALSE(heard[1].beacon);
    ASSERT_TRUE(heard[0].beacon && heard[2].beacon && heard[3].beacon);
    FrameStore asText;
    const QString garbageText = QString::fromStdString(garbage);
    // Typed text has no record of how it was heard, so the same characters count as a frame here.
    // The store is kept for the last check, where the edited line must give the same payload.
    ASSERT_EQ(DecodeText(asText, CoreText(garbageText)), 1) << "a frame were it typed";

    OpenThroughMenu(pass.path);
    ASSERT_EQ(PasteBox()->document()->findBlockByNumber(1).text(), garbageText);
    KeyedPass beaconLines = pass;
    beaconLines.lines.erase(beaconLines.lines.begin() + 1);
    ExpectSameFrames(m_window.Store(), beaconLines.Frames());
    EXPECT_EQ(m_window.Store().Origin(2).Line(), 3) << "numbered over the lines that are frames";
    EXPECT_EQ(Counter().toStdString(), "#1 / 3");
    EXPECT_NEAR(*m_window.Session().RecordSeconds(2), pass.lineStarts[2], 0.3);

    // Lines removed around it leave it as it was heard.
    QTextCursor below(PasteBox()->document()->findBlockByNumber(2));
    // Steps back to the end of the free text line, then selects from there to the end of the line
    // below. That takes the break between them and the lower line, but no character of the free
    // text.
    below.movePosition(QTextCursor::PreviousCharacter);
    below.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    below.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    below.removeSelectedText();
    QTextCursor above(PasteBox()->document());
    // Selects the first line with its break, so the free text moves up to be the first block. It
    // and the last beacon line are what is left, which gives one frame.
    above.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    above.removeSelectedText();
    ASSERT_EQ(PasteBox()->document()->firstBlock().text(), garbageText);
    EXPECT_EQ(m_window.Store().FrameCount(), 1);

    // Edited by hand, it is the user's text, decoded as typed.
    QTextCursor edit(PasteBox()->document());
    edit.movePosition(QTextCursor::EndOfBlock);
    edit.insertText(QStringLiteral(" "));
    EXPECT_EQ(m_window.Store().FrameCount(), 2);
    EXPECT_EQ(m_window.Store().Origin(1).Line(), 1);
    EXPECT_TRUE(m_window.Store().Origin(1).Payload() == asText.Origin(1).Payload());
}

/// What kelma4-decode writes for `arguments`, with `input` on its standard input.
QByteArray BatchDecoderOutput(const QStringList& arguments, const QString& input = {}) {
    QProcess decoder;
    decoder.start(QStringLiteral(KELMA_DECODE_PROGRAM), arguments);
    decoder.write(input.toUtf8());
    // Gives the program the end of its input; without it, one reading standard input would wait
    // for more until the time runs out.
    decoder.closeWriteChannel();
    EXPECT_TRUE(decoder.waitForFinished(60'000));
    EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
    return decoder.readAllStandardOutput();
}

TEST_F(RecordingTest, ExportOfATranscriptIsWrittenAsTheBatchDecoderWritesItsRecording) {
    // Weak enough that the decoder is less than sure, and a line that is no frame, so that
    // line and frame numbers part ways.
    bench::PassOptions options = CleanPass(0, 13);
    options.snrDb = -10;
    options.lines = bench::RandomBeaconLines(3, 13);
    options.lines.insert(options.lines.begin() + 1, "VVV VVV");
    const KeyedPass pass = WritePass(QStringLiteral("pass.flac"), options, "flac");
    OpenThroughMenu(pass.path);
    // At least two and not exactly three, since a pass this weak may cost a frame; the row of the
    // second frame is needed below.
    ASSERT_GE(m_window.Store().FrameCount(), 2) << PasteBox()->toPlainText().toStdString();

    const QString csv = PathOf(QStringLiteral("pass.csv"));
    m_window.SetExportPathChooser([csv](QWidget*) { return csv; });
    Find<QAction>("MenuFileExport")->trigger();
    const QByteArray expected = BatchDecoderOutput({pass.path});
    // Compared as whole texts, so the heading, the number formats and the line ends must agree
    // too, not just the values.
    EXPECT_EQ(Contents(csv).toStdString(), expected.toStdString());
    const QList<QByteArray> rows = expected.split('\n');
    // A heading, two frames and the empty piece that split() leaves after the last line end make
    // four. With the heading at 0, rows[2] is the second frame.
    ASSERT_GE(rows.size(), 4);
    // file,line,time,utc,frame,payload,confidence: the recording's path and both columns filled.
    const QList<QByteArray> second = rows[2].split(',');
    EXPECT_EQ(second[0], pass.path.toUtf8());
    EXPECT_EQ(second[4], "2");
    EXPECT_GT(second[1].toInt(), 2) << "after the line that is no frame";
    EXPECT_NEAR(second[2].toDouble(),
                pass.lineStarts[static_cast<std::size_t>(second[1].toInt() - 1)], 0.3);
    // Filled but below 1: the confidence comes from the decoder, which was not fully sure of this
    // weak pass.
    EXPECT_FALSE(second[6].isEmpty());
    EXPECT_LT(second[6].toDouble(), 1.0);

    // Never over the recording itself.
    const QByteArray recording = Contents(pass.path);
    m_window.SetExportPathChooser([&pass](QWidget*) { return pass.path; });
    Find<QAction>("MenuFileExport")->trigger();
    EXPECT_NE(Problem("ExportProblem"), nullptr);
    EXPECT_EQ(Contents(pass.path), recording);
    // Points the export back at the CSV file; otherwise the last export would be aimed at the
    // recording again.
    m_window.SetExportPathChooser([csv](QWidget*) { return csv; });

    // The same text put in the box in its place is the user's, from no recording.
    const QString text = PasteBox()->toPlainText() + QStringLiteral("\nLOS");
    // Replaces the whole document, so even lines that read the same no longer belong to the
    // recording. The export must then equal what the batch decoder writes for the bare text on its
    // standard input, with "-" as its argument.
    PasteBox()->setPlainText(text);
    Find<QAction>("MenuFileExport")->trigger();
    EXPECT_EQ(Contents(csv).toStdString(),
              BatchDecoderOutput({QStringLiteral("-")}, text).toStdString());
}

}  // namespace
}  // namespace kelma::ui
