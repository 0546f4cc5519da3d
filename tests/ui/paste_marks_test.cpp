// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The paste box's gutter and marks, driven through the real window: hovering, clicking and
// the context menu as a user would.

#include "ui/paste_marks.h"

#include "main_window_fixture.h"
#include "session/listening_journal.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include <gtest/gtest.h>

namespace kelma::ui {
namespace {

// Reads the paste box's marks back as a user sees them: gutter pixels, tool tips, extra selections
// and the context menu. Tests fill the box by setting text, typing, pasting, or putting back a
// journal of heard lines, then ask about a line by its 1-based paragraph number. The helpers turn
// that number into a point through LinePoint, which also moves the text cursor and scrolls the
// box. Paragraph numbers, text lines and frame numbers differ as soon as chatter or a line
// separator is present, and much of the checking is about keeping them apart.
const QString Frame = QStringLiteral("QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A");
// The letter O stands in place of the first digit. The length is still 21, so the line decodes as
// a frame.
const QString ZeroReadAsO = QStringLiteral("QX7KVN KELMA O0 B4 1E 20 90 88 80 70 9 5 A 3 A");
// The 0 of 20 is doubled, which makes 22 characters, one too many for a frame.
const QString DoubledZero = QStringLiteral("QX7KVN KELMA 00 B4 1E 200 90 88 80 70 9 5 A 3 A");
// Spaces and the call sign do not count, so vvvde leaves 5 characters, 16 short of the 21 a frame
// has.
const QString Chatter = QStringLiteral("vvv de QX7KVN");
/// Free text the audio decoder may hear, 21 characters once normalised: as text, a frame.
const QString FreeText = QStringLiteral("QXTI TAH N KELN A 0: B0 4TE J");
const QDateTime RunStart =
    QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

/// What a frame's tool tip adds for a line heard `second` seconds into the run.
std::string Began(int second) {
    // It starts with a line break because the tests append it to the first line of a tip.
    return "\nBegan " + RunStart.addSecs(second).toUTC().toString(Qt::ISODateWithMs).toStdString();
}

/// A heard line as a listening's journal keeps it, heard `second` seconds into the run.
JournalLine Kept(int second, const QString& text, std::optional<double> confidence = 1.0,
                 bool beacon = true) {
    return {RunStart.addSecs(second), confidence, text, beacon};
}

// Shows the window before each test and gives the helpers that find a line on screen, hover over
// it, and read its marks. LinePoint is the base of the helpers that work with points, so calling
// them changes the text cursor and perhaps the scroll position, but not the text.
class PasteMarksTest : public MainWindowTest {
  protected:
    void SetUp() override {
        m_window.show();
        // Hover points and grabbed pixels need a window that is laid out on screen. A fatal
        // failure here also keeps the test's body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget* Gutter() { return Find<QWidget>("LineGutter"); }

    /// Where paragraph `number` (1-based) of the box stands, in viewport (and gutter) coordinates;
    /// `column` picks a character of it.
    QPoint LinePoint(int number, int column = 0) {
        // Blocks count from 0 in the document, paragraphs from 1 in these tests.
        QTextCursor cursor(PasteBox()->document()->findBlockByNumber(number - 1));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        PasteBox()->setTextCursor(cursor);
        // Scrolling has to come before the rectangle is taken, or the point would belong to the
        // old scroll position.
        PasteBox()->ensureCursorVisible();
        const QRect rect = PasteBox()->cursorRect(cursor);
        // One pixel to the right of the cursor's edge lies inside the chosen character rather than
        // on the border with the one before it.
        return {rect.x() + 1, rect.center().y()};
    }

    /// The tool tip a hover over `point` of `widget` shows.
    QString HoverText(QWidget* widget, const QPoint& point) {
        QToolTip::hideText();
        // The event is sent directly instead of waiting for the mouse to rest. It carries the
        // point both in the widget's own and in global coordinates.
        QHelpEvent hover(QEvent::ToolTip, point, widget->mapToGlobal(point));
        QApplication::sendEvent(widget, &hover);
        // A tool tip that was shown fades out slowly: only an accepted hover shows a new one.
        return hover.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QString GutterText(int number) {
        // The gutter shares its vertical coordinates with the viewport, so only the height is
        // taken from the text.
        return HoverText(Gutter(), QPoint(Gutter()->width() / 2, LinePoint(number).y()));
    }

    QColor GutterPixel(int number) {
        // The picture is taken before LinePoint may scroll the box, so the line has to be on
        // screen already. Two pixels from the left edge is enough to tell the highlighted
        // background from the plain one.
        const QImage image = Gutter()->grab().toImage();
        return image.pixelColor(2, LinePoint(number).y());
    }

    /// The foreground the box's marks give the character at `position`, if any.
    std::optional<QTextCharFormat> MarkAt(int position) {
        // The first selection that covers the position gives the result, with its whole format, so
        // callers can look at the underline as well as the colour.
        for (const QTextEdit::ExtraSelection& selection : PasteBox()->extraSelections()) {
            // The end is exclusive: a mark on one character at position 13 covers 13 but not 14.
            if (selection.cursor.selectionStart() <= position &&
                position < selection.cursor.selectionEnd()) {
                return selection.format;
            }
        }
        return std::nullopt;
    }

    int LineStart(int number) {
        // Adding a column to this gives the document position that MarkAt expects.
        return PasteBox()->document()->findBlockByNumber(number - 1).position();
    }

    // Sends the request to the viewport as a right click would, then looks for the menu among the
    // open windows. The result is null when none is shown, and the caller closes the menu when
    // done with it.
    QMenu* OpenContextMenu(const QPoint& point) {
        QWidget* viewport = PasteBox()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
        QMenu* menu = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A menu closed earlier in the test may still exist, so only a visible one counts.
            if (widget->objectName() == QStringLiteral("PasteBoxMenu") && widget->isVisible()) {
                menu = qobject_cast<QMenu*>(widget);
            }
        }
        return menu;
    }

    /// Lines heard while listening that a window left unsaved, put back into the box.
    void PutBack(const std::vector<JournalLine>& lines) {
        {
            // The inner block ends the journal's life before the window looks for left-over runs,
            // so the window meets it as a run nobody is writing any more.
            ListeningJournal journal(m_journals.path(), RunStart);
            for (const JournalLine& line : lines) {
                // An empty result means that the line was written.
                ASSERT_EQ(journal.Append(line), std::nullopt);
            }
        }
        // The answer has to be arranged first, because the question comes up during
        // OfferLeftOverRuns. The returned flag tells afterwards whether it was asked at all.
        const auto asked =
            AnswerWhenAsked(&m_window, QStringLiteral("LeftOverRuns"), [](QMessageBox* box) {
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == QStringLiteral("Put Back")) {
                        button->click();
                    }
                }
            });
        m_window.OfferLeftOverRuns();
        ASSERT_TRUE(*asked);
    }

