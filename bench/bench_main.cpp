// qvl_bench [Google Benchmark options] DOCUMENT...
//
// Runs every registered benchmark on each document, then prints one table:
// per document the time of each figure in milliseconds and its ratio to the
// plain QJsonDocument parse of the same bytes, followed by the counters.
// Times are wall-clock unless noted.
//
// Each figure is the median of several samples (--benchmark_repetitions, 5
// unless a benchmark asks for more; each sample runs for at least
// --benchmark_min_time, 0.1 s, or its fixed iteration count), with the
// samples' spread beside it. On a shared machine single samples move by a
// third from one moment to the next while a median of five stays put; and
// the first sample, which pays for the process's first use of the code and
// memory, falls out of the median instead of becoming the figure. The
// options given on the command line replace these defaults.
//
// The process keeps the memory it frees instead of handing it back to the
// kernel: otherwise every iteration of a figure that builds a database pays
// again for the kernel to fault in and zero its pages, whose cost on a
// virtual machine reclaiming memory swings with what the host is doing.
// The figures are the program's own work on a warm heap; what a first open
// in a fresh process costs is measured by open_peak (which keeps the usual
// heap) and by the window's benchmarks, each run in a process of its own by
// scripts/bench.sh.

#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qvl::bench {
namespace {

constexpr const char* baselineName = "json_parse";

struct Registered {
    std::string name;
    FileBenchmark run;
    BenchmarkOptions options;
};

std::vector<Registered>& registry()
{
    static std::vector<Registered> benchmarks;
    return benchmarks;
}

struct Figure {
    double milliseconds = 0;
    double cpuMilliseconds = 0; // of the thread that ran the benchmark
    std::map<std::string, double> counters;
    // The samples' coefficient of variation (wall-clock), when there were
    // several samples.
    std::optional<double> spread;
    // Their 90th percentile (wall-clock ms), for figures that ask for it.
    std::optional<double> highPercentile;
};

// The `p`th percentile of the samples, interpolated between the two nearest.
double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const double position = p * double(samples.size() - 1);
    const std::size_t below = std::size_t(std::floor(position));
    const std::size_t above = std::min(below + 1, samples.size() - 1);
    return samples[below] + (position - double(below)) * (samples[above] - samples[below]);
}

// The aggregates worth showing on the console; the table takes the rest.
bool shownOnConsole(const benchmark::BenchmarkReporter::Run& run)
{
    return run.run_type != benchmark::BenchmarkReporter::Run::RT_Aggregate || run.aggregate_name == "median"
        || run.aggregate_name == "cv" || run.aggregate_name == "p90";
}

// Collects the runs for the table and shows them as the console does.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (shownOnConsole(run))
                shown.push_back(run);
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred
                || (aggregate && run.aggregate_name != "median" && run.aggregate_name != "cv"
                    && run.aggregate_name != "p90"))
                continue;
            // "decode/10MB": the name the benchmark was registered with.
            const std::string full = run.run_name.function_name;
            const std::size_t slash = full.find('/');
            const std::string name = full.substr(0, slash);
            const std::string label = slash == std::string::npos ? std::string() : full.substr(slash + 1);
            Figure& figure = m_figures[name][label];
            if (!aggregate) {
                // A single sample is the figure; with several, their median
                // replaces it when it arrives.
                if (m_medianSeen.count(full) == 0)
                    setTimes(figure, run);
            } else if (run.aggregate_name == "median") {
                m_medianSeen.insert(full);
                setTimes(figure, run);
            } else if (run.aggregate_name == "cv") {
                figure.spread = run.real_accumulated_time;
            } else {
                figure.highPercentile = run.GetAdjustedRealTime();
            }
            if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
                m_names.push_back(name);
            if (std::find(m_labels.begin(), m_labels.end(), label) == m_labels.end())
                m_labels.push_back(label);
        }
        ConsoleReporter::ReportRuns(shown);
    }

    // Per document: wall-clock milliseconds (four digits, so microsecond
    // figures keep theirs) and their ratio to the parse, the samples' spread
    // (coefficient of variation, %), then the calling thread's CPU
    // milliseconds and their ratio (blind to work done on other threads,
    // which decoding, encoding, saving and zipping spread over every core).
    void printTable() const
    {
        std::printf("\nMedians of the samples; \"+-%%\" is their spread (coefficient of variation).\n");
        std::printf("%-*s", nameWidth(), "figure");
        for (const std::string& label : m_labels)
            std::printf(" | %9s %6s %4s %9s %6s", (label + " ms").c_str(), "x", "+-%", "cpu ms", "x");
        std::printf("\n");
        for (const std::string& name : m_names) {
            std::printf("%-*s", nameWidth(), name.c_str());
            for (const std::string& label : m_labels) {
                const auto figure = find(name, label);
                const auto base = find(baselineName, label);
                if (!figure) {
                    std::printf(" | %9s %6s %4s %9s %6s", "-", "", "", "-", "");
                    continue;
                }
                std::printf(" | %9.4g %6s %4s %9.4g %6s", figure->milliseconds,
                            ratio(figure->milliseconds, base ? base->milliseconds : 0).c_str(),
                            figure->spread ? std::to_string(int(std::lround(*figure->spread * 100))).c_str() : "",
                            figure->cpuMilliseconds,
                            ratio(figure->cpuMilliseconds, base ? base->cpuMilliseconds : 0).c_str());
            }
            std::printf("\n");
        }
        for (const std::string& name : m_names) {
            std::vector<std::string> counters;
            for (const std::string& label : m_labels) {
                if (const auto figure = find(name, label)) {
                    for (const auto& entry : figure->counters) {
                        if (std::find(counters.begin(), counters.end(), entry.first) == counters.end())
                            counters.push_back(entry.first);
                    }
                }
            }
            for (const std::string& counter : counters) {
                printRow(name, name + "." + counter, [&](const Figure& figure) -> std::optional<double> {
                    if (figure.counters.count(counter))
                        return figure.counters.at(counter);
                    return std::nullopt;
                });
            }
            printRow(name, name + ".p90_ms", [](const Figure& figure) { return figure.highPercentile; }, true);
        }
    }

private:
    // One row of values beside the figures (a counter), skipped when
    // `optional` and no document has a value.
    template <typename Value>
    void printRow(const std::string& name, const std::string& row, const Value& value, bool optional = false) const
    {
        std::vector<std::optional<double>> values;
        bool any = false;
        for (const std::string& label : m_labels) {
            const auto figure = find(name, label);
            values.push_back(figure ? value(*figure) : std::nullopt);
            any = any || values.back().has_value();
        }
        if (optional && !any)
            return;
        std::printf("%-*s", nameWidth(), row.c_str());
        for (const std::optional<double>& v : values) {
            if (v)
                std::printf(" | %9.4g %6s %4s %9s %6s", *v, "", "", "", "");
            else
                std::printf(" | %9s %6s %4s %9s %6s", "-", "", "", "", "");
        }
        std::printf("\n");
    }

    // The first column holds the longest row name: the figure's and its
    // counters'.
    int nameWidth() const
    {
        std::size_t width = 28;
        for (const std::string& name : m_names) {
            width = std::max(width, name.size() + 7); // ".p90_ms"
            for (const auto& [label, figure] : m_figures.at(name)) {
                for (const auto& entry : figure.counters)
                    width = std::max(width, name.size() + 1 + entry.first.size());
            }
        }
        return int(width);
    }

    static void setTimes(Figure& figure, const Run& run)
    {
        figure.milliseconds = run.GetAdjustedRealTime();
        figure.cpuMilliseconds = run.GetAdjustedCPUTime();
        figure.counters.clear();
        for (const auto& [counter, value] : run.counters)
            figure.counters[counter] = value.value;
    }

    static std::string ratio(double value, double base)
    {
        if (base <= 0)
            return std::string();
        char text[32];
        std::snprintf(text, sizeof text, value / base < 10 ? "%.3f" : "%.1f", value / base);
        return text;
    }

    std::optional<Figure> find(const std::string& name, const std::string& label) const
    {
        const auto byName = m_figures.find(name);
        if (byName == m_figures.end())
            return std::nullopt;
        const auto figure = byName->second.find(label);
        if (figure == byName->second.end())
            return std::nullopt;
        return figure->second;
    }

    std::map<std::string, std::map<std::string, Figure>> m_figures;
    std::set<std::string> m_medianSeen;
    std::vector<std::string> m_names;
    std::vector<std::string> m_labels;
};

