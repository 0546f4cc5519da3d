// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The UTC time of a run's frames in the window: the gutter's tool tip, the chart's UTC axis,
// and a saved transcript that gives the times back when it is opened again.

#include "recording_fixture.h"
#include "ui/item_chart_view.h"
#include "ui/toolkit/guttered_text_edit.h"
#include "ui/toolkit/line_gutter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <cmath>
#include <string>

namespace kelma::ui {
namespace {

/// What the export writes in its utc column for a moment.
QString UtcText(qint64 unixMilliseconds) {
    // Converted in UTC, so the machine's own time zone has no effect: 1772366400000 gives
    // 2026-03-01T12:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(unixMilliseconds, QTimeZone::utc())
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char('Z');
}

/// The utc column of an export's records.
QStringList UtcColumn(const std::string& csv) {
    QStringList column;
    const QStringList rows = QString::fromStdString(csv).split(QLatin1Char('\n'));
    // Row 0 holds the column names and is left out.
    for (qsizetype row = 1; row < rows.size(); ++row) {
        const QStringList cells = rows[row].split(QLatin1Char(','));
        // Skips the empty piece after the last line break. A record whose utc cell is empty still
        // has its commas, so it adds an empty string and the column keeps one entry per frame.
        if (cells.size() > 3) {
            column << cells[3];
        }
    }
    return column;
}

class UtcViewTest : public RecordingWindowTest {
  protected:
    // The gutter's lines and the chart's menu need a window that is laid out and on screen. A
    // failed ASSERT in SetUp makes GoogleTest skip the test body.
    void SetUp() override {
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    ItemChartView* Chart() { return Find<ItemChartView>("MSChart1"); }

    /// The gutter's tool tip for line `number` of the paste box.
    QString GutterTip(int number) {
        auto* box = Find<GutteredTextEdit>("Text8");
        for (const VisibleLine& line : box->VisibleLines()) {
            if (line.number == number) {
                // The point lies 2 pixels into the gutter and 1 below the line's top edge, well
                // inside that line's row.
                return box->Gutter()->ToolTipAt(QPoint(2, line.top + 1));
            }
        }
        // Lines scrolled out of view are not in VisibleLines, so a caller must ask for one on
        // screen; otherwise the test fails and the tip is empty.
        ADD_FAILURE() << "line " << number << " is not on screen";
        return {};
    }

    /// The chart's context menu as it opens; `chosen` is triggered in it, when there.
    QStringList ChartMenu(const char* chosen = nullptr) {
        QStringList actions;
        // The menu runs its own event loop inside sendEvent below, so the work on it is queued
        // beforehand and runs once the menu is up. It may use `actions` by reference because
        // sendEvent returns after the menu has closed.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    // Object name and caption together, as in "ChartAgainstUtc=UTC", so one
                    // comparison checks the identity, wording and order of the entries.
                    actions << action->objectName() + QLatin1Char('=') + action->text();
                }
            }
            // An action that is not in the menu is passed over without a failure; the test without
            // a known start relies on that.
            if (chosen != nullptr) {
                if (auto* action = menu->findChild<QAction*>(QLatin1String(chosen))) {
                    action->trigger();
                }
            }
            // Ends the menu's event loop, which lets sendEvent return. Without it the test would
            // hang.
            menu->close();
        });
        ItemChartView* chart = Chart();
        QContextMenuEvent ask(QContextMenuEvent::Mouse, chart->rect().center(),
                              chart->mapToGlobal(chart->rect().center()));
        QApplication::sendEvent(chart, &ask);
        return actions;
    }
};

