// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "transcript_utc_comments.h"

#include "export/utc_text.h"
#include "loginput/utc_comment.h"

#include <string>

namespace kelma {

QString WithUtcComments(const QString& log, const LineUtcSource& lineUtc) {
    QString out;
    out.reserve(log.size());
    std::int64_t line = 1;
    qsizetype at = 0;
    while (at < log.size()) {
        if (const std::optional<std::int64_t> utc = lineUtc(line)) {
            std::string stamp;
            AppendUtcText(stamp, *utc);
            // A moment with no such form gets no comment rather than one the reader refuses.
            if (!stamp.empty()) {
                out += QString::fromStdU16String(std::u16string(UtcCommentPrefix)) +
                       QString::fromStdString(stamp) + QStringLiteral("\r\n");
            }
        }
        qsizetype end = at;
        while (end < log.size() && log[end] != QLatin1Char('\r') && log[end] != QLatin1Char('\n')) {
            ++end;
        }
        if (end < log.size()) {
            const bool crLf = log[end] == QLatin1Char('\r') && end + 1 < log.size() &&
                              log[end + 1] == QLatin1Char('\n');
            end += crLf ? 2 : 1;
        }
        out += QStringView(log).sliced(at, end - at);
        at = end;
        ++line;
    }
    return out;
}

}  // namespace kelma
