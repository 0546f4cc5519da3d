// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/frame_sharing.h"

#include "sharing/share_queue.h"

#include <QDir>
#include <QStringList>

namespace kelma {

FrameSharing::FrameSharing(QString queueFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(queueFolder)) {
    Restart();
}

void FrameSharing::SetStation(const StationSettings& station) {
    const bool serverChanged = station.serverAddress != m_station.serverAddress;
    m_station = station;
    if (serverChanged) {
        Restart();
    }
}

void FrameSharing::SetQueueFolder(const QString& folder, SendTiming timing) {
    m_folder = folder;
    m_timing = timing;
    Restart();
}

void FrameSharing::Restart() {
    // A frame in flight stays in the queue and goes out again from the new sender.
    m_sender.reset();
    m_waitingWhileOff = 0;
    if (m_station.serverAddress.isEmpty()) {
        m_waitingWhileOff = ShareQueue(m_folder).Waiting();
    } else {
        // The queue cannot keep a frame in a folder that is not there.
        QDir().mkpath(m_folder);
        m_sender = std::make_unique<ShareSender>(m_folder, m_station.serverAddress, m_timing);
        connect(m_sender.get(), &ShareSender::WaitingChanged, this, &FrameSharing::WaitingChanged);
        connect(m_sender.get(), &ShareSender::Problem, this, &FrameSharing::Problem);
    }
    emit WaitingChanged(Waiting());
}

void FrameSharing::Offer(const QList<SharedFrame>& frames) {
    if (!m_sender) {
        return;
    }
    QList<QByteArray> bodies;
    QStringList identities;
    for (const SharedFrame& frame : frames) {
        const std::optional<QByteArray> body = ShareRequestBody(frame, m_station);
        if (!body) {
            continue;
        }
        QString identity = m_station.callSign + QLatin1Char('\n') +
                           frame.utc.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('\n') +
                           frame.beaconLine;
        if (!m_offered.contains(identity) && !identities.contains(identity)) {
            bodies << *body;
            identities << std::move(identity);
        }
    }
    // Noted only once kept: frames the disk could not take may be offered again.
    if (!bodies.isEmpty() && m_sender->Submit(bodies)) {
        for (const QString& identity : identities) {
            m_offered.insert(identity);
        }
    }
}

int FrameSharing::Waiting() const {
    return m_sender ? m_sender->Waiting() : m_waitingWhileOff;
}

}  // namespace kelma
