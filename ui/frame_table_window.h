// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"

#include <QWidget>

#include <string_view>

class QSortFilterProxyModel;
class QTableView;

namespace kelma::ui {

class FrameTableModel;

/// View > Frame Table: every frame of the run as a row, sortable by any column. Choosing a
/// row shows its frame in the main window, and Ctrl+C copies the selected rows as the
/// export's CSV.
class FrameTableWindow : public QWidget {
    Q_OBJECT

  public:
    explicit FrameTableWindow(QWidget* parent = nullptr);

    /// Shows the run of `store`, whose export is `runCsv`; the user's selection and scroll
    /// position stay where they are when the run only grew.
    void ShowRun(const FrameStore& store, std::string_view runCsv);

    /// Makes record `position` the current row, unless it is already, so that a selection of
    /// several rows the user is making stays.
    void SelectFrame(int position);

    /// Puts the selected rows on the clipboard as CSV, header line first.
    void CopySelectedRows();

  signals:
    /// The user made record `position` the current row.
    void frameChosen(int position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnCurrentRowChanged(const QModelIndex& current);

    FrameTableModel* m_model;
    QSortFilterProxyModel* m_sorted;
    QTableView* m_view;
    bool m_followingMainWindow = false;
};

}  // namespace kelma::ui
