// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The paste box holds a very long line as blocks joined by soft breaks: every edit must
// leave the text, the copies and the frames of the one line the user has.

#include "decoder/text_decoding.h"
#include "ui/qt_text.h"
#include "ui/toolkit/change_filtered_text_edit.h"
#include "ui/toolkit/soft_line_breaks.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace kelma::ui {
namespace {

// Builds texts of very long lines and drives the paste box with real key presses, comparing it
// after each step with a model of what the user should have. The helpers translate between two
// ways of counting: document positions, where a soft break takes one place, and positions in the
// user's text, where it takes none and a line break takes two. The box feeds an
// IncrementalTextDecoder as it is edited, and the frames that decoder gives are compared with
// those of a fresh decoding of the whole text. One test runs a fixed chain of edits and then
// undoes and redoes it, one presses random keys, and the last two check copying and change
// signals.
QString Payload(int index) {
    return QStringLiteral("qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A %1 A").arg(index % 10);
}

/// Payloads joined by no-break spaces: one line far longer than a block is kept.
QString LongLine(int payloads) {
    QString text;
    for (int i = 0; i < payloads; ++i) {
        // A payload has 46 characters and the no-break space makes 47, the last payload's
        // included, so LongLine(1500) is 70,500 characters without a line end.
        text += Payload(i) + QChar::Nbsp;
    }
    return text;
}

/// Lines after the long one that decode to frames, whose line numbers tell any line end
/// counted wrong before them.
QString PayloadLines(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        // The break comes before each payload, so the first one ends the long line these are
        // appended to, and the text ends without a break.
        text += QStringLiteral("\r\n") + Payload(i);
    }
    return text;
}

/// The start of the `index`-th block that goes on from the one before.
int SoftBlockStart(const ChangeFilteredTextEdit& box, int index) {
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // The mark is tested first, so `index` counts down on soft blocks only; 0 gives the first
        // of them.
        if (SoftLineBreaks::IsMarked(block) && index-- == 0) {
            return block.position();
        }
    }
    // A function that returns a value cannot use ASSERT, so the failure is recorded and the caller
    // goes on with position 0.
    ADD_FAILURE() << "no soft block " << index;
    return 0;
}

/// The start of the first block after `position` that begins a line of its own.
int LineBlockStart(const ChangeFilteredTextEdit& box, int position) {
    QTextBlock block = box.document()->findBlock(position).next();
    // Soft blocks still belong to the line `position` is in, so they are passed over until a block
    // without the mark.
    while (block.isValid() && SoftLineBreaks::IsMarked(block)) {
        block = block.next();
    }
    EXPECT_TRUE(block.isValid()) << "no line after " << position;
    return block.position();
}

/// Where document position `position` falls in the user's text with CR LF line breaks: the
/// soft separators before it are none of it, the others two units.
int UserPosition(const ChangeFilteredTextEdit& box, int position) {
    // Starts from the document position, where each separator counts one. The first block has none
    // before it, so the loop begins with the second.
    int userPosition = position;
    for (QTextBlock block = box.document()->begin().next();
         block.isValid() && block.position() <= position; block = block.next()) {
        // With a soft block starting at 100 and no break before it, position 100 gives 99, and so
        // does 99, the end of the block before: both sides of a soft break are one place in the
        // user's text. Were it a line break, 100 would give 101.
        userPosition += SoftLineBreaks::IsMarked(block) ? -1 : 1;
    }
    return userPosition;
}

// Takes the base class so that it serves a plain QPlainTextEdit too. The anchor goes to `from` and
// the cursor to `to`; with both equal nothing is selected, which is how PutCursor uses it.
void Select(QPlainTextEdit& box, int from, int to) {
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only once it is set back.
    box.setTextCursor(cursor);
}

void PutCursor(ChangeFilteredTextEdit& box, int position) {
    Select(box, position, position);
}

int LongestBlockLength(const ChangeFilteredTextEdit& box) {
    int longest = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // QTextBlock::length() counts the separator at the block's end, which is no character of
        // the line.
        longest = std::max(longest, block.length() - 1);
    }
    return longest;
}

