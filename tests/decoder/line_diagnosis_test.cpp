// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/line_diagnosis.h"

#include "decoder/beacon_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kelma {
namespace {

// Narrows the text so that GoogleTest prints it legibly when a comparison fails. The price is that
// two different characters outside ASCII compare as equal, and a surrogate pair becomes two
// question marks.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t unit : text) {
        // The reasons here are ASCII but for the odd character a case puts in them.
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

struct DiagnosisCase {
    const char* name;
    std::u16string_view line;
    std::u16string_view reason;
    std::vector<std::u16string_view> readings;  ///< ReadingText of each, likeliest first
    friend void PrintTo(const DiagnosisCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LineDiagnosisTest : public testing::TestWithParam<DiagnosisCase> {};

TEST_P(LineDiagnosisTest, GivesReasonAndNearestReadings) {
    const LineDiagnosis diagnosis = DiagnoseBeaconLine(GetParam().line);
    EXPECT_EQ(Utf8(LineReason(diagnosis)), Utf8(GetParam().reason));
    std::vector<std::string> readings;
    for (const NearestReading& reading : diagnosis.readings) {
        readings.push_back(Utf8(ReadingText(reading)));
        // A reading is offered only when it is a clean frame.
        const LineDiagnosis mended = DiagnoseBeaconLine(reading.line);
        // The reading is diagnosed afresh from its line, so this does not rest on what the first
        // diagnosis claimed for it.
        EXPECT_TRUE(mended.IsCleanPayload()) << Utf8(reading.line);
    }
    std::vector<std::string> expected;
    for (const std::u16string_view reading : GetParam().readings) {
        expected.push_back(Utf8(reading));
    }
    // Compares the whole lists, so a reading too many, one missing or two in another order each
    // fail.
    EXPECT_EQ(readings, expected);
    // The diagnosis never disagrees with the decoder about what is a payload.
    EXPECT_EQ(diagnosis.IsPayload(), NormaliseBeaconLine(GetParam().line).size() == PayloadLength);
}

// The counts are of characters after normalising, against a frame of 21. "vvv de" leaves 5, so 16
// are short. A broken name adds its 5 letters and gives 26; a broken call sign adds 6, and with
// one digit lost that is 26 again, but joining it would leave 20, so no reading is offered. The
// readings follow Morse: B is dash and three dots, which is D and E run together, so DE4 may be
// B4, or D4 with a stray dot. Where several readings stand, their order is part of what is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineDiagnosisTest,
    testing::Values(
        DiagnosisCase{
            "CleanFrameNeedsNoWord", u"qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A", u"", {}},
        DiagnosisCase{"EmptyLine", u"", u"An empty line", {}},
        DiagnosisCase{"OnlyBlanks", u"   ", u"An empty line", {}},
        DiagnosisCase{"OnlyTheWords",
                      u"QX7KVN KELMA",
                      u"Nothing is left once the call sign, the name and the blanks are dropped",
                      {}},
        DiagnosisCase{"Chatter", u"vvv de QX7KVN", u"5 characters: 16 short of a frame", {}},
        DiagnosisCase{"LastGroupLost",
                      u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3",
                      u"20 characters: one short of a frame",
                      {}},
        // The groups tell where a digit is missing, though not which digit it was.
        DiagnosisCase{"DigitLostInAGroup",
                      u"QX7KVN KELMA 00 B4 1E 2 90 88 80 70 9 5 A 3 A",
                      u"20 characters: one short of a frame; group 4 (Battery  Temp_2) has 1, "
                      u"not 2",
                      {}},
        DiagnosisCase{"NameBrokenByABlank",
                      u"QX7KVN Kel Ma 7B 41 12 13 8E 90 88 84 9 5 A 3 A",
                      u"26 characters: five too many; Kel Ma is broken by a blank, so its letters "
                      u"count",
                      {u"Kel Ma joined: QX7KVN KelMa 7B 41 12 13 8E 90 88 84 9 5 A 3 A"}},
        DiagnosisCase{"CallSignBrokenAndAGroupShort",
                      u"QX7 KVN KELMA 7B 41 12 13 8E 90 88 84 9 5 A 3",
                      u"26 characters: five too many; QX7 KVN is broken by a blank, so its letters "
                      u"count",
                      {}},
        DiagnosisCase{"TwoTooMany",
                      u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 AAA",
                      u"23 characters: two too many",
                      {}},
        DiagnosisCase{"FlagGroupNamedByItsItems",
                      u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 95 5 A 3 A",
                      u"22 characters: one too many; group 9 (items 9 to 12) has 2, not 1",
                      {u"5 doubled: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"}},
        DiagnosisCase{"LetterOForZero",
                      u"QX7KVN KELMA O0 B4 1E 20 90 88 80 70 9 5 A 3 A",
                      u"21 characters, but O (character 1 of the frame) is not a hex digit; its "
                      u"field (Battery Voltage) reads 0",
                      {u"O for 0: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"}},
        DiagnosisCase{"SecondDigitOfAFieldReadsTheFirstAlone",
                      u"QX7KVN KELMA 00 B4 1E 2O 90 88 80 70 9 5 A 3 A",
                      u"21 characters, but O (character 8 of the frame) is not a hex digit; its "
                      u"field (Battery  Temp_2) reads 2",
                      {u"O for 0: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"}},
        // T, one dash, is one element from E (a dot) and from A (dot dash): both stand.
        DiagnosisCase{"DashOneElementFromTwoDigits",
                      u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 T 3 A",
                      u"21 characters, but T (character 19 of the frame) is not a hex digit; its "
                      u"field (items 17 to 20) reads 0",
                      {u"T for A: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A",
                       u"T for E: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 E 3 A"}},
        DiagnosisCase{"TwoMisfitsAreOnlyNamed",
                      u"QX7KVN KELMA OO B4 1E 20 90 88 80 70 9 5 A 3 A",
                      u"21 characters, but O (1) and O (2) are not hex digits",
                      {}},
        DiagnosisCase{"TabInAFrame",
                      u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A \t A",
                      u"21 characters, but a tab (character 20 of the frame) is not a hex digit; "
                      u"its field (Time (hr from restart)) reads 0",
                      {}},
        DiagnosisCase{"DoubledDigit",
                      u"QX7KVN KELMA 00 B4 1E 200 90 88 80 70 9 5 A 3 A",
                      u"22 characters: one too many; group 4 (Battery  Temp_2) has 3, not 2",
                      {u"0 doubled: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"}},
        DiagnosisCase{"StrayDotInAGroup",
                      u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 AE 3 A",
                      u"22 characters: one too many; group 11 (items 17 to 20) has 2, not 1",
                      {u"a stray E: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"}},
        DiagnosisCase{"StrayDashAloneTakesItsBlank",
                      u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 T 5 A 3 A",
                      u"22 characters: one too many",
                      {u"a stray T: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"}},
        // Without groups, a digit too few or too many could be anywhere: no guess.
        DiagnosisCase{"DigitLostWithoutGroups",
                      u"00B41E209088807095A3",
                      u"20 characters: one short of a frame",
                      {}},
        DiagnosisCase{"DigitDoubledWithoutGroups",
                      u"00B41E2090888070995A3A",
                      u"22 characters: one too many",
                      {}},
        DiagnosisCase{"StrayWithoutGroups",
                      u"QX7KVN KELMA 00B41E2090888070T95A3A",
                      u"22 characters: one too many",
                      {u"a stray T: QX7KVN KELMA 00B41E209088807095A3A"}},
        // B is D and E run together; 6 is B and E.
        DiagnosisCase{"TwoDigitsReadAsOne",
                      u"QX7KVN KELMA 00 6 1E 20 90 88 80 70 9 5 A 3 A",
                      u"20 characters: one short of a frame; group 2 (Battery Current) has 1, "
                      u"not 2",
                      {u"6 for BE: QX7KVN KELMA 00 BE 1E 20 90 88 80 70 9 5 A 3 A"}},
        DiagnosisCase{"TwoDotsReadAsI",
                      u"QX7KVN KELMA 00 B4 I 20 90 88 80 70 9 5 A 3 A",
                      u"20 characters: one short of a frame; group 3 (Battery Temp_1) has 1, not 2",
                      {u"I for EE: QX7KVN KELMA 00 B4 EE 20 90 88 80 70 9 5 A 3 A"}},
        DiagnosisCase{"OneDigitReadAsTwoTiesWithAStray",
                      u"QX7KVN KELMA 00 DE4 1E 20 90 88 80 70 9 5 A 3 A",
                      u"22 characters: one too many; group 2 (Battery Current) has 3, not 2",
                      {u"a stray E: QX7KVN KELMA 00 D4 1E 20 90 88 80 70 9 5 A 3 A",
                       u"DE for B: QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineDiagnosis, DoubtfulCharacterDecidesBetweenNeighbours) {
    constexpr std::u16string_view Line = u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 T 3 A";
    // The doubt names a place in the raw line, counted from 0 with words and blanks included, and
    // what else the character there may have been.
    const std::vector<CharacterDoubt> doubts = {{Line.find(u'T'), 0.4, u"E"}};
    const LineDiagnosis diagnosis = DiagnoseBeaconLine(Line, doubts);
    // Without the doubt this line has two readings, T for A and T for E; the doubt leaves E alone.
    // ASSERT is needed because front() on an empty vector is undefined.
    ASSERT_EQ(diagnosis.readings.size(), 1u);
    EXPECT_EQ(diagnosis.readings.front().line, u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 E 3 A");
}

TEST(LineDiagnosis, MisfitsTellWhereTheyStandInTheLine) {
    const LineDiagnosis diagnosis =
        DiagnoseBeaconLine(u"qx7kvn KELMA 00 B4 1E 20 90 88 80 70 g 5 A 3 \u03C9");
    // Stops here on a wrong count, before the entries are indexed.
    ASSERT_EQ(diagnosis.misfits.size(), 2u);
    // The two numbers count differently. The position is in the frame, from 1: sixteen digits
    // stand before g, so it is 17. The other is the index in the raw line, from 0: 13 units for
    // the words and their blanks and 24 for eight groups of two digits, which makes 37.
    EXPECT_EQ(diagnosis.misfits[0].position, 17u);
    EXPECT_EQ(diagnosis.misfits[0].at, 37u);
    EXPECT_EQ(diagnosis.misfits[0].character, U'G');  // as upper-casing left it
    EXPECT_EQ(diagnosis.misfits[1].position, 21u);
    // Four groups of one digit and a blank lie between the two misfits, so 37 + 8 = 45.
    EXPECT_EQ(diagnosis.misfits[1].at, 45u);
    EXPECT_EQ(diagnosis.misfits[1].character, U'\u03A9');
}

TEST(LineDiagnosis, CountsAsTheDecoderDoes) {
    // Lines where removing one word joins or hides another, and characters the upper-casing
    // treats specially.
    for (const std::u16string_view line :
         {u"KELQX7KVNMA7", u"QX7KELMAKVN", u"KELMAKELMAA", u"KKELMA", u"12 KELM", u"KEL MA 1",
          u"\u00E9\u00DF\u03C9 kelma", u"\U00010428x qx7kvn", u"\xD801 a\xDC00",
          u"qx7kvnkelma 00B41E209088807095A3A"}) {
        // Only the count is compared, not the text: a diagnosis that removes the words in another
        // order than the decoder would come out with another length on such lines.
        EXPECT_EQ(DiagnoseBeaconLine(line).length, NormaliseBeaconLine(line).size()) << Utf8(line);
    }
    // A very long line is only counted, but counted right.
    const std::u16string longLine =
        std::u16string(10000, u' ') + u"Kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A";
    // The blanks drop out and the name is removed, which leaves the 21 digits of a clean frame;
    // the name must still be noticed after ten thousand blanks.
    const LineDiagnosis diagnosis = DiagnoseBeaconLine(longLine);
    EXPECT_TRUE(diagnosis.IsCleanPayload());
    EXPECT_TRUE(diagnosis.holdsBeaconWords);
}

TEST(LineDiagnosis, AgreesWithTheDecoderOnCopiesGoneWrong) {
    // Beacon lines with a few random slips of the kind a copy has, and some it should not.
    constexpr std::u16string_view Line = u"qx7kvn KELMA 00 B4 1E 20 90 88 80 70 9 5 A 3 A";
    // Hex digits, a few letters that are none, letters of both words, and characters that trip the
    // normaliser: a tab and a no-break space, which are kept, and a dotless i, which upper-cases
    // into ASCII.
    constexpr std::u16string_view Pieces = u"0123456789ABCDEFGIOT kelmaqx7vn\t\u00A0\u0131";
    // The fixed seed makes the slips the same in each run, so the count of readings at the end is
    // stable too.
    std::mt19937 random(20260223);
    int readingsSeen = 0;
    for (int round = 0; round < 3000; ++round) {
        std::u16string line(Line);
        // One to three slips a line. The line starts with 46 units and loses three at most, so
        // size() - 1 below cannot wrap round.
        const int slips = 1 + static_cast<int>(random() % 3);
        for (int slip = 0; slip < slips; ++slip) {
            // Can be one past the last character, where an insertion is allowed; erasing and
            // overwriting need a character that exists and fall back to the last one.
            const std::size_t at = random() % (line.size() + 1);
            const char16_t piece = Pieces[random() % Pieces.size()];
            // Three kinds of slip, equally likely: a character too many, one lost, or one taken
            // for another.
            switch (random() % 3) {
                case 0:
                    line.insert(at, 1, piece);
                    break;
                case 1:
                    line.erase(std::min(at, line.size() - 1), 1);
                    break;
                default:
                    line[std::min(at, line.size() - 1)] = piece;
            }
        }
        const LineDiagnosis diagnosis = DiagnoseBeaconLine(line);
        const std::u16string normalised = NormaliseBeaconLine(line);
        ASSERT_EQ(diagnosis.length, normalised.size()) << Utf8(line);
        for (const NearestReading& reading : diagnosis.readings) {
            // Holds each offered reading to the rule that it is a clean frame. The message shows
            // the damaged line rather than the round, so the case can be tried by hand.
            ASSERT_TRUE(DiagnoseBeaconLine(reading.line).IsCleanPayload()) << Utf8(line);
            ++readingsSeen;
        }
        for (const HexMisfit& misfit : diagnosis.misfits) {
            // A misfit's position counts from 1 in the normalised text, hence the less one.
            // Narrowing the character loses nothing here, as each piece is a single UTF-16 unit.
            ASSERT_EQ(normalised[misfit.position - 1], static_cast<char16_t>(misfit.character))
                << Utf8(line);
        }
    }
    // Enough of the slips are single Morse slips for the readings to have been put to the test.
    EXPECT_GT(readingsSeen, 200);
}

struct DamageCase {
    const char* name;
    std::u16string_view line;
    // Whether the line should be pointed out as a beacon line that went wrong; a line that is a
    // payload counts as false, even with a misfit in it.
    bool looksDamaged;
    friend void PrintTo(const DamageCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class DamagedLineTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLineTest, TellsDamagedBeaconLinesFromOtherText) {
    // The judgement is made from the diagnosis and not from the line, so it can draw only on what
    // the diagnosis recorded, such as the length and whether the words were seen.
    EXPECT_EQ(LooksLikeDamagedBeaconLine(DiagnoseBeaconLine(GetParam().line)),
              GetParam().looksDamaged);
}

// Either word is enough, whatever the length, and so is a name broken by a blank. Without a word
// the length decides: 19 and 23 characters, two away from 21, look damaged, while 18 do not. The
// last row holds both words and a T among its digits, but with 21 characters it is a payload and
// so not damaged in this sense.
INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedLineTest,
    testing::Values(DamageCase{"HoldsTheCallSign", u"vvv de qx7kvn", true},
                    DamageCase{"HoldsTheName", u"kelma", true},
                    DamageCase{"HoldsTheNameBroken", u"kel ma 7B 41 12 13", true},
                    DamageCase{"TwoShortWithoutWords", u"00B41E209088807095A", true},
                    DamageCase{"TwoTooManyWithoutWords", u"00B41E209088807095A3A00", true},
                    DamageCase{"ThreeShortWithoutWords", u"00B41E209088807095", false},
                    DamageCase{"OtherText", u"pass of 23 Feb", false},
                    DamageCase{"Empty", u"", false},
                    DamageCase{"PayloadIsNoReject",
                               u"QX7KVN KELMA 00 B4 1E 20 90 88 80 70 9 5 T 3 A", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelma
