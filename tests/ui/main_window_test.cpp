// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Drives the main window through its controls, found by their object names.

#include "decoder/text_decoding.h"
#include "main_window_fixture.h"
#include "ui/qt_text.h"
#include "ui/toolkit/change_filtered_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

// Before the first text arrives the counter is empty. This differs from the "#1 / 0" that a run
// without any frame leaves behind.
TEST_F(MainWindowTest, StartsWithItemNamesAndNothingDecoded) {
    EXPECT_EQ(Find<QLabel>("Label1_4")->text(), QStringLiteral("Battery  Temp_2"));
    EXPECT_EQ(Find<QLabel>("Label1_22")->text(), QStringLiteral("Operation Mode"));
    EXPECT_FALSE(ScrollBar()->isEnabled());
    EXPECT_TRUE(Option(1)->isChecked());
    EXPECT_EQ(Value(1), QString());
    EXPECT_EQ(Find<QLabel>("Label2_1")->text(), QString());
    EXPECT_EQ(ChartCaption(), QString());
    EXPECT_EQ(Counter(), QString());
    EXPECT_EQ(m_window.windowTitle(),
              QStringLiteral("KELMA-4 CW Beacon Telemetry Decoder  [QZ2LM]"));
}

TEST_F(MainWindowTest, PastingSeventeenPayloadsShowsTheFirstAndChartsVoltage) {
    // The closing line carries no payload, so it adds neither to the count of 17 nor to the chart
    // points.
    Paste(BeaconLines(17) + QStringLiteral("\nvvv de QX7KVN\n"));
    EXPECT_TRUE(ScrollBar()->isEnabled());
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 17"));
    EXPECT_EQ(ShownHours(), 1);
    EXPECT_EQ(Value(1), QStringLiteral("-393.19"));
    EXPECT_EQ(Find<QLabel>("Label2_1")->text(), QStringLiteral("mV"));
    EXPECT_TRUE(Option(1)->isChecked());
    EXPECT_EQ(ChartCaption(), QStringLiteral("Battery Voltage [mV]"));
    const QList<ChartPoint> points = ChartPoints();
    // Stops the test on a wrong size, because front() and back() must not be called on an empty
    // list.
    ASSERT_EQ(points.size(), 17);
    EXPECT_EQ(points.front().label, QStringLiteral("1"));
    EXPECT_EQ(points.back().label, QStringLiteral("17"));
}

// The hours digits of the four frames are 1, 2, 3 and 4, so the mean is 10 / 4 = 2.50.
TEST_F(MainWindowTest, ChartSumsUpTheChartedItemOverAllFrames) {
    Paste(BeaconLines(4));
    Option(21)->click();
    EXPECT_EQ(Find<QLabel>("ChartStatistics")->text(),
              QStringLiteral("min 1.00   max 4.00   mean 2.50"));
}

TEST_F(MainWindowTest, ChartOfAModeOrFlagHasNoMean) {
    Paste(BeaconLines(4));
    Option(22)->click();
    // Every line from BeaconLine ends in the digit A, which is 10, so the lowest and highest mode
    // are equal.
    EXPECT_EQ(Find<QLabel>("ChartStatistics")->text(), QStringLiteral("min 10.00   max 10.00"));
    Option(11)->click();
    EXPECT_FALSE(Find<QLabel>("ChartStatistics")->text().contains(QStringLiteral("mean")));
}

TEST_F(MainWindowTest, TypingCountsAPayloadOnlyAtExactlyTwentyOneCharacters) {
    PasteBox()->setFocus();
    // Without its blank, the text after "kelma" is 21 characters long: 16 for the first eight
    // bytes and 5 single digits.
    const QString payload = QStringLiteral("kelma 00B41E209088807095A3A");
    for (qsizetype typed = 1; typed <= payload.size(); ++typed) {
        QTest::keyClick(PasteBox(), payload[typed - 1].toLatin1());
        const bool complete = typed == payload.size();
        // Every key starts a new run, so the counter already reads "#1 / 0" after the first one
        // and changes to one frame only with the last.
        EXPECT_EQ(Counter(), complete ? QStringLiteral("#1 / 1") : QStringLiteral("#1 / 0"))
            << "after " << typed << " keys";
    }
    // A 22nd character makes the payload too long, and the frame counted a moment ago is gone
    // again.
    QTest::keyClick(PasteBox(), 'B');
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 0"));
}

