// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decode_run.h"

#include "batch_decoder.h"
#include "export/file_name_text.h"
#include "log_decoding.h"
#include "output_stream.h"
#include "progress_meter.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelma::cli {

namespace {

/// Chunks a worker may have ready ahead of the writer: with the one it fills and the one
/// being written, a worker holds about 5 MB of records and 1 MB of log.
constexpr std::size_t ReadyChunks = 3;
/// A file is cut into pieces of no less than this, so that each piece's start-up is small
/// against its decoding.
constexpr std::uint64_t SmallestPiece = 16ULL << 20;

/// The chunks of one task, from its worker to the writer, in order; bounded, so that a
/// worker ahead of the writer waits instead of filling memory.
class TaskQueue final : public ChunkSink {
  public:
    explicit TaskQueue(const std::atomic<bool>& stop) : m_stop(stop) {}

    std::unique_ptr<OutputChunk> Take() override {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) {
            return std::make_unique<OutputChunk>();
        }
        auto chunk = std::move(m_spare.back());
        m_spare.pop_back();
        return chunk;
    }

    bool Give(std::unique_ptr<OutputChunk> chunk) override {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready.size() < ReadyChunks || m_stop; });
        if (m_stop) {
            return false;
        }
        m_ready.push_back(std::move(chunk));
        m_changed.notify_all();
        return true;
    }

    /// The worker is done with the task.
    void Finish() {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    /// The next chunk for the writer, or none once the task is finished and drained.
    std::unique_ptr<OutputChunk> Next() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
        if (m_ready.empty()) {
            return nullptr;
        }
        auto chunk = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return chunk;
    }

    void Recycle(std::unique_ptr<OutputChunk> chunk) {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(chunk));
    }

    /// Wakes a worker waiting for room after the run stopped.
    void Wake() {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

  private:
    const std::atomic<bool>& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<OutputChunk>> m_ready;
    std::vector<std::unique_ptr<OutputChunk>> m_spare;
    bool m_finished = false;
};

struct Input {
    std::string name;
    bool isStdin = false;
    std::optional<std::uint64_t> size;
    std::size_t firstTask = 0;
    std::size_t taskCount = 1;
    // The counts of the pieces of a cut file, each published by its worker.
    std::mutex countsMutex;
    std::condition_variable counted;
    std::vector<std::optional<PieceResult>> counts;
};

struct Task {
    explicit Task(const std::atomic<bool>& stop) : queue(stop) {}
    std::size_t input = 0;
    std::size_t pieceIndex = 0;
    InputPiece piece;
    TaskQueue queue;
    int openError = 0;
    PieceResult result;
};

std::optional<std::uint64_t> RegularFileSize(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

/// The offset just after the first line feed at or after `from`, or none.
std::optional<std::uint64_t> AfterLineFeed(int fd, std::uint64_t from, std::uint64_t size) {
    std::array<char, 1 << 16> block{};
    while (from < size) {
        const ssize_t count = ::pread(fd, block.data(), block.size(), static_cast<off_t>(from));
        if (count <= 0) {
            return std::nullopt;
        }
        const auto* lf = static_cast<const char*>(
            std::memchr(block.data(), '\n', static_cast<std::size_t>(count)));
        if (lf != nullptr) {
            return from + static_cast<std::uint64_t>(lf - block.data()) + 1;
        }
        from += static_cast<std::uint64_t>(count);
    }
    return std::nullopt;
}

/// Where to cut a file into up to `pieces` pieces, each starting after a line feed. Only
/// a log read on the fast path from its first byte is cut, so that every piece reads alike.
std::vector<std::uint64_t> PieceStarts(const std::string& path, std::size_t pieces) {
    std::vector<std::uint64_t> starts{0};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return starts;
    }
    const std::optional<std::uint64_t> size = RegularFileSize(fd);
    unsigned char first[3] = {};
    const bool readable = size && ::pread(fd, first, sizeof first, 0) == sizeof first;
    const bool fastFromStart =
        readable && ((first[0] != 0 && first[0] < 0x80) ||
                     (first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF));
    if (fastFromStart) {
        pieces = std::min<std::size_t>(pieces, static_cast<std::size_t>(*size / SmallestPiece));
        for (std::size_t i = 1; i < pieces; ++i) {
            const auto start = AfterLineFeed(fd, *size / pieces * i, *size);
            if (start && *start > starts.back() && *start < *size) {
                starts.push_back(*start);
            }
        }
    }
    ::close(fd);
    return starts;
}

class Run {
  public:
    Run(const RunOptions& options, std::FILE* output) : m_options(options), m_output(output) {}

