// Reading speed of the HY3 reader, run by hand on a release build:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_hy3_bench && build/bench/bench/formats/qvl_hy3_bench

#include "formats/hytek/hy3_file.h"
#include "store/document/text_decoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Times HY3File::parse on text prepared before each timing loop, so disk reads and input building
// stay out of the figures. Two benchmarks share the largest results file in the fixtures folder,
// one with decoding inside the loop and one without. The third repeats real team blocks to reach a
// large size, and the last builds its own text to see how the time grows with the number of lines
// under a single swim.
const QString kFolder = QStringLiteral(QVL_FIXTURES_DIR "/hytek");

// A file that can't be opened gives an empty array, the same as an empty file; callers get no
// separate error.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The largest results file among the real files.
QString largestResultsFile()
{
    QString best;
    // Below any real size, so even a zero-byte file could be chosen. The strict comparison keeps
    // the first of two equal sizes.
    qint64 bestSize = -1;
    for (const QFileInfo& info : QDir(kFolder).entryInfoList({QStringLiteral("*.hy3"), QStringLiteral("*.HY3")}, QDir::Files)) {
        const qvl::HY3File file = qvl::HY3File::parse(qvl::decodeTextFile(readAll(info.filePath())));
        if (file.isResultsFile() && info.size() > bestSize) {
            best = info.filePath();
            bestSize = info.size();
        }
    }
    return best;
}

// About 10,000 lines: the header of the largest file, then the team blocks of
// every real results file repeated.
QString tenThousandLines()
{
    QStringList head;
    QStringList teams;
    for (const QFileInfo& info : QDir(kFolder).entryInfoList({QStringLiteral("*.hy3"), QStringLiteral("*.HY3")}, QDir::Files)) {
        QString text = qvl::decodeTextFile(readAll(info.filePath()));
        // Without this, each split line would keep its CR and gain a second one in the final join.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        const qvl::HY3File file = qvl::HY3File::parse(text);
        if (!file.isResultsFile())
            continue;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("A1")) || line.startsWith(QLatin1String("B1")) || line.startsWith(QLatin1String("B2"))) {
                // Header lines come from the files in listing order until three are held; later
                // ones are dropped, not added to the repeated blocks.
                if (head.size() < 3)
                    head << line;
            } else {
                teams << line;
            }
        }
    }
    QStringList all = head;
    // Whole copies are added, so the result can pass 10,000: 3 header and 4,000 team lines give
    // 4,003, 8,003, then 12,003. With no team lines the loop ends at once instead of running
    // forever.
    while (all.size() < 10000 && !teams.isEmpty())
        all += teams;
    return all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void BM_ParseLargestRealResultsFile(benchmark::State& state)
{
    const QString path = largestResultsFile();
    const QString text = qvl::decodeTextFile(readAll(path));
    state.SetLabel(QFileInfo(path).fileName().toStdString() + ", " + std::to_string(text.count(u'\n')) + " lines");
    for (auto _ : state) {
        // The parsed file is also destroyed in each pass, so freeing it is part of the time.
        qvl::HY3File file = qvl::HY3File::parse(text);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_ParseLargestRealResultsFile)->Unit(benchmark::kMillisecond);

void BM_DecodeAndParseLargestRealResultsFile(benchmark::State& state)
{
    const QByteArray bytes = readAll(largestResultsFile());
    for (auto _ : state) {
        // Decoding is repeated here, so the difference from the benchmark above is roughly its
        // cost.
        qvl::HY3File file = qvl::HY3File::parse(qvl::decodeTextFile(bytes));
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_DecodeAndParseLargestRealResultsFile)->Unit(benchmark::kMillisecond);

void BM_ParseTenThousandLines(benchmark::State& state)
{
    const QString text = tenThousandLines();
    state.SetLabel(std::to_string(text.count(u'\n')) + " lines");
    for (auto _ : state) {
        qvl::HY3File file = qvl::HY3File::parse(text);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_ParseTenThousandLines)->Unit(benchmark::kMillisecond);

// One result followed by `lines` G1 lines of 11 split groups each: the time
// must grow with the lines, not with their square.
QString manyG1Lines(int lines)
{
    // Pads to 128 characters and adds two more, 130 in all; longer text would not be cut.
    auto fixed = [](QString text) { return text.leftJustified(128, u' ') + QStringLiteral("00"); };
    QStringList all{fixed(QStringLiteral("A107Results")), fixed(QStringLiteral("C1ABC  Alpha Swim")),
                    fixed(QStringLiteral("D1M    1Smith               John")),
                    fixed(QStringLiteral("E1M    1SmithMM  1500A  0109            1")),
                    fixed(QStringLiteral("E2F 1100.00L"))};
    QString group;
    for (int k = 1; k <= 11; ++k)
        group += QStringLiteral("F%1%2").arg(k * 2, 2).arg(QStringLiteral("%1.00").arg(30 * k), 8);
    const QString g1 = fixed(QStringLiteral("G1") + group);
    for (int i = 0; i < lines; ++i)
        all << g1;
    return all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void BM_ParseManyG1LinesUnderOneSwim(benchmark::State& state)
{
    const QString text = manyG1Lines(int(state.range(0)));
    for (auto _ : state) {
        qvl::HY3File file = qvl::HY3File::parse(text);
        benchmark::DoNotOptimize(file);
    }
    // Counts G1 lines as items, so linear parsing shows a roughly steady rate from 5,000 to 50,000
    // lines, while quadratic parsing would show it falling about tenfold.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseManyG1LinesUnderOneSwim)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
