// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "frame_table_model.h"

#include "decoder/telemetry_item.h"
#include "frame_readout.h"
#include "qt_text.h"

#include <QLocale>

#include <algorithm>

namespace kelma::ui {

namespace {

/// The fields of one CSV record as the export quotes them (RFC 4180); a field the export
/// guarded against spreadsheet formulas keeps its apostrophe, as a spreadsheet shows it.
QStringList SplitCsvRecord(std::string_view line) {
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes a doubled quote stands for one. This test comes before the plain quote's,
        // which would otherwise toggle twice and lose the character: "a ""b"", c" reads as the
        // single field a "b", c.
        if (quoted && c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
            field += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u',') {
            fields << field;
            field.clear();
        } else if (quoted || (c != u'\n' && c != u'\r')) {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here; an empty line thus gives one empty
    // field.
    fields << field;
    return fields;
}

/// The export's records, one per frame, each with its line end. A payload holds no line
/// break, and neither does the file column of a run the window decoded.
std::vector<std::string_view> CsvLines(std::string_view csv) {
    std::vector<std::string_view> lines;
    while (!csv.empty()) {
        // Without a final line break, find gives npos and the minimum takes the rest: "a\nbc"
        // splits into "a\n" and "bc". The loop condition keeps size() - 1 from wrapping below
        // zero.
        const std::size_t end = std::min(csv.find('\n'), csv.size() - 1);
        lines.push_back(csv.substr(0, end + 1));
        csv.remove_prefix(end + 1);
    }
    return lines;
}

int ItemOfColumn(const QString& name) {
    for (const TelemetryItem& item : ItemCatalogue) {
        if (name == QLatin1String(item.column.data(), static_cast<qsizetype>(item.column.size()))) {
            return item.number;
        }
    }
    // Item numbers start at 1, so 0 marks a column that belongs to no item.
    return 0;
}

}  // namespace

// Keeps each shown column's index in the full CSV record, because the left-out fields shift the
// two apart: with the header file,frame,x the column x is table column 0 but field 2.
void FrameTableModel::TakeColumns(const QStringList& header) {
    static const QStringList LeftOut = {QStringLiteral("file"), QStringLiteral("frame"),
                                        QStringLiteral("payload")};
    m_columns.clear();
    for (int field = 0; field < header.size(); ++field) {
        if (!LeftOut.contains(header[field])) {
            m_columns.push_back({field, ItemOfColumn(header[field]), header[field]});
        }
    }
}

FrameTableModel::Row FrameTableModel::MakeRow(const FrameStore& store, int position,
                                              std::string_view csvLine) const {
    // The line is copied, as the view points into the CSV text passed to ShowRun, while the row
    // outlives that call.
    Row row{std::string(csvLine), SplitCsvRecord(csvLine), {}};
    const std::optional<FrameReadout> readout = ShowFrame(store, position, QLocale());
    // There is one slot for each shown column, so TakeColumns must have run first. A slot left
    // empty, for a column without an item or a value without a text, makes data() fall back to the
    // CSV field.
    row.words.resize(m_columns.size());
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        const int item = m_columns[column].item;
        if (item > 0 && readout) {
            row.words[column] = readout->valueTexts[static_cast<std::size_t>(item - 1)];
        }
    }
    return row;
}

// Takes the whole run each time, header first, and brings the table into line with it. The record
// at index n after the header is paired with store position n + 1.
void FrameTableModel::ShowRun(const FrameStore& store, std::string_view runCsv) {
    std::vector<std::string_view> lines = CsvLines(runCsv);
    if (lines.empty()) {
        // Empty text leaves the table as it is; a header with no records empties it.
        return;
    }
    const std::string_view headerLine = lines.front();
    lines.erase(lines.begin());
    if (headerLine != m_headerLine) {
        // Another header means other columns, so the views must start afresh. The columns are
        // taken before the rows are made, since MakeRow reads them.
        beginResetModel();
        m_headerLine = std::string(headerLine);
        TakeColumns(SplitCsvRecord(headerLine));
        m_rows.clear();
        AppendRows(store, lines);
        endResetModel();
        return;
    }
    // Rows change in place, so that what a view holds of them (selection, scroll position,
    // sort order) follows a run that grows or whose times are placed later.
    const auto newCount = static_cast<int>(lines.size());
    const int keptCount = std::min(newCount, rowCount());
    for (int row = 0; row < keptCount; ++row) {
        const std::string_view line = lines[static_cast<std::size_t>(row)];
        // Comparing the raw lines spares unchanged rows a new parse and a signal to the views.
        if (m_rows[static_cast<std::size_t>(row)].csvLine != line) {
            m_rows[static_cast<std::size_t>(row)] = MakeRow(store, row + 1, line);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    }
    if (newCount < rowCount()) {
        // Qt wants the first and last row inclusive, announced before the rows change: going from
        // 10 rows to 7 removes 7 to 9, and growing back inserts 7 to 9.
        beginRemoveRows({}, newCount, rowCount() - 1);
        m_rows.resize(static_cast<std::size_t>(newCount));
        endRemoveRows();
    } else if (newCount > rowCount()) {
        beginInsertRows({}, rowCount(), newCount - 1);
        AppendRows(store, lines);
        endInsertRows();
    }
}

void FrameTableModel::AppendRows(const FrameStore& store,
                                 const std::vector<std::string_view>& lines) {
    // Starts after the rows already held, so the same loop fills a cleared table and adds the tail
    // of a grown run.
    for (auto row = m_rows.size(); row < lines.size(); ++row) {
        m_rows.push_back(MakeRow(store, static_cast<int>(row) + 1, lines[row]));
    }
}

QString FrameTableModel::CsvOfRows(QList<int> rows) const {
    // Sorting puts the rows in frame order whatever order they come in, and brings repeats
    // together, as unique drops just adjacent ones.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::string csv = m_headerLine;
    for (const int row : rows) {
        if (row >= 0 && row < rowCount()) {
            // Each stored line still has its own line end, so joining them needs no separator.
            csv += m_rows[static_cast<std::size_t>(row)].csvLine;
        }
    }
    return QString::fromStdString(csv);
}

int FrameTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FrameTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    // value() gives an empty string when a record has fewer fields than the header.
    const QString field = row.fields.value(m_columns[column].field);
    switch (role) {
        case Qt::DisplayRole:
            return row.words[column].value_or(field);
        // Sorts by the CSV field rather than the words shown, and as a number where it parses as
        // one, so 9 comes before 10.
        case SortRole: {
            // An empty time or confidence sorts apart from the numbers, not as zero.
            bool isNumber = false;
            const double number = field.toDouble(&isNumber);
            if (isNumber) {
                return number;
            }
            return field.isEmpty() ? QVariant() : QVariant(field);
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Handled before the column check, because here the section is a row number; plus one, it is
    // the frame's position in the store.
    if (orientation == Qt::Vertical) {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (section < 0 || section >= columnCount()) {
        return {};
    }
    const Column& column = m_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) {
        return column.name;
    }
    if (role == Qt::ToolTipRole && column.item > 0) {
        return QtText(ItemCaption(column.item));
    }
    return {};
}

}  // namespace kelma::ui
