// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The time from one key press in the paste box to the end of its handling: the decode of the
// whole box, the readout and the chart; and, beside it, the time until the window is repainted.

#include "log_generator.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Arguments: the lines in the box, and where the keys go. At the end of the box (0) they
// touch no kept frame once the store is full; in the first line (1) every key changes the
// frames, so the readout and chart are redrawn each time.
void KeystrokeInPasteBox(benchmark::State& state) {
    kelma::ui::MainWindow window;
    window.show();
    auto* pasteBox = window.findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    pasteBox->setPlainText(
        QString::fromStdString(kelma::bench::GenerateLog(state.range(0), 3)).trimmed());
    pasteBox->moveCursor(state.range(1) == 0 ? QTextCursor::End : QTextCursor::Start);
    pasteBox->setFocus();
    QCoreApplication::processEvents();

    // Typing a letter and taking it back keeps the box the same size from one key to the next.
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
        state.SetIterationTime(handling.count());
        handlingSeconds.push_back(handling.count());
        withRepaintSeconds.push_back(withRepaint.count());
        typeLetter = !typeLetter;
    }
    state.counters["median_ms"] = Median(handlingSeconds) * 1e3;
    state.counters["with_repaint_median_ms"] = Median(withRepaintSeconds) * 1e3;
    state.counters["frames"] = window.Store().FrameCount();
}
BENCHMARK(KeystrokeInPasteBox)
    ->ArgsProduct({{100, 1'000, 100'000}, {0, 1}})
    ->ArgNames({"lines", "in_first_line"})
    ->UseManualTime()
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
