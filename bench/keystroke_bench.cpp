// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The time from one key press in the paste box to the end of its handling: the decode of the
// box, the readout and the chart; and, beside it, the time until the window is repainted.
// Also the time of pasting a large text, and the peak memory of the process (run one case
// per process, with --benchmark_filter, to read it per case).

#include "log_generator.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t TwentyMegabytesOfLines = 20'000'000 / 38;

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double PeakMemoryMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// The memory in use now: the peak also holds the copies of the text the benchmark made.
double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double residentPages = 0;
    statm >> pages >> residentPages;
    return residentPages * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

enum class Layout { Lines, OneLine };

QString BoxText(std::int64_t lineCount, Layout layout) {
    QString text = QString::fromStdString(kelma::bench::GenerateLog(lineCount, 3)).trimmed();
    if (layout == Layout::OneLine) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    }
    return text;
}

QPlainTextEdit* PasteBox(kelma::ui::MainWindow& window, bool wrapped) {
    auto* pasteBox = window.findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    pasteBox->setLineWrapMode(wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    return pasteBox;
}

/// Types a letter and takes it back, in turn, so the box keeps its size from key to key.
void TypeKeys(benchmark::State& state, kelma::ui::MainWindow& window, QPlainTextEdit* pasteBox,
              bool inFirstLine) {
    pasteBox->moveCursor(inFirstLine ? QTextCursor::Start : QTextCursor::End);
    pasteBox->setFocus();
    QCoreApplication::processEvents();

    bool typeLetter = true;
    std::vector<double> handlingSeconds;
    std::vector<double> withRepaintSeconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(pasteBox, typeLetter ? Qt::Key_A : Qt::Key_Backspace);
        const auto handled = std::chrono::steady_clock::now();
        // Qt repaints later, from the event loop, and folds the repaints of fast typing.
        QCoreApplication::processEvents();
        const auto repainted = std::chrono::steady_clock::now();
        const std::chrono::duration<double> handling = handled - start;
        const std::chrono::duration<double> withRepaint = repainted - start;
        state.SetIterationTime(withRepaint.count());
        handlingSeconds.push_back(handling.count());
        withRepaintSeconds.push_back(withRepaint.count());
        typeLetter = !typeLetter;
    }
    state.counters["median_ms"] = Median(handlingSeconds) * 1e3;
    state.counters["with_repaint_median_ms"] = Median(withRepaintSeconds) * 1e3;
    state.counters["with_repaint_max_ms"] =
        *std::max_element(withRepaintSeconds.begin(), withRepaintSeconds.end()) * 1e3;
    state.counters["frames"] = window.Store().FrameCount();
    state.counters["peak_rss_mb"] = PeakMemoryMegabytes();
    state.counters["rss_mb"] = ResidentMegabytes();
}

// Arguments: the lines in the box, where the keys go, and whether the box wraps its lines.
// At the end of the box (0) they touch no kept frame once the store is full; in the first
// line (1) every key changes the frames, so the readout and chart are redrawn each time.
void KeystrokeInPasteBox(benchmark::State& state) {
    kelma::ui::MainWindow window;
    window.show();
    QPlainTextEdit* pasteBox = PasteBox(window, state.range(2) != 0);
    pasteBox->setPlainText(BoxText(state.range(0), Layout::Lines));
    TypeKeys(state, window, pasteBox, state.range(1) != 0);
}
BENCHMARK(KeystrokeInPasteBox)
    ->ArgsProduct({{100, 1'000, 100'000}, {0, 1}, {0, 1}})
    ->ArgNames({"lines", "in_first_line", "wrapped"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// About 20 MB in the box, as normal lines (0) or as one single line (1).
void KeystrokeInTwentyMegabytes(benchmark::State& state) {
    kelma::ui::MainWindow window;
    window.show();
    QPlainTextEdit* pasteBox = PasteBox(window, state.range(2) != 0);
    const bool oneLine = state.range(0) != 0;
    const QString text = BoxText(TwentyMegabytesOfLines, oneLine ? Layout::OneLine : Layout::Lines);
    if (oneLine) {
        // Pasted, as a user gets it there: setting it by code lays the line out whole once.
        QApplication::clipboard()->setText(text);
        pasteBox->setFocus();
        QTest::keyClick(pasteBox, Qt::Key_V, Qt::ControlModifier);
        QApplication::clipboard()->clear();
    } else {
        pasteBox->setPlainText(text);
    }
    TypeKeys(state, window, pasteBox, state.range(1) != 0);
}
BENCHMARK(KeystrokeInTwentyMegabytes)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"one_line", "in_first_line", "wrapped"})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Ctrl+V of a text into the empty box, until the window is repainted: 100,000 lines (0),
// 20 MB of lines (1) or one 20 MB line (2).
void PasteIntoEmptyBox(benchmark::State& state) {
    kelma::ui::MainWindow window;
    window.show();
    QPlainTextEdit* pasteBox = PasteBox(window, state.range(1) != 0);
    const std::int64_t kind = state.range(0);
    QApplication::clipboard()->setText(BoxText(kind == 0 ? 100'000 : TwentyMegabytesOfLines,
                                               kind == 2 ? Layout::OneLine : Layout::Lines));
    pasteBox->setFocus();
    std::vector<double> handlingSeconds;
    std::vector<double> withRepaintSeconds;
    for (auto _ : state) {
        pasteBox->clear();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(pasteBox, Qt::Key_V, Qt::ControlModifier);
        const auto handled = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        const auto repainted = std::chrono::steady_clock::now();
        const std::chrono::duration<double> handling = handled - start;
        const std::chrono::duration<double> withRepaint = repainted - start;
        state.SetIterationTime(withRepaint.count());
        handlingSeconds.push_back(handling.count());
        withRepaintSeconds.push_back(withRepaint.count());
    }
    state.counters["median_ms"] = Median(handlingSeconds) * 1e3;
    state.counters["with_repaint_median_ms"] = Median(withRepaintSeconds) * 1e3;
    state.counters["frames"] = window.Store().FrameCount();
    state.counters["peak_rss_mb"] = PeakMemoryMegabytes();
    state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(PasteIntoEmptyBox)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"text", "wrapped"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
