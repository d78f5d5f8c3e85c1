// qvl_start_bench [Google Benchmark options] DOCUMENT...
//
// The program started as a coach starts it, on a database named on its
// command line: each sample starts the program of this build
// (src/app/quorvel, beside bench/ in the build folder) in a process of its
// own, with a home of its own and a fresh copy of the document, under Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise. The probe beside
// this program (libqvl_start_probe.so, see start_probe.cpp) is loaded into
// it and reports when the window became usable; the program is ended by
// the probe once it has watched the second that follows.
//
// start_to_window: from just before the program is started to the first
// frame in which the window's title names the database (the open is over and
// the window answers input), the median of five starts. Its counters, each
// from the same start: app_made_ms (the application object made: the
// libraries loaded), first_frame_ms (the window's first frame),
// titled_ms (the database in place, the title set) and after_gap_ms (the
// interface thread's longest gap in the second after the usable frame).
//
// json_parse: the plain QJsonDocument parse of the document, after the
// figures, in this process: the figures divided by it take out how fast the
// machine happened to be.
//
// Since the probe needs nothing of the program, another build's program can
// be timed with this one: a folder holding a copy of this program and the
// probe in bench/start/ and that build's program in src/app/.

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace start_benchmarks {
namespace {

// Longest a start may take before the sample is given up.
constexpr qint64 giveUpNs = 60'000'000'000;

struct Document {
    QString path;
    std::string label;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString ownFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QString::fromStdString(self.parent_path().string());
}

struct Start {
    QMap<QString, qint64> marks; // nanoseconds after the start, but after_gap (a length)
    QString failure;
};

// The environment of the program: this one's, with the home and its
// folders, the platform, the probe and the web engine's sandbox (which
// cannot start for root) set for the sample.
std::vector<std::string> childEnvironment(const QString& home, const QString& probe, const QString& title,
                                          const QString& out)
{
    const QMap<QString, QString> set{
        {QStringLiteral("HOME"), home},
        {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config")},
        {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data")},
        {QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache")},
        {QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state")},
        {QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime")},
        {QStringLiteral("LD_PRELOAD"), probe},
        {QStringLiteral("QVL_START_PROBE_TITLE"), title},
        {QStringLiteral("QVL_START_PROBE_OUT"), out},
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const QString text = QString::fromLocal8Bit(*entry);
        if (!set.contains(text.section(QLatin1Char('='), 0, 0)))
            environment.push_back(*entry);
    }
    for (auto it = set.begin(); it != set.end(); ++it)
        environment.push_back((it.key() + QLatin1Char('=') + it.value()).toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    if (geteuid() == 0)
        environment.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    return environment;
}

Start startOnce(const QString& program, const QString& probe, const Document& document)
{
    Start result;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        result.failure = QStringLiteral("no scratch folder");
        return result;
    }
    const QString home = scratch.path() + QStringLiteral("/home");
    for (const char* sub : {"config", "data", "cache", "state", "runtime", "documents"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    ::chmod(QFile::encodeName(home + QStringLiteral("/runtime")).constData(), 0700);
    const QString copy = home + QStringLiteral("/documents/") + QFileInfo(document.path).fileName();
    if (!QFile::copy(document.path, copy)) {
        result.failure = QStringLiteral("the document could not be copied");
        return result;
    }
    const QString out = scratch.path() + QStringLiteral("/probe.txt");
    const std::vector<std::string> environment =
        childEnvironment(home, probe, QFileInfo(document.path).completeBaseName(), out);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray copyBytes = QFile::encodeName(copy);
    char* argv[] = {const_cast<char*>(programBytes.constData()), const_cast<char*>(copyBytes.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's own words (Qt's notes, the web engine's) stay out of
    // the figures' output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const qint64 started = monotonicNs();
    const int spawned = posix_spawn(&child, programBytes.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.failure =
            QStringLiteral("the program did not start: %1").arg(QString::fromLocal8Bit(std::strerror(spawned)));
        return result;
    }
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            result.failure = QStringLiteral("the program was lost");
            return result;
        }
        if (monotonicNs() - started > giveUpNs) {
            ::kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.failure = QStringLiteral("the window did not show the database in time");
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QFile report(out);
    if (!report.open(QIODevice::ReadOnly)) {
        result.failure = QStringLiteral("the program ended without showing the database");
        return result;
    }
    for (const QByteArray& line : report.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(equals));
        const qint64 value = line.mid(equals + 1).toLongLong();
        result.marks[name] = name == QLatin1String("after_gap") ? value : value - started;
    }
    if (result.marks.value(QStringLiteral("usable")) <= 0)
        result.failure = QStringLiteral("the window did not show the database");
    return result;
}

// One start per sample (one iteration): the counters are that start's, and
// their medians over the samples are reported with the time's.
void startToWindow(benchmark::State& state, const QString& program, const QString& probe, const Document& document)
{
    for (auto _ : state) {
        const Start start = startOnce(program, probe, document);
        if (!start.failure.isEmpty()) {
            state.SkipWithError(start.failure.toStdString().c_str());
            return;
        }
        const auto ms = [&start](const char* name) { return double(start.marks.value(QLatin1String(name))) / 1e6; };
        state.SetIterationTime(ms("usable") / 1000.0);
        state.counters["app_made_ms"] = ms("app_made");
        state.counters["first_frame_ms"] = ms("first_paint");
        state.counters["titled_ms"] = ms("titled");
        state.counters["after_gap_ms"] = ms("after_gap");
    }
}

} // namespace
} // namespace start_benchmarks

int main(int argc, char** argv)
{
    using namespace start_benchmarks;

    benchmark::Initialize(&argc, argv);
    const QString folder = ownFolder();
    const QString program = QDir::cleanPath(folder + QStringLiteral("/../../src/app/quorvel"));
    const QString probe = folder + QStringLiteral("/libqvl_start_probe.so");
    for (const QString& needed : {program, probe}) {
        if (!QFileInfo(needed).isFile()) {
            std::fprintf(stderr, "qvl_start_bench: missing %s (a release build with -DQVL_BENCH=ON and the app)\n",
                         qPrintable(needed));
            return 2;
        }
    }
    std::vector<Document> documents;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        if (!QFileInfo(path).isFile()) {
            std::fprintf(stderr, "qvl_start_bench: no such document: %s\n", argv[i]);
            return 2;
        }
        documents.push_back({path, QFileInfo(path).completeBaseName().toStdString()});
    }
    if (documents.empty()) {
        std::fprintf(stderr, "usage: qvl_start_bench [benchmark options] DOCUMENT...\n");
        return 2;
    }

    for (const Document& document : documents) {
        benchmark::RegisterBenchmark(("start_to_window/" + document.label).c_str(),
                                     [program, probe, document](benchmark::State& state) {
                                         startToWindow(state, program, probe, document);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    std::vector<std::unique_ptr<qvl::bench::BenchFile>> files;
    for (const Document& document : documents) {
        files.push_back(std::make_unique<qvl::bench::BenchFile>(document.path, QString::fromStdString(document.label)));
        benchmark::RegisterBenchmark(("json_parse/" + document.label).c_str(),
                                     [file = files.back().get()](benchmark::State& state) {
                                         qvl::bench::parseJsonBaseline(state, *file);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
