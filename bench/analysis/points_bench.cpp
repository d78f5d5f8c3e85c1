// Meet prediction and record matching at the sizes of a large club.
//   predict: a 32-event dual meet (24 individual, 8 relays, both genders),
//   two teams of 150 athletes with 150 swims each.
//   record matching: 100,000 results against a 200-row record set whose
//   times are near the fastest swims, and against the same set emptied.

#include "analysis/meet_prediction.h"
#include "analysis/record_match.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include "swim_shapes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <random>

namespace {

using namespace qvl;

using bench::Shape;
using bench::kSwimShapes;

// Times meet prediction and record matching on two separate fixtures, each generated once from its
// own seed and only read afterwards. Prediction draws on the past swims of two teams to fill a
// meet that has no results yet. Record matching runs one set of results against three targets:
// records near the fastest swims, the same rows set to zero, and those zero rows again with keys
// returned instead of full matches. Indexes are built before the timed loops, and counters report
// how much one pass found.
struct DualMeet {
    TeamDatabase db;
    // A copy of the meet that also stands in the database, with the same ids, so that it can be
    // passed on its own.
    Meet meet;
    QList<QUuid> teams;
};

// The past meets are appended before the dual meet, so they hold positions 0 to 29, and the random
// picks for results rely on that.
const DualMeet& dualMeet()
{
    static const DualMeet fixture = [] {
        DualMeet f;
        std::mt19937 random(20240405);
        const QDateTime firstDay(QDate(2023, 1, 7), QTime(9, 0));
        for (int i = 0; i < 30; ++i) {
            Meet m;
            m.name = QStringLiteral("Past %1").arg(i);
            m.startDate = firstDay.addDays(7 * i);
            m.endDate = m.startDate;
            f.db.meets.append(m);
        }
        f.meet.name = QStringLiteral("Dual");
        // One week after the last past meet, so each generated swim is dated before the meet being
        // predicted.
        f.meet.startDate = firstDay.addDays(7 * 30);
        f.meet.endDate = f.meet.startDate;
        qint64 number = 1;
        // Each gender gets 16 numbered events: two relays, twelve individual events and two more
        // relays. Female events are 1 to 16 and male events 17 to 32.
        for (const Gender g : {Gender::female, Gender::male}) {
            for (const Shape& s : {Shape{Stroke::im, 200}, Shape{Stroke::free, 200}}) {
                MeetEvent e;
                e.number = number++;
                e.gender = g;
                e.isRelay = true;
                e.stroke = s.stroke;
                e.distance = s.distance;
                f.meet.events.push_back(e);
            }
            for (int i = 0; i < 12; ++i) {
                // There are fewer shapes than events, so the index wraps: with ten shapes, events
                // 10 and 11 of this loop repeat shapes 0 and 1.
                const Shape& s = kSwimShapes[size_t(i) % kSwimShapes.size()];
                MeetEvent e;
                e.number = number++;
                e.gender = g;
                e.stroke = s.stroke;
                e.distance = s.distance;
                f.meet.events.push_back(e);
            }
            for (const qint64 d : {400, 800}) {
                MeetEvent e;
                e.number = number++;
                e.gender = g;
                e.isRelay = true;
                e.stroke = Stroke::free;
                e.distance = d;
                f.meet.events.push_back(e);
            }
        }
        // Appended only once the events are in, because the database keeps a copy.
        f.db.meets.append(f.meet);

        std::uniform_int_distribution<int> shapePick(0, int(kSwimShapes.size()) - 1);
        // The upper bound stops at the last past meet; a 30 here would give the dual meet results
        // of its own.
        std::uniform_int_distribution<int> meetPick(0, 29);
        std::uniform_real_distribution<double> jitter(0.9, 1.2);
        for (int t = 0; t < 2; ++t) {
            Team team;
            team.code = t == 0 ? QStringLiteral("HOME") : QStringLiteral("AWAY");
            f.teams.append(team.id);
            f.db.teams.append(team);
            for (int i = 0; i < 150; ++i) {
                Athlete a;
                a.lastName = QStringLiteral("Athlete%1-%2").arg(t).arg(i);
                a.firstName = QStringLiteral("First");
                a.gender = i % 2 ? Gender::male : Gender::female;
                a.teamID = team.id;
                // Gender follows i % 2 and age i % 4, so the two are tied: the females are 15 or
                // 17 and the males 16 or 18.
                a.age = 15 + i % 4;
                f.db.athletes.append(a);
                for (int s = 0; s < 150; ++s) {
                    const Shape& shape = kSwimShapes[size_t(shapePick(random))];
                    SwimResult r;
                    r.athleteID = a.id;
                    r.teamID = team.id;
                    r.meetID = f.db.meets[meetPick(random)].id;
                    r.gender = a.gender;
                    r.stroke = shape.stroke;
                    r.distance = shape.distance;
                    r.course = Course::scy;
                    r.time = double(shape.distance) * 0.6 * jitter(random);
                    f.db.results.append(r);
                }
            }
        }
        return f;
    }();
    return fixture;
}

void predictDualMeet(benchmark::State& state)
{
    const DualMeet& f = dualMeet();
    const DatabaseIndex index(f.db);
    size_t swims = 0;
    for (auto _ : state) {
        const std::vector<PredictedEvent> events = predictMeet(f.meet, f.teams, 3, {6, 4, 3, 2, 1, 0}, {8, 4, 2, 0},
                                                               3, 2, f.db, index);
        // Reset in each pass, so the counter reports the swims of a single prediction and not a
        // total that grows with the number of iterations.
        swims = 0;
        for (const PredictedEvent& e : events)
            swims += e.swims.size();
        benchmark::DoNotOptimize(swims);
    }
    state.counters["swims"] = double(swims);
}
BENCHMARK(predictDualMeet)->Unit(benchmark::kMillisecond);

struct RecordFixture {
    TeamDatabase db;
    RecordSet set;
};

// Meets and athletes are generated first, then the results that point to them, and last the record
// rows, which need no ids from the database.
const RecordFixture& recordFixture()
{
    static const RecordFixture fixture = [] {
        RecordFixture f;
        std::mt19937 random(20240406);
        for (int i = 0; i < 100; ++i) {
            Meet m;
            m.startDate = QDateTime(QDate(2020, 1, 4), QTime(9, 0)).addDays(7 * i);
            f.db.meets.append(m);
        }
        for (int i = 0; i < 2000; ++i) {
            Athlete a;
            a.lastName = QStringLiteral("Athlete%1").arg(i);
            a.gender = i % 2 ? Gender::male : Gender::female;
            // Even athletes are female, with ages 9, 11, 13, 15 and 17, and odd ones male, with
            // ages 10 to 18 in steps of two. Each of the five age bands below therefore holds one
            // age of each gender.
            a.age = 9 + i % 10;
            f.db.athletes.append(a);
        }
        std::uniform_int_distribution<int> shapePick(0, int(kSwimShapes.size()) - 1);
        std::uniform_int_distribution<int> meetPick(0, 99);
        std::uniform_int_distribution<int> athletePick(0, 1999);
        // The upper bound is wider than in the dual meet, which makes swims near the record rarer.
        std::uniform_real_distribution<double> jitter(0.9, 1.3);
        for (int i = 0; i < 100000; ++i) {
            const Athlete& a = f.db.athletes[athletePick(random)];
            const Shape& shape = kSwimShapes[size_t(shapePick(random))];
            SwimResult r;
            r.athleteID = a.id;
            r.meetID = f.db.meets[meetPick(random)].id;
            r.gender = a.gender;
            r.stroke = shape.stroke;
            r.distance = shape.distance;
            r.course = Course::scy;
            r.time = double(shape.distance) * 0.6 * jitter(random);
            f.db.results.append(r);
        }
        // 10 shapes × 2 genders × 5 age bands × 2 (open and band) = 200 rows.
        const std::array<std::pair<qint64, qint64>, 5> bands{{{0, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}}};
        // An average of 1,000 results fits the shape, gender and band of a row, and 5,000 fit an
        // open one.
        for (const Shape& s : kSwimShapes)
            for (const Gender g : {Gender::female, Gender::male})
                for (const auto& [low, high] : bands)
                    for (const bool open : {false, true}) {
                        RecordRow row;
                        row.gender = g;
                        row.stroke = s.stroke;
                        row.distance = s.distance;
                        // An open row ignores the band and takes ages 0 to 109, so a shape and
                        // gender get five open rows alike beside their five band rows.
                        row.lowAge = open ? 0 : low;
                        row.highAge = open ? 109 : high;
                        // Near the fastest swims, as records stand once applied.
                        row.time = double(s.distance) * 0.6 * 0.905;
                        f.set.rows.push_back(row);
                    }
        return f;
    }();
    return fixture;
}

// The usual case, in which few results beat a record and most of the work goes into turning
// results away.
void matchRecords(benchmark::State& state)
{
    const RecordFixture& f = recordFixture();
    const DatabaseIndex index(f.db);
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<RecordMatch> matches = recordMatches(f.set, std::nullopt, f.db, index, std::nullopt);
        found = matches.size();
        benchmark::DoNotOptimize(found);
    }
    // Rows and matches are shown beside the time because a change in either would explain a change
    // in speed.
    state.counters["rows"] = double(f.set.rows.size());
    state.counters["matches"] = double(found);
}
BENCHMARK(matchRecords)->Unit(benchmark::kMillisecond);

