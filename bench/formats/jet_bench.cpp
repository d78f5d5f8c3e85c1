// Reading speed of the Jet reader and its table layer, run by hand on a
// release build:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_jet_bench && build/bench/bench/formats/qvl_jet_bench

#include "formats/teammanager/mdb_reader.h"
#include "support/jet_file_writer.h"

#include <benchmark/benchmark.h>

namespace {

using W = qvl::test::JetFileWriter;

// 100,000 rows of 20 columns: numbers, dates, texts and a flag, as a large
// TEAM MANAGER results table has.
QByteArray largeFile()
{
    W w;
    QList<W::Column> columns;
    for (int i = 0; i < 20; ++i) {
        const std::uint8_t type = i % 4 == 0 ? W::Long : i % 4 == 1 ? W::Text : i % 4 == 2 ? W::DateTime : W::Integer;
        columns.append(W::Column{QStringLiteral("C%1").arg(i), i == 19 ? std::uint8_t(W::Boolean) : type, {}, {}, {}, {}});
    }
    const int t = w.addTable(QStringLiteral("RESULT"), columns);
    for (int r = 0; r < 100000; ++r) {
        QList<W::Cell> cells;
        for (int i = 0; i < 20; ++i) {
            switch (i == 19 ? 4 : i % 4) {
            case 0: cells.append(W::longInt(r * 7 + i)); break;
            case 1: cells.append(W::text(QStringLiteral("v%1").arg(r % 1000))); break;
            case 2: cells.append(W::date(45000.25 + r % 400)); break;
            case 3: cells.append(W::integer(std::int16_t(r % 3000))); break;
            default: cells.append(W::boolean(r % 2)); break;
            }
        }
        w.addRow(t, cells);
    }
    return w.build();
}

void BM_ReadTable(benchmark::State& state)
{
    QByteArray bytes = largeFile();
    for (auto _ : state) {
        auto reader = qvl::MDBReader::openStream(qvl::test::memoryStream(bytes));
        const auto table = reader->readTable(QStringLiteral("RESULT"));
        if (!table || table->rows.size() != 100000)
            state.SkipWithError("the table did not read whole");
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);

// A damaged table: 65,535 declared columns, the page's slots all naming one
// row, and memos whose long-value row points to itself. The read must stop at
// the budget, quickly and in little memory (check with /usr/bin/time -v).
QByteArray budgetFile()
{
    W w;
    QList<W::Column> columns;
    QList<W::Cell> cells;
    for (int i = 0; i < 65535; ++i) {
        if (i < 100) {
            columns.append(W::Column{QStringLiteral("m%1").arg(i), W::Memo, {}, {}, {}, {}});
            cells.append(W::memoLoop(0x1000000));
        } else {
            columns.append(W::Column{QStringLiteral("c%1").arg(i), W::Memo, false, i % 256, i % 100, {}});
        }
    }
    W::TableOptions alias;
    alias.aliasSlots = 2041;
    w.addRow(w.addTable(QStringLiteral("Huge"), columns, alias), cells);
    return w.build();
}

void BM_BudgetStops(benchmark::State& state)
{
    QByteArray bytes = budgetFile();
    for (auto _ : state) {
        auto reader = qvl::MDBReader::openStream(qvl::test::memoryStream(bytes));
        if (reader->readTable(QStringLiteral("Huge")) || !reader->tooLarge(QStringLiteral("Huge")))
            state.SkipWithError("the damaged table was not refused");
    }
}
BENCHMARK(BM_BudgetStops)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
