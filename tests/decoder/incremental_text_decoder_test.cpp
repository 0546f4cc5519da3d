// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/incremental_text_decoder.h"

#include "decoder/text_decoding.h"
#include "support/payload_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kelma {
namespace {

using test::Lines;
using test::PayloadWithHours;

/// The text as the box gives it: each of its own line breaks as CR LF.
std::u16string WithCrLf(std::u16string_view text) {
    // A line break of the box is one unit and becomes two here, so this text can be longer than
    // the one the edits count in. A CR or LF already in the text passes through as it is.
    std::u16string crLf;
    for (const char16_t unit : text) {
        if (unit == u'\u2028' || unit == u'\u2029') {
            crLf += u"\r\n";
        } else {
            crLf += unit;
        }
    }
    return crLf;
}

/// An edited text beside its decoder, and beside it a store decoded the plain way.
class EditedText : public IncrementalTextDecoder::TextSource {
  public:
    // The view points into m_text and holds only until the next Replace. Each call is counted,
    // which lets a test put a limit on how much an edit reads. A position past the end makes
    // substr throw.
    std::u16string_view Read(std::int64_t position, std::int64_t length) override {
        ++m_reads;
        return std::u16string_view(m_text).substr(static_cast<std::size_t>(position),
                                                  static_cast<std::size_t>(length));
    }

    // Position and removed count units of the text before the edit, and must lie within it, or
    // substr throws. The text is changed first and the decoder told afterwards, because Edit gets
    // its text back through Read and has to see the new one. The result is that of Edit: false
    // when the edit left the text as it was.
    bool Replace(std::size_t position, std::size_t removed, std::u16string_view added) {
        // Not replace(): GCC 12 warns of an overlap that cannot happen when it inlines it.
        m_text =
            m_text.substr(0, position) + std::u16string(added) + m_text.substr(position + removed);
        return m_decoder.Edit(*this, static_cast<std::int64_t>(position),
                              static_cast<std::int64_t>(removed),
                              static_cast<std::int64_t>(added.size()));
    }

    /// Decodes both ways and tells where they differ, records above the count included.
    void ExpectSameAsWholeDecode(const std::string& step) {
        // The store is the same one at each call, so records left over from an earlier, longer
        // text would show up in the comparison below.
        const std::int16_t count = m_decoder.Decode(m_incremental);
        EXPECT_EQ(count, DecodeText(m_whole, WithCrLf(m_text))) << step;
        EXPECT_EQ(m_incremental.PayloadCount(), m_whole.PayloadCount()) << step;
        // The length is in units of the box text, in which U+2029 counts as one, and not of the
        // text with CR LF put in.
        EXPECT_EQ(m_decoder.Length(), static_cast<std::int64_t>(m_text.size())) << step;
        for (int position = 1; position <= FrameCapacity; ++position) {
            // A failed ASSERT leaves this helper only and not the test that called it; a loop
            // around it has to look for the failure itself.
            ASSERT_EQ(m_incremental.Record(position), m_whole.Record(position))
                << step << ", record " << position;
            ASSERT_EQ(m_incremental.Origin(position).Line(), m_whole.Origin(position).Line())
                << step << ", record " << position;
            ASSERT_EQ(m_incremental.Origin(position).Payload(), m_whole.Origin(position).Payload())
                << step << ", record " << position;
        }
    }

    const std::u16string& Text() const { return m_text; }
    const IncrementalTextDecoder& Decoder() const { return m_decoder; }
    int Reads() const { return m_reads; }
    void ResetReads() { m_reads = 0; }

