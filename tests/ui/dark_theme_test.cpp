// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The window under a dark desktop theme: every fixed light background carries dark text.

#include "main_window_fixture.h"
#include "ui/readable_palette.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>

namespace kelma::ui {
namespace {

// Builds the main window under a dark application palette and measures the contrast of what it
// shows. Colours that widgets and chart hold are read from them directly, while the option
// buttons, which the style paints, are judged by pixels of a grabbed picture. Text is held to this
// ratio and the parts of a control to the lower one below. The desktop's former style and palette
// come back when each test ends.
constexpr double ReadableContrast = 4.5;
/// What a control's parts need against what lies next to them to be seen at all.
constexpr double VisibleContrast = 3.0;

/// A dark Fusion palette on the whole application for as long as it lives, as a dark desktop
/// theme gives it.
class DarkDesktop {
  public:
    // The style is remembered by name, because setStyle deletes the application's former style
    // object and a pointer to it would dangle.
    DarkDesktop() : m_palette(QApplication::palette()), m_style(QApplication::style()->name()) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(35, 35, 35));
        dark.setColor(QPalette::AlternateBase, QColor(60, 60, 60));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        dark.setColor(QPalette::ToolTipBase, QColor(35, 35, 35));
        dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
        dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(dark);
    }
    ~DarkDesktop() {
        // A new style object is made from the name, and the palette follows it, in the same order
        // as in the constructor.
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
    }
    // A copy would restore style and palette a second time when it goes.
    DarkDesktop(const DarkDesktop&) = delete;
    DarkDesktop& operator=(const DarkDesktop&) = delete;

  private:
    QPalette m_palette;
    QString m_style;
};

class DarkThemeTest : public testing::Test {
  protected:
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value. A missing widget is reported by name and comes back as null.
    template <typename Widget>
    Widget* Find(const QString& name) {
        auto* widget = m_window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    /// Contrast of a box's text on its own background, as the style paints it.
    static double TextContrast(const QWidget* box, QPalette::ColorRole background,
                               QPalette::ColorRole text) {
        return ContrastRatio(box->palette().color(background), box->palette().color(text));
    }

    // Must stay above m_window: members are built in order and destroyed in reverse, so the window
    // is made under the dark palette and is gone before the old one returns.
    DarkDesktop m_desktop;
    std::unique_ptr<MainWindow> m_window = std::make_unique<MainWindow>();
};

TEST_F(DarkThemeTest, EveryValueBoxAndThePasteBoxReadWell) {
    m_window->show();
    auto* paste = Find<QPlainTextEdit>(QStringLiteral("Text8"));
    paste->setFocus();
    paste->insertPlainText(BeaconLines(3));
    // Item 3 yellow, the others white.
    Find<QRadioButton>(QStringLiteral("Option1_3"))->click();
    // Makes sure that the selection took effect, so the loop below meets the yellow background as
    // well as the white one.
    ASSERT_EQ(Find<QLineEdit>(QStringLiteral("Text1_3"))->palette().color(QPalette::Base),
              QColor(255, 255, 192));

    EXPECT_GE(TextContrast(paste, QPalette::Base, QPalette::Text), ReadableContrast);
    // The box's fixed light grey must survive the theme; contrast alone would also be met by light
    // text on a dark box.
    EXPECT_EQ(paste->palette().color(QPalette::Base), QColor(240, 240, 240));
    // Items count from 1, so ItemCount itself is included.
    for (int item = 1; item <= ItemCount; ++item) {
        const auto* box = Find<QLineEdit>(QStringLiteral("Text1_%1").arg(item));
        EXPECT_GE(TextContrast(box, QPalette::Base, QPalette::Text), ReadableContrast)
            << "Text1(" << item << ")";
    }
    for (const char* name : {"Text7", "Text2"}) {
        const auto* box = Find<QLineEdit>(QLatin1String(name));
        EXPECT_GE(TextContrast(box, QPalette::Base, QPalette::Text), ReadableContrast) << name;
    }
}

TEST_F(DarkThemeTest, ValueBoxesReadWellBeforeAnyItemWasSelected) {
    // Nothing is pasted or clicked here, so these are the colours that the window's construction
    // gave the boxes.
    for (int item = 1; item <= ItemCount; ++item) {
        const auto* box = Find<QLineEdit>(QStringLiteral("Text1_%1").arg(item));
        EXPECT_GE(TextContrast(box, QPalette::Base, QPalette::Text), ReadableContrast)
            << "Text1(" << item << ")";
    }
}

TEST_F(DarkThemeTest, OptionButtonsShowOnTheGroupBox) {
    m_window->show();
    // Item 1 selected, item 2 not: the face of an empty ring, and the dot in a selected one.
    Find<QRadioButton>(QStringLiteral("Option1_1"))->click();
    auto* telemetry = Find<QGroupBox>(QStringLiteral("Frame2"));
    const QImage picture = telemetry->grab().toImage();
    // Widget coordinates serve as pixel coordinates below, which is right only at one pixel per
    // unit.
    ASSERT_EQ(picture.devicePixelRatio(), 1.0);
    // Asks the style where it draws the ring, in the button's own coordinates, then moves that by
    // the button's position in its parent. The result fits the picture while the buttons lie
    // directly in Frame2.
    const auto indicator = [&](int item) {
        const auto* option = Find<QRadioButton>(QStringLiteral("Option1_%1").arg(item));
        QStyleOptionButton style;
        style.initFrom(option);
        style.rect = option->rect();
        return option->style()
            ->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option)
            .translated(option->pos());
    };
    const QRect empty = indicator(2);
    // Two pixels left of the ring at half its height, where the group box's own background shows.
    const QColor around = picture.pixelColor(empty.left() - 2, empty.center().y());
    const QColor face = picture.pixelColor(empty.center());
    // The centre of the selected ring is its dot; it is held against the face of the empty ring,
    // as a selected ring's centre shows no face.
    const QColor dot = picture.pixelColor(indicator(1).center());
    EXPECT_GE(ContrastRatio(face, around), VisibleContrast)
        << "face " << face.name().toStdString() << " on " << around.name().toStdString();
    EXPECT_GE(ContrastRatio(dot, face), VisibleContrast)
        << "dot " << dot.name().toStdString() << " on " << face.name().toStdString();
}

