// qvl_window_bench [Google Benchmark options] DOCUMENT...
//
// The whole application opening a database handed to it on the command
// line, as a coach starts it: the file is read ahead while the main window
// is made and shown, the start-up action opens it after the first frame,
// and the store, the window and its pages install the database. So
// first_frame_ms (the window made and shown) runs beside the read, and
// switched_ms and shown_ms (from the open request) hold what of the read is
// left then; their sum is the time from the application made to the
// database on screen. qvl_start_bench (bench/start) times the program from
// its start. Run offscreen (QT_QPA_PLATFORM=offscreen).
//
// stall_open: the longest time the interface thread went without serving
// its events, from the open request (the window's first frame, which starts
// the open) to the window showing the database, plus a quiet tail that
// catches work the pages put off to a later turn of the event loop. A probe
// timer ticks every 2 ms; the figure is the longest gap between two ticks.
// worst_busy_ms is the interface thread's own processor time in its busiest
// gap, which a loaded machine does not inflate. after_backup_stall_ms: once
// the database shows, the longest gap while the window answers the change a
// backup makes (the date of the last backup).
//
// app_open_peak: the rise of the process's resident high mark while the
// window is made and opens the database, over what it held just before the
// file was handed over (before the read ahead of the file starts), and as a
// multiple of the file. Pages a process freed earlier are reused without
// showing, so this runs alone in a fresh process:
// --benchmark_filter=app_open_peak. The process's whole high mark is
// process_peak_MB; empty_window_MB is what it held with the empty window on
// screen, over the same baseline (the window and what the read ahead holds
// by then). before_anon_MB and before_file_MB split what the process held at
// the baseline into its private memory and the pages of its libraries and
// other mapped files.
//
// json_parse: the plain QJsonDocument parse of the document, after the
// figures; each figure's time is then printed again as a ratio to it, which
// takes out how fast the machine happened to be while this process ran.

#include "app/quorvel_app.h"
#include "bench/bench_support.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "views/reports/report_web_engine.h"
#include "views/view_pages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace window_benchmarks {
namespace {

using qvl::DatabaseStore;
using qvl::QuorvelApp;

// Quiet time after the database shows in which deferred work still counts.
constexpr qint64 tailNs = 400'000'000;
// Longest an open may take before the run is given up.
constexpr qint64 giveUpNs = 120'000'000'000;

struct Document {
    QString path;
    std::string label;
};

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// QVL_BENCH_MAPS=1 lists the mappings that hold the most resident memory
// with the empty window on screen: shared libraries, the heap, fonts.
void listLargestMappings()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    struct Mapping {
        QByteArray name;
        qint64 rssKb = 0;
    };
    std::map<QByteArray, qint64> byName; // a library's mappings together
    QByteArray current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            current = fields.size() >= 6 ? fields[5] : QByteArrayLiteral("[anonymous]");
            continue;
        }
        if (fields.size() >= 2 && fields[0] == "Rss:")
            byName[current] += fields[1].toLongLong();
    }
    std::vector<Mapping> mappings;
    for (const auto& [name, kb] : byName)
        mappings.push_back({name, kb});
    std::sort(mappings.begin(), mappings.end(), [](const Mapping& a, const Mapping& b) { return a.rssKb > b.rssKb; });
    for (size_t i = 0; i < std::min<size_t>(15, mappings.size()); ++i)
        std::fprintf(stderr, "%8.1f MB  %s\n", double(mappings[i].rssKb) / 1024.0, mappings[i].name.constData());
}

bool resetHighMark()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A fresh copy of the document per run: the store may save over a file it
// repaired while it opened it.
QString freshCopy(const QString& source, const QString& folder)
{
    const QString copy = folder + QStringLiteral("/") + QFileInfo(source).fileName();
    QFile::remove(copy);
    QFile::copy(source, copy);
    return copy;
}

struct Opening {
    double longestMs = 0;
    double busiestMs = 0;   // the thread's processor time in its busiest gap
    double afterBackupMs = 0; // the longest gap after a backup's change, once open
    double shownMs = 0;     // open request to the first frame after the switch
    double switchedMs = 0;  // open request to the store's switch
    double firstFrameMs = 0; // window made and shown (before the open request)
    bool opened = false;
};

