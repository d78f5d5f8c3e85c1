// The slow steps of printing a long report in columns, through the real web
// engine: loading and measuring a 10,000-row body, and the whole column PDF.
// Run offscreen: QT_QPA_PLATFORM=offscreen (as root also
// QTWEBENGINE_DISABLE_SANDBOX=1).

#include "model/preferences.h"
#include "reports/output/html_report.h"
#include "views/reports/column_pdf_maker.h"
#include "views/reports/offscreen_report_page.h"
#include "views/reports/report_web_engine.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPageSize>

namespace {

using namespace qvl;

// Both benchmarks call this before their timing loop, so building the rows and the HTML is not
// part of either figure.
ReportColumnPrintJob longJob()
{
    std::vector<std::vector<ReportCell>> rows;
    // Row 9, for example, reads place 2, "Swimmer9, Anna", age 10 and time 1:05.19. Adding 10 to i
    // % 90 keeps the hundredths at two digits, 10 to 99.
    for (int i = 0; i < 10000; ++i)
        rows.push_back({ReportCell(QString::number(i % 8 + 1)), ReportCell(QStringLiteral("Swimmer%1, Anna").arg(i)),
                        ReportCell(QString::number(10 + i % 9)), ReportCell(QStringLiteral("1:05.%1").arg(i % 90 + 10))});
    HTMLReport report(QStringLiteral("Results"), QStringLiteral("Spring Invitational"));
    ReportPageOptions options;
    options.columns = 3;
    report.pageOptions = options;
    report.addHeading2(QStringLiteral("Girls 100 Free"));
    report.addTable({QStringLiteral("Pl"), QStringLiteral("Name"), QStringLiteral("Age"), QStringLiteral("Time")}, rows,
                    {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"));
    return *report.printHTML(QStringLiteral("Lions"), Preferences());
}

const ColumnPDFLimits generous{std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::minutes(5)};

void BM_LoadAndMeasureBody(benchmark::State& state)
{
    const ReportColumnPrintJob job = longJob();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto* page = new OffscreenReportPage(300);
        page->loadLimit = generous.load;
        page->measureLimit = generous.measure;
        QEventLoop loop;
        bool measured = false;
        qint64 loaded = 0;
        // The callbacks write to this iteration's locals by reference, which stay alive because
        // loop.exec() below blocks until one of them quits the loop. A load error quits without
        // measuring, so measured stays false and the run is reported as an error.
        page->load(job.bodyHTML, [&](auto error) {
            if (error)
                return loop.quit();
            // Read from the same timer as the iteration time, so it is a share of that time: 600
            // ms loaded out of 900 ms leaves 300 ms for measuring.
            loaded = timer.elapsed();
            page->measure([&](auto result) {
                measured = std::holds_alternative<ColumnPagePlanner::Geometry>(result);
                loop.quit();
            });
        });
        loop.exec();
        // Taken before the page is closed, so the figure holds making the page, loading and
        // measuring, but not tearing it down.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!measured)
            state.SkipWithError("not measured");
        state.counters["load ms"] = double(loaded);
        page->close();
        page->deleteLater();
    }
}
BENCHMARK(BM_LoadAndMeasureBody)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ColumnPDF(benchmark::State& state)
{
    const ReportColumnPrintJob job = longJob();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        qsizetype bytes = 0;
        makeColumnPDF(job, QPageSize(QPageSize::Letter).size(QPageSize::Point),
                      [&](auto result) {
                          // Any other alternative in the result leaves bytes at 0, which is
                          // reported below as a failed run.
                          if (auto* pdf = std::get_if<ColumnPDF>(&result))
                              bytes = pdf->data.size();
                          loop.quit();
                      },
                      generous);
        loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (bytes == 0)
            state.SkipWithError("no PDF");
        state.counters["PDF bytes"] = double(bytes);
    }
}
BENCHMARK(BM_ColumnPDF)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes before QApplication because Qt WebEngine needs its graphics context sharing settled
    // before the application object exists.
    prepareReportWebEngine();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed pages go before the engine's profile does.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // processEvents() does not deliver DeferredDelete events, so pages given to deleteLater()
        // need this explicit call. Further rounds handle events that a deletion itself posts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
