// The output side of a long report: the screen document and the CSV text of
// a 10,000-row results table, and the column plan of its measured layout.

#include "model/preferences.h"
#include "reports/columns/column_page_geometry.h"
#include "reports/columns/column_page_planner.h"
#include "reports/output/html_report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

namespace {

using namespace qvl;

// Used by both benchmarks, so the written table and the planned layout have the same number of
// rows.
constexpr int rowCount = 10000;

// Each value follows from the row number alone, so every run gets the same text. Row 125 has place
// 6, age 18, time 1:05.25 and 5 points. The name holds a comma and an ampersand, which CSV and
// HTML each treat specially.
std::vector<std::vector<ReportCell>> resultRows()
{
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        rows.push_back({ReportCell(QString::number(i % 8 + 1)), ReportCell(QStringLiteral("Swimmer%1, Anna & Co").arg(i)),
                        ReportCell(QString::number(10 + i % 9)), ReportCell(QStringLiteral("LIONS")),
                        ReportCell(QStringLiteral("1:%1.%2").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0'))),
                        ReportCell(QStringLiteral("1:05.12")), ReportCell(QString::number(i % 20)),
                        ReportCell::html(QStringLiteral("<span class=\"tag\">PB</span>"))});
    }
    return rows;
}

void BM_DocumentAndCSV(benchmark::State& state)
{
    // Built once ahead of the loop, so making the cells is not timed.
    const auto rows = resultRows();
    const Preferences preferences;
    for (auto _ : state) {
        // Made anew in each pass, so every pass handles one heading and one table; filling the
        // report is part of the figure.
        HTMLReport report(QStringLiteral("Results"), QStringLiteral("Spring Invitational"));
        report.addHeading2(QStringLiteral("Girls 11-12 100 Free"));
        report.addTable({QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Age"), QStringLiteral("Team"),
                         QStringLiteral("Time"), QStringLiteral("Seed"), QStringLiteral("Pts"), QString()},
                        rows, {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r")}, QStringLiteral("compact"));
        benchmark::DoNotOptimize(report.html(QStringLiteral("Lions"), preferences));
        benchmark::DoNotOptimize(reportCSVText(report.csvSections));
    }
}
BENCHMARK(BM_DocumentAndCSV)->Unit(benchmark::kMillisecond);

// A measured layout like the one above in three columns on Letter: a row
// every 18 px, a cut allowed between any two rows, one table with its head.
void BM_ColumnPlanning(benchmark::State& state)
{
    ColumnPagePlanner::Geometry geometry;
    const double headBottom = 40;
    geometry.breaks.reserve(rowCount + 1);
    geometry.starts.reserve(rowCount);
    // One pass more than the loop for the starts: break i is the top of row i, and the last, 40 +
    // 18 * 10000 = 180040, is the bottom of the table.
    for (int i = 0; i <= rowCount; ++i)
        geometry.breaks.push_back(headBottom + 18.0 * i);
    for (int i = 0; i < rowCount; ++i)
        geometry.starts.push_back(headBottom + 18.0 * i);
    geometry.height = geometry.contentBottom = geometry.bodyBottom = headBottom + 18.0 * rowCount;
    geometry.tables.push_back({20, geometry.contentBottom, 20, headBottom});
    // 612 by 792 points is 8.5 by 11 inches at 72 points to the inch.
    const ColumnPageGeometry page(3, false, QSizeF(612, 792));
    const double scale = page.drawingScale(page.bodyLayoutWidth);
    // The geometry and scale are ready by now, so the time covers the band heights, the strips and
    // the page count.
    for (auto _ : state) {
        const auto strips = ColumnPagePlanner::strips(geometry, page.columnCount, page.firstBandHeight(120, scale),
                                                      page.laterBandHeight(scale));
        benchmark::DoNotOptimize(ColumnPagePlanner::pageCount(strips));
    }
}
BENCHMARK(BM_ColumnPlanning)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before the run, as it reads the benchmark options from the command line and
    // takes them out of argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
