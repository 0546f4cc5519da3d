// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "heard_runs.h"

#include <algorithm>

namespace kelma {

HeardRuns::Run HeardRuns::Begin(const QDateTime& utcStart) {
    m_runs.push_back(std::make_shared<ListeningJournal>(m_folder, utcStart));
    return m_runs.back();
}

HeardRuns::Run HeardRuns::Adopt(const QString& path) {
    Run run = ListeningJournal::Adopt(path);
    if (run) {
        m_runs.push_back(run);
    }
    return run;
}

bool HeardRuns::HoldUnsavedLines() const {
    return std::any_of(m_runs.begin(), m_runs.end(),
                       [](const Run& run) { return run->HoldsUnsavedLines(); });
}

void HeardRuns::Release() {
    for (const Run& run : m_runs) {
        run->Remove();
    }
    // A run still heard keeps its journal object: its next line begins the file again.
    std::erase_if(m_runs, [](const Run& run) { return run.use_count() == 1; });
}

}  // namespace kelma
