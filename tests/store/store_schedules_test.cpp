// The two schedules the store joins: when the open database is written in
// the background, and when it gets an automatic backup.

#include "store/backups/auto_backup_schedule.h"
#include "store/writes/autosave_schedule.h"

#include "common/manual_scheduler.h"

#include <QList>

#include <gtest/gtest.h>

namespace qvl {
namespace store_schedules_test {
namespace {

struct RecordingTarget final : AutosaveSchedule::Target {
    test::ManualScheduler& clock;
    QList<qint64> dueAt;
    explicit RecordingTarget(test::ManualScheduler& c) : clock(c) {}
    void autosaveDue() override { dueAt.append(clock.now().count()); }
};

class AutosaveScheduleTest : public ::testing::Test {
protected:
    AutosaveScheduleTest()
    {
        timings.autosaveMs = 3000;
        timings.autosaveLongestWaitMs = 10000;
        timings.saveRetryMs = 30000;
        schedule.setTimings(timings);
        schedule.setScheduler(&clock);
    }

    test::ManualScheduler clock;
    RecordingTarget target{clock};
    AutosaveSchedule schedule{target};
    StoreTimings timings;
};

// Edits every two seconds never leave the quiet wait: the write still comes
// due the longest wait after the first edit not yet handed to one, and the
// longest wait starts again with the next edit after that.
TEST_F(AutosaveScheduleTest, SteadyEditsComeDueWithinTheLongestWaitOfTheFirst)
{
    qsizetype written = 0;
    for (int t = 0; t < 24000; t += 2000) {
        schedule.editMade();
        clock.advance(2000);
        // Each write that came due takes every edit made so far.
        for (; written < target.dueAt.size(); ++written) {
            ASSERT_TRUE(schedule.beginWrite());
            schedule.endWrite();
        }
    }
    // Due at 10 s (the first edit at 0), then 10 s after the first edit
    // that followed that write (at 10 s), while the quiet wait never ended.
    ASSERT_EQ(target.dueAt.size(), 2);
    EXPECT_EQ(target.dueAt[0], 10000);
    EXPECT_EQ(target.dueAt[1], 20000);
    // Once the edits stop, the quiet wait after the last.
    clock.advance(20000);
    ASSERT_EQ(target.dueAt.size(), 3);
    EXPECT_EQ(target.dueAt[2], 22000 + 3000);
}

TEST_F(AutosaveScheduleTest, ALoneEditComesDueAfterTheQuietWaitAndALongerQuietWaitKeepsItsLength)
{
    schedule.editMade();
    EXPECT_TRUE(schedule.isScheduled());
    clock.advance(2999);
    EXPECT_TRUE(target.dueAt.isEmpty());
    clock.advance(1);
    EXPECT_EQ(target.dueAt, QList<qint64>{3000});
    EXPECT_FALSE(schedule.isScheduled());

    // A quiet wait set longer than the longest wait is not cut below its
    // own length.
    timings.autosaveMs = 20000;
    schedule.setTimings(timings);
    schedule.handedToWrite();
    schedule.editMade();
    clock.advance(19999);
    EXPECT_EQ(target.dueAt.size(), 1);
    clock.advance(1);
    EXPECT_EQ(target.dueAt.size(), 2);

    // Stopped, nothing comes due.
    schedule.editMade();
    schedule.stop();
    clock.advance(60000);
    EXPECT_EQ(target.dueAt.size(), 2);
}

TEST_F(AutosaveScheduleTest, WhatComesDueWhileHeldIsKeptForTheHoldsEnd)
{
    EXPECT_FALSE(schedule.keepForHoldsEnd());
    EXPECT_FALSE(schedule.setHeld(true));
    EXPECT_TRUE(schedule.isHeld());
    // Holding again changes nothing; ending a hold nothing came due in has
    // nothing to run.
    EXPECT_FALSE(schedule.setHeld(true));
    EXPECT_FALSE(schedule.setHeld(false));

    EXPECT_FALSE(schedule.setHeld(true));
    EXPECT_TRUE(schedule.keepForHoldsEnd());
    EXPECT_TRUE(schedule.keepForHoldsEnd());
    EXPECT_TRUE(schedule.setHeld(false));
    // Run once, not again at the next hold's end.
    EXPECT_FALSE(schedule.setHeld(true));
    EXPECT_FALSE(schedule.setHeld(false));
}

TEST_F(AutosaveScheduleTest, OneWriteAtATimeAndAFailedSaveIsTriedAgain)
{
    EXPECT_TRUE(schedule.beginWrite());
    EXPECT_TRUE(schedule.isWriteInFlight());
    EXPECT_FALSE(schedule.beginWrite());
    EXPECT_FALSE(schedule.beginWrite());
    schedule.endWrite();
    EXPECT_FALSE(schedule.isWriteInFlight());
    // The two asked for meanwhile are one write.
    EXPECT_TRUE(schedule.takePending());
    EXPECT_FALSE(schedule.takePending());

    schedule.retryLater();
    EXPECT_TRUE(schedule.isRetryScheduled());
    clock.advance(29999);
    EXPECT_TRUE(target.dueAt.isEmpty());
    clock.advance(1);
    EXPECT_EQ(target.dueAt, QList<qint64>{30000});
    schedule.retryLater();
    schedule.stopRetrying();
    clock.advance(60000);
    EXPECT_EQ(target.dueAt.size(), 1);
}

struct BackupTarget final : AutoBackupSchedule::Target {
    void autoBackupDue(bool) override {}
};

TEST(AutoBackupScheduleTest, ABackupIsDueOnceARevisionChangedAndTheIntervalPassedOrWhenForced)
{
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    BackupTarget target;
    AutoBackupSchedule schedule(target, 1);
    // Never backed up: due at once, once anything changed.
    EXPECT_FALSE(schedule.isDue(false, 1, start, 10));
    EXPECT_TRUE(schedule.isDue(false, 2, start, 10));
    schedule.reset(2, start);

    struct Case {
        const char* what;
        bool force;
        quint64 revision;
        qint64 minutesLater;
        bool due;
    };
    const Case cases[] = {
        {"nothing changed", false, 2, 60, false},
        {"nothing changed, forced", true, 2, 0, false},
        {"changed, inside the interval", false, 3, 9, false},
        {"changed, the interval passed", false, 3, 10, true},
        {"changed, forced at once", true, 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(schedule.isDue(c.force, c.revision, start.addSecs(c.minutesLater * 60), 10), c.due);
    }

    // One at a time.
    schedule.begin();
    EXPECT_TRUE(schedule.isInFlight());
    EXPECT_FALSE(schedule.isDue(true, 3, start, 10));
    schedule.ended();
    EXPECT_TRUE(schedule.isDue(true, 3, start, 10));
}

TEST(AutoBackupScheduleTest, EditsMadeWhileABackupIsWrittenCountForTheNextAndFailuresAlertOncePerCause)
{
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    BackupTarget target;
    AutoBackupSchedule schedule(target, 1);

    // Taken at 5, the database at 7 when it was written: 6 and 7 are not in
    // the backup.
    schedule.written(5, 7, false, start);
    EXPECT_TRUE(schedule.isDue(true, 7, start, 10));
    // Covered: nothing the next must hold changed since.
    schedule.written(7, 8, true, start);
    EXPECT_FALSE(schedule.isDue(true, 8, start, 10));

    EXPECT_TRUE(schedule.failed(QStringLiteral("folder"), true));
    EXPECT_FALSE(schedule.failed(QStringLiteral("folder"), true));
    EXPECT_TRUE(schedule.failed(QStringLiteral("encode"), true));
    // A failure whose alert could not be shown is alerted the next time.
    EXPECT_FALSE(schedule.failed(QStringLiteral("zip"), false));
    EXPECT_TRUE(schedule.failed(QStringLiteral("zip"), true));
    // A success ends the run of failures: the same cause alerts again.
    schedule.written(9, 9, true, start);
    EXPECT_TRUE(schedule.failed(QStringLiteral("zip"), true));
}

} // namespace
} // namespace store_schedules_test
} // namespace qvl
