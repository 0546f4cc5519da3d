// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "decoder/frame_store.h"
#include "frame_readout.h"
#include "item_chart.h"
#include "session/decode_session.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelma::ui {

class AboutWindow;
class FrameScrollBar;
class GutteredTextEdit;
class ItemChartView;
class OptionButton;
class PasteMarks;

/// The main window: paste box, readout of one frame, item selection, history chart and frame
/// scroll bar. Every control carries its design name as objectName, so tests and automation
/// find `Text8`, `HScroll1` or `Text1_14` by name.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    /// Asks the user for a file to open or write; an empty path means the user cancelled.
    using PathChooser = std::function<QString(QWidget* parent)>;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Replace the file dialogs of File > Open and File > Export CSV, so that tests and
    /// automation need none.
    void SetLogPathChooser(PathChooser chooser) { m_chooseLogPath = std::move(chooser); }
    void SetExportPathChooser(PathChooser chooser) { m_chooseExportPath = std::move(chooser); }

    /// File > Open: asks for a log, shows its path and loads it.
    void OpenLogCommand();

    /// What File > Open does with the path the dialog gave, or that a drop brought: shows
    /// it and, unless it is empty, loads it.
    void OpenLogPath(const QString& path);

    /// File > Export CSV: writes the frames of the latest run as the batch decoder does.
    void ExportRunCommand();

    /// Decodes the log at `path` as one run, in place of the paste box's text, and writes
    /// its info file. The log is read on another thread; past the delay a progress dialog
    /// offers Cancel. A log that cannot be read is reported, and it and a cancelled read
    /// change nothing; both return false.
    bool LoadLogFile(const QString& path);

    /// How long a log is read before its progress is shown; tests shorten it.
    void SetProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

    const FrameStore& Store() const { return m_session.Store(); }

  private:
    struct ItemRow {
        OptionButton* option = nullptr;
        QLabel* name = nullptr;
        QLineEdit* value = nullptr;
        QLabel* unit = nullptr;  ///< analog items only
    };

    void CreatePasteArea(QWidget* client);
    QGroupBox* CreateItemGroup(QWidget* client, const char* objectName, const QString& title,
                               const QRect& geometry);
    void CreateItemRows(QGroupBox* telemetry, QGroupBox* status);
    void CreateChartArea(QWidget* client);
    void CreateBottomRow(QWidget* client);
    void CreateMenus();
    void SetItemLabels();

    void ShowChange(const SessionChange& change);
    void RefreshAfterDecode();
    void OnPasteTextChanged();
    void OnScrollPositionChanged(int position);
    void SelectItem(int item);
    void ShowCounter(int position);
    void ApplyReadout(const std::optional<FrameReadout>& readout);
    void ApplyChart(const ItemChart& chart);
    void ShowAboutWindow();
    void ShowFileProblem(const char* objectName, const QString& title, const QString& text);

    ItemRow& Row(int item) { return m_rows[static_cast<std::size_t>(item - 1)]; }

    DecodeSession m_session;
    GutteredTextEdit* m_pasteBox = nullptr;
    PasteMarks* m_pasteMarks = nullptr;
    QPushButton* m_clearButton = nullptr;
    QGroupBox* m_chartBox = nullptr;
    ItemChartView* m_chart = nullptr;
    QLineEdit* m_fileName = nullptr;
    QLineEdit* m_counter = nullptr;
    FrameScrollBar* m_scrollBar = nullptr;
    std::array<ItemRow, ItemCount> m_rows{};
    QAction* m_openAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_infoAction = nullptr;
    PathChooser m_chooseLogPath;
    PathChooser m_chooseExportPath;
    std::chrono::milliseconds m_progressDelay;
    QPointer<AboutWindow> m_about;
};

}  // namespace kelma::ui