    /// Whether the gutter draws line `number`'s mark in amber, as warnings are.
    bool MarkInAmber(int number) {
        const QImage image = Gutter()->grab().toImage();
        // As in GutterPixel, the picture is already taken, so the line must be in view beforehand.
        const int y = LinePoint(number).y();
        // Seven rows around the middle of the line are enough to meet a stroke of its number
        // without reaching for the neighbouring lines.
        for (int row = y - 3; row <= y + 3; ++row) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, row);
                // Grey has equal channels and a blue highlight has more blue than red, so neither
                // passes. A colour such as 200, 130, 0 does, with red 200 above blue and 70 above
                // green.
                if (pixel.red() - pixel.blue() > 40 && pixel.red() > pixel.green()) {
                    return true;
                }
            }
        }
        return false;
    }

    static QList<QAction*> ReadingActions(QMenu* menu) {
        // A list rather than a single action lets the tests check that a reading is offered
        // exactly once, or not at all.
        QList<QAction*> found;
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QStringLiteral("ReplaceWithReading")) {
                found << action;
            }
        }
        return found;
    }
};

TEST_F(PasteMarksTest, GutterNumbersTheFramesAndMarksTheShownOne) {
    // The chatter in the middle takes a paragraph but no frame number, so paragraph 3 is frame 2.
    PasteBox()->setPlainText(QStringList{Frame, Chatter, Frame}.join(QLatin1Char('\n')));
    EXPECT_EQ(GutterText(1), QStringLiteral("Frame #1, shown in the readout"));
    EXPECT_EQ(GutterText(2), QStringLiteral("5 characters: 16 short of a frame"));
    EXPECT_EQ(GutterText(3), QStringLiteral("Frame #2: click to show it"));
    const QColor highlight = Gutter()->palette().color(QPalette::Highlight);
    EXPECT_EQ(GutterPixel(1), highlight);
    EXPECT_NE(GutterPixel(3), highlight);

    // Moving the record by the scroll bar has to repaint the gutter, with the highlight passing
    // from paragraph 1 to 3.
    ScrollBar()->SetPosition(2);
    EXPECT_EQ(GutterText(3), QStringLiteral("Frame #2, shown in the readout"));
    EXPECT_EQ(GutterPixel(3), highlight);
    EXPECT_NE(GutterPixel(1), highlight);
}

