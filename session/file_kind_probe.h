// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "background_job.h"

#include <QString>

namespace kelma {

/// Tells on another thread what a file the user named holds, before it is opened as a log
/// or a recording: even reading its first bytes may wait, on a share that went away or on a
/// FIFO that was put in its place.
class FileKindProbe {
  public:
    enum class Kind {
        Log,
        Recording,
        /// A FIFO, a device, a folder or a missing file: the log loader says which, without
        /// opening anything that can block.
        NoRegularFile,
    };

    explicit FileKindProbe(QString path);

    FileKindProbe(const FileKindProbe&) = delete;
    FileKindProbe& operator=(const FileKindProbe&) = delete;

    BackgroundJob& Job() { return m_job; }
    /// Once the job finished.
    Kind FileKind() const { return m_kind; }

  private:
    void Probe();

    QString m_path;
    Kind m_kind = Kind::NoRegularFile;
    /// Last, so that it is destroyed first: its work uses the members above.
    BackgroundJob m_job;
};

}  // namespace kelma
