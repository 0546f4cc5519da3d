// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
// The frame table driven as a user drives it: View > Frame Table, clicks, Ctrl+C.
#include "decoder/telemetry_item.h"
#include "main_window_fixture.h"
#include "ui/frame_table_model.h"

#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextCursor>

#include <algorithm>

namespace kelma::ui {
namespace {

class FrameTableTest : public WindowWithFilesTest {
  protected:
    // The window owns the view, so the pointer is valid only as long as the window lives.
    QTableView* OpenTable() {
        Find<QAction>("MenuViewFrameTable")->trigger();
        auto* table = Find<QTableView>("FrameTableView");
        EXPECT_TRUE(table->isVisible());
        return table;
    }

    static int ColumnNamed(QTableView* table, const QString& name) {
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            if (table->model()->headerData(column, Qt::Horizontal).toString() == name) {
                return column;
            }
        }
        // Records the failure and goes on with column 0, so the caller still has a valid index.
        ADD_FAILURE() << "no column " << name.toStdString();
        return 0;
    }

    static QString ItemColumn(int item) {
        const std::string_view column = CatalogueItem(item).column;
        // The length is passed along because a string_view need not end in a null character.
        return QString::fromLatin1(column.data(), static_cast<qsizetype>(column.size()));
    }

    /// The frame shown in table row `row`, as its row header tells.
    static int FrameOfRow(QTableView* table, int row) {
        return table->model()->headerData(row, Qt::Vertical).toInt();
    }

    static QList<int> SelectedFrames(QTableView* table) {
        QList<int> frames;
        for (const QModelIndex& row : table->selectionModel()->selectedRows()) {
            frames << FrameOfRow(table, row.row());
        }
        // The selection model gives no promise about order, so sorting lets callers compare with a
        // plain list of frames.
        std::sort(frames.begin(), frames.end());
        return frames;
    }

    static void ClickRow(QTableView* table, int row, Qt::KeyboardModifiers keys = {}) {
        const QModelIndex cell = table->model()->index(row, 0);
        // A row outside the visible part has a rectangle outside the viewport, and the click would
        // miss it. Scrolling has to come before visualRect() is asked.
        table->scrollTo(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, keys,
                          table->visualRect(cell).center());
    }

    QString ExportedCsv() {
        const QString path = PathOf(QStringLiteral("export.csv"));
        // Each call writes to the same path, so a later export replaces the earlier one.
        m_window.SetExportPathChooser([path](QWidget*) { return path; });
        Find<QAction>("MenuFileExport")->trigger();
        return QString::fromUtf8(Contents(path));
    }

    /// Appends lines after the box's text, where heard lines go.
    void AppendLines(const QString& lines) {
        // textCursor() returns a copy, so the box's own cursor and selection are not moved by the
        // insertion.
        QTextCursor end = PasteBox()->textCursor();
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\n") + lines);
    }

    QString OpenSampleLog() {
        const QString log = PathOf(QStringLiteral("pass.log"));
        // Works on a copy because opening a log writes an info file beside it, which would
        // otherwise land next to the sample.
        EXPECT_TRUE(QFile::copy(QStringLiteral(KELMA_SAMPLE_LOG), log));
        OpenThroughMenu(log);
        return log;
    }
};

TEST_F(FrameTableTest, RowsHoldTheExportsFieldsAndTheReadoutsTexts) {
    OpenSampleLog();
    QTableView* table = OpenTable();
    // The text ends in a newline, which would give an empty last record. Skipping it leaves the
    // header and one record per frame.
    const QStringList records = ExportedCsv().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList header = records.front().split(QLatin1Char(','));
    ASSERT_EQ(table->model()->rowCount(), records.size() - 1);
    QStringList shownColumns = header;
    // The table has no column for these three. The frame number is shown in the row header
    // instead.
    for (const char* leftOut : {"file", "frame", "payload"}) {
        shownColumns.removeOne(QLatin1String(leftOut));
    }
    QStringList columns;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        columns << table->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(columns, shownColumns);
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        // The table has not been sorted yet, so row 0 matches record 1, right after the header.
        const QStringList fields = records[row + 1].split(QLatin1Char(','));
        // Moves the main window to the same frame, because Value() below reads the texts shown
        // there.
        ScrollBar()->SetPosition(FrameOfRow(table, row));
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const QString name = table->model()->headerData(column, Qt::Horizontal).toString();
            const QString field = fields[header.indexOf(name)];
            const QModelIndex cell = table->model()->index(row, column);
            const QVariant sortValue = cell.data(FrameTableModel::SortRole);
            // An empty field must match a cell without a sort value. Both become -1, so one being
            // empty while the other holds 0 is noticed.
            EXPECT_EQ(sortValue.isValid() ? sortValue.toDouble() : -1,
                      field.isEmpty() ? -1 : field.toDouble())
                << "row " << row << " " << name.toStdString();
            for (int item = 1; item <= ItemCount; ++item) {
                // Only columns named after an item have a text in the readout. The others are
                // compared by number alone.
                if (name == ItemColumn(item)) {
                    EXPECT_EQ(cell.data().toString(), Value(item))
                        << "row " << row << " " << name.toStdString();
                }
            }
        }
    }
}