    int Go();

  private:
    void Plan();
    void Work();
    void RunTask(Task& task);
    bool WaitForEarlierCounts(Input& input, Task& task);
    bool WriteTask(Task& task, ProgressMeter& progress);
    bool Write(const char* bytes, std::size_t count);
    int EndOnOutputFailure(int statusSoFar);
    void Stop();

    const RunOptions& m_options;
    std::FILE* m_output;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_nextTask{0};
    std::deque<Input> m_inputs;
    std::deque<Task> m_tasks;
    int m_writeError = 0;
};

void Run::Plan() {
    const std::size_t jobs = std::max(1u, m_options.jobs);
    // Cut files only where there are fewer inputs than jobs.
    const std::size_t piecesPerFile =
        m_options.files.size() >= jobs
            ? 1
            : (jobs + m_options.files.size() - 1) / m_options.files.size();
    for (const std::string& file : m_options.files) {
        Input& input = m_inputs.emplace_back();
        input.name = file;
        input.isStdin = file == "-";
        input.firstTask = m_tasks.size();
        const std::vector<std::uint64_t> starts = input.isStdin || piecesPerFile == 1
                                                      ? std::vector<std::uint64_t>{0}
                                                      : PieceStarts(file, piecesPerFile);
        input.taskCount = starts.size();
        input.counts.resize(starts.size());
        for (std::size_t i = 0; i < starts.size(); ++i) {
            Task& task = m_tasks.emplace_back(m_stop);
            task.input = m_inputs.size() - 1;
            task.pieceIndex = i;
            task.piece.offset = starts[i];
            task.piece.position.atStartOfLog = i == 0;
            if (starts.size() > 1) {
                task.piece.length =
                    (i + 1 < starts.size() ? starts[i + 1] : std::uint64_t{0}) - starts[i];
            }
        }
        if (starts.size() > 1) {
            // The last piece runs to the end of the file, whatever its size then.
            m_tasks.back().piece.length.reset();
        }
    }
}

void Run::Work() {
    for (std::size_t i = m_nextTask++; i < m_tasks.size() && !m_stop; i = m_nextTask++) {
        RunTask(m_tasks[i]);
    }
}

void Run::RunTask(Task& task) {
    Input& input = m_inputs[task.input];
    const int fd = input.isStdin ? STDIN_FILENO : ::open(input.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        task.openError = errno;
    } else {
        if (task.pieceIndex == 0) {
            input.size = RegularFileSize(fd);
        }
        if (task.piece.length && task.pieceIndex + 1 < input.taskCount) {
            // Not the last piece: count first, for the pieces after it to number on from.
            PieceResult counts = CountPiece(fd, task.piece);
            std::lock_guard lock(input.countsMutex);
            input.counts[task.pieceIndex] = counts;
            input.counted.notify_all();
        }
        if (task.pieceIndex == 0 || WaitForEarlierCounts(input, task)) {
            task.result = DecodePiece(fd, task.piece, input.name, m_options.format, task.queue);
        }
        if (!input.isStdin) {
            ::close(fd);
        }
    }
    task.queue.Finish();
}

bool Run::WaitForEarlierCounts(Input& input, Task& task) {
    std::unique_lock lock(input.countsMutex);
    input.counted.wait(lock, [&] {
        return m_stop ||
               std::all_of(input.counts.begin(),
                           input.counts.begin() + static_cast<std::ptrdiff_t>(task.pieceIndex),
                           [](const auto& counts) { return counts.has_value(); });
    });
    if (m_stop) {
        return false;
    }
    for (std::size_t i = 0; i < task.pieceIndex; ++i) {
        task.piece.position.firstLine += input.counts[i]->lines;
        task.piece.firstFrame += input.counts[i]->payloads;
    }
    return true;
}