TEST_F(MainWindowTest, OneLongPastedLineStaysOneLineForTheFrames) {
    QString longLine;
    // Each round adds 17 characters, so the line ends up at 5883 * 17 = 100,011.
    while (longLine.size() < 100'000) {
        longLine += QStringLiteral("kelma 00B41E2090 ");
    }
    // Going through the clipboard and Ctrl+V exercises the box's own paste handling, whereas the
    // fixture's Paste() inserts the text directly.
    QApplication::clipboard()->setText(longLine + QStringLiteral("\r\n") + BeaconLines(17));
    PasteBox()->setFocus();
    QTest::keyClick(PasteBox(), Qt::Key_V, Qt::ControlModifier);
    // One long line and 17 beacon lines would be 18 blocks if each line had one block. More than
    // 18 shows that the long line was split inside the document.
    ASSERT_GT(PasteBox()->document()->blockCount(), 18) << "the long line held in blocks";
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 17"));
    EXPECT_EQ(m_window.Store().Origin(1).Line(), 2);

    // Backspace and typing at the first soft break, then a line end in the long line.
    QTextCursor cursor = PasteBox()->textCursor();
    // The start of the second block is the first soft break. Backspace here must take a real
    // character of the long line, not just join two blocks, which the length check at the end
    // confirms.
    cursor.setPosition(PasteBox()->document()->begin().next().position());
    PasteBox()->setTextCursor(cursor);
    QTest::keyClick(PasteBox(), Qt::Key_Backspace);
    QTest::keyClicks(PasteBox(), QStringLiteral("z"));
    cursor.setPosition(50'000);
    PasteBox()->setTextCursor(cursor);
    QTest::keyClick(PasteBox(), Qt::Key_Return);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 17"));
    EXPECT_EQ(m_window.Store().Origin(1).Line(), 3);

    const auto* box = qobject_cast<ChangeFilteredTextEdit*>(PasteBox());
    ASSERT_NE(box, nullptr);
    FrameStore whole;
    // Decodes the box's complete text in one go into a separate store. The window's store, which
    // went through the paste and the single edits, must hold the same records and line numbers.
    EXPECT_EQ(m_window.Store().FrameCount(), DecodeText(whole, CoreText(box->TextWithCrLf())));
    for (int position = 1; position <= whole.FrameCount(); ++position) {
        EXPECT_EQ(m_window.Store().Record(position), whole.Record(position));
        EXPECT_EQ(m_window.Store().Origin(position).Line(), whole.Origin(position).Line());
    }
    // Backspace and "z" cancel out in length. What remains besides the two texts is the pasted CR
    // LF and the one from Return, each two characters.
    EXPECT_EQ(box->TextWithCrLf().size(),
              longLine.size() + 2 + 2 + BeaconLines(17, QStringLiteral("\r\n")).size())
        << "one character taken, one typed, one line end";
}

TEST_F(MainWindowTest, ShorterRunMovesThePositionIntoItsRange) {
    Paste(BeaconLines(17));
    ScrollBar()->SetPosition(10);
    EXPECT_EQ(Counter(), QStringLiteral("#10 / 17"));
    EXPECT_EQ(ShownHours(), 10);

    // Position 10 does not exist among four frames, so it drops to the last one, and the readout
    // follows to frame 4.
    PasteBox()->setPlainText(BeaconLines(4));
    EXPECT_EQ(Counter(), QStringLiteral("#4 / 4"));
    EXPECT_EQ(ShownHours(), 4);
}

TEST_F(MainWindowTest, ClsKeepsReadoutAndChartOfTheLastFrames) {
    Paste(BeaconLines(17));
    // Selecting item 5 first shows that clearing also puts the selection and the chart back to
    // item 1, while the 17 charted points stay.
    Find<QRadioButton>("Option1_5")->click();
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(PasteBox()->toPlainText(), QString());
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 0"));
    EXPECT_EQ(ShownHours(), 1) << "record 1 of the store is still shown";
    EXPECT_EQ(ChartPoints().size(), 17);
    EXPECT_EQ(ChartCaption(), QStringLiteral("Battery Voltage [mV]"));
    EXPECT_TRUE(Option(1)->isChecked());
    EXPECT_FALSE(Option(5)->isChecked());
}

TEST_F(MainWindowTest, WithNoFrameTheUserCanMoveToZero) {
    Paste(BeaconLine(3));
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    // Acts on the inner QScrollBar as a click on its arrow would. With no frames the step leads
    // from position 1 to 0.
    ScrollBar()->findChild<QScrollBar*>()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Counter(), QStringLiteral("#0 / 0"));
    EXPECT_EQ(ShownHours(), 3) << "position 0 leaves the readout";
    // Another run without a frame leaves position 0 alone and does not bring it back to 1.
    Paste(QStringLiteral("noise"));
    EXPECT_EQ(Counter(), QStringLiteral("#0 / 0"));
    EXPECT_EQ(ShownHours(), 3);
}

