// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace kelma::cli {

/// While it watches, SIGINT and SIGTERM do not end the process where it stands: a thread of
/// its own takes the first of them and calls `onInterrupt`, so that the run can stop its
/// writers and leave whole records behind, and only then end by that signal, as it would
/// have ended without the watch. A signal the process ignores when the watch begins (a
/// background job's SIGINT) stays ignored.
///
/// Must be made while the calling thread is the run's only one: the threads started after
/// it inherit the signals' blocking, and a thread that did not would die by them.
class InterruptWatch {
  public:
    explicit InterruptWatch(std::function<void()> onInterrupt);
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    ~InterruptWatch() { Stop(); }

    /// The signal taken, or 0.
    int Signal() const { return m_signal; }

    /// Says on standard error that the run was interrupted, then ends the process by the
    /// signal taken, so that its parent sees it so (a shell reports status 130 or 143).
    [[noreturn]] void EndBySignal() const;

    /// Stops watching, once the run is over: a signal taken meanwhile ends the process as
    /// `EndBySignal` does, and one that comes later has its usual effect.
    void Finish();

  private:
    void Watch();
    void Stop();

    std::function<void()> m_onInterrupt;
    sigset_t m_watched{};
    sigset_t m_maskBefore{};
    int m_signalFd = -1;
    int m_wakeFd = -1;  ///< tells the thread to end
    std::atomic<int> m_signal{0};
    std::thread m_thread;
};

}  // namespace kelma::cli
