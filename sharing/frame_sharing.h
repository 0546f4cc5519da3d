// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "sharing/share_request.h"
#include "sharing/share_sender.h"
#include "sharing/station_settings.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace kelma {

/// The frames a station shares while the program runs: each frame offered goes into the
/// queue once, and the queue, kept in a folder that outlives the run, is sent while a server
/// address is set.
class FrameSharing : public QObject {
    Q_OBJECT
  public:
    /// Off until a station with a server address is set.
    explicit FrameSharing(QString queueFolder, QObject* parent = nullptr);

    /// Sends to the station's server from now on, and what the queue holds first; an empty
    /// address stops sending and keeps the queue for later.
    void SetStation(const StationSettings& station);
    const StationSettings& Station() const { return m_station; }
    /// Starts over on the queue in `folder`.
    void SetQueueFolder(const QString& folder, SendTiming timing = {});

    bool IsOn() const { return m_sender != nullptr; }
    /// Queues each frame unless sharing is off, it has no UTC time or it was offered before
    /// while the program ran: the same frame decoded again is not sent again.
    void Offer(const QList<SharedFrame>& frames);
    /// The frames in the queue, also while sharing is off.
    int Waiting() const;

  signals:
    void WaitingChanged(int waiting);
    void Problem(const QString& text);

  private:
    void Restart();

    QString m_folder;
    SendTiming m_timing;
    StationSettings m_station;
    std::unique_ptr<ShareSender> m_sender;
    int m_waitingWhileOff = 0;
    /// Who sent it, when it began and its text: what tells one frame from another.
    QSet<QString> m_offered;
};

}  // namespace kelma
