// What goes out, on its own: an edit here marks its datasets and their touch
// times only while sync runs for the open database and the write is the
// coach's, and a taken touch time comes back only when no newer edit recorded
// one; the record of a pending save is built only for the engine that is
// current, and a save that must not go is dropped from the engine that asked;
// what a send's results change here and what they tell the engine; the
// rounds under way never count below zero.

#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/engine_parts_access.h"
#include "sync/engine/fake_engine_parts.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/cloud_error.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/state/sync_state_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace outgoing_changes_test {

using namespace qvl;
using namespace qvl::test;

// Answers the payloads it holds; everything else is of no interest here.
class ItemsAdapter : public CloudSyncAdapter {
public:
    // Item key to payload. A key missing here makes currentPayload answer nullopt, which
    // recordToSend treats as an item that no longer exists.
    std::map<QString, QByteArray> items;
    // What the diff answers, and what happens while it is computed.
    std::optional<LocalDiff> diff;
    // Runs inside localDiff before its answer is returned, so whatever it changes falls between
    // the start of a diff and the moment the diff would be committed.
    std::function<void()> whileDiffing;

    SyncDataset dataset() const override { return SyncDataset::teams; }
    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries) override
    {
        if (whileDiffing)
            whileDiffing();
        co_return diff;
    }
    Task<std::optional<QByteArray>> currentPayload(QString key) override
    {
        const auto it = items.find(key);
        co_return it == items.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    }
    // Drops the records and hands the ledger back unchanged; an outcome without it would carry an
    // empty ledger.
    Task<ApplyOutcome> apply(std::vector<IncomingRecord>, std::vector<QString>, SyncLedger ledger,
                             SyncApplyOptions) override
    {
        ApplyOutcome outcome;
        outcome.ledger = std::move(ledger);
        co_return outcome;
    }
    qint64 reapplyLedger(const std::set<QString>&, const SyncLedger&, bool) override { return 0; }
    bool restore(const QByteArray&) override { return false; }
    bool samePayload(const QByteArray& a, const QByteArray& b) override { return a == b; }
    std::optional<QString> title(const QByteArray& payload) override { return QString::fromUtf8(payload); }
    bool isPristine(const QByteArray&) override { return false; }
    QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray&) override { return payload; }
};

// The record-zone engines here only hold pending changes; nothing is sent.
class IdleDelegate : public ZoneSyncDelegate {
public:
    // The engines need a delegate to be built, and this one lives as a fixture member because both
    // of them are given it by reference.
    Task<void> handleEvent(ZoneSyncEvent, ZoneSyncEngine&) override { co_return; }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange>,
                                                                 ZoneSyncEngine&) override
    {
        co_return std::nullopt;
    }
};

