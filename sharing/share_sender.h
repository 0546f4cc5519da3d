// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "sharing/share_queue.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkReply;

namespace kelma {

/// How long the sender waits: for an answer, and before trying again after none or a
/// failure (doubling from the first delay up to the longest).
struct SendTiming {
    std::chrono::milliseconds answer{std::chrono::seconds(30)};
    std::chrono::milliseconds firstRetry{std::chrono::seconds(5)};
    std::chrono::milliseconds longestRetry{std::chrono::minutes(10)};
};

/// Posts the queue's frames to a telemetry network one at a time, oldest first, without ever
/// waiting for the network: a frame leaves the queue only once the server answered 2xx.
class ShareSender : public QObject {
    Q_OBJECT
  public:
    ShareSender(const QString& queueFolder, QUrl server, SendTiming timing = {},
                QObject* parent = nullptr);

    /// Queues the body of one frame; false (with Problem emitted) when it could not be kept.
    /// A frame the server refuses (4xx) goes to the set-aside file beside the queue.
    bool Submit(const QByteArray& body);
    bool Submit(const QList<QByteArray>& bodies);
    int Waiting() const;

  signals:
    void WaitingChanged(int waiting);
    void Problem(const QString& text);

  private:
    void SendHead();
    void Answered(QNetworkReply* reply);
    void RetryLater();
    /// Moves a frame the server refused out of the queue's way; false when it could not.
    bool SetAside(const QByteArray& body, int status);

    QString m_folder;
    ShareQueue m_queue;
    QUrl m_server;
    SendTiming m_timing;
    QNetworkAccessManager m_network;
    QTimer m_retry;
    std::chrono::milliseconds m_nextDelay;
    bool m_inFlight = false;
    /// Set once a frame the server took could not be taken off the disk: sending on would
    /// send it again.
    bool m_stopped = false;
};

}  // namespace kelma
