// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "network_submission.h"

#include "queue_send_pass.h"
#include "sharing/set_aside_frames.h"
#include "sharing/share_folder.h"
#include "sharing/share_request.h"
#include "submit_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kelma::cli {
namespace {

// Messages go to standard error, so that they do not mix with what is printed on standard output,
// such as the requests of a dry run.
void Tell(const QString& text) {
    std::fprintf(stderr, "kelma4-decode: %s\n", text.toLocal8Bit().constData());
}

// The body is more than what is sent: `QueuedSubmission` also looks a frame up by it, among those
// sent and those queued. The time is given as UTC, whatever the zone of the machine.
QByteArray BodyOf(const std::string& line, audio::UnixMilliseconds utc,
                  const StationSettings& station) {
    const SharedFrame frame{QString::fromStdString(line),
                            QDateTime::fromMSecsSinceEpoch(utc, QTimeZone::utc())};
    // The station was checked before decoding, and every frame has its time.
    return ShareRequestBody(frame, station).value_or(QByteArray());
}

/// Prints each request as it would go out, in the order decoded.
class DryRun final : public FrameSubmission {
  public:
    explicit DryRun(StationSettings station) : m_station(std::move(station)) {}

    void Add(const std::string& line, audio::UnixMilliseconds utc) override {
        // Only collected here; nothing is printed before `Finish`, and neither the queue nor the
        // network is touched.
        m_bodies.push_back(BodyOf(line, utc, m_station));
    }

    int Finish() override {
        const QByteArray url = m_station.serverAddress.toEncoded();
        for (const QByteArray& body : m_bodies) {
            std::printf("POST %s\nContent-Type: application/x-www-form-urlencoded\n\n%s\n\n",
                        url.constData(), body.constData());
        }
        // A dry run has nothing that could be left unshared, so it ends with the same status as a
        // full success.
        return ExitAllShared;
    }

  private:
    StationSettings m_station;
    std::vector<QByteArray> m_bodies;
};

/// Queues each frame on the disk as it is decoded, so that an interrupted run loses none,
/// and sends the whole queue once the decoding is done.
class QueuedSubmission final : public FrameSubmission {
  public:
    // `m_queue` and `m_sent` are built from `m_folder`, not from `folder`, which has been moved
    // from by then. This relies on `m_folder` being declared before them, as members are
    // initialised in the order of declaration.
    QueuedSubmission(StationSettings station, QString folder, std::chrono::milliseconds answer)
        : m_station(std::move(station)),
          m_folder(std::move(folder)),
          m_queue(m_folder),
          m_sent(m_folder),
          m_answer(answer) {}

    void Add(const std::string& line, audio::UnixMilliseconds utc) override {
        const QByteArray body = BodyOf(line, utc, m_station);
        // Asked before the queue is, so a frame already sent is counted for the report and not
        // queued again.
        if (m_sent.Contains(body)) {
            ++m_sentBefore;
            return;
        }
        if (m_queue.Holds(body)) {
            return;  // left by an earlier run that decoded the same recording
        }
        // A frame that cannot be queued does not end the decoding: it is counted, and `Finish`
        // reports the loss. `m_problem` holds only the latest reason, while `m_notKept` counts
        // every failure.
        if (const auto problem = m_queue.Enqueue(body)) {
            ++m_notKept;
            m_problem = QStringLiteral("cannot keep a frame in the queue %1: %2")
                            .arg(problem->path, problem->reason);
        }
    }

    int Finish() override;

