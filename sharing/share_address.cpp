// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "sharing/share_address.h"

#include <QCoreApplication>
#include <QUrl>

namespace kelma {
namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("kelma::ServerAddress", text);
}

}  // namespace

std::optional<QString> ServerAddressProblem(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QUrl address(text, QUrl::StrictMode);
    if (!address.isValid() || address.isRelative()) {
        return Tr("The server address is not a web address such as https://example.org/api/.");
    }
    const QString scheme = address.scheme();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")) {
        return Tr("The server address must begin with https:// or http://.");
    }
    if (address.host().isEmpty()) {
        return Tr("The server address names no server.");
    }
    // The settings file is plain text that backups and other programs read.
    if (!address.userInfo().isEmpty()) {
        return Tr(
            "The server address holds a user name or password, which would be stored in "
            "the clear. Give the address without them.");
    }
    return std::nullopt;
}

}  // namespace kelma
