// The mapped adapter over 5,000 attendance days of 20 marks each: the first
// local diff (every day compared in full against its ledger entry), the
// second one (settled from the cache: one encode and one hash per day), and
// a batch of 500 incoming days applied to the store. The diff compares on a
// worker; the counter "mainBlockedMs" is the longest the main thread went
// without a turn while a diff ran, which should stay under 50 ms. Then the
// payload services (the payload to send, a comparison, a title, the local
// twins of held keys) over one standards set of 4,000 levels and 16,000
// entries, with the main thread's longest gap between ticks of a 1 ms timer.

#include "sync/mappings/mapped_adapters.h"

#include "support/sync_loopback.h"

#include "standards_payload_text.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace {

using namespace qvl;
using namespace qvl::test;

const QDateTime start = QDateTime(QDate(2020, 1, 6), QTime(6, 0), Qt::UTC);

AttendanceSessionEntry day(int index, const std::vector<QUuid>& athletes, const QUuid& team)
{
    AttendanceSessionEntry s;
    s.teamID = team;
    s.teamNameSnapshot = QStringLiteral("Sharks");
    s.title = QStringLiteral("Practice");
    s.date = start.addDays(index / 2);
    s.session = index % 2 == 0 ? AttendanceSession::am : AttendanceSession::pm;
    s.createdAt = s.date;
    s.updatedAt = s.date;
    for (size_t i = 0; i < athletes.size(); ++i) {
        AttendanceMark m;
        m.athleteID = athletes[i];
        m.codeToken = (index + int(i)) % 7 == 0 ? QStringLiteral("AE") : QStringLiteral("P");
        m.yardage = 3000 + qint64(i) * 100;
        s.records.push_back(m);
    }
    return s;
}

struct Fixture {
    std::vector<QUuid> athletes;
    QUuid team = QUuid::createUuid();
    TeamDatabase db;
    SyncLedgerEntries ledger;

    Fixture()
    {
        for (int i = 0; i < 20; ++i)
            athletes.push_back(QUuid::createUuid());
        for (int i = 0; i < 5000; ++i)
            db.attendanceSessions.append(day(i, athletes, team));
        SyncContext context(db, {}, {}, std::nullopt);
        const AttendanceDaysSyncMapping mapping;
        for (const QString& key : mapping.localKeys(context)) {
            const QByteArray payload = mapping.encode(*mapping.item(key, context), key, nullptr, false, context).write();
            ledger[key] = ledgerEntry(payload, start);
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Runs the diff, timing every turn of the main thread while it runs.
std::optional<LocalDiff> timedDiff(ManualScheduler& scheduler, CloudSyncAdapter& adapter, const SyncLedgerEntries& ledger,
                                   qint64& longestTurnMs)
{
    auto out = std::make_shared<TaskOutcome<std::optional<LocalDiff>>>();
    (void)spawn(nullptr, captureOutcome(adapter.localDiff(ledger), out), scheduler);
    QElapsedTimer turn;
    while (!out->done) {
        turn.start();
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, turn.elapsed());
        if (!out->done)
            QThread::usleep(200);
    }
    return std::move(*out->value);
}

void BM_FirstDiffOf5000Days(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    qint64 longest = 0;
    for (auto _ : state) {
        auto adapter = side.adapter(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping());
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        if (!diff || !diff->changed.empty())
            state.SkipWithError("the days should all match their entries");
    }
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_FirstDiffOf5000Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CachedDiffOf5000Days(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping());
    qint64 longest = 0;
    (void)timedDiff(scheduler, *adapter, f.ledger, longest);
    longest = 0;
    for (auto _ : state) {
        const auto diff = timedDiff(scheduler, *adapter, f.ledger, longest);
        if (!diff || !diff->changed.empty())
            state.SkipWithError("the days should all match their entries");
    }
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_CachedDiffOf5000Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Apply500IncomingDays(benchmark::State& state)
{
    Fixture& f = fixture();
    ManualScheduler scheduler;
    std::vector<IncomingRecord> records;
    const AttendanceDaysSyncMapping mapping;
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    for (int i = 0; i < 500; ++i) {
        const AttendanceSessionEntry incoming = day(20'000 + i, f.athletes, f.team);
        const QByteArray payload = WireJSON::fromRecord(incoming)->write();
        records.push_back(incomingRecord(*mapping.key(*WireJSON::fromRecord(incoming)), payload, start));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto side = std::make_unique<SyncSide>(f.db);
        side->verifyAll();
        auto adapter = side->adapter(SyncDataset::attendanceSessions, AttendanceDaysSyncMapping());
        state.ResumeTiming();
        const ApplyOutcome outcome = runTask(scheduler, adapter->apply(records, {}, SyncLedger(), SyncApplyOptions()));
        if (outcome.added != 500)
            state.SkipWithError("every day should be added");
        state.PauseTiming();
        side.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Apply500IncomingDays)->Unit(benchmark::kMillisecond)->UseRealTime();

// A standards set of 4,000 levels and 16,000 entries (each entry a row of
// its own, with times for four neighbouring levels).
QByteArray wideStandardsText()
{
    return standardsEntriesText(4000, 16000);
}

struct StandardsFixture {
    TeamDatabase db;
    SyncIDMap ids;
    QString key;
    QByteArray payload;

    StandardsFixture()
    {
        const StandardsSyncMapping mapping;
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        mapping.applyChanges({MacSyncChange::upsert(key, WireJSON::read(wideStandardsText()))}, db, ids, {});
        SyncContext context(db, ids, {}, std::nullopt);
        payload = mapping.encode(*mapping.item(key, context), key, nullptr, false, context).write();
    }
};

// The payload services over the wide set, each with a 1 ms timer on the main
// thread: "longestGapMs" is the longest it went without a tick. Run by
// hand: qvl_sync_adapter_bench --benchmark_filter=Standards
void BM_StandardsPayloadServices(benchmark::State& state)
{
    static StandardsFixture f;
    ManualScheduler scheduler;
    SyncSide side(f.db);
    side.verifyAll();
    side.shadows->updateIDs(f.ids);
    auto adapter = side.adapter(SyncDataset::timeStandards, StandardsSyncMapping());
    const QString held = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const SyncLedgerEntries ledger = {{held, ledgerEntry(f.payload, start)}};
    QByteArray spaced = f.payload;
    spaced.replace("{", "{ ");
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    const std::function<void()> calls[] = {
        [&] {
            if (!runTask(scheduler, adapter->currentPayload(f.key)))
                state.SkipWithError("the set should encode");
        },
        [&] {
            if (!adapter->samePayload(f.payload, spaced))
                state.SkipWithError("the payloads should be the same");
        },
        [&] {
            if (!adapter->title(f.payload))
                state.SkipWithError("the set should have a title");
        },
        [&] { benchmark::DoNotOptimize(adapter->keysWithLocalTwins({held}, ledger)); },
    };
    const std::function<void()>& call = calls[state.range(0)];
    for (auto _ : state) {
        sinceTick.start();
        ticker.start();
        call();
        // A call that never let the timer tick is a gap of its whole length.
        longest = std::max(longest, sinceTick.elapsed());
        ticker.stop();
    }
    state.counters["longestGapMs"] = double(longest);
    state.counters["payloadKB"] = double(f.payload.size() / 1024);
}
// 0 the payload to send, 1 a comparison, 2 the title, 3 the local twins.
BENCHMARK(BM_StandardsPayloadServices)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
