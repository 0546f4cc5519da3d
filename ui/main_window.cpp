// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "main_window.h"

#include "about_window.h"
#include "audio_choices.h"
#include "audio_window.h"
#include "file_dialog_places.h"
#include "file_drop_catcher.h"
#include "font_fitting.h"
#include "form_design.h"
#include "frame_stepping.h"
#include "frame_table_window.h"
#include "item_chart_view.h"
#include "job_progress.h"
#include "paste_marks.h"
#include "program_icon.h"
#include "qt_text.h"
#include "readable_palette.h"
#include "recent_logs.h"
#include "tab_order.h"
#include "toolkit/busy_pointer.h"
#include "toolkit/change_filtered_text_edit.h"
#include "toolkit/frame_scroll_bar.h"
#include "toolkit/guttered_text_edit.h"
#include "toolkit/option_button.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextDocument>

namespace kelma::ui {

namespace {

const QColor PasteBoxBackground(240, 240, 240);
const QColor ValueBackground(255, 255, 255);
// SelectItem gives this colour to the selected row's value box and ValueBackground to the others.
const QColor SelectedValueBackground(255, 255, 192);

/// The system's sans serif at the layout's point sizes, first chosen for another platform's fonts.
QFont DesignFont(qreal pointSize, bool bold = false) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

/// A borderless text box on the button face, like the labels around it.
QLineEdit* CreateFlatBox(QWidget* parent, const char* objectName, const QRect& geometry) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setGeometry(geometry);
    box->setFrame(false);
    SetReadableBackground(box, QPalette::Base, box->palette().color(QPalette::Button));
    return box;
}

/// `source` is the log or recording the run came from, whose name the export takes.
QString ChooseExportWithDialog(QWidget* parent, const QString& source) {
    QFileDialog dialog(parent, MainWindow::tr("Export CSV"), QString(),
                       MainWindow::tr("CSV files (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this to a name typed without a suffix: "pass" becomes "pass.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    return RunPlacedDialog(dialog, FileKind::Export, source);
}

}  // namespace

// Builds the widgets in an order that later steps rely on, then wires up listening and sharing.
// The file choosers are kept as callables; the two for saving ask the session for its source only
// when they run, so the proposed name belongs to the run of that moment.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      m_chooseExportPath(
          [this](QWidget* owner) { return ChooseExportWithDialog(owner, m_session.RunSource()); }),
      m_chooseTranscriptPath([this](QWidget* owner) {
          return ChooseTranscriptWithDialog(owner, m_session.RecordingPath());
      }),
      m_chooseOpen(ChooseOpenWithDialog),
      m_chooseInput(ChooseInputWithDialog),
      m_progressDelay(ProgressDelay),
      m_listening(new Listening(DefaultJournalFolder(), this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("KELMA-4 CW Beacon Telemetry Decoder  [QZ2LM]"));
    setWindowIcon(ProgramIcon());
    // CustomizeWindowHint turns off the default title bar buttons, so only the hints listed here
    // apply: title, system menu and close, with no minimize or maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Set before the children exist; they inherit this font unless they are given their own.
    setFont(DesignFont(8.25));

    auto* client = new QWidget(this);
    client->setFixedSize(Twips(ClientWidth), Twips(ClientHeight));
    setCentralWidget(client);

    CreatePasteArea(client);
    QGroupBox* telemetry = CreateItemGroup(client, "Frame2", QStringLiteral("Telemetry"),
                                           TwipsRect(120, 1440, 3855, 2415));
    QGroupBox* status = CreateItemGroup(client, "Frame3", QStringLiteral("Status"),
                                        TwipsRect(4080, 1440, 7455, 2415));
    CreateItemRows(telemetry, status);
    CreateChartArea(client);
    // Must follow CreateChartArea, because the frame stepper made here watches the wheel over
    // m_chart.
    CreateBottomRow(client);
    // OnPasteTextChanged and RefreshAfterDecode use actions made here, so no step before this one
    // may put text into the paste box or show a run.
    CreateMenus();
    ConnectListening();
    CreateSharing();
    statusBar()->setSizeGripEnabled(false);
    SetReadingTabOrder(client);

    // Needs the name labels that CreateItemRows made, with their final widths, since each font is
    // fitted to its label.
    SetItemLabels();
    {
        // Item 1 starts selected, but nothing is highlighted or charted until a run.
        const QSignalBlocker quiet(Row(1).option);
        Row(1).option->Select();
    }
    // Holds the window at its size hint: the fixed client area plus the menu bar and the status
    // bar. The user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    KeepMainWindowPlace();
    AskBeforeTheDesktopSessionEnds();
    // Last, so that it finds every widget that takes drops.
    connect(new FileDropCatcher(this), &FileDropCatcher::fileDropped, this,
            &MainWindow::OpenLogPath);
}

MainWindow::~MainWindow() {
    // The About and Audio windows have no parent to take them along.
    delete m_about;
    // Deleting a null pointer does nothing, so a window that was never opened needs no check.
    delete m_audio;
    // Before the session it reports its edits to.
    delete m_pasteBox;
}

void MainWindow::CreatePasteArea(QWidget* client) {
    // The box works with the session's paste lines, so it must not outlive the session. Qt would
    // delete it only in the base class destructor, after this class's members are gone, which is
    // why the destructor deletes it by hand.
    m_pasteBox = new GutteredTextEdit(m_session.PasteLines(), client);
    m_pasteBox->setObjectName(QStringLiteral("Text8"));
    m_pasteBox->setGeometry(TwipsRect(120, 120, 11415, 1215));
    m_pasteBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap, so no horizontal scroll bar slides under the CLS button.
    m_pasteBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pasteBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the box for the next control; a keyboard user would be stuck in it otherwise.
    m_pasteBox->setTabChangesFocus(true);
    QFont monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospace.setPointSize(9);
    // Beacon text needs no shaping, and without it Qt lays out a long pasted line about a
    // third faster, drawn the same.
    monospace.setStyleStrategy(QFont::PreferNoShaping);
    m_pasteBox->setFont(monospace);
    SetReadableBackground(m_pasteBox, QPalette::Base, PasteBoxBackground);
    // Before the change handling below: a transcript's line times follow lines that move.
    connect(m_pasteBox->document(), &QTextDocument::contentsChange, this,
            &MainWindow::OnLinesCountChanged);
    // Each change reported here leads to DecodePaste, so code that sets the box's text also starts
    // a decode run.
    connect(m_pasteBox, &ChangeFilteredTextEdit::textReallyChanged, this,
            &MainWindow::OnPasteTextChanged);
    m_pasteMarks =
        new PasteMarks(m_pasteBox,
                       [this]() -> const FrameStore* {
                           // PasteMarks gets the frames only while the run came from the paste
                           // box; for any other run it gets a null pointer, as those frames match
                           // no line in the box.
                           return m_session.RunIsPasteBox() ? &m_session.Store() : nullptr;
                       },
                       {[this](int line) { return m_session.IsLineHeardAsText(line); },
                        [this](int frame) { return m_session.RecordConfidence(frame); },
                        [this](int frame) { return m_session.RecordUtc(frame); }});
    // A clicked frame only moves the scroll bar, and OnScrollPositionChanged then updates the
    // rest. The scroll bar does not exist yet at this point, but the lambda reads m_scrollBar at
    // the click.
    connect(m_pasteMarks, &PasteMarks::frameClicked, this,
            [this](int frame) { m_scrollBar->SetPosition(frame); });

    m_clearButton = new QPushButton(QStringLiteral("CLS"), client);
    m_clearButton->setObjectName(QStringLiteral("Command1"));
    // Lies over the paste box, whose right edge is at 120 + 11415 = 11535. The button ends at
    // 10680 + 495 = 11175, which leaves 360 twips for the vertical scroll bar. It is created after
    // the box and therefore stacked above it.
    m_clearButton->setGeometry(TwipsRect(10680, 960, 495, 255));
    connect(m_clearButton, &QPushButton::clicked, this, &MainWindow::ClearPasteBox);
}

QGroupBox* MainWindow::CreateItemGroup(QWidget* client, const char* objectName,
                                       const QString& title, const QRect& geometry) {
    auto* group = new QGroupBox(title, client);
    group->setObjectName(QLatin1String(objectName));
    group->setGeometry(geometry);
    // The bold font is meant for the title, but child widgets inherit it, so CreateItemRows sets a
    // regular font on the labels and value boxes.
    group->setFont(DesignFont(8.25, true));
    return group;
}

void MainWindow::CreateItemRows(QGroupBox* telemetry, QGroupBox* status) {
    const QFont rowFont = DesignFont(8.25);
    // Builds one row from its design and stores the widgets under the item number. Both groups
    // share this numbering, so later code reaches a row through Row(item) without knowing which
    // box it lies in.
    const auto createRow = [&](QGroupBox* group, const ItemRowDesign& design) {
        ItemRow& row = Row(design.item);
        const QString index = QString::number(design.item);
        row.option = new OptionButton(group);
        row.option->setObjectName(QStringLiteral("Option1_") + index);
        row.option->setGeometry(TwipsRect(design.optionLeft, design.top, OptionSize, OptionSize));
        // The item number is copied into the handler, which runs long after `design` has gone out
        // of scope.
        connect(row.option, &OptionButton::clickHandling, this,
                [this, item = design.item] { SelectItem(item); });

        row.name = new QLabel(group);
        row.name->setObjectName(QStringLiteral("Label1_") + index);
        row.name->setGeometry(
            TwipsRect(design.nameLeft, design.top, design.nameWidth, LabelHeight));
        row.name->setFont(rowFont);

        row.value = new QLineEdit(group);
        row.value->setObjectName(QStringLiteral("Text1_") + index);
        row.value->setGeometry(
            TwipsRect(design.valueLeft, design.top, design.valueWidth, ValueHeight));
        row.value->setReadOnly(true);
        row.value->setFont(rowFont);
        if (design.hasUnit) {
            // Room for the widest reading an analog item can give, such as -3710.14.
            constexpr int FrameAndCursorMargin = 6;
            row.value->setTextMargins(0, 0, 0, 0);
            // Fitted once to a sample rather than to each reading, so the text size stays the same
            // from frame to frame.
            FitFontToWidth(row.value, QStringLiteral("-0000.00"), FrameAndCursorMargin);
        }

        // Rows without a unit get no label here. ApplyReadout writes units for items 1 to
        // AnalogItemCount without a null check, so the design of each of those items must have
        // hasUnit set.
        if (design.hasUnit) {
            row.unit = new QLabel(group);
            row.unit->setObjectName(QStringLiteral("Label2_") + index);
            row.unit->setGeometry(TwipsRect(UnitLeft, design.top, UnitWidth, LabelHeight));
            row.unit->setFont(rowFont);
        }
    };
    for (const ItemRowDesign& design : TelemetryRows) {
        createRow(telemetry, design);
    }
    for (const ItemRowDesign& design : StatusRows) {
        createRow(status, design);
    }
}

void MainWindow::CreateChartArea(QWidget* client) {
    m_chartBox = new QGroupBox(client);
    m_chartBox->setObjectName(QStringLiteral("Frame1"));
    m_chartBox->setGeometry(TwipsRect(120, 3960, 11415, 4455));
    m_chartBox->setFont(DesignFont(9.75, true));

    m_chart = new ItemChartView(m_chartBox);
    m_chart->setObjectName(QStringLiteral("MSChart1"));
    m_chart->setGeometry(TwipsRect(120, 240, 11175, 4095));
    m_chart->setToolTip(QStringLiteral("graphical value"));
    // Without its own font the chart would inherit the group box's bold 9.75 points.
    m_chart->setFont(DesignFont(8.25));
}

void MainWindow::CreateBottomRow(QWidget* client) {
    // Shows the log's name; what the user types here has no effect.
    m_fileName = CreateFlatBox(client, "Text7", TwipsRect(120, 8520, 9255, 255));

    m_counter = CreateFlatBox(client, "Text2", TwipsRect(9480, 8520, 735, 285));
    m_counter->setReadOnly(true);
    QPalette palette = m_counter->palette();
    // CreateFlatBox put the button colour behind the text, so the text takes the colour that the
    // palette pairs with it.
    palette.setColor(QPalette::Text, palette.color(QPalette::ButtonText));
    m_counter->setPalette(palette);
    constexpr int FrameAndCursorMargin = 6;
    m_counter->setTextMargins(0, 0, 0, 0);
    // The sample covers positions and counts of up to three digits.
    FitFontToWidth(m_counter, QStringLiteral("#100 / 100"), FrameAndCursorMargin);

    m_scrollBar = new FrameScrollBar(client);
    m_scrollBar->setObjectName(QStringLiteral("HScroll1"));
    m_scrollBar->setGeometry(TwipsRect(10320, 8520, 1215, 375));
    m_scrollBar->SetMinimum(1);
    m_scrollBar->SetPosition(1);
    // There is no frame to step to before the first run; RefreshAfterDecode enables the bar.
    m_scrollBar->setEnabled(false);
    m_scrollBar->setFocusPolicy(Qt::StrongFocus);
    auto* stepper = new FrameStepper(m_scrollBar);
    stepper->WatchWheel(m_chart);
    // Connected after the minimum and the position are set, so that these first values do not run
    // the handler.
    connect(m_scrollBar, &FrameScrollBar::positionChanged, this,
            &MainWindow::OnScrollPositionChanged);
}

void MainWindow::CreateMenus() {
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("MnuFile"));
    m_openAction = fileMenu->addAction(QStringLiteral("&Open"));
    m_openAction->setObjectName(QStringLiteral("MenuFileOpen"));
    m_openAction->setShortcut(QKeySequence::Open);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::OpenLogCommand);
    auto* recentLogs = new RecentLogsMenu(fileMenu);
    fileMenu->addMenu(recentLogs);
    // A recent log takes the same way in as a file dropped on the window.
    connect(recentLogs, &RecentLogsMenu::logChosen, this, &MainWindow::OpenLogPath);
    m_saveTranscriptAction = fileMenu->addAction(tr("&Save Transcript…"));
    m_saveTranscriptAction->setObjectName(QStringLiteral("MenuFileSaveTranscript"));
    m_saveTranscriptAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // OnPasteTextChanged keeps this in step with the box: enabled while it holds text, disabled
    // once it is empty.
    m_saveTranscriptAction->setEnabled(false);
    connect(m_saveTranscriptAction, &QAction::triggered, this, &MainWindow::SaveTranscriptCommand);
    m_exportAction = fileMenu->addAction(tr("&Export CSV…"));
    m_exportAction->setObjectName(QStringLiteral("MenuFileExport"));
    m_exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // RefreshAfterDecode enables this when a run has at least one frame.
    m_exportAction->setEnabled(false);
    connect(m_exportAction, &QAction::triggered, this, &MainWindow::ExportRunCommand);
    CreateSettingsAction(fileMenu);
    m_exitAction = fileMenu->addAction(QStringLiteral("E&xit"));
    m_exitAction->setObjectName(QStringLiteral("MenuFileExit"));
    m_exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Through the window's close, which asks first when heard lines would be lost.
    connect(m_exitAction, &QAction::triggered, this, [this] {
        // close() returns false when the window refuses to close, and the program then goes on.
        // The explicit quit is needed because another open window, such as About, would otherwise
        // keep the program running.
        if (close()) {
            QCoreApplication::quit();
        }
    });

    CreateAudioMenu();
    CreateViewMenu();
    m_infoAction = menuBar()->addAction(QStringLiteral("&Info"));
    m_infoAction->setObjectName(QStringLiteral("MnuInfo"));
    connect(m_infoAction, &QAction::triggered, this, &MainWindow::ShowAboutWindow);
}