/// Where `text` first differs from `expected`, for a failure message.
std::string FirstDifference(const QString& text, const QString& expected) {
    qsizetype at = 0;
    // When one text is the beginning of the other, this stops at the shorter one's end, and the
    // size check below still tells them apart. Equal texts give an empty string, which the callers
    // compare with "".
    while (at < text.size() && at < expected.size() && text[at] == expected[at]) {
        ++at;
    }
    if (at == text.size() && at == expected.size()) {
        return {};
    }
    // Shows 24 characters from 8 before the difference: for one at 100, those from 92 to 115; for
    // one at 3, from the start.
    const qsizetype from = std::max<qsizetype>(at - 8, 0);
    return "at " + std::to_string(at) + ": [" + text.mid(from, 24).toStdString() + "] where [" +
           expected.mid(from, 24).toStdString() + "] was expected";
}

/// What a user does, done to the box and to the text it should then hold (line breaks as
/// CR LF).
struct LongLineEdit {
    const char* name;
    // Has to work out its user positions before it changes the box, since UserPosition() reads the
    // blocks as they stand and an edit can move the soft breaks.
    std::function<void(ChangeFilteredTextEdit& box, QString& expected)> apply;
    bool isUndoStep = true;  ///< one step for undo and redo to go through
};

// The edits run in order on one box, each on the text the one before left, so their order matters:
// some use the cursor left behind, and undo and redo go through all 22 texts recorded before them.
TEST(ChangeFilteredTextEdit, LongLineStaysOneLineThroughEveryEdit) {
    const QString line = LongLine(1500) + PayloadLines(5);
    std::vector<QString> history;  // the expected texts the undo steps go back through
    const std::vector<LongLineEdit> edits{
        {"paste the line",
         [&](auto& box, QString& expected) {
             QApplication::clipboard()->setText(line);
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
             expected = line;
         }},
        {"type right after a soft break",
         [](auto& box, QString& expected) {
             // The block's start and the end of the block before are the same user position, so
             // the typed letter belongs between the same two characters here as it would in front
             // of the break.
             const int at = SoftBlockStart(box, 0);
             expected.insert(UserPosition(box, at), QStringLiteral("x"));
             PutCursor(box, at);
             QTest::keyClicks(&box, QStringLiteral("x"));
         }},
        {"type right before a soft break",
         [](auto& box, QString& expected) {
             // One before the block's start is the end of the previous block, in front of the
             // separator.
             const int at = SoftBlockStart(box, 1) - 1;
             expected.insert(UserPosition(box, at), QStringLiteral("y"));
             PutCursor(box, at);
             QTest::keyClicks(&box, QStringLiteral("y"));
         }},
        {"Backspace at the start of a soft block",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 2);
             // The key has to take the last character of the block before, not just the soft
             // separator: with the block at 100 and no earlier break, the user position is 99 and
             // character 98 goes.
             expected.remove(UserPosition(box, at) - 1, 1);
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_Backspace);
         }},
        {"Delete at the end of the block before",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 3) - 1;
             // The user position at the end of a block is already the index of the next block's
             // first character, so that is the one Delete must take.
             expected.remove(UserPosition(box, at), 1);
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_Delete);
         }},
        {"step over a soft break with the arrow keys and type",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 4);
             // The soft break must cost no key press. From at - 2, three steps go to at - 1, at +
             // 1 and at + 2, four document positions but three characters of the user's text.
             expected.insert(UserPosition(box, at - 2) + 3, QStringLiteral("z"));
             PutCursor(box, at - 2);
             for (int step = 0; step < 3; ++step) {
                 QTest::keyClick(&box, Qt::Key_Right);
             }
             QTest::keyClicks(&box, QStringLiteral("z"));
         }},
        {"select back over a soft break and type over it",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 5);
             // Four steps back from at + 2 take two characters on each side of the break, so the
             // selection ends at at - 3, five document positions away.
             expected.replace(UserPosition(box, at + 2) - 4, 4, QStringLiteral("w"));
             PutCursor(box, at + 2);
             for (int step = 0; step < 4; ++step) {
                 QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
             }
             QTest::keyClicks(&box, QStringLiteral("w"));
         }},
        {"Enter in the middle of a soft block",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 1) + 100;
             expected.insert(UserPosition(box, at), QStringLiteral("\r\n"));
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_Return);
         }},
        {"Enter at the start of a soft block",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 2);
             // The cursor already stands behind a soft separator, yet the text must gain exactly
             // one line break.
             expected.insert(UserPosition(box, at), QStringLiteral("\r\n"));
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_Return);
         }},
        {"cut across a soft break",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 3);
             // Both ends are taken before the cut. The 14 document positions between them hold 13
             // characters, the soft separator being one of the 14.
             const int from = UserPosition(box, at - 7);
             const int to = UserPosition(box, at + 7);
             Select(box, at - 7, at + 7);
             QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
             // Compared before `expected` loses these characters, because the copy is checked
             // against them.
             EXPECT_EQ(QApplication::clipboard()->text(),
                       expected.mid(from, to - from).replace(QChar::Nbsp, QLatin1Char(' ')));
             expected.remove(from, to - from);
         }},
        {"delete from the start of a soft block into the next",
         [](auto& box, QString& expected) {
             const int from = SoftBlockStart(box, 2);
             const int to = SoftBlockStart(box, 3) + 5;
             const int userFrom = UserPosition(box, from);
             // The selection starts right behind a soft break, so what is left of the next block
             // must still go on from the block before it, with no line break appearing in between.
             expected.remove(userFrom, UserPosition(box, to) - userFrom);
             Select(box, from, to);
             QTest::keyClick(&box, Qt::Key_Delete);
         }},
        {"delete from the start of a soft block into the next line",
         [](auto& box, QString& expected) {
             const int from = SoftBlockStart(box, 0);
             // Here the selection also holds a real line break. The rest of the next line has to
             // join the long line, although its block began a line of its own.
             const int to = LineBlockStart(box, from) + 5;
             const int userFrom = UserPosition(box, from);
             expected.remove(userFrom, UserPosition(box, to) - userFrom);
             Select(box, from, to);
             QTest::keyClick(&box, Qt::Key_Delete);
         }},
        {"paste lines into a soft block",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 4) + 3;
             expected.insert(UserPosition(box, at), QStringLiteral("ab\r\ncd\r\nef"));
             // LF and CR LF are mixed on the clipboard; either one must count as a single line
             // break.
             QApplication::clipboard()->setText(QStringLiteral("ab\ncd\r\nef"));
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
         }},
        {"paste the long line into itself",
         [&](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 5) + 1;
             // The pasted text ends with short lines, so its long line joins the part before the
             // cursor and its last payload the part after it.
             expected.insert(UserPosition(box, at), line);
             QApplication::clipboard()->setText(line);
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
         }},
        {"paste two long lines at once",
         [&](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 1) + 2;
             const QString twice = line + QStringLiteral("\r\n") + line;
             expected.insert(UserPosition(box, at), twice);
             QApplication::clipboard()->setText(twice);
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
         }},
        {"paste a block up to the longest kept whole",
         [](auto& box, QString& expected) {
             const int at = SoftBlockStart(box, 2) + 10;
             const int length = box.document()->findBlock(at).length() - 1;
             // Fills the block exactly to the limit: one with 600 characters to spare gets a word
             // of 600. The length check after each edit keeps this count from being negative.
             const QString word(SoftLineBreaks::LongestBlock - length, QLatin1Char('k'));
             expected.insert(UserPosition(box, at), word);
             QApplication::clipboard()->setText(word);
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
             // A block of exactly the longest length must stay whole; the cursor, left at the end
             // of the pasted word, is still in it.
             EXPECT_EQ(box.textCursor().block().length() - 1, SoftLineBreaks::LongestBlock);
         }},
        {"type one more character into it",
         [](auto& box, QString& expected) {
             // Relies on the cursor the edit before left in the full block. This character takes
             // it one over the limit, so the block must now be split.
             expected.insert(UserPosition(box, box.textCursor().position()), QStringLiteral("q"));
             QTest::keyClicks(&box, QStringLiteral("q"));
         }},
        {"Backspace joins two lines",
         [](auto& box, QString& expected) {
             const int at = LineBlockStart(box, 0);
             // A user position at the start of a line lies behind both CR and LF. With a first
             // line of 50 characters the second block starts at 51, which is 52 in the user's
             // text, and the two units from 50 go.
             expected.remove(UserPosition(box, at) - 2, 2);
             PutCursor(box, at);
             QTest::keyClick(&box, Qt::Key_Backspace);
         }},
        {"type over a line break after a long line",
         [](auto& box, QString& expected) {
             const int at = LineBlockStart(box, 0);
             expected.replace(UserPosition(box, at) - 2, 2, QStringLiteral("x"));
             // Selects the separator alone, one position in the document but two units in
             // `expected`.
             Select(box, at - 1, at);
             QTest::keyClicks(&box, QStringLiteral("x"));
         }},
        {"cut a line break after a long line",
         [](auto& box, QString& expected) {
             const int at = LineBlockStart(box, 0);
             expected.remove(UserPosition(box, at) - 2, 2);
             Select(box, at - 1, at);
             QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
             EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\n"));
         }},
        {"Shift+Enter over a line break after a long line",
         [](auto& box, QString&) {
             // A line separator in place of the break: the same lines.
             const int at = LineBlockStart(box, 0);
             // `expected` stays the same, so the history holds the same text twice in a row; undo
             // must still take one step for this edit.
             Select(box, at - 1, at);
             QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
         }},
        {"cut it all",
         [](auto& box, QString& expected) {
             box.selectAll();
             QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
             // As Qt copies any text: line breaks as LF, no-break spaces as blanks.
             const QString copied = QString(expected)
                                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                        .replace(QChar::Nbsp, QLatin1Char(' '));
             EXPECT_EQ(FirstDifference(QApplication::clipboard()->text(), copied), "");
             expected.clear();
         }},
        {"undo step by step back to the pasted line",
         [&](auto& box, QString& expected) {
             // The last entry is the text the box holds now, so the first undo must give the one
             // before it. The 22 entries take 21 undo steps, and the paste itself is not undone. A
             // soft split that took an undo step of its own would put the texts out of step here.
             for (auto step = history.rbegin() + 1; step != history.rend(); ++step) {
                 box.undo();
                 ASSERT_EQ(FirstDifference(box.TextWithCrLf(), *step), "")
                     << "undo to step " << history.rend() - step;
             }
             expected = history.front();
         },
         false},
        {"redo step by step",
         [&](auto& box, QString& expected) {
             // The box holds the first entry after the undoing, so the first redo must give the
             // second.
             for (auto step = history.begin() + 1; step != history.end(); ++step) {
                 box.redo();
                 ASSERT_EQ(FirstDifference(box.TextWithCrLf(), *step), "")
                     << "redo to step " << step - history.begin() + 1;
             }
             expected = history.back();
         },
         false},
        {"set by code", [&](auto& box, QString& expected) { box.setPlainText(expected = line); }},
    };
    // Declared before the box, and so destroyed after it, since the box hands its changes to this
    // decoder.
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    box.show();
    QString expected;
    // Filled by the decoder that follows the box's edits, while `whole` is decoded from the
    // expected text, independently of the box.
    FrameStore followed;
    FrameStore whole;
    for (const LongLineEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply(box, expected);
        // Undo and redo are kept out: the text reached by undoing would become a 23rd entry, and
        // redo would look for a step that does not exist.
        if (edit.isUndoStep) {
            history.push_back(expected);
        }
        // Ends the test at the first wrong text, as later edits build on it.
        ASSERT_EQ(FirstDifference(box.TextWithCrLf(), expected), "") << edit.name;
        const std::int16_t count = lines.Decode(followed);
        // Two empty stores would agree whatever the decoder did, so frames are required except
        // after the edit that cuts everything.
        EXPECT_TRUE(expected.isEmpty() || count > 0) << edit.name << ": no frame to compare";
        EXPECT_EQ(count, DecodeText(whole, CoreText(expected))) << edit.name;
        // Compared as well as the records because a store goes on counting payloads once it is
        // full.
        EXPECT_EQ(followed.PayloadCount(), whole.PayloadCount()) << edit.name;
        // Positions count from 1. Going up to the capacity, not just to the frame count, also
        // shows a frame left in one store behind its last.
        for (int position = 1; position <= FrameCapacity; ++position) {
            ASSERT_EQ(followed.Record(position), whole.Record(position)) << edit.name;
            ASSERT_EQ(followed.Origin(position).Line(), whole.Origin(position).Line()) << edit.name;
        }
        EXPECT_LE(LongestBlockLength(box), SoftLineBreaks::LongestBlock)
            << edit.name << ": a block Qt would lay out at length";
    }
}