TEST_F(UtcViewTest, RecordingWithAKnownStartTellsEachFramesUtcInTheGutterAndTheChart) {
    // A start from the file name's stamp, as ground-station networks name their recordings.
    const KeyedPass pass =
        WritePass(QStringLiteral("sat_2026-03-01T12-00-00.wav"), CleanPass(3, 7));
    OpenThroughMenu(pass.path);
    ASSERT_EQ(m_window.Store().FrameCount(), 3);
    // The same moment as the stamp in the file name, built independently of the code that reads
    // it.
    const qint64 start =
        QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const QStringList exported = UtcColumn(m_window.Session().RunCsvText());
    ASSERT_EQ(exported.size(), 3);
    for (int position = 1; position <= 3; ++position) {
        const std::optional<std::int64_t> utc = m_window.Session().RecordUtc(position);
        ASSERT_TRUE(utc.has_value()) << position;
        // lineStarts holds seconds into the recording, so a line keyed at 2.5 is expected 2500 ms
        // after the start. The 300 ms leave room for the decoder's estimate of where a line
        // begins.
        EXPECT_NEAR(static_cast<double>(*utc - start),
                    pass.lineStarts[static_cast<std::size_t>(position - 1)] * 1000, 300);
        EXPECT_EQ(exported[position - 1], UtcText(*utc)) << "one source for both";
        // The gutter is asked by line and the session by frame position; Origin gives the line a
        // frame came from.
        const QString tip = GutterTip(static_cast<int>(m_window.Store().Origin(position).Line()));
        EXPECT_TRUE(tip.endsWith(QStringLiteral("\nBegan ") + UtcText(*utc))) << tip.toStdString();
    }

    ASSERT_TRUE(Chart()->CanShowUtc());
    const QStringList menu = ChartMenu("ChartAgainstUtc");
    // mid(2) leaves out the menu's first two entries, which are not about the axis.
    EXPECT_EQ(menu.mid(2), (QStringList{"ChartAgainstFrames=Against Frame Number",
                                        "ChartAgainstTime=Against Time", "ChartAgainstUtc=UTC"}));
    EXPECT_EQ(Chart()->ShownAxis(), ItemChartView::Axis::Utc);
    const QList<QPointF> plotted = Chart()->PlottedPoints();
    ASSERT_EQ(plotted.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Exact comparison is right here: a double holds whole milliseconds since 1970 without
        // rounding.
        EXPECT_EQ(plotted[i].x(), static_cast<double>(*m_window.Session().RecordUtc(i + 1)));
    }
    const QStringList labels = Chart()->UtcAxisLabels();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) {
        // A pass within one day needs no date on its ticks. The pattern allows 12:00:00 to
        // 12:09:59.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^12:0\\d:\\d\\d$")).match(label).hasMatch())
            << label.toStdString();
    }
    const QString hover = Chart()->HoverText(1);
    // mid(11, 8) cuts the time of day from the full text: "2026-03-01T12:00:05.250Z" gives
    // "12:00:05".
    EXPECT_TRUE(hover.startsWith(QStringLiteral("Frame 2 at ") +
                                 UtcText(*m_window.Session().RecordUtc(2)).mid(11, 8) +
                                 QStringLiteral(" UTC: ")))
        << hover.toStdString();
    // Opened again with nothing chosen: the entry stays on offer while its axis is in use.
    EXPECT_TRUE(ChartMenu().contains(QStringLiteral("ChartAgainstUtc=UTC")));
}

TEST_F(UtcViewTest, WithoutAKnownStartNothingTellsAUtcTime) {
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), CleanPass(2, 7));
    OpenThroughMenu(pass.path);
    ASSERT_EQ(m_window.Store().FrameCount(), 2);
    EXPECT_EQ(m_window.Session().RecordUtc(1), std::nullopt);
    // The export keeps its utc column and leaves the two cells empty.
    EXPECT_EQ(UtcColumn(m_window.Session().RunCsvText()), (QStringList{"", ""}));
    EXPECT_EQ(GutterTip(static_cast<int>(m_window.Store().Origin(1).Line())),
              QStringLiteral("Frame #1, shown in the readout"));
    EXPECT_FALSE(Chart()->CanShowUtc());
    // Asks for the UTC axis although it is not offered; the check of the axis below shows that
    // nothing changed.
    const QStringList menu = ChartMenu("ChartAgainstUtc");
    EXPECT_EQ(menu.mid(2), (QStringList{"ChartAgainstFrames=Against Frame Number",
                                        "ChartAgainstTime=Against Time"}));
    EXPECT_EQ(Chart()->ShownAxis(), ItemChartView::Axis::FrameNumber);
}