void MainWindow::SetItemLabels() {
    for (int item = 1; item <= ItemCount; ++item) {
        QLabel* label = Row(item).name;
        label->setText(QtText(CatalogueItem(item).name));
        // The label widths are fixed by the layout while the names differ in length, so each label
        // gets its own fit.
        FitFontToWidth(label, label->text());
    }
}

void MainWindow::OnPasteTextChanged() {
    RestoreTimesOnUndo();
    m_saveTranscriptAction->setEnabled(!m_pasteBox->document()->isEmpty());
    // A decode that leaves the frames as they were does not refresh the window, because ShowChange
    // looks at framesChanged first.
    ShowChange(m_session.DecodePaste());
}

void MainWindow::OpenLogCommand() {
    OpenChosenFile(m_chooseOpen(this));
}

void MainWindow::OpenChosenFile(const OpenChoice& choice) {
    const QString& path = choice.path;
    const QString shownName = m_fileName->text();
    // Shown before the file is read, so that the new name stands there while the jobs run.
    // shownName brings the old one back when opening fails or is cancelled.
    m_fileName->setText(path);
    if (path.isEmpty()) {
        return;
    }
    if (!OpenByContent(path, choice.recordingStart)) {
        // The frames are still those of the name shown before.
        m_fileName->setText(shownName);
    }
}