// Qt's automatic exclusion of radio buttons reaches only those with the same parent, so a
// selection that crosses boxes has to clear the earlier button and its highlight too.
TEST_F(MainWindowTest, SelectingAnItemInTheOtherBoxLeavesOnlyItSelected) {
    Paste(BeaconLines(3));
    Option(3)->click();
    Option(14)->click();
    for (int item = 1; item <= ItemCount; ++item) {
        EXPECT_EQ(Option(item)->isChecked(), item == 14) << "item " << item;
        EXPECT_EQ(ValueBackground(item), item == 14 ? QColor(255, 255, 192) : QColor(Qt::white))
            << "item " << item;
    }
    EXPECT_EQ(ChartCaption(), QStringLiteral("Solar Cell X"));
    const QList<ChartPoint> points = ChartPoints();
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].value, 1.0);
}

TEST_F(MainWindowTest, NewRunSelectsAndChartsItemOneAgain) {
    Paste(BeaconLines(3));
    Option(21)->click();
    EXPECT_EQ(ChartPoints()[1].value, 2.0);
    // The leading line end keeps the new beacon line from running on from the third one. The run
    // then finds four frames and drops the selection of item 21.
    Paste(QStringLiteral("\n") + BeaconLine(7));
    EXPECT_TRUE(Option(1)->isChecked());
    EXPECT_FALSE(Option(21)->isChecked());
    EXPECT_EQ(ValueBackground(1), QColor(255, 255, 192));
    EXPECT_EQ(ValueBackground(21), QColor(Qt::white));
    EXPECT_EQ(ChartPoints().size(), 4);
}

TEST_F(MainWindowTest, UnlistedModeKeepsTheEarlierModeText) {
    // The two payloads differ only in the last digit, the mode: C has a text, 4 has none. Moving
    // to the second frame therefore leaves the text of the first in place.
    Paste(QStringLiteral("00B41E209088807095A3C\n00B41E209088807095A34"));
    EXPECT_EQ(Value(22), QStringLiteral("S-band Downlink"));
    ScrollBar()->SetPosition(2);
    EXPECT_EQ(Value(22), QStringLiteral("S-band Downlink"));
}

TEST_F(MainWindowTest, PastedLfAndCrLfLinesDecodeLineByLine) {
    Paste(BeaconLines(3, QStringLiteral("\n")));
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    // Emptying the box first means the second count is 5 and not 3 + 5 = 8.
    PasteBox()->clear();
    Paste(BeaconLines(5, QStringLiteral("\r\n")));
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 5"));
}

TEST_F(MainWindowTest, NoBreakSpaceIsNotABlank) {
    // Normalisation removes U+0020 only: a payload typed with no-break spaces is no payload.
    Paste(QStringLiteral("00\u00A0B41E209088807095A3A"));
    // If the no-break space were removed, the 21 digits left would count as one frame.
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 0"));
}

TEST_F(MainWindowTest, SaysHowManyFramesWereNotKept) {
    Paste(BeaconLines(250));
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 100"));
    EXPECT_EQ(m_window.statusBar()->currentMessage(),
              QStringLiteral("First 100 of 250 frames kept"));
    EXPECT_EQ(ChartPoints().size(), 100);
    // A run that keeps all its frames must also take away the message of the run before.
    PasteBox()->setPlainText(BeaconLines(2));
    EXPECT_EQ(m_window.statusBar()->currentMessage(), QString());
}

TEST_F(MainWindowTest, ReadoutFollowsTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Paste(BeaconLine(1));
    // The default locale belongs to the whole process, so it is put back before the checks and
    // cannot reach later tests. The readout keeps its decimal comma because its text was made
    // during the paste.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Value(1), QStringLiteral("-393,19"));
    EXPECT_EQ(Value(2), QStringLiteral("113,05"));
}

}  // namespace
}  // namespace kelma::ui
