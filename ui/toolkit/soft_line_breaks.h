// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>

#include <cstdint>
#include <vector>

class QTextDocument;

namespace kelma::ui {

/// Qt lays a paragraph out whole at every change in it: seconds a key in a pasted line of
/// millions of characters. Such a line is therefore held as blocks of a few thousand
/// characters, each after the first marked in its block format as going on from the one
/// before. The block separator between them is there for the layout only and is no part of
/// the user's text, which the box reads, copies and decodes without it.
///
/// This keeps where those separators are, and turns positions in the document into
/// positions in the user's text. The positions kept here are what counts: Qt gives a block
/// left after a deletion the format of whichever block its entry came from, and a new block
/// the format of the block it was split from. The box puts such marks right within the edit
/// that spoilt them, so that undo and redo, which bring the formats back, bring back marks
/// that match.
class SoftLineBreaks {
  public:
    /// Blocks up to this length are left whole: Qt lays one out in about a millisecond at a
    /// key. Longer ones are split in two or more of about half of it, so that typing does not
    /// split again at every key.
    static constexpr int LongestBlock = 8192;

    /// An edit as the user's text sees it.
    struct Change {
        std::int64_t position = 0;
        std::int64_t removed = 0;
        std::int64_t added = 0;
    };

    /// Whether the format of `block` marks it as going on from the block before.
    static bool IsMarked(const QTextBlock& block);
    static QTextBlockFormat Marked(QTextBlockFormat format, bool goesOn);

    /// Follows an edit of `document` that replaced `removed` units at `position` with `added`
    /// ones. The separators the edit put in are soft where the block after them is marked;
    /// those it left alone keep what they were. Returns the edit of the user's text.
    Change Follow(const QTextDocument& document, std::int64_t position, std::int64_t removed,
                  std::int64_t added);

    std::int64_t Count() const { return static_cast<std::int64_t>(m_positions.size()); }
    bool IsSoft(std::int64_t documentPosition) const;
    /// Where the user's unit at `userPosition` stands in the document.
    std::int64_t DocumentPosition(std::int64_t userPosition) const;
    /// `units`, read from the document at `documentStart`, without the soft separators.
    QString Strip(const QString& units, std::int64_t documentStart) const;

    /// Whether the block holding `from` lacks the mark its separator calls for, or a block
    /// reaching into [from, to] is too long to lay out at each key.
    static bool NeedsAdjusting(const QTextDocument& document, const SoftLineBreaks& breaks,
                               std::int64_t from, std::int64_t to);
    /// Puts that right: the mark set or cleared, each long block split at soft separators,
    /// after a space where one is near. The caller has begun an edit block.
    static void Adjust(QTextDocument& document, const SoftLineBreaks& breaks, std::int64_t from,
                       std::int64_t to);

  private:
    std::vector<std::int64_t> m_positions;  ///< of the soft separators, ascending
};

}  // namespace kelma::ui
