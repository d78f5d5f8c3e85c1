// qvl_bench [Google Benchmark options] DOCUMENT...
//
// Runs every registered benchmark on each document, then prints one table:
// per document the time of each figure in milliseconds and its ratio to the
// plain QJsonDocument parse of the same bytes, followed by the counters.
// Times are wall-clock unless noted.

#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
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
};

// Collects the runs for the table and shows them as the console does.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string full = run.benchmark_name();
            const std::size_t slash = full.find('/');
            const std::string name = full.substr(0, slash);
            std::string label = slash == std::string::npos ? std::string() : full.substr(slash + 1);
            if (const std::size_t extra = label.find('/'); extra != std::string::npos)
                label.resize(extra); // the manual_time / real_time suffix
            Figure figure;
            figure.milliseconds = run.GetAdjustedRealTime();
            figure.cpuMilliseconds = run.GetAdjustedCPUTime();
            for (const auto& [counter, value] : run.counters)
                figure.counters[counter] = value.value;
            m_figures[name][label] = figure;
            if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
                m_names.push_back(name);
            if (std::find(m_labels.begin(), m_labels.end(), label) == m_labels.end())
                m_labels.push_back(label);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Per document: wall-clock milliseconds and their ratio to the parse,
    // then the calling thread's CPU milliseconds and their ratio (steadier on
    // a busy machine, but blind to work done on other threads).
    void printTable() const
    {
        std::printf("\n%-28s", "figure");
        for (const std::string& label : m_labels)
            std::printf(" | %9s %6s %9s %6s", (label + " ms").c_str(), "x", "cpu ms", "x");
        std::printf("\n");
        for (const std::string& name : m_names) {
            std::printf("%-28s", name.c_str());
            for (const std::string& label : m_labels) {
                const auto figure = find(name, label);
                const auto base = find(baselineName, label);
                if (!figure) {
                    std::printf(" | %9s %6s %9s %6s", "-", "", "-", "");
                    continue;
                }
                std::printf(" | %9.2f %6s %9.2f %6s", figure->milliseconds,
                            ratio(figure->milliseconds, base ? base->milliseconds : 0).c_str(),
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
                const std::string row = name + "." + counter;
                std::printf("%-28s", row.c_str());
                for (const std::string& label : m_labels) {
                    const auto figure = find(name, label);
                    if (figure && figure->counters.count(counter))
                        std::printf(" | %9.2f %6s %9s %6s", figure->counters.at(counter), "", "", "");
                    else
                        std::printf(" | %9s %6s %9s %6s", "-", "", "", "");
                }
                std::printf("\n");
            }
        }
    }

private:
    static std::string ratio(double value, double base)
    {
        if (base <= 0)
            return std::string();
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value / base);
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
    std::vector<std::string> m_names;
    std::vector<std::string> m_labels;
};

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

    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<BenchFile>> files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "qvl_bench: no such document: %s\n", argv[i]);
            return 2;
        }
        files.push_back(std::make_unique<BenchFile>(path, QFileInfo(path).completeBaseName()));
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: qvl_bench [benchmark options] DOCUMENT...\n");
        return 2;
    }

    for (const auto& file : files) {
        BenchFile* target = file.get();
        for (const auto& registered : registry()) {
            const std::string name = registered.name + "/" + target->label().toStdString();
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
                name.c_str(), [run = registered.run, target](benchmark::State& state) {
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
        }
    }

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
