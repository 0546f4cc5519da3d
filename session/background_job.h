// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>

class QThread;

namespace kelma {

/// What long work on another thread sees of its job: whether to stop, and where to say how
/// far it got.
class JobControl {
  public:
    virtual ~JobControl() = default;
    virtual bool IsCancelled() const = 0;
    /// `done` of `total` units; may be called as often as the work likes.
    virtual void ReportProgress(std::uint64_t done, std::uint64_t total) = 0;
};

/// Runs one piece of work off the thread that owns the job (the user-interface thread), so
/// that the window keeps drawing and can offer Cancel. Reading a log is one such job;
/// decoding a recording is another.
///
/// Its signals arrive on the owner's thread. The work must not touch anything the owner
/// uses until `finished`; whatever it produced is the owner's from then on.
class BackgroundJob : public QObject, private JobControl {
    Q_OBJECT

  public:
    using Work = std::function<void(JobControl& control)>;

    explicit BackgroundJob(Work work, QObject* parent = nullptr);
    /// Cancels work still running and waits for it to return.
    ~BackgroundJob() override;

    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    void Start();
    /// Asks the work to stop at its next check; `finished` still follows.
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const override { return m_cancelled; }
    bool IsFinished() const { return m_finished; }

  signals:
    /// At most once per thousandth of the work, so a long job cannot flood the owner.
    void progressed(std::uint64_t done, std::uint64_t total);
    void finished();

  private:
    void ReportProgress(std::uint64_t done, std::uint64_t total) override;

    Work m_work;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancelled = false;
    bool m_finished = false;
    std::uint64_t m_lastShare = UINT64_MAX;  ///< worker thread only
};

}  // namespace kelma
