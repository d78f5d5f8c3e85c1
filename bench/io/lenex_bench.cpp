// A LENEX results file as the Import page takes it: the real archive read
// (unzipped and parsed), and its 537 results imported into a database that
// already holds 10,000 swims, first import and re-import.

#include "formats/lenex/lenex_meet.h"
#include "io/import/import_runs.h"
#include "io/import/lenex_import.h"
#include "io/import/lenex_import_run.h"
#include "store/backups/zip_archive_reader.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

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

// A results document of `athletes` swimmers in clubs of 200, each with one
// 200 m swim: about 190 bytes of XML a swimmer without splits (200,000 make
// 38 MB, a national federation's file of every club), 360 with three.
QByteArray athletesDocument(int athletes, bool splits)
{
    QByteArray doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><MEETS><MEET name="Big Open" city="Bern" course="LCM">
<SESSIONS><SESSION date="2024-06-07" number="1"><EVENTS>
<EVENT eventid="1" gender="M" number="1" round="TIM"><SWIMSTYLE distance="200" relaycount="1" stroke="FREE"/>
<AGEGROUPS><AGEGROUP agegroupid="1" agemin="-1" agemax="-1"/></AGEGROUPS></EVENT>
<EVENT eventid="2" gender="F" number="2" round="TIM"><SWIMSTYLE distance="200" relaycount="1" stroke="FREE"/>
<AGEGROUPS><AGEGROUP agegroupid="2" agemin="-1" agemax="-1"/></AGEGROUPS></EVENT>
</EVENTS></SESSION></SESSIONS>
<CLUBS>
)";
    char line[512];
    for (int i = 0; i < athletes; ++i) {
        if (i % 200 == 0) {
            if (i > 0)
                doc += "</ATHLETES></CLUB>\n";
            std::snprintf(line, sizeof line, "<CLUB name=\"Club %d\" code=\"C%d\" nation=\"SUI\"><ATHLETES>\n",
                          i / 200, i / 200);
            doc += line;
        }
        const bool female = i % 2 != 0;
        const int t = 6000 + i % 3000;
        std::snprintf(line, sizeof line,
                      "<ATHLETE athleteid=\"%d\" birthdate=\"%d-0%d-1%d\" firstname=\"First%d\" gender=\"%s\" "
                      "lastname=\"Last%d\" license=\"%d\"><RESULTS><RESULT eventid=\"%d\" place=\"%d\" "
                      "swimtime=\"00:0%d:%02d.%02d\"",
                      i + 1, 1990 + i % 20, 1 + i % 9, i % 10, i % 500, female ? "F" : "M", i, 100000 + i,
                      female ? 2 : 1, 1 + i % 200, t / 6000, (t / 100) % 60, t % 100);
        doc += line;
        if (splits) {
            std::snprintf(line, sizeof line,
                          "><SPLITS><SPLIT distance=\"50\" swimtime=\"00:00:%02d.00\"/><SPLIT distance=\"100\" "
                          "swimtime=\"00:01:0%d.00\"/><SPLIT distance=\"150\" swimtime=\"00:01:5%d.00\"/></SPLITS>"
                          "</RESULT></RESULTS></ATHLETE>\n",
                          28 + i % 10, i % 10, i % 10);
            doc += line;
        } else {
            doc += "/></RESULTS></ATHLETE>\n";
        }
    }
    doc += "</ATHLETES></CLUB>\n</CLUBS></MEET></MEETS></LENEX>\n";
    return doc;
}

long peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// 200,000 swimmers read and imported into an empty database, once, without
// and with splits (the second argument); the third: 0 the meet kept by the
// caller through its import, 1 given up to it, 2 the Import page's run
// (prepared from the file's bytes, then applied). The counters give the
// document's size and how far the process's resident high mark rose in the
// read and in the import. Each argument is meaningful only in a process of
// its own (the high mark never falls), e.g.
// --benchmark_filter='BM_ImportLenexOfAthletes/200000/0/2'.
void BM_ImportLenexOfAthletes(benchmark::State& state)
{
    QByteArray document = athletesDocument(int(state.range(0)), state.range(1) != 0);
    document.squeeze();
    const double fileMegabytes = double(document.size()) / (1024 * 1024);
    for (auto _ : state) {
        const long start = peakResidentMegabytes();
        TeamDatabase db;
        std::optional<LenexMeet> meet;
        std::optional<PreparedImport> prepared;
        if (state.range(2) == 2)
            prepared = prepareLenexImport(QStringLiteral("big.lef"), std::exchange(document, QByteArray()),
                                          ImportRunSettings{}, db);
        else
            meet = LenexMeet::read(document);
        if (!meet && !prepared) {
            state.SkipWithError("the document did not read");
            break;
        }
        const long read = peakResidentMegabytes();
        ImportReport report;
        if (prepared)
            report = prepared->apply(db);
        else if (state.range(2) == 1)
            report = importLenexResults(std::move(*meet), QStringLiteral("big.lef"), db, ImportOptions{});
        else
            report = importLenexResults(*meet, QStringLiteral("big.lef"), db, ImportOptions{});
        const long imported = peakResidentMegabytes();
        benchmark::DoNotOptimize(report);
        state.counters["file_MB"] = fileMegabytes;
        state.counters["start_MB"] = double(start);
        state.counters["read_rise_MB"] = double(read - start);
        state.counters["import_rise_MB"] = double(imported - read);
        state.counters["total_rise_MB"] = double(imported - start);
        state.counters["rise_per_file_MB"] = double(imported - start) / fileMegabytes;
        state.counters["swims"] = double(db.results.size());
        // What the report says against what the database holds: at this
        // size too the counts must be true.
        if (report.athletesAdded != db.athletes.size() || report.teamsAdded != db.teams.size()
            || report.resultsAdded + report.relaysAdded != db.results.size() || report.meetsAdded != db.meets.size())
            state.SkipWithError("the report's counts are not what the import added");
    }
}
BENCHMARK(BM_ImportLenexOfAthletes)
    ->ArgsProduct({{200000, 250000}, {0, 1}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// `athletes` swimmers in clubs of 200, each with four swims (50, 100, 200
// and 400 free): every swim after an athlete's first finds the athlete the
// import already made, which must not cost a walk over every athlete.
QByteArray athletesSwimmingOftenDocument(int athletes)
{
    QByteArray doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><MEETS><MEET name="Big Open" city="Bern" course="LCM">
<SESSIONS><SESSION date="2024-06-07" number="1"><EVENTS>
)";
    char line[512];
    for (int e = 0; e < 8; ++e) {
        std::snprintf(line, sizeof line,
                      "<EVENT eventid=\"%d\" gender=\"%s\" number=\"%d\" round=\"TIM\"><SWIMSTYLE distance=\"%d\" "
                      "relaycount=\"1\" stroke=\"FREE\"/></EVENT>\n",
                      e + 1, e % 2 == 0 ? "M" : "F", e + 1, 50 << (e / 2));
        doc += line;
    }
    doc += "</EVENTS></SESSION></SESSIONS>\n<CLUBS>\n";
    for (int i = 0; i < athletes; ++i) {
        if (i % 200 == 0) {
            if (i > 0)
                doc += "</ATHLETES></CLUB>\n";
            std::snprintf(line, sizeof line, "<CLUB name=\"Club %d\" code=\"C%d\" nation=\"SUI\"><ATHLETES>\n",
                          i / 200, i / 200);
            doc += line;
        }
        const bool female = i % 2 != 0;
        std::snprintf(line, sizeof line,
                      "<ATHLETE athleteid=\"%d\" birthdate=\"%d-0%d-1%d\" firstname=\"First%d\" gender=\"%s\" "
                      "lastname=\"Last%d\" license=\"%d\"><RESULTS>",
                      i + 1, 1990 + i % 20, 1 + i % 9, i % 10, i % 500, female ? "F" : "M", i, 100000 + i);
        doc += line;
        for (int k = 0; k < 4; ++k) {
            const int t = (3000 << k) + i % 1000;
            std::snprintf(line, sizeof line, "<RESULT eventid=\"%d\" place=\"%d\" swimtime=\"00:%02d:%02d.%02d\"/>",
                          (female ? 2 : 1) + 2 * k, 1 + i % 200, t / 6000, (t / 100) % 60, t % 100);
            doc += line;
        }
        doc += "</RESULTS></ATHLETE>\n";
    }
    doc += "</ATHLETES></CLUB>\n</CLUBS></MEET></MEETS></LENEX>\n";
    return doc;
}

// The import of a document of swimmers with four swims each into an empty
// database; it should grow with the swimmers, not with their square.
void BM_ImportLenexOfAthletesSwimmingOften(benchmark::State& state)
{
    const std::optional<LenexMeet> meet = LenexMeet::read(athletesSwimmingOftenDocument(int(state.range(0))));
    if (!meet) {
        state.SkipWithError("the document did not read");
        return;
    }
    for (auto _ : state) {
        TeamDatabase db;
        ImportReport report = importLenexResults(*meet, QStringLiteral("often.lef"), db, ImportOptions{});
        benchmark::DoNotOptimize(report);
        state.counters["swims"] = double(db.results.size());
        state.counters["athletes"] = double(db.athletes.size());
    }
}
BENCHMARK(BM_ImportLenexOfAthletesSwimmingOften)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
