// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelma::ui {

/// The frames of a run, one row per record, with the export's columns in the export's order.
/// It reads the export's own CSV, so a column the export gains shows up here by itself; the
/// file, frame and payload columns stay out (the file is the same on every row, the frame is
/// the row's header). Item columns show the readout's words and numbers and sort by the value.
class FrameTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    /// The value a column sorts by: a number where the export wrote one.
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    /// Shows the run of `store`, of which `runCsv` is the export. Rows that stay as they were
    /// are kept, so that a view's selection and scroll position survive a run that grew.
    void ShowRun(const FrameStore& store, std::string_view runCsv);

    /// The export's CSV of `rows` (0-based), in the run's order, header line first.
    QString CsvOfRows(QList<int> rows) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct Column {
        int field = 0;  ///< its place among the export's fields
        int item = 0;   ///< the telemetry item it holds, 0 for none
        QString name;
    };
    struct Row {
        std::string csvLine;  ///< as the export wrote it, line end included
        QStringList fields;
        std::vector<std::optional<QString>> words;  ///< the readout's texts, by column
    };

    void TakeColumns(const QStringList& header);
    /// Appends the rows of `lines` beyond those held.
    void AppendRows(const FrameStore& store, const std::vector<std::string_view>& lines);
    Row MakeRow(const FrameStore& store, int position, std::string_view csvLine) const;

    std::string m_headerLine;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

}  // namespace kelma::ui