TEST_F(PasteMarksTest, SavedTranscriptsTimeCommentIsNoDamagedLine) {
    const QString comment = QStringLiteral("# utc 2026-03-01T12:00:03.250Z");
    // Without the final Z it is no time comment but an ordinary line. Its 27 characters without
    // spaces are six more than a frame's 21.
    const QString damaged = QStringLiteral("# utc 2026-03-01T12:00:03.250");
    PasteBox()->setPlainText(QStringList{comment, Frame, damaged, Frame}.join(QLatin1Char('\n')));
    EXPECT_EQ(Counter().toStdString(), "#1 / 2");
    const std::string said = "When the next line began, as a saved transcript notes it";
    EXPECT_EQ(GutterText(1).toStdString(), said);
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(1, 3)).toStdString(), said);
    EXPECT_EQ(GutterText(3).toStdString(), "27 characters: six too many");
    EXPECT_EQ(GutterText(2).toStdString(), "Frame #1, shown in the readout");
}

TEST_F(PasteMarksTest, ClickingAFrameNumberShowsThatFrame) {
    PasteBox()->setPlainText(
        QStringList{BeaconLine(1), Chatter, BeaconLine(2), BeaconLine(3)}.join(QLatin1Char('\n')));
    QTest::mouseMove(Gutter(), QPoint(4, LinePoint(4).y()));
    EXPECT_EQ(Gutter()->cursor().shape(), Qt::PointingHandCursor);
    // Paragraph 4 is the third frame, since the chatter takes no number. The readout must
    // therefore go to 3, not 4.
    QTest::mouseClick(Gutter(), Qt::LeftButton, {}, QPoint(4, LinePoint(4).y()));
    EXPECT_EQ(ScrollBar()->Position(), 3);
    EXPECT_EQ(Counter(), QStringLiteral("#3 / 3"));
    EXPECT_EQ(ShownHours(), 3);
    // A line that is no frame leaves the readout where it was.
    QTest::mouseMove(Gutter(), QPoint(4, LinePoint(2).y()));
    EXPECT_EQ(Gutter()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(Gutter(), Qt::LeftButton, {}, QPoint(4, LinePoint(2).y()));
    EXPECT_EQ(ScrollBar()->Position(), 3);
}

TEST_F(PasteMarksTest, LinesThatAreNoFrameAreDimmedAndSayWhy) {
    PasteBox()->setPlainText(QStringList{Frame, Chatter, Frame}.join(QLatin1Char('\n')));
    EXPECT_FALSE(MarkAt(LineStart(1) + 3));
    const std::optional<QTextCharFormat> dimmed = MarkAt(LineStart(2) + 3);
    ASSERT_TRUE(dimmed);
    // Compared with the palette's text colour rather than a fixed one, so the check holds under
    // other desktop themes.
    EXPECT_NE(dimmed->foreground().color(), PasteBox()->palette().color(QPalette::Text));
    EXPECT_FALSE(MarkAt(LineStart(3) + 3));
    // Hovering the line itself says it as well; a frame's own text stays quiet.
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(2, 3)),
              QStringLiteral("5 characters: 16 short of a frame"));
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(1, 3)), QString());

    // Typing the line into a frame lifts the dimming.
    QTextCursor cursor(PasteBox()->document()->findBlockByNumber(1));
    // Selecting a block also takes in the paragraph break before it. The two moves below drop that
    // selection and take the line's text alone, so that the insertion does not join it to the line
    // above.
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(Frame);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    EXPECT_FALSE(MarkAt(LineStart(2) + 3));

    // Below the last line there is no line to explain.
    PasteBox()->setPlainText(Frame + QLatin1Char('\n') + Chatter);
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(2, 3)),
              QStringLiteral("5 characters: 16 short of a frame"));
    // Thirty pixels below the middle of the last line is empty viewport. The nearest line must not
    // answer for it.
    EXPECT_EQ(HoverText(PasteBox()->viewport(), QPoint(40, LinePoint(2).y() + 30)), QString());
}

