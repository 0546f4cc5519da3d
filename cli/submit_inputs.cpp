// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "submit_inputs.h"

#include "audio/recording_start.h"
#include "export/file_name_text.h"

#include <sys/stat.h>

namespace kelma::cli {

// Checks the files in order and returns the refusal for the first that cannot be shared, so one
// such file is enough. Nothing is decoded: the input's kind and its start decide.
std::string WhyFramesCannotBeShared(const std::vector<std::string>& files, InputKind kind,
                                    std::optional<audio::UnixMilliseconds> start) {
    for (const std::string& file : files) {
        struct stat status {};
        // Standard input is never passed to `stat`, which would look for a file named `-`.
        if (file != "-" && stat(file.c_str(), &status) != 0) {
            continue;
        }
        std::string refusal = "cannot share the frames of ";
        if (file == "-") {
            refusal += "standard input";
        } else {
            refusal.append("'").append(TerminalText(file)).append("'");
        }
        // Tested before the start, so a text log is refused even when `start` is given.
        if (!IsRecording(file, kind)) {
            return refusal.append(
                ": a text log's frames have no UTC time; share the recording it came from");
        }
        // A given `start` serves every file, without asking for the file's own.
        if (!start && !audio::RecordingStart(file)) {
            return refusal.append(
                ": its start is not known; give --start, or a name with its "
                "UTC start (..._2026-03-01T12-00-00.ogg)");
        }
    }
    return {};
}

}  // namespace kelma::cli
