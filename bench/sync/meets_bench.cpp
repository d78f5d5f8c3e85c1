// The meets mapping. One large meet (2,000 entries, 4,000 swims in 40
// events): its payload encoded, and that payload read back over the meet and
// encoded again (the round trip every incoming and every diffed meet takes);
// each should stay under 200 ms. Then the 1,802 meets of the 100 MB
// synthetic database: the first local diff (every meet encoded and compared
// with its ledger entry) and the second one (settled from the diff cache),
// on the adapter's worker with the main thread kept turning. The counter
// "mainBlockedMs" is the longest the main thread went without a turn while a
// diff ran; it should stay under 50 ms.

#include "bench/synthetic_database.h"
#include "sync/mappings/mapped_adapters.h"

#include "support/sync_loopback.h"

#include "common/manual_scheduler.h"
#include "platform/task_runner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

using namespace qvl;
using namespace qvl::test;

const QDateTime start = QDateTime(QDate(2025, 1, 6), QTime(6, 0), Qt::UTC);

// The swims' shadows are the meets' companion: none yet.
std::optional<std::map<QString, QByteArray>> noSwimShadows()
{
    return std::map<QString, QByteArray>();
}

// 40 events of 50 entrants, each with a prelim and a final swim.
TeamDatabase bigMeet()
{
    TeamDatabase db;
    Team team;
    db.teams = {team};
    for (int i = 0; i < 2000; ++i) {
        Athlete athlete;
        athlete.teamID = team.id;
        athlete.firstName = QStringLiteral("Swimmer");
        athlete.lastName = QString::number(i);
        athlete.gender = i % 2 == 0 ? Gender::female : Gender::male;
        db.athletes.append(athlete);
    }
    Meet meet;
    meet.name = QStringLiteral("Big Invitational");
    meet.startDate = start;
    meet.endDate = start;
    const Stroke strokes[] = {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im};
    for (int e = 0; e < 40; ++e) {
        MeetEvent entryEvent;
        entryEvent.kind = EventKind::entry;
        entryEvent.number = e + 1;
        entryEvent.gender = e % 2 == 0 ? Gender::female : Gender::male;
        entryEvent.stroke = strokes[e % 5];
        entryEvent.distance = 100 + 100 * ((e / 10) % 2);
        entryEvent.rounds = QStringLiteral("PF");
        MeetEvent resultEvent = entryEvent;
        resultEvent.id = QUuid::createUuid();
        resultEvent.kind = EventKind::result;
        meet.events.push_back(entryEvent);
        meet.events.push_back(resultEvent);
        for (int k = 0; k < 50; ++k) {
            const Athlete& athlete = db.athletes.at((e % 2) + 2 * ((e / 2) * 50 + k) % 2000);
            MeetEntry entry;
            entry.meetID = meet.id;
            entry.eventID = entryEvent.id;
            entry.athleteID = athlete.id;
            entry.teamID = team.id;
            entry.customTime = 60 + k * 0.37;
            entry.heat = k / 8 + 1;
            entry.lane = k % 8 + 1;
            db.entries.append(entry);
            for (const Round round : {Round::prelim, Round::final}) {
                SwimResult swim;
                swim.meetID = meet.id;
                swim.eventID = resultEvent.id;
                swim.athleteID = athlete.id;
                swim.teamID = team.id;
                swim.gender = athlete.gender;
                swim.stroke = entryEvent.stroke;
                swim.distance = entryEvent.distance;
                swim.highAge = 109;
                swim.round = round;
                swim.time = 59 + k * 0.41 + (round == Round::final ? -0.2 : 0);
                swim.place = k + 1;
                swim.splits = {28.1, swim.time};
                swim.swimDate = start;
                db.results.append(swim);
            }
        }
    }
    db.meets.append(meet);
    return db;
}

