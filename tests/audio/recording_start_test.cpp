// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "audio/recording_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sndfile.h>
#include <string>
#include <vector>

namespace kelma::audio {
namespace {

// In milliseconds, so the cases add offsets directly: 3.25 s is + 3250, an hour is + 3600000.
constexpr UnixMilliseconds PassStart = 1772366400000;  // 2026-03-01T12:00:00Z

// Shared by two suites: `text` is a bare timestamp for UtcTextTest and a file name or path for
// FileNameStampTest. An empty `moment` means that nothing may be read from it.
struct StampCase {
    const char* name;
    const char* text;
    std::optional<UnixMilliseconds> moment;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // instead of the object's bytes.
    friend void PrintTo(const StampCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class UtcTextTest : public testing::TestWithParam<StampCase> {};

// Comparing the optionals covers both outcomes: a refused text equals only an empty `moment`,
// never a zero time.
TEST_P(UtcTextTest, ReadsIsoUtcOnly) {
    EXPECT_EQ(ParseUtcText(GetParam().text), GetParam().moment);
}

// 0.9999 s is 999.9 ms and must give 999, since rounding up would move the moment into the next
// second. 2026 is no leap year, so 29 February is refused although its form is right.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtcTextTest,
    testing::Values(StampCase{"Whole", "2026-03-01T12:00:00Z", PassStart},
                    StampCase{"Fraction", "2026-03-01T12:00:03.25Z", PassStart + 3250},
                    StampCase{"FractionCutNotRounded", "2026-03-01T12:00:00.9999Z",
                              PassStart + 999},
                    StampCase{"NoZone", "2026-03-01T12:00:00", std::nullopt},
                    StampCase{"OtherZone", "2026-03-01T12:00:00+01:00", std::nullopt},
                    StampCase{"NoSuchDay", "2026-02-29T12:00:00Z", std::nullopt},
                    StampCase{"NoSuchHour", "2026-03-01T24:00:00Z", std::nullopt},
                    StampCase{"LeapSecond", "2026-03-01T23:59:60Z", std::nullopt},
                    StampCase{"DayAlone", "2026-03-01", std::nullopt},
                    StampCase{"Trailing", "2026-03-01T12:00:00Zx", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class FileNameStampTest : public testing::TestWithParam<StampCase> {};

// Looser than ParseUtcText: a stamp in a name may lack its Z and is still taken as UTC.
TEST_P(FileNameStampTest, FindsTheNetworksStamp) {
    EXPECT_EQ(StampInFileName(GetParam().text), GetParam().moment);
}

// In "12-00-00.500.ogg" the first dot begins the fraction and the second the extension, which
// gives 500 ms. Month 13 has the right form but must give no moment.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameStampTest,
    testing::Values(StampCase{"DashedTime", "/data/satnet_1234_2026-03-01T12-00-00.ogg", PassStart},
                    StampCase{"ColonTime", "pass_2026-03-01T12:00:00.wav", PassStart},
                    StampCase{"DashedWithFraction", "pass_2026-03-01T12-00-00.500.ogg",
                              PassStart + 500},
                    StampCase{"Basic", "station20260301T120000Z.wav", PassStart},
                    StampCase{"BasicNoZone", "rec-20260301T120000.flac", PassStart},
                    StampCase{"NoStamp", "pass.ogg", std::nullopt},
                    StampCase{"DayAlone", "pass-2026-03-01.ogg", std::nullopt},
                    StampCase{"NoSuchMonth", "pass_2026-13-01T12-00-00.ogg", std::nullopt},
                    // A stamped folder says nothing of the file in it.
                    StampCase{"StampInFolderOnly", "/2026-03-01T12-00-00/pass.ogg", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

/// Writes a second of silence in `format`, with `date` as its DATE string and `bext` as
/// its origination date and time where given.
void WriteRecording(const std::string& path, int format, const char* date,
                    const char* bextDate = nullptr, const char* bextTime = nullptr) {
    // Zeroed first, as libsndfile reads this struct when it opens a file for writing; only rate,
    // channels and format are set.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    if (bextDate != nullptr) {
        // The two fields hold exactly 10 and 8 characters with no terminating NUL, so "2026-03-01"
        // and "12:00:00" fill them. A longer text would run into the field behind. `bextTime` must
        // be given whenever `bextDate` is.
        SF_BROADCAST_INFO bext{};
        std::memcpy(bext.origination_date, bextDate, std::strlen(bextDate));
        std::memcpy(bext.origination_time, bextTime, std::strlen(bextTime));
        // The chunk has to be set before any samples are written, because it goes into the header
        // ahead of them.
        ASSERT_EQ(sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
    }
    if (date != nullptr) {
        ASSERT_EQ(sf_set_string(file, SF_STR_DATE, date), 0);
    }
    const std::vector<short> silence(8000);
    sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    // Closing completes the file on disk, so it must happen before a test reads the file back.
    sf_close(file);
}

// The extension in `file` has to suit `format`; a null date or bext field leaves that metadata out
// of the recording.
struct MetadataCase {
    const char* name;
    const char* file;
    int format;
    const char* date;
    const char* bextDate;
    const char* bextTime;
    std::optional<UnixMilliseconds> moment;
    friend void PrintTo(const MetadataCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class MetadataStampTest : public testing::TestWithParam<MetadataCase> {};

// None of the file names carries a stamp, so RecordingStart has to fall back on the metadata and
// agree with StampInMetadata, also where both find nothing.
TEST_P(MetadataStampTest, ReadsTheRecordingsOwnDate) {
    const MetadataCase& c = GetParam();
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / c.file;
    WriteRecording(path.string(), c.format, c.date, c.bextDate, c.bextTime);
    EXPECT_EQ(StampInMetadata(path.string()), c.moment);
    EXPECT_EQ(RecordingStart(path.string()), c.moment);
    std::filesystem::remove(path);
}

constexpr int Flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int Vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// DATE may have a space for the T and no zone, which ParseUtcText refuses, but a day without a
// time still gives nothing. Each case has a file name of its own, as all of them write to the same
// temporary folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataStampTest,
    testing::Values(
        MetadataCase{"FlacDate", "a.flac", Flac, "2026-03-01T12:00:00Z", nullptr, nullptr,
                     PassStart},
        MetadataCase{"VorbisDate", "a.ogg", Vorbis, "2026-03-01 12:00:00", nullptr, nullptr,
                     PassStart},
        MetadataCase{"DayAloneSaysNothing", "b.flac", Flac, "2026-03-01", nullptr, nullptr,
                     std::nullopt},
        MetadataCase{"WavBext", "a.wav", Wav, nullptr, "2026-03-01", "12:00:00", PassStart},
        MetadataCase{"WavBextDashedTime", "b.wav", Wav, nullptr, "2026-03-01", "12-00-00",
                     PassStart},
        MetadataCase{"WavWithout", "c.wav", Wav, nullptr, nullptr, nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The two sources disagree on purpose: the name says 13:00 and DATE says 12:00, so only the name's
// stamp gives PassStart plus one hour.
TEST(RecordingStart, NameComesBeforeMetadata) {
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / "pass_2026-03-01T13-00-00.flac";
    WriteRecording(path.string(), Flac, "2026-03-01T12:00:00Z");
    EXPECT_EQ(RecordingStart(path.string()), PassStart + 3600000);
    std::filesystem::remove(path);
}

TEST(RecordingStart, NoneForAFileThatIsNoRecording) {
    EXPECT_EQ(RecordingStart("/nonexistent/pass.ogg"), std::nullopt);
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "text.ogg";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is read. It is a valid stamp, but in a file that is no audio it must not count.
    std::ofstream(path) << "2026-03-01T12:00:00Z";
    EXPECT_EQ(RecordingStart(path.string()), std::nullopt);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace kelma::audio
