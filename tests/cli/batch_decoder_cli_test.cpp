// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// Runs the kelma4-decode program itself, as a station's scripts would.

#include "support/program_run.h"
#include "tests/support/reference_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Both paths come from the build. They should be absolute, as the commands change into another
// folder before they name the program.
const fs::path Program = KELMA_DECODE_PROGRAM;
const fs::path Examples = KELMA_EXAMPLES_DIR;
constexpr const char* SampleLog = "pass-2016-02-23.log";

using kelma::test::ProgramRun;
using kelma::test::ReadFile;

// Runs the program under test through ProgramTest, which also provides `m_dir`, the folder where
// the tests put their own logs and outputs.
class BatchDecoderProgram : public kelma::test::ProgramTest {
  protected:
    BatchDecoderProgram() : ProgramTest(Program, "kelma4-cli-") {}

    ProgramRun Start(const std::string& arguments, const fs::path& workDir) const {
        return RunIn(arguments, workDir);
    }
};

// Counts line feeds, so a last line without one would not be counted.
std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Compares every byte with the stored CSV, so a change of the output's format needs a new golden
// file too. Standard error has to stay empty on a good run.
TEST_F(BatchDecoderProgram, SampleLogGivesGoldenCsv) {
    const ProgramRun run = Start(SampleLog, Examples);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ReadFile(Examples / "pass-2016-02-23.csv"));
    EXPECT_EQ(run.err, "");
}

TEST_F(BatchDecoderProgram, JsonLinesHaveOneObjectPerPayload) {
    const ProgramRun csv = Start(SampleLog, Examples);
    const ProgramRun json = Start(std::string("--format jsonl ") + SampleLog, Examples);
    EXPECT_EQ(json.status, 0);
    // The CSV has a header line and JSON Lines has none, hence one line fewer for the same
    // records.
    EXPECT_EQ(LineCount(json.out), LineCount(csv.out) - 1);
    EXPECT_EQ(
        json.out.rfind(
            "{\"file\":\"pass-2016-02-23.log\",\"line\":3,\"time\":null,\"utc\":null,\"frame\":1,",
            0),
        0u);
}

TEST_F(BatchDecoderProgram, StandardInputIsNamedDash) {
    const std::size_t expectedLines = LineCount(ReadFile(Examples / "pass-2016-02-23.csv"));
    for (const std::string& arguments :
         {std::string("<") + SampleLog, std::string("- <") + SampleLog}) {
        const ProgramRun run = Start(arguments, Examples);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(LineCount(run.out), expectedLines) << arguments;
        EXPECT_NE(run.out.find("\n-,3,,,1,"), std::string::npos) << arguments;
    }
}

// Each line is a whole frame, so line and frame numbers run together up to 250, and the header
// makes 251 lines of output.
TEST_F(BatchDecoderProgram, WritesEveryPayloadBeyondAHundred) {
    std::ofstream log(m_dir / "long.log", std::ios::binary);
    for (int i = 0; i < 250; ++i) {
        log << "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\r\n";
    }
    // Closed before the run, so that the program finds all 250 lines and not just those already
    // flushed.
    log.close();
    const ProgramRun run = Start("long.log", m_dir);
    EXPECT_EQ(LineCount(run.out), 251u);
    EXPECT_NE(run.out.find("\nlong.log,250,,,250,"), std::string::npos);
}

// The same log given twice has to start again at frame 1, so its first record must appear at two
// different places.
TEST_F(BatchDecoderProgram, NumbersPayloadsPerFile) {
    const ProgramRun run = Start(std::string(SampleLog) + " " + SampleLog, Examples);
    const std::string firstOfFile = "\npass-2016-02-23.log,3,,,1,";
    ASSERT_NE(run.out.find(firstOfFile), std::string::npos);
    EXPECT_NE(run.out.find(firstOfFile), run.out.rfind(firstOfFile));
    // One header serves both files: with L lines in the golden CSV, two runs of L - 1 records and
    // a header make 2L - 1.
    EXPECT_EQ(LineCount(run.out), 2 * LineCount(ReadFile(Examples / "pass-2016-02-23.csv")) - 1);
}

