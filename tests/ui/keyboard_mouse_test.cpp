// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The main window used by keyboard and mouse alone.

#include "main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <ostream>

namespace kelma::ui {
namespace {

// Drives the main window with synthetic key and wheel events and reads the outcome back from its
// controls. Tests paste beacon lines to get frames, then move through them and compare the scroll
// bar's position with the counter and the shown values. ShowActive has to come before keys that
// rely on focus or shortcuts; the wheel tests only need the window shown, as their events go
// straight to a widget.
class KeyboardMouseTest : public MainWindowTest {
  protected:
    void ShowActive() {
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        // Activation can arrive later through the event loop, and until then focus and shortcuts
        // do not work. A failed ASSERT returns from the function it stands in, which is why this
        // helper returns void.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    int Position() { return ScrollBar()->Position(); }

    /// What the scroll bar's focus lands on: the scroll bar itself or the one inside it.
    QWidget* ScrollBarFocus() {
        QWidget* focus = ScrollBar();
        // Focus given to a widget with a proxy goes to the proxy, which may have one of its own,
        // so the chain is followed to its end.
        while (focus->focusProxy() != nullptr) {
            focus = focus->focusProxy();
        }
        return focus;
    }

    static void TurnWheel(QWidget* target, int angle) {
        const QPointF inside(target->width() / 2.0, target->height() / 2.0);
        // The angle is in eighths of a degree, so 120 is one notch of 15 degrees on a common
        // wheel; negative turns towards the user. sendEvent delivers before it returns, so the
        // event can live on the stack and the result can be checked at once.
        QWheelEvent wheel(inside, target->mapToGlobal(inside), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    /// The widget under the middle of the scroll bar, where the wheel's events arrive.
    QWidget* UnderScrollBarsMiddle() {
        QWidget* inner = ScrollBar()->childAt(ScrollBar()->rect().center());
        return inner != nullptr ? inner : ScrollBar();
    }
};

QString Visible(const QString& caption) {
    // Works on a copy, as remove changes the string in place. It takes out every ampersand, so it
    // does not suit a caption that shows one.
    return QString(caption).remove(QLatin1Char('&'));
}

TEST_F(KeyboardMouseTest, MenusHaveMnemonicsAndReadAsBefore) {
    auto* file = Find<QMenu>(QStringLiteral("MnuFile"));
    EXPECT_EQ(file->title(), QStringLiteral("&File"));
    EXPECT_EQ(Find<QAction>(QStringLiteral("MenuFileOpen"))->text(), QStringLiteral("&Open"));
    EXPECT_EQ(Find<QAction>(QStringLiteral("MenuFileExit"))->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(Find<QAction>(QStringLiteral("MnuInfo"))->text(), QStringLiteral("&Info"));
    EXPECT_EQ(Visible(file->title()), QStringLiteral("File"));
    EXPECT_EQ(Visible(Find<QAction>(QStringLiteral("MenuFileExit"))->text()),
              QStringLiteral("Exit"));
}

TEST_F(KeyboardMouseTest, AltFOpensTheFileMenu) {
    ShowActive();
    auto* file = Find<QMenu>(QStringLiteral("MnuFile"));
    QTest::keyClick(&m_window, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    // An open popup takes the keyboard and mouse input, so it is closed before the window goes.
    file->close();
}

TEST_F(KeyboardMouseTest, TabRunsTopToBottomLeftToRightAndReachesTheScrollBar) {
    Paste(BeaconLines(3));
    ShowActive();
    PasteBox()->setFocus();
    QStringList visited;
    // The limit only keeps a broken tab order from looping forever. The expected round has 29
    // stops, so the 30th press comes back to the paste box, which ends the loop without being
    // listed.
    for (int presses = 0; presses < 100; ++presses) {
        // Sent to whichever widget has the focus, so a control that keeps Tab for itself, the
        // paste box included, would show up as a wrong order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (focus == PasteBox()) {
            break;
        }
        // The scroll bar and the chart hold their own widgets inside.
        for (QWidget* control : {static_cast<QWidget*>(ScrollBar()),
                                 static_cast<QWidget*>(Find<ItemChartView>("MSChart1"))}) {
            if (control->isAncestorOf(focus)) {
                focus = control;
            }
        }
        visited << focus->objectName();
    }
    // Each group of option buttons is one stop, as on every desktop; the arrow keys move
    // within it. Then the value boxes of the group as they are read, row by row.
    EXPECT_EQ(visited.join(QLatin1Char(' ')),
              QStringLiteral("Command1 Option1_1 Text1_1 Text1_2 Text1_3 Text1_4 Text1_5 Text1_6 "
                             "Text1_7 Text1_8 Option1_9 Text1_9 Text1_14 Text1_10 Text1_15 "
                             "Text1_12 Text1_16 Text1_13 Text1_17 Text1_19 Text1_18 Text1_20 "
                             "Text1_11 Text1_21 Text1_22 MSChart1 Text7 Text2 HScroll1"));
}

TEST_F(KeyboardMouseTest, ArrowKeysSelectTheNextItemOfAGroup) {
    Paste(BeaconLines(3));
    ShowActive();
    Option(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Option(1), Qt::Key_Down);
    EXPECT_TRUE(Option(2)->isChecked());
    EXPECT_EQ(ChartCaption(), QStringLiteral("Battery Current [mA]"));
}

struct KeyStep {
    Qt::Key key;
    int position;
    friend void PrintTo(const KeyStep& step, std::ostream* out) {
        *out << QKeySequence(step.key).toString().toStdString() << " -> " << step.position;
    }
};

TEST_F(KeyboardMouseTest, KeysStepThroughTheFrames) {
    Paste(BeaconLines(25));
    ShowActive();
    ScrollBar()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ScrollBarFocus()->hasFocus());
    // Each step starts where the one before ended. Arrows move by 1 and pages by 10, held within 1
    // to 25: a page down from 22 stops at 25, not 32, and a page up from there gives 15.
    const KeyStep steps[] = {
        {Qt::Key_Right, 2},     {Qt::Key_Right, 3},     {Qt::Key_Left, 2},
        {Qt::Key_PageDown, 12}, {Qt::Key_PageDown, 22}, {Qt::Key_PageDown, 25},
        {Qt::Key_PageUp, 15},   {Qt::Key_Home, 1},      {Qt::Key_Left, 1},
        {Qt::Key_End, 25},      {Qt::Key_Right, 25},
    };
    for (const KeyStep& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(Position(), step.position) << testing::PrintToString(step);
    }
    EXPECT_EQ(Counter(), QStringLiteral("#25 / 25"));
    EXPECT_EQ(ShownHours(), 25 % 16);
}

TEST_F(KeyboardMouseTest, WheelStepsOneFramePerNotchOverScrollBarAndChart) {
    Paste(BeaconLines(10));
    m_window.show();
    auto* chartView = m_window.findChild<QChartView*>();
    ASSERT_NE(chartView, nullptr);
    // A chart view is a scroll area, whose wheel events arrive at its viewport rather than at the
    // view itself.
    QWidget* overChart = chartView->viewport();

    TurnWheel(UnderScrollBarsMiddle(), -120);
    EXPECT_EQ(Position(), 2) << "a notch towards the user goes forward";
    TurnWheel(overChart, -120);
    EXPECT_EQ(Position(), 3);
    // Half a notch moves nothing but must be remembered, so that the second half completes a step,
    // as with wheels and touchpads that report small angles.
    TurnWheel(overChart, -60);
    EXPECT_EQ(Position(), 3) << "half a notch";
    TurnWheel(overChart, -60);
    EXPECT_EQ(Position(), 4);
    TurnWheel(UnderScrollBarsMiddle(), 240);
    EXPECT_EQ(Position(), 2);
    EXPECT_EQ(Counter(), QStringLiteral("#2 / 10"));
}

TEST_F(KeyboardMouseTest, WheelOverTheChartDoesNothingBeforeAnyRun) {
    m_window.show();
    TurnWheel(m_window.findChild<QChartView*>()->viewport(), -120);
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(Counter(), QString());
}

TEST_F(KeyboardMouseTest, PasteBoxWrapsLongLinesWithoutAHorizontalScrollBar) {
    // Children of a hidden window never count as visible. Without this the check on the horizontal
    // bar would pass for nothing and the one on the vertical bar would fail.
    m_window.show();
    // One word without blanks, so wrapping at word ends alone would not break it.
    Paste(QString(400, QLatin1Char('A')));
    EXPECT_FALSE(PasteBox()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(PasteBox()->verticalScrollBar()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return PasteBox()->document()->firstBlock().layout()->lineCount() > 1; }));
}

TEST_F(KeyboardMouseTest, CounterFitsAHundredOfAHundred) {
    Paste(BeaconLines(100));
    ScrollBar()->SetPosition(100);
    auto* counter = Find<QLineEdit>(QStringLiteral("Text2"));
    ASSERT_EQ(counter->text(), QStringLiteral("#100 / 100"));
    // Qt keeps two pixels free at either end of a line edit's text.
    constexpr int LineEditMargins = 4;
    EXPECT_LE(QFontMetrics(counter->font()).horizontalAdvance(counter->text()),
              counter->width() - LineEditMargins);
}

struct Shortcut {
    const char* action;
    QKeySequence keys;
};

/// Listen and Stop from anywhere in the window, the paste box included.
const Shortcut ListeningShortcuts[] = {
    {"MenuAudioListen", QKeySequence(Qt::CTRL | Qt::Key_L)},
    {"MenuAudioStop", QKeySequence(Qt::CTRL | Qt::Key_Period)},
};

TEST_F(KeyboardMouseTest, ListenAndStopHaveTheirKeysAndNoCommandSharesOne) {
    for (const Shortcut& shortcut : ListeningShortcuts) {
        EXPECT_EQ(Find<QAction>(QLatin1String(shortcut.action))->shortcut(), shortcut.keys)
            << shortcut.action;
    }
    // Maps each key sequence to the action seen with it, so a second owner fails with both names.
    // shortcuts() also brings in an action's alternative keys.
    QMap<QKeySequence, QString> owners;
    for (const QAction* action : m_window.findChildren<QAction*>()) {
        for (const QKeySequence& keys : action->shortcuts()) {
            EXPECT_FALSE(owners.contains(keys))
                << keys.toString().toStdString() << ": " << owners.value(keys).toStdString()
                << " and " << action->objectName().toStdString();
            owners.insert(keys, action->objectName());
        }
    }
}

TEST_F(KeyboardMouseTest, ThePasteBoxLeavesTheKeysToTheCommands) {
    ShowActive();
    PasteBox()->setFocus();
    for (const Shortcut& shortcut : ListeningShortcuts) {
        const QKeyCombination keys = shortcut.keys[0];
        // A box that takes a key for itself accepts its override and the command never runs.
        QKeyEvent ask(QEvent::ShortcutOverride, keys.key(), keys.keyboardModifiers());
        QApplication::sendEvent(PasteBox(), &ask);
        EXPECT_FALSE(ask.isAccepted()) << shortcut.action;
    }
}

TEST_F(KeyboardMouseTest, CtrlLInThePasteBoxAsksForTheInput) {
    ShowActive();
    int asked = 0;
    // Stands in for the input dialog and returns no device, as a cancelled dialog does, so no
    // audio input is needed. It holds the local counter by reference and must not be called once
    // the test has ended.
    m_window.SetInputChooser([&asked](QWidget*) {
        ++asked;
        return std::optional<QAudioDevice>();
    });
    Paste(BeaconLines(2));
    QTest::keyClick(PasteBox(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PasteBox()->toPlainText(), BeaconLines(2)) << "the key typed nothing";
}

}  // namespace
}  // namespace kelma::ui