  private:
    StationSettings m_station;
    QString m_folder;
    ShareQueue m_queue;
    SentFrames m_sent;
    std::chrono::milliseconds m_answer;
    int m_sentBefore = 0;
    int m_notKept = 0;
    QString m_problem;
};

int QueuedSubmission::Finish() {
    if (!m_problem.isEmpty()) {
        Tell(m_problem + QStringLiteral(" (%1 frames lost)").arg(m_notKept));
    }
    if (m_sentBefore > 0) {
        Tell(QStringLiteral("%1 frames were sent before and are not sent again").arg(m_sentBefore));
    }
    // Sends what the whole queue holds, frames of earlier runs included, so the number sent can be
    // higher than the number this run decoded.
    const SendPassResult pass =
        SendQueueOnce(m_queue, m_sent, m_station.serverAddress, m_folder, m_answer);
    const QString server = m_station.serverAddress.toDisplayString();
    // Asked after the pass, so that it counts what is still left.
    const int waiting = m_queue.Waiting();
    if (pass.setAside > 0) {
        Tell(QStringLiteral("the server refused %1 frames; they are set aside in %2")
                 .arg(pass.setAside)
                 .arg(QDir::toNativeSeparators(SetAsideFramesPath(m_folder))));
    }
    if (waiting == 0) {
        Tell(QStringLiteral("sent %1 frames to %2; none wait").arg(pass.sent).arg(server));
    } else {
        // The folder and the reason are filled in by one call, so a percent sign and digit in the
        // folder's name cannot be taken for the reason's marker.
        Tell(QStringLiteral("sent %1 frames to %2; %3 wait in the queue in %4 for the window "
                            "or the next --submit: %5")
                 .arg(pass.sent)
                 .arg(server)
                 .arg(waiting)
                 .arg(QDir::toNativeSeparators(m_folder), pass.stoppedBecause));
    }
    // The three conditions are joined before the `?` applies. With 5 frames sent, none waiting and
    // 1 set aside, the result is `ExitNotAllShared`; frames sent before do not count against the
    // run.
    return waiting > 0 || pass.setAside > 0 || m_notKept > 0 ? ExitNotAllShared : ExitAllShared;
}

/// The application object Qt Network wants and, while frames are queued, the queue's lock,
/// both held for as long as the submission lives: two runs sending from one queue would send
/// its frames twice.
class SharingRun final : public FrameSubmission {
  public:
    SharingRun(std::unique_ptr<QCoreApplication> application, std::unique_ptr<QLockFile> lock,
               std::unique_ptr<FrameSubmission> inner)
        : m_application(std::move(application)),
          m_lock(std::move(lock)),
          m_inner(std::move(inner)) {}
    void Add(const std::string& line, audio::UnixMilliseconds utc) override {
        m_inner->Add(line, utc);
    }
    int Finish() override { return m_inner->Finish(); }

  private:
    // The order matters, as members are destroyed from the last to the first: the submission goes
    // while the lock is still held, then the lock, and the application object last. A dry run has
    // no lock, so `m_lock` is null.
    std::unique_ptr<QCoreApplication> m_application;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<FrameSubmission> m_inner;
};

std::unique_ptr<QCoreApplication> MakeApplication() {
    // Static because `QCoreApplication` keeps references to `argc` and `argv`, which must stay
    // valid for as long as the object lives.
    static int argc = 1;
    static char name[] = "kelma4-decode";
    static char* argv[] = {name, nullptr};
    // The window's name, for its settings and its data folder.
    QCoreApplication::setApplicationName(QStringLiteral("kelma4-decoder"));
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

std::unique_ptr<FrameSubmission> MakeNetworkSubmission(const SubmitRequest& request) {
    std::unique_ptr<QCoreApplication> application = MakeApplication();
    // The window's own settings file, named as it names it.
    const QSettings saved(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("kelma4-decoder"), QStringLiteral("kelma4-decoder"));
    const SubmitTarget target = ResolveSubmitTarget(request, LoadStationSettings(saved));
    if (!target.station) {
        // The reason is told here, so the caller gets only a null pointer.
        Tell(QStringLiteral("cannot share frames: %1").arg(target.refusal));
        return nullptr;
    }
    // Returns before the folder is made or the lock taken, so a dry run leaves no trace on the
    // disk and need not wait for another run.
    if (request.dryRun) {
        return std::make_unique<SharingRun>(std::move(application), nullptr,
                                            std::make_unique<DryRun>(*target.station));
    }
    const QString folder = DefaultShareFolder();
    auto lock =
        std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("share-queue.lock")));
    // The folder comes first because the lock file lies in it; on a first run it may not exist
    // yet. A lock held by another run is waited for up to 10 seconds.
    if (!QDir().mkpath(folder) || !lock->tryLock(std::chrono::seconds(10))) {
        Tell(QStringLiteral("cannot share frames: the queue in %1 cannot be used (another "
                            "kelma4-decode --submit may be sending from it)")
                 .arg(QDir::toNativeSeparators(folder)));
        return nullptr;
    }
    // Seconds with a fraction become whole milliseconds, 2.5 giving 2500. Rounding, not cutting
    // off, keeps a product just under a whole number from losing a millisecond.
    const auto answer = std::chrono::milliseconds(std::llround(request.answerSeconds * 1000.0));
    // The queue is opened only now, with the lock already held.
    return std::make_unique<SharingRun>(
        std::move(application), std::move(lock),
        std::make_unique<QueuedSubmission>(*target.station, folder, answer));
}

}  // namespace kelma::cli

// Ownership passes to the caller with the plain pointer, which is null when the submission was
// refused.
kelma::cli::FrameSubmission* KelmaMakeSubmission(const kelma::cli::SubmitRequest& request) {
    return kelma::cli::MakeNetworkSubmission(request).release();
}