void BM_EncodeBigMeet(benchmark::State& state)
{
    const TeamDatabase db = bigMeet();
    const MeetsSyncMapping mapping;
    const QString key = uuidText(db.meets.at(0).id);
    qint64 bytes = 0;
    for (auto _ : state) {
        SyncContext context(db, {}, {}, noSwimShadows());
        const auto item = mapping.item(key, context);
        bytes = mapping.encode(*item, key, nullptr, false, context).write().size();
    }
    state.counters["entries"] = double(db.entries.size());
    state.counters["swims"] = double(db.results.size());
    state.counters["payloadKB"] = double(bytes) / 1024;
}
BENCHMARK(BM_EncodeBigMeet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RoundTripBigMeet(benchmark::State& state)
{
    const TeamDatabase db = bigMeet();
    const MeetsSyncMapping mapping;
    const QString key = uuidText(db.meets.at(0).id);
    WireJSON payload;
    {
        SyncContext context(db, {}, {}, noSwimShadows());
        payload = mapping.encode(*mapping.item(key, context), key, nullptr, false, context);
    }
    for (auto _ : state) {
        SyncContext context(db, {}, {}, noSwimShadows());
        const auto item = mapping.item(key, context);
        const auto back = roundTrip(mapping, payload, key, item, context);
        if (!back)
            state.SkipWithError("the payload should read back");
    }
}
BENCHMARK(BM_RoundTripBigMeet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The figures of the 100 MB database these diffs are measured on (the
// generator's size estimate alone gives fewer meets and results).
bench::SyntheticSizes hundredMegabytes()
{
    bench::SyntheticSizes sizes = bench::sizesForMegabytes(100);
    sizes.athletes = 4548;
    sizes.meets = 1802;
    sizes.results = 76566;
    return sizes;
}

struct Synthetic {
    TeamDatabase db;
    SyncLedgerEntries ledger;

    Synthetic() : db(bench::syntheticDatabase(hundredMegabytes()))
    {
        // The generator files individual entries under relay events too; the
        // phone reads every entry of a relay event as a relay entry, so such
        // a meet never settles. Those entries leave their events here, so
        // that the cached diff measures settled meets.
        QHash<QUuid, bool> relayEvents;
        for (const Meet& meet : db.meets) {
            for (const MeetEvent& event : meet.events)
                relayEvents.insert(event.id, event.isRelay);
        }
        for (qsizetype i = 0; i < db.entries.size(); ++i) {
            const MeetEntry& entry = std::as_const(db.entries).at(i);
            if (entry.eventID && relayEvents.value(*entry.eventID, entry.isRelay) != entry.isRelay) {
                MeetEntry moved = entry;
                moved.eventID.reset();
                db.entries.replace(i, std::move(moved));
            }
        }
        SyncContext context(db, {}, {}, noSwimShadows());
        const MeetsSyncMapping mapping;
        for (const QString& key : mapping.localKeys(context)) {
            const QByteArray payload = mapping.encode(*mapping.item(key, context), key, nullptr, false, context).write();
            ledger[key] = ledgerEntry(payload, start);
        }
    }
};

Synthetic& synthetic()
{
    static Synthetic s;
    return s;
}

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

void BM_FirstDiffOfMeets(benchmark::State& state)
{
    Synthetic& s = synthetic();
    ManualScheduler scheduler;
    SyncSide side(s.db);
    side.verifyAll();
    qint64 longest = 0;
    qint64 changed = 0;
    for (auto _ : state) {
        auto adapter = side.adapter(SyncDataset::meets, MeetsSyncMapping());
        const auto diff = timedDiff(scheduler, *adapter, s.ledger, longest);
        if (!diff)
            state.SkipWithError("no diff");
        else
            changed = qint64(diff->changed.size());
    }
    state.counters["meets"] = double(s.ledger.size());
    state.counters["changed"] = double(changed);
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_FirstDiffOfMeets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CachedDiffOfMeets(benchmark::State& state)
{
    Synthetic& s = synthetic();
    ManualScheduler scheduler;
    SyncSide side(s.db);
    side.verifyAll();
    auto adapter = side.adapter(SyncDataset::meets, MeetsSyncMapping());
    qint64 longest = 0;
    (void)timedDiff(scheduler, *adapter, s.ledger, longest);
    longest = 0;
    qint64 changed = 0;
    for (auto _ : state) {
        const auto diff = timedDiff(scheduler, *adapter, s.ledger, longest);
        if (!diff)
            state.SkipWithError("no diff");
        else
            changed = qint64(diff->changed.size());
    }
    state.counters["changed"] = double(changed);
    state.counters["mainBlockedMs"] = double(longest);
}
BENCHMARK(BM_CachedDiffOfMeets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
