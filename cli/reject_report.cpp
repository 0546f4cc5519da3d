// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "reject_report.h"

#include "decoder/line_diagnosis.h"
#include "export/file_name_text.h"
#include "export/frame_export.h"

namespace kelma::cli {

std::string RejectMessage(std::string_view name, std::int64_t number, std::u16string_view line) {
    const LineDiagnosis diagnosis = DiagnoseBeaconLine(line);
    if (!LooksLikeDamagedBeaconLine(diagnosis)) {
        return {};
    }
    std::string text;
    AppendUtf8(text, LineReason(diagnosis));
    for (const NearestReading& reading : diagnosis.readings) {
        text += "; nearest reading, ";
        AppendUtf8(text, ReadingText(reading));
    }
    // The reason quotes characters of the line, which may be anything a log holds.
    return TerminalText(name) + ":" + std::to_string(number) + ": " + TerminalText(text) + "\n";
}

}  // namespace kelma::cli