class OutgoingChangesTest : public ::testing::Test {
protected:
    // The steps around the diff and the sends, recorded; the diff and the
    // rest of the part are its own.
    struct Steps : OutgoingChanges::Steps {
        // Only stores the reference. The fixture is still being constructed when this runs, so
        // nothing of it may be read here.
        explicit Steps(OutgoingChangesTest& test) : test(test) {}
        // Leads straight back into the part's own method, so a test that calls noteLocalChange
        // sees the real effect.
        void noteLocalChange(const std::set<SyncDataset>& datasets) override
        {
            test.outgoing.noteLocalChangeHere(datasets);
        }
        // Counted and not carried out. A test that wants the real run calls runLocalDiffHere, and
        // one that wants a single dataset calls diffDataset.
        Task<void> runLocalDiff() override
        {
            ++test.localDiffs;
            co_return;
        }
        // Passes on to the real diff, so its checks, its ledger changes and its pending changes
        // are the ones tested.
        Task<qint64> diffDataset(SyncDataset dataset, bool firstMerge) override
        {
            return test.outgoing.diffDatasetHere(dataset, firstMerge);
        }
        void refreshSyncedFileDate() override {}
        // Always answers that the file was saved, so a send is not stopped by this step; the count
        // shows whether it was asked at all.
        bool saveFileBeforeSending() override
        {
            ++test.fileSaves;
            return true;
        }
        // Keeps the delay in seconds and starts no timer. No diff therefore runs on its own, and a
        // test can compare the whole list of delays asked for.
        void scheduleDiff(double seconds) override { test.diffsWanted.push_back(seconds); }
        OutgoingChangesTest& test;
    };
    // The ledgers and generations the diff and the sends read and move on.
    struct Incoming : IncomingForOutgoing {
        explicit Incoming(OutgoingChangesTest& test) : test(test) {}
        // Answers a copy, empty for a dataset without a ledger, and does not create one. Tests
        // that check whether a ledger was written at all rely on that.
        SyncLedger ledger(SyncDataset dataset) const override
        {
            const auto it = test.saved.ledgers().find(dataset);
            return it == test.saved.ledgers().end() ? SyncLedger() : it->second;
        }
        // A dataset not seen before starts at 0 here. The diff test raises this number while a
        // diff is computed, and the diff must then not be committed.
        qint64 generation(SyncDataset dataset) const override { return test.generations[dataset]; }
        void noteWrittenHere(SyncDataset dataset) override { ++test.generations[dataset]; }
        void noteDatasetChanged(SyncDataset dataset) override { test.datasetsChanged.push_back(dataset); }
        void forgetSystemFields(SyncDataset, const QString&) override {}
        Task<void> applyArriving(std::vector<IncomingRecord>, std::vector<QString>, std::map<QString, ParkedRecord>,
                         SyncDataset) override
        {
            co_return;
        }
        OutgoingChangesTest& test;
    };
    struct Outcomes : SendOutcomes {
        explicit Outcomes(OutgoingChangesTest& test) : test(test) {}
        // Knows just the two engines of the fixture. Any other serial gives nullptr, which is how
        // an engine long gone looks to the code that asks.
        ZoneSyncEngine* engineWithSerial(quint64 serial) const override
        {
            for (ZoneSyncEngine* engine : {&test.oldEngine, &test.currentEngine}) {
                if (engine->serial() == serial)
                    return engine;
            }
            return nullptr;
        }
        void noteAccountGone() override {}
        void setWaitingForSignIn(bool) override {}
        void pauseSendsForServerSetup(bool) override {}
        bool sendsPaused() const override { return false; }
        Task<bool> fetchWith(quint64) override { co_return true; }
        // Together with the count below it tells the two ends of a send apart: a round that met no
        // network raises this one and leaves the other alone.
        void noteCloudUnreachable() override { ++test.unreachable; }
        void sendsWentThrough() override { ++test.wentThrough; }
        OutgoingChangesTest& test;
    };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.version = QStringLiteral("9.1 (77) Mac");
        outgoing.standIn(steps);
        saved.standIn(saves);
    }
    void TearDown() override
    {
        // Tasks are ended before the wait, so that they do not queue more file work after the
        // queue has run empty. The wait itself keeps file work from running on while the temporary
        // folder is removed with the fixture.
        context.endTasks();
        syncFilesQueue().waitUntilIdle();
    }

    // The touch times as the settings hold them.
    std::map<SyncDataset, QDateTime> storedTouchTimes()
    {
        // A second SavedState over the same settings starts without the first one's memory, so
        // what it answers was really written and not merely remembered.
        SavedState again(context, files, defaults);
        again.loadSettings();
        return again.touchedAt();
    }

    // Declared first and so destroyed last: the state files, the settings and the folder backend
    // all have their paths inside it.
    QTemporaryDir dir;
    ManualScheduler scheduler;
    QObject life;
    RecordingHost host;
    CountingSaves saves;
    RecordingKept kept;
    // Holds the address of life and a reference to the host, so both must be declared above it.
    EngineContext context{scheduler, &life, host};
    SyncStateFiles files{syncFilesQueue(), dir.filePath(QStringLiteral("root"))};
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    SavedState saved{context, files, defaults};
    Incoming incomingLedgers{*this};
    Outcomes outcomes{*this};
    // Everything passed here is declared earlier. The steps are the exception: they are declared
    // after this part and reach it through standIn in SetUp.
    OutgoingChanges outgoing{context, saved, files, incomingLedgers, PartLink<KeptForOutgoing>(kept), outcomes};
    Steps steps{*this};
    // Delays in seconds, in the order they were asked for. Tests with several cases clear the list
    // between them, because they compare all of it.
    std::vector<double> diffsWanted;
    int localDiffs = 0;
    int fileSaves = 0;
    std::vector<SyncDataset> datasetsChanged;
    int unreachable = 0;
    int wentThrough = 0;
    // Counts writes into each dataset, made through noteWrittenHere or raised directly by a test.
    mutable std::map<SyncDataset, qint64> generations;

    FolderCloudDatabase backend{dir.filePath(QStringLiteral("cloud")), QStringLiteral("Production"), scheduler};
    IdleDelegate delegate;
    // Two engines over one backend, told apart by their serials. Which of them is current is
    // decided by context.setEngine and not by these names; no engine is current until a test sets
    // one.
    ZoneSyncEngine oldEngine{backend, std::nullopt, delegate, scheduler};
    ZoneSyncEngine currentEngine{backend, std::nullopt, delegate, scheduler};
};

