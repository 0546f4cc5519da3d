// SPDX-FileCopyrightText: 2026 The KELMA-4 CW Telemetry Decoder authors
// SPDX-License-Identifier: ISC
#include "session/background_job.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace kelma {
namespace {

TEST(BackgroundJob, RunsOffTheOwnersThreadAndFinishesOnIt) {
    QThread* workThread = nullptr;
    int result = 0;
    BackgroundJob job([&](JobControl&) {
        workThread = QThread::currentThread();
        result = 42;
    });
    // Made before `Start`, as a spy counts only the signals sent after it exists.
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QThread* finishedOn = nullptr;
    // Connected without a receiver object, the lambda runs directly on the thread that emits the
    // signal, so `finishedOn` is the emitting thread.
    QObject::connect(&job, &BackgroundJob::finished,
                     [&finishedOn] { finishedOn = QThread::currentThread(); });
    job.Start();
    // Runs this thread's event loop for up to 10 s. The results are read only after it, when the
    // work no longer writes them.
    ASSERT_TRUE(finished.wait(10'000));
    EXPECT_TRUE(job.IsFinished());
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(finishedOn, QThread::currentThread());
    EXPECT_EQ(result, 42);
}

// A million reports may give at most 1001 signals, a thousand steps and one for the end, so work
// can report after each item without flooding the event loop.
TEST(BackgroundJob, ReportsAtMostAThousandStepsAndTheLast) {
    BackgroundJob job([](JobControl& control) {
        constexpr std::uint64_t Total = 1'000'000;
        for (std::uint64_t done = 1; done <= Total; ++done) {
            control.ReportProgress(done, Total);
        }
    });
    QSignalSpy progressed(&job, &BackgroundJob::progressed);
    QSignalSpy finished(&job, &BackgroundJob::finished);
    job.Start();
    ASSERT_TRUE(finished.wait(10'000));
    // Must hold before `last()` below, which may not be called on an empty list.
    ASSERT_FALSE(progressed.isEmpty());
    EXPECT_LE(progressed.count(), 1001);
    EXPECT_EQ(progressed.last().at(0).value<std::uint64_t>(), 1'000'000u);
}

TEST(BackgroundJob, CancelStopsWorkThatChecksAndFinishedStillComes) {
    BackgroundJob job([](JobControl& control) {
        while (!control.IsCancelled()) {
            QThread::yieldCurrentThread();
        }
    });
    QSignalSpy finished(&job, &BackgroundJob::finished);
    job.Start();
    // May come before the work has begun. The request must last until the work looks, or its loop
    // would go on and the wait below would run out.
    job.Cancel();
    EXPECT_TRUE(finished.wait(10'000));
}

TEST(BackgroundJob, DestroyingARunningJobCancelsAndWaitsForItsWork) {
    // Outlives the job in the block below, and is atomic because the work's thread sets it.
    std::atomic<bool> returned = false;
    {
        BackgroundJob job([&returned](JobControl& control) {
            while (!control.IsCancelled()) {
                QThread::yieldCurrentThread();
            }
            returned = true;
        });
        // The block ends right after this, and the job is destroyed with its work begun or about
        // to begin. The flag checked afterwards shows that the destructor waited for the work to
        // return.
        job.Start();
    }
    EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace kelma

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The signal spies' waits need an event loop, and so an application object that lives as long
    // as the tests run. GoogleTest comes first and takes its own options out of `argv`.
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
