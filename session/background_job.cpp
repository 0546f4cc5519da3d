// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "background_job.h"

#include <QThread>

#include <algorithm>

namespace kelma {

BackgroundJob::BackgroundJob(Work work, QObject* parent)
    : QObject(parent), m_work(std::move(work)) {}

BackgroundJob::~BackgroundJob() {
    if (m_thread != nullptr) {
        Cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void BackgroundJob::Start() {
    Q_ASSERT(m_thread == nullptr);
    m_thread = QThread::create([this] { m_work(*this); });
    // Queued: the thread's own signal comes from the worker, and the owner must see the
    // work's results only once it has returned.
    connect(
        m_thread, &QThread::finished, this,
        [this] {
            m_finished = true;
            emit finished();
        },
        Qt::QueuedConnection);
    m_thread->start();
}

void BackgroundJob::ReportProgress(std::uint64_t done, std::uint64_t total) {
    constexpr std::uint64_t Steps = 1000;
    const std::uint64_t share = total == 0 ? Steps : std::min(done, total) * Steps / total;
    if (share == m_lastShare) {
        return;
    }
    m_lastShare = share;
    QMetaObject::invokeMethod(
        this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
}

}  // namespace kelma