// Keys pressed anywhere in a text of long lines, at random but alike in every run: the box
// stays whole, holds no block Qt would lay out at length, and its lines decode as its text.
TEST(ChangeFilteredTextEdit, RandomKeysAmongLongLinesKeepTheBoxWhole) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const std::vector<Key> keys{
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_X, Qt::NoModifier},
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_Left, Qt::NoModifier},
    };
    const QString longLine = LongLine(900);
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    box.show();
    box.setPlainText(longLine + QStringLiteral("\n") + longLine);
    // The standard fixes the numbers mt19937 gives for a seed. The remainder below is used with it
    // because the results of the library's distributions can differ between implementations.
    std::mt19937 random(7);
    const auto below = [&random](int bound) {
        // Gives 0 to bound - 1, so `bound` must be above zero.
        return static_cast<int>(random() % static_cast<unsigned>(bound));
    };
    for (int step = 0; step < 3000; ++step) {
        // Deletions and cuts shrink the text. Each refill adds two lines of 42,300 characters at
        // the cursor, in place of any selection.
        if (box.document()->characterCount() < 60000) {
            // Long lines again, so that most keys fall near one.
            QApplication::clipboard()->setText(longLine + QStringLiteral("\n") + longLine);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        }
        // Set anew in each step, since a refill or a cut may have replaced it; Ctrl+V then brings
        // in a short text with a line break.
        QApplication::clipboard()->setText(QStringLiteral("pq\nrs"));
        // characterCount() includes the separator that ends the document, so this is the last
        // position a cursor can take. It is read after the refill, which changes it.
        const int length = box.document()->characterCount() - 1;
        const int at = below(length + 1);
        // About one step in three selects up to 39 positions, cut off at the end of the text; the
        // others only place the cursor.
        Select(box, at, below(3) == 0 ? std::min(length, at + below(40)) : at);
        const Key& key = keys[static_cast<std::size_t>(below(static_cast<int>(keys.size())))];
        QTest::keyClick(&box, key.key, key.modifiers);

        ASSERT_LE(LongestBlockLength(box), SoftLineBreaks::LongestBlock) << "step " << step;
        // The block length is checked after each key, the decoding in 30 of the 3000 steps. The
        // reference is the box's own text, so this shows whether the decoder kept up with the box,
        // not whether a key did the right thing.
        if (step % 100 == 0) {
            FrameStore followed;
            FrameStore whole;
            ASSERT_EQ(lines.Decode(followed), DecodeText(whole, CoreText(box.TextWithCrLf())))
                << "step " << step;
            ASSERT_EQ(followed.PayloadCount(), whole.PayloadCount()) << "step " << step;
        }
    }
}

