// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Runs the kelma4-decode program and acts on it while it runs: a signal to stop it, an input
// rewritten under it.

#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Program = KELMA_DECODE_PROGRAM;

using kelma::test::ReadFile;

/// The program started in `workDir` with `arguments`, its standard output and standard
/// error in files, with SIGINT and SIGTERM as a terminal's shell would leave them.
class RunningProgram {
  public:
    RunningProgram(const std::vector<std::string>& arguments, const fs::path& workDir,
                   const fs::path& out, const fs::path& err) {
        std::vector<std::string> words{Program.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe between fork and exec in a threaded process.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::chdir(workDir.c_str()) != 0 || outFd < 0 || errFd < 0 ||
                ::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0) {
                ::_exit(127);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }

    bool Started() const { return m_pid > 0; }

    /// Whether it has ended, without waiting.
    bool Ended() {
        if (!m_ended && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_ended = true;
        }
        return m_ended;
    }

    void Send(int signal) const { ::kill(m_pid, signal); }

    /// Its status as `waitpid` gives it, once it has ended.
    int Wait() {
        while (!m_ended && ::waitpid(m_pid, &m_status, 0) != m_pid && errno == EINTR) {
        }
        m_ended = true;
        return m_status;
    }

  private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

/// Waits, without a fixed sleep, until `done()` holds or the program has ended; returns
/// whether `done()` held.
template <typename Done>
bool WaitWhileRunning(RunningProgram& program, Done&& done) {
    while (!done()) {
        if (program.Ended()) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::uint64_t FileSize(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

/// Beacon lines, a few bytes short of `bytes`, no two alike in the payloads around them.
std::string BeaconLog(std::size_t bytes, int seed) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string log;
    for (int line = 0; log.size() + 64 < bytes; ++line) {
        const int value = line * 7 + seed;
        log += "QX7KVN KELMA ";
        log += Hex[(value >> 4) & 0xF];
        log += Hex[value & 0xF];
        log += ' ';
        log += Hex[(value >> 8) & 0xF];
        log += Hex[(value >> 12) & 0xF];
        log += " 1E 20 90 88 80 70 9 5 A 3 A\n";
        if (line % 5 == 0) {
            log += "vvv de QX7KVN\n";
        }
    }
    return log;
}

class RunningDecoder : public kelma::test::ProgramTest {
  protected:
    RunningDecoder() : ProgramTest(Program, "kelma4-running-") {}

    /// What the program writes, uninterrupted and on one job, as far as its first `bytes`.
    std::string FirstBytesOfOneJob(const std::string& files, std::size_t bytes) const {
        const fs::path out = m_dir / "reference";
        const std::string command = "cd '" + m_dir.string() + "' && '" + Program.string() +
                                    "' -j1 " + files + " | head -c " + std::to_string(bytes) +
                                    " >'" + out.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return ReadFile(out);
    }
    std::size_t BytesOfOneJob(const std::string& files) const {
        const fs::path out = m_dir / "count";
        const std::string command = "cd '" + m_dir.string() + "' && '" + Program.string() +
                                    "' -j1 " + files + " | wc -c >'" + out.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return std::stoull(ReadFile(out));
    }
};

struct InterruptCase {
    const char* name;
    int signal;
    std::string told;  ///< on standard error
    friend void PrintTo(const InterruptCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class InterruptedDecoder : public RunningDecoder,
                           public testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedDecoder, LeavesTheWholeRecordsInOrderAndEndsByTheSignal) {
    // Eight inputs on four jobs into a file: the records of later inputs go to their places
    // while earlier ones are still being written. Each attempt's inputs are twice as large
    // as the last, until the signal comes before the run is over.
    constexpr int Inputs = 8;
    std::vector<std::string> files;
    std::string names;
    for (int i = 0; i < Inputs; ++i) {
        files.push_back("pass" + std::to_string(i) + ".log");
        names += " " + files.back();
    }
    const fs::path out = m_dir / "out.csv";
    const fs::path err = m_dir / "err";
    std::vector<std::string> arguments{"-j4"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    bool landed = false;
    for (std::size_t bytes = 2 << 20; !landed && bytes <= (16u << 20); bytes *= 2) {
        for (int i = 0; i < Inputs; ++i) {
            std::ofstream(m_dir / files[static_cast<std::size_t>(i)], std::ios::binary)
                << BeaconLog(bytes, i);
        }
        RunningProgram program(arguments, m_dir, out, err);
        ASSERT_TRUE(program.Started());
        // The output grows once the run has started writing records.
        if (!WaitWhileRunning(program, [&] { return FileSize(out) > (1u << 20); })) {
            continue;
        }
        program.Send(GetParam().signal);
        const int status = program.Wait();
        const std::string records = ReadFile(out);
        if ((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
            records.size() == BytesOfOneJob(names)) {
            continue;  // over before the signal came
        }
        landed = true;
        // As a shell sees cat end by the signal: status 130 or 143.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
        EXPECT_NE(ReadFile(err).find(GetParam().told), std::string::npos) << ReadFile(err);
        EXPECT_EQ(records.find('\0'), std::string::npos) << "a gap never written";
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back(), '\n') << "a record cut short";
        EXPECT_TRUE(records == FirstBytesOfOneJob(names, records.size()))
            << "not the records of one job's run, in order, up to byte " << records.size();
    }
    EXPECT_TRUE(landed) << "every run was over before the signal";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedDecoder,
    testing::Values(
        InterruptCase{"Terminate", SIGTERM, "kelma4-decode: interrupted by SIGTERM; the output"},
        InterruptCase{"Interrupt", SIGINT, "kelma4-decode: interrupted by SIGINT; the output"}),
    [](const auto& info) { return std::string(info.param.name); });

/// How the test changes an input while the program has it.
enum class Change { ShrunkInPlace, ReplacedUnderItsName };

/// Puts `shorter` where `path` was, in one of the ways a log can change under a reader.
void ChangeFile(const fs::path& path, const std::string& shorter, Change change) {
    if (change == Change::ShrunkInPlace) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << shorter;
        return;
    }
    const fs::path fresh = path.string() + ".new";
    std::ofstream(fresh, std::ios::binary) << shorter;
    fs::rename(fresh, path);
}

/// Opens the named pipe `path` for writing once the program reads it, or returns -1 if the
/// program ended first.
int OpenOnceRead(RunningProgram& program, const fs::path& path) {
    int fd = -1;
    WaitWhileRunning(program, [&] {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0;  // ENXIO while nobody reads it
    });
    return fd;
}

struct ChangedInputCase {
    const char* name;
    std::string option;
    int gates;  ///< named pipes before the input, one per job, so that it is read after them
    Change change;
    friend void PrintTo(const ChangedInputCase& testCase, std::ostream* out) {
        *out << testCase.name;
    }
};

class ChangedInput : public RunningDecoder, public testing::WithParamInterface<ChangedInputCase> {};

TEST_P(ChangedInput, IsNamedAndFailsTheRun) {
    // The run has looked at its inputs once the first pipe is being read; the input is
    // changed then, and read only after the pipe is done.
    const std::string line = "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\n";
    std::vector<std::string> arguments{GetParam().option};
    for (int i = 0; i < GetParam().gates; ++i) {
        const std::string gate = "gate" + std::to_string(i);
        ASSERT_EQ(::mkfifo((m_dir / gate).c_str(), 0600), 0);
        arguments.push_back(gate);
    }
    arguments.emplace_back("pass.log");
    std::ofstream(m_dir / "pass.log", std::ios::binary) << BeaconLog(1 << 20, 0);
    const std::string shorter = BeaconLog(1 << 19, 99);
    RunningProgram program(arguments, m_dir, m_dir / "out.csv", m_dir / "err");
    ASSERT_TRUE(program.Started());
    for (int i = 0; i < GetParam().gates; ++i) {
        const int gate = OpenOnceRead(program, m_dir / arguments[static_cast<std::size_t>(i + 1)]);
        ASSERT_GE(gate, 0) << "the program ended before reading its input: "
                           << ReadFile(m_dir / "err");
        if (i == 0) {
            ChangeFile(m_dir / "pass.log", shorter, GetParam().change);
        }
        ASSERT_EQ(::write(gate, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(gate);
    }
    const int status = program.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(
        ReadFile(m_dir / "err")
            .find("kelma4-decode: cannot read 'pass.log': the file changed while it was read\n"),
        std::string::npos)
        << ReadFile(m_dir / "err");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedInput,
    testing::Values(ChangedInputCase{"OneJob", "-j1", 1, Change::ShrunkInPlace},
                    ChangedInputCase{"ThreeJobs", "-j3", 3, Change::ReplacedUnderItsName},
                    ChangedInputCase{"Rejects", "--rejects", 1, Change::ShrunkInPlace}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunningDecoder, AFileCutIntoPiecesThatShrinksWhileReadIsNamed) {
    // Large enough to be cut into pieces on eight jobs, written in place; shrunk once the
    // run has begun to write. Each attempt's file is twice as large as the last, until the
    // change comes before the run is over.
    const fs::path log = m_dir / "pass.log";
    const fs::path out = m_dir / "out.csv";
    const fs::path err = m_dir / "err";
    bool noticed = false;
    for (std::size_t bytes = 48u << 20; !noticed && bytes <= (192u << 20); bytes *= 2) {
        std::ofstream(log, std::ios::binary) << BeaconLog(bytes, 0);
        const std::string shorter = BeaconLog(bytes / 2, 99);
        RunningProgram program({"-j8", "pass.log"}, m_dir, out, err);
        ASSERT_TRUE(program.Started());
        if (!WaitWhileRunning(program, [&] { return FileSize(out) > 0; })) {
            continue;
        }
        ChangeFile(log, shorter, Change::ShrunkInPlace);
        const int status = program.Wait();
        // Status 0 only if the whole file had been read before it shrank.
        noticed = !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (noticed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            EXPECT_EQ(ReadFile(err),
                      "kelma4-decode: cannot read 'pass.log': the file changed while it was "
                      "read\n");
        }
    }
    EXPECT_TRUE(noticed) << "never noticed that the file changed";
}

}  // namespace