// Makes the application, hands it the file as the command line does, shows
// the window and serves events until the database is on screen and the
// quiet tail has passed; an `expectedResults` below 0 asks only for some
// results. `beforeHandOver` runs once the application is made, just before
// the file is handed to it (and its read ahead starts); `beforeOpen` with the
// empty window on screen, just before the start-up action opens the file.
Opening openInWindow(const QString& path, qsizetype expectedResults, const std::function<void()>& beforeOpen = {},
                     bool measureBackup = false, const std::function<void()>& beforeHandOver = {})
{
    Opening result;
    QElapsedTimer made;
    made.start();
    auto app = std::make_unique<QuorvelApp>();
    if (beforeHandOver)
        beforeHandOver();
    app->handOverFiles({path});
    app->delegate().applicationDidFinishLaunching();
    QuorvelApp* appPointer = app.get();

    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 longest = 0;
    qint64 switchedAt = -1;
    qint64 shownAt = -1;
    bool probing = false;
    // QVL_BENCH_GAPS=1 lists every gap over 10 ms, to find what stalls.
    const bool showGaps = qEnvironmentVariableIntValue("QVL_BENCH_GAPS") > 0;

    // The interface thread's own processor time over each gap: on a busy
    // machine a gap also holds time the thread waited for a core, this is
    // the work that held it up.
    qint64 lastCpu = 0;
    qint64 busiest = 0;

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!probing)
            return;
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        busiest = std::max(busiest, cpu - lastCpu);
        if (lastTick >= 0) {
            longest = std::max(longest, now - lastTick);
            if (showGaps && now - lastTick > 10'000'000)
                std::fprintf(stderr, "gap %.1f ms (%.1f ms busy) ending at %.1f ms (switched at %.1f ms)\n",
                             double(now - lastTick) / 1e6, double(cpu - lastCpu) / 1e6, double(now) / 1e6,
                             double(switchedAt) / 1e6);
        }
        lastCpu = cpu;
        lastTick = now;
    });

    // The open request: the start-up action, which follows the first frame.
    QObject::connect(appPointer, &QuorvelApp::startUpStepRan, [&](qvl::StartUpStep step) {
        if (step != qvl::StartUpStep::linkDelegate)
            return;
        result.firstFrameMs = double(made.nsecsElapsed()) / 1e6;
        if (beforeOpen)
            beforeOpen();
        clock.start();
        lastTick = 0;
        lastCpu = threadCpuNs();
        probing = true;
    });
    QObject::connect(&appPointer->store(), &DatabaseStore::databaseSwitched, [&] {
        if (probing && switchedAt < 0)
            switchedAt = clock.nsecsElapsed();
    });

    // The first frame after the switch is the window showing the database.
    struct FrameWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && painted)
                painted();
            return QObject::eventFilter(watched, event);
        }
    } frames;
    frames.painted = [&] {
        if (switchedAt >= 0 && shownAt < 0)
            shownAt = clock.nsecsElapsed();
    };
    qApp->installEventFilter(&frames);

    ticker.start();
    app->showMainWindow();
    QElapsedTimer overall;
    overall.start();
    while (overall.nsecsElapsed() < giveUpNs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (shownAt >= 0 && clock.nsecsElapsed() - shownAt > tailNs)
            break;
    }
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - lastTick);
    busiest = std::max(busiest, threadCpuNs() - lastCpu);
    ticker.stop();
    qApp->removeEventFilter(&frames);

    result.longestMs = double(longest) / 1e6;
    result.busiestMs = double(busiest) / 1e6;

    DatabaseStore& store = appPointer->store();
    result.opened = shownAt >= 0 && store.currentPath() == path
        && (expectedResults < 0 ? !store.db().results.isEmpty() : store.db().results.size() == expectedResults);
    // What a backup changes in the database (its date in the preferences),
    // and the window's answer to it: the Home page brings itself up to date.
    if (result.opened && measureBackup) {
        lastTick = -1;
        longest = 0;
        clock.restart();
        ticker.start();
        QCoreApplication::processEvents();
        lastTick = clock.nsecsElapsed();
        const bool accepted = store.mutateWithoutUndo(
            [](qvl::TeamDatabase& db) { db.preferences.lastBackup = QDateTime::currentDateTimeUtc(); });
        if (!accepted)
            result.opened = false;
        const qint64 changedAt = clock.nsecsElapsed();
        while (clock.nsecsElapsed() - changedAt < tailNs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        longest = std::max(longest, clock.nsecsElapsed() - lastTick);
        ticker.stop();
        result.afterBackupMs = double(longest) / 1e6;
    }
    result.switchedMs = double(switchedAt) / 1e6;
    result.shownMs = double(shownAt) / 1e6;
    app.reset();
    DatabaseStore::writesQueue().waitUntilIdle();
    QCoreApplication::processEvents();
    return result;
}

