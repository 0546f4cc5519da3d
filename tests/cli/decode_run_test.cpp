// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The batch decoder run in-process: the fast path against the general one, one job against
// many, one pass against a file cut into pieces.

#include "cli/decode_run.h"

#include "support/awkward_logs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace kelma::cli {
namespace {

namespace fs = std::filesystem;

// Runs the batch decoder in-process under different options and expects the same exit status and
// the same bytes from each run. One helper collects the records through a temporary file, the
// other through a pipe, and both return a RunOutput, whose equality covers status and records
// together. The tests write their inputs into a folder of their own, take one run as the
// reference, usually on one job or on the general path, and compare runs with other job counts,
// paths or outputs against it.
struct RunOutput {
    int status;
    std::string records;
    friend bool operator==(const RunOutput&, const RunOutput&) = default;
    // Prints the size in place of the records, which can run to many megabytes. Two outputs that
    // differ only in content therefore print alike when a comparison fails.
    friend std::ostream& operator<<(std::ostream& out, const RunOutput& run) {
        return out << "status " << run.status << ", " << run.records.size() << " bytes";
    }
};

RunOutput Decode(const RunOptions& options) {
    std::FILE* output = std::tmpfile();
    const int status = RunBatchDecoder(options, output);
    // The stream turns from writing to reading here, so what it still buffers has to reach the
    // file before it is read back from the start.
    std::fflush(output);
    std::rewind(output);
    std::string records;
    std::array<char, 1 << 16> block{};
    for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), output)) > 0;) {
        records.append(block.data(), count);
    }
    std::fclose(output);
    return {status, records};
}

/// The same through a pipe, where records cannot be written in place but stream in order.
RunOutput DecodeThroughPipe(const RunOptions& options) {
    int ends[2];
    if (::pipe(ends) != 0) {
        // Without a pipe there is no run; the empty records then fail a comparison with any run
        // that wrote some.
        return {-1, {}};
    }
    std::string records;
    // Reads while the decoder writes: a pipe holds only a limited amount, so a decoder with nobody
    // reading would block once it is full. Until the join, only this thread touches `records`.
    std::thread reader([&records, fd = ends[0]] {
        std::array<char, 1 << 16> block{};
        for (ssize_t count; (count = ::read(fd, block.data(), block.size())) > 0;) {
            records.append(block.data(), static_cast<std::size_t>(count));
        }
        ::close(fd);
    });
    std::FILE* output = ::fdopen(ends[1], "w");
    const int status = RunBatchDecoder(options, output);
    // Closing the write end is what gives the reader its end of file. Joining first would wait
    // forever, and `records` is complete only after the join.
    std::fclose(output);
    reader.join();
    return {status, records};
}

class ScratchFolder : public testing::Test {
  protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test's name holds a slash, as in
        // "WithTheGeneralPathInBothFormats/AllInOne", which would otherwise make a nested folder.
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_dir =
            fs::temp_directory_path() / ("kelma4-run-" + std::to_string(::getpid()) + "-" + name);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = m_dir / name;
        // Lets a name carry a folder of its own. The stream below is a temporary, closed at the
        // end of its statement, so the bytes are in the file before the path is returned.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

class FastPathAgrees : public ScratchFolder,
                       public testing::WithParamInterface<test::AwkwardLog> {};

TEST_P(FastPathAgrees, WithTheGeneralPathInBothFormats) {
    // File names that the file column must quote, guard or escape, and a path longer than
    // any one value's text.
    const std::string log = GetParam().bytes;
    // The last name adds 200 + 1 + 100 + 4 = 305 characters to the folder's path, split so that
    // each part stays under the usual limit of 255 bytes for one name.
    const std::vector<std::string> files = {
        Write("pass.log", log), Write("a,\"b\".log", log), Write("=cmd.log", log),
        Write("\xFF\\x.log", log),
        Write(std::string(200, 'd') + "/" + std::string(100, 'f') + ".log", log)};
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::JsonLines}) {
        for (const std::string& file : files) {
            const RunOutput general = Decode({{file}, format, 1, DecodePath::General});
            EXPECT_EQ(Decode({{file}, format, 1}), general) << file;
        }
        const RunOutput general = Decode({files, format, 1, DecodePath::General});
        EXPECT_EQ(Decode({files, format, 3}), general) << "three jobs";
    }
}

