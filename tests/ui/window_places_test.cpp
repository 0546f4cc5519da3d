// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Where the main window, the Audio window and the frame table open, on two screens side by side
// (1600 x 1200 on the left, 1280 x 1024 on the right; see two_screens.json).

#include "ui/window_places.h"

#include "ui/main_window.h"
#include "ui/user_settings.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelma::ui {
namespace {

// Both rectangles lie in one shared coordinate system, the right screen starting at x = 1600 where
// the left one ends. It is also shorter: below y = 1024 there is nothing on that side.
const QRect LeftScreen(0, 0, 1600, 1200);
const QRect RightScreen(1600, 0, 1280, 1024);

TEST(IsReachable, OnlyWithItsTitleBarOnAScreen) {
    struct Case {
        const char* name;
        QRect frame;
        bool reachable;
    };
    // What counts is the top edge. Hanging off the bottom at y = 1000 is fine, since the title bar
    // can still be grabbed, while y = -10 is not, though nearly the whole window shows. The sliver
    // case spans x = -560 to 39, and 40 visible pixels are too few.
    for (const Case& c : {
             Case{"inside the left screen", QRect(100, 100, 600, 400), true},
             Case{"on the right screen", QRect(1700, 50, 600, 400), true},
             Case{"across both", QRect(1400, 50, 600, 400), true},
             Case{"hanging off the bottom", QRect(100, 1000, 600, 400), true},
             Case{"below the shorter right screen", QRect(1700, 1100, 600, 400), false},
             Case{"right of every screen", QRect(3000, 100, 600, 400), false},
             Case{"title bar above the top", QRect(100, -10, 600, 400), false},
             Case{"left of every screen but a sliver", QRect(-560, 100, 600, 400), false},
         }) {
        EXPECT_EQ(IsReachable(c.frame, {LeftScreen, RightScreen}), c.reachable) << c.name;
    }
}

TEST(PlaceBeside, RightElseLeftElseBelowElseOverTheLowerPart) {
    const QSize size(600, 400);
    struct Case {
        const char* name;
        QRect owner;
        QPoint place;
    };
    // Worked on the left screen: 100 + 800 = 900 leaves room for 600 more. From 700 the right side
    // would need 2100, so 700 - 600 = 100 is used. From 400 neither side fits, so it goes below at
    // 50 + 600 = 650. In the last case below would be 1150, and 1150 + 400 passes 1200, so the
    // place moves up to 1200 - 400 = 800.
    for (const Case& c : {
             Case{"room on the right", QRect(100, 100, 800, 600), QPoint(900, 100)},
             Case{"room only on the left", QRect(700, 100, 800, 600), QPoint(100, 100)},
             Case{"room only below", QRect(400, 50, 800, 600), QPoint(400, 650)},
             Case{"no room: below, pushed up onto the screen", QRect(400, 300, 800, 850),
                  QPoint(400, 800)},
         }) {
        EXPECT_EQ(PlaceBeside(c.owner, size, LeftScreen), c.place) << c.name;
    }
}

/// Main windows as the program makes them, with nothing remembered at first.
class WindowPlacesTest : public testing::Test {
  protected:
    // Clears what an earlier test's windows stored on closing, so the order of the tests does not
    // matter. EXPECT is used because ASSERT cannot stand in a constructor.
    WindowPlacesTest() {
        UserSettings().remove(QStringLiteral("Windows"));
        EXPECT_EQ(QGuiApplication::screens().size(), 2) << "not run on the two screens";
    }