TEST_F(BatchDecoderProgram, Utf16LogGivesTheRecordsOfItsUtf8Twin) {
    // As a Windows editor saves "Unicode" text: UTF-16 LE with its mark.
    const std::u32string lines =
        U"vvv de QX7KVN \u00E9t\u00E9\r\n"
        U"qx7kvn kelma 7D 41 12 13 8E 90 88 84 B 5 E 3 A\r\n"
        U"\u00E9 kelma 7C 3D 12 13 8C 90 88 84 9 5 A 3\r\n";
    // Both twins are called pass.log, in folders of their own, so the file column is the same and
    // the outputs can be compared whole. Only the UTF-16 one gets a byte order mark.
    for (const auto& [folder, encoding] : {std::pair{"utf8", kelma::TextEncoding::Utf8},
                                           std::pair{"utf16", kelma::TextEncoding::Utf16Le}}) {
        fs::create_directory(m_dir / folder);
        std::ofstream(m_dir / folder / "pass.log", std::ios::binary)
            << kelma::reference::EncodeText(lines, encoding, encoding != kelma::TextEncoding::Utf8);
    }
    const ProgramRun utf8 = Start("pass.log", m_dir / "utf8");
    const ProgramRun utf16 = Start("pass.log", m_dir / "utf16");
    EXPECT_EQ(utf16.status, 0) << utf16.err;
    // A header and two records; the first line holds no frame. This keeps the comparison below
    // from passing on two equally empty outputs.
    EXPECT_EQ(LineCount(utf8.out), 3u);
    EXPECT_EQ(utf16.out, utf8.out);
}

TEST_F(BatchDecoderProgram, RejectsTellDamagedBeaconLinesAndWhy) {
    std::ofstream(m_dir / "damaged.log", std::ios::binary)
        << "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\r\n"
           "vvv de QX7KVN\r\n"
           "pass of 23 Feb\r\n"
           "QX7KVN KELMA 00 B4 1E 200 90 88 80 70 9 5 A 3 A\r\n"
           "00B41E209088807095A3\n"
           "QX7KVN KELMA O0 B4 1E 20 90 88 80 70 9 5 A 3 A\r"
           "\r\n"
           "kelma \x1B[2J\r\n";
    const ProgramRun plain = Start("damaged.log", m_dir);
    const ProgramRun rejects = Start("--rejects damaged.log", m_dir);
    // Rejects go to standard error and are no failure, so the status stays 0 and the records can
    // be compared with those of the plain run.
    EXPECT_EQ(rejects.status, 0);
    // The records are the same; other text, an empty line and a frame with a letter for a
    // digit (a frame still) are no rejects; lines count as the records' line column does.
    EXPECT_EQ(rejects.out, plain.out);
    EXPECT_EQ(LineCount(rejects.out), 3u);
    // A frame has 21 characters, not counting spaces or the QX7KVN and KELMA names. "vvv de"
    // leaves 5, so 16 are short; the group "200" makes 22, one too many; after "kelma" the ESC,
    // "[2J" and nothing else make 4, so 17 are short. "pass of 23 Feb" names no beacon and gets no
    // message.
    EXPECT_EQ(rejects.err,
              "damaged.log:2: 5 characters: 16 short of a frame\n"
              "damaged.log:4: 22 characters: one too many; group 4 (Battery  Temp_2) has 3, not 2; "
              "nearest reading, 0 doubled: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\n"
              "damaged.log:5: 20 characters: one short of a frame\n"
              "damaged.log:8: 4 characters: 17 short of a frame\n");
    EXPECT_EQ(plain.err, "");

    const ProgramRun piped = Start("--rejects <damaged.log", m_dir);
    EXPECT_EQ(piped.err.rfind("-:2: 5 characters", 0), 0u) << piped.err;
}

// A byte that is not valid UTF-8 is written as a visible \xNN, so two names that differ only in
// such a byte remain different in the output.
TEST_F(BatchDecoderProgram, FileNamesKeepTheirBytesApartAndAreNoFormulas) {
    // Two names a Latin-1 system would write, and one a spreadsheet would evaluate.
    const std::string line = "QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A\n";
    for (const char* name : {"x\xFE.log", "x\xE9.log", "=1+2.log"}) {
        std::ofstream(m_dir / name, std::ios::binary) << line;
    }
    // The single quotes are for the shell, which passes the raw bytes and the equals sign on
    // unchanged.
    const ProgramRun csv = Start("'x\xFE.log' 'x\xE9.log' '=1+2.log'", m_dir);
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.out.find("\nx\\xFE.log,1,,,1,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\nx\\xE9.log,1,,,1,"), std::string::npos) << csv.out;
    // A leading equals sign gets an apostrophe before it in the CSV, so that a spreadsheet takes
    // the field as text.
    EXPECT_NE(csv.out.find("\n\"'=1+2.log\",1,,,1,"), std::string::npos) << csv.out;

    const ProgramRun json = Start("--format jsonl 'x\xFE.log' '=1+2.log'", m_dir);
    // The output holds two backslashes here, which is JSON's escape for the single one of \xFE.
    // The apostrophe is the CSV's alone: the name with the equals sign is unchanged in JSON.
    EXPECT_EQ(json.out.rfind("{\"file\":\"x\\\\xFE.log\",", 0), 0u) << json.out;
    EXPECT_NE(json.out.find("\n{\"file\":\"=1+2.log\","), std::string::npos) << json.out;
}

