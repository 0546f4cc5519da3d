// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "ui/toolkit/change_filtered_text_edit.h"
#include "ui/toolkit/frame_scroll_bar.h"
#include "ui/toolkit/option_button.h"

#include <QGroupBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

TEST(ChangeFilteredTextEdit, RaisesOnlyForRealChanges) {
    ChangeFilteredTextEdit box;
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
    ChangeFilteredTextEdit box;
    box.setPlainText(QStringLiteral("a\nb\r\nc\rd\u00A0e"));
    EXPECT_EQ(box.TextWithCrLf(), QStringLiteral("a\r\nb\r\nc\r\nd\u00A0e"));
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