TEST_F(DarkThemeTest, ChartKeepsItsLightFaceWithDarkLabels) {
    auto* paste = Find<QPlainTextEdit>(QStringLiteral("Text8"));
    paste->setFocus();
    paste->insertPlainText(BeaconLines(3));
    auto* view = m_window->findChild<QChartView*>();
    ASSERT_NE(view, nullptr);
    const QColor face = view->chart()->backgroundBrush().color();
    // Lightness runs from 0 to 255, so this asks for a clearly light face before the labels are
    // compared with it.
    EXPECT_GT(face.lightness(), 200);
    const auto axes = view->chart()->axes();
    // Without this count, the loop would pass on a chart that has no axes.
    ASSERT_EQ(axes.size(), 2);
    for (const QAbstractAxis* axis : axes) {
        EXPECT_GE(ContrastRatio(face, axis->labelsColor()), ReadableContrast);
    }
    const auto* statistics = Find<QLabel>(QStringLiteral("ChartStatistics"));
    // The label's text is compared with the chart's face, not with a background from the label's
    // own palette.
    EXPECT_GE(ContrastRatio(face, statistics->palette().color(QPalette::WindowText)),
              ReadableContrast);
}

TEST_F(DarkThemeTest, AboutWindowLabelsReadOnItsWhite) {
    Find<QAction>(QStringLiteral("MnuInfo"))->trigger();
    // Stays null when no visible window of that name is found, which the assertion after the loop
    // reports.
    QWidget* info = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("Info") && window->isVisible()) {
            info = window;
        }
    }
    ASSERT_NE(info, nullptr);
    // The disclaimer keeps its grey of RGB 128, as the window always had it.
    for (const char* name : {"Label1", "Label2", "Label3", "Label6", "Label7", "Label10"}) {
        const auto* label = info->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_GE(ContrastRatio(info->palette().color(QPalette::Window),
                                label->palette().color(QPalette::WindowText)),
                  ReadableContrast)
            << name;
    }
    // Leaves no visible About window behind for later tests that search the top-level widgets.
    info->close();
}

}  // namespace
}  // namespace kelma::ui
