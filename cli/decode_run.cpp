// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decode_run.h"

#include "batch_decoder.h"
#include "export/file_name_text.h"
#include "file_stamp.h"
#include "held_payloads.h"
#include "interrupt_watch.h"
#include "log_decoding.h"
#include "open_file_limit.h"
#include "output_is_input.h"
#include "output_sinks.h"
#include "output_stream.h"
#include "piece_starts.h"
#include "progress_meter.h"
#include "task_queue.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace kelma::cli {

namespace {

struct Input {
    std::string name;
    bool isStdin = false;
    bool isRecording = false;
    std::optional<std::uint64_t> size;
    /// As the run found it, to tell whether it changed while it was read.
    std::optional<FileStamp> stamp;
    std::size_t firstTask = 0;
    std::size_t taskCount = 1;
    // The counts of the pieces of a cut file, each published by its worker.
    std::mutex countsMutex;
    std::condition_variable counted;
    std::vector<std::optional<PieceResult>> counts;
};

struct Task {
    explicit Task(const std::atomic<bool>& stop) : queue(stop) {}
    std::size_t index = 0;  ///< in the run's order
    std::size_t input = 0;
    std::size_t pieceIndex = 0;
    InputPiece piece;
    TaskQueue queue;
    int openError = 0;
    PieceResult result;
    std::optional<std::uint64_t>
        outputBytes;       ///< told as soon as known, so that later tasks can place theirs
    bool changed = false;  ///< the input was not what the run found when it started
    // In place: the whole records written at the task's offset, and whether they are all of
    // its records.
    std::uint64_t placedBytes = 0;
    bool allPlaced = false;
    bool done = false;
};

constexpr const char* ChangedWhileRead = "the file changed while it was read";

void ReportUnreadable(const std::string& file, const char* reason) {
    std::fprintf(stderr, "kelma4-decode: cannot read '%s': %s\n", TerminalText(file).c_str(),
                 reason);
}

void ReportNotice(const std::string& file, const PieceResult& result) {
    if (!result.notice.empty()) {
        std::fprintf(stderr, "kelma4-decode: %s: %s\n", TerminalText(file).c_str(),
                     result.notice.c_str());
    }
}

std::string FailureReason(const PieceResult& result) {
    return !result.reason.empty() ? result.reason
                                  : std::strerror(result.error != 0 ? result.error : EIO);
}

/// The inputs that are not read as logs, alike on both paths: a recording, decoded on this
/// thread, or a log copied into a transcript.
PieceResult DecodeRecordingOrCopyLog(int fd, const std::string& name, bool isRecording,
                                     const RunOptions& options, ChunkSink& sink) {
    if (isRecording) {
        const std::optional<audio::UnixMilliseconds> start =
            options.start ? options.start : audio::RecordingStart(name);
        return DecodeRecording(
            name, {options.recording, options.transcript, options.format, start, options.onFrame},
            RegularFileSize(fd), sink);
    }
    return CopyInput(fd, sink);
}

class Run {
  public:
    Run(const RunOptions& options, std::FILE* output) : m_options(options), m_output(output) {}

    int Go();

  private:
    void Classify();
    void Plan(bool cutFiles);
    bool CanWriteAtOffsets() const;
    int GoInOrder(const InterruptWatch& watch);
    int GoAtOffsets(const InterruptWatch& watch);
    void Work();
    void RunTask(Task& task);
    /// What a task at an offset knows before it writes.
    struct TaskPlace {
        bool counted = true;  ///< the tasks before it in its input are counted
        std::optional<HeldPayloads> held;
        std::optional<std::uint64_t> offset;
    };
    struct PlacedRecords {
        std::uint64_t bytes = 0;
        bool all = false;
        int writeError = 0;
    };
    void RunTaskAtOffset(Task& task);
    void ReadAhead(Task& task, int fd, TaskPlace& place);
    PlacedRecords PlaceRecords(Task& task, int fd, TaskPlace& place);
    std::optional<std::uint64_t> EarlierSizesIfKnown(const Task& task);
    std::uint64_t WaitForEarlierSizes(const Task& task);
    int ReportInput(const Input& input);
    bool WaitForEarlierCounts(Input& input, Task& task);
    bool WriteTask(Task& task, ProgressMeter& progress);
    bool Write(const char* bytes, std::size_t count);
    void CutAfterPlacedRecords();
    int EndOnOutputFailure(int statusSoFar);
    void Stop();

