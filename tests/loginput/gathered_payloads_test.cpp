// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "loginput/gathered_payloads.h"

#include "decoder/beacon_line.h"
#include "loginput/fast_log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <hwy/targets.h>
#include <string>
#include <vector>

namespace kelma {
namespace {

// Checks ReadGatheredPayloads, which takes a batch of payloads with only their characters filled
// in and works out whether each is hex, its upper-case text and its field values. Every row runs
// once for each vector target available, since the targets share no guarantee of splitting the
// characters alike. The expected values come from HexFieldValue on a separately upper-cased copy.
struct GatheredCase {
    const char* name;
    std::string characters;  ///< as the line has them
    bool isHex;
};

void PrintTo(const GatheredCase& row, std::ostream* out) {
    *out << row.name;
}

/// The payload as the line scan leaves it: its characters, zeros after them.
FoundPayload Gathered(const std::string& characters) {
    FoundPayload found;
    // The flag starts out true, so a payload with another character in it passes only if the
    // reading clears the flag.
    found.isHex = true;
    std::copy(characters.begin(), characters.end(), found.hex.text.begin());
    return found;
}

std::u16string UpperCased(const std::string& characters) {
    std::u16string units;
    for (const char c : characters) {
        // Letters beyond f are raised too, so the g of LowerLetterAfterF is expected as G although
        // the payload is not hex. The backtick and the brace lie outside a to z and stay as they
        // are.
        units += static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    }
    return units;
}

class GatheredPayloadsTest : public testing::TestWithParam<GatheredCase> {
  protected:
    // Zero lifts the restriction to a single target. Doing it here also covers a test that an
    // assertion ended early, which would otherwise leave its target set for the tests after it.
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

// Each vector width splits the 21 characters differently (16 lanes: the single digits in a
// second vector), so every target this processor runs is tried.
TEST_P(GatheredPayloadsTest, ReadsAsTheGeneralFieldReaderDoes) {
    const GatheredCase& param = GetParam();
    // The list holds the targets that were compiled in and that this processor can run.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        // The second payload is always hex, so a row with a wrong character shows whether its
        // verdict spills over to its neighbour.
        std::vector<FoundPayload> batch = {Gathered(param.characters),
                                           Gathered("0123456789abcdefABCDE")};
        detail::ReadGatheredPayloads(batch);
        const FoundPayload& found = batch.front();
        const std::u16string units = UpperCased(param.characters);
        ASSERT_EQ(found.isHex, param.isHex);
        EXPECT_EQ(found.Text(), units);
        // Field values are compared for hex payloads only; for the others the flag and the text
        // are what counts.
        if (param.isHex) {
            for (std::size_t k = 0; k < AnalogItemCount; ++k) {
                EXPECT_EQ(found.hex.analogFields[k],
                          HexFieldValue(std::u16string_view(units).substr(2 * k, 2)))
                    << "field " << k + 1;
            }
            for (std::size_t j = 0; j < found.hex.digitFields.size(); ++j) {
                // Single digits start at character 16, behind the eight pairs. The message numbers
                // fields from 1, so the first digit is field 9.
                EXPECT_EQ(found.hex.digitFields[j],
                          HexFieldValue(std::u16string_view(units).substr(16 + j, 1)))
                    << "field " << j + 9;
            }
            EXPECT_TRUE(std::all_of(found.hex.text.begin() + PayloadLength, found.hex.text.end(),
                                    [](char c) { return c == '\0'; }))
                << "the bytes after the characters stay zero";
        }
        EXPECT_TRUE(batch.back().isHex) << "a payload after it is read on its own";
    }
}

// The wrong characters are mostly direct neighbours of the digit and letter ranges, where a
// comparison off by one would show: slash and colon around 0 to 9, @ before A, the backtick before
// a, G and g after F and f. They also sit at different places: the g is character 15, the last of
// a 16-lane vector, the colon is character 16, the first of the next, and the slash is the very
// last.
INSTANTIATE_TEST_SUITE_P(
    Characters, GatheredPayloadsTest,
    testing::Values(GatheredCase{"UpperCaseHex", "387367C6FCCFEC2E27574", true},
                    GatheredCase{"LowerCaseHex", "09b04b14f1bf1b919f48d", true},
                    GatheredCase{"EveryDigitAndLetter", "0123456789ABCDEFabcde", true},
                    GatheredCase{"LetterAfterF", "G87367C6FCCFEC2E27574", false},
                    GatheredCase{"LowerLetterAfterF", "387367C6FCCFEC2g27574", false},
                    GatheredCase{"ColonAfterNine", "387367C6FCCFEC2E:7574", false},
                    GatheredCase{"SlashBeforeZero", "387367C6FCCFEC2E2757/", false},
                    GatheredCase{"AtBeforeA", "387367C6FCCFEC@E27574", false},
                    GatheredCase{"BacktickBeforeLowerA", "387367C6FCCFEC2E2`574", false},
                    GatheredCase{"BraceAfterLowerZ", "{87367C6FCCFEC2E27574", false},
                    GatheredCase{"LowerZ", "387367C6FCCFEC2E2757z", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kelma
