// A team's attendance summary at a large club's size: 100 athletes and 500
// sessions (a year of two-a-days), every athlete marked in every session.

#include "analysis/attendance/attendance_statistics.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace qvl;

// Times a season-long summary call against a database built in memory before the timed loop
// starts. The builder appends the athletes first, because each mark copies the id of an athlete
// already in the list, and then adds sessions that carry the marks. The benchmark hands one random
// team id to both the builder and the summary, and both count from 1 January 2025, so the range
// asked for covers what was built.
TeamDatabase bigTeam(const QUuid& teamID)
{
    TeamDatabase db;
    const char* const tokens[] = {"P", "P", "P", "AE", "P1/2", "TP", "p", "AU"};
    for (int i = 0; i < 100; ++i) {
        Athlete a;
        // Last names repeat after 37 athletes: numbers 0, 37 and 74 are all Swimmer0 and differ in
        // first name.
        a.lastName = QStringLiteral("Swimmer%1").arg(i % 37);
        a.firstName = QStringLiteral("N%1").arg(i);
        a.teamID = teamID;
        db.athletes.append(a);
    }
    const QDateTime first(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime);
    for (int s = 0; s < 500; ++s) {
        AttendanceSessionEntry session;
        session.teamID = teamID;
        // Two sessions share a day: s = 0 and 1 are the am and pm of day 0, and s = 499 is the pm
        // of day 249.
        session.date = first.addDays(s / 2);
        session.session = s % 2 ? AttendanceSession::pm : AttendanceSession::am;
        for (int i = 0; i < 100; ++i) {
            AttendanceMark mark;
            mark.athleteID = db.athletes.at(i).id;
            // Adding s shifts the codes by one athlete per session, so an athlete meets all eight
            // tokens within eight sessions.
            mark.codeToken = QString::fromLatin1(tokens[(i + s) % 8]);
            session.records.push_back(mark);
        }
        db.attendanceSessions.append(session);
    }
    return db;
}

void BM_TeamSummary(benchmark::State& state)
{
    const QUuid teamID = QUuid::createUuid();
    const TeamDatabase db = bigTeam(teamID);
    const QDateTime from(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime);
    for (auto _ : state)
        benchmark::DoNotOptimize(AttendanceEngine::teamSummary(teamID, from, from.addDays(366), std::nullopt,
                                                               std::nullopt, std::nullopt, false, db));
}
BENCHMARK(BM_TeamSummary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