TEST_F(FrameTableTest, ARowClickedAndAFrameSteppedToShowTheSameFrame) {
    Paste(BeaconLines(12));
    QTableView* table = OpenTable();
    // Rows count from 0 and frames from 1, so row 4 is frame 5. The hour count in these lines
    // rises with the frame, so it is 5 too.
    ClickRow(table, 4);
    EXPECT_EQ(ScrollBar()->Position(), 5);
    EXPECT_EQ(ShownHours(), 5);
    ScrollBar()->setFocus();
    QTest::keyClick(ScrollBar(), Qt::Key_Right);
    // The selection moves along with the step and is not extended: frame 5 is no longer in it.
    EXPECT_EQ(SelectedFrames(table), QList<int>{6});
    QTest::keyClick(ScrollBar(), Qt::Key_End);
    EXPECT_EQ(SelectedFrames(table), QList<int>{12});
    // The current cell has to follow as well, since arrow keys pressed in the table start from
    // there.
    EXPECT_EQ(FrameOfRow(table, table->currentIndex().row()), 12);
}

TEST_F(FrameTableTest, NumberColumnsSortAsNumbersBothWays) {
    // Fifteen lines give counts of two digits. Sorted as text they would start 1, 10, 11 and not
    // 1, 2, 3.
    Paste(BeaconLines(15));
    QTableView* table = OpenTable();
    const int hours = ColumnNamed(table, ItemColumn(21));
    const auto shownHours = [table, hours] {
        QList<int> values;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            values << table->model()->index(row, hours).data().toInt();
        }
        return values;
    };
    const auto clickHeader = [table, hours] {
        // The column may lie outside the visible part, where its header could not be clicked.
        table->scrollTo(table->model()->index(0, hours));
        QHeaderView* header = table->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(hours) + 5, 5));
    };
    clickHeader();
    const QList<int> ascending = shownHours();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end())) << ascending.size();
    EXPECT_EQ(ascending.mid(0, 3), (QList<int>{1, 2, 3}));
    clickHeader();
    EXPECT_EQ(shownHours().mid(0, 3), (QList<int>{15, 14, 13}));
    // The row header moves with its row, so the top row now names frame 15 and not 1.
    EXPECT_EQ(FrameOfRow(table, 0), 15);
}

TEST_F(FrameTableTest, CopyPutsTheSelectedRowsOnTheClipboardAsTheExportWritesThem) {
    OpenSampleLog();
    QTableView* table = OpenTable();
    // Empty parts are kept here: the last one stands for the final newline, so joining the list
    // again gives the export's text exactly.
    const QStringList exported = ExportedCsv().split(QLatin1Char('\n'));
    // Rows 1 and 3 are records 2 and 4, because record 0 is the header. The copy starts with that
    // header even for a partial selection.
    ClickRow(table, 1);
    ClickRow(table, 3, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              exported[0] + "\n" + exported[2] + "\n" + exported[4] + "\n");
    table->selectAll();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), exported.join(QLatin1Char('\n')));
}

TEST_F(FrameTableTest, RowsHeardWhileASelectionIsHeldLeaveItAndTheScrollAlone) {
    Paste(BeaconLines(40));
    QTableView* table = OpenTable();
    ClickRow(table, 20);
    ClickRow(table, 22, Qt::ControlModifier);
    // A place that is not the end of the list, so the table has no reason to follow new rows.
    table->verticalScrollBar()->setValue(10);
    const int shownFrame = ScrollBar()->Position();
    AppendLines(BeaconLines(3));
    // Waits with the event loop running, since the appended lines may reach the table only after
    // the insertion has returned.
    QTRY_COMPARE(table->model()->rowCount(), 43);
    EXPECT_EQ(SelectedFrames(table), (QList<int>{21, 23}));
    EXPECT_EQ(table->verticalScrollBar()->value(), 10);
    EXPECT_EQ(ScrollBar()->Position(), shownFrame);

    // Scrolled to the newest rows, the table keeps showing them.
    QScrollBar* rows = table->verticalScrollBar();
    rows->setValue(rows->maximum());
    const int endBefore = rows->maximum();
    AppendLines(BeaconLines(5));
    QTRY_COMPARE(table->model()->rowCount(), 48);
    // Without this the next check would prove little: had the range not grown, the old position
    // would still be the end.
    EXPECT_GT(rows->maximum(), endBefore);
    EXPECT_EQ(rows->value(), rows->maximum());
    // Following the newest rows moves only the scroll position. The held selection stays on the
    // same two frames.
    EXPECT_EQ(SelectedFrames(table), (QList<int>{21, 23}));
}

}  // namespace
}  // namespace kelma::ui
