// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "log_load.h"

#include "loginput/log_file.h"

namespace kelma {

// The job's work reads the log into `m_loaded`, which starts as a copy of `current`. The reader's
// callback reports the bytes read and returns false once the job is cancelled.
LogLoad::LogLoad(QString path, const FrameStore& current)
    : m_path(std::move(path)), m_loaded(current), m_job([this](JobControl& control) {
          m_problem = ReadLogFile(
              m_path, m_loaded,
              [&control](std::uint64_t bytesRead, std::uint64_t size) {
                  control.ReportProgress(bytesRead, size);
                  return !control.IsCancelled();
              },
              &m_utcTimes);
      }) {}

}  // namespace kelma