    /// A main window made as at a start, put where the program puts it before showing it.
    std::unique_ptr<MainWindow> Start(QPoint putAt = QPoint(200, 100)) {
        auto window = std::make_unique<MainWindow>();
        // Keeps the journals in the test's scratch folder; set before the window is shown.
        window->SetJournalFolder(m_journals.path());
        window->adjustSize();
        // This is the program's proposal. A remembered place that can be reached overrides it,
        // which the tests see by comparing pos() with `putAt` or with the place left.
        window->move(putAt);
        window->show();
        // Positions and frame sizes are read right after this, so the window must really be on
        // screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    /// The windows the main window opens beside itself, and how each is opened.
    struct Companion {
        const char* objectName;
        std::function<void(MainWindow&)> open;
    };
    // The order matters: tests take the frame table with back(), so it has to stay last.
    static std::vector<Companion> Companions() {
        return {
            {"Audio", [](MainWindow& window) { window.ShowAudioWindow(); }},
            {"FrameTable",
             [](MainWindow& window) {
                 window.findChild<QAction*>(QStringLiteral("MenuViewFrameTable"))->trigger();
             }},
        };
    }

    // Looks among the program's top-level windows, as companions have windows of their own. Hidden
    // ones with the same name are passed over; null means that none is showing.
    static QWidget* Shown(const char* objectName) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String(objectName) && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    // A member, so the folder outlives the windows, which are locals of the test bodies.
    QTemporaryDir m_journals;
};

TEST_F(WindowPlacesTest, TheMainWindowOpensWhereItWasLeftOnEitherScreen) {
    for (const QPoint left : {QPoint(300, 250), QPoint(1800, 120)}) {
        {
            // The inner block destroys this window before the next one starts, as between two runs
            // of the program.
            const auto window = Start();
            window->move(left);
            const QSize fixed = window->size();
            window->close();
            // Closing stores the place and must not resize the window on the way.
            EXPECT_EQ(window->size(), fixed);
        }
        const auto again = Start();
        EXPECT_EQ(again->pos(), left);
    }
}

TEST_F(WindowPlacesTest, APlaceOffEveryScreenGivesWayToWhereTheProgramPutsIt) {
    // In turn: right of x = 2880, where the right screen ends; under the right screen, which is
    // 1024 high; and far left of both. Each could be left over from a screen that has since been
    // unplugged.
    for (const QPoint gone : {QPoint(3200, 100), QPoint(1800, 1100), QPoint(-2000, 40)}) {
        UserSettings().setValue(QStringLiteral("Windows/Main/Position"), gone);
        const auto window = Start(QPoint(200, 100));
        EXPECT_EQ(window->pos(), QPoint(200, 100)) << gone.x() << "," << gone.y();
    }
}

TEST_F(WindowPlacesTest, TheAudioWindowFirstOpensBesideTheMainWindowOffThePasteBox) {
    struct Case {
        const char* name;
        QPoint main;
        bool right, left, below;
    };
    for (const Case& c : {
             Case{"room on the right", QPoint(20, 20), true, false, false},
             Case{"room only on the left", QPoint(780, 20), false, true, false},
             Case{"room only below", QPoint(400, 20), false, false, true},
         }) {
        // Each case has to be a first opening; the place stored by the case before would otherwise
        // win.
        UserSettings().remove(QStringLiteral("Windows"));
        const auto window = Start(c.main);
        window->ShowAudioWindow();
        QWidget* audio = Shown("Audio");
        ASSERT_NE(audio, nullptr) << c.name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(audio));
        const QRect main = window->frameGeometry();
        const QRect beside = audio->frameGeometry();
        EXPECT_FALSE(beside.intersects(main)) << c.name;
        EXPECT_TRUE(LeftScreen.contains(beside)) << c.name;
        // The three comparisons are strict and checked against both true and false, so the window
        // must lie wholly on the expected side and on no other.
        EXPECT_EQ(beside.left() > main.right(), c.right) << c.name;
        EXPECT_EQ(beside.right() < main.left(), c.left) << c.name;
        EXPECT_EQ(beside.top() > main.bottom(), c.below) << c.name;
        audio->close();
    }
}

TEST_F(WindowPlacesTest, TheFrameTableFirstOpensBesideTheMainWindowOffItsReadout) {
    // The table is wide: beside the main window it fits only below on this screen.
    for (const QPoint mainAt : {QPoint(20, 20), QPoint(700, 20)}) {
        UserSettings().remove(QStringLiteral("Windows"));
        const auto window = Start(mainAt);
        Companions().back().open(*window);
        QWidget* table = Shown("FrameTable");
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
        const QRect main = window->frameGeometry();
        const QRect place = table->frameGeometry();
        EXPECT_FALSE(place.intersects(main)) << mainAt.x();
        EXPECT_TRUE(LeftScreen.contains(place)) << mainAt.x();
        // The expected place is worked out from the table's real frame size, so the test holds
        // whatever size the table opens with.
        EXPECT_EQ(place.topLeft(), PlaceBeside(main, place.size(), LeftScreen)) << mainAt.x();
        table->close();
    }
}

TEST_F(WindowPlacesTest, TheFrameTableOpensOverNeitherTheMainNorTheAudioWindow) {
    const auto window = Start(QPoint(20, 20));
    window->ShowAudioWindow();
    QWidget* audio = Shown("Audio");
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(audio));
    // Taller than the main window: below that alone, the table would cover its lower part.
    audio->resize(audio->width(), 720);
    // Checks the setup: the Audio window must reach clearly lower than the main one, or a table
    // placed by the main window alone would pass the test too.
    ASSERT_GT(audio->frameGeometry().bottom(), window->frameGeometry().bottom() + 50);
    Companions().back().open(*window);
    QWidget* table = Shown("FrameTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    EXPECT_FALSE(table->frameGeometry().intersects(window->frameGeometry()));
    EXPECT_FALSE(table->frameGeometry().intersects(audio->frameGeometry()));
    // Clearing both windows is not enough; the table must also stay wholly on the screen.
    EXPECT_TRUE(LeftScreen.contains(table->frameGeometry()));
}

TEST_F(WindowPlacesTest, TheAudioWindowAndFrameTableLaterOpenWhereAndAsLargeAsTheyWereLeft) {
    // Closed by the user, or still open when the program ends and takes it along.
    for (const Companion& companion : Companions()) {
        for (const bool closedFirst : {true, false}) {
            // Names the companion and the way it ended in any failure below, since the same checks
            // run four times.
            SCOPED_TRACE(std::string(companion.objectName) + (closedFirst ? ", closed" : ", open"));
            UserSettings().remove(QStringLiteral("Windows"));
            {
                const auto window = Start();
                companion.open(*window);
                QWidget* beside = Shown(companion.objectName);
                ASSERT_NE(beside, nullptr);
                // A place on the right screen and a set size, neither of which a first opening
                // beside the main window would give.
                beside->move(1700, 300);
                beside->resize(700, 500);
                // If it is not closed here, the end of the block destroys the main window with the
                // companion still open, and its geometry must be stored on that path as well.
                if (closedFirst) {
                    beside->close();
                }
            }
            const auto again = Start();
            companion.open(*again);
            QWidget* beside = Shown(companion.objectName);
            ASSERT_NE(beside, nullptr);
            EXPECT_EQ(beside->pos(), QPoint(1700, 300));
            EXPECT_EQ(beside->size(), QSize(700, 500));
        }
    }
}

TEST_F(WindowPlacesTest, TheMainWindowIsKeptWhereItWasWhenTheProgramEndsWithItOpen) {
    // The window is a temporary that is destroyed at the end of this statement without close()
    // being called, so its place has to be stored on destruction too.
    Start()->move(1750, 200);
    // A second window reads the stored place; without it, pos() would be Start's default of (200,
    // 100).
    EXPECT_EQ(Start()->pos(), QPoint(1750, 200));
}

}  // namespace
}  // namespace kelma::ui
