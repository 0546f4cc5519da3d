// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one child program through posix_spawn, feeds its standard input through a pipe if asked,
// and collects its exit status. `m_pid` stays positive until the child has been waited for and
// `m_input` non-negative until the pipe is closed; both then return to -1, which turns later calls
// into no-ops or failures. A caller that feeds input writes, closes the input so that the program
// sees its end, and then waits.
extern char** environ;

namespace kelma::bench {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, bool withInput) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting the write end, which would hold its own input
    // open for good. The copy dup2 makes on standard input does not carry the flag.
    if (withInput && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        m_error = std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int status = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (withInput) {
        // With a reader left open here, writing to a program that has quit would fill the pipe and
        // block instead of failing.
        close(pipeEnds[0]);
        m_input = pipeEnds[1];
    }
    // posix_spawnp returns the error number itself and does not report through errno.
    if (status != 0) {
        m_pid = -1;
        m_error = arguments[0] + ": " + std::strerror(status);
        CloseInput();
    }
}

ChildProcess::~ChildProcess() {
    CloseInput();
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        Wait();
    }
}

bool ChildProcess::Write(std::string_view text) {
    // A program that has quit must not take the bench with it through SIGPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    while (!text.empty() && m_input >= 0) {
        const ssize_t written = write(m_input, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    std::signal(SIGPIPE, previous);
    // Empty text on a closed input is a failure too.
    return text.empty() && m_input >= 0;
}

void ChildProcess::CloseInput() {
    if (m_input >= 0) {
        close(m_input);
        m_input = -1;
    }
}

void ChildProcess::Interrupt() {
    if (m_pid > 0) {
        m_interrupted = true;
        kill(m_pid, SIGINT);
    }
}

int ChildProcess::Wait() {
    if (m_pid <= 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The system may reuse the number once the child is reaped, so no later signal may go to it.
    m_pid = -1;
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return m_interrupted && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT ? 0 : -1;
}

}  // namespace kelma::bench
