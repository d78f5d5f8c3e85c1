// Speed of the TEAM MANAGER import over a synthetic database of 5,000
// athletes and 100,000 results, run by hand on a release build:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_tm_import_bench && build/bench/bench/io/qvl_tm_import_bench

#include "formats/teammanager/tm_schema_guess.h"
#include "io/tm_import_run.h"
#include "support/jet_file_writer.h"

#include <benchmark/benchmark.h>

namespace {

using W = qvl::test::JetFileWriter;

// Sets just the name and type of a column and leaves its other four members empty. The name is
// read as Latin-1, which suits the plain ASCII names used here.
W::Column col(const char* name, std::uint8_t type) { return W::Column{QString::fromLatin1(name), type, {}, {}, {}, {}}; }

QByteArray largeFile()
{
    constexpr int athletes = 5000, meets = 50, eventsPerMeet = 20, results = 100000;
    W w;
    // addTable returns the number that addRow needs to find the table, and each row lists its
    // values in the order of the columns declared here.
    const int team = w.addTable(QStringLiteral("TEAM"), {col("Team", W::Long), col("TCode", W::Text), col("TName", W::Text)});
    w.addRow(team, {W::longInt(1), W::text(QStringLiteral("DOLP")), W::text(QStringLiteral("Dolphins"))});
    const int athlete = w.addTable(QStringLiteral("ATHLETE"), {col("Athlete", W::Long), col("Team1", W::Long),
                                                               col("Last", W::Text), col("First", W::Text),
                                                               col("Sex", W::Text), col("ID_NO", W::Text)});
    for (int i = 1; i <= athletes; ++i) {
        w.addRow(athlete, {W::longInt(i), W::longInt(1), W::text(QStringLiteral("Last%1").arg(i)),
                           W::text(QStringLiteral("First%1").arg(i)), W::text(i % 2 ? QStringLiteral("F") : QStringLiteral("M")),
                           W::text(QStringLiteral("ID%1").arg(i))});
    }
    const int meet = w.addTable(QStringLiteral("MEET"), {col("Meet", W::Long), col("MName", W::Text), col("Start", W::DateTime)});
    // Start dates lie 7 apart, from 44007 for the first meet to 44350 for the fiftieth.
    for (int m = 1; m <= meets; ++m)
        w.addRow(meet, {W::longInt(m), W::text(QStringLiteral("Meet %1").arg(m)), W::date(44000 + 7 * m)});
    const int event = w.addTable(QStringLiteral("MTEVENT"), {col("MtEvent", W::Long), col("Meet", W::Long), col("MtEv", W::Integer),
                                                             col("Distance", W::Integer), col("Stroke", W::Integer),
                                                             col("Sex", W::Text), col("I_R", W::Text)});
    for (int m = 1; m <= meets; ++m) {
        // Event ids are m * 100 + e, so event 5 of meet 3 is 305. They stay unique only while a
        // meet has fewer than 100 events. Distances cycle through 100, 150, 200 and 50.
        for (int e = 1; e <= eventsPerMeet; ++e)
            w.addRow(event, {W::longInt(m * 100 + e), W::longInt(m), W::integer(std::int16_t(e)), W::integer(std::int16_t(50 * (1 + e % 4))),
                             W::integer(std::int16_t(1 + e % 5)), W::text(e % 2 ? QStringLiteral("F") : QStringLiteral("M")),
                             W::text(QStringLiteral("I"))});
    }
    const int result = w.addTable(QStringLiteral("RESULT"), {col("RESULT", W::Long), col("MEET", W::Long), col("ATHLETE", W::Long),
                                                             col("MTEVENT", W::Long), col("SCORE", W::Long), col("F_P", W::Text),
                                                             col("TEAM", W::Long), col("I_R", W::Text)});
    for (int r = 1; r <= results; ++r) {
        // The remainders keep every reference inside the rows written above. For r = 57 they give
        // meet 8, athlete 58 and event 818, and both athlete and event are M because their numbers
        // have the same parity. Rows r and r + 5000 share athlete, meet and event, so the score is
        // what tells them apart: 3001 for r = 1, 8001 for r = 5001.
        const int m = 1 + r % meets;
        w.addRow(result, {W::longInt(r), W::longInt(m), W::longInt(1 + r % athletes), W::longInt(m * 100 + 1 + r % eventsPerMeet),
                          W::longInt(3000 + r % 7919), W::text(QStringLiteral("F")), W::longInt(1), W::text(QStringLiteral("I"))});
    }
    return w.build();
}

void BM_ImportLargeDatabase(benchmark::State& state)
{
    // The file is made before the loop, so the time covers opening it, guessing the schema and
    // importing, but not writing it.
    QByteArray bytes = largeFile();
    for (auto _ : state) {
        auto reader = qvl::MDBReader::openStream(qvl::test::memoryStream(bytes));
        const qvl::TMSchemaGuess guess(*reader);
        qvl::TeamDatabase db;
        const auto summary = qvl::TMImport::run(*reader, guess.tables, guess.standardTables, {}, db);
        // Every athlete must arrive, while up to 10,000 of the results may be left out. These
        // numbers repeat the constants in largeFile and have to change with them. A shortfall
        // marks the run as an error instead of reporting a fast time for a partial import.
        if (summary.athletes != 5000 || summary.results < 90000) {
            state.SkipWithError("the import did not bring everything");
        }
        state.counters["athletes"] = double(summary.athletes);
        state.counters["results"] = double(summary.results);
        benchmark::DoNotOptimize(db);
    }
}
// A single pass is fixed here, so the reported time is one sample, not an average.
BENCHMARK(BM_ImportLargeDatabase)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
