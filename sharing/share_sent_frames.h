// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include "fileoutput/file_problem.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace kelma {

/// The frames a server has taken, kept beside the queue, so that decoding the same recording
/// again (a script that shares every recording of a folder, day after day) sends none of
/// them twice. A frame is known by the satellite, the station, its time and its text: a new
/// version of the program or another locator makes it no new frame.
class SentFrames {
  public:
    /// Takes up what earlier runs on the same folder kept.
    explicit SentFrames(const QString& folder);

    bool Contains(const QByteArray& body) const;
    /// Kept on the disk before it returns.
    std::optional<FileProblem> Add(const QByteArray& body);

  private:
    QString m_path;
    QSet<QByteArray> m_keys;
};

}  // namespace kelma
