// The phone-app backup of the 100 MB synthetic database (76,566 results,
// 1,802 meets) with every team: should stay under 10 s. The counters
// "beforeMB" and "peakMB" are the process's resident high mark with the
// database and its index built, and after the runs.

#include "bench/synthetic_database.h"
#include "platform/serial_queue.h"
#include "sync/backup/hrn_backup_writer.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

using namespace qvl;

// The figures of the 100 MB database the export is measured on.
bench::SyntheticSizes sizes()
{
    bench::SyntheticSizes sizes = bench::sizesForMegabytes(100);
    sizes.athletes = 4548;
    sizes.meets = 1802;
    sizes.results = 76566;
    return sizes;
}

struct Fixture {
    TeamDatabase db;
    DatabaseIndex index;
    std::vector<QUuid> teams;

    Fixture() : db(bench::syntheticDatabase(sizes())), index(db)
    {
        for (const Team& team : db.teams)
            teams.push_back(team.id);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void exportAllTeams(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto highMarkMB = [] {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_maxrss) / 1024.0;
    };
    const double before = highMarkMB();
    QTemporaryDir dir;
    SerialQueue queue(QStringLiteral("bench.hrn_export"));
    const SyncStateFiles files(queue, dir.path());
    const QDateTime now(QDate(2025, 3, 9), QTime(14, 0), Qt::UTC);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const HRNBackupExport out = HRNInterop::exportBackup(f.db, f.index, f.teams, files, [now] { return now; });
        bytes = out.archive.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["beforeMB"] = before;
    state.counters["peakMB"] = highMarkMB();
    state.counters["archiveMB"] = double(bytes) / 1e6;
    state.counters["results"] = double(f.db.results.size());
    state.counters["meets"] = double(f.db.meets.size());
}
BENCHMARK(exportAllTeams)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
