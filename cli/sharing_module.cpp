// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing_module.h"

#include "export/file_name_text.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace kelma::cli {
namespace {

// Builds a submission through a shared library found relative to the running program, and only
// when the returned maker is called. The library is opened, its factory function looked up and
// then called with the request; a failure to load prints its reason and yields null.
std::unique_ptr<FrameSubmission> LoadAndMake(const std::string& relativePath,
                                             const SubmitRequest& request) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program `/opt/k/bin/x` and a path `../lib/m.so` give `/opt/k/bin/../lib/m.so`. If the link
    // could not be read, this is the bare relative path, which `dlopen` would resolve elsewhere;
    // testing `error` first prevents that.
    const std::filesystem::path module = program.parent_path() / relativePath;
    // Never closed: Qt's own objects in it live until the program ends.
    void* handle = error ? nullptr : ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* symbol = handle == nullptr ? nullptr : ::dlsym(handle, MakeSubmissionSymbol);
    if (symbol == nullptr) {
        const char* reason = error ? "cannot find the program's own folder" : ::dlerror();
        std::fprintf(stderr, "kelma4-decode: cannot share frames: cannot load %s: %s\n",
                     TerminalText(module.string()).c_str(), reason);
        return nullptr;
    }
    return std::unique_ptr<FrameSubmission>(
        reinterpret_cast<MakeSubmissionFunction>(symbol)(request));
}

}  // namespace

SubmissionMaker SharingModuleMaker(std::string relativePath) {
    return [relativePath = std::move(relativePath)](const SubmitRequest& request) {
        return LoadAndMake(relativePath, request);
    };
}

}  // namespace kelma::cli
