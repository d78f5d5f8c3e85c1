// Speed of reading a large DSV meet results list and converting it to LENEX,
// run by hand on a release build:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_dsv_bench && build/bench/bench/formats/qvl_dsv_bench

#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_reader.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// A meet results list of `results` individual results with two splits each,
// spread over 40 events, 200 clubs and 20 swimmers per club and event.
QString meetResultsList(int results)
{
    QStringList lines{QStringLiteral("FORMAT:Wettkampfergebnisliste;7;"), QStringLiteral("ERZEUGER:Bench;1;;"),
                      QStringLiteral("VERANSTALTUNG:Bench;Stadt;25;AUTOMATISCH;"),
                      QStringLiteral("ABSCHNITT:1;01.02.2025;09:00;N;")};
    for (int e = 1; e <= 40; ++e) {
        lines.append(QStringLiteral("WETTKAMPF:%1;E;1;;100;F;GL;W;SW;;;").arg(e));
        lines.append(QStringLiteral("WERTUNG:%1;E;%1;JG;2010;2012;W;Jahrgang 2010-2012;").arg(e));
    }
    for (int c = 1; c <= 200; ++c)
        lines.append(QStringLiteral("VEREIN:Verein %1;%2;17;GER;").arg(c).arg(1000 + c));
    for (int i = 0; i < results; ++i) {
        const int event = i % 40 + 1;
        const int club = (i / 40) % 200 + 1;
        const int person = i / 40 + 1;
        const double seconds = 60 + (i % 997) / 10.0;
        const QString time = QStringLiteral("00:01:%1,%2").arg(int(seconds) - 60, 2, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0'));
        lines.append(QStringLiteral("PNERGEBNIS:%1;E;%1;%2;;Name%3, Vorname;%4;%3;W;2011;;Verein %5;%6;%7;;;GER;;;")
                         .arg(event).arg(i % 50 + 1).arg(person).arg(100000 + person).arg(club).arg(1000 + club).arg(time));
        lines.append(QStringLiteral("PNZWISCHENZEIT:%1;%2;E;50;00:00:30,00;").arg(person).arg(event));
        lines.append(QStringLiteral("PNZWISCHENZEIT:%1;%2;E;100;%3;").arg(person).arg(event).arg(time));
    }
    lines.append(QStringLiteral("DATEIENDE"));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Both figures start from the file's bytes, decoded as an import decodes
// them, and count those bytes: MB/s of input, whatever the text's width in
// memory.
void readAndConvert(benchmark::State& state)
{
    const QByteArray data = meetResultsList(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        const qvl::dsv::Document document = qvl::dsv::parseDocument(qvl::dsv::decodeText(data));
        const QByteArray xml = qvl::dsv::lenexData(document, {}, QDate(2025, 6, 1));
        benchmark::DoNotOptimize(xml.size());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(readAndConvert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void readOnly(benchmark::State& state)
{
    const QByteArray data = meetResultsList(int(state.range(0))).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::dsv::parseDocument(qvl::dsv::decodeText(data)).results.size());
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(readOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
