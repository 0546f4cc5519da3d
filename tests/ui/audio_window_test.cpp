// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC

// The Audio window's pins against what a recording keys: a pitch pinned where nothing is
// keyed is told, with where the keying is.

#include "recording_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kelma::ui {
namespace {

class AudioWindowTest : public RecordingWindowTest {};

TEST_F(AudioWindowTest, PitchPinnedWhereNothingIsKeyedIsToldWithWhereTheKeyingIs) {
    bench::PassOptions options = CleanPass(2, 5);
    options.pitchHz = 750;
    const KeyedPass pass = WritePass(QStringLiteral("pass.wav"), options);
    Find<QAction>("MenuAudioWindow")->trigger();
    AudioWindow* window = AudioWindowShown();
    ASSERT_NE(window, nullptr);
    auto* pitch = window->findChild<QDoubleSpinBox*>(QStringLiteral("PitchHz"));
    auto* told = window->findChild<QLabel*>(QStringLiteral("AudioPinnedToneMiss"));
    ASSERT_NE(told, nullptr);
    pitch->setValue(500);
    window->findChild<QCheckBox*>(QStringLiteral("PinPitch"))->setChecked(true);

    OpenThroughMenu(pass.path);
    EXPECT_FALSE(told->isHidden());
    EXPECT_EQ(told->text(),
              QStringLiteral("no keying near 500 Hz; the strongest keyed tone is at 750 Hz"));

    // Pinned where the keying is, the recording gives its frames and nothing is told.
    pitch->setValue(750);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("DecodeAgain")),
                      Qt::LeftButton);
    ExpectSameFrames(m_window.Store(), pass.Frames());
    EXPECT_TRUE(told->isHidden());
    EXPECT_EQ(told->text(), QString());
}

}  // namespace
}  // namespace kelma::ui
