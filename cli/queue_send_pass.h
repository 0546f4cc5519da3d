// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "sharing/share_queue.h"
#include "sharing/share_sent_frames.h"

#include <QString>
#include <QUrl>

#include <chrono>

namespace kelma::cli {

struct SendPassResult {
    int sent = 0;
    int setAside = 0;
    /// Why the pass ended with frames still waiting; empty when none wait.
    QString stoppedBecause;
};

/// Posts the queue's frames to `server`, oldest first, each once, waiting for each answer
/// (a run of the batch decoder has nothing else to do). A 2xx answer takes a frame off the
/// queue and into `sent`; a 4xx one sets it aside in `folder`, as the server will never take it;
/// anything else (no connection, a 5xx, no answer within `answer`) ends the pass: the server is
/// unlikely to take the next frame either, and the rest wait for a later pass.
SendPassResult SendQueueOnce(ShareQueue& queue, SentFrames& sent, const QUrl& server,
                             const QString& folder, std::chrono::milliseconds answer);

}  // namespace kelma::cli