// The record name is built by syncRecordName from dataset and key, so these ids equal the ones the
// part builds for the same item.
CloudRecordID teamID(const QString& key)
{
    return CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(SyncDataset::teams, key)};
}

PendingRecordZoneChange saveOf(const QString& key)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::save, teamID(key)};
}

PendingRecordZoneChange deleteOf(const QString& key)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::deleteRecord, teamID(key)};
}

// Pads to three digits, so 7 becomes T007 and 24 becomes T024. Order by name is then order by
// number up to 999, which the expected list of pending deletions relies on.
QString keyNumber(int n)
{
    return QStringLiteral("T%1").arg(n, 3, 10, QLatin1Char('0'));
}

// A ledger of teams T000, T001, ... as the cloud confirmed them.
SyncLedger confirmedTeams(int count)
{
    // The entries carry a hash and nothing else: no stored payload and no system fields. That is
    // enough for deletions, which are matched by key.
    SyncLedger ledger;
    for (int n = 0; n < count; ++n) {
        SyncLedgerEntry entry;
        entry.payloadHash = sha256Of(QByteArray("team ") + QByteArray::number(n));
        ledger.entries[keyNumber(n)] = entry;
    }
    return ledger;
}

// Each case starts from a cleared state, sets the host and the writing depth, and makes one call.
// An edit that counts has three effects: dirty datasets, touch times and a wanted diff. One that
// does not count has none of them.
TEST_F(OutgoingChangesTest, AnEditCountsOnlyWhileSyncRunsForTheOpenDatabaseAndTheCoachMadeIt)
{
    struct Case {
        const char* name;
        bool runs;
        int writingDepth;
        std::set<SyncDataset> datasets;
        bool counts;
    };
    // Each refused case breaks a single condition and keeps the others met, so a failure points at
    // the condition that is no longer checked.
    const Case cases[] = {
        {"the coach's edit", true, 0, {SyncDataset::teams, SyncDataset::meets}, true},
        {"sync does not run for the open database", false, 0, {SyncDataset::teams}, false},
        {"the engine's own write", true, 1, {SyncDataset::teams}, false},
        {"no dataset", true, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnginePartsTestAccess::forgetTouches(saved);
        // Writes the emptied times to the settings as well. Without it the stored times of an
        // earlier case would still be there when a later one reads them back.
        saved.persistTouchedAt();
        EnginePartsTestAccess::forgetDirty(outgoing);
        diffsWanted.clear();
        host.runs = c.runs;
        // A depth above zero means the engine itself is writing. Counting such a write as an edit
        // would send back what had just arrived.
        context.writingDepth() = c.writingDepth;
        outgoing.noteLocalChange(c.datasets);
        if (!c.counts) {
            EXPECT_TRUE(outgoing.dirty().empty());
            EXPECT_TRUE(saved.touchedAt().empty());
            EXPECT_TRUE(diffsWanted.empty());
            continue;
        }
        // The times are compared exactly, which holds only while the scheduler's clock does not
        // move between the edit and this read.
        const QDateTime now = scheduler.currentDateTime();
        EXPECT_EQ(outgoing.dirty(), c.datasets);
        // Written out for teams and meets, the datasets of the one case that counts. A further
        // counting case with other datasets would need its own expected times.
        EXPECT_EQ(saved.touchedAt(), (std::map<SyncDataset, QDateTime>{{SyncDataset::teams, now},
                                                                        {SyncDataset::meets, now}}));
        EXPECT_EQ(storedTouchTimes(), saved.touchedAt());
        // One diff is wanted for the whole edit, though it names two datasets.
        EXPECT_EQ(diffsWanted, std::vector<double>{1.5});
    }
    context.writingDepth() = 0;
}

TEST_F(OutgoingChangesTest, ATakenTouchTimeComesBackUnlessANewerEditRecordedOne)
{
    const QDateTime taken = scheduler.currentDateTime().addSecs(-60);
    // No time was taken, so there is nothing to give back, and no entry may appear for the
    // dataset.
    outgoing.restoreTouch(std::nullopt, SyncDataset::teams);
    EXPECT_TRUE(saved.touchedAt().empty());
    outgoing.restoreTouch(taken, SyncDataset::teams);
    EXPECT_EQ(saved.touchedAt().at(SyncDataset::teams), taken);
    // The restored time must reach the settings too, or it would be lost when they are next
    // loaded.
    EXPECT_EQ(storedTouchTimes().at(SyncDataset::teams), taken);
    // An edit since: its time stays.
    const QDateTime newer = scheduler.currentDateTime();
    // The newer edit is 60 seconds later than the taken time. Putting the older one back over it
    // would date the edit before it was made.
    saved.touch(SyncDataset::meets, newer);
    outgoing.restoreTouch(taken, SyncDataset::meets);
    EXPECT_EQ(saved.touchedAt().at(SyncDataset::meets), newer);
}

// No engine is set in this test, so both ways to a diff, the scheduled one and the direct one,
// have to end without doing anything.
TEST_F(OutgoingChangesTest, NothingIsDiffedWithoutAnEngine)
{
    EnginePartsTestAccess::forgetDirty(outgoing);
    outgoing.markDirty({SyncDataset::teams});
    // Calls the real scheduling and not the recording step, so diffScheduled speaks of the part's
    // own state.
    outgoing.scheduleDiffHere(0);
    EXPECT_FALSE(outgoing.diffScheduled());
    bool done = false;
    // The pointers are passed as parameters because a coroutine copies its parameters into its
    // frame. Captures would stay in the lambda object, a temporary that is gone before the task
    // has to be finished.
    context.launch([](OutgoingChanges* out, bool* finished) -> Task<void> {
        co_await out->runLocalDiffHere();
        *finished = true;
    }(&outgoing, &done));
    ASSERT_TRUE(pumpUntil(scheduler, [&done] { return done; }));
    EXPECT_EQ(localDiffs, 0);
    EXPECT_EQ(fileSaves, 0) << "the file is not saved for a diff that does not run";
    // The mark must outlast the run that did nothing; otherwise the edit would be forgotten by the
    // time an engine is there.
    EXPECT_EQ(outgoing.dirty(), std::set<SyncDataset>{SyncDataset::teams});
}

// Computing a diff can suspend, and the engine or the dataset may change before it is finished.
// Each case makes one such change from whileDiffing and then looks at the ledger, the engines, the
// dirty marks and the touch time.
TEST_F(OutgoingChangesTest, ADiffCommitsOnlyWhenNothingChangedUnderneathIt)
{
    enum class Meanwhile { nothing, engineReplaced, engineWroteIntoTheDataset };
    struct Case {
        const char* name;
        Meanwhile meanwhile;
    };
    const Case cases[] = {
        {"nothing happened meanwhile", Meanwhile::nothing},
        {"another engine is current", Meanwhile::engineReplaced},
        {"the engine wrote into the dataset", Meanwhile::engineWroteIntoTheDataset},
    };
    // Lies 20 seconds back, so a pending time equal to it can only come from the recorded touch
    // and not from the clock at the moment of the diff.
    const QDateTime touched = scheduler.currentDateTime().addSecs(-20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = std::make_shared<ItemsAdapter>();
        adapter->diff = LocalDiff{};
        adapter->diff->changed[QStringLiteral("K")] = "team K";
        adapter->diff->localCount = 1;
        // Holds the case by reference, which is fine because runTask finishes the diff within the
        // same turn of the loop.
        adapter->whileDiffing = [this, &c] {
            if (c.meanwhile == Meanwhile::engineReplaced)
                context.setEngine(&oldEngine);
            else if (c.meanwhile == Meanwhile::engineWroteIntoTheDataset)
                ++generations[SyncDataset::teams];
        };
        context.adapters()[SyncDataset::teams] = adapter;
        context.setEngine(&currentEngine);
        // Emptied for each case, so that finding a ledger for teams later proves that this very
        // diff wrote it.
        EnginePartsTestAccess::ledgersToSetUp(saved).clear();
        EnginePartsTestAccess::forgetTouches(saved);
        saved.touch(SyncDataset::teams, touched);
        EnginePartsTestAccess::forgetDirty(outgoing);
        diffsWanted.clear();
        // The first case leaves a save of K on the current engine. Left there, it would look like
        // something the next case had queued.
        for (ZoneSyncEngine* engine : {&oldEngine, &currentEngine}) {
            const QList<PendingRecordZoneChange> pending = engine->pendingRecordZoneChanges();
            engine->removePendingRecordZoneChanges(pending);
        }

        // The answer is the number of saves the diff queued: 1 for the single changed item, 0 when
        // the diff is given up.
        const qint64 saves = runTask(scheduler, outgoing.diffDataset(SyncDataset::teams, false));
        // Holds in the replaced case too, where this engine has become the current one: a diff
        // begun for one engine must not be handed to another.
        EXPECT_TRUE(oldEngine.pendingRecordZoneChanges().isEmpty());
        if (c.meanwhile == Meanwhile::nothing) {
            EXPECT_EQ(saves, 1);
            EXPECT_EQ(currentEngine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{saveOf(QStringLiteral("K"))});
            ASSERT_TRUE(saved.ledgers().contains(SyncDataset::teams));
            EXPECT_EQ(saved.ledgers().at(SyncDataset::teams).pendingSince.at(QStringLiteral("K")), touched)
                << "the edit goes with the time it was made";
            // The diff takes the touch time with it. Left behind, it would date a later change
            // with the time of this edit.
            EXPECT_TRUE(saved.touchedAt().empty());
            continue;
        }
        // Nothing of the diff reaches the ledger or any engine.
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(currentEngine.pendingRecordZoneChanges().isEmpty());
        EXPECT_FALSE(saved.ledgers().contains(SyncDataset::teams));
        if (c.meanwhile == Meanwhile::engineWroteIntoTheDataset) {
            // Done again soon, with the edit's time kept for it.
            EXPECT_EQ(outgoing.dirty(), std::set<SyncDataset>{SyncDataset::teams});
            EXPECT_EQ(diffsWanted, std::vector<double>{0.3});
            // The diff had already taken the time, so it has to be put back when the result is
            // thrown away, or the next diff would not know when the edit was made.
            EXPECT_EQ(saved.touchedAt().at(SyncDataset::teams), touched);
        } else {
            // With another engine current the diff just ends: it neither marks the dataset again
            // nor asks for another run.
            EXPECT_TRUE(outgoing.dirty().empty());
            EXPECT_TRUE(diffsWanted.empty());
        }
    }
}

// Runs the whole diff and not just the rule, to see that held deletions reach neither the ledger
// nor the engine, while the others reach both.
TEST_F(OutgoingChangesTest, ADiffHoldsLargeOrDoubtfulDeletionsBackThroughItsHook)
{
    struct Case {
        const char* name;
        int ledgerCount;
        int deletedCount;
        qint64 localCount;
        std::optional<HeldDeletionReason> holdOnce;
        bool suspect;
        bool firstMerge;
        std::optional<HeldDeletionReason> held; // none: the deletions go
    };
    using Reason = HeldDeletionReason;
    // Three of five are more than half of the ledger (2 * 3 = 6 > 5) and wait; three of six are
    // exactly half and go. From 25 on the share no longer matters: 25 of 100 wait and 24 go. A
    // single deletion goes even when it empties the dataset, two that empty it wait. While joining
    // none counts as new, so there is nothing to hold.
    const Case cases[] = {
        {"one of ten", 10, 1, 9, std::nullopt, false, false, std::nullopt},
        {"the only one left", 10, 1, 0, std::nullopt, false, false, std::nullopt},
        {"two, and nothing left here", 10, 2, 0, std::nullopt, false, false, Reason::many},
        {"three of five", 5, 3, 2, std::nullopt, false, false, Reason::many},
        {"three of six", 6, 3, 3, std::nullopt, false, false, std::nullopt},
        {"24 of 100", 100, 24, 76, std::nullopt, false, false, std::nullopt},
        {"25 of 100", 100, 25, 75, std::nullopt, false, false, Reason::many},
        {"one, once held for an unreadable map", 10, 1, 9, Reason::unreadable, false, false, Reason::unreadable},
        {"one, the dataset suspect", 10, 1, 9, std::nullopt, true, false, Reason::unreadable},
        {"25 of 100 while joining", 100, 25, 75, std::nullopt, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = std::make_shared<ItemsAdapter>();
        adapter->diff = LocalDiff{};
        // The keys run from T000 and so are all in the ledger set up below. A deletion of a key
        // the ledger does not know would not be counted.
        for (int n = 0; n < c.deletedCount; ++n)
            adapter->diff->deleted.insert(keyNumber(n));
        adapter->diff->localCount = c.localCount;
        context.adapters()[SyncDataset::teams] = adapter;
        context.setEngine(&currentEngine);
        const QList<PendingRecordZoneChange> pending = currentEngine.pendingRecordZoneChanges();
        currentEngine.removePendingRecordZoneChanges(pending);
        EnginePartsTestAccess::ledgersToSetUp(saved) = {{SyncDataset::teams, confirmedTeams(c.ledgerCount)}};
        // Both kinds of mark are cleared first, since a mark from an earlier case would hold back
        // the deletions of the next.
        EnginePartsTestAccess::metaToSetUp(saved).holdOnce.clear();
        if (c.holdOnce)
            EnginePartsTestAccess::metaToSetUp(saved).holdOnce[SyncDataset::teams] = *c.holdOnce;
        EnginePartsTestAccess::metaToSetUp(saved).suspect.clear();
        if (c.suspect)
            EnginePartsTestAccess::metaToSetUp(saved).suspect.insert(SyncDataset::teams);
        kept.held.clear();
        kept.withdrawn.clear();

        (void)runTask(scheduler, outgoing.diffDataset(SyncDataset::teams, c.firstMerge));
        const SyncLedger& ledger = saved.ledgers().at(SyncDataset::teams);
        if (c.held) {
            // Asserted and not just expected, because the next lines read the first element.
            ASSERT_EQ(kept.held.size(), 1u);
            EXPECT_EQ(kept.held[0].reason, *c.held);
            EXPECT_EQ(kept.held[0].keys.size(), std::size_t(c.deletedCount));
            EXPECT_TRUE(kept.withdrawn.empty()) << "the question stays";
            EXPECT_TRUE(ledger.deleting.empty());
            EXPECT_TRUE(currentEngine.pendingRecordZoneChanges().isEmpty());
            continue;
        }
        EXPECT_TRUE(kept.held.empty());
        // The withdrawal is told even though no question was open: the diff does not check for one
        // first.
        EXPECT_EQ(kept.withdrawn, std::vector<SyncDataset>{SyncDataset::teams}) << "an earlier question goes";
        if (c.firstMerge) {
            EXPECT_TRUE(ledger.deleting.empty()) << "joining never deletes";
            EXPECT_TRUE(currentEngine.pendingRecordZoneChanges().isEmpty());
            continue;
        }
        EXPECT_EQ(ledger.deleting.size(), std::size_t(c.deletedCount));
        QList<PendingRecordZoneChange> expected;
        for (int n = 0; n < c.deletedCount; ++n)
            expected << deleteOf(keyNumber(n));
        // Compares the order as well as the contents, so the deletions must be queued sorted by
        // key.
        EXPECT_EQ(currentEngine.pendingRecordZoneChanges(), expected);
    }
}

// The same two saves are pending on both engines. Each request is refused for another reason, and
// the checks show which engine lost which save.
TEST_F(OutgoingChangesTest, ASaveThatMustNotGoIsDroppedFromTheEngineThatAskedForIt)
{
    auto adapter = std::make_shared<ItemsAdapter>();
    // K has a payload and L has none, so L stands for an item deleted here after its save was
    // queued.
    adapter->items[QStringLiteral("K")] = "team";
    context.adapters()[SyncDataset::teams] = adapter;
    context.setEngine(&currentEngine);
    for (ZoneSyncEngine* engine : {&oldEngine, &currentEngine})
        engine->addPendingRecordZoneChanges({saveOf(QStringLiteral("K")), saveOf(QStringLiteral("L"))});
    const auto provide = [this](const CloudRecordID& id, quint64 serial) {
        return runTask(scheduler, outgoing.recordToSend(id, serial));
    };

    // An engine replaced meanwhile: its own save goes, the current one's stays.
    EXPECT_FALSE(provide(teamID(QStringLiteral("K")), oldEngine.serial()));
    EXPECT_FALSE(oldEngine.pendingRecordZoneChanges().contains(saveOf(QStringLiteral("K"))));
    EXPECT_TRUE(currentEngine.pendingRecordZoneChanges().contains(saveOf(QStringLiteral("K"))));
    // An engine long gone: nothing to drop it from, nothing sent.
    EXPECT_FALSE(provide(teamID(QStringLiteral("K")), currentEngine.serial() + 1000));
    EXPECT_TRUE(currentEngine.pendingRecordZoneChanges().contains(saveOf(QStringLiteral("K"))));
    // The item is gone here: the save goes.
    EXPECT_FALSE(provide(teamID(QStringLiteral("L")), currentEngine.serial()));
    EXPECT_FALSE(currentEngine.pendingRecordZoneChanges().contains(saveOf(QStringLiteral("L"))));
    // Payloads are remembered only for records that were really handed out; none of the refusals
    // so far may leave one behind.
    EXPECT_TRUE(EnginePartsTestAccess::sentPayloads(outgoing).empty());

    // Where the cloud wins the save goes, and the dataset is looked at again.
    EnginePartsTestAccess::metaToSetUp(saved).firstMergeDone = true;
    // K still has its payload and its engine is current, so this mark is all that stops the save.
    // It is tested last because it takes away K's pending save, which the checks above need.
    EnginePartsTestAccess::metaToSetUp(saved).iCloudWins = {SyncDataset::teams};
    EXPECT_FALSE(provide(teamID(QStringLiteral("K")), currentEngine.serial()));
    EXPECT_FALSE(currentEngine.pendingRecordZoneChanges().contains(saveOf(QStringLiteral("K"))));
    EXPECT_EQ(outgoing.dirty(), std::set<SyncDataset>{SyncDataset::teams});
    // The full list, with one entry: the earlier refusals asked for no diff, only this one did.
    EXPECT_EQ(diffsWanted, std::vector<double>{2.0});
}

TEST_F(OutgoingChangesTest, ARecordSentNamesThisVersionAndTheChangeItReplaces)
{
    auto adapter = std::make_shared<ItemsAdapter>();
    adapter->items[QStringLiteral("K")] = "team";
    context.adapters()[SyncDataset::teams] = adapter;
    context.setEngine(&currentEngine);
    const QString name = syncRecordName(SyncDataset::teams, QStringLiteral("K"));
    // Kept under the record name, not the item key; the look-ups below use the same name.
    outgoing.noteReplacedTag(name, QStringLiteral("tag-7"));

    const auto record = runTask(scheduler, outgoing.recordToSend(teamID(QStringLiteral("K")), currentEngine.serial()));
    ASSERT_TRUE(record);
    EXPECT_EQ(fileSaves, 1) << "the file is saved before anything of it is sent";
    EXPECT_EQ(coachItemReplacedTag(*record), QStringLiteral("tag-7"));
    // Only the start is compared, because the field may go on after the version.
    const QString writtenBy = std::get<QString>(*record->field(QStringLiteral("writtenBy")));
    EXPECT_TRUE(writtenBy.startsWith(QStringLiteral("9.1 (77) Mac"))) << writtenBy.toStdString();
    // Reads the record back through the function for arriving records, so writing and reading are
    // checked against each other.
    const auto read = incomingRecord(*record, QStringLiteral("K"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->payload, QByteArray("team"));
    ASSERT_TRUE(EnginePartsTestAccess::sentPayloads(outgoing).contains(name));
    // The payload is kept so that the confirmation can be entered in the ledger as it was sent,
    // even if the item changes here in the meantime.
    EXPECT_EQ(EnginePartsTestAccess::sentPayloads(outgoing).at(name).payload, QByteArray("team"));
    // The replaced change is named until the save is confirmed.
    EXPECT_TRUE(outgoing.replacedTags().contains(name));
}

TEST_F(OutgoingChangesTest, ASendsResultsUpdateTheLedgerAndTellTheEngine)
{
    // The adapter holds no items, so the hash found in the ledger afterwards can only come from
    // the remembered payload.
    context.adapters()[SyncDataset::teams] = std::make_shared<ItemsAdapter>();
    context.setEngine(&currentEngine);
    const QString saveName = syncRecordName(SyncDataset::teams, QStringLiteral("K"));
    const QDateTime edited = scheduler.currentDateTime().addSecs(-30);
    // Stands for a send under way: the payload that went out and the time of its edit, 30 seconds
    // ago. That time has to end up as modifiedAt, not the time of the confirmation.
    EnginePartsTestAccess::rememberSent(outgoing, saveName, SentPayload{"team", edited, std::nullopt});
    outgoing.noteReplacedTag(saveName, QStringLiteral("tag-7"));
    EnginePartsTestAccess::holdBack(outgoing, saveName, QStringLiteral("held"));
    // Both results need something to settle: D is being deleted and K has a pending edit. Each
    // must be gone from these maps afterwards.
    SyncLedger& ledger = EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::teams];
    ledger.deleting[QStringLiteral("D")] = edited;
    ledger.pendingSince[QStringLiteral("K")] = edited;

    ZoneSyncEvent event;
    event.kind = ZoneSyncEvent::Kind::sentRecordZoneChanges;
    event.savedRecords = {CloudRecord(teamID(QStringLiteral("K")), QStringLiteral("CoachItem"))};
    event.deletedRecordIDs = {teamID(QStringLiteral("D"))};
    int conflictReads = 0;
    // Called only when saves were refused with a conflict; the counter shows that a round without
    // one skips this reading altogether.
    const auto readConflicts = [&conflictReads](const QList<CloudRecord>&) {
        ++conflictReads;
        return std::map<SyncDataset, ArrivingBatch>{};
    };
    EXPECT_FALSE(runTask(scheduler, outgoing.handleSentChanges(event, readConflicts)));
    EXPECT_EQ(conflictReads, 0) << "no save was refused";

    // What the sends kept of the confirmed save is gone with it.
    EXPECT_TRUE(EnginePartsTestAccess::sentPayloads(outgoing).empty());
    EXPECT_TRUE(outgoing.replacedTags().empty()) << "the replaced version is named once";
    EXPECT_TRUE(outgoing.heldBack().empty());
    const SyncLedger& after = saved.ledgers().at(SyncDataset::teams);
    ASSERT_TRUE(after.entries.contains(QStringLiteral("K")));
    EXPECT_EQ(after.entries.at(QStringLiteral("K")).payloadHash, sha256Of(QByteArray("team")));
    EXPECT_EQ(after.entries.at(QStringLiteral("K")).modifiedAt, edited);
    // No edit newer than the sent one is recorded, so nothing remains pending for K.
    EXPECT_FALSE(after.pendingSince.contains(QStringLiteral("K")));
    // The confirmed deletion is remembered, and its dataset looked at again.
    EXPECT_FALSE(after.deleting.contains(QStringLiteral("D")));
    EXPECT_TRUE(after.deleted.contains(QStringLiteral("D")));
    EXPECT_EQ(outgoing.dirty(), std::set<SyncDataset>{SyncDataset::teams});
    EXPECT_EQ(diffsWanted, std::vector<double>{0.5});
    // One save and one deletion in the same dataset give two requests and two notices; they are
    // not merged by dataset.
    EXPECT_EQ(saves.requests, 2);
    EXPECT_EQ(datasetsChanged, (std::vector<SyncDataset>{SyncDataset::teams, SyncDataset::teams}));
    // Counted once for the round, not once for each change in it.
    EXPECT_EQ(wentThrough, 1);
    EXPECT_EQ(unreachable, 0);

    // A save that could not reach the backend: nothing went through.
    ZoneSyncEvent failed;
    failed.kind = ZoneSyncEvent::Kind::sentRecordZoneChanges;
    failed.failedRecordSaves = {{CloudRecord(teamID(QStringLiteral("L")), QStringLiteral("CoachItem")),
                                 CloudError(CloudErrorCode::networkUnavailable, QStringLiteral("offline"))}};
    EXPECT_FALSE(runTask(scheduler, outgoing.handleSentChanges(failed, readConflicts)));
    EXPECT_EQ(unreachable, 1);
    // Still the 1 from the first round: a round whose only result is a network failure adds
    // nothing.
    EXPECT_EQ(wentThrough, 1);
}

TEST_F(OutgoingChangesTest, RoundsUnderWayNeverCountBelowZero)
{
    // An end whose start was counted for an engine since replaced (the
    // counts were cleared) must not hide the next round.
    outgoing.fetchEnded();
    outgoing.sendEnded();
    EXPECT_EQ(outgoing.fetching(), 0);
    EXPECT_EQ(outgoing.sending(), 0);
    outgoing.fetchStarted();
    outgoing.sendStarted();
    // Two sends may be under way together, so one end leaves one running. A plain flag would
    // already say that nothing is being sent.
    outgoing.sendStarted();
    EXPECT_EQ(outgoing.fetching(), 1);
    EXPECT_EQ(outgoing.sending(), 2);
    outgoing.sendEnded();
    outgoing.fetchEnded();
    EXPECT_EQ(outgoing.fetching(), 0);
    EXPECT_EQ(outgoing.sending(), 1);
}

} // namespace outgoing_changes_test