// The status tells the kind of failure: 1 for an input that could not be read, 2 for a wrong
// command line, 3 for output that could not be written.
struct FailureCase {
    const char* name;
    std::string arguments;
    int status;
    std::string errorText;   ///< what standard error must contain
    bool otherInputDecoded;  ///< whether the sample's records still reached the output
    friend void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }
};

// WithParamInterface adds the parameter to an existing fixture; TestWithParam would bring in
// testing::Test a second time.
class BatchDecoderFailure : public BatchDecoderProgram,
                            public testing::WithParamInterface<FailureCase> {};

TEST_P(BatchDecoderFailure, ReportsAndExits) {
    const ProgramRun run = Start(GetParam().arguments, Examples);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_NE(run.err.find(GetParam().errorText), std::string::npos) << run.err;
    // Compares two truths, so it fails both when expected records are absent and when records
    // appear after an error that should have stopped the run.
    EXPECT_EQ(run.out.find("pass-2016-02-23.log,3,,,1,") != std::string::npos,
              GetParam().otherInputDecoded);
}

// An unreadable input stands before the sample, to show that the run goes on after it. /dev/full
// answers writes with "No space left on device", and ">&-" starts the program with its output
// closed. The literal with \x1B is split because the c after it would be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchDecoderFailure,
    testing::Values(
        FailureCase{"MissingFile", std::string("missing.log ") + SampleLog, 1,
                    "kelma4-decode: cannot read 'missing.log': No such file or directory\n", true},
        FailureCase{"Directory", std::string("/ ") + SampleLog, 1,
                    "kelma4-decode: cannot read '/': Is a directory\n", true},
        FailureCase{"UnknownOption", std::string("--colour ") + SampleLog, 2,
                    "Usage: kelma4-decode [--format csv|jsonl] [FILE...]", false},
        FailureCase{"UnknownFormat", std::string("--format xml ") + SampleLog, 2, "Usage:", false},
        FailureCase{"FullDisk", std::string(SampleLog) + " >/dev/full", 3,
                    "kelma4-decode: cannot write output: No space left on device", false},
        FailureCase{"ClosedOutput", std::string(SampleLog) + " >&-", 3,
                    "kelma4-decode: cannot write output: Bad file descriptor", false},
        FailureCase{"ControlsInBadOption",
                    "'--\x1B"
                    "c'",
                    2, "--\\x1Bc", false}),
    [](const auto& info) { return std::string(info.param.name); });

class BatchDecoderClosedPipe : public BatchDecoderProgram {
  protected:
    /// Runs the program on 200 copies of the sample, enough to fill the pipe after the
    /// reader has gone, into `reader`; keeps the program's status and standard error.
    ProgramRun RunInto(const std::string& reader, const std::string& firstArgument = "") {
        // Each name is added with a space before it, so `firstArgument` has to bring its own
        // leading space.
        std::string manyCopies = firstArgument;
        for (int i = 0; i < 200; ++i) {
            manyCopies += std::string(" ") + SampleLog;
        }
        const fs::path status = m_dir / "status";
        const fs::path err = m_dir / "err";
        const fs::path readerOut = m_dir / "reader";
        // A pipeline's status is that of its last command, the reader, so the program's own status
        // is echoed into a file inside the braces. Its standard error goes to a file too, apart
        // from what the reader gets.
        const std::string command = "cd '" + Examples.string() + "' && { '" + Program.string() +
                                    "'" + manyCopies + " 2>'" + err.string() + "'; echo $? >'" +
                                    status.string() + "'; } | " + reader + " >'" +
                                    readerOut.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // `out` is what the reader printed, not all that the program wrote.
        return {std::stoi(ReadFile(status)), ReadFile(readerOut), ReadFile(err)};
    }
};

