// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace kelma::test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

/// Runs a program as a station's scripts would, each test in a folder of its own that also
/// holds what the program wrote to standard output and standard error.
class ProgramTest : public testing::Test {
  protected:
    /// `folderPrefix` starts the name of each test's folder.
    ProgramTest(std::filesystem::path program, std::string folderPrefix)
        : m_program(std::move(program)), m_folderPrefix(std::move(folderPrefix)) {}

    void SetUp() override {
        // A parameterised case's name holds a "/", which would nest the folder one deeper
        // than TearDown removes.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_dir = std::filesystem::temp_directory_path() /
                (m_folderPrefix + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    /// Runs the program in `workDir` with a shell command tail (arguments and redirections);
    /// a redirection there of standard output overrides the capture.
    ProgramRun RunIn(const std::string& arguments, const std::filesystem::path& workDir) const {
        const std::filesystem::path out = m_dir / "stdout";
        const std::filesystem::path err = m_dir / "stderr";
        const std::string command = "cd '" + workDir.string() + "' && '" + m_program.string() +
                                    "' >'" + out.string() + "' 2>'" + err.string() + "' " +
                                    arguments;
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
    }

    std::filesystem::path m_dir;

  private:
    std::filesystem::path m_program;
    std::string m_folderPrefix;
};

}  // namespace kelma::test
