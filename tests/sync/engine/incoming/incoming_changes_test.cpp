// What arrives, on its own (no adapters): parked records tried again,
// records that wait for another one, the swims' removals held to the end of
// a fetch, the counts the status reads, and this computer's own saves the
// folder lost sent again (on a record-zone engine that only holds pending
// changes).

#include "sync/engine/incoming/incoming_changes.h"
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
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/state/sync_state_files.h"
#include "sync/wire/payload_packing.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace incoming_changes_test {

using namespace qvl;
using namespace qvl::test;

struct Applied {
    SyncDataset dataset;
    std::vector<QString> records;
    std::vector<QString> deletions;
    bool operator==(const Applied&) const = default;
};

void PrintTo(const Applied& applied, std::ostream* os)
{
    *os << rawValue(applied.dataset).toStdString() << " records";
    for (const QString& key : applied.records)
        *os << ' ' << key.toStdString();
    *os << " deletions";
    for (const QString& key : applied.deletions)
        *os << ' ' << key.toStdString();
}

ParkedRecord parkedVersion(const QByteArray& json, std::optional<QString> awaiting = std::nullopt)
{
    ParkedRecord parked;
    parked.compressedPayload = packSyncPayload(json);
    parked.awaiting = std::move(awaiting);
    return parked;
}

ParkedRecord parkedRemoval()
{
    ParkedRecord parked;
    parked.deleted = true;
    return parked;
}

class IncomingChangesTest : public ::testing::Test {
protected:
    // Records each dataset's batch in place of applying it.
    struct Steps : IncomingChanges::Steps {
        explicit Steps(IncomingChangesTest& test) : test(test) {}
        Task<void> applyArriving(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                         std::map<QString, ParkedRecord>, SyncDataset dataset) override
        {
            Applied step{dataset, {}, std::move(deletions)};
            for (const IncomingRecord& record : records)
                step.records.push_back(record.key);
            test.applied.push_back(std::move(step));
            co_return;
        }
        Task<void> retryParkedRecords() override { return test.incoming.retryParkedRecordsHere(); }
        void refreshParkedCount() override { ++test.parkedRefreshes; }
        IncomingChangesTest& test;
    };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        incoming.standIn(steps);
        saved.standIn(saves);
    }
    void TearDown() override
    {
        context.endTasks();
        syncFilesQueue().waitUntilIdle();
    }

    void run(Task<void> task)
    {
        bool done = false;
        context.launch([](Task<void> inner, bool* finished) -> Task<void> {
            co_await std::move(inner);
            *finished = true;
        }(std::move(task), &done));
        ASSERT_TRUE(pumpUntil(scheduler, [&done] { return done; }));
    }

    QTemporaryDir dir;
    ManualScheduler scheduler;
    QObject life;
    RecordingHost host;
    CountingSaves saves;
    RecordingOutgoing outgoing;
    RecordingKept kept;
    EngineContext context{scheduler, &life, host};
    SyncStateFiles files{syncFilesQueue(), dir.filePath(QStringLiteral("root"))};
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    SavedState saved{context, files, defaults};
    IncomingChanges incoming{context, saved, PartLink<OutgoingForIncoming>(outgoing), PartLink<KeptForIncoming>(kept)};
    Steps steps{*this};
    std::vector<Applied> applied;
    int parkedRefreshes = 0;
};

TEST_F(IncomingChangesTest, RetryingParkedRecordsHandsEachDatasetWhatStillReads)
{
    SyncLedger& teams = EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::teams];
    teams.parked[QStringLiteral("a")] = parkedVersion(R"({"name":"A"})");
    teams.parked[QStringLiteral("b")] = parkedRemoval();
    // A format this build does not read, and a payload that no longer
    // unpacks, stay parked and are not handed on.
    ParkedRecord newer = parkedVersion(R"({"name":"C"})");
    newer.format = 2;
    teams.parked[QStringLiteral("c")] = newer;
    ParkedRecord broken;
    broken.compressedPayload = QByteArray("not packed");
    teams.parked[QStringLiteral("d")] = broken;
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::meets].parked[QStringLiteral("m")] =
        parkedVersion(R"({"name":"M"})");
    // A dataset with only what cannot be tried is not handed on at all.
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::facilities].parked[QStringLiteral("f")] = newer;

    run(incoming.retryParkedRecords());
    EXPECT_EQ(applied, (std::vector<Applied>{
                           {SyncDataset::teams, {QStringLiteral("a")}, {QStringLiteral("b")}},
                           {SyncDataset::meets, {QStringLiteral("m")}, {}},
                       }));
    EXPECT_EQ(parkedRefreshes, 1);
}

