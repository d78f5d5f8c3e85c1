// What the engine keeps on disk and in the settings, on its own: a save
// writes what was marked and only while sync is on, and the settings read
// back leave out what does not read.

#include "sync/engine/saved_state.h"
#include "sync/engine/engine_parts_access.h"
#include "sync/engine/fake_engine_parts.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "sync/engine/engine_context.h"
#include "sync/state/sync_state_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace saved_state_test {

using namespace qvl;
using namespace qvl::test;

// Checks what SavedState writes, when it writes, and what it reads back, against a real folder,
// files queue and settings file. Ledgers, meta and the engine state carry marks and reach the
// folder through the queue when a save runs, while touch times and deliberate resets go through
// the settings. The host's flag decides whether sync is on. A test has to wait for the queue
// before it looks at the folder, and uses EnginePartsTestAccess to set a value or a mark without
// the other.
class SavedStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("bound"));
        // The folder is named but not created, so a test can tell from its existence alone whether
        // anything was written.
        files.setCurrentFolder(folder);
        host.on = true;
    }
    void TearDown() override
    {
        context.endTasks();
        syncFilesQueue().waitUntilIdle();
    }

    static SyncLedger ledgerWith(const QString& key)
    {
        SyncLedger ledger;
        // One deletion under a key of its own is enough to tell ledgers apart after they are
        // written and read back.
        ledger.deleting[key] = syncEpoch();
        return ledger;
    }

    QTemporaryDir dir;
    QString folder;
    ManualScheduler scheduler;
    QObject life;
    RecordingHost host;
    EngineContext context{scheduler, &life, host};
    SyncStateFiles files{syncFilesQueue(), dir.filePath(QStringLiteral("root"))};
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    SavedState saved{context, files, defaults};
};

TEST_F(SavedStateTest, ASaveWritesOnlyWhatWasMarked)
{
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::teams] = ledgerWith(QStringLiteral("t"));
    // Filled but not marked, unlike the ledger of teams: that the read finds one ledger shows that
    // the mark decides, not the content.
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::meets] = ledgerWith(QStringLiteral("m"));
    EnginePartsTestAccess::metaToSetUp(saved).zoneReady = true;
    // Sets the value without marking it, so the first save leaves it out.
    saved.setEngineState(QByteArray("engine"));
    EnginePartsTestAccess::markLedgerUnsaved(saved, SyncDataset::teams);
    EnginePartsTestAccess::setMetaUnsaved(saved, true);
    saved.saveState();
    syncFilesQueue().waitUntilIdle();
    EXPECT_TRUE(EnginePartsTestAccess::unsavedLedgers(saved).empty());
    EXPECT_FALSE(EnginePartsTestAccess::metaUnsaved(saved));
    const LoadedSyncState read = SyncStateFiles::readFolder(folder);
    EXPECT_TRUE(read.meta.zoneReady);
    ASSERT_EQ(read.ledgers.size(), 1u);
    EXPECT_TRUE(read.ledgers.at(SyncDataset::teams).deleting.contains(QStringLiteral("t")));
    EXPECT_FALSE(read.engineState) << "the engine state was not marked";

    // The same value, now marked. saveAndWait comes back with the file written, so the read needs
    // no wait for the queue.
    saved.setEngineStateUnsaved(true);
    saved.saveAndWait();
    EXPECT_EQ(SyncStateFiles::readFolder(folder).engineState, std::optional<QByteArray>("engine"));
}

