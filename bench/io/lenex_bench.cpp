// A LENEX results file as the Import page takes it: the real archive read
// (unzipped and parsed), and its 537 results imported into a database that
// already holds 10,000 swims, first import and re-import.

#include "formats/lenex/lenex_meet.h"
#include "io/import/lenex_import.h"
#include "store/zip_archive_reader.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace qvl;

constexpr int kMeets = 40;
constexpr int kAthletes = 1000;
constexpr int kResults = 10000;

const char* const kFile = QVL_SOURCE_DIR "/tests/fixtures/formats/lenex/lenex-java_example-results.lxf";

QByteArray fileBytes()
{
    QFile f(QString::fromUtf8(kFile));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", kFile);
    return f.readAll();
}

const TeamDatabase& database()
{
    static const TeamDatabase db = [] {
        TeamDatabase d;
        std::mt19937 random(57);
        std::uniform_int_distribution<int> pick(0, 1 << 30);
        for (int i = 0; i < kMeets; ++i) {
            Meet m;
            m.name = QStringLiteral("Meet %1").arg(i);
            for (int e = 0; e < 10; ++e) {
                MeetEvent event;
                event.kind = EventKind::result;
                event.number = e + 1;
                event.distance = 100;
                event.stroke = Stroke(e % 5);
                m.events.push_back(event);
            }
            d.meets.append(m);
        }
        for (int i = 0; i < kAthletes; ++i) {
            Athlete a;
            a.lastName = QStringLiteral("Last%1").arg(i);
            a.firstName = QStringLiteral("First%1").arg(i % 97);
            a.gender = i % 2 ? Gender::male : Gender::female;
            d.athletes.append(a);
        }
        for (int i = 0; i < kResults; ++i) {
            const Meet& m = d.meets[pick(random) % kMeets];
            const MeetEvent& e = m.events[size_t(pick(random)) % m.events.size()];
            SwimResult r;
            r.meetID = m.id;
            r.eventID = e.id;
            r.eventNumber = e.number;
            r.athleteID = d.athletes[pick(random) % kAthletes].id;
            r.stroke = e.stroke;
            r.distance = e.distance;
            r.time = 60 + double(pick(random) % 3000) / 100.0;
            d.results.append(r);
        }
        return d;
    }();
    return db;
}

void BM_ReadLenexArchive(benchmark::State& state)
{
    const QByteArray bytes = fileBytes();
    for (auto _ : state) {
        std::optional<LenexMeet> meet = LenexMeet::read(bytes);
        benchmark::DoNotOptimize(meet);
    }
}
BENCHMARK(BM_ReadLenexArchive)->Unit(benchmark::kMillisecond);

// The archive's XML document, inflated once: the reader's own speed on the
// largest real file, in MB/s of XML.
QByteArray realDocument()
{
    const QByteArray archive = fileBytes();
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(archive)) {
        if (std::optional<QByteArray> document = ZipArchiveReader::read(archive, member, maxLenexDocumentBytes))
            return *document;
    }
    qFatal("no document in %s", kFile);
}

void runDocument(benchmark::State& state, const QByteArray& document)
{
    for (auto _ : state) {
        std::optional<LenexMeet> meet = LenexMeet::read(document);
        if (!meet)
            state.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(meet);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}

void BM_ReadLenexDocument(benchmark::State& state)
{
    runDocument(state, realDocument());
}
BENCHMARK(BM_ReadLenexDocument)->Unit(benchmark::kMillisecond);

// The real document with its clubs (athletes, results, splits, relays)
// repeated to about 8 MB.
void BM_ReadLenexClubsRepeated(benchmark::State& state)
{
    const QByteArray real = realDocument();
    const qsizetype from = real.indexOf("<CLUBS>") + qsizetype(sizeof("<CLUBS>") - 1);
    const qsizetype to = real.indexOf("</CLUBS>");
    if (from < qsizetype(sizeof("<CLUBS>") - 1) || to < from)
        qFatal("no clubs in %s", kFile);
    const QByteArray clubs = real.mid(from, to - from);
    QByteArray document = real.left(from);
    while (document.size() < 8 * 1024 * 1024)
        document += clubs;
    document += real.mid(to);
    runDocument(state, document);
}
BENCHMARK(BM_ReadLenexClubsRepeated)->Unit(benchmark::kMillisecond);

void BM_ImportLenexInto10000Swims(benchmark::State& state)
{
    const LenexMeet meet = *LenexMeet::read(fileBytes());
    const bool again = state.range(0) != 0;
    TeamDatabase start = database();
    if (again)
        importLenexResults(meet, QStringLiteral("x.lxf"), start, ImportOptions{});
    for (auto _ : state) {
        state.PauseTiming();
        TeamDatabase db = start;
        state.ResumeTiming();
        ImportReport report = importLenexResults(meet, QStringLiteral("x.lxf"), db, ImportOptions{});
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_ImportLenexInto10000Swims)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
