// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "decoder/beacon_line.h"

#include "tests/support/reference_normaliser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kelma {
namespace {

// The line every CW copy of the beacon looks like: call sign, name, then the groups.
constexpr std::u16string_view WorkedExampleLine = u"qx7kvn kelma 00 B4 1E 20 90 88 80 70 9 5 A 3 A";
// What is left of the worked line without its two words and its blanks: eight groups of two digits
// and five of one, 21 characters.
constexpr std::u16string_view WorkedExamplePayload = u"00B41E209088807095A3A";

struct NormaliseCase {
    const char* name;
    std::u16string_view line;
    std::u16string_view normalised;
    // GoogleTest finds this function by argument-dependent lookup and prints the case by its name;
    // otherwise it would dump the bytes of the struct.
    friend void PrintTo(const NormaliseCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class NormaliseBeaconLineTest : public testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseBeaconLineTest, GivesExpectedText) {
    EXPECT_EQ(NormaliseBeaconLine(GetParam().line), std::u16string(GetParam().normalised));
}

// The plain reference normaliser that the fuzzer holds the fast one against must itself be
// right on the same cases.
TEST_P(NormaliseBeaconLineTest, ReferenceGivesExpectedTextToo) {
    EXPECT_EQ(reference::NormaliseBeaconLine(GetParam().line),
              std::u16string(GetParam().normalised));
}

// The order of steps shows in the results: the call sign goes first, then the name, then the
// blanks. KELQX7KVNMA7 becomes KELMA7 and then 7, while QX7KELMAKVN becomes QX7KVN and stays, as
// the call sign is not looked for again. Blanks go last, so KEL MA 1 keeps its letters. In KKELMA
// the second K must be tried as a new start after the first one fails. The lone surrogates sit in
// split literals because a hex escape swallows each hex digit after it, and the letter a is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseBeaconLineTest,
    testing::Values(NormaliseCase{"WorkedExample", WorkedExampleLine, WorkedExamplePayload},
                    NormaliseCase{"Empty", u"", u""}, NormaliseCase{"OnlyBlanks", u"     ", u""},
                    NormaliseCase{"OnlyTheName", u"Kelma", u""},
                    NormaliseCase{"MixedCaseWords", u"Qx7KvN kElMa ab", u"AB"},
                    NormaliseCase{"NameBrokenByBlankStays", u"KEL MA 1", u"KELMA1"},
                    NormaliseCase{"CallSignBrokenByBlankStays", u"QX7 KVN", u"QX7KVN"},
                    NormaliseCase{"TabIsKept", u"\t5 kelma", u"\t5"},
                    NormaliseCase{"OtherSpacesAreKept", u"1\u00A02\u20033", u"1\u00A02\u20033"},
                    // Removing the call sign first joins the halves of the name around it.
                    NormaliseCase{"CallSignRemovalJoinsName", u"KELQX7KVNMA7", u"7"},
                    NormaliseCase{"NameRemovalDoesNotJoinCallSign", u"QX7KELMAKVN", u"QX7KVN"},
                    NormaliseCase{"OverlappingNamesRemovedLeftToRight", u"KELMAKELMAA", u"A"},
                    NormaliseCase{"FailedPrefixRescanned", u"KKELMA", u"K"},
                    NormaliseCase{"PrefixAtEndKept", u"12 KELM", u"12KELM"},
                    NormaliseCase{"NonAsciiUpperCased", u"\u00E9\u00DF\u03C9",
                                  u"\u00C9\u00DF\u03A9"},
                    NormaliseCase{"SupplementaryUpperCased", u"\U00010428x", u"\U00010400X"},
                    NormaliseCase{"LoneSurrogatesKept",
                                  u"\xD801"
                                  u"a\xDC00",
                                  u"\xD801"
                                  u"A\xDC00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormaliseBeaconLine, AgreesWithTheReferenceOnLinesMadeOfWordPieces) {
    // Pieces of both words in both cases, blanks and tabs, letters that upper-case outside
    // ASCII or into it, and lone surrogates: what trips a streaming word remover.
    const std::array<std::u16string_view, 22> pieces = {
        u"QX7KVN", u"qx7kvn", u"KELMA",      u"kelma",  u"KEL",    u"MA",    u"QX7",    u"KVN",
        u"K",      u"Q",      u" ",          u"\t",     u"0",      u"a",     u"\u00DF", u"\u0131",
        u"\u017F", u"\u01C5", u"\U00010428", u"\xD801", u"\xDC00", u"\u00E9"};
    // A fixed seed makes each run draw the same lines, so the round number in a failure is enough
    // to get the line back with the same standard library.
    std::mt19937 random(20260223);
    // Both bounds of uniform_int_distribution are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // From 0, so that the empty line is drawn too.
    std::uniform_int_distribution<int> length(0, 16);
    for (int round = 0; round < 20'000; ++round) {
        std::u16string line;
        for (int piece = length(random); piece > 0; --piece) {
            line += pieces[pick(random)];
        }
        // ASSERT rather than EXPECT: the first line on which the two differ ends the test, instead
        // of thousands of reports for one fault.
        ASSERT_EQ(NormaliseBeaconLine(line), reference::NormaliseBeaconLine(line))
            << "round " << round;
    }
}

struct HexFieldCase {
    const char* name;
    std::u16string_view field;
    std::int16_t value;
    friend void PrintTo(const HexFieldCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class HexFieldValueTest : public testing::TestWithParam<HexFieldCase> {};

TEST_P(HexFieldValueTest, ReadsNumber) {
    EXPECT_EQ(HexFieldValue(GetParam().field), GetParam().value);
}

// Reading stops at the first unit that is not a hex digit and keeps what it has: 5G gives 5 and G5
// gives 0. Blanks, tabs and line feeds are stepped over, so "1 2" is 0x12, or 18. The limit is on
// the value and not on the number of digits: 000012 is 18, FFFF wraps to -1 as a signed 16-bit
// number, and 10000 needs a seventeenth bit and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexFieldValueTest,
    testing::Values(HexFieldCase{"TwoDigits", u"B4", 180}, HexFieldCase{"Lowest", u"00", 0},
                    HexFieldCase{"Highest", u"FF", 255}, HexFieldCase{"OneDigit", u"A", 10},
                    HexFieldCase{"LowerCaseDigits", u"ff", 255},
                    HexFieldCase{"NonHexFirst", u"G5", 0}, HexFieldCase{"NonHexSecond", u"5G", 5},
                    HexFieldCase{"ZeroXAlone", u"0X", 0}, HexFieldCase{"AmpersandHAlone", u"&H", 0},
                    HexFieldCase{"ZeroXPrefix", u"0x1f", 31},
                    HexFieldCase{"AmpersandHPrefix", u"&hA", 10},
                    HexFieldCase{"TabSkipped", u"\t5", 5}, HexFieldCase{"BlankInside", u"1 2", 18},
                    HexFieldCase{"LineFeedSkipped", u"\n7", 7}, HexFieldCase{"Empty", u"", 0},
                    HexFieldCase{"SixteenBitsWrapToNegative", u"FFFF", -1},
                    HexFieldCase{"MoreThanSixteenBitsFail", u"10000", 0},
                    HexFieldCase{"LeadingZerosDoNotOverflow", u"000012", 18},
                    HexFieldCase{"FullwidthDigitIsNotHex", u"\uFF15", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
    const char* name;
    std::u16string_view payload;
    // Must hold an entry for each item, since the test indexes it without a check.
    std::vector<double> values;  // items 1 to 22; analog items to two decimals
    friend void PrintTo(const DecodeCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class DecodeBeaconLineTest : public testing::TestWithParam<DecodeCase> {};

// Analog items are compared within half of the second decimal, because the table rounds them;
// flags and the last two items are small whole numbers and must match exactly.
TEST_P(DecodeBeaconLineTest, GivesEngineeringValues) {
    const TelemetryFrame frame = DecodeBeaconLine(GetParam().payload);
    for (int item = 1; item <= ItemCount; ++item) {
        const double expected = GetParam().values[static_cast<std::size_t>(item - 1)];
        if (item <= AnalogItemCount) {
            EXPECT_NEAR(frame.Value(item), expected, 0.005) << "item " << item;
        } else {
            EXPECT_EQ(frame.Value(item), expected) << "item " << item;
        }
    }
}

// In the worked example B4 is 180, times 16 is 2880, and the formula of item 2 makes 113.05 of it.
// The digit 9 is 1001 in binary, which gives items 9 to 12 the values 1, 0, 0, 1. In the row that
// is not hex, field 1 is G5 and reads 0, while field 2 is 5G and reads 5, hence -3603.94 where a
// zero field gives -3710.14.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBeaconLineTest,
    testing::Values(
        DecodeCase{"WorkedExample",
                   WorkedExamplePayload,
                   {-393.19, 113.05, 35.16, 37.51, 18.79, 9.41, 0.04, -18.72, 1, 0, 0,
                    1,       0,      1,     0,     1,     1,    0,    1,      0, 3, 10}},
        DecodeCase{"AllZero",
                   u"000000000000000000000",
                   {-393.19, -3710.14, 0, 0, -150, -150, -150, -150, 0, 0, 0,
                    0,       0,        0, 0, 0,    0,    0,    0,    0, 0, 0}},
        DecodeCase{"AllF",
                   u"FFFFFFFFFFFFFFFFFFFFF",
                   {8860.72, 1706.05, 298.90, 298.90, 148.90, 148.90, 148.90, 148.90, 1, 1,  1,
                    1,       1,       1,      1,      1,      1,      1,      1,      1, 15, 15}},
        // Not hex: each field decodes to what the number reader makes of it.
        DecodeCase{"NonHexFields",
                   u"G55GZZ00000000000000Z",
                   {-393.19, -3603.94, 0, 0, -150, -150, -150, -150, 0, 0, 0,
                    0,       0,        0, 0, 0,    0,    0,    0,    0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeBeaconLine, AnalogFormulasKeepTheirEvaluationOrder) {
    // Exact doubles: any reordering of the formulas changes the last bits, and so the
    // batch decoder's shortest round-trip output.
    const TelemetryFrame frame = DecodeBeaconLine(WorkedExamplePayload);
    // The field is 00 here, so the expected value rests on the constants alone. EXPECT_EQ compares
    // the doubles exactly, which a tolerance would defeat.
    EXPECT_EQ(frame.Value(1), (3000.0 * (0.0 / 4095.0) - 127.0) / 0.323);
    // 2880 is 16 times 0xB4. The divisor is 4094 in this formula and 4095 in the two beside it;
    // the exact comparison holds that difference in place.
    EXPECT_EQ(frame.Value(2), (3000.0 * (2880.0 / 4094.0) - 2048.0) / 0.552);
    // Field 7 is 80, so 16 times 128 is 2048. The product 3.0 * 2048.0 is formed before the
    // division, as the brackets say.
    EXPECT_EQ(frame.Value(7), 100.0 * ((3.0 * 2048.0) / 4095.0 - 1.5));
}

TEST(DecodeBeaconLine, ReadsEveryFieldAsHexFieldValueDoes) {
    // The decoder reads its fields on a path of its own, for speed: it must agree with the
    // general reader for every unit that can stand in a payload.
    std::u16string units;
    // Starts at 1, which leaves out NUL. With the three units added below there are 130, so the
    // two loops try 16,900 payloads.
    for (char16_t unit = 1; unit < 0x80; ++unit) {
        units += unit;
    }
    units += u"\u00E9\uFFFD\uFF10";
    for (const char16_t first : units) {
        for (const char16_t second : units) {
            std::u16string payload(PayloadLength, u'0');
            payload[0] = first;
            payload[1] = second;
            // Character 20 is the one-digit field of item 21, so the same payload also tests the
            // reading of a single digit.
            payload[19] = first;
            const TelemetryFrame frame = DecodeBeaconLine(payload);
            // The expected value goes through the general reader and then the formula of item 1;
            // 0xB4, for instance, gives t = 2880.
            const double t = 16.0 * HexFieldValue(payload.substr(0, 2));
            ASSERT_EQ(frame.Value(1), (3000.0 * (t / 4095.0) - 127.0) / 0.323)
                << int{first} << " " << int{second};
            ASSERT_EQ(frame.Value(21), HexFieldValue(payload.substr(19, 1))) << int{first};
        }
    }
}

TEST(DecodeBeaconLine, EachItemReadsTheFieldTheCatalogueGivesIt) {
    // Setting an item's field, and nothing else, in a payload of zeros changes that item
    // alone; a flag's bit set alone in its digit reads as 1.
    const TelemetryFrame zeros = DecodeBeaconLine(std::u16string(PayloadLength, u'0'));
    for (const TelemetryItem& item : ItemCatalogue) {
        std::u16string payload(PayloadLength, u'0');
        // Catalogue positions count from 1 and string indexes from 0.
        const std::size_t at = item.field.position - 1;
        if (item.kind == ItemKind::Flag) {
            // The mask is used as an index into the digits: bit 8 picks the digit 8, which has
            // that bit alone set. The other flags of the same digit must therefore stay 0.
            payload[at] = u"0123456789ABCDEF"[item.field.bit];
        } else {
            // Fills the whole width, so a field of two digits becomes 77, or 119.
            payload.replace(at, item.field.width, item.field.width, u'7');
        }
        const TelemetryFrame frame = DecodeBeaconLine(payload);
        for (int other = 1; other <= ItemCount; ++other) {
            if (other == item.number) {
                EXPECT_NE(frame.Value(other), zeros.Value(other)) << "item " << item.number;
            } else {
                // Catches a field that is read too wide or from the wrong place, which the check
                // of the item itself could miss.
                EXPECT_EQ(frame.Value(other), zeros.Value(other))
                    << "item " << item.number << " changed item " << other;
            }
        }
        if (item.kind == ItemKind::Flag) {
            EXPECT_EQ(frame.Value(item.number), 1.0) << "item " << item.number;
        }
    }
}

}  // namespace
}  // namespace kelma