qsizetype resultsIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return qvl::decodeDatabase(file.readAll()).results.size();
}

void stallOpen(benchmark::State& state, const Document& document, const QString& scratch)
{
    const qsizetype results = resultsIn(document.path);
    double worst = 0, busiest = 0, shown = 0, switched = 0, firstFrame = 0, afterBackup = 0;
    int runs = 0;
    for (auto _ : state) {
        const QString copy = freshCopy(document.path, scratch);
        const Opening opening = openInWindow(copy, results, {}, true);
        if (!opening.opened) {
            state.SkipWithError("the window did not show the database");
            break;
        }
        state.SetIterationTime(opening.longestMs / 1000.0);
        worst = std::max(worst, opening.longestMs);
        busiest = std::max(busiest, opening.busiestMs);
        afterBackup = std::max(afterBackup, opening.afterBackupMs);
        shown += opening.shownMs;
        switched += opening.switchedMs;
        firstFrame += opening.firstFrameMs;
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["worst_stall_ms"] = worst;
    state.counters["worst_busy_ms"] = busiest;
    state.counters["after_backup_stall_ms"] = afterBackup;
    state.counters["switched_ms"] = switched / runs;
    state.counters["shown_ms"] = shown / runs;
    state.counters["first_frame_ms"] = firstFrame / runs;
}

void appOpenPeak(benchmark::State& state, const Document& document, const QString& scratch)
{
    // Nothing is decoded here first: the pages it freed would be reused by
    // the open without showing in the high mark.
    const qint64 fileBytes = QFileInfo(document.path).size();
    for (auto _ : state) {
        const QString copy = freshCopy(document.path, scratch);
        qint64 before = 0;
        qint64 beforeAnon = 0; // the heap and other private memory
        qint64 beforeFile = 0; // pages of libraries and other mapped files
        qint64 emptyWindow = 0;
        bool reset = true;
        // QVL_BENCH_RSS=1 prints the resident set every 10 ms of the open, to
        // see which step holds the peak.
        std::atomic<bool> tracing = false;
        std::thread tracer;
        const bool trace = qEnvironmentVariableIntValue("QVL_BENCH_RSS") > 0;
        const auto stopTracer = [&] {
            tracing = false;
            if (tracer.joinable())
                tracer.join();
        };
        const auto baseline = [&] {
            reset = resetHighMark();
            before = statusKilobytes("VmRSS:");
            beforeAnon = statusKilobytes("RssAnon:");
            beforeFile = statusKilobytes("RssFile:");
        };
        const Opening opening = openInWindow(copy, -1, [&] {
            emptyWindow = statusKilobytes("VmRSS:");
            if (qEnvironmentVariableIntValue("QVL_BENCH_MAPS") > 0)
                listLargestMappings();
            if (trace) {
                tracing = true;
                tracer = std::thread([&tracing, before] {
                    QElapsedTimer since;
                    since.start();
                    while (tracing) {
                        std::fprintf(stderr, "rss %7.1f MB over the hand-over at %6.0f ms\n",
                                     double(statusKilobytes("VmRSS:") - before) / 1024.0,
                                     double(since.nsecsElapsed()) / 1e6);
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                });
            }
        }, false, baseline);
        stopTracer();
        const qint64 peak = statusKilobytes("VmHWM:");
        if (!reset) {
            state.SkipWithError("the resident set's high mark cannot be reset here");
            break;
        }
        if (!opening.opened) {
            state.SkipWithError("the window did not show the database");
            break;
        }
        state.counters["peak_MB"] = double(peak - before) / 1024.0;
        state.counters["peak_x_file"] = double(peak - before) * 1024.0 / double(std::max<qint64>(1, fileBytes));
        state.counters["empty_window_MB"] = double(emptyWindow - before) / 1024.0;
        state.counters["before_anon_MB"] = double(beforeAnon) / 1024.0;
        state.counters["before_file_MB"] = double(beforeFile) / 1024.0;
        state.counters["process_peak_MB"] = double(peak) / 1024.0;
        state.counters["process_peak_x_file"] = double(peak) * 1024.0 / double(std::max<qint64>(1, fileBytes));
    }
}

// Shows the runs as the console does and keeps each figure's time (the
// median of its samples when it has several), so that every figure can be
// given as a ratio to the parse of the same document in this process.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, as the library's own console is: lines
    // piped to grep must start with the figure's name.
    RatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            if (aggregate || m_medians.count(name) == 0)
                m_times[name] = run.GetAdjustedRealTime();
            if (aggregate)
                m_medians.insert(name);
            if (std::find(m_order.begin(), m_order.end(), name) == m_order.end())
                m_order.push_back(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "stall_open/10MB per json_parse of the same process: 0.512 (json_parse
    // 119.2 ms)", for each figure whose document's parse ran.
    void printRatios() const
    {
        for (const std::string& name : m_order) {
            const std::size_t slash = name.find('/');
            if (slash == std::string::npos || name.compare(0, slash, baselineName) == 0)
                continue;
            const auto base = m_times.find(std::string(baselineName) + name.substr(slash));
            if (base == m_times.end() || base->second <= 0)
                continue;
            std::printf("%s per %s of the same process: %.3f (%s %.4g ms)\n", name.c_str(), baselineName,
                        m_times.at(name) / base->second, baselineName, base->second);
        }
    }

    static constexpr const char* baselineName = "json_parse";

private:
    std::map<std::string, double> m_times;
    std::set<std::string> m_medians;
    std::vector<std::string> m_order;
};

} // namespace
} // namespace window_benchmarks