// One reader leaves after a line and the other after a single byte. Either way the broken pipe
// must count as success, with status 0 and no message.
TEST_F(BatchDecoderClosedPipe, EndsQuietlyWhenTheReaderHasItsLines) {
    // As cat and grep do: the user asked for the first lines and got them.
    for (const char* reader : {"head -1", "head -c 1"}) {
        const ProgramRun run = RunInto(reader);
        EXPECT_EQ(run.status, 0) << reader;
        EXPECT_EQ(run.err, "") << reader;
    }
    const std::string golden = ReadFile(Examples / "pass-2016-02-23.csv");
    // The + 1 keeps the line feed, as head prints the header line with it.
    EXPECT_EQ(RunInto("head -1").out, golden.substr(0, golden.find('\n') + 1));
}

// The missing file comes first, so its error is already known when the reader leaves. The quiet
// end must not turn that status 1 into 0.
TEST_F(BatchDecoderClosedPipe, KeepsTheStatusOfAnInputThatFailedBefore) {
    const ProgramRun run = RunInto("head -1", " missing.log");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kelma4-decode: cannot read 'missing.log': No such file or directory\n");
}

struct OutputCase {
    const char* name;
    std::string arguments;  ///< run in a folder holding x.log, y.log and link.log, x's twin
    std::string refused;    ///< the input named as the output, or empty where the run is fine
    friend void PrintTo(const OutputCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class BatchDecoderOutput : public BatchDecoderProgram,
                           public testing::WithParamInterface<OutputCase> {};

TEST_P(BatchDecoderOutput, IsRefusedWhereItIsAnInputAndNothingIsWritten) {
    const std::string log = ReadFile(Examples / SampleLog);
    std::ofstream(m_dir / "x.log", std::ios::binary) << log;
    std::ofstream(m_dir / "y.log", std::ios::binary) << log;
    // A hard link is the same file under a second name, so comparing names would not find that
    // input and output are one.
    fs::create_hard_link(m_dir / "x.log", m_dir / "link.log");
    const ProgramRun run = Start(GetParam().arguments, m_dir);
    // Checked whatever the outcome: x.log must keep its content in the runs that are fine as well
    // as in the refused ones.
    EXPECT_EQ(ReadFile(m_dir / "x.log"), log);
    if (GetParam().refused.empty()) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "kelma4-decode: " + GetParam().refused + ": input file is output file\n");
    }
}

// The shell opens the output before the program starts, and a plain > would already have emptied
// x.log. That is why the refused cases use 1<> and >>, which leave the content in place. The null
// device may be input and output at once, and y.log may be written because it is no input of that
// run.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchDecoderOutput,
    testing::Values(OutputCase{"OpenedForReadingAndWriting", "-j4 x.log 1<>x.log", "x.log"},
                    OutputCase{"AppendedTo", "-j1 x.log >>x.log", "x.log"},
                    OutputCase{"OneOfSeveral", "-j2 y.log x.log 1<>x.log", "x.log"},
                    OutputCase{"UnderAnotherName", "link.log >>x.log", "link.log"},
                    OutputCase{"StandardInput", "- <x.log >>x.log", "-"},
                    OutputCase{"NullDeviceBothWays", "/dev/null x.log >/dev/null", ""},
                    OutputCase{"StandardInputIntoAnotherFile", "- <x.log >y.log", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With 300 files, 4096 jobs and 64 descriptors, the program cannot hold a file open for each input
// or job. The run with one job gives the output to compare with.
TEST_F(BatchDecoderProgram, ManyJobsOverManyFilesStayWithinTheLimitOfOpenFiles) {
    const std::string log = ReadFile(Examples / SampleLog);
    std::string names;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "pass" + std::to_string(i) + ".log";
        std::ofstream(m_dir / name, std::ios::binary) << log;
        names += " " + name;
    }
    const ProgramRun oneJob = Start("-j1" + names, m_dir);
    ASSERT_EQ(oneJob.status, 0) << oneJob.err;
    const fs::path out = m_dir / "limited.csv";
    const fs::path err = m_dir / "limited.err";
    // The limit is set in the shell that std::system starts, so it holds for the program but not
    // for the test itself.
    const std::string command = "cd '" + m_dir.string() + "' && ulimit -n 64 && '" +
                                Program.string() + "' -j4096" + names + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    // std::system returns a wait status, not the exit code, so it has to be taken apart before it
    // is compared with 0.
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(err), "");
    // Equal bytes also mean equal order: records come in the order of the arguments, whichever job
    // finishes first.
    EXPECT_EQ(ReadFile(out), oneJob.out);
}

