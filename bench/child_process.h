// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kelma::bench {

/// A program run with an argument vector, never through a shell, its output thrown away.
/// A process still running when its object goes is killed.
class ChildProcess {
  public:
    /// Starts `arguments[0]`, found on PATH; with `withInput`, its standard input is a pipe
    /// written through `Write`. `Error()` says why it did not start.
    ChildProcess(const std::vector<std::string>& arguments, bool withInput);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    const std::string& Error() const { return m_error; }

    bool Write(std::string_view text);
    void CloseInput();
    /// Asks the program to stop as Ctrl+C does, so that it can finish its output.
    void Interrupt();
    /// Waits for the end; returns the exit status, or -1 when it was killed by a signal
    /// other than an interrupt it was sent.
    int Wait();

  private:
    pid_t m_pid = -1;
    int m_input = -1;
    bool m_interrupted = false;
    std::string m_error;
};

}  // namespace kelma::bench