// The first find-records run on a new set: every row at 0 is matched by every
// fitting result, so every result yields a match or two.
void matchRecordsIntoEmptySet(benchmark::State& state)
{
    const RecordFixture& f = recordFixture();
    // The fixture is const and shared with the other record benchmarks, so the times are cleared
    // on a copy.
    RecordSet empty = f.set;
    for (RecordRow& row : empty.rows)
        row.time = 0;
    const DatabaseIndex index(f.db);
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<RecordMatch> matches = recordMatches(empty, std::nullopt, f.db, index, std::nullopt);
        found = matches.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(matchRecordsIntoEmptySet)->Unit(benchmark::kMillisecond);

// The same search as Find Record runs it on its worker: the matches as keys,
// no row or swim copied into them.
void matchRecordKeysIntoEmptySet(benchmark::State& state)
{
    const RecordFixture& f = recordFixture();
    RecordSet empty = f.set;
    for (RecordRow& row : empty.rows)
        row.time = 0;
    const DatabaseIndex index(f.db);
    size_t found = 0;
    for (auto _ : state) {
        const std::optional<std::vector<RecordMatchKey>> keys =
            recordMatchKeys(empty, std::nullopt, f.db, index, std::nullopt, [](qint64, qint64) { return true; });
        found = keys ? keys->size() : 0;
        benchmark::DoNotOptimize(found);
    }
    // Reported under the same name as in the benchmark before, so that the two counts can be set
    // side by side.
    state.counters["matches"] = double(found);
}
BENCHMARK(matchRecordKeysIntoEmptySet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the run here, before either fixture is generated.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