bool Run::Write(const char* bytes, std::size_t count) {
    errno = 0;
    if (std::fwrite(bytes, 1, count, m_output) != count || std::fflush(m_output) != 0) {
        m_writeError = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool Run::WriteTask(Task& task, ProgressMeter& progress) {
    while (std::unique_ptr<OutputChunk> chunk = task.queue.Next()) {
        if (!Write(chunk->bytes.data(), chunk->used)) {
            return false;
        }
        progress.Update(chunk->inputBytesDone);
        task.queue.Recycle(std::move(chunk));
    }
    return true;
}

void Run::Stop() {
    m_stop = true;
    for (Task& task : m_tasks) {
        task.queue.Wake();
    }
    for (Input& input : m_inputs) {
        std::lock_guard lock(input.countsMutex);
        input.counted.notify_all();
    }
}

/// A reader that has gone (`kelma4-decode big.log | head -1`) wanted no more records: like
/// cat and grep, end without a word, keeping the status the run had so far. Anything else is
/// a fault the user must hear of.
int Run::EndOnOutputFailure(int statusSoFar) {
    if (m_writeError == EPIPE) {
        return statusSoFar;
    }
    std::fprintf(stderr, "kelma4-decode: cannot write output: %s\n", std::strerror(m_writeError));
    return ExitOutputFailed;
}

void ReportUnreadable(const std::string& file, int error) {
    std::fprintf(stderr, "kelma4-decode: cannot read '%s': %s\n", TerminalText(file).c_str(),
                 error != 0 ? std::strerror(error) : "read error");
}

int Run::Go() {
    Plan();
    std::vector<std::thread> workers;
    const std::size_t jobs = std::min<std::size_t>(std::max(1u, m_options.jobs), m_tasks.size());
    for (std::size_t i = 0; i < jobs; ++i) {
        workers.emplace_back([this] { Work(); });
    }
    const auto joinAll = [&workers] {
        for (std::thread& worker : workers) {
            worker.join();
        }
    };

    int status = ExitOk;
    bool written = m_options.format != ExportFormat::Csv || [this] {
        const std::string header = CsvHeader();
        return Write(header.data(), header.size());
    }();
    ProgressMeter progress;
    for (Input& input : m_inputs) {
        int readError = 0;
        bool unreadable = false;
        for (std::size_t i = 0; i < input.taskCount && written; ++i) {
            Task& task = m_tasks[input.firstTask + i];
            if (i == 0) {
                // Known once the first piece's worker has opened the input.
                std::unique_ptr<OutputChunk> first = task.queue.Next();
                progress.Begin(input.name, input.size);
                written = first == nullptr || Write(first->bytes.data(), first->used);
                if (first != nullptr && written) {
                    progress.Update(first->inputBytesDone);
                    task.queue.Recycle(std::move(first));
                }
            }
            written = written && WriteTask(task, progress);
            if (task.openError != 0 && !unreadable) {
                ReportUnreadable(input.name, task.openError);
                unreadable = true;
            } else if (task.result.outcome == PieceOutcome::ReadFailed && readError == 0) {
                readError = task.result.error != 0 ? task.result.error : EIO;
            }
        }
        progress.End();
        if (!written) {
            Stop();
            joinAll();
            return EndOnOutputFailure(status);
        }
        if (readError != 0) {
            ReportUnreadable(input.name, readError);
        }
        if (unreadable || readError != 0) {
            status = ExitInputFailed;
        }
    }
    joinAll();
    return status;
}

/// One input after another, through the general reader and exporter.
int RunGeneralPath(const RunOptions& options, std::FILE* output) {
    OutputStream stream(output);
    ProgressMeter progress;
    if (options.format == ExportFormat::Csv) {
        stream.Buffer() = CsvHeader();
    }
    const auto endOnOutputFailure = [&stream](int statusSoFar) {
        if (stream.ReaderHasGone()) {
            return statusSoFar;
        }
        std::fprintf(stderr, "kelma4-decode: cannot write output: %s\n", stream.Error().c_str());
        return ExitOutputFailed;
    };
    int status = ExitOk;
    for (const std::string& file : options.files) {
        const bool isStdin = file == "-";
        std::FILE* input = isStdin ? stdin : std::fopen(file.c_str(), "rb");
        if (input == nullptr) {
            ReportUnreadable(file, errno);
            status = ExitInputFailed;
            continue;
        }
        const InputResult result =
            DecodeInput(input, file, options.format, options.reportRejects, stream, progress);
        if (!isStdin) {
            std::fclose(input);
        }
        if (result.outcome == InputOutcome::WriteFailed) {
            return endOnOutputFailure(status);
        }
        if (result.outcome == InputOutcome::ReadFailed) {
            std::fprintf(stderr, "kelma4-decode: cannot read '%s': %s\n",
                         TerminalText(file).c_str(), result.reason.c_str());
            status = ExitInputFailed;
        }
    }
    return stream.Flush() ? status : endOnOutputFailure(status);
}

}  // namespace

int RunBatchDecoder(const RunOptions& options, std::FILE* output) {
    // Only the general reader sees the lines that are no payload.
    if (options.path == DecodePath::General || options.reportRejects) {
        return RunGeneralPath(options, output);
    }
    Run run(options, output);
    return run.Go();
}

}  // namespace kelma::cli