TEST_F(IncomingChangesTest, RecordsWaitingForAnotherAreTriedWhenItComesOrGoes)
{
    const QString meetA = syncRecordName(SyncDataset::meets, QStringLiteral("A"));
    const QString meetB = syncRecordName(SyncDataset::meets, QStringLiteral("B"));
    const QString meetC = syncRecordName(SyncDataset::meets, QStringLiteral("C"));
    SyncLedger& swims = EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::swimResults];
    swims.parked[QStringLiteral("waitsForA")] = parkedVersion(R"({"t":1})", meetA);
    swims.parked[QStringLiteral("waitsForB")] = parkedVersion(R"({"t":2})", meetB);
    swims.parked[QStringLiteral("waitsForC")] = parkedVersion(R"({"t":3})", meetC);

    // A came, B went; what waits for C waits on.
    run(incoming.retryAwaiting({meetA}, {meetB}));
    EXPECT_EQ(applied, (std::vector<Applied>{
                           {SyncDataset::swimResults, {QStringLiteral("waitsForA")}, {}},
                           {SyncDataset::swimResults, {QStringLiteral("waitsForB")}, {}},
                       }));
}

TEST_F(IncomingChangesTest, SwimRemovalsHeldToTheEndOfAFetchAreNoParkedChanges)
{
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::teams].parked[QStringLiteral("t")] =
        parkedVersion(R"({"name":"T"})");
    EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::swimResults].parked[QStringLiteral("w")] =
        parkedVersion(R"({"t":1})", syncRecordName(SyncDataset::meets, QStringLiteral("M")));

    std::map<SyncDataset, ArrivingBatch> page;
    page[SyncDataset::swimResults].deletions = {QStringLiteral("s1"), QStringLiteral("s2")};
    page[SyncDataset::teams].deletions = {QStringLiteral("gone")};
    incoming.holdSwimRemovals(page);
    // The swims' removals wait, parked so that a restart applies them;
    // other datasets' go on as they came.
    EXPECT_TRUE(page[SyncDataset::swimResults].deletions.empty());
    EXPECT_EQ(page[SyncDataset::teams].deletions, std::vector<QString>{QStringLiteral("gone")});
    EXPECT_TRUE(EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::swimResults]
                    .parked.at(QStringLiteral("s1"))
                    .deleted.value_or(false));
    EXPECT_TRUE(EnginePartsTestAccess::unsavedLedgers(saved).contains(SyncDataset::swimResults));
    EXPECT_EQ(saves.requests, 1);
    EXPECT_TRUE(incoming.holdsSwimRemovals());

    incoming.refreshParkedCountHere();
    incoming.refreshParkedCountHere();
    EXPECT_EQ(host.parkedCounts, (std::vector<qint64>{1, 1}));
    EXPECT_EQ(incoming.awaitingCount(), 1);
    EXPECT_EQ(host.statusUpdates, 1) << "the status hears of a change of the waiting records only";

    // With no engine the held removals are dropped from the fetch's hold
    // without being applied; they count as parked again.
    run(incoming.applyHeldSwimRemovals(0));
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(incoming.holdsSwimRemovals());
    incoming.refreshParkedCountHere();
    EXPECT_EQ(host.parkedCounts.back(), 3);
}

TEST_F(IncomingChangesTest, ALedgerIsStoredOnlyForTheCurrentEngine)
{
    SyncLedger ledger;
    ledger.deleting[QStringLiteral("k")] = syncEpoch();
    EXPECT_FALSE(incoming.commitLedger(SyncLedger(ledger), SyncDataset::teams, 0));
    EXPECT_FALSE(incoming.commitLedger(SyncLedger(ledger), SyncDataset::teams, 7));
    EXPECT_TRUE(saved.ledgers().empty());
    EXPECT_TRUE(incoming.generations().empty());
    EXPECT_EQ(saves.requests, 0);
    EXPECT_TRUE(incoming.ledger(SyncDataset::teams).deleting.empty());
    EXPECT_TRUE(saved.ledgers().empty()) << "reading a ledger adds none";
}

// The record-zone engine here only holds pending changes; nothing is sent.
class IdleDelegate : public ZoneSyncDelegate {
public:
    Task<void> handleEvent(ZoneSyncEvent, ZoneSyncEngine&) override { co_return; }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange>,
                                                                 ZoneSyncEngine&) override
    {
        co_return std::nullopt;
    }
};

CloudRecordID teamID(const QString& key)
{
    return CloudRecordID{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(SyncDataset::teams, key)};
}

CloudRecord savedAs(const CloudRecordID& id, const QString& tag)
{
    CloudRecord record(id, QStringLiteral("CoachItem"));
    record.setSystemFields(tag, syncEpoch(), syncEpoch());
    return record;
}