TEST_F(UtcViewTest, UtcAxisDatesItsTicksWhenThePassCrossesMidnight) {
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), CleanPass(3, 7));
    // Named so that midnight falls halfway between the first frame and the last.
    const int halfway =
        static_cast<int>(std::lround((pass.lineStarts.front() + pass.lineStarts.back()) / 2));
    // The stamp's seconds are 60 - halfway, which must lie between 1 and 59 to be a valid time.
    ASSERT_GT(halfway, 0);
    ASSERT_LT(halfway, 60);
    // With first and last frames at 4 and 40 seconds, halfway is 22 and the name says 23-59-38, so
    // midnight comes 22 seconds in. The recording is renamed because its line starts are known
    // only after it has been written.
    const QString stamped = PathOf(
        QStringLiteral("sat_2026-03-01T23-59-%1.wav").arg(60 - halfway, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(QFile::rename(pass.path, stamped));
    OpenThroughMenu(stamped);
    ASSERT_EQ(m_window.Store().FrameCount(), 3);
    ChartMenu("ChartAgainstUtc");
    const QStringList labels = Chart()->UtcAxisLabels();
    // With a single label, front() and back() would be the same and could not lie on both sides of
    // midnight.
    ASSERT_GE(labels.size(), 2);
    EXPECT_TRUE(labels.front().startsWith(QStringLiteral("2026-03-01 23:59:")))
        << labels.join(' ').toStdString();
    EXPECT_TRUE(labels.back().startsWith(QStringLiteral("2026-03-02 00:")))
        << labels.join(' ').toStdString();
}

TEST_F(UtcViewTest, SavedTranscriptOpenedAgainGivesTheSameUtcInTheExport) {
    const KeyedPass pass =
        WritePass(QStringLiteral("sat_2026-03-01T12-00-00.wav"), CleanPass(3, 7));
    OpenThroughMenu(pass.path);
    const QStringList heard = UtcColumn(m_window.Session().RunCsvText());
    ASSERT_EQ(heard.size(), 3);
    // Guards the comparison at the end, which two empty columns would also pass.
    ASSERT_FALSE(heard.front().isEmpty());

    const QString saved = PathOf(QStringLiteral("pass-transcript.txt"));
    m_window.SetTranscriptPathChooser([&](QWidget*) { return saved; });
    Find<QAction>("MenuFileSaveTranscript")->trigger();
    const QByteArray contents = Contents(saved);
    for (int position = 1; position <= 3; ++position) {
        // Line numbers count from 1, the vector from 0.
        const std::string& line =
            pass.lines[static_cast<std::size_t>(m_window.Store().Origin(position).Line() - 1)];
        // Each time must stand directly before its own line; searching for the two as one piece
        // rules out a time that belongs to another frame.
        EXPECT_TRUE(contents.contains("# utc " + heard[position - 1].toLatin1() + "\r\n" +
                                      QByteArray::fromStdString(line) + "\r\n"))
            << "frame " << position << " after its time: " << contents.toStdString();
    }

    OpenThroughMenu(saved);
    // Makes sure the frames now come from the saved file and not from text still in the paste box.
    ASSERT_FALSE(m_window.Session().RunIsPasteBox());
    ASSERT_EQ(m_window.Store().FrameCount(), 3) << "the comments are no frames";
    EXPECT_EQ(UtcColumn(m_window.Session().RunCsvText()), heard);
    EXPECT_TRUE(Chart()->CanShowUtc());
    EXPECT_FALSE(Chart()->CanShowTime()) << "a log has no seconds into the pass";
}

}  // namespace
}  // namespace kelma::ui
