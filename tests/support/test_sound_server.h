// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#pragma once

// The test sound server of tools/start-test-sound-server, for the tests that listen.

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <optional>

namespace kelma::test {

/// The input the test server offers, as Qt lists it; none when no such server runs.
inline std::optional<QAudioDevice> TestInput() {
    const QByteArray source = qgetenv("KELMA_TEST_SOURCE").isEmpty()
                                  ? QByteArrayLiteral("kelma_test_input")
                                  : qgetenv("KELMA_TEST_SOURCE");
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (input.id() == source) {
            return input;
        }
    }
    return std::nullopt;
}

/// In a fixture's SetUp: the test input, or else none and the test skipped, or failed when
/// the run asks for the server (KELMA_REQUIRE_SOUND_SERVER=1).
inline std::optional<QAudioDevice> TestInputOrSkip() {
    std::optional<QAudioDevice> input = TestInput();
    if (!input) {
        // In a function of its own: both macros return from it.
        [] {
            const char* message =
                "no test sound server: start one with `eval \"$(tools/start-test-sound-server)\"`";
            if (qEnvironmentVariable("KELMA_REQUIRE_SOUND_SERVER") == QStringLiteral("1")) {
                FAIL() << message;
            }
            GTEST_SKIP() << message;
        }();
    }
    return input;
}

}  // namespace kelma::test
