// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The history chart as the user meets it: hover texts, axis labels and saved pictures.

#include "ui/item_chart_view.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QImageReader>
#include <QLineEdit>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

/// Sets the default locale for as long as it lives.
class DefaultLocale {
  public:
    // m_before is built before this body runs, and a default-constructed QLocale takes the default
    // of that moment, so it holds the locale to go back to.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    // A copy would set the old locale back a second time, at the end of its own life.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

  private:
    QLocale m_before;
};

class ChartViewTest : public testing::Test {
  protected:
    ChartViewTest() {
        m_chart.resize(500, 300);
        // The text shown away from the points, so a test can tell it from a point's own hover
        // text.
        m_chart.setToolTip(QStringLiteral("graphical value"));
        m_chart.SetCaption(QStringLiteral("Battery Voltage [mV]"));
    }

    QChartView* View() { return m_chart.findChild<QChartView*>(); }

    /// Where point `x` of the series lies in the view's viewport.
    QPoint PointInViewport(double x, double y) {
        // mapToPosition answers in the chart's coordinates, used here as the scene's, which holds
        // while the chart lies at the scene's origin. The answer depends on the plot's size, so
        // call this after ShowAndLayOut.
        QChart* chart = View()->chart();
        const QPointF scene = chart->mapToPosition(QPointF(x, y), chart->series().front());
        return View()->mapFromScene(scene);
    }

    // Sends the viewport the event that Qt sends when the pointer has rested. sendEvent returns
    // once it is handled, so the tool tip can be read at once.
    QString AskForToolTip(const QPoint& at) {
        QWidget* viewport = View()->viewport();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::text();
    }

    /// The texts the chart draws where `where` says, given an item's place and the plot's.
    template <typename Where>
    QStringList Labels(Where where) {
        const QRectF plot = View()->chart()->plotArea();
        QStringList labels;
        for (QGraphicsItem* item : View()->scene()->items()) {
            // The scene also holds lines, backgrounds and other items; only visible text items
            // with some text can be labels.
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text != nullptr && text->isVisible() && !text->toPlainText().isEmpty() &&
                where(text->sceneBoundingRect(), plot)) {
                labels << text->toPlainText();
            }
        }
        return labels;
    }
    // Value labels are the texts that lie wholly to the left of the plot.
    QStringList ValueAxisLabels() {
        return Labels(
            [](const QRectF& label, const QRectF& plot) { return label.right() <= plot.left(); });
    }
    // Frame labels lie wholly below the plot. The scene does not promise them in axis order, hence
    // the sort; it sorts as text, so "10" would come before "2".
    QStringList FrameAxisLabels() {
        QStringList labels = Labels(
            [](const QRectF& label, const QRectF& plot) { return label.top() >= plot.bottom(); });
        labels.sort();
        return labels;
    }

    // Labels get their places only when the shown chart is laid out, so this waits for the first
    // of them; positions read earlier would mean nothing.
    void ShowAndLayOut() {
        m_chart.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ValueAxisLabels().isEmpty(); }));
    }

    ItemChartView m_chart;
};

TEST_F(ChartViewTest, HoverTextStaysWhileThePointerIsOnThePoint) {
    m_chart.SetPoints({{"1", 4100}, {"2", 4050}, {"3", 4120}}, QStringLiteral("mV"));
    ShowAndLayOut();
    const QPoint onPoint = PointInViewport(2, 4050);
    // The move makes the series report the hover; the tool tip events after it must not replace
    // the point's text.
    QTest::mouseMove(View()->viewport(), onPoint);
    // The tool tip the platform asks for after the pointer rested keeps the point's text.
    EXPECT_EQ(AskForToolTip(onPoint), QStringLiteral("Frame 2: 4050.00 mV"));
    // Asked twice, since the first request must not use the text up.
    EXPECT_EQ(AskForToolTip(onPoint), QStringLiteral("Frame 2: 4050.00 mV"));

    // Low on the right, where the line runs high.
    const QPoint awayFromTheLine = PointInViewport(2.8, 4052);
    // Between frames 2 and 3 the line climbs from 4050 to 4120, so at 2.8 it is at 4050 + 0.8 * 70
    // = 4106, well above the 4052 pointed at.
    QTest::mouseMove(View()->viewport(), awayFromTheLine);
    EXPECT_EQ(AskForToolTip(awayFromTheLine), QStringLiteral("graphical value"));
    // The tool tip belongs to the whole application and would otherwise be left for the next test.
    QToolTip::hideText();
}

