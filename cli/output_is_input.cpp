// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "output_is_input.h"

#include "export/file_name_text.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace kelma::cli {

bool ReportInputsThatAreTheOutput(const std::vector<std::string>& files, int outputFd) {
    struct stat output {};
    // Only a regular file: /dev/null, a terminal or a pipe may well be an input too.
    if (fstat(outputFd, &output) != 0 || !S_ISREG(output.st_mode)) {
        return false;
    }
    bool found = false;
    for (const std::string& file : files) {
        struct stat input {};
        const int status = file == "-" ? fstat(STDIN_FILENO, &input) : stat(file.c_str(), &input);
        if (status == 0 && input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
            std::fprintf(stderr, "kelma4-decode: %s: input file is output file\n",
                         TerminalText(file).c_str());
            found = true;
        }
    }
    return found;
}

}  // namespace kelma::cli