// A save of this computer's that the folder lost, as a fetch tells it, is
// sent again only while the ledger still holds that very save as the
// cloud's version, and only once the first merge is done: pending from when
// it was edited (an earlier pending date kept), kept from the diff's
// cancelling, and queued unless a change of the record already waits (a
// save on the lost version goes as it is, a deletion as asked).
TEST_F(IncomingChangesTest, ALostOwnSaveGoesAgainOnlyWhileTheLedgerHoldsIt)
{
    enum class Pending { none, save, deletion };
    struct Row {
        const char* name;
        bool firstMergeDone;
        // The tag the ledger holds for the record; none: no entry of it.
        std::optional<QString> ledgerTag;
        QString lostTag;
        bool pendingSinceBefore;
        Pending pending;
        bool resent;
    };
    const Row rows[] = {
        {"the ledger holds the lost save", true, QStringLiteral("t2"), QStringLiteral("t2"), false, Pending::none, true},
        {"the ledger moved on to another version", true, QStringLiteral("t3"), QStringLiteral("t2"), false,
         Pending::none, false},
        {"the lost save names no tag", true, QStringLiteral("t2"), QString(), false, Pending::none, false},
        {"the ledger has no entry of it", true, std::nullopt, QStringLiteral("t2"), false, Pending::none, false},
        {"an edit of it is pending already", true, QStringLiteral("t2"), QStringLiteral("t2"), true, Pending::none,
         true},
        {"a save of it waits already", true, QStringLiteral("t2"), QStringLiteral("t2"), false, Pending::save, true},
        {"a deletion of it waits already", true, QStringLiteral("t2"), QStringLiteral("t2"), false, Pending::deletion,
         true},
        {"the first merge is not done", false, QStringLiteral("t2"), QStringLiteral("t2"), false, Pending::none,
         false},
    };
    const QDateTime editedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    const QDateTime pendingBefore = editedAt.addDays(-2);
    FolderCloudDatabase backend{dir.filePath(QStringLiteral("cloud")), QStringLiteral("Production"), scheduler};
    IdleDelegate delegate;
    const CloudRecordID id = teamID(QStringLiteral("T"));
    const PendingRecordZoneChange save{PendingRecordZoneChange::Kind::save, id};
    const PendingRecordZoneChange deletion{PendingRecordZoneChange::Kind::deleteRecord, id};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        saved.forget(false);
        outgoing.resending.clear();
        saves.requests = 0;
        EnginePartsTestAccess::metaToSetUp(saved).firstMergeDone = row.firstMergeDone;
        if (row.ledgerTag) {
            SyncLedger& teams = EnginePartsTestAccess::ledgersToSetUp(saved)[SyncDataset::teams];
            SyncLedgerEntry entry;
            entry.systemFields = savedAs(id, *row.ledgerTag).encodeSystemFields();
            entry.modifiedAt = editedAt;
            teams.entries[QStringLiteral("T")] = entry;
            if (row.pendingSinceBefore)
                teams.pendingSince[QStringLiteral("T")] = pendingBefore;
        }
        ZoneSyncEngine engine{backend, std::nullopt, delegate, scheduler};
        engine.setAutomaticallySync(false);
        QList<PendingRecordZoneChange> waiting;
        if (row.pending == Pending::save)
            waiting = {save};
        else if (row.pending == Pending::deletion)
            waiting = {deletion};
        if (!waiting.isEmpty())
            engine.addPendingRecordZoneChanges(waiting);

        incoming.resendLostOwnSaves({savedAs(id, row.lostTag)}, engine);

        const std::set<std::pair<SyncDataset, QString>> kept =
            row.resent ? std::set<std::pair<SyncDataset, QString>>{{SyncDataset::teams, QStringLiteral("T")}}
                       : std::set<std::pair<SyncDataset, QString>>{};
        EXPECT_EQ(outgoing.resending, kept);
        const QList<PendingRecordZoneChange> expected =
            waiting.isEmpty() && row.resent ? QList<PendingRecordZoneChange>{save} : waiting;
        EXPECT_EQ(engine.pendingRecordZoneChanges(), expected);
        const SyncLedger* teams = saved.ledger(SyncDataset::teams);
        const std::optional<QDateTime> since =
            teams && teams->pendingSince.contains(QStringLiteral("T"))
                ? std::optional<QDateTime>(teams->pendingSince.at(QStringLiteral("T")))
                : std::nullopt;
        if (row.pendingSinceBefore)
            EXPECT_EQ(since, std::optional<QDateTime>(pendingBefore)) << "an earlier pending date is kept";
        else if (row.resent)
            EXPECT_EQ(since, std::optional<QDateTime>(editedAt));
        else
            EXPECT_EQ(since, std::nullopt);
        EXPECT_EQ(EnginePartsTestAccess::unsavedLedgers(saved).contains(SyncDataset::teams),
                  row.resent && !row.pendingSinceBefore);
        // Once joined, a list of lost saves always asks for a state save.
        EXPECT_EQ(saves.requests, row.firstMergeDone ? 1 : 0);
    }
    // An empty list changes nothing and asks for no save.
    saved.forget(false);
    saves.requests = 0;
    EnginePartsTestAccess::metaToSetUp(saved).firstMergeDone = true;
    ZoneSyncEngine engine{backend, std::nullopt, delegate, scheduler};
    incoming.resendLostOwnSaves({}, engine);
    EXPECT_EQ(saves.requests, 0);
    EXPECT_TRUE(engine.pendingRecordZoneChanges().isEmpty());
}

