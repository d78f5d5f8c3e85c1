// Reading speed of the text readers that had no figure of their own: the
// roster CSV, the EV3 and HYV event files, SDIF and the sibling program's
// meet documents. Each input is a real file's lines repeated to a few
// megabytes. Each reader is timed on the text decoded as the import decodes
// it, and counts the file's bytes (MB/s of input); BM_DecodeTextFile times
// that decoding alone. Run by hand
// on a release build:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVL_BENCH=ON -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_APP=OFF
//   cmake --build build/bench --target qvl_reader_bench && build/bench/bench/formats/qvl_reader_bench

#include "formats/csv/csv_athlete_row.h"
#include "formats/hytek/ev3_meet.h"
#include "formats/sdif/sdif_file.h"
#include "formats/sibling/zk_meet.h"
#include "model/database_index.h"
#include "model/team_database.h"
#include "store/document/text_decoding.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kTargetBytes = 4 * 1024 * 1024;

QByteArray readFixture(const char* relative)
{
    const QString path = QStringLiteral(QVL_FIXTURES_DIR "/") + QString::fromUtf8(relative);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QStringList fileLines(const char* relative)
{
    QString text = qvl::decodeTextFile(readFixture(relative));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// The first `head` lines once, then the rest repeated until the text holds
// about kTargetBytes, lines ended by CR LF.
QByteArray repeatedBody(const QStringList& lines, qsizetype head, const QStringList& tail = {},
                        qsizetype targetBytes = kTargetBytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < head && i < lines.size(); ++i)
        out += lines[i].toUtf8() + "\r\n";
    QByteArray body;
    for (qsizetype i = head; i < lines.size(); ++i)
        body += lines[i].toUtf8() + "\r\n";
    do
        out += body;
    while (out.size() < targetBytes && !body.isEmpty());
    for (const QString& line : tail)
        out += line.toUtf8() + "\r\n";
    return out;
}

// The real roster (a membership export of 120 athletes), alone and its rows
// repeated to about `bytes`.
QByteArray rosterOfRealRows(qsizetype bytes)
{
    return repeatedBody(fileLines("formats/csv/roster.csv"), 1, {}, bytes);
}

// A wide roster as spreadsheets write it: quoted cells with commas and
// quotes, accented names, dates, contact columns.
QByteArray wideRoster()
{
    QByteArray out = "Last Name,First Name,Middle,Preferred,Gender,Birth Date,Age,Team Code,Team Name,Swimming ID,"
                     "Group,School Year,Address,City,State,Zip,Email,Cell,Inactive,Notes,Custom1\r\n";
    for (int i = 0; out.size() < kTargetBytes; ++i) {
        const QString line = QStringLiteral("%1,%2,%3,,%4,%5/%6/20%7,%8,AQ%9,\"Aquatics %9, Inc.\",%10,Senior,%11,"
                                            "\"%12 Main St, Apt %13\",Springfield,IL,6270%14,parent%1@example.com,"
                                            "555-01%15,%16,\"Said \"\"hi\"\"\",x\r\n")
                                 .arg(i % 7 ? QStringLiteral("Smith%1").arg(i) : QStringLiteral("Müller%1").arg(i))
                                 .arg(i % 5 ? QStringLiteral("Anna") : QStringLiteral("Zoë"))
                                 .arg(QChar(u'A' + i % 26))
                                 .arg(i % 2 ? u'M' : u'F')
                                 .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(i % 15 + 5, 2, 10, QLatin1Char('0'))
                                 .arg(i % 18 + 6)
                                 .arg(i % 40)
                                 .arg(100000 + i)
                                 .arg(i % 12 + 1)
                                 .arg(i % 900 + 100)
                                 .arg(i % 30)
                                 .arg(i % 10)
                                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                                 .arg(i % 9 ? QStringLiteral("N") : QStringLiteral("Y"));
        out += line.toUtf8();
    }
    return out;
}

void runRoster(benchmark::State& state, const QByteArray& bytes)
{
    const QString text = qvl::decodeTextFile(bytes);
    for (auto _ : state) {
        qvl::CSVAthleteRows rows = qvl::CSVAthleteRow::rowsFromCSV(text);
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_RosterCSVRealRows(benchmark::State& state)
{
    runRoster(state, rosterOfRealRows(state.range(0)));
}
BENCHMARK(BM_RosterCSVRealRows)->Arg(0)->Arg(1 << 20)->Arg(kTargetBytes)->Unit(benchmark::kMillisecond);

void BM_RosterCSVWide(benchmark::State& state)
{
    runRoster(state, wideRoster());
}
BENCHMARK(BM_RosterCSVWide)->Unit(benchmark::kMillisecond);

void runEvents(benchmark::State& state, const QByteArray& bytes)
{
    const QString text = qvl::decodeTextFile(bytes);
    for (auto _ : state) {
        std::optional<qvl::EV3Meet> meet = qvl::EV3Meet::parse(text);
        benchmark::DoNotOptimize(meet);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The full layout (with sessions) of a real EV3 file, its events repeated.
void BM_EV3Events(benchmark::State& state)
{
    runEvents(state, repeatedBody(fileLines("hytek/Meet Events-2026 Tennessee Invitational-17Nov2026-002.ev3"), 1));
}
BENCHMARK(BM_EV3Events)->Unit(benchmark::kMillisecond);

// The short layout of a real HYV file, its events repeated.
void BM_HYVEvents(benchmark::State& state)
{
    runEvents(state, repeatedBody(fileLines("hytek/meet.hyv"), 1));
}
BENCHMARK(BM_HYVEvents)->Unit(benchmark::kMillisecond);

// A real results file: the file and meet records once, its team blocks
// repeated, then its closing record.
QByteArray sdifResults()
{
    QStringList lines = fileLines("sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2");
    QStringList tail;
    while (!lines.isEmpty() && lines.back().startsWith(QLatin1String("Z0")))
        tail.prepend(lines.takeLast());
    qsizetype head = 0;
    while (head < lines.size() && !lines[head].startsWith(QLatin1String("C1")))
        ++head;
    return repeatedBody(lines, head, tail);
}

void BM_SDIFResults(benchmark::State& state)
{
    const QByteArray bytes = sdifResults();
    const QString text = qvl::decodeTextFile(bytes);
    for (auto _ : state) {
        qvl::SDIFFile file = qvl::SDIFFile::parse(text);
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SDIFResults)->Unit(benchmark::kMillisecond);

// What every text reader's input goes through first, on the wide roster.
void BM_DecodeTextFile(benchmark::State& state)
{
    const QByteArray bytes = wideRoster();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvl::decodeTextFile(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeTextFile)->Unit(benchmark::kMillisecond);

// A meet document as the writer makes it: 40 events, 50 teams, a roster of
// 4,000 athletes and 20,000 individual entries with results.
QByteArray zkDocument()
{
    qvl::TeamDatabase db;
    for (int t = 0; t < 50; ++t) {
        qvl::Team team;
        team.code = QStringLiteral("T%1").arg(t);
        team.name = QStringLiteral("Team %1").arg(t);
        db.teams.append(team);
    }
    qvl::Meet meet;
    meet.name = QStringLiteral("Big Meet");
    for (int n = 1; n <= 40; ++n) {
        qvl::MeetEvent e;
        e.number = n;
        e.distance = 100;
        e.stroke = qvl::Stroke(n % 5);
        e.gender = n % 2 ? qvl::Gender::female : qvl::Gender::male;
        meet.events.push_back(e);
    }
    db.meets.append(meet);
    for (int a = 0; a < 4000; ++a) {
        qvl::Athlete athlete;
        athlete.lastName = QStringLiteral("Last%1").arg(a);
        athlete.firstName = QStringLiteral("First%1").arg(a % 97);
        athlete.gender = a % 2 ? qvl::Gender::female : qvl::Gender::male;
        athlete.teamID = db.teams[a % 50].id;
        athlete.birthDate = QDateTime(QDate(2008 + a % 8, a % 12 + 1, a % 28 + 1), QTime(12, 0));
        db.athletes.append(athlete);
    }
    for (int i = 0; i < 20000; ++i) {
        const qvl::Athlete& athlete = db.athletes[(i * 7) % 4000];
        const qvl::MeetEvent& e = meet.events[size_t(i % 40)];
        qvl::MeetEntry entry;
        entry.meetID = meet.id;
        entry.eventID = e.id;
        entry.athleteID = athlete.id;
        entry.teamID = athlete.teamID;
        entry.customTime = 60 + (i % 900) / 10.0;
        db.entries.append(entry);
        qvl::SwimResult r;
        r.meetID = meet.id;
        r.eventID = e.id;
        r.eventNumber = e.number;
        r.athleteID = athlete.id;
        r.teamID = athlete.teamID;
        r.stroke = e.stroke;
        r.distance = e.distance;
        r.time = 58 + (i % 1000) / 10.0;
        r.place = i % 8 + 1;
        r.splits = {r.time / 2, r.time};
        db.results.append(r);
    }
    const qvl::DatabaseIndex index(db);
    std::vector<QUuid> teams;
    for (const qvl::Team& t : db.teams)
        teams.push_back(t.id);
    const std::optional<QByteArray> bytes = qvl::ZKMeet::write(db.meets.front(), teams, true, db, index);
    if (!bytes)
        qFatal("the meet document was not written");
    return *bytes;
}

void BM_ZKMeetRead(benchmark::State& state)
{
    const QByteArray bytes = zkDocument();
    for (auto _ : state) {
        std::optional<qvl::ZKMeet> meet = qvl::ZKMeet::read(bytes);
        if (!meet)
            state.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(meet);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ZKMeetRead)->Unit(benchmark::kMillisecond);

// Qt's JSON parse of the same document alone: the least a reading through
// the JSON tree costs, which the reader now leaves to documents it is unsure of.
void BM_ZKMeetJsonParseOnly(benchmark::State& state)
{
    const QByteArray bytes = zkDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ZKMeetJsonParseOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