struct TerminalNameCase {
    const char* name;
    std::string file;     ///< the bytes of a file name that does not exist
    std::string printed;  ///< how the error message shows it
    friend void PrintTo(const TerminalNameCase& testCase, std::ostream* out) {
        *out << testCase.name;
    }
};

class BatchDecoderTerminalName : public BatchDecoderProgram,
                                 public testing::WithParamInterface<TerminalNameCase> {};

// The file does not exist, so the program has to print its name in the error. The name is put in
// single quotes for the shell and so must not contain one itself.
TEST_P(BatchDecoderTerminalName, ErrorMessageShowsNameWithoutControls) {
    const ProgramRun run = Start("'" + GetParam().file + "'", m_dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kelma4-decode: cannot read '" + GetParam().printed +
                           "': No such file or directory\n");
}

// The bytes C2 9B are U+009B, a control, and both are escaped, while C2 A0 begins with the same
// byte and stays as it is. The choice therefore depends on the whole character, not on single
// bytes. Where a hex digit follows an escape, the literal is split so that the digit does not
// become part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchDecoderTerminalName,
    testing::Values(
        TerminalNameCase{"Plain", "pass.log", "pass.log"},
        TerminalNameCase{"NonAsciiLetters", "caf\xC3\xA9 \xE2\x82\xAC.log",
                         "caf\xC3\xA9 \xE2\x82\xAC.log"},
        // ESC ] 0 ; ... BEL retitles the window; ESC c resets the terminal.
        TerminalNameCase{"TitleSequence", "\x1B]0;owned\x07.log", "\\x1B]0;owned\\x07.log"},
        TerminalNameCase{"TabAndLineFeed", "a\tb\nc.log", "a\\x09b\\x0Ac.log"},
        TerminalNameCase{"Delete", "a\x7F.log", "a\\x7F.log"},
        // U+009B is the one-character CSI; as a lone byte 0x9B some terminals take it too.
        TerminalNameCase{"C1AsUtf8",
                         "a\xC2\x9B"
                         "2J.log",
                         "a\\xC2\\x9B"
                         "2J.log"},
        TerminalNameCase{"NextLineAsUtf8", "a\xC2\x85.log", "a\\xC2\\x85.log"},
        TerminalNameCase{"LoneCsiByte",
                         "a\x9B"
                         "2J.log",
                         "a\\x9B"
                         "2J.log"},
        TerminalNameCase{"InvalidBytesStayApart", "x\xFE.log x\xFF.log", "x\\xFE.log x\\xFF.log"},
        TerminalNameCase{"NoBreakSpaceIsNoControl", "a\xC2\xA0.log", "a\xC2\xA0.log"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchDecoderProgram, ProgressLineShowsNameWithoutControls) {
    // The progress line appears for a large input on a terminal: `script` gives the program
    // one. A sparse file of NUL bytes is large without costing the disk anything.
    const std::string name = "\x1B]0;owned\x07\x9B.log";
    { std::ofstream(m_dir / name, std::ios::binary).put('\n'); }
    // Extends the file from one byte to 80 MiB (80 shifted left by 20 bits); the added part reads
    // as NUL bytes.
    fs::resize_file(m_dir / name, 80ULL << 20);
    const fs::path transcript = m_dir / "transcript";
    // The program's records go to /dev/null inside the terminal, so the transcript holds only what
    // it writes to standard error. The e in -qec makes `script` return the program's status, which
    // the check below relies on.
    const std::string command = "cd '" + m_dir.string() + "' && script -qec \"'" +
                                Program.string() + "' '" + name + "' >/dev/null\" /dev/null >'" +
                                transcript.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = ReadFile(transcript);
    EXPECT_NE(shown.find("kelma4-decode: \\x1B]0;owned\\x07\\x9B.log: "), std::string::npos)
        << shown;
    // The escaped name being there is not enough: the raw one must be absent from everything shown
    // on the terminal.
    EXPECT_EQ(shown.find(name), std::string::npos);
}

}  // namespace
