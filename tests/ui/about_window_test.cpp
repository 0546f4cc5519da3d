// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

// Drives the About window as the user does: the menu action is triggered on the main window that
// the fixture owns, and the result is looked up among the application's top-level widgets. Tests
// therefore choose Info first and only then take the front of the list, which is empty until then.
// They cover the texts, a second choice while the window is open, decoding beside it, and what
// closing does to the window and to the program's event loop.
class AboutWindowTest : public MainWindowTest {
  protected:
    void ChooseInfo() { Find<QAction>("MnuInfo")->trigger(); }

    // A closed window may live on until its deferred deletion, so hidden ones are left out; the
    // Escape test relies on this to see the count fall to 0.
    static QList<QWidget*> InfoWindows() {
        QList<QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("Info") && window->isVisible()) {
                found.append(window);
            }
        }
        return found;
    }

    // A label that is not there gives a text such as "<no Label1>", so the comparison fails with
    // the name in its message and no null pointer is followed.
    static QString LabelText(QWidget* window, const char* name) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(name);
    }
};

TEST_F(AboutWindowTest, ChoosingInfoTwiceLeavesOneWindow) {
    ChooseInfo();
    ChooseInfo();
    EXPECT_EQ(InfoWindows().size(), 1);
}

TEST_F(AboutWindowTest, ShowsTheProgramsTextsAndDisclaimer) {
    ChooseInfo();
    ASSERT_EQ(InfoWindows().size(), 1);
    QWidget* info = InfoWindows().front();
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(LabelText(info, "Label1"), QStringLiteral("KELMA-4 CW Decoder"));
    EXPECT_EQ(LabelText(info, "Label8"), QStringLiteral("QZ2LM"));
    EXPECT_EQ(LabelText(info, "Label2"), QStringLiteral("Version 0.1    (Feb 23, 2016)"));
    EXPECT_EQ(LabelText(info, "Label6"), QStringLiteral("Homepage:"));
    EXPECT_EQ(LabelText(info, "Label7"), QStringLiteral("e-mail:"));
    const QString disclaimer = LabelText(info, "Label11");
    EXPECT_TRUE(disclaimer.startsWith(QStringLiteral("THE SOFTWARE IS PROVIDED \"AS IS\"")));
    EXPECT_TRUE(disclaimer.endsWith(QStringLiteral("USE OR PERFORMANCE OF THIS SOFTWARE.")));
    EXPECT_EQ(info->findChild<QLabel*>("Label11")->palette().color(QPalette::WindowText),
              QColor(128, 128, 128));
    EXPECT_FALSE(info->findChild<QLabel*>("Image1")->pixmap().isNull());
    EXPECT_FALSE(info->windowIcon().isNull());
    EXPECT_FALSE(m_window.windowIcon().isNull());
}

TEST_F(AboutWindowTest, MainWindowKeepsDecodingBesideIt) {
    ChooseInfo();
    Paste(BeaconLines(5));
    ScrollBar()->SetPosition(4);
    EXPECT_EQ(Counter(), QStringLiteral("#4 / 5"));
    EXPECT_EQ(InfoWindows().size(), 1);
}

TEST_F(AboutWindowTest, EscapeClosesIt) {
    m_window.show();
    ChooseInfo();
    ASSERT_EQ(InfoWindows().size(), 1);
    QWidget* info = InfoWindows().front();
    // Activation may come later than the request for it, so the test waits before it sends the
    // key.
    QApplication::setActiveWindow(info);
    ASSERT_TRUE(QTest::qWaitForWindowActive(info));
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return InfoWindows().size() == 0; }));
}

TEST_F(AboutWindowTest, ClosedWindowIsMadeAnewNextTime) {
    ChooseInfo();
    // QPointer turns null when its object is destroyed, so it can still be asked afterwards, where
    // a plain pointer would dangle.
    QPointer<QWidget> first = InfoWindows().front();
    first->close();
    // No event loop runs here, so the posted deletion is delivered by hand; the null receiver
    // means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ChooseInfo();
    EXPECT_EQ(InfoWindows().size(), 1);
}

TEST_F(AboutWindowTest, ProgramEndsWhenTheLastOfBothWindowsCloses) {
    m_window.show();
    ChooseInfo();
    // Qt tells of the last window only from its event loop, so this runs one.
    const QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // Stays at -1 if the inner step never ran, which a start value of 0 would hide.
    int closedSignalsAfterMainWindow = -1;
    QTimer::singleShot(0, qApp, [&] {
        m_window.close();
        // Another turn of the event loop before counting, so that a signal the first close sets
        // off late is counted too.
        QTimer::singleShot(0, qApp, [&] {
            closedSignalsAfterMainWindow = static_cast<int>(lastWindowClosed.count());
            InfoWindows().front()->close();
        });
    });
    // If closing both windows does not end the loop, this ends it after 10 seconds with code 2,
    // and the check for 0 fails where the test would otherwise hang.
    QTimer neverHang;
    neverHang.setSingleShot(true);
    QObject::connect(&neverHang, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    neverHang.start(10'000);

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(closedSignalsAfterMainWindow, 0) << "the About window was still open";
    EXPECT_EQ(lastWindowClosed.count(), 1);
}

}  // namespace
}  // namespace kelma::ui
