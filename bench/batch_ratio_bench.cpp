// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// batch_ratio_bench LOG [FILES] [RUNS]: the batch decoder's speed as ratios to `cat` on the
// same machine in the same minute, so that the figures hold wherever they are taken. Runs
// are interleaved and the medians compared: other work on the machine hits every candidate
// alike. FILES copies of LOG (default: the number of processors) measure the jobs.

#include "loginput/fast_log_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// Runs `copies` instances of `arguments` side by side, each with standard output on
/// `outputPath`; returns the wall-clock seconds until the last has ended.
double RunSideBySide(const std::vector<std::string>& arguments, unsigned copies,
                     const std::string& outputPath) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids(copies);
    for (pid_t& pid : pids) {
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            std::perror(argv[0]);
            std::exit(1);
        }
    }
    bool failed = false;
    for (const pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return seconds;
}

/// Runs `arguments` with standard output on `outputPath`; returns the wall-clock seconds.
double RunProgram(const std::vector<std::string>& arguments, const std::string& outputPath) {
    return RunSideBySide(arguments, 1, outputPath);
}

double TimeInProcess(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// What `cat` costs at the least for a program that looks at every line: line ends found
/// with memchr, nothing else.
void MemchrLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> block(1 << 20);
    std::size_t lines = 0;
    for (ssize_t count; (count = ::read(fd, block.data(), block.size())) > 0;) {
        for (const char* at = block.data();
             (at = static_cast<const char*>(std::memchr(at, '\n', block.data() + count - at))) !=
             nullptr;
             ++at) {
            ++lines;
        }
    }
    ::close(fd);
    if (lines == 0) {
        std::fputs("no lines\n", stderr);
    }
}

/// Decoding alone: every payload found and its fields read, nothing written.
void DecodeOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t payloads = 0;
    kelma::FastLogReader reader(
        [&payloads](std::span<const kelma::FoundPayload> batch) { payloads += batch.size(); });
    for (ssize_t count;
         (count = ::read(fd, reader.FreeSpace(), kelma::FastLogReader::BlockSize)) > 0;) {
        reader.Commit(static_cast<std::size_t>(count));
    }
    reader.Finish();
    ::close(fd);
    if (payloads == 0) {
        std::fputs("no payloads\n", stderr);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: batch_ratio_bench LOG [FILES] [RUNS]\n", stderr);
        return 2;
    }
    const std::string log = argv[1];
    const unsigned files = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2]))
                                    : std::max(1u, std::thread::hardware_concurrency());
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    const fs::path decoder = fs::canonical("/proc/self/exe").parent_path() / "kelma4-decode";
    const fs::path work =
        fs::temp_directory_path() / ("kelma4-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string csvFile = (work / "out.csv").string();
    const std::string copyFile = (work / "copy").string();
    const double logBytes = static_cast<double>(fs::file_size(log));

    // The same bytes the decoder writes, for cat to write to disk.
    RunProgram({decoder.string(), "-j1", log}, csvFile);
    const double csvBytes = static_cast<double>(fs::file_size(csvFile));

    const std::string jobs = "-j" + std::to_string(files);
    const std::vector<std::string> manyLogs(files, log);
    std::vector<std::string> allJobsMany = {decoder.string(), jobs};
    allJobsMany.insert(allJobsMany.end(), manyLogs.begin(), manyLogs.end());

    // Three phases, each interleaved within itself: one core, the disk, every core. Mixed,
    // the kernel's writing back of the last run to disk and the heat of the last run on every
    // core would fall on whichever single-core run came next.
    std::map<std::string, std::vector<double>> seconds;
    for (int run = 0; run < runs; ++run) {
        seconds["cat"].push_back(RunProgram({"cat", log}, "/dev/null"));
        seconds["memchr"].push_back(TimeInProcess([&] { MemchrLines(log); }));
        seconds["decode"].push_back(TimeInProcess([&] { DecodeOnly(log); }));
        seconds["csv"].push_back(RunProgram({decoder.string(), "-j1", log}, "/dev/null"));
        seconds["jsonl"].push_back(
            RunProgram({decoder.string(), "-j1", "--format", "jsonl", log}, "/dev/null"));
    }
    for (int run = 0; run < runs; ++run) {
        seconds["cat to disk"].push_back(RunProgram({"cat", csvFile}, copyFile));
        seconds["csv to disk"].push_back(RunProgram({decoder.string(), "-j1", log}, copyFile));
        seconds["csv to disk, all jobs"].push_back(
            RunProgram({decoder.string(), jobs, log}, copyFile));
    }
    fs::remove_all(work);
    ::sync();
    for (int run = 0; run < runs; ++run) {
        seconds["one big file, all jobs"].push_back(
            RunProgram({decoder.string(), jobs, log}, "/dev/null"));
        seconds["files, all jobs"].push_back(RunProgram(allJobsMany, "/dev/null"));
        seconds["one-job runs side by side"].push_back(
            RunSideBySide({decoder.string(), "-j1", log}, files, "/dev/null"));
    }

    const auto median = [&](const char* name) { return Median(seconds[name]); };
    const auto rate = [&](const char* name) { return logBytes / median(name) / 1e6; };
    std::printf("log %.0f MB, CSV %.0f MB, medians of %d interleaved runs\n", logBytes / 1e6,
                csvBytes / 1e6, runs);
    std::printf("%-28s %8.3f s %8.0f MB/s\n", "cat", median("cat"), rate("cat"));
    std::printf("%-28s %8.3f s %8.0f MB/s  %5.1f x cat\n", "memchr line loop", median("memchr"),
                rate("memchr"), median("memchr") / median("cat"));
    for (const char* name : {"decode", "csv", "jsonl"}) {
        std::printf("%-28s %8.3f s %8.0f MB/s  %5.1f x cat  %5.2f x memchr\n", name, median(name),
                    rate(name), median(name) / median("cat"), median(name) / median("memchr"));
    }
    std::printf("%-28s %8.3f s  CSV to disk / cat writing the same bytes: %.2f\n", "csv to disk",
                median("csv to disk"), median("csv to disk") / median("cat to disk"));
    std::printf("%-28s %8.3f s  CSV to disk / cat writing the same bytes: %.2f\n",
                "csv to disk, all jobs", median("csv to disk, all jobs"),
                median("csv to disk, all jobs") / median("cat to disk"));
    std::printf("%-28s %8.3f s  %5.1f x one job\n", "one big file, all jobs",
                median("one big file, all jobs"), median("csv") / median("one big file, all jobs"));
    std::printf("%-28s %8.3f s  throughput %.1f x one file's on one job, %u files\n",
                "files, all jobs", median("files, all jobs"),
                files * median("csv") / median("files, all jobs"), files);
    // What the machine allows: as many separate one-job runs at once, sharing nothing.
    std::printf("%-28s %8.3f s  throughput %.1f x one file's on one job, %u runs\n",
                "one-job runs side by side", median("one-job runs side by side"),
                files * median("csv") / median("one-job runs side by side"), files);
    return 0;
}
