// The Top Times page builds its ranking on every redraw: the individual list
// (other courses converted) and the relay list, over a database of 2,000
// athletes and 100,000 results and over one of 20,000 athletes and 1,000,000
// results.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "views/performance/top_times_list.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <benchmark/benchmark.h>

namespace {

using namespace qvl;

struct Fixture {
    TeamDatabase db;
    DatabaseIndex index;
};

// Argument 0: 2,000 athletes, 400 meets and 100,000 results; argument 1: a
// decade of a large club, 20,000 athletes, 4,000 meets and 1,000,000 results.
const Fixture& fixture(int64_t size)
{
    const auto make = [](qint64 athletes, qint64 meets, qint64 results) {
        bench::SyntheticSizes sizes;
        sizes.athletes = athletes;
        sizes.meets = meets;
        sizes.results = results;
        Fixture made;
        made.db = bench::syntheticDatabase(sizes);
        made.index = DatabaseIndex(made.db);
        return made;
    };
    if (size == 0) {
        static const Fixture small = make(2000, 400, 100000);
        return small;
    }
    static const Fixture large = make(20000, 4000, 1000000);
    return large;
}

// The rows' texts as a short digest in the benchmark's label, so that two
// builds can be seen to list the same rows.
std::string rowsDigest(const QList<TopTimesRow>& rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TopTimesRow& row : rows) {
        hash.addData(QByteArray::number(row.rank));
        for (const QString& text : {row.name, row.age, row.team, row.time, row.tag, row.meet, row.date}) {
            hash.addData(QByteArrayView("\x1f"));
            hash.addData(text.toUtf8());
        }
        hash.addData(QByteArrayView("\x1e"));
    }
    return "digest=" + hash.result().toHex().left(16).toStdString();
}

void BM_IndividualTopTimesConverted(benchmark::State& state)
{
    const Fixture& f = fixture(state.range(0));
    TopTimesState choices;
    choices.filter.status = AthleteStatusFilter::all;
    QList<TopTimesRow> rows;
    for (auto _ : state)
        rows = topTimesRows(choices, f.db, f.index, {});
    state.SetLabel(rowsDigest(rows));
    state.counters["rows"] = double(rows.size());
    state.counters["athletes"] = double(f.db.athletes.size());
    state.counters["results"] = double(f.db.results.size());
}
// Wall-clock time: the searches spread over threads.
BENCHMARK(BM_IndividualTopTimesConverted)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RelayTopTimes(benchmark::State& state)
{
    const Fixture& f = fixture(state.range(0));
    TopTimesState choices;
    choices.eventKey = EventKey{Stroke::free, 200, true};
    QList<TopTimesRow> rows;
    for (auto _ : state)
        rows = topTimesRows(choices, f.db, f.index, {});
    state.SetLabel(rowsDigest(rows));
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_RelayTopTimes)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
