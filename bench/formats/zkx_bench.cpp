// Speed of writing a sibling meet document for a meet with many relays over
// a large swim history, run by hand on a release build:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_zkx_bench && build/bench/bench/formats/qvl_zkx_bench

#include "formats/sibling/zk_meet.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include <benchmark/benchmark.h>

namespace {

// One meet of four relay events with `relays` relay entries spread over 50
// teams (letters A to D), and `results` relay swims of those teams at other
// meets, so that every relay without a custom time looks its best time up.
qvl::TeamDatabase relayMeet(int relays, int results)
{
    qvl::TeamDatabase db;
    for (int t = 0; t < 50; ++t) {
        qvl::Team team;
        team.code = QStringLiteral("T%1").arg(t);
        db.teams.append(team);
    }
    qvl::Meet meet;
    meet.name = QStringLiteral("Relay Meet");
    for (int n = 1; n <= 4; ++n) {
        qvl::MeetEvent e;
        e.number = n;
        e.isRelay = true;
        e.distance = 200;
        e.stroke = n % 2 ? qvl::Stroke::free : qvl::Stroke::im;
        e.gender = n <= 2 ? qvl::Gender::female : qvl::Gender::male;
        meet.events.push_back(e);
    }
    db.meets.append(meet);
    for (int r = 0; r < relays; ++r) {
        qvl::MeetEntry entry;
        entry.meetID = meet.id;
        entry.eventID = meet.events[size_t(r % 4)].id;
        entry.isRelay = true;
        entry.teamID = db.teams[(r / 4) % 50].id;
        entry.relayLetter = QString(QChar(u'A' + (r / 200) % 4));
        db.entries.append(entry);
    }
    const QUuid otherMeet = QUuid::createUuid();
    for (int i = 0; i < results; ++i) {
        qvl::SwimResult swim;
        swim.meetID = otherMeet;
        swim.teamID = db.teams[i % 50].id;
        swim.isRelay = true;
        swim.relayLetter = QStringLiteral("A");
        swim.distance = 200;
        swim.stroke = i % 2 ? qvl::Stroke::free : qvl::Stroke::im;
        swim.gender = (i / 2) % 2 ? qvl::Gender::female : qvl::Gender::male;
        swim.time = 100 + (i % 997) / 10.0;
        db.results.append(swim);
    }
    return db;
}

void writeRelayMeet(benchmark::State& state)
{
    const qvl::TeamDatabase db = relayMeet(int(state.range(0)), int(state.range(1)));
    const qvl::DatabaseIndex index(db);
    std::vector<QUuid> teams;
    for (const qvl::Team& t : db.teams)
        teams.push_back(t.id);
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = qvl::ZKMeet::write(db.meets.front(), teams, true, db, index);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(writeRelayMeet)->Args({200, 100000})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