// Freed memory stays with the process from the first benchmark on that does
// not measure memory (see the top of this file): no trimming of the heap's
// top, and large blocks from the heap too, as a block of its own mapping is
// unmapped again when freed.
void keepFreedMemory()
{
    static const bool kept = [] {
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        mallopt(M_MMAP_MAX, 0);
        return true;
    }();
    (void)kept;
}

} // namespace

bool registerFileBenchmark(const char* name, FileBenchmark run, BenchmarkOptions options)
{
    registry().push_back({name, run, options});
    return true;
}

} // namespace qvl::bench

int main(int argc, char** argv)
{
    using namespace qvl::bench;

    qputenv("TZ", "America/New_York");
    tzset();
    // Settings, backups and recent-file lists go to a folder of their own.
    QTemporaryDir home;
    if (!useScratchHome(home))
        return 2;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelBench"));
    QCoreApplication::setApplicationName(QStringLiteral("QuorvelBench"));

    // The defaults go first, so the same options given on the command line
    // win.
    std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_min_time=0.1",
                                         "--benchmark_display_aggregates_only=true"};
    std::vector<char*> arguments = {argv[0]};
    for (std::string& option : defaults)
        arguments.push_back(option.data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    char** given = arguments.data();
    std::vector<std::unique_ptr<BenchFile>> files;
    for (int i = 1; i < count; ++i) {
        const QString path = QString::fromLocal8Bit(given[i]);
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "qvl_bench: no such document: %s\n", given[i]);
            return 2;
        }
        files.push_back(std::make_unique<BenchFile>(path, QFileInfo(path).completeBaseName()));
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: qvl_bench [benchmark options] DOCUMENT...\n");
        return 2;
    }

    // A figure of the process's memory goes first, before any other work
    // leaves freed pages behind to reuse, so that one process can measure
    // it and then the parse it is compared with
    // (--benchmark_filter='^(open_peak|json_parse)/').
    std::vector<const Registered*> ordered;
    for (const bool memory : {true, false}) {
        for (const Registered& registered : registry()) {
            if (registered.options.measuresMemory == memory)
                ordered.push_back(&registered);
        }
    }
    for (const auto& file : files) {
        BenchFile* target = file.get();
        for (const Registered* entry : ordered) {
            const Registered& registered = *entry;
            const std::string name = registered.name + "/" + target->label().toStdString();
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
                name.c_str(), [run = registered.run, target, memory = registered.options.measuresMemory](
                                  benchmark::State& state) {
                    if (!memory)
                        keepFreedMemory();
                    try {
                        run(state, *target);
                    } catch (const std::exception& e) {
                        state.SkipWithError(e.what());
                    }
                });
            b->Unit(benchmark::kMillisecond);
            if (registered.options.manualTime)
                b->UseManualTime();
            else
                b->UseRealTime();
            if (registered.options.iterations > 0)
                b->Iterations(registered.options.iterations);
            if (registered.options.repetitions > 0)
                b->Repetitions(registered.options.repetitions);
            if (registered.options.highPercentile)
                b->ComputeStatistics("p90", [](const std::vector<double>& samples) { return percentile(samples, 0.9); });
        }
    }

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