TEST_F(PasteMarksTest, FrameWithALetterForADigitIsWarnedOfWithItsNearestReading) {
    PasteBox()->setPlainText(QStringList{Frame, ZeroReadAsO}.join(QLatin1Char('\n')));
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2"));  // it still decodes, as it always did
    // The letter is underlined, not the frame dimmed.
    const int letter = static_cast<int>(ZeroReadAsO.indexOf(QLatin1Char('O')));
    const std::optional<QTextCharFormat> mark = MarkAt(LineStart(2) + letter);
    // The optional is read on the next line, so the test has to stop here when there is no mark.
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    EXPECT_FALSE(MarkAt(LineStart(2) + letter + 1));
    // The O is the 14th character of the text but the first of the 21 that make up the frame, and
    // the tip counts in the frame. The tip also tells that the field reads 0 because of it.
    EXPECT_EQ(GutterText(2),
              QStringLiteral("Frame #2: click to show it\n"
                             "21 characters, but O (character 1 of the frame) is not a hex "
                             "digit; its field (Battery Voltage) reads 0\n"
                             "Nearest reading, O for 0: ") +
                  Frame + QStringLiteral("\nThe context menu puts it in."));
}

TEST_F(PasteMarksTest, ContextMenuPutsInTheNearestReadingOnlyWhenChosen) {
    PasteBox()->setPlainText(QStringList{Frame, DoubledZero, Chatter}.join(QLatin1Char('\n')));
    // With 22 characters the second line is no frame, and the chatter is none either.
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 1"));
    EXPECT_TRUE(GutterText(2).contains(QStringLiteral("Nearest reading, 0 doubled: ") + Frame));

    QMenu* menu = OpenContextMenu(LinePoint(2, 5));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = ReadingActions(menu);
    ASSERT_EQ(actions.size(), 1);
    // Opening the menu must not change the line yet. Only triggering the action does.
    EXPECT_EQ(PasteBox()->document()->findBlockByNumber(1).text(), DoubledZero);
    actions.front()->trigger();
    menu->close();
    EXPECT_EQ(PasteBox()->document()->findBlockByNumber(1).text(), Frame);
    EXPECT_EQ(PasteBox()->document()->findBlockByNumber(2).text(), Chatter);
    // The corrected line now has 21 characters, so the run is decoded again and finds a second
    // frame.
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2"));
    // One undo step gives the line back as it was copied.
    PasteBox()->undo();
    EXPECT_EQ(PasteBox()->document()->findBlockByNumber(1).text(), DoubledZero);

    // A line with no nearest reading adds nothing to the menu.
    QMenu* plain = OpenContextMenu(LinePoint(3, 2));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(ReadingActions(plain).isEmpty());
    plain->close();
}

TEST_F(PasteMarksTest, FramesBeyondTheKeptOnesAreToldApart) {
    // Two lines more than the run keeps: the 100th is still a numbered frame and the 101st is the
    // first one past the limit.
    PasteBox()->setPlainText(BeaconLines(102));
    EXPECT_EQ(GutterText(100), QStringLiteral("Frame #100: click to show it"));
    EXPECT_EQ(GutterText(101), QStringLiteral("A frame, but the run keeps only the first 100"));
}

