// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_sender.h"

#include "sharing/set_aside_frames.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace kelma {

ShareSender::ShareSender(const QString& queueFolder, QUrl server, SendTiming timing,
                         QObject* parent)
    : QObject(parent),
      m_folder(queueFolder),
      m_queue(queueFolder),
      m_server(std::move(server)),
      m_timing(timing),
      m_nextDelay(timing.firstRetry) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ShareSender::SendHead);
    connect(&m_network, &QNetworkAccessManager::finished, this, &ShareSender::Answered);
    // What an earlier run left goes out first, once the event loop runs.
    QTimer::singleShot(0, this, &ShareSender::SendHead);
}

bool ShareSender::Submit(const QByteArray& body) {
    return Submit(QList<QByteArray>{body});
}

bool ShareSender::Submit(const QList<QByteArray>& bodies) {
    if (const auto problem = m_queue.Enqueue(bodies)) {
        emit Problem(
            tr("Could not keep a frame to share in %1: %2").arg(problem->path, problem->reason));
        return false;
    }
    emit WaitingChanged(m_queue.Waiting());
    SendHead();
    return true;
}

int ShareSender::Waiting() const {
    return m_queue.Waiting();
}

void ShareSender::SendHead() {
    // While a retry is pending, a new frame waits for it rather than hammering a server
    // that just failed.
    if (m_stopped || m_inFlight || m_retry.isActive() || !m_queue.Head()) {
        return;
    }
    QNetworkRequest request(m_server);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(static_cast<int>(m_timing.answer.count()));
    QNetworkReply* reply = m_network.post(request, m_queue.Head()->body);
    reply->setProperty("queueId", QVariant::fromValue(m_queue.Head()->id));
    m_inFlight = true;
}

void ShareSender::Answered(QNetworkReply* reply) {
    reply->deleteLater();
    m_inFlight = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool refused = status >= 400 && status < 500;
    if ((status < 200 || status >= 300) && !refused) {
        RetryLater();
        return;
    }
    m_nextDelay = m_timing.firstRetry;
    const auto id = reply->property("queueId").value<std::uint64_t>();
    // The frame answered is the queue's head: only the head is ever in flight.
    if (refused && !SetAside(m_queue.Head()->body, status)) {
        return;
    }
    if (const auto problem = m_queue.Remove(id)) {
        // Still on the disk: it would go out again, so stop until the next run.
        m_stopped = true;
        emit Problem(tr("Could not update the queue of shared frames in %1: %2")
                         .arg(problem->path, problem->reason));
        return;
    }
    emit WaitingChanged(m_queue.Waiting());
    SendHead();
}

bool ShareSender::SetAside(const QByteArray& body, int status) {
    // The server will not take it as it is, however often it comes: kept aside rather than
    // sent forever or dropped.
    if (const auto problem = SetAsideFrame(m_folder, status, body)) {
        m_stopped = true;
        emit Problem(tr("A frame the server refused could not be set aside in %1: %2")
                         .arg(problem->path, problem->reason));
        return false;
    }
    emit Problem(tr("The server refused a frame (HTTP %1); it is kept in %2")
                     .arg(status)
                     .arg(SetAsideFramesPath(m_folder)));
    return true;
}

void ShareSender::RetryLater() {
    m_retry.start(m_nextDelay);
    m_nextDelay = std::min(m_nextDelay * 2, m_timing.longestRetry);
}

}  // namespace kelma