// Decides between recording and log by what the probe finds in the file, not by its suffix.
// Returns false when the user cancels the probe or when the loader chosen does not take the file.
bool MainWindow::OpenByContent(const QString& path, std::optional<std::int64_t> recordingStart) {
    const std::unique_ptr<FileKindProbe> probe = m_session.StartKindProbe(path);
    {
        // The inner block ends the busy pointer before a loader starts; LoadLogFile sets its own
        // for its reading and drops it before showing any message.
        const BusyPointer busy(this);
        if (!WaitForJob(this, probe->Job(), tr("Opening %1").arg(QDir::toNativeSeparators(path)),
                        m_progressDelay)) {
            return false;
        }
    }
    // What is no regular file goes to the log loader, which says why it is not read.
    return probe->FileKind() == FileKindProbe::Kind::Recording
               ? LoadRecordingFile(path, recordingStart)
               : LoadLogFile(path);
}

void MainWindow::ExportRunCommand() {
    const QString path = m_chooseExportPath(this);
    if (path.isEmpty()) {
        return;
    }
    // A failed export is reported in a message box and skips ShowChange; a successful one may come
    // back with a notice for the status bar.
    const SessionChange change = m_session.ExportRun(path);
    if (change.problem) {
        ShowFileProblem(
            "ExportProblem", tr("Export CSV"),
            tr("The frames could not be written to %1:\n%2")
                .arg(QDir::toNativeSeparators(change.problem->path), change.problem->reason));
        return;
    }
    ShowChange(change);
}

