// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// What the listener sees of the signal: the level meter's scale of dB below full scale, and
// the Audio window's signal-to-noise ratio for a recording of known ratio.

#include "recording_fixture.h"
#include "ui/level_meter.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace kelma::ui {
namespace {

// Checks the signal figures shown to the listener at two depths. The first test feeds fixed peaks
// to the level meter and compares decibels, share of the scale and text. The second decodes
// generated recordings of known signal-to-noise ratio through the window's menu and reads the
// ratio back from the label, as the user would see it.
TEST(LevelMeterScale, PeaksReadAsDecibelsBelowFullScale) {
    struct Case {
        const char* name;
        float peak;
        std::optional<double> db;
        double share;
        QString text;
    };
    const QString minus(QChar(0x2212));
    // Decibels are 20 * log10(peak) and the share is 1 + dB / 60, held within 0 to 1: a peak of
    // 0.5 gives -6.0206 dB and 1 - 6.0206 / 60 = 0.89966. Below the scale the decibels stay true,
    // here -80, while share and text stop at the left end. Silence has no logarithm and so no
    // value.
    const Case cases[] = {
        {"full scale", 1.0F, 0.0, 1.0, QStringLiteral("0 dB")},
        {"beyond full scale, clipped", 1.5F, 0.0, 1.0, QStringLiteral("0 dB")},
        {"half", 0.5F, -6.0206, 0.89966, minus + QStringLiteral("6 dB")},
        {"a tenth", 0.1F, -20.0, 2.0 / 3.0, minus + QStringLiteral("20 dB")},
        {"just short of full scale", 0.99F, -0.0873, 0.99854, QStringLiteral("0 dB")},
        {"the scale's left end", 0.001F, -60.0, 0.0, minus + QStringLiteral("60 dB")},
        {"below the scale", 0.0001F, -80.0, 0.0,
         QStringLiteral("below ") + minus + QStringLiteral("60 dB")},
        {"silence", 0.0F, std::nullopt, 0.0,
         QStringLiteral("below ") + minus + QStringLiteral("60 dB")},
    };
    for (const Case& one : cases) {
        const std::optional<double> db = LevelMeter::DbOfPeak(one.peak);
        // Both must agree on having a value before either is dereferenced below.
        ASSERT_EQ(db.has_value(), one.db.has_value()) << one.name;
        LevelMeter meter;
        meter.ShowPeak(one.peak);
        if (db) {
            EXPECT_NEAR(*db, *one.db, 1e-3) << one.name;
            EXPECT_NEAR(LevelMeter::ScaleShare(*db), one.share, 1e-4) << one.name;
            ASSERT_TRUE(meter.PeakDb().has_value()) << one.name;
            EXPECT_NEAR(*meter.PeakDb(), *one.db, 1e-3) << one.name;
        } else {
            EXPECT_FALSE(meter.PeakDb().has_value()) << one.name;
        }
        EXPECT_EQ(meter.PeakText(), one.text) << one.name;
    }
}

class SignalShownTest : public RecordingWindowTest {
  protected:
    /// The ratio the Audio window's text tells, none when it tells none.
    static std::optional<int> ToldSnr(const QLabel* label) {
        // The sign is the typographic minus U+2212, not a hyphen, and toInt would not read it, so
        // it is captured apart from the digits. The dash shown before any measurement does not
        // match.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^SNR (\u2212?)(\\d+) dB$")).match(label->text());
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        const int value = match.captured(2).toInt();
        return match.captured(1).isEmpty() ? value : -value;
    }
};

TEST_F(SignalShownTest, RecordingDecodedShowsItsRatioAndPeakLevel) {
    Find<QAction>("MenuAudioWindow")->trigger();
    AudioWindow* window = AudioWindowShown();
    ASSERT_NE(window, nullptr);
    auto* snr = window->findChild<QLabel*>(QStringLiteral("AudioSnr"));
    auto* level = window->findChild<LevelMeter*>(QStringLiteral("AudioLevel"));
    ASSERT_NE(snr, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(snr->text(), QStringLiteral("SNR –")) << "nothing measured yet";

    // Both recordings go through the same window, so the second round fails if the label keeps the
    // ratio of the first.
    for (const double snrDb : {4.0, 18.0}) {
        bench::PassOptions options = CleanPass(2, 8);
        options.snrDb = snrDb;
        const KeyedPass pass = WritePass(QStringLiteral("pass-%1.wav").arg(snrDb), options);
        OpenThroughMenu(pass.path);
        const std::optional<int> told = ToldSnr(snr);
        ASSERT_TRUE(told.has_value()) << snr->text().toStdString();
        EXPECT_NEAR(*told, snrDb, 2) << snr->text().toStdString();
    }
    // The generator keys its tone a little below half of full scale, noise and all.
    ASSERT_TRUE(level->PeakDb().has_value());
    EXPECT_GT(*level->PeakDb(), -12);
    EXPECT_LE(*level->PeakDb(), 0);
}

}  // namespace
}  // namespace kelma::ui