// Keeps one batch past the join buffer's budget for the join as soon as the
// engine starts a fetch round, as a page fetched then would be.
class KeepsOnFetch : public ZoneSyncDelegate {
public:
    explicit KeepsOnFetch(IncomingChanges& incoming) : incoming(incoming) {}
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine) override
    {
        if (event.kind == ZoneSyncEvent::Kind::willFetchChanges)
            kept.push_back(co_await incoming.keepForJoin(pastBudget(QStringLiteral("during")), 1, engine.serial()));
    }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange>,
                                                                 ZoneSyncEngine&) override
    {
        co_return std::nullopt;
    }
    // A team whose read tree counts as the whole budget: one byte past it.
    static std::map<SyncDataset, ArrivingBatch> pastBudget(const QString& key)
    {
        IncomingRecord record;
        record.key = key;
        record.payload = "x";
        record.parsedBytes = IncomingChanges::joinBufferBudget;
        return {{SyncDataset::teams, ArrivingBatch{{record}, {}, {}}}};
    }

    IncomingChanges& incoming;
    std::vector<bool> kept;
};

// Before the first merge a fetched group waits in the join buffer; past its
// budget the buffer goes in at once only while the join's own fetch runs
// (its safety backup made). Before that fetch, after it and after one that
// failed, the buffer lets go of its read trees instead and waits: nothing is
// written before the backup.
TEST_F(IncomingChangesTest, AJoinsBufferPastItsBudgetGoesInOnlyWhileTheJoinsOwnFetchRuns)
{
    const QString shared = dir.filePath(QStringLiteral("cloud"));
    ASSERT_TRUE(QDir().mkpath(shared));
    FolderCloudDatabase backend{shared, QStringLiteral("Production"), scheduler};
    KeepsOnFetch delegate{incoming};
    ZoneSyncEngine engine{backend, std::nullopt, delegate, scheduler};
    engine.setAutomaticallySync(false);
    context.setEngine(&engine);
    const quint64 serial = engine.serial();
    const auto keep = [this, serial](const QString& key) {
        return [](IncomingChanges& incoming, QString key, quint64 serial) -> Task<void> {
            EXPECT_TRUE(co_await incoming.keepForJoin(KeepsOnFetch::pastBudget(key), 1, serial));
        }(incoming, key, serial);
    };
    bool failed = false;
    const auto joinFetch = [this, &engine, serial, &failed] {
        return [](IncomingChanges& incoming, ZoneSyncEngine& engine, quint64 serial, bool& failed) -> Task<void> {
            try {
                co_await incoming.fetchForJoin(engine, serial);
            } catch (const CloudError&) {
                failed = true;
            }
        }(incoming, engine, serial, failed);
    };

    run(keep(QStringLiteral("before")));
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(EnginePartsTestAccess::joinBuffer(incoming).bytes(), 1) << "the read tree is let go of";

    // No account in the folder yet: the fetch fails, and is over.
    run(joinFetch());
    EXPECT_TRUE(failed);
    run(keep(QStringLiteral("afterFailure")));
    EXPECT_TRUE(applied.empty());

    CloudAccount account;
    run([](FolderCloudDatabase& backend, CloudAccount& account) -> Task<void> {
        account = co_await backend.accountForTurningOn();
    }(backend, account));
    ASSERT_EQ(account.status, CloudAccountStatus::available);
    failed = false;
    run(joinFetch());
    EXPECT_FALSE(failed);
    ASSERT_EQ(delegate.kept, std::vector<bool>{true});
    EXPECT_EQ(applied, (std::vector<Applied>{{SyncDataset::teams,
                                              {QStringLiteral("before"), QStringLiteral("afterFailure"),
                                               QStringLiteral("during")},
                                              {}}}));
    EXPECT_TRUE(EnginePartsTestAccess::joinBuffer(incoming).empty());

    run(keep(QStringLiteral("after")));
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(EnginePartsTestAccess::joinBuffer(incoming).bytes(), 1);
    EXPECT_EQ(incoming.joinFetched(), 4);
    context.setEngine(nullptr);
}

} // namespace incoming_changes_test