void MainWindow::ShowFileProblem(const char* objectName, const QString& title,
                                 const QString& text) {
    // Window-modal, not application-modal: the About window stays usable.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setObjectName(QLatin1String(objectName));
    // open() returns at once, so the box has to outlive this call; it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Works in two stages. A background job first reads the log while the current run stays as it is,
// so cancelling, a read problem or a refusal to give up heard lines returns false with nothing
// replaced. Only then is listening abandoned, the paste box emptied and the new run adopted.
bool MainWindow::LoadLogFile(const QString& path) {
    const std::unique_ptr<LogLoad> load = m_session.StartLogLoad(path);
    std::optional<FileProblem> logProblem;
    {
        const BusyPointer busy(this);
        if (!WaitForJob(this, load->Job(), tr("Reading %1").arg(QDir::toNativeSeparators(path)),
                        m_progressDelay)) {
            return false;
        }
        // Still inside the busy block, since this belongs to the loading; the message about a
        // problem waits until the pointer is normal again.
        logProblem = m_session.FinishLogLoad(*load);
    }
    if (logProblem) {
        ShowFileProblem("LogProblem", tr("Open"),
                        tr("The log %1 could not be read:\n%2")
                            .arg(QDir::toNativeSeparators(logProblem->path), logProblem->reason));
        return false;
    }
    // Asked only once the log has proved readable, so that nobody gives up heard lines for a file
    // that cannot be opened.
    if (!MayLetHeardLinesGo()) {
        return false;
    }
    // From here on the old state is given up, and no step below returns early.
    m_listening->Abandon();
    m_timesBeforeReplace.reset();
    // Emptying the box runs a paste decode run of its own when it held text.
    m_pasteBox->setPlainText(QString());
    RememberLog(path);
    // Has to come after the box is emptied: the decode run which that sets off would otherwise
    // replace the log's frames with those of an empty box.
    ShowChange(m_session.AdoptLogLoad(*load));
    return true;
}

void MainWindow::ShowChange(const SessionChange& change) {
    if (change.framesChanged) {
        RefreshAfterDecode();
    }
    // Three cases: no notice leaves the present message standing, an empty one clears it, and any
    // other text replaces it.
    if (change.statusNotice) {
        if (change.statusNotice->isEmpty()) {
            statusBar()->clearMessage();
        } else {
            statusBar()->showMessage(*change.statusNotice);
        }
    }
}

// Brings the controls in line with a new set of frames. The scroll position is kept where the new
// range allows it, while the chart goes back to item 1.
void MainWindow::RefreshAfterDecode() {
    const FrameStore& store = m_session.Store();
    m_scrollBar->setEnabled(true);
    unsetCursor();
    // Shows the new count even when the position stays the same. Going from frame 12 to a run of 5
    // frames, this writes "#12 / 5", and the change handling of SetMaximum below then corrects it
    // to "#5 / 5".
    ShowCounter(m_scrollBar->Position());
    // Moves a position beyond the new range into it, with the scroll bar's change handling.
    m_scrollBar->SetMaximum(store.FrameCount());
    // Called directly, because a position that did not change sends no signal although the frame
    // behind it is a new one.
    ApplyReadout(ShowFrame(store, m_scrollBar->Position(), QLocale()));
    // Selecting runs SelectItem(1) only when another item was selected.
    Row(1).option->Select();
    // Needed when item 1 was already selected, as Select then does nothing and the chart would
    // still show the previous run.
    ApplyChart(ChartItem(store, 1));
    m_exportAction->setEnabled(store.FrameCount() > 0);
    // Comes after SetMaximum, so that the marks are given a position already moved into the new
    // range.
    m_pasteMarks->Refresh(m_scrollBar->Position());
    RefreshFrameTable();
}

// The meeting point of frame navigation: scrolling, a click on a paste mark and a shortened range
// all end here, so counter, marks, readout and table follow one position.
void MainWindow::OnScrollPositionChanged(int position) {
    ShowCounter(position);
    m_pasteMarks->Refresh(position);
    // Frames count from 1. At position 0 only the counter and the marks are updated, and the
    // readout keeps its last values.
    if (position > 0) {
        ApplyReadout(ShowFrame(m_session.Store(), position, QLocale()));
        // The table may not have been opened, in which case there is no row to select.
        if (m_frameTable != nullptr) {
            m_frameTable->SelectFrame(position);
        }
    }
}

void MainWindow::SelectItem(int item) {
    // Resets all rows first, so the previously selected item need not be remembered.
    for (ItemRow& row : m_rows) {
        SetReadableBackground(row.value, QPalette::Base, ValueBackground);
    }
    SetReadableBackground(Row(item).value, QPalette::Base, SelectedValueBackground);
    // The buttons lie in two group boxes, and Qt's grouping would leave the selected button
    // of the other box set.
    for (int other = 1; other <= ItemCount; ++other) {
        if (other != item) {
            Row(other).option->Unselect();
        }
    }
    // Charts the frames already decoded; choosing an item starts no new decode.
    ApplyChart(ChartItem(m_session.Store(), item));
}

void MainWindow::ShowCounter(int position) {
    m_counter->setText(
        QStringLiteral("#%1 / %2").arg(position).arg(m_session.Store().FrameCount()));
}

void MainWindow::ApplyReadout(const std::optional<FrameReadout>& readout) {
    // With no readout the boxes keep the values of the frame shown before.
    if (!readout) {
        return;
    }
    for (int item = 1; item <= ItemCount; ++item) {
        // Items count from 1 and the array from 0, so item 1 reads entry 0.
        const std::optional<QString>& text =
            readout->valueTexts[static_cast<std::size_t>(item - 1)];
        // An item for which the readout has no text keeps what its box already shows, so a box can
        // hold a value from an earlier frame.
        if (text) {
            Row(item).value->setText(*text);
        }
    }
    for (int item = 1; item <= AnalogItemCount; ++item) {
        Row(item).unit->setText(readout->unitTexts[static_cast<std::size_t>(item - 1)]);
    }
}

void MainWindow::ApplyChart(const ItemChart& chart) {
    m_chartBox->setTitle(chart.caption);
    m_chart->SetCaption(chart.caption);
    m_chart->SetImageNameSource(m_session.RunSource());
    // Without points only the caption and the proposed image name change; the curve and its
    // statistics stay as they were.
    if (chart.points) {
        m_chart->SetPoints(*chart.points, chart.unit, chart.wholeNumbers);
        m_chart->SetStatistics(StatisticsText(*chart.points, chart.unit, QLocale(), chart.hasMean));
        // Must follow SetPoints, because the chart ties the times it is given to its latest
        // points.
        ApplyRecordTimes();
    }
}

void MainWindow::ShowAboutWindow() {
    if (m_about == nullptr) {
        m_about = new AboutWindow(this);
        // The window destroys itself when closed, and the test above relies on m_about being null
        // again by the next call.
        m_about->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_about->show();
    // An About window that is already open may lie behind others, so it is brought to the front
    // and given the focus.
    m_about->raise();
    m_about->activateWindow();
}

}  // namespace kelma::ui
