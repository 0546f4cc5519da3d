// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// kelma4-decode: every payload of every beacon log given, as CSV or JSON Lines on standard
// output, for stations that keep their passes in a spreadsheet or a database.

#include "command_line.h"
#include "sharing_module.h"

int main(int argc, char** argv) {
#ifdef KELMA_SHARING_MODULE
    return kelma::cli::RunCommandLine(argc, argv,
                                      kelma::cli::SharingModuleMaker(KELMA_SHARING_MODULE));
#else
    return kelma::cli::RunCommandLine(argc, argv);
#endif
}
