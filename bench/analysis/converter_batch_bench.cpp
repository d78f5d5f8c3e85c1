// A pasted list of 10,000 times (about what a season's results export
// holds) parsed into converted rows and written as tab-separated text, by
// both conversion methods. The page parses on the main thread as the user
// pastes, so a paste this size should take well under 100 ms.

#include "analysis/tools/converter_batch.h"
#include "model/preferences.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <random>

namespace {

using namespace qvl;

constexpr int kLines = 10000;

const QString& pastedText()
{
    static const QString text = [] {
        std::mt19937 random(20250308);
        const std::array<const char*, 8> events{"50 free", "100 Free", "200 IM,", "100 back", "200 breast;",
                                                 "100 fly", "500 free", "1650 freestyle"};
        const std::array<const char*, 4> courses{"Y", "L", "scm", ""};
        QStringList lines;
        lines.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            const int seconds = 25 + int(random() % 900);
            const int hundredths = int(random() % 100);
            QString time = seconds >= 60 ? QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'))
                                         : QString::number(seconds);
            // Every fourth line as a spreadsheet in a comma locale writes it.
            time += (i % 4 == 0 ? QStringLiteral(",") : QStringLiteral(".")) +
                    QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
            lines << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(events[random() % events.size()]), time,
                                                    QString::fromLatin1(courses[random() % courses.size()]));
            if (i % 50 == 0)
                lines << QString();
        }
        return lines.join(QStringLiteral("\r\n"));
    }();
    return text;
}

void parseBatch(benchmark::State& state)
{
    ConverterBatchDefaults page;
    page.to = Course::scm;
    page.method = state.range(0) ? ConverterMethod::database : ConverterMethod::coachFactors;
    const Preferences preferences;
    const QString& text = pastedText();
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<ConverterBatchRow> parsed = parseConverterBatch(text, page, preferences);
        rows = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(parseBatch)->Arg(0)->Arg(1)->ArgName("database")->Unit(benchmark::kMillisecond);

void batchText(benchmark::State& state)
{
    ConverterBatchDefaults page;
    page.to = Course::lcm;
    const std::vector<ConverterBatchRow> rows = parseConverterBatch(pastedText(), page, Preferences{});
    for (auto _ : state) {
        const QString text = converterBatchText(rows);
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(batchText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