TEST(ChangeFilteredTextEdit, CopyAcrossSoftBreaksGivesWhatOneLineGives) {
    // The line separator in the middle is a character of the text and must be copied like one,
    // unlike the soft breaks around it.
    const QString line = LongLine(400) + QStringLiteral("\u2028") + LongLine(300);
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    // An ordinary Qt box given the same paste is the reference for what a copy should hold.
    QPlainTextEdit plain;
    QApplication::clipboard()->setText(line);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
    // Without soft breaks inside the selection the comparison would prove nothing.
    ASSERT_GT(box.document()->blockCount(), 2);
    // From inside the first block to inside the last, over every soft break.
    const int from = 10;
    const int to = box.document()->characterCount() - 20;
    Select(box, from, to);
    box.copy();
    // Taken now, because the plain box's copy replaces what the clipboard holds.
    const QString copied = QApplication::clipboard()->text();
    // The text has no CR LF, so with the soft separators taken off a position in the box is the
    // position in the plain one.
    Select(plain, UserPosition(box, from), UserPosition(box, to));
    plain.copy();
    EXPECT_EQ(copied, QApplication::clipboard()->text());
    // Also ties the length to the selection, so that two copies cut short alike would not pass.
    EXPECT_EQ(copied.size(), UserPosition(box, to) - UserPosition(box, from));
}

TEST(ChangeFilteredTextEdit, SoftBreaksChangeNoText) {
    IncrementalTextDecoder lines;
    ChangeFilteredTextEdit box(lines);
    // Connected before the text is set, so the count takes in that change and whatever the
    // splitting after it might send.
    QSignalSpy changes(&box, &ChangeFilteredTextEdit::textReallyChanged);
    box.setPlainText(LongLine(900));
    EXPECT_EQ(changes.count(), 1) << "splitting the line is no change of its own";
    // Makes sure the line really was split; otherwise the signal count above would say nothing
    // about soft breaks.
    EXPECT_GT(box.document()->blockCount(), 1);
    EXPECT_FALSE(box.document()->isUndoAvailable()) << "no undo step brings the whole line back";
    QApplication::clipboard()->setText(LongLine(900));
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    // The count runs on from the start of the test: still 1 means the paste sent no signal,
    // although it replaced the whole selection.
    EXPECT_EQ(changes.count(), 1) << "the same line pasted over itself";
}

}  // namespace
}  // namespace kelma::ui