TEST_F(ChartViewTest, AxisLabelsUseTheLocalesDecimalSeparator) {
    // Set before the points, and alive to the end of the test, so that the labels are both made
    // and read under this locale.
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    m_chart.SetPoints({{"1", 1.5}, {"2", 2.25}, {"3", 2}}, QStringLiteral("C"));
    ShowAndLayOut();
    const QStringList labels = ValueAxisLabels();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) {
        EXPECT_FALSE(label.contains(QLatin1Char('.'))) << label.toStdString();
    }
    // The loop alone would also pass with whole numbers on the axis; a comma shows that decimals
    // were drawn.
    EXPECT_TRUE(labels.join(QString()).contains(QLatin1Char(',')))
        << labels.join(' ').toStdString();
    EXPECT_EQ(FrameAxisLabels(),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(ChartViewTest, WholeNumberItemsGetWholeNumberTicks) {
    m_chart.SetPoints({{"1", 0}, {"2", 1}, {"3", 1}, {"4", 0}}, QString(), true);
    ShowAndLayOut();
    // Exactly two labels: between 0 and 1 there is no other whole number to put a tick on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ValueAxisLabels().size() == 2; }));
    QStringList labels = ValueAxisLabels();
    labels.sort();
    EXPECT_EQ(labels, QStringList({QStringLiteral("0"), QStringLiteral("1")}));

    m_chart.SetPoints({{"1", 10}, {"2", 12}, {"3", 15}, {"4", 0}}, QString(), true);
    // 15 was not on the axis before, so waiting for it makes sure that the labels read next belong
    // to the new points.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ValueAxisLabels().contains(QStringLiteral("15")); }));
    for (const QString& label : ValueAxisLabels()) {
        bool whole = false;
        // toInt sets the flag to false for a text such as "2.5".
        label.toInt(&whole);
        EXPECT_TRUE(whole) << label.toStdString();
    }

    m_chart.SetPoints({{"1", 4100.5}, {"2", 4050}}, QStringLiteral("mV"));
    // An analog item gets its decimals back.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ValueAxisLabels().join(QString()).contains(QLatin1Char('.')); }));
}

class SavedChartTest : public ChartViewTest {
  protected:
    SavedChartTest() {
        m_chart.SetPoints({{"1", 4100}, {"2", 4050}, {"3", 4120}}, QStringLiteral("mV"));
        // The chart takes this line as finished text; it fits the points above, with (4100 + 4050
        // + 4120) / 3 = 4090.
        m_chart.SetStatistics(QStringLiteral("min 4050.00   max 4120.00   mean 4090.00 mV"));
        m_chart.show();
    }

    // A file that cannot be opened gives no bytes, so a check for some content fails.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

TEST_F(SavedChartTest, PngShowsTheCaptionAboveTheChartAndCarriesBothTexts) {
    const QString path = m_folder.filePath(QStringLiteral("pass.png"));
    // SaveImage gives nullopt on success; without a file the checks below would have nothing to
    // read.
    ASSERT_EQ(m_chart.SaveImage(path), std::nullopt);
    QImageReader reader(path);
    EXPECT_EQ(reader.text(QStringLiteral("Title")), QStringLiteral("Battery Voltage [mV]"));
    // PNG text chunks keep words, not runs of blanks.
    EXPECT_EQ(reader.text(QStringLiteral("Description")),
              QStringLiteral("min 4050.00 max 4120.00 mean 4090.00 mV"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.height(), View()->height()) << "a band for the caption";
    // The caption's band, above the chart, holds dark ink.
    const int band = image.height() - View()->height();
    // Counts pixels with a grey value below 100 of 255. A blank light band gives 0, and asking for
    // more than 20 keeps a few stray pixels from passing as a caption.
    int darkPixels = 0;
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkPixels += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(darkPixels, 20);
}

TEST_F(SavedChartTest, SvgDrawsTheCaptionAndTheStatistics) {
    const QString path = m_folder.filePath(QStringLiteral("pass.svg"));
    ASSERT_EQ(m_chart.SaveImage(path), std::nullopt);
    const QByteArray svg = Contents(path);
    // The closing tag in the match shows that the caption is a text element of its own, not
    // outlines.
    EXPECT_TRUE(svg.contains(">Battery Voltage [mV]</text>")) << svg.left(2000).toStdString();
    EXPECT_TRUE(svg.contains("min 4050.00")) << "the statistics line as drawn text";
}

TEST_F(SavedChartTest, SvgFilterGivesANameWithoutSuffixSvgAndSvgData) {
    bool answered = false;
    // Must be queued before SaveImageCommand, which does not return while its dialog is open: the
    // timer fires in the dialog's own event loop and answers it from there.
    QTimer::singleShot(0, &m_chart, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // ASSERT_NE returns from the lambda only, so this flag tells the test body whether the
        // dialog was reached.
        answered = true;
        // These are the object names inside Qt's own file dialog; a native dialog has no such
        // children.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (types == nullptr || name == nullptr) {
            // Closes the dialog before failing, as SaveImageCommand would otherwise wait for an
            // answer for ever.
            dialog->reject();
            FAIL() << "not the dialog expected";
        }
        // As a user does it: the type list from the keyboard, then the name.
        types->setFocus();
        // One step down leaves the first type for the one after it, which is to be SVG.
        QTest::keyClick(types, Qt::Key_Down);
        dialog->setDirectory(m_folder.path());
        name->setText(QStringLiteral("pass"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    m_chart.SaveImageCommand();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("pass"))));
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("pass.png"))));
    EXPECT_TRUE(Contents(m_folder.filePath(QStringLiteral("pass.svg"))).contains("<svg"));
}

}  // namespace
}  // namespace kelma::ui
