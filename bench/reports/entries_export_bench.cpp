// The entries spreadsheet of one meet of 2,000 entries (1,800 individual,
// 200 relays of four) inside a database of 100,000 results, by the general
// template: the export records (every individual entry searches its
// athlete's best time, every relay its seed) and the lines. Aim: under
// 200 ms in a release build.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "reports/entries_export/entries_csv_builder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

constexpr int kIndividual = 1800;
constexpr int kRelays = 200;

// The meet is held twice: inside db, and as a copy in its own field, which is what the benchmark
// passes on.
struct BigMeet {
    TeamDatabase db;
    DatabaseIndex index;
    Meet meet;
};

// Built on the first call and kept for the rest of the process, so repeated runs of the benchmark
// function share one database.
const BigMeet& bigMeet()
{
    static const BigMeet made = [] {
        bench::SyntheticSizes sizes;
        sizes.athletes = 2000;
        sizes.meets = 300;
        sizes.results = 100000;
        BigMeet m;
        m.db = bench::syntheticDatabase(sizes);
        Meet& meet = m.db.meets.front();
        std::vector<MeetEvent> individual;
        std::vector<MeetEvent> relays;
        for (MeetEvent& event : meet.events) {
            // Set before the copy into the vectors, so a relay cloned from them below has this
            // kind too.
            event.kind = EventKind::entry;
            (event.isRelay ? relays : individual).push_back(event);
        }
        // A meet without relay events gets two, cloned from its first individual event under fresh
        // ids. They join the meet as well as the vector, so that the eventID of a relay entry is
        // found among the meet's events.
        if (relays.empty() && !individual.empty()) {
            for (const qint64 distance : {200, 400}) {
                MeetEvent relay = individual.front();
                relay.id = QUuid::createUuid();
                relay.isRelay = true;
                relay.distance = distance;
                meet.events.push_back(relay);
                relays.push_back(relay);
            }
        }
        // The generated entries go and the results stay, which leaves the entries made below as
        // the only ones in the database.
        m.db.entries.clear();
        const qsizetype athletes = m.db.athletes.size();
        for (int i = 0; i < kIndividual; ++i) {
            MeetEntry e;
            e.meetID = meet.id;
            e.eventID = individual[size_t(i) % individual.size()].id;
            e.athleteID = m.db.athletes[i % athletes].id;
            m.db.entries.append(e);
        }
        for (int i = 0; i < kRelays; ++i) {
            MeetEntry e;
            e.meetID = meet.id;
            e.eventID = relays[size_t(i) % relays.size()].id;
            e.isRelay = true;
            // With the two added events, even i enter the 200 as A, C or E and odd i the 400 as B,
            // D or F.
            e.relayLetter = QString(QChar(u'A' + i % 6));
            if (!m.db.teams.isEmpty())
                e.teamID = m.db.teams[i % m.db.teams.size()].id;
            for (int leg = 0; leg < 4; ++leg)
                e.relayLegs.push_back(m.db.athletes[(i * 4 + leg) % athletes].id);
            m.db.entries.append(e);
        }
        // Indexed only once events and entries are final; the copy of the meet likewise has to
        // follow the added relay events.
        m.index = DatabaseIndex(m.db);
        m.meet = meet;
        return m;
    }();
    return made;
}

void BM_EntriesCSVGeneral(benchmark::State& state)
{
    // Fetched ahead of the loop, which keeps building the database out of the timing.
    const BigMeet& m = bigMeet();
    const auto& templ = EntriesCSVTemplate::general();
    qsizetype lines = 0;
    for (auto _ : state) {
        const auto records = EntryExportRecord::records(m.meet, std::nullopt, templ.includeRelays,
                                                        templ.includeDiving, m.db, m.index);
        const EntriesCSVBuilder builder(templ, m.meet, m.db, m.index, QString());
        lines = builder.lines(records).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_EntriesCSVGeneral)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
