// What goes out, on its own (no record-zone engine): an edit here marks its
// datasets and their touch times only while sync runs for the open database
// and the write is the coach's, and a taken touch time comes back only when
// no newer edit recorded one.

#include "sync/engine/outgoing_changes.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/async/files_queue.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/state/sync_state_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace outgoing_changes_test {

using namespace qvl;
using namespace qvl::test;

// Drives an OutgoingChanges over a real SavedState and settings file in a temporary folder, with a
// clock that moves only by hand. An edit goes in through noteLocalChange, marks the dirty set and
// the touch times SavedState holds, and asks for a diff through the context's callback, which is
// recorded here as a number of seconds. The hooks answer from fields or count their calls, so a
// test steers them without an engine. Later members are built from earlier ones, so their order of
// declaration matters.
class OutgoingChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        context.setOnDiffWanted([this](double seconds) { diffsWanted.push_back(seconds); });
        OutgoingChanges::Hooks hooks;
        hooks.runLocalDiff = [this]() -> Task<void> {
            ++localDiffs;
            co_return;
        };
        hooks.diffDataset = [](SyncDataset, bool) -> Task<qint64> { co_return 0; };
        hooks.saveFileBeforeSending = [this] {
            ++fileSaves;
            return true;
        };
        hooks.updateStatus = [] {};
        // Reads the field at each call, so a test can change the answer between two edits.
        hooks.runsForOpenDatabase = [this] { return runs; };
        outgoing.setHooks(std::move(hooks));
    }
    void TearDown() override
    {
        // Tasks end before the wait, so that they add no work once the queue is found idle; the
        // members and the temporary folder go only after this.
        context.endTasks();
        syncFilesQueue().waitUntilIdle();
    }

    // The touch times as the settings hold them.
    std::map<SyncDataset, QDateTime> storedTouchTimes()
    {
        // A second SavedState has none of the first one's values in memory, so what it returns
        // came through the settings.
        SavedState again(context, files, defaults);
        again.loadSettings();
        return again.touchedAt();
    }

    QTemporaryDir dir;
    ManualScheduler scheduler;
    QObject life;
    EngineContext context{scheduler, &life};
    SyncStateFiles files{syncFilesQueue(), dir.filePath(QStringLiteral("root"))};
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    SavedState saved{context, files, defaults};
    OutgoingChanges outgoing{context, saved};
    std::vector<double> diffsWanted;
    int localDiffs = 0;
    int fileSaves = 0;
    bool runs = true;
};

TEST_F(OutgoingChangesTest, AnEditCountsOnlyWhileSyncRunsForTheOpenDatabaseAndTheCoachMadeIt)
{
    struct Case {
        const char* name;
        bool runs;
        int writingDepth;
        std::set<SyncDataset> datasets;
        bool counts;
    };
    const Case cases[] = {
        {"the coach's edit", true, 0, {SyncDataset::teams, SyncDataset::meets}, true},
        {"sync does not run for the open database", false, 0, {SyncDataset::teams}, false},
        {"the engine's own write", true, 1, {SyncDataset::teams}, false},
        {"no dataset", true, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture: without this the marks and the stored times of the first
        // case would still be there for the next.
        saved.touchedAt().clear();
        saved.persistTouchedAt();
        outgoing.dirty().clear();
        diffsWanted.clear();
        runs = c.runs;
        context.writingDepth() = c.writingDepth;
        outgoing.noteLocalChange(c.datasets);
        if (!c.counts) {
            EXPECT_TRUE(outgoing.dirty().empty());
            EXPECT_TRUE(saved.touchedAt().empty());
            EXPECT_TRUE(diffsWanted.empty());
            continue;
        }
        const QDateTime now = scheduler.currentDateTime();
        EXPECT_EQ(outgoing.dirty(), c.datasets);
        // The clock has not moved since the edit, so both datasets carry the same time. The two
        // names are fixed here, so another case that counts needs the same datasets.
        EXPECT_EQ(saved.touchedAt(), (std::map<SyncDataset, QDateTime>{{SyncDataset::teams, now},
                                                                        {SyncDataset::meets, now}}));
        EXPECT_EQ(storedTouchTimes(), saved.touchedAt());
        // One request for both datasets, not one for each.
        EXPECT_EQ(diffsWanted, std::vector<double>{1.5});
    }
    context.writingDepth() = 0;
}

TEST_F(OutgoingChangesTest, ATakenTouchTimeComesBackUnlessANewerEditRecordedOne)
{
    // A minute older than the clock, so the last check can tell which of the two times stayed.
    const QDateTime taken = scheduler.currentDateTime().addSecs(-60);
    outgoing.restoreTouch(std::nullopt, SyncDataset::teams);
    EXPECT_TRUE(saved.touchedAt().empty());
    outgoing.restoreTouch(taken, SyncDataset::teams);
    EXPECT_EQ(saved.touchedAt().at(SyncDataset::teams), taken);
    EXPECT_EQ(storedTouchTimes().at(SyncDataset::teams), taken);
    // An edit since: its time stays.
    const QDateTime newer = scheduler.currentDateTime();
    saved.touchedAt()[SyncDataset::meets] = newer;
    outgoing.restoreTouch(taken, SyncDataset::meets);
    EXPECT_EQ(saved.touchedAt().at(SyncDataset::meets), newer);
}

TEST_F(OutgoingChangesTest, NothingIsDiffedWithoutAnEngine)
{
    outgoing.dirty() = {SyncDataset::teams};
    outgoing.scheduleDiff(0);
    EXPECT_FALSE(outgoing.diffScheduled());
    bool done = false;
    // The lambda takes pointers as parameters and captures nothing: parameters are copied into the
    // coroutine's frame, while captures would go with the lambda at the end of this statement.
    context.launch([](OutgoingChanges* out, bool* finished) -> Task<void> {
        co_await out->runLocalDiff();
        *finished = true;
    }(&outgoing, &done));
    ASSERT_TRUE(pumpUntil(scheduler, [&done] { return done; }));
    EXPECT_EQ(localDiffs, 0);
    EXPECT_EQ(fileSaves, 0) << "the file is not saved for a diff that does not run";
    EXPECT_EQ(outgoing.dirty(), std::set<SyncDataset>{SyncDataset::teams});
}

} // namespace outgoing_changes_test
