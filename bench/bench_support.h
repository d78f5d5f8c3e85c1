#pragma once

// What the benchmarks of qvl_bench share. Each benchmark runs once per
// database document given on the command line and is shown in one table with
// its ratio to the plain QJsonDocument parse of the same bytes. To add one:
//
//     QVL_FILE_BENCHMARK(my_figure)
//     {
//         const TeamDatabase& db = file.database();   // decoded once per file
//         for (auto _ : state)
//             benchmark::DoNotOptimize(work(db));
//     }
//
// in any source of bench/ (listed in bench/CMakeLists.txt). Options go in a
// second argument: QVL_FILE_BENCHMARK(x, {.manualTime = true, .iterations = 1}).

#include "model/team_database.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace qvl {
class DatabaseStore;
}

class QTemporaryDir;

namespace qvl::bench {

// One document under measurement and what is made from it once (read,
// decoded, opened in a store). Only one document's cache is held at a time.
class BenchFile {
public:
    BenchFile(QString path, QString label);
    ~BenchFile();

    const QString& path() const { return m_path; }
    // The figure's column: the file's base name ("10MB").
    const QString& label() const { return m_label; }

    const QByteArray& bytes();
    const TeamDatabase& database();
    // The heap the decoded database holds.
    qint64 databaseHeapBytes();
    // A store that opened a copy of the file (its own path, so saves do not
    // touch the input), with timers long enough never to fire during a run.
    DatabaseStore& openedStore();
    // A new store that opened the copy; the caller owns it.
    std::unique_ptr<DatabaseStore> openStore();
    // The path of that copy, written on first use.
    QString storeCopyPath();
    // A folder for files the benchmarks write; removed with the cache.
    QString scratchFolder();

    // Frees what was made from the file.
    void release();

private:
    struct Cache;
    QString m_path;
    QString m_label;
    std::unique_ptr<Cache> m_cache;
};

struct BenchmarkOptions {
    // The benchmark reports times with state.SetIterationTime.
    bool manualTime = false;
    // A fixed iteration count per sample (0: Google Benchmark decides).
    int iterations = 0;
    // How many samples (runs of the benchmark, each of `iterations`) the
    // figure is the median of (0: the --benchmark_repetitions default).
    int repetitions = 0;
    // The samples' 90th percentile is reported beside their median, for
    // figures where the bad cases matter (the window's longest stall).
    bool highPercentile = false;
    // The figure is the process's memory: it runs on the C library's usual
    // heap, which hands freed memory back, rather than on the heap that keeps
    // it (see bench_main.cpp), as long as it runs in a process of its own.
    bool measuresMemory = false;
};

using FileBenchmark = void (*)(benchmark::State&, BenchFile&);
bool registerFileBenchmark(const char* name, FileBenchmark run, BenchmarkOptions options = {});

// The baseline every figure is compared with: QJsonDocument parsing the
// file's bytes, on one thread, for every iteration of `state`. Programs that
// measure a figure in a process of its own run it there too, after the
// figure, so that the ratio takes out how fast the machine was just then.
void parseJsonBaseline(benchmark::State& state, BenchFile& file);

// Bytes in use on the heap now (glibc's count of allocated blocks, mapped
// ones included).
qint64 heapInUse();

// Stores made on the calling thread start background work; this runs the
// main thread's events until `done` holds.
void processEventsUntil(const std::function<bool()>& done);

// Points the home and XDG folders into `home` and turns on Qt's test paths,
// so settings, backups and recent-file lists stay out of the user's own.
// False when `home` could not be made.
bool useScratchHome(const QTemporaryDir& home);

// The window's longest stall in an operation run on the main thread (which
// may serve events itself while it waits): a probe timer ticks on the main
// thread every millisecond, and the figure is the longest gap between two of
// its ticks (or between the start or end of the operation and the nearest
// tick), with the operation's whole time. Work the operation left to the
// writes queue is waited for afterwards, outside the figures.
struct Stall {
    double longestMs = 0;
    double totalMs = 0;
};
Stall longestStall(const std::function<void()>& operation);

} // namespace qvl::bench

#define QVL_FILE_BENCHMARK(name, ...)                                                                       \
    static void name(benchmark::State& state, ::qvl::bench::BenchFile& file);                              \
    [[maybe_unused]] static const bool name##_registered =                                                  \
        ::qvl::bench::registerFileBenchmark(#name, &name __VA_OPT__(, ::qvl::bench::BenchmarkOptions __VA_ARGS__)); \
    static void name([[maybe_unused]] benchmark::State& state, [[maybe_unused]] ::qvl::bench::BenchFile& file)