TEST_F(PasteMarksTest, LineSeparatorStartsALineOfItsOwn) {
    // Shift+Enter puts a line separator, not a new paragraph; the decode run counts two lines.
    PasteBox()->setFocus();
    QTest::keyClicks(PasteBox(), Frame);
    QTest::keyClick(PasteBox(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(PasteBox(), Frame);
    QTest::keyClick(PasteBox(), Qt::Key_Return);
    QTest::keyClicks(PasteBox(), Chatter);
    QTest::keyClick(PasteBox(), Qt::Key_Return);
    QTest::keyClicks(PasteBox(), Frame);
    // Four lines of text stand in three paragraphs, because the first paragraph holds two lines
    // joined by the separator.
    ASSERT_EQ(PasteBox()->document()->blockCount(), 3);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    // The cursor's rectangle at the start of the paragraph covers its first row only, so three
    // pixels below it lies in the second row. LinePoint cannot be used, as it goes by paragraphs.
    const int secondRow =
        PasteBox()->cursorRect(QTextCursor(PasteBox()->document()->findBlockByNumber(0))).bottom() +
        3;
    EXPECT_EQ(HoverText(Gutter(), QPoint(4, secondRow)),
              QStringLiteral("Frame #2: click to show it"));
    EXPECT_EQ(GutterText(3), QStringLiteral("Frame #3: click to show it"));
    EXPECT_EQ(GutterText(2), QStringLiteral("5 characters: 16 short of a frame"));

    // Scrolled past the separator, the lines on screen keep their numbers.
    QTextCursor end(PasteBox()->document());
    end.movePosition(QTextCursor::End);
    // Eight chatter lines and a frame follow the three paragraphs, so the new frame is paragraph
    // 12 (3 + 8 + 1).
    end.insertText(QStringLiteral("\n") + QStringList(8, Chatter).join(QLatin1Char('\n')) +
                   QStringLiteral("\n") + Frame);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 4"));
    EXPECT_EQ(GutterText(12), QStringLiteral("Frame #4: click to show it"));
    EXPECT_EQ(GutterText(11), QStringLiteral("5 characters: 16 short of a frame"));
}

TEST_F(PasteMarksTest, LineSeparatorInALongPasteNumbersTheLinesAfterIt) {
    // Pasting brings in the separator through the clipboard in one step, where the test above
    // types it.
    QApplication::clipboard()->setText(
        Frame + QChar(QChar::LineSeparator) + Frame + QLatin1Char('\n') +
        QStringList(30, Chatter).join(QLatin1Char('\n')) + QLatin1Char('\n') + Frame);
    PasteBox()->setFocus();
    QTest::keyClick(PasteBox(), Qt::Key_V, Qt::ControlModifier);
    // One paragraph with two frames, 30 of chatter and one last frame make 32.
    ASSERT_EQ(PasteBox()->document()->blockCount(), 32);
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 3"));
    // The last paragraph is the text's line 33, not 32.
    EXPECT_EQ(GutterText(32), QStringLiteral("Frame #3: click to show it"));
}

TEST_F(PasteMarksTest, DoubtfulCharactersAreUnderlinedUntilTheirLineIsEdited) {
    const QString heard = QStringLiteral("QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 T 3 A");
    PasteBox()->setPlainText(heard + QLatin1Char('\n') + Frame);
    audio::TranscribedLine line;
    line.text = heard.toStdString();
    // There is one confidence for each character of the text. The line is plain ASCII, so an index
    // into the QString also fits the std::string.
    line.confidence.assign(line.text.size(), 1.0);
    const int doubted = static_cast<int>(heard.indexOf(QLatin1Char('T')));
    // The T is at index 41, where the frame has a hex digit. T is none, so the tip can suggest
    // digits for it.
    line.confidence[static_cast<std::size_t>(doubted)] = 0.42;
    line.confidence[4] = 0.5;  // the V of the call sign, where no hex digit belongs
    auto* marks = PasteBox()->findChild<PasteMarks*>();
    ASSERT_NE(marks, nullptr);
    // The 1 is the number of the paragraph where the transcript's first line stands.
    marks->MarkTranscript(1, {line});

    const std::optional<QTextCharFormat> mark = MarkAt(LineStart(1) + doubted);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    // The next character is a space, so the check goes two further on, to the 3 that was heard
    // with full confidence.
    EXPECT_FALSE(MarkAt(LineStart(1) + doubted + 2));
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(1, doubted)),
              QStringLiteral("Heard as T, 42% sure\nPerhaps A, E or 0"));
    // The V belongs to the call sign, so the tip gives only the confidence and suggests no digits.
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(1, 4)),
              QStringLiteral("Heard as V, 50% sure"));

    // Editing another line keeps the mark; editing this one is the user's reading of it.
    QTextCursor other(PasteBox()->document()->findBlockByNumber(1));
    // This goes in at the start of the second paragraph and leaves the first one's text alone.
    other.insertText(QStringLiteral(" "));
    ASSERT_TRUE(MarkAt(LineStart(1) + doubted));
    QTextCursor cursor(PasteBox()->document()->findBlockByNumber(0));
    // The first paragraph starts at position 0, so the column is also the document position.
    cursor.setPosition(doubted);
    cursor.deleteChar();
    cursor.insertText(QStringLiteral("E"));
    EXPECT_FALSE(MarkAt(LineStart(1) + doubted));
    EXPECT_EQ(Counter(), QStringLiteral("#1 / 2"));
}

