// The exclusive section, the join buffer, unsent changes and the drain at
// quit.

#include "sync/engine/engine_test_support.h"

#include "sync/engine/adapter_calls.h"
#include "sync/state/sync_diagnostics.h"

#include <functional>

namespace engine_exclusive_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

class EngineExclusiveTest : public EngineTest {
protected:
    static PendingRecordZoneChange save(const QString& name)
    {
        return {PendingRecordZoneChange::Kind::save, {CloudZoneID{QStringLiteral("CoachData")}, name}};
    }
};

struct Trace {
    std::vector<QString> steps;
    std::vector<std::set<QString>> seen;
};

// Reads the teams ledger, lets other work run, then adds its own key.
Task<void> ledgerBody(ScriptedSync* sync, QString name, Trace* trace)
{
    trace->steps.push_back(name + QStringLiteral(" in"));
    SyncLedger ledger = sync->keeping().ledger(SyncDataset::teams);
    std::set<QString> keys;
    for (const auto& [key, date] : ledger.deleting)
        keys.insert(key);
    trace->seen.push_back(keys);
    co_await yieldTurn();
    co_await yieldTurn();
    ledger.deleting[name] = syncEpoch();
    (void)sync->commitLedger(ledger, SyncDataset::teams, sync->engineSerial());
    trace->steps.push_back(name + QStringLiteral(" out"));
}

Task<void> enter(ScriptedSync* sync, QString name, Trace* trace)
{
    co_await sync->exclusively(std::bind_front(&ledgerBody, sync, name, trace));
}

Task<int> seven()
{
    co_return 7;
}

Task<int> throwing()
{
    co_await yieldTurn();
    throw Error(QStringLiteral("t"), QStringLiteral("body failed"));
}

