// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/text_decoding.h"
#include "ui/qt_text.h"
#include "ui/toolkit/change_filtered_text_edit.h"
#include "ui/toolkit/frame_scroll_bar.h"
#include "ui/toolkit/option_button.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kelma::ui {
namespace {

TEST(ChangeFilteredTextEdit, RaisesOnlyForRealChanges) {
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    QSignalSpy changes(&box, &ChangeFilteredTextEdit::textReallyChanged);
    box.setPlainText(QString());
    EXPECT_EQ(changes.count(), 0) << "clearing an empty box";
    box.setPlainText(QStringLiteral("00"));
    EXPECT_EQ(changes.count(), 1);
    box.setPlainText(QStringLiteral("00"));
    EXPECT_EQ(changes.count(), 1) << "the same text again";
    box.setPlainText(QString());
    EXPECT_EQ(changes.count(), 2);
}

TEST(ChangeFilteredTextEdit, GivesLinesWithCrLfAndKeepsSpecialSpaces) {
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    box.setPlainText(QStringLiteral("a\nb\r\nc\rd\u00A0e"));
    EXPECT_EQ(box.TextWithCrLf(), QStringLiteral("a\r\nb\r\nc\r\nd\u00A0e"));
}

/// One thing a user or the window does to the box, and what it is called.
struct BoxEdit {
    const char* name;
    std::function<void(ChangeFilteredTextEdit&)> apply;
};

QString Payloads(int count, const QString& separator) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A %1 A").arg(i % 10) +
                separator;
    }
    return text;
}

void PutCursor(ChangeFilteredTextEdit& box, int position) {
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(position);
    box.setTextCursor(cursor);
}

TEST(ChangeFilteredTextEdit, DecodesAsTheWholeTextAfterEveryKindOfEdit) {
    const std::vector<BoxEdit> edits{
        {"paste with CR LF", [](auto& box) { box.insertPlainText(Payloads(120, "\r\n")); }},
        {"type in the first line",
         [](auto& box) {
             PutCursor(box, 3);
             QTest::keyClicks(&box, QStringLiteral("x"));
         }},
        {"take it back", [](auto& box) { QTest::keyClick(&box, Qt::Key_Backspace); }},
        {"join the first two lines",
         [](auto& box) {
             PutCursor(box, 0);
             QTest::keyClick(&box, Qt::Key_End);
             QTest::keyClick(&box, Qt::Key_Delete);
         }},
        {"break it again", [](auto& box) { QTest::keyClick(&box, Qt::Key_Return); }},
        {"line separator with Shift+Return",
         [](auto& box) {
             PutCursor(box, 60);
             QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
         }},
        {"paste lone CR, lone LF and a no-break space",
         [](auto& box) {
             PutCursor(box, 0);
             box.insertPlainText(QStringLiteral("00\u00A0B41E209088807095A3A\rqx\nkelma "));
         }},
        {"paste over a selection",
         [](auto& box) {
             QApplication::clipboard()->setText(Payloads(2, "\r\n") + QStringLiteral("qx7\r"));
             QTextCursor cursor = box.textCursor();
             cursor.setPosition(10);
             cursor.setPosition(70, QTextCursor::KeepAnchor);
             box.setTextCursor(cursor);
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
         }},
        {"undo", [](auto& box) { box.undo(); }},
        {"redo", [](auto& box) { box.redo(); }},
        {"select all and type",
         [](auto& box) {
             box.selectAll();
             QTest::keyClicks(&box, QStringLiteral("00B41E209088807095A3A"));
         }},
        {"set by code", [](auto& box) { box.setPlainText(Payloads(3, "\n")); }},
        {"undo after code", [](auto& box) { box.undo(); }},
        {"cleared", [](auto& box) { box.setPlainText(QString()); }},
    };
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    box.show();
    FrameStore followed;
    FrameStore whole;
    for (const BoxEdit& edit : edits) {
        edit.apply(box);
        const std::int16_t count = lines.Decode(followed);
        EXPECT_EQ(count, DecodeText(whole, CoreText(box.TextWithCrLf()))) << edit.name;
        EXPECT_EQ(followed.PayloadCount(), whole.PayloadCount()) << edit.name;
        for (int position = 1; position <= FrameCapacity; ++position) {
            ASSERT_EQ(followed.Record(position), whole.Record(position)) << edit.name;
            ASSERT_EQ(followed.Origin(position).Line(), whole.Origin(position).Line()) << edit.name;
        }
    }
}

TEST(ChangeFilteredTextEdit, PasteLeavesWhatQtsOwnPasteLeaves) {
    QPlainTextEdit plain;
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc\nd\u2028e\u00A0f"));
    for (QPlainTextEdit* edit : {&plain, static_cast<QPlainTextEdit*>(&box)}) {
        edit->setPlainText(QStringLiteral("0123\n4567"));
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(7, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(box.document()->toRawText(),
              QStringLiteral("01a\u2029b\u2029c\u2029d\u2028e\u00A0f67"));
    EXPECT_EQ(box.document()->toRawText(), plain.document()->toRawText());
    EXPECT_EQ(box.document()->blockCount(), plain.document()->blockCount());
    EXPECT_EQ(box.textCursor().position(), plain.textCursor().position());
    plain.undo();
    box.undo();
    EXPECT_EQ(box.document()->toRawText(), QStringLiteral("0123\u20294567")) << "one undo step";
    EXPECT_EQ(box.document()->toRawText(), plain.document()->toRawText());
}

TEST(OptionButton, RaisesClickHandlingWhenSelectedByCode) {
    QWidget parent;
    OptionButton first(&parent);
    OptionButton second(&parent);
    QSignalSpy firstClicks(&first, &OptionButton::clickHandling);
    QSignalSpy secondClicks(&second, &OptionButton::clickHandling);

    first.Select();
    first.Select();
    EXPECT_EQ(firstClicks.count(), 1) << "selecting a selected button raises nothing";
    second.Select();
    EXPECT_EQ(secondClicks.count(), 1);
    EXPECT_FALSE(first.isChecked()) << "buttons of one box unselect each other";
    second.Unselect();
    EXPECT_FALSE(second.isChecked());
    EXPECT_EQ(firstClicks.count() + secondClicks.count(), 2) << "unselecting raises nothing";
}

TEST(OptionButton, ButtonsOfDifferentBoxesStaySelected) {
    QWidget parent;
    QGroupBox left(&parent);
    QGroupBox right(&parent);
    OptionButton inLeft(&left);
    OptionButton inRight(&right);
    inLeft.Select();
    inRight.Select();
    EXPECT_TRUE(inLeft.isChecked());
    inLeft.Unselect();
    EXPECT_FALSE(inLeft.isChecked());
    EXPECT_TRUE(inRight.isChecked());
}

class FrameScrollBarTest : public testing::Test {
  protected:
    void SetUp() override {
        m_bar.SetMinimum(1);
        m_bar.SetPosition(1);
    }
    /// The Qt scroll bar the user moves.
    QScrollBar* Bar() { return m_bar.findChild<QScrollBar*>(); }
    FrameScrollBar m_bar;
};

TEST_F(FrameScrollBarTest, MaximumBelowMinimumRunsDownToIt) {
    m_bar.SetMaximum(0);
    QSignalSpy moves(&m_bar, &FrameScrollBar::positionChanged);
    EXPECT_EQ(m_bar.Position(), 1);
    Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the user's right arrow
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.takeFirst().at(0).toInt(), 0);
    EXPECT_EQ(m_bar.Position(), 0);
    Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_bar.Position(), 0) << "0 is the end of the range";
}

TEST_F(FrameScrollBarTest, NewMaximumMovesPositionIntoRangeAndRaises) {
    m_bar.SetMaximum(17);
    m_bar.SetPosition(10);
    QSignalSpy moves(&m_bar, &FrameScrollBar::positionChanged);
    m_bar.SetMaximum(4);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.takeFirst().at(0).toInt(), 4);
    m_bar.SetMaximum(30);
    EXPECT_EQ(moves.count(), 0) << "a position inside the new range stays";
    EXPECT_EQ(m_bar.Position(), 4);
}

TEST_F(FrameScrollBarTest, UserMovesRaiseAndCodeClampsPositions) {
    m_bar.SetMaximum(5);
    QSignalSpy moves(&m_bar, &FrameScrollBar::positionChanged);
    Bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(m_bar.Position(), 5);
    m_bar.SetPosition(99);
    EXPECT_EQ(m_bar.Position(), 5);
    m_bar.SetPosition(-3);
    EXPECT_EQ(m_bar.Position(), 1);
    EXPECT_EQ(moves.count(), 2);
}

}  // namespace
}  // namespace kelma::ui
