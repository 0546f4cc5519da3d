// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "frame_table_window.h"

#include "frame_table_model.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kelma::ui {

FrameTableWindow::FrameTableWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_model(new FrameTableModel(this)),
      m_sorted(new QSortFilterProxyModel(this)),
      m_view(new QTableView(this)) {
    setObjectName(QStringLiteral("FrameTable"));
    setWindowTitle(tr("Frame Table"));
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(FrameTableModel::SortRole);
    m_view->setObjectName(QStringLiteral("FrameTableView"));
    m_view->setModel(m_sorted);
    m_view->setSortingEnabled(true);
    // Until the user picks a column, the rows stand in the run's order.
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(900, 400);

    // The view's own Copy would take the current cell's text alone.
    m_view->installEventFilter(this);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FrameTableWindow::OnCurrentRowChanged);
}

bool FrameTableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopySelectedRows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrameTableWindow::ShowRun(const FrameStore& store, std::string_view runCsv) {
    // A user who reads the newest rows keeps seeing them as a pass goes on, as in a terminal;
    // one who scrolled up stays where they are.
    const QScrollBar* rows = m_view->verticalScrollBar();
    const bool atEnd = rows->value() == rows->maximum();
    m_model->ShowRun(store, runCsv);
    m_view->resizeColumnsToContents();
    if (atEnd) {
        m_view->scrollToBottom();
    }
}

void FrameTableWindow::SelectFrame(int position) {
    const QModelIndex source = m_model->index(position - 1, 0);
    const QModelIndex row = m_sorted->mapFromSource(source);
    if (!row.isValid() || m_view->currentIndex().row() == row.row()) {
        return;
    }
    // The main window already shows the frame; telling it again would only echo.
    m_followingMainWindow = true;
    m_view->selectionModel()->setCurrentIndex(
        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_followingMainWindow = false;
    m_view->scrollTo(row);
    m_view->viewport()->update();
}

void FrameTableWindow::CopySelectedRows() {
    QList<int> rows;
    for (const QModelIndex& row : m_view->selectionModel()->selectedRows()) {
        rows << m_sorted->mapToSource(row).row();
    }
    if (!rows.isEmpty()) {
        QApplication::clipboard()->setText(m_model->CsvOfRows(rows));
    }
}

void FrameTableWindow::OnCurrentRowChanged(const QModelIndex& current) {
    if (current.isValid() && !m_followingMainWindow) {
        emit frameChosen(m_sorted->mapToSource(current).row() + 1);
    }
}

}  // namespace kelma::ui