TEST_F(EngineExclusiveTest, BodiesRunOneAtATimeInArrivalOrder)
{
    ScriptedSync& s = joinedSync();
    Trace trace;
    for (const char* name : {"one", "two", "three"})
        (void)spawn(nullptr, enter(&s, QString::fromLatin1(name), &trace), scheduler);
    ASSERT_TRUE(pumpUntil([&trace] { return trace.steps.size() == 6; }));
    EXPECT_EQ(trace.steps, (std::vector<QString>{QStringLiteral("one in"), QStringLiteral("one out"),
                                                 QStringLiteral("two in"), QStringLiteral("two out"),
                                                 QStringLiteral("three in"), QStringLiteral("three out")}));
    ASSERT_EQ(trace.seen.size(), 3u);
    EXPECT_EQ(trace.seen[2], (std::set<QString>{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST_F(EngineExclusiveTest, AThrowingBodyReleasesTheSection)
{
    ScriptedSync& s = makeSync();
    EXPECT_THROW(runTask(scheduler, s.exclusively(&throwing)), Error);
    const int answer = runTask(scheduler, s.exclusively(&seven));
    EXPECT_EQ(answer, 7);
}

TEST(ArrivingBatchMerge, TheNewestWordAboutAKeyWins)
{
    ArrivingBatch batch;
    batch.merge({incoming(QStringLiteral("K"), "first"), incoming(QStringLiteral("L"))}, {}, {});
    batch.merge({}, {QStringLiteral("K")}, {});
    EXPECT_EQ(batch.records, (std::vector<IncomingRecord>{incoming(QStringLiteral("L"))}));
    EXPECT_EQ(batch.deletions, std::vector<QString>{QStringLiteral("K")});
    batch.merge({incoming(QStringLiteral("K"), "again")}, {}, {});
    EXPECT_TRUE(batch.deletions.empty());
    EXPECT_EQ(batch.records, (std::vector<IncomingRecord>{incoming(QStringLiteral("L")), incoming(QStringLiteral("K"), "again")}));
    ParkedRecord parked;
    parked.format = 2;
    batch.merge({}, {}, {{QStringLiteral("L"), parked}});
    EXPECT_EQ(batch.records, (std::vector<IncomingRecord>{incoming(QStringLiteral("K"), "again")}));
    EXPECT_EQ(batch.parked.at(QStringLiteral("L")).format, 2);
}

TEST_F(EngineExclusiveTest, AFlushAppliesInDatasetOrderAndThenWhatArrivedMeanwhile)
{
    ScriptedSync& s = joinedSync();
    s.bufferArriving(SyncDataset::swimResults, ArrivingBatch{{incoming(QStringLiteral("s"))}, {}, {}});
    s.bufferArriving(SyncDataset::teams, ArrivingBatch{{incoming(QStringLiteral("t"))}, {QStringLiteral("gone")}, {}});
    s.whileApplying = [&s](SyncDataset dataset) {
        if (dataset == SyncDataset::teams)
            s.bufferArriving(SyncDataset::meets, ArrivingBatch{{incoming(QStringLiteral("m"))}, {}, {}});
    };
    runTask(scheduler, s.flushJoinBuffer(s.engineSerial()));
    EXPECT_EQ(s.applied, (std::vector<SyncDataset>{SyncDataset::teams, SyncDataset::swimResults, SyncDataset::meets}));
    EXPECT_EQ(s.appliedBatches[0].deletions, std::vector<QString>{QStringLiteral("gone")});
    EXPECT_TRUE(s.joinBuffer().empty());

    // A flush for an engine that is not the current one leaves the buffer.
    s.bufferArriving(SyncDataset::teams, ArrivingBatch{{incoming(QStringLiteral("x"))}, {}, {}});
    runTask(scheduler, s.flushJoinBuffer(s.engineSerial() + 1000));
    EXPECT_EQ(s.joinBuffer().size(), 1u);
}

TEST_F(EngineExclusiveTest, UnsentLocalChanges)
{
    ScriptedSync& s = joinedSync();
    ASSERT_FALSE(s.hasUnsentChanges()) << s.engine()->pendingRecordZoneChanges().size();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool unsent;
    };
    const Case cases[] = {
        {"a diff scheduled", [&] { s.scheduleDiff(1.5); }, true},
        {"a diff running", [&] { s.setDiffRunning(true); }, true},
        {"dirty datasets", [&] { s.setDirty({SyncDataset::meets}); }, true},
        {"a send under way", [&] { s.setSending(1); }, true},
        {"pending changes", [&] { s.engine()->addPendingRecordZoneChanges({save(QStringLiteral("teams_A"))}); }, true},
        {"dirty before the first merge", [&] { s.setDirty({SyncDataset::meets}); s.setFirstMergeDone(false); }, false},
        {"dirty with sync off", [&] { s.setDirty({SyncDataset::meets}); s.setEnabledFlag(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(s.hasUnsentChanges(), c.unsent);
        // Back to nothing unsent.
        s.setEnabledFlag(true);
        s.setFirstMergeDone(true);
        (void)runTask(scheduler, s.drainPendingSends(0)); // cancels the scheduled diff
        s.setDiffRunning(false);
        s.setDirty({});
        s.setSending(0);
        const QList<PendingRecordZoneChange> pending = s.engine()->pendingRecordZoneChanges();
        s.engine()->removePendingRecordZoneChanges(pending);
    }
}

TEST_F(EngineExclusiveTest, DrainWithSyncOffOnlySavesState)
{
    ScriptedSync& s = makeSync();
    runTask(scheduler, s.drainPendingSends(4));
    EXPECT_EQ(s.localDiffRuns, 0);
    EXPECT_FALSE(s.metaUnsaved());
}

TEST_F(EngineExclusiveTest, DrainBeforeTheFirstMergeRunsNoDiff)
{
    ScriptedSync& s = joinedSync();
    s.setFirstMergeDone(false);
    const int runs = s.localDiffRuns;
    runTask(scheduler, s.drainPendingSends(4));
    EXPECT_EQ(s.localDiffRuns, runs);
}

TEST_F(EngineExclusiveTest, DrainOfflineDiffsButSendsNothing)
{
    ScriptedSync& s = joinedSync();
    const int runs = s.localDiffRuns;
    s.engine()->addPendingRecordZoneChanges({save(QStringLiteral("teams_A"))});
    s.networkChanged(false);
    s.scheduleDiff(1.5);
    const int sends = backend->calls(FaultyCloudDatabase::Operation::modifyRecords);
    runTask(scheduler, s.drainPendingSends(4));
    EXPECT_EQ(s.localDiffRuns, runs + 1);
    EXPECT_FALSE(s.diffScheduled());
    EXPECT_EQ(backend->calls(FaultyCloudDatabase::Operation::modifyRecords), sends);
    EXPECT_EQ(scheduler.elapsed().count() % 1000, 0); // returned without waiting
}

TEST_F(EngineExclusiveTest, DrainWithoutAnAnswerReturnsAtTheDeadline)
{
    ScriptedSync& s = joinedSync();
    s.engine()->addPendingRecordZoneChanges({save(QStringLiteral("teams_A"))});
    // The record never goes: the batch builder has nothing for it.
    auto done = std::make_shared<bool>(false);
    const auto start = scheduler.elapsed();
    (void)spawn(nullptr, [](ScriptedSync* x, std::shared_ptr<bool> d) -> Task<void> {
        co_await x->drainPendingSends(4);
        *d = true;
    }(&s, done), scheduler);
    pump(50);
    for (int i = 0; i < 39; ++i) {
        scheduler.advance(100ms);
        pump(5);
    }
    EXPECT_FALSE(*done);
    EXPECT_LT(scheduler.elapsed() - start, 4000ms);
    scheduler.advance(100ms);
    ASSERT_TRUE(pumpUntil([&done] { return *done; }));
    EXPECT_LE(scheduler.elapsed() - start, 4100ms);
}

TEST_F(EngineExclusiveTest, TheFinalSaveOfTheDrainComesAfterTheDeadline)
{
    ScriptedSync& s = joinedSync();
    s.engine()->addPendingRecordZoneChanges({save(QStringLiteral("teams_A"))});
    s.noteDatasetChanged(SyncDataset::meets);
    ASSERT_TRUE(s.metaUnsaved());
    auto done = std::make_shared<bool>(false);
    (void)spawn(nullptr, [](ScriptedSync* x, std::shared_ptr<bool> d) -> Task<void> {
        co_await x->drainPendingSends(0.2);
        *d = true;
    }(&s, done), scheduler);
    pump(20);
    advance(1s);
    ASSERT_TRUE(pumpUntil([&done] { return *done; }));
    EXPECT_FALSE(s.metaUnsaved());
    EXPECT_TRUE(SyncStateFiles::readFolder(*s.boundFolder()).meta.datasetChangedAt.contains(SyncDataset::meets));
}

// An adapter whose every call fails.
class ThrowingAdapter : public FakeAdapter {
public:
    ThrowingAdapter() : FakeAdapter(SyncDataset::meets) {}
    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries) override
    {
        throw Error(QStringLiteral("t"), QStringLiteral("Ann Smith's meet broke"));
        co_return std::nullopt;
    }
    Task<ApplyOutcome> apply(std::vector<IncomingRecord>, std::vector<QString>, SyncLedger, SyncApplyOptions) override
    {
        co_await yieldTurn();
        throw std::runtime_error("apply failed");
    }
    qint64 reapplyLedger(const std::set<QString>&, const SyncLedger&, bool) override
    {
        throw std::runtime_error("reapply failed");
    }
};

TEST(AdapterCalls, AnAdapterThatThrowsGivesAnAnswer)
{
    ManualScheduler scheduler;
    QStringList lines;
    CloudSyncDiagnosticCapture capture([&lines](const QString& line) { lines << line; });
    auto adapter = std::make_shared<ThrowingAdapter>();
    EXPECT_FALSE(runTask(scheduler, localDiffOrNone(adapter, {})).has_value());

    SyncLedger ledger;
    ledger.deleting[QStringLiteral("old")] = syncEpoch();
    const ApplyOutcome outcome = runTask(
        scheduler, applyOrUnapplied(adapter, {incoming(QStringLiteral("a")), incoming(QStringLiteral("b"))},
                                    {QStringLiteral("c")}, ledger, SyncApplyOptions()));
    EXPECT_EQ(outcome.unapplied, (std::set<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(outcome.added + outcome.replaced + outcome.removed, 0);

    EXPECT_EQ(reapplyOrZero(*adapter, {QStringLiteral("a")}, ledger, false), 0);
    ASSERT_EQ(lines.size(), 3);
    // The lines name the step and the dataset, never what the error quoted.
    EXPECT_EQ(lines[0], QStringLiteral("CloudSync: the diff of meets failed in its adapter"));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("Ann Smith")));

    // A working adapter's answers pass through.
    auto working = std::make_shared<FakeAdapter>(SyncDataset::teams);
    EXPECT_EQ(runTask(scheduler, applyOrUnapplied(working, {incoming(QStringLiteral("a"))}, {}, ledger,
                                                  SyncApplyOptions()))
                  .unapplied,
              std::set<QString>());
}

} // namespace engine_exclusive_test