  private:
    std::u16string m_text;
    IncrementalTextDecoder m_decoder;
    // Kept over all the edits and filled by the incremental decoder, while m_whole is filled from
    // the full text each time.
    FrameStore m_incremental;
    FrameStore m_whole;
    int m_reads = 0;
};

// Positions refer to the text as the edits before this one left it, not to the first text.
struct TextEdit {
    std::size_t position;
    std::size_t removed;
    std::u16string added;
};

struct EditCase {
    const char* name;
    std::u16string text;
    std::vector<TextEdit> edits;
    friend void PrintTo(const EditCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class IncrementalEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(IncrementalEditTest, DecodesAsTheWholeTextAfterEveryEdit) {
    EditedText text;
    // The first text arrives as one large edit of an empty text, the way a paste does.
    text.Replace(0, 0, GetParam().text);
    text.ExpectSameAsWholeDecode("pasted");
    for (std::size_t step = 0; step < GetParam().edits.size(); ++step) {
        const TextEdit& edit = GetParam().edits[step];
        text.Replace(edit.position, edit.removed, edit.added);
        text.ExpectSameAsWholeDecode("edit " + std::to_string(step + 1));
    }
}

// The cases below count on a payload of 21 units: with CR LF a line takes 23, the CR is at 21, the
// LF at 22 and the second line starts at 23. These two constants stand above the cases because
// objects of one source file are initialised in order.
const std::u16string Payload = PayloadWithHours(5);
const std::u16string LongNoise(200'000, u'7');

// One edit for each unit, each placed one further on: three units typed at 5 go in at 5, 6 and 7.
std::vector<TextEdit> TypedOneByOne(std::size_t at, std::u16string_view typed) {
    std::vector<TextEdit> edits;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        edits.push_back({at + i, 0, std::u16string(1, typed[i])});
    }
    return edits;
}

// Many rows take something out and put it back, so both the joining and the splitting of lines are
// tried. In the long line, the first edit puts in 2 + 21 + 2 = 25 units at 100,000 and the second
// removes just those. With 65,535 blanks in front, the CR is at 65,535 and the LF at 65,536, on
// either side of a multiple of 65,536.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncrementalEditTest,
    testing::Values(
        EditCase{"TypingAPayloadAndOneUnitTooMany", u"",
                 TypedOneByOne(0, u"qx7kvn kelma " + Payload + u"0")},
        EditCase{"TypingLinesWithCrLf", u"",
                 TypedOneByOne(0, Payload + u"\r\n" + Payload + u"\r\nvvv\r\n" + Payload)},
        EditCase{"InsertBetweenCrAndLfJoinsLines", Lines(3), {{22, 0, u"x"}, {22, 1, u""}}},
        EditCase{"RemovingTheLfOfCrLfJoinsLines", Lines(3), {{22, 1, u""}, {22, 0, u"\n"}}},
        EditCase{"RemovingTheCrOfCrLfJoinsLines", Lines(3), {{21, 1, u""}, {21, 0, u"\r"}}},
        EditCase{"RemovingAWholeCrLf", Lines(3), {{21, 2, u""}, {21, 0, u"\r\n"}}},
        EditCase{"CrAfterALoneLfMakesNoCut", Lines(2, u"\n"), {{21, 0, u"\r"}, {22, 0, u"\r"}}},
        EditCase{"CrLfMadeFromALoneCr", Lines(3, u"\r"), {{22, 0, u"\n"}, {44, 0, u"\n"}}},
        EditCase{"CrLfMadeFromALoneLf", Lines(3, u"\n"), {{21, 0, u"\r"}, {43, 0, u"\r"}}},
        EditCase{"CrLfAcrossTheEditsBothEnds",
                 Payload + u"\r" + Payload + u"\n" + Payload,
                 {{22, 21, u"\n" + Payload + u"\r"}, {0, 0, u"\r\n"}}},
        EditCase{"EditThatEndsBetweenCrAndLf", Lines(4), {{10, 12, u"ab"}, {10, 3, Payload}}},
        EditCase{"BoxLineBreaks",
                 Lines(3, u"\u2029") + Lines(2, u"\u2028"),
                 {{21, 1, u""}, {21, 0, u"\u2028"}, {0, 0, u"\r\u2029"}}},
        EditCase{"CrBeforeABoxLineBreak", Lines(2, u"\u2029"), {{21, 0, u"\r"}, {23, 0, u"\n"}}},
        EditCase{"JoiningManyLines", Lines(150), {{30, 2000, u""}, {0, 0, Lines(20)}}},
        EditCase{"FirstLineOfMoreThanAHundred",
                 Lines(150),
                 {{0, 0, u"x"}, {0, 1, u""}, {0, 23, u""}, {5, 1, u"C"}}},
        EditCase{"EndOfMoreThanAHundred",
                 Lines(150),
                 {{150 * 23, 0, Payload}, {150 * 23 + 21, 0, u"1"}, {150 * 23, 22, u""}}},
        EditCase{"ReplacingEverything", Lines(120), {{0, 120 * 23, Lines(3, u"\n")}}},
        EditCase{"LongLineCutAndJoined",
                 LongNoise + u"\r\n" + Payload,
                 {{100'000, 0, u"\r\n" + Payload + u"\r\n"},
                  {100'000, 25, u""},
                  {0, 0, Payload + u"\r\n"},
                  {199'999 + 23, 0, u"x"}}},
        EditCase{"CrLfAcrossAReadChunk",
                 std::u16string(65'535, u' ') + u"\r\n" + Payload,
                 {{65'536, 0, u"\r"}, {65'536, 1, u""}, {0, 1, u""}}},
        EditCase{"BlanksLongerThanAChunkBeforeAPayload",
                 std::u16string(70'000, u' ') + Payload + u"\r\n" + Payload,
                 {{35'000, 0, u"kelma"}, {35'000, 5, u"   "}, {0, 0, u"1"}}},
        EditCase{"NamesJoinedAcrossAnEdit",
                 u"kel" + Payload + u"\r\nqx7" + Payload,
                 {{3, 0, u"ma"}, {29, 0, u"kvn"}, {3, 2, u"m"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IncrementalTextDecoder, RandomEditsDecodeAsTheWholeText) {
    // Few distinct units, so that line ends, words and payloads form and break often.
    const std::u16string pieces[] = {u"\r",     u"\n", u"\r\n",  u"\u2029",
                                     u"\u2028", u" ",  u"kelma", u"QX7KVN",
                                     u"A",      u"0",  Payload,  Payload + u"\r\n"};
    std::mt19937 random(12345);
    EditedText text;
    text.Replace(0, 0, Lines(110));
    for (int step = 0; step < 3000; ++step) {
        const std::size_t length = text.Text().size();
        // The added 1 lets an edit fall at the very end of the text, as typing does.
        const std::size_t position = random() % (length + 1);
        // One draw in four allows up to 59 units and the others one; the clamp keeps the edit
        // within the text, which Replace requires.
        const std::size_t removed =
            std::min<std::size_t>(random() % 4 == 0 ? random() % 60 : 1, length - position);
        std::u16string added;
        for (std::size_t piece = random() % 3; piece > 0; --piece) {
            added += pieces[random() % std::size(pieces)];
        }
        // Removes in one step of three and only adds in the others. With no piece drawn as well,
        // the edit is empty, which must also be harmless to the result.
        text.Replace(position, random() % 3 == 0 ? removed : 0, added);
        text.ExpectSameAsWholeDecode("random edit " + std::to_string(step));
        // Without this the loop would go on after the first difference and report the later steps
        // as well.
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(IncrementalTextDecoder, TellsAnEditThatPutTheSameTextBack) {
    EditedText text;
    EXPECT_FALSE(text.Replace(0, 0, u"")) << "nothing removed, nothing added";
    EXPECT_TRUE(text.Replace(0, 0, u"00\r\n11"));
    EXPECT_FALSE(text.Replace(0, 6, u"00\r\n11")) << "the same text again";
    EXPECT_TRUE(text.Replace(4, 1, u"2"));
    // CR LF is one line end, while LF CR is two, so an empty line appears although the units are
    // the same.
    EXPECT_TRUE(text.Replace(2, 2, u"\n\r")) << "same units, other lines";
}

TEST(IncrementalTextDecoder, TellsTextsOfTheSameLinesOnlyWhenItReadThemWhole) {
    EditedText typed;
    EditedText pasted;
    for (const char16_t unit : Lines(3) + u"noise") {
        // Typed here a unit at a time and pasted below in one go: the way a text came about must
        // not matter to the comparison.
        typed.Replace(typed.Text().size(), 0, std::u16string(1, unit));
    }
    pasted.Replace(0, 0, Lines(3) + u"noise");
    EXPECT_TRUE(typed.Decoder().HasSameLinesAs(pasted.Decoder()));
    pasted.Replace(0, 1, u"1");
    EXPECT_FALSE(typed.Decoder().HasSameLinesAs(pasted.Decoder()));
    pasted.Replace(0, 1, u"0");
    // The box's own break and CR LF both end a line, and the whole decode treats them alike, yet
    // the comparison has to tell them apart.
    typed.Replace(21, 2, u"\u2029");
    EXPECT_FALSE(typed.Decoder().HasSameLinesAs(pasted.Decoder())) << "another line end";

    const std::u16string longLine(100'000, u'5');
    EditedText longOne;
    EditedText longOther;
    longOne.Replace(0, 0, longLine);
    longOther.Replace(0, 0, longLine);
    // The two texts are equal, and the answer is still false. Only true can be relied on; false
    // means that they differ or that the decoder cannot tell.
    EXPECT_FALSE(longOne.Decoder().HasSameLinesAs(longOther.Decoder()))
        << "a line too long to read whole at each key is never taken for the same";
}

TEST(IncrementalTextDecoder, ReadsLittleOfALongLineForAKey) {
    EditedText text;
    text.Replace(0, 0, std::u16string(3'000'000, u'5'));
    // Leaves the reads of the paste out of the count.
    text.ResetReads();
    // One key at the end and one at the start, so both ends of the line are tried; the limit of 4
    // below is for the two together.
    text.Replace(3'000'000, 0, u"6");
    text.Replace(0, 0, u"6");
    EXPECT_LE(text.Reads(), 4) << "reads a chunk around each key, not the whole line";
    // Reading little is worth nothing if the result is wrong, so the two decodes are compared as
    // well.
    text.ExpectSameAsWholeDecode("keys in a long line");
}

}  // namespace
}  // namespace kelma
