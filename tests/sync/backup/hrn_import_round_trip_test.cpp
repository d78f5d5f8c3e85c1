// A database written as a backup and imported into an empty database gives
// back what it held; importing it again adds nothing.

#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"

#include <QFile>

namespace qvl {
namespace hrn_import_round_trip_test {

using namespace backup_test;

TeamDatabase fixture()
{
    TeamDatabase db;
    Team lions = team(1, QStringLiteral("LIO"));
    lions.name = QStringLiteral("Lions");
    db.teams = {lions};
    Coach coach;
    coach.teamID = lions.id;
    coach.firstName = QStringLiteral("Kim");
    coach.lastName = QStringLiteral("Park");
    db.coaches = {coach};
    QList<Athlete> athletes;
    for (int i = 0; i < 4; ++i) {
        Athlete a = athlete(10 + i, QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i), lions.id);
        a.gender = Gender::female;
        a.birthDate = utc(2011 + i, 5, 1);
        athletes.append(a);
    }
    db.athletes = athletes;

    Meet meet;
    meet.id = uuid(100);
    meet.name = QStringLiteral("Spring Open");
    meet.startDate = utc(2025, 3, 1);
    MeetEvent free50;
    free50.id = uuid(200);
    free50.number = 1;
    free50.kind = EventKind::result;
    free50.gender = Gender::female;
    free50.distance = 50;
    free50.lowAge = 11;
    free50.highAge = 12;
    MeetEvent relay;
    relay.id = uuid(201);
    relay.number = 2;
    relay.kind = EventKind::entry;
    relay.gender = Gender::female;
    relay.isRelay = true;
    relay.distance = 200;
    meet.events = {free50, relay};
    db.meets = {meet};

    MeetEntry relayEntry;
    relayEntry.meetID = meet.id;
    relayEntry.eventID = relay.id;
    relayEntry.teamID = lions.id;
    relayEntry.isRelay = true;
    relayEntry.relayLetter = QStringLiteral("A");
    relayEntry.relayLegs = {uuid(10), uuid(11), uuid(12), uuid(13)};
    db.entries = {relayEntry};

    SwimResult swim;
    swim.meetID = meet.id;
    swim.eventID = free50.id;
    swim.eventNumber = 1;
    swim.athleteID = uuid(10);
    swim.teamID = lions.id;
    swim.gender = Gender::female;
    swim.distance = 50;
    swim.lowAge = 11;
    swim.highAge = 12;
    swim.time = 30.25;
    swim.swimDate = meet.startDate;
    db.results = {swim};

    Facility pool;
    pool.name = QStringLiteral("North Pool");
    db.facilities = {pool};
    AttendanceSessionEntry session;
    session.teamID = lions.id;
    session.date = utc(2025, 3, 3, 15);
    AttendanceMark present;
    present.athleteID = uuid(11);
    present.codeToken = QStringLiteral("P");
    session.records = {present};
    db.attendanceSessions = {session};
    PracticeCalendarEntry practice;
    practice.teamID = lions.id;
    practice.title = QStringLiteral("Aerobic");
    db.practiceEntries = {practice};
    PracticeGroup group;
    group.name = QStringLiteral("Seniors");
    group.teamID = lions.id;
    group.athleteIDs = {uuid(12), uuid(13)};
    db.practiceGroups = {group};
    return db;
}

std::optional<HRNBackup> readArchive(const QByteArray& archive, const QTemporaryDir& dir)
{
    const QString path = dir.path() + QStringLiteral("/Team.zivuravero");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        return std::nullopt;
    file.close();
    return HRNBackup::read(path);
}

TEST(HRNImportRoundTrip, EmptyDatabaseGetsBackWhatWasWritten)
{
    const TeamDatabase source = fixture();
    Rig rig;
    const HRNBackupExport written = rig.run(source, {uuid(1)});
    ASSERT_TRUE(written.leftOut.isEmpty()) << written.leftOut.join(QLatin1Char('\n')).toStdString();
    const std::optional<HRNBackup> backup = readArchive(written.archive, rig.dir);
    ASSERT_TRUE(backup.has_value());
    ASSERT_TRUE(backup->damage.isEmpty());

    TeamDatabase db;
    const auto clock = [] { return utc(2025, 3, 9, 14); };
    const ImportReport report = importHRNBackup(*backup, QStringLiteral("Team.zivuravero"), db, {}, {}, clock);
    EXPECT_TRUE(report.exceptions.isEmpty()) << report.exceptions.join(QLatin1Char('\n')).toStdString();

    ASSERT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.teams.at(0).code, QStringLiteral("LIO"));
    EXPECT_EQ(db.teams.at(0).name, QStringLiteral("Lions"));
    ASSERT_EQ(db.coaches.size(), 1);
    EXPECT_EQ(db.coaches.at(0).lastName, QStringLiteral("Park"));
    ASSERT_EQ(db.athletes.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(db.athletes.at(i).lastName, source.athletes.at(i).lastName);
        EXPECT_EQ(db.athletes.at(i).firstName, source.athletes.at(i).firstName);
        EXPECT_EQ(db.athletes.at(i).gender, Gender::female);
        ASSERT_TRUE(db.athletes.at(i).birthDate.has_value());
        EXPECT_EQ(db.athletes.at(i).birthDate->date(), source.athletes.at(i).birthDate->date());
        EXPECT_EQ(db.athletes.at(i).teamID, db.teams.at(0).id);
    }
    auto localAthlete = [&](int n) {
        const QString last = source.athletes.at(n - 10).lastName;
        for (const Athlete& a : std::as_const(db.athletes))
            if (a.lastName == last)
                return std::optional<QUuid>(a.id);
        return std::optional<QUuid>();
    };

    ASSERT_EQ(db.meets.size(), 1);
    const Meet& meet = db.meets.at(0);
    EXPECT_EQ(meet.name, QStringLiteral("Spring Open"));
    EXPECT_EQ(meet.startDate.date(), QDate(2025, 3, 1));
    ASSERT_EQ(db.entries.size(), 1);
    const MeetEntry& entry = db.entries.at(0);
    EXPECT_TRUE(entry.isRelay);
    EXPECT_EQ(entry.relayLetter, QStringLiteral("A"));
    EXPECT_EQ(entry.relayLegs, (RelayLegs{localAthlete(10), localAthlete(11), localAthlete(12), localAthlete(13)}));
    ASSERT_EQ(db.results.size(), 1);
    const SwimResult& swim = db.results.at(0);
    EXPECT_EQ(swim.meetID, meet.id);
    EXPECT_EQ(swim.athleteID, localAthlete(10));
    EXPECT_DOUBLE_EQ(swim.time, 30.25);
    EXPECT_EQ(swim.distance, 50);
    EXPECT_EQ(swim.lowAge, 11);
    EXPECT_EQ(swim.highAge, 12);
    EXPECT_EQ(swim.eventNumber, 1);

    ASSERT_EQ(db.facilities.size(), 1);
    EXPECT_EQ(db.facilities.at(0).name, QStringLiteral("North Pool"));
    ASSERT_EQ(db.attendanceSessions.size(), 1);
    ASSERT_EQ(db.attendanceSessions.at(0).records.size(), 1u);
    EXPECT_EQ(db.attendanceSessions.at(0).records[0].athleteID, *localAthlete(11));
    EXPECT_EQ(db.attendanceSessions.at(0).teamID, db.teams.at(0).id);
    ASSERT_EQ(db.practiceEntries.size(), 1);
    EXPECT_EQ(db.practiceEntries.at(0).title, QStringLiteral("Aerobic"));
    EXPECT_EQ(db.practiceEntries.at(0).teamID, db.teams.at(0).id);
    ASSERT_EQ(db.practiceGroups.size(), 1);
    EXPECT_EQ(db.practiceGroups.at(0).athleteIDs, (std::vector<QUuid>{*localAthlete(12), *localAthlete(13)}));
    EXPECT_EQ(db.practiceGroups.at(0).teamID, db.teams.at(0).id);

    // Again: nothing is added, and no holder or best-times meet appears.
    const TeamDatabase once = db;
    const ImportReport again = importHRNBackup(*backup, QStringLiteral("Team.zivuravero"), db, {}, {}, clock);
    EXPECT_EQ(db.teams.size(), once.teams.size());
    EXPECT_EQ(db.athletes.size(), once.athletes.size());
    EXPECT_EQ(db.meets.size(), once.meets.size());
    EXPECT_EQ(db.entries.size(), once.entries.size());
    EXPECT_EQ(db.results.size(), once.results.size());
    EXPECT_EQ(db.attendanceSessions.size(), once.attendanceSessions.size());
    EXPECT_EQ(db.practiceEntries.size(), once.practiceEntries.size());
    EXPECT_EQ(db.practiceGroups.size(), once.practiceGroups.size());
    EXPECT_EQ(again.teamsAdded + again.athletesAdded + again.meetsAdded + again.eventsAdded + again.entriesAdded
                  + again.resultsAdded + again.relaysAdded,
              0);
    EXPECT_EQ(again.kind, QStringLiteral("Harnel backup"));
}

} // namespace hrn_import_round_trip_test
} // namespace qvl