TEST_F(SavedStateTest, WhileSyncIsOffASaveWritesNothingAndForgetsTheMarks)
{
    host.on = false;
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::teams] = ledgerWith(QStringLiteral("t"));
    EnginePartsTestAccess::markLedgerUnsaved(saved, SyncDataset::teams);
    EnginePartsTestAccess::setMetaUnsaved(saved, true);
    saved.setEngineStateUnsaved(true);
    // The save drops all three marks instead of keeping them for later. Were one kept, the second
    // save below, with sync on, would create the folder.
    saved.saveState();
    syncFilesQueue().waitUntilIdle();
    EXPECT_TRUE(EnginePartsTestAccess::unsavedLedgers(saved).empty());
    EXPECT_FALSE(EnginePartsTestAccess::metaUnsaved(saved));
    EXPECT_FALSE(EnginePartsTestAccess::engineStateUnsaved(saved));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Turned on again, nothing of before is written.
    host.on = true;
    saved.saveState();
    syncFilesQueue().waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(SavedStateTest, ADebouncedSaveWaitsForAnEngineAndAHoldOnceWithoutOneStaysUnsaved)
{
    // With no engine current a debounced save ends without writing, and the
    // hold-once marks change the meta only.
    EnginePartsTestAccess::setMetaUnsaved(saved, true);
    saved.startDebouncedSave();
    EXPECT_TRUE(EnginePartsTestAccess::saveWaiting(saved));
    // The save starts only when the clock is moved, and pumping then lets it end. The mark
    // outlives it, unlike a save while sync is off, which drops the marks.
    scheduler.advance(std::chrono::milliseconds(1500));
    ASSERT_TRUE(pumpUntil(scheduler, [this] { return !EnginePartsTestAccess::saveWaiting(saved); }));
    EXPECT_TRUE(EnginePartsTestAccess::metaUnsaved(saved));
    // Cleared by hand, so that a mark found afterwards could come only from setHoldOnce.
    EnginePartsTestAccess::setMetaUnsaved(saved, false);
    saved.setHoldOnce({{SyncDataset::teams, HeldDeletionReason::many}});
    EXPECT_EQ(saved.meta().holdOnce.size(), 1u);
    EXPECT_FALSE(EnginePartsTestAccess::metaUnsaved(saved));
    syncFilesQueue().waitUntilIdle();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(SavedStateTest, TheSettingsReadBackLeaveOutWhatDoesNotRead)
{
    // One entry is good. The other three fail each in its own way, by an unknown name, a value
    // that is no date and an invalid date, and none of them may cost the good one.
    QVariantMap touched;
    touched.insert(rawValue(SyncDataset::teams), syncEpoch().addDays(3));
    touched.insert(QStringLiteral("no such dataset"), syncEpoch().addDays(4));
    touched.insert(rawValue(SyncDataset::meets), QStringLiteral("not a date"));
    touched.insert(rawValue(SyncDataset::facilities), QDateTime());
    defaults.setValue(QString::fromLatin1(SavedState::touchedAtKey), touched);
    defaults.setValue(QString::fromLatin1(SavedState::deliberateResetsKey),
                      QStringList{rawValue(SyncDataset::swimResults), QStringLiteral("nope"),
                                  rawValue(SyncDataset::teams)});
    saved.loadSettings();
    EXPECT_EQ(saved.touchedAt(), (std::map<SyncDataset, QDateTime>{{SyncDataset::teams, syncEpoch().addDays(3)}}));
    EXPECT_EQ(saved.deliberateResets(), (std::set<SyncDataset>{SyncDataset::swimResults, SyncDataset::teams}));
    // The entry for meets was dropped, so its date falls back to the epoch.
    EXPECT_EQ(saved.touchDate(SyncDataset::meets), syncEpoch());

    // Written back, they read the same in a fresh piece; forgotten without a
    // reset they stay, with one they go from the settings too.
    saved.persistTouchedAt();
    saved.persistDeliberateResets();
    saved.forget(false);
    EXPECT_EQ(saved.touchedAt().size(), 1u);
    SavedState again(context, files, defaults);
    again.loadSettings();
    EXPECT_EQ(again.touchedAt(), saved.touchedAt());
    EXPECT_EQ(again.deliberateResets(), saved.deliberateResets());
    saved.forget(true);
    // Read through a fresh piece, because empty values in the old one would not show that the
    // settings were cleared as well.
    SavedState afterReset(context, files, defaults);
    afterReset.loadSettings();
    EXPECT_TRUE(afterReset.touchedAt().empty());
    EXPECT_TRUE(afterReset.deliberateResets().empty());
}

TEST_F(SavedStateTest, EveryChangeThroughItsCallIsMarkedAndSaved)
{
    // A change that finds nothing to do marks nothing.
    EXPECT_FALSE(saved.changeMetaIf([](SyncMeta& meta) { return meta.suspect.erase(SyncDataset::teams) > 0; }));
    EXPECT_FALSE(EnginePartsTestAccess::metaUnsaved(saved));

    saved.changeMeta([](SyncMeta& meta) { meta.zoneReady = true; });
    EXPECT_TRUE(EnginePartsTestAccess::metaUnsaved(saved));
    // There is no ledger of teams yet, so the lambda gets an empty one to fill. Its own result is
    // handed back: the size after the insertion, 1.
    const std::size_t added = saved.changeLedger(SyncDataset::teams, [](SyncLedger& ledger) {
        ledger.deleting[QStringLiteral("t")] = syncEpoch();
        return ledger.deleting.size();
    });
    EXPECT_EQ(added, 1u);
    // Gives back the ledger that was there before; for a dataset that had none, that is an empty
    // one.
    const SyncLedger before = saved.replaceLedger(SyncDataset::meets, ledgerWith(QStringLiteral("m")));
    EXPECT_TRUE(before.deleting.empty());
    EXPECT_EQ(EnginePartsTestAccess::unsavedLedgers(saved),
              (std::set<SyncDataset>{SyncDataset::teams, SyncDataset::meets}));
    ASSERT_NE(saved.ledger(SyncDataset::meets), nullptr);
    // Looking up a dataset without a ledger gives null, where changeLedger would make one.
    EXPECT_EQ(saved.ledger(SyncDataset::facilities), nullptr);

    // No mark was set by hand in this test, so the save finds only those the calls above made.
    saved.saveState();
    syncFilesQueue().waitUntilIdle();
    const LoadedSyncState read = SyncStateFiles::readFolder(folder);
    EXPECT_TRUE(read.meta.zoneReady);
    ASSERT_EQ(read.ledgers.size(), 2u);
    EXPECT_TRUE(read.ledgers.at(SyncDataset::teams).deleting.contains(QStringLiteral("t")));
    EXPECT_TRUE(read.ledgers.at(SyncDataset::meets).deleting.contains(QStringLiteral("m")));
}

} // namespace saved_state_test
