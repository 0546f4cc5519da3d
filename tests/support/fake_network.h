// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// A telemetry network's server on 127.0.0.1 for tests of what the program posts to it.

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kelma::test {

/// A telemetry network on 127.0.0.1 that records each request's body and answers with the
/// next status of its list (the last one again once the list runs out); 0 never answers.
class FakeNetwork {
  public:
    /// On `port`, or a free one when 0.
    explicit FakeNetwork(std::vector<int> statuses, quint16 port = 0)
        : m_statuses(std::move(statuses)) {
        m_server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
    }

    bool IsListening() const { return m_server.isListening(); }

    QUrl Address() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/frames").arg(m_server.serverPort()));
    }

    std::vector<QByteArray> bodies;
    QByteArray lastHeaders;

  private:
    void Accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, buffer] { Read(socket, *buffer); });
        }
    }

    void Read(QTcpSocket* socket, QByteArray& buffer) {
        buffer += socket->readAll();
        const auto headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QByteArray headers = buffer.left(headerEnd).toLower();
        const auto lengthAt = headers.indexOf("content-length:");
        const int length =
            lengthAt < 0 ? 0 : headers.mid(lengthAt + 15).split('\r').front().trimmed().toInt();
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        lastHeaders = headers;
        bodies.push_back(buffer.mid(headerEnd + 4, length));
        buffer.clear();
        const int status = m_statuses[std::min(bodies.size(), m_statuses.size()) - 1];
        if (status != 0) {
            socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) +
                          " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    std::vector<int> m_statuses;
};

/// Runs the event loop until `done` holds or the deadline passes.
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

}  // namespace kelma::test
