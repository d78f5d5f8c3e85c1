// Meet Entries by Name for one meet of 600 entries (480 individual, 120
// relays of four) inside a database of 100,000 results: every individual
// entry searches its athlete's best time, every relay its seed, and each
// relay row is listed under four swimmers.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "reports/builders/meet_entry_reports.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

constexpr int kIndividual = 480;
constexpr int kRelays = 120;

// The first call builds the context and later calls return the same one, so its cost falls outside
// the timed loop as long as callers fetch it beforehand.
const ReportContext& bigEntryContext()
{
    static const ReportContext context = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 2000;
        sizes.meets = 300;
        sizes.results = 100000;
        ReportContext c;
        c.db = bench::syntheticDatabase(sizes);
        Meet& meet = c.db.meets.front();
        std::vector<MeetEvent> individual;
        std::vector<MeetEvent> relays;
        for (MeetEvent& event : meet.events) {
            event.kind = EventKind::entry;
            (event.isRelay ? relays : individual).push_back(event);
        }
        // Without a relay event the modulo that spreads the relays would divide by zero, so one is
        // cloned from the first individual event, with an id of its own.
        if (relays.empty() && !individual.empty()) {
            MeetEvent relay = individual.front();
            relay.id = QUuid::createUuid();
            relay.isRelay = true;
            relay.distance = 200;
            meet.events.push_back(relay);
            relays.push_back(relay);
        }
        c.db.entries.clear();
        const qsizetype athletes = c.db.athletes.size();
        for (int i = 0; i < kIndividual; ++i) {
            MeetEntry e;
            e.meetID = meet.id;
            e.eventID = individual[size_t(i) % individual.size()].id;
            e.athleteID = c.db.athletes[i % athletes].id;
            c.db.entries.append(e);
        }
        for (int i = 0; i < kRelays; ++i) {
            MeetEntry e;
            e.meetID = meet.id;
            e.eventID = relays[size_t(i) % relays.size()].id;
            e.isRelay = true;
            e.relayLetter = QString(QChar(u'A' + i % 6));
            // All relays swim for the first team, or for none if there are no teams. The empty
            // optional is spelled out to give both branches a common type.
            e.teamID = c.db.teams.isEmpty() ? std::optional<QUuid>() : c.db.teams.front().id;
            // Relay i takes four athletes in a row: 0 to 3 for i = 0, 476 to 479 for i = 119. With
            // 2,000 athletes these are the same 480 who hold the individual entries, so each has
            // one of both.
            for (int leg = 0; leg < 4; ++leg)
                e.relayLegs.push_back(c.db.athletes[(i * 4 + leg) % athletes].id);
            c.db.entries.append(e);
        }
        // Has to come after the entries are replaced, or the index would be built from the
        // generated ones.
        c.index = DatabaseIndex(c.db);
        c.meetID = meet.id;
        return c;
    }();
    return context;
}

void BM_EntriesByName(benchmark::State& state)
{
    const ReportContext& c = bigEntryContext();
    qsizetype parts = 0;
    // Building the report and freeing it are both timed, as it lives for one iteration.
    for (auto _ : state) {
        const HTMLReport report = entriesNameReport(c);
        parts = report.parts.size();
        benchmark::DoNotOptimize(parts);
    }
    state.counters["parts"] = double(parts);
}
BENCHMARK(BM_EntriesByName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
