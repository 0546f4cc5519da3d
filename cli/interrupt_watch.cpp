// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "interrupt_watch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace kelma::cli {

namespace {

constexpr int WatchedSignals[] = {SIGINT, SIGTERM};

const char* SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

/// `fd`, moved above the three standard ones: with standard output closed, the lowest free
/// descriptor is 1, and records written there must fail, not go into the watch.
int AboveStandardStreams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt)) {
    // A blocked signal is queued even where it would be ignored, so the ignored ones are
    // left alone.
    sigemptyset(&m_watched);
    for (const int signal : WatchedSignals) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
            sigaddset(&m_watched, signal);
        }
    }
    if (sigisemptyset(&m_watched) == 1) {
        return;
    }
    pthread_sigmask(SIG_BLOCK, &m_watched, &m_maskBefore);
    m_signalFd = AboveStandardStreams(signalfd(-1, &m_watched, SFD_CLOEXEC));
    m_wakeFd = AboveStandardStreams(eventfd(0, EFD_CLOEXEC));
    if (m_signalFd < 0 || m_wakeFd < 0) {
        // Out of descriptors: the signals keep their usual effect.
        Stop();
        return;
    }
    m_thread = std::thread([this] { Watch(); });
}

void InterruptWatch::Watch() {
    pollfd waits[2] = {{m_signalFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) {
            continue;  // EINTR, from a stop and continue
        }
        if ((waits[1].revents & POLLIN) != 0) {
            return;
        }
        signalfd_siginfo info{};
        if ((waits[0].revents & POLLIN) != 0 &&
            ::read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            m_signal = static_cast<int>(info.ssi_signo);
            m_onInterrupt();
            // Later signals stay pending until the process ends by the first.
            return;
        }
    }
}

void InterruptWatch::Stop() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t woken = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    for (int* fd : {&m_signalFd, &m_wakeFd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    if (sigisemptyset(&m_watched) != 1) {
        sigemptyset(&m_watched);
        pthread_sigmask(SIG_SETMASK, &m_maskBefore, nullptr);
    }
}

void InterruptWatch::Finish() {
    Stop();
    if (m_signal != 0) {
        EndBySignal();
    }
}

void InterruptWatch::EndBySignal() const {
    const int signal = m_signal;
    std::fprintf(stderr,
                 "kelma4-decode: interrupted by %s; the output ends with the last whole record\n",
                 SignalName(signal));
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // not reached: the signal's usual action ends the process
}

}  // namespace kelma::cli
