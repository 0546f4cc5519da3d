// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "soft_line_breaks.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kelma::ui {

namespace {

constexpr int GoesOnProperty = QTextFormat::UserProperty + 0x4B31;

constexpr qsizetype PieceLength = SoftLineBreaks::LongestBlock / 2;
// How far back from a piece's full length a space is looked for, to break after it as
// wrapping would.
constexpr qsizetype SpaceSearch = PieceLength / 4;

/// Where the pieces after the first begin in a block of `text`.
std::vector<qsizetype> PieceStarts(const QString& text) {
    std::vector<qsizetype> starts;
    qsizetype start = 0;
    while (text.size() - start > SoftLineBreaks::LongestBlock) {
        qsizetype cut = start + PieceLength;
        for (qsizetype at = cut; at > cut - SpaceSearch; --at) {
            if (text[at - 1] == QLatin1Char(' ')) {
                cut = at;
                break;
            }
        }
        if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) {
            --cut;
        }
        starts.push_back(cut);
        start = cut;
    }
    return starts;
}

}  // namespace

bool SoftLineBreaks::IsMarked(const QTextBlock& block) {
    return block.blockFormat().boolProperty(GoesOnProperty);
}

QTextBlockFormat SoftLineBreaks::Marked(QTextBlockFormat format, bool goesOn) {
    if (goesOn) {
        format.setProperty(GoesOnProperty, true);
    } else {
        format.clearProperty(GoesOnProperty);
    }
    return format;
}

SoftLineBreaks::Change SoftLineBreaks::Follow(const QTextDocument& document, std::int64_t position,
                                              std::int64_t removed, std::int64_t added) {
    const auto begin = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    const auto end = std::lower_bound(begin, m_positions.end(), position + removed);
    const auto softBefore = begin - m_positions.begin();
    const auto removedSoft = end - begin;

    // A separator the edit put in stands before a block starting in (position, position +
    // added]; it is soft when that block is marked.
    std::vector<std::int64_t> found;
    QTextBlock block = document.findBlock(static_cast<int>(position));
    // Each block's position is counted on from the first's: looking it up costs a search.
    std::int64_t at = block.isValid() ? block.position() : 0;
    if (block.isValid() && at <= position) {
        at += block.length();
        block = block.next();
    }
    // A paste of many lines gives them all one format: look each format up once.
    int formatIndex = -1;
    bool marked = false;
    for (; block.isValid() && at <= position + added; at += block.length(), block = block.next()) {
        if (block.blockFormatIndex() != formatIndex) {
            formatIndex = block.blockFormatIndex();
            marked = IsMarked(block);
        }
        if (marked) {
            found.push_back(at - 1);
        }
    }

    const std::int64_t delta = added - removed;
    std::for_each(end, m_positions.end(), [delta](std::int64_t& at) { at += delta; });
    m_positions.insert(m_positions.erase(begin, end), found.begin(), found.end());

    const auto addedSoft = static_cast<std::int64_t>(found.size());
    return {position - softBefore, removed - removedSoft, added - addedSoft};
}

bool SoftLineBreaks::IsSoft(std::int64_t documentPosition) const {
    return std::binary_search(m_positions.begin(), m_positions.end(), documentPosition);
}

std::int64_t SoftLineBreaks::DocumentPosition(std::int64_t userPosition) const {
    // The i-th soft separator comes before the user's unit when it stands at most i units
    // after it; that bound rises with i, so the separators before are found by halving.
    std::size_t low = 0;
    std::size_t high = m_positions.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (m_positions[middle] - static_cast<std::int64_t>(middle) <= userPosition) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return userPosition + static_cast<std::int64_t>(low);
}

QString SoftLineBreaks::Strip(const QString& units, std::int64_t documentStart) const {
    const auto begin = std::lower_bound(m_positions.begin(), m_positions.end(), documentStart);
    const auto end = std::lower_bound(begin, m_positions.end(), documentStart + units.size());
    if (begin == end) {
        return units;
    }
    QString text;
    text.reserve(units.size() - (end - begin));
    qsizetype from = 0;
    for (auto soft = begin; soft != end; ++soft) {
        const auto to = static_cast<qsizetype>(*soft - documentStart);
        text.append(units.constData() + from, to - from);
        from = to + 1;
    }
    text.append(units.constData() + from, units.size() - from);
    return text;
}

namespace {

bool WantsMark(const QTextBlock& block, const SoftLineBreaks& breaks) {
    return block.position() > 0 && breaks.IsSoft(block.position() - 1);
}

}  // namespace

bool SoftLineBreaks::NeedsAdjusting(const QTextDocument& document, const SoftLineBreaks& breaks,
                                    std::int64_t from, std::int64_t to) {
    QTextBlock block = document.findBlock(static_cast<int>(from));
    if (block.isValid() && IsMarked(block) != WantsMark(block, breaks)) {
        return true;
    }
    for (; block.isValid() && block.position() <= to; block = block.next()) {
        if (block.length() - 1 > SoftLineBreaks::LongestBlock) {
            return true;
        }
    }
    return false;
}

void SoftLineBreaks::Adjust(QTextDocument& document, const SoftLineBreaks& breaks,
                            std::int64_t from, std::int64_t to) {
    QTextCursor cursor(&document);
    QTextBlock block = document.findBlock(static_cast<int>(from));
    if (block.isValid() && IsMarked(block) != WantsMark(block, breaks)) {
        cursor.setPosition(block.position());
        cursor.setBlockFormat(Marked(block.blockFormat(), WantsMark(block, breaks)));
    }
    // Each block's position is counted on from the first's: looking it up costs a search.
    int start = block.isValid() ? block.position() : 0;
    while (block.isValid() && start <= to) {
        const int length = block.length();
        if (length - 1 <= SoftLineBreaks::LongestBlock) {
            start += length;
            block = block.next();
            continue;
        }
        const std::vector<qsizetype> starts = PieceStarts(block.text());
        // From the last piece back, so that the starts before stay where they are.
        for (auto piece = starts.rbegin(); piece != starts.rend(); ++piece) {
            cursor.setPosition(start + static_cast<int>(*piece));
            cursor.insertBlock(Marked(block.blockFormat(), true));
        }
        to += static_cast<std::int64_t>(starts.size());
        start += length + static_cast<int>(starts.size());
        block = document.findBlock(start);
    }
}

}  // namespace kelma::ui