int main(int argc, char** argv)
{
    using namespace window_benchmarks;

    qputenv("TZ", "America/New_York");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, backups and recent-file lists go to a folder of their own.
    QTemporaryDir home;
    if (!qvl::bench::useScratchHome(home))
        return 2;
    // As the program does before its application: the web engine's shared
    // graphics context waits for a page, so no OpenGL driver is loaded (nor
    // counted in the memory held before the hand-over) under a display
    // server.
    qvl::prepareReportWebEngine();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuorvelBench"));
    QApplication::setApplicationName(QStringLiteral("QuorvelBench"));
    QApplication::setQuitOnLastWindowClosed(false);
    qvl::installViewPages();

    benchmark::Initialize(&argc, argv);
    std::vector<Document> documents;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "qvl_window_bench: no such document: %s\n", argv[i]);
            return 2;
        }
        documents.push_back({path, QFileInfo(path).completeBaseName().toStdString()});
    }
    if (documents.empty()) {
        std::fprintf(stderr, "usage: qvl_window_bench [benchmark options] DOCUMENT...\n");
        return 2;
    }
    const QString scratch = home.path() + QStringLiteral("/documents");
    QDir().mkpath(scratch);

    for (const Document& document : documents) {
        benchmark::RegisterBenchmark(("stall_open/" + document.label).c_str(),
                                     [document, scratch](benchmark::State& state) {
                                         stallOpen(state, document, scratch);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("app_open_peak/" + document.label).c_str(),
                                     [document, scratch](benchmark::State& state) {
                                         appOpenPeak(state, document, scratch);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    // The parse each figure is compared with, after every figure: run
    // first, it would leave freed pages that app_open_peak's high mark does
    // not show.
    std::vector<std::unique_ptr<qvl::bench::BenchFile>> files;
    for (const Document& document : documents) {
        files.push_back(std::make_unique<qvl::bench::BenchFile>(document.path, QString::fromStdString(document.label)));
        benchmark::RegisterBenchmark((std::string(RatioReporter::baselineName) + "/" + document.label).c_str(),
                                     [file = files.back().get()](benchmark::State& state) {
                                         qvl::bench::parseJsonBaseline(state, *file);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
