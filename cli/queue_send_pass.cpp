// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "queue_send_pass.h"

#include "sharing/set_aside_frames.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace kelma::cli {
namespace {

// An empty `failure` means the server decided on the frame, with a 2xx or a 4xx status; any text
// in it ends the pass.
struct Answer {
    int status = 0;  ///< the HTTP status; 0 when there was none
    QString failure;
};

// Turns Qt's asynchronous post into a blocking call by running a local event loop until the reply
// finishes.
Answer Post(QNetworkAccessManager& network, const QUrl& server, const QByteArray& body,
            std::chrono::milliseconds answer) {
    QNetworkRequest request(server);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // Qt aborts a transfer that stalls this long, which also emits `finished`, so the loop below
    // cannot wait for ever on a silent server.
    request.setTransferTimeout(static_cast<int>(answer.count()));
    const std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP response the attribute is an invalid QVariant, which `toInt` turns into 0.
    Answer result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), {}};
    // A 404 leaves `failure` empty, since a refusal settles the frame, while a 302 or a 503 fills
    // it and leaves the frame queued.
    if (result.status == 0) {
        result.failure = reply->error() == QNetworkReply::OperationCanceledError
                             ? QStringLiteral("no answer within %1 s")
                                   .arg(static_cast<double>(answer.count()) / 1000.0)
                             : reply->errorString();
    } else if (result.status < 200 || (result.status >= 300 && result.status < 400) ||
               result.status >= 500) {
        result.failure = QStringLiteral("the server answered HTTP %1").arg(result.status);
    }
    return result;
}

/// Keeps what became of a frame the server answered: set aside when refused, else known as
/// sent. Why it could not, or nothing.
QString KeepOutcome(SentFrames& sent, const QString& folder, const QByteArray& body, int status) {
    // Only 2xx and 4xx statuses get here, as `SendQueueOnce` returns earlier on a failure.
    if (status >= 400) {
        if (const auto problem = SetAsideFrame(folder, status, body)) {
            return QStringLiteral("cannot set aside a frame the server refused in %1: %2")
                .arg(problem->path, problem->reason);
        }
    } else if (const auto problem = sent.Add(body)) {
        return QStringLiteral("cannot keep a sent frame in %1: %2")
            .arg(problem->path, problem->reason);
    }
    return {};
}

}  // namespace

SendPassResult SendQueueOnce(ShareQueue& queue, SentFrames& sent, const QUrl& server,
                             const QString& folder, std::chrono::milliseconds answer) {
    QNetworkAccessManager network;
    SendPassResult result;
    // `Head` gives the next frame only once `Remove` has taken this one off, so each turn must
    // remove its frame or return.
    while (const auto head = queue.Head()) {
        const Answer reply = Post(network, server, head->body, answer);
        if (!reply.failure.isEmpty()) {
            result.stoppedBecause = reply.failure;
            return result;
        }
        const bool refused = reply.status >= 400;
        // The outcome is kept before the frame leaves the queue: a run cut off in between may send
        // it twice but does not lose it.
        result.stoppedBecause = KeepOutcome(sent, folder, head->body, reply.status);
        if (!result.stoppedBecause.isEmpty()) {
            return result;
        }
        // Counted before the removal, so a frame that then cannot be removed is in the totals
        // although it still waits.
        ++(refused ? result.setAside : result.sent);
        if (const auto problem = queue.Remove(head->id)) {
            // Still on the disk: sending on would send it again.
            result.stoppedBecause = QStringLiteral("cannot update the queue in %1: %2")
                                        .arg(problem->path, problem->reason);
            return result;
        }
    }
    return result;
}

}  // namespace kelma::cli