    const RunOptions& m_options;
    std::FILE* m_output;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_nextTask{0};
    std::deque<Input> m_inputs;
    std::deque<Task> m_tasks;
    std::atomic<int> m_writeError{0};
    std::size_t m_jobLimit = 1;  ///< what the options and the limit of open files allow
    std::size_t m_jobs = 1;
    bool m_atOffsets = false;
    int m_outputFd = -1;
    std::uint64_t m_outputStart = 0;  ///< where the header begins in a seekable output
    // How far the writer is, and what the workers published, under one lock.
    std::mutex m_progressMutex;
    std::condition_variable m_progressed;
    std::size_t m_tasksWritten = 0;
};

void Run::Classify() {
    for (const std::string& file : m_options.files) {
        Input& input = m_inputs.emplace_back();
        input.name = file;
        input.isStdin = file == "-";
        input.isRecording = IsRecording(file, m_options.input);
        input.stamp = input.isStdin ? StampOf(STDIN_FILENO) : StampOf(file);
    }
}

void Run::Plan(bool cutFiles) {
    const std::size_t jobs = m_jobLimit;
    // Cut files only where there are fewer inputs than jobs.
    const std::size_t piecesPerFile =
        !cutFiles || m_inputs.size() >= jobs ? 1 : (jobs + m_inputs.size() - 1) / m_inputs.size();
    for (std::size_t inputIndex = 0; inputIndex < m_inputs.size(); ++inputIndex) {
        Input& input = m_inputs[inputIndex];
        input.firstTask = m_tasks.size();
        const std::vector<std::uint64_t> starts = input.isStdin || piecesPerFile == 1
                                                      ? std::vector<std::uint64_t>{0}
                                                      : PieceStarts(input.name, piecesPerFile);
        input.taskCount = starts.size();
        input.counts.resize(starts.size());
        for (std::size_t i = 0; i < starts.size(); ++i) {
            Task& task = m_tasks.emplace_back(m_stop);
            task.index = m_tasks.size() - 1;
            task.input = inputIndex;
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
        if (m_atOffsets) {
            RunTaskAtOffset(m_tasks[i]);
            continue;
        }
        {
            // Memory stays bounded: no worker runs more than the jobs ahead of the writer.
            std::unique_lock lock(m_progressMutex);
            m_progressed.wait(lock, [&] { return m_stop || i < m_tasksWritten + m_jobs; });
        }
        RunTask(m_tasks[i]);
    }
}

/// A whole input, its records streamed to the writer.
void Run::RunTask(Task& task) {
    Input& input = m_inputs[task.input];
    const int fd = input.isStdin ? STDIN_FILENO : ::open(input.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        task.openError = errno;
    } else {
        // Streamed inputs are never cut: each task is a whole input.
        input.size = RegularFileSize(fd);
        task.result =
            input.isRecording || m_options.transcript
                ? DecodeRecordingOrCopyLog(fd, input.name, input.isRecording, m_options, task.queue)
                : DecodePiece(fd, task.piece, input.name, m_options.format, task.queue);
        task.changed = ChangedSince(input.stamp, fd);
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
    while (!m_stop) {
        std::unique_ptr<OutputChunk> chunk = task.queue.Next();
        if (chunk == nullptr) {
            break;
        }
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
    {
        std::lock_guard lock(m_progressMutex);
        m_progressed.notify_all();
    }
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

int Run::Go() {
    m_outputFd = fileno(m_output);
    Classify();
    m_jobLimit = JobsWithinOpenFileLimit(m_options.jobs);
    // Cutting a file pays only where the pieces can be written in place: streamed in order,
    // a piece could run no more than a few chunks ahead of the one before it.
    const bool inPlace = m_jobLimit > 1 && CanWriteAtOffsets();
    Plan(inPlace);
    m_jobs = std::min(m_jobLimit, m_tasks.size());
    m_atOffsets = inPlace && m_jobs > 1;
    InterruptWatch watch([this] { Stop(); });
    const int status = m_atOffsets ? GoAtOffsets(watch) : GoInOrder(watch);
    watch.Finish();
    return status;
}

/// Whether every task can write its records in place: the output is a regular file (or
/// /dev/null) written from where it stands, and every input is a file, which a task opens
/// by its name (and a cut one reads twice, to count its pieces' lines first). Otherwise the
/// records stream through the writer, as do those of a recording and a transcript, which
/// are known only once they are read.
bool Run::CanWriteAtOffsets() const {
    if (m_options.transcript || std::any_of(m_inputs.begin(), m_inputs.end(),
                                            [](const Input& input) { return input.isRecording; })) {
        return false;
    }
    struct stat status {};
    const bool regularOrNull =
        fstat(m_outputFd, &status) == 0 &&
        (S_ISREG(status.st_mode) ||
         (S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3));
    if (!regularOrNull || (fcntl(m_outputFd, F_GETFL) & O_APPEND) != 0 ||
        lseek(m_outputFd, 0, SEEK_CUR) < 0) {
        return false;
    }
    return std::none_of(
        m_options.files.begin(), m_options.files.end(), [](const std::string& file) {
            struct stat inputStatus {};
            // A missing input fails either way; a pipe or a terminal can be read only once.
            return file == "-" || (stat(file.c_str(), &inputStatus) == 0 &&
                                   !S_ISREG(inputStatus.st_mode) && !S_ISDIR(inputStatus.st_mode));
        });
}

/// Decodes a task once. Its records go straight to their place if the tasks before it are
/// sized when it starts (and it is not the first of several); else its payloads are held,
/// small, until they are, and it tells its own size at once, so that every task after it can
/// go on.
void Run::RunTaskAtOffset(Task& task) {
    Input& input = m_inputs[task.input];
    const int fd = ::open(input.name.c_str(), O_RDONLY | O_CLOEXEC);
    TaskPlace place;
    if (fd < 0) {
        task.openError = errno;
    } else {
        ReadAhead(task, fd, place);
    }
    if (!place.offset) {
        place.offset = WaitForEarlierSizes(task);
    }
    const PlacedRecords placed = PlaceRecords(task, fd, place);
    if (placed.writeError != 0) {
        int none = 0;
        m_writeError.compare_exchange_strong(none, placed.writeError);
        Stop();
    }
    if (fd >= 0) {
        task.changed = ChangedSince(input.stamp, fd);
        ::close(fd);
    }
    std::lock_guard lock(m_progressMutex);
    if (!place.held) {
        task.outputBytes = placed.bytes;
    }
    task.placedBytes = placed.bytes;
    task.allPlaced = placed.all && placed.writeError == 0;
    task.done = true;
    m_progressed.notify_all();
}

/// Counts the task's piece for the tasks after it, and where its own place is not known yet,
/// reads its payloads into `place.held` meanwhile.
void Run::ReadAhead(Task& task, int fd, TaskPlace& place) {
    Input& input = m_inputs[task.input];
    if (task.pieceIndex + 1 < input.taskCount) {
        PieceResult counts = CountPiece(fd, task.piece, m_stop);
        std::lock_guard lock(input.countsMutex);
        input.counts[task.pieceIndex] = counts;
        input.counted.notify_all();
    }
    place.counted = task.pieceIndex == 0 || WaitForEarlierCounts(input, task);
    // The first task holds its payloads too when others wait on it: they learn their
    // places once it has been read, instead of once it has been written.
    const bool othersWaitOnIt = task.index == 0 && m_tasks.size() > 1;
    place.offset = othersWaitOnIt ? std::nullopt : EarlierSizesIfKnown(task);
    if (!place.counted || place.offset) {
        return;
    }
    // Its first line is known once the counts before it are.
    std::optional<HeldPayloads>& held = place.held;
    held.emplace(task.piece.position.firstLine);
    task.result = HoldPiece(fd, task.piece, input.name, m_options.format, *held, m_stop);
    if (task.result.outcome == PieceOutcome::Stopped && held->Error() == 0) {
        held.reset();  // the run stopped: nothing more to write
    } else if (held->Error() == 0) {
        std::lock_guard lock(m_progressMutex);
        task.outputBytes = task.result.outputBytes;
        m_progressed.notify_all();
    } else if (lseek(fd, 0, SEEK_SET) == 0) {
        // No room for the temporary file: slower, but the same records, written in
        // one pass once the tasks before are done.
        held.reset();
        task.result = {};
    }
}

/// Writes the task's records at their place: the payloads held, or decoded now.
Run::PlacedRecords Run::PlaceRecords(Task& task, int fd, TaskPlace& place) {
    const Input& input = m_inputs[task.input];
    std::optional<HeldPayloads>& held = place.held;
    // An input that cannot be opened has no records.
    PlacedRecords placed{0, fd < 0, held ? held->Error() : 0};
    if (fd < 0 || !place.counted || m_stop || placed.writeError != 0) {
        return placed;
    }
    OffsetSink sink(m_outputFd, *place.offset, m_stop);
    if (held) {
        placed.all =
            WriteHeldPiece(*held, task.piece.firstFrame, input.name, m_options.format, sink);
        placed.writeError = held->Error();
    } else {
        task.result = DecodePiece(fd, task.piece, input.name, m_options.format, sink);
        placed.all = task.result.outcome != PieceOutcome::Stopped;
    }
    placed.bytes = sink.Offset() - *place.offset;
    placed.writeError = sink.Error() != 0 ? sink.Error() : placed.writeError;
    return placed;
}

/// The offset of the task's records if every task before it has its size.
std::optional<std::uint64_t> Run::EarlierSizesIfKnown(const Task& task) {
    std::lock_guard lock(m_progressMutex);
    std::uint64_t offset = m_outputStart;
    for (std::size_t i = 0; i < task.index; ++i) {
        if (!m_tasks[i].outputBytes) {
            return std::nullopt;
        }
        offset += *m_tasks[i].outputBytes;
    }
    return offset;
}

/// The offset of the task's records: after the header and the records of every task before.
std::uint64_t Run::WaitForEarlierSizes(const Task& task) {
    std::unique_lock lock(m_progressMutex);
    std::uint64_t offset = m_outputStart;
    for (std::size_t i = 0; i < task.index; ++i) {
        m_progressed.wait(lock, [&] { return m_stop || m_tasks[i].outputBytes.has_value(); });
        if (m_stop) {
            return offset;
        }
        offset += *m_tasks[i].outputBytes;
    }
    return offset;
}

int Run::GoAtOffsets(const InterruptWatch& watch) {
    std::fflush(m_output);
    m_outputStart = static_cast<std::uint64_t>(lseek(m_outputFd, 0, SEEK_CUR));
    if (m_options.format == ExportFormat::Csv) {
        const std::string header = CsvHeader();
        if (::pwrite(m_outputFd, header.data(), header.size(), static_cast<off_t>(m_outputStart)) !=
            static_cast<ssize_t>(header.size())) {
            m_writeError = errno != 0 ? errno : EIO;
            return EndOnOutputFailure(ExitOk);
        }
        m_outputStart += header.size();
    }
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < m_jobs; ++i) {
        workers.emplace_back([this] { Work(); });
    }
    int status = ExitOk;
    std::uint64_t end = m_outputStart;
    for (const Input& input : m_inputs) {
        for (std::size_t i = 0; i < input.taskCount; ++i) {
            Task& task = m_tasks[input.firstTask + i];
            std::unique_lock lock(m_progressMutex);
            m_progressed.wait(lock, [&] { return task.done || m_stop; });
            end += task.outputBytes.value_or(0);
        }
        if (m_stop) {
            break;
        }
        status = std::max(status, ReportInput(input));
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (watch.Signal() != 0) {
        CutAfterPlacedRecords();
        watch.EndBySignal();
    }
    if (m_writeError != 0) {
        return EndOnOutputFailure(status);
    }
    // Later writers to the same output go on after the records.
    lseek(m_outputFd, static_cast<off_t>(end), SEEK_SET);
    return status;
}

/// After an interruption, the records of the tasks after the first that was not written whole
/// (in their places, maybe past a gap never written) are cut away, and with them what the
/// output held beyond; later writers to the output go on from there.
void Run::CutAfterPlacedRecords() {
    std::uint64_t end = m_outputStart;
    for (const Task& task : m_tasks) {
        end += task.placedBytes;
        if (!task.allPlaced) {
            break;
        }
    }
    struct stat status {};
    if (fstat(m_outputFd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::ftruncate(m_outputFd, static_cast<off_t>(end)) != 0) {
        std::fprintf(stderr, "kelma4-decode: cannot cut the output back to its whole records: %s\n",
                     std::strerror(errno));
    }
    lseek(m_outputFd, static_cast<off_t>(end), SEEK_SET);
}

/// Tells what the user should know of an input and what went wrong with it, once, after its
/// records.
int Run::ReportInput(const Input& input) {
    for (std::size_t i = 0; i < input.taskCount; ++i) {
        ReportNotice(input.name, m_tasks[input.firstTask + i].result);
    }
    for (std::size_t i = 0; i < input.taskCount; ++i) {
        const Task& task = m_tasks[input.firstTask + i];
        if (task.openError != 0) {
            ReportUnreadable(input.name, std::strerror(task.openError));
            return ExitInputFailed;
        }
    }
    for (std::size_t i = 0; i < input.taskCount; ++i) {
        const Task& task = m_tasks[input.firstTask + i];
        if (task.result.outcome == PieceOutcome::ReadFailed) {
            ReportUnreadable(input.name, FailureReason(task.result).c_str());
            return ExitInputFailed;
        }
    }
    for (std::size_t i = 0; i < input.taskCount; ++i) {
        if (m_tasks[input.firstTask + i].changed) {
            ReportUnreadable(input.name, ChangedWhileRead);
            return ExitInputFailed;
        }
    }
    return ExitOk;
}

int Run::GoInOrder(const InterruptWatch& watch) {
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < m_jobs; ++i) {
        workers.emplace_back([this] { Work(); });
    }
    const auto joinAll = [&workers] {
        for (std::thread& worker : workers) {
            worker.join();
        }
    };

    int status = ExitOk;
    bool written = m_options.format != ExportFormat::Csv || m_options.transcript || [this] {
        const std::string header = CsvHeader();
        return Write(header.data(), header.size());
    }();
    ProgressMeter progress;
    for (Input& input : m_inputs) {
        for (std::size_t i = 0; i < input.taskCount && written && !m_stop; ++i) {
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
            std::lock_guard lock(m_progressMutex);
            ++m_tasksWritten;
            m_progressed.notify_all();
        }
        progress.End();
        if (watch.Signal() != 0) {
            // Every chunk went out whole. The workers are not waited for: one may be reading
            // a terminal.
            watch.EndBySignal();
        }
        if (!written) {
            Stop();
            joinAll();
            return EndOnOutputFailure(status);
        }
        status = std::max(status, ReportInput(input));
    }
    joinAll();
    return status;
}

/// One input through the general reader and exporter, or the recording decoder.
InputResult DecodeGeneralInput(std::FILE* input, const std::string& file, const RunOptions& options,
                               OutputStream& stream, ProgressMeter& progress) {
    const bool isRecording = IsRecording(file, options.input);
    if (!isRecording && !options.transcript) {
        return DecodeInput(input, file, options.format, options.reportRejects, stream, progress);
    }
    StreamSink sink(stream);
    const PieceResult read =
        DecodeRecordingOrCopyLog(fileno(input), file, isRecording, options, sink);
    ReportNotice(file, read);
    if (read.outcome == PieceOutcome::Stopped) {
        return {InputOutcome::WriteFailed, stream.Error()};
    }
    if (read.outcome == PieceOutcome::ReadFailed) {
        return {InputOutcome::ReadFailed, FailureReason(read)};
    }
    return {InputOutcome::Decoded, {}};
}

/// One input after another, through the general reader and exporter.
int RunGeneralPath(const RunOptions& options, std::FILE* output) {
    OutputStream stream(output);
    ProgressMeter progress;
    if (options.format == ExportFormat::Csv && !options.transcript) {
        stream.Buffer() = CsvHeader();
    }
    const auto endOnOutputFailure = [&stream](int statusSoFar) {
        if (stream.ReaderHasGone()) {
            return statusSoFar;
        }
        std::fprintf(stderr, "kelma4-decode: cannot write output: %s\n", stream.Error().c_str());
        return ExitOutputFailed;
    };
    std::vector<std::optional<FileStamp>> stamps;
    for (const std::string& file : options.files) {
        stamps.push_back(file == "-" ? StampOf(STDIN_FILENO) : StampOf(file));
    }
    int status = ExitOk;
    for (std::size_t fileIndex = 0; fileIndex < options.files.size(); ++fileIndex) {
        const std::string& file = options.files[fileIndex];
        const bool isStdin = file == "-";
        std::FILE* input = isStdin ? stdin : std::fopen(file.c_str(), "rb");
        if (input == nullptr) {
            ReportUnreadable(file, std::strerror(errno));
            status = ExitInputFailed;
            continue;
        }
        InputResult result = DecodeGeneralInput(input, file, options, stream, progress);
        if (result.outcome == InputOutcome::Decoded &&
            ChangedSince(stamps[fileIndex], fileno(input))) {
            result = {InputOutcome::ReadFailed, ChangedWhileRead};
        }
        if (!isStdin) {
            std::fclose(input);
        }
        if (result.outcome == InputOutcome::WriteFailed) {
            return endOnOutputFailure(status);
        }
        if (result.outcome == InputOutcome::ReadFailed) {
            ReportUnreadable(file, result.reason.c_str());
            status = ExitInputFailed;
        }
    }
    return stream.Flush() ? status : endOnOutputFailure(status);
}

}  // namespace

int RunBatchDecoder(const RunOptions& options, std::FILE* output) {
    if (ReportInputsThatAreTheOutput(options.files, fileno(output))) {
        return ExitInputFailed;
    }
    // Only the general reader sees the lines that are no payload.
    if (options.path == DecodePath::General || options.reportRejects || options.onFrame) {
        return RunGeneralPath(options, output);
    }
    Run run(options, output);
    return run.Go();
}

}  // namespace kelma::cli