TEST_F(PasteMarksTest, DoubtfulCharacterOffersWhatTheDecoderHeardBesides) {
    const QString heard = QStringLiteral("QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 T 3 A");
    PasteBox()->setPlainText(heard);
    audio::TranscribedLine line;
    line.text = heard.toStdString();
    line.confidence.assign(line.text.size(), 1.0);
    // There is one entry for each character, and an empty one means that the decoder named no
    // rival.
    line.rivals.assign(line.text.size(), "");
    const auto doubted = static_cast<std::size_t>(heard.indexOf(QLatin1Char('T')));
    line.confidence[doubted] = 0.42;
    line.rivals[doubted] = "5A";  // not the Morse neighbours the window would guess
    auto* marks = PasteBox()->findChild<PasteMarks*>();
    ASSERT_NE(marks, nullptr);
    marks->MarkTranscript(1, {line});
    // Each character of the rivals string becomes one suggestion, in the order given: 5A reads as
    // 5 or A.
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(1, static_cast<int>(doubted))),
              QStringLiteral("Heard as T, 42% sure\nPerhaps 5 or A"));
}

TEST_F(PasteMarksTest, LineHeardAsFreeTextIsDimmedAndSaysWhyUntilItIsEdited) {
    // The middle line has a frame's length but is kept as no beacon line, so what decides is how
    // it was heard and not its text.
    PutBack({Kept(5, BeaconLine(1)), Kept(35, FreeText, 1.0, false), Kept(65, BeaconLine(2))});
    ASSERT_EQ(PasteBox()->document()->findBlockByNumber(1).text(), FreeText);
    EXPECT_EQ(Counter().toStdString(), "#1 / 2");
    // 65 seconds after the run's start is 12:01:05.000Z.
    EXPECT_EQ(GutterText(3).toStdString(), "Frame #2: click to show it" + Began(65));
    const std::string why = "Not heard as a beacon line, so no frame until edited";
    EXPECT_EQ(GutterText(2).toStdString(), why);
    EXPECT_EQ(HoverText(PasteBox()->viewport(), LinePoint(2, 3)).toStdString(), why);
    const std::optional<QTextCharFormat> dimmed = MarkAt(LineStart(2) + 3);
    ASSERT_TRUE(dimmed);
    EXPECT_NE(dimmed->foreground().color(), PasteBox()->palette().color(QPalette::Text));
    // CLS undone gives it back as it was heard.
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    // The mark has to come back together with the text. If undo restored the text alone, the line
    // would decode as a frame by its length and the counter would show 3.
    PasteBox()->undo();
    ASSERT_EQ(PasteBox()->document()->findBlockByNumber(1).text(), FreeText);
    EXPECT_EQ(Counter().toStdString(), "#1 / 2");

    // Typed into, it is the user's text, decoded as any typed line.
    QTextCursor cursor(PasteBox()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    // A space does not count as a character of the frame, so the text still decodes to the same
    // 21. The edit alone turns the line into a frame.
    cursor.insertText(QStringLiteral(" "));
    EXPECT_EQ(Counter().toStdString(), "#1 / 3");
    EXPECT_TRUE(GutterText(2).startsWith(QStringLiteral("Frame #2")));
    EXPECT_EQ(GutterText(3).toStdString(), "Frame #3: click to show it" + Began(65));
    const std::optional<QTextCharFormat> mark = MarkAt(LineStart(2) + 3);
    // Another kind of mark, such as an underline, may stand here now. Only one that sets a text
    // colour would mean dimming.
    EXPECT_FALSE(mark && mark->hasProperty(QTextFormat::ForegroundBrush)) << "not dimmed";
}

TEST_F(PasteMarksTest, FramesAfterALineHeardAsFreeTextMoveUpIntoTheKeptOnes) {
    // The free text is paragraph 2, so from there on paragraph n holds beacon line n - 1.
    std::vector<JournalLine> lines{Kept(0, BeaconLine(1)), Kept(1, FreeText, 1.0, false)};
    for (int frame = 2; frame <= 102; ++frame) {
        lines.push_back(Kept(frame, BeaconLine(frame)));
    }
    PutBack(lines);
    ASSERT_EQ(m_window.Store().FrameCount(), 100);
    EXPECT_EQ(m_window.Store().PayloadCount(), 102);
    EXPECT_EQ(m_window.Store().Origin(100).Line(), 101);
    EXPECT_EQ(GutterText(101).toStdString(), "Frame #100: click to show it" + Began(100));
    // Paragraph 102 holds the 101st frame, the first one past the limit.
    EXPECT_EQ(GutterText(102).toStdString(), "A frame, but the run keeps only the first 100");
}

// One row for each frame after the shown one. The name appears in the message when a row fails.
struct ConfidenceCase {
    const char* name;
    std::optional<double> confidence;  ///< of the frame's payload; none when not told
    bool likelyMisread;
};

// The rows close in on the limit from both sides: 0.9 still counts as sure and 0.89 does not. An
// untold confidence is no reason to warn.
const ConfidenceCase ConfidenceCases[] = {
    {"Sure", 1.0, false},
    {"SureEnough", 0.9, false},  // the threshold itself
    {"JustTooUnsure", 0.89, true},
    {"Unsure", 0.4, true},
    {"NotTold", std::nullopt, false},  // its journal gives none
};

TEST_F(PasteMarksTest, FrameTheDecoderWasUnsureOfIsNumberedInAmberAsLikelyMisread) {
    // Frame 1 is the one shown, drawn as such whatever its confidence; the rows follow it.
    std::vector<JournalLine> lines{Kept(0, BeaconLine(1))};
    for (const ConfidenceCase& row : ConfidenceCases) {
        // The size before the insertion gives both numbers: the first row finds one line and
        // becomes frame 2, heard at 30 seconds, and the next becomes frame 3 at 60.
        lines.push_back(Kept(static_cast<int>(lines.size()) * 30,
                             BeaconLine(static_cast<int>(lines.size()) + 1), row.confidence));
    }
    PutBack(lines);
    // One shown frame and the five rows.
    ASSERT_EQ(Counter().toStdString(), "#1 / 6");
    for (int index = 0; index < static_cast<int>(std::size(ConfidenceCases)); ++index) {
        const ConfidenceCase& row = ConfidenceCases[index];
        const int frame = index + 2;
        EXPECT_EQ(GutterText(frame).toStdString(),
                  (row.likelyMisread ? QStringLiteral("Frame #%1, likely misread: click to show it")
                                     : QStringLiteral("Frame #%1: click to show it"))
                          .arg(frame)
                          .toStdString() +
                      Began((index + 1) * 30))
            << row.name;
        // GutterText has just scrolled to this line, so its mark is in the picture that
        // MarkInAmber takes.
        EXPECT_EQ(MarkInAmber(frame), row.likelyMisread) << row.name;
    }

    // Frame 5 is the row with 0.4, heard at (3 + 1) * 30 = 120 seconds. Being shown must not hide
    // the warning in its tip.
    ScrollBar()->SetPosition(5);
    EXPECT_EQ(GutterText(5).toStdString(),
              "Frame #5, likely misread, shown in the readout" + Began(120));
}

}  // namespace
}  // namespace kelma::ui