// The log's name becomes the test's suffix, so names must be unique and made of characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Logs, FastPathAgrees, testing::ValuesIn(test::AwkwardLogs()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ScratchFolder, ManyJobsKeepTheOrderOfInputsAndTheirFailures) {
    std::vector<std::string> files;
    for (const test::AwkwardLog& log : test::AwkwardLogs()) {
        files.push_back(Write(log.name + ".log", log.bytes));
    }
    // The second position counts the entry inserted by the first: three logs, the missing file,
    // three more logs, then the folder. This needs at least six awkward logs.
    files.insert(files.begin() + 3, (m_dir / "missing.log").string());
    files.insert(files.begin() + 7, m_dir.string());  // a folder: opens, but cannot be read
    const RunOutput oneJob = Decode({files, ExportFormat::Csv, 1});
    EXPECT_EQ(oneJob.status, ExitInputFailed);
    EXPECT_EQ(oneJob, Decode({files, ExportFormat::Csv, 1, DecodePath::General}));
    for (const unsigned jobs : {2u, 5u, 64u}) {
        EXPECT_EQ(Decode({files, ExportFormat::Csv, jobs}), oneJob) << jobs << " jobs";
        EXPECT_EQ(DecodeThroughPipe({files, ExportFormat::Csv, jobs}), oneJob)
            << jobs << " jobs into a pipe";
    }
}

TEST_F(ScratchFolder, RecordsWrittenInPlaceFollowWhatTheOutputHeldAndPrecedeWhatFollows) {
    const std::string log = test::AwkwardLogs().back().bytes;
    const std::vector<std::string> files = {Write("a.log", log), Write("b.log", log)};
    // Nothing flushes between "before" and the run, so those bytes may still be in the stream's
    // buffer when the decoder starts, and "after" relies on the stream's position being behind the
    // last record.
    const auto between = [&files](unsigned jobs) {
        std::FILE* output = std::tmpfile();
        std::fputs("before\n", output);
        RunBatchDecoder({files, ExportFormat::Csv, jobs}, output);
        std::fputs("after\n", output);
        std::fflush(output);
        std::rewind(output);
        std::string text;
        for (int c; (c = std::fgetc(output)) != EOF;) {
            text.push_back(static_cast<char>(c));
        }
        std::fclose(output);
        return text;
    };
    const std::string oneJob = between(1);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix:
    // the header comes directly after "before".
    EXPECT_EQ(oneJob.rfind("before\nfile,line,", 0), 0u);
    EXPECT_EQ(between(4), oneJob);
}

TEST_F(ScratchFolder, InputsWaitingForTheirPlaceNeedNoTemporaryFile) {
    // The second file holds more payloads than memory keeps while the first is decoded.
    std::string log;
    // The number runs from 10 to 99, so each line is 47 bytes long and 20 MiB takes 446203 lines.
    for (int line = 0; log.size() < (20u << 20); ++line) {
        log +=
            "QX7KVN KELMA " + std::to_string(10 + line % 90) + " B4 1E 20 90 88 80 70 9 5 A 3 A\n";
    }
    const std::vector<std::string> files = {Write("a.log", log), Write("b.log", log)};
    const RunOutput oneJob = Decode({files, ExportFormat::Csv, 1});
    const char* tmpdir = std::getenv("TMPDIR");
    // Copied because changing the variable can invalidate the pointer `getenv` returned. The
    // pointer itself is later only tested for null, which tells an unset variable from an empty
    // one.
    const std::string saved = tmpdir != nullptr ? tmpdir : "";
    ::setenv("TMPDIR", (m_dir / "missing").c_str(), 1);
    // Runs while TMPDIR names a folder that does not exist; the reference above ran before the
    // change, and the variable is restored before anything is checked.
    const RunOutput twoJobs = Decode({files, ExportFormat::Csv, 2});
    if (tmpdir != nullptr) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(oneJob.status, ExitOk);
    EXPECT_EQ(twoJobs, oneJob);
}

TEST_F(ScratchFolder, AFileCutIntoPiecesGivesWhatOnePassGives) {
    // Large enough to be cut into several pieces, with every awkward case at a cut's edge
    // somewhere: each copy of the cases is shifted by a line.
    std::string log;
    std::string cases;
    for (const test::AwkwardLog& awkward : test::AwkwardLogs()) {
        if (awkward.name == "AllInOne") {
            cases = awkward.bytes;
        }
    }
    // Copy 9, for example, adds two empty lines and a payload starting with 09. The blank lines
    // repeat every 7 copies and the digit every 10, so the pair repeats only after 70.
    for (int copy = 0; log.size() < (72u << 20); ++copy) {
        log += cases;
        log += std::string(static_cast<std::size_t>(copy % 7), '\n');
        log += "QX7KVN KELMA 0" + std::to_string(copy % 10) + " B4 1E 20 90 88 80 70 9 5 A 3 A\r";
    }
    const std::string file = Write("big.log", log);
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::JsonLines}) {
        const RunOutput onePass = Decode({{file}, format, 1});
        EXPECT_EQ(onePass, Decode({{file}, format, 4})) << "four pieces";
        EXPECT_EQ(onePass, Decode({{file}, format, 16})) << "as many pieces as fit";
        EXPECT_EQ(onePass, DecodeThroughPipe({{file}, format, 4}))
            << "four jobs into a pipe, which cut nothing";
        if (format == ExportFormat::Csv) {
            // The reference took the default path, so this also ties the cut runs to the general
            // path.
            EXPECT_EQ(onePass, Decode({{file}, format, 1, DecodePath::General}));
        }
    }
}

}  // namespace
}  // namespace kelma::cli
