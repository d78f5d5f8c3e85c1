// What arrives, on its own (no record-zone engine, no adapters): parked
// records tried again, records that wait for another one, the swims'
// removals held to the end of a fetch and the counts the status reads.

#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/fake_engine_parts.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/async/files_queue.h"
#include "platform/task_runner.h"
#include "platform/user_defaults.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/state/sync_state_files.h"
#include "sync/wire/payload_packing.h"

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
        Task<void> apply(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                         std::map<QString, ParkedRecord>, SyncDataset dataset) override
        {
            Applied step{dataset, {}, std::move(deletions)};
            for (const IncomingRecord& record : records)
                step.records.push_back(record.key);
            test.applied.push_back(std::move(step));
            co_return;
        }
        Task<void> retryParked() override { return test.incoming.retryParkedHere(); }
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
    SyncLedger& teams = saved.ledgersToSetUp()[SyncDataset::teams];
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
    saved.ledgersToSetUp()[SyncDataset::meets].parked[QStringLiteral("m")] = parkedVersion(R"({"name":"M"})");
    // A dataset with only what cannot be tried is not handed on at all.
    saved.ledgersToSetUp()[SyncDataset::facilities].parked[QStringLiteral("f")] = newer;

    run(incoming.retryParked());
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
    SyncLedger& swims = saved.ledgersToSetUp()[SyncDataset::swimResults];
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
    saved.ledgersToSetUp()[SyncDataset::teams].parked[QStringLiteral("t")] = parkedVersion(R"({"name":"T"})");
    saved.ledgersToSetUp()[SyncDataset::swimResults].parked[QStringLiteral("w")] =
        parkedVersion(R"({"t":1})", syncRecordName(SyncDataset::meets, QStringLiteral("M")));

    std::map<SyncDataset, ArrivingBatch> page;
    page[SyncDataset::swimResults].deletions = {QStringLiteral("s1"), QStringLiteral("s2")};
    page[SyncDataset::teams].deletions = {QStringLiteral("gone")};
    incoming.holdSwimRemovals(page);
    // The swims' removals wait, parked so that a restart applies them;
    // other datasets' go on as they came.
    EXPECT_TRUE(page[SyncDataset::swimResults].deletions.empty());
    EXPECT_EQ(page[SyncDataset::teams].deletions, std::vector<QString>{QStringLiteral("gone")});
    EXPECT_TRUE(saved.ledgersToSetUp()[SyncDataset::swimResults].parked.at(QStringLiteral("s1")).deleted.value_or(false));
    EXPECT_TRUE(saved.unsavedLedgers().contains(SyncDataset::swimResults));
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

} // namespace incoming_changes_test
