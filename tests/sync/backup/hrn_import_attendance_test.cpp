// The backup import's attendance: codes merged by code, sessions with their
// teams and athletes translated.

#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"

namespace qvl {
namespace hrn_import_attendance_test {

using namespace backup_test;

// The default ID is new for each call, so two codes made from the same text still differ as whole
// values. Tests pass an ID when they want it to collide.
AttendanceCode code(const QString& text, const QUuid& id = QUuid::createUuid())
{
    AttendanceCode c;
    c.id = id;
    c.code = text;
    c.label = text;
    return c;
}

AttendanceMark mark(int athlete, const QString& token = QStringLiteral("P"))
{
    AttendanceMark m;
    m.athleteID = uuid(athlete);
    m.codeToken = token;
    return m;
}

// The half of the day is given apart from the time in date, so a test can place two sessions in
// the same half at different hours.
AttendanceSessionEntry session(int n, int team, const QDateTime& date, AttendanceSession half,
                               std::vector<AttendanceMark> marks = {})
{
    AttendanceSessionEntry s;
    s.id = uuid(n);
    s.teamID = uuid(team);
    s.date = date;
    s.session = half;
    s.records = std::move(marks);
    return s;
}

TeamDatabase database()
{
    TeamDatabase db;
    Team lions = team(1, QStringLiteral("LIO"));
    lions.name = QStringLiteral("Lions");
    db.teams = {lions};
    db.athletes = {athlete(10, QStringLiteral("Anna"), QStringLiteral("Lee"), uuid(1)),
                   athlete(11, QStringLiteral("Bea"), QStringLiteral("Moss"), uuid(1))};
    return db;
}

TEST(HRNImportAttendance, CodesOfADatabaseOnFactoryCodes)
{
    const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
    ASSERT_FALSE(factory.empty());

    TeamDatabase same;
    ImportReport sameReport;
    HRNImportContext context;
    // An empty code list stands for the factory codes. Importing those same codes changes nothing,
    // so the list must stay empty instead of being filled with copies.
    importHRNAttendance({}, factory, same, context, sameReport);
    EXPECT_TRUE(same.attendanceCodes.isEmpty());
    EXPECT_EQ(sameReport.codesAdded, 0);

    TeamDatabase own;
    ImportReport ownReport;
    const AttendanceCode t = code(QStringLiteral("T9"));
    importHRNAttendance({}, {t}, own, context, ownReport);
    // One foreign code ends the reliance on the factory list: the new code comes first and the
    // factory codes are written out after it in their order. codesAdded still counts one, since
    // the factory codes were in force before.
    ASSERT_EQ(own.attendanceCodes.size(), qsizetype(factory.size()) + 1);
    EXPECT_EQ(own.attendanceCodes.at(0), t);
    for (size_t i = 0; i < factory.size(); ++i)
        EXPECT_EQ(own.attendanceCodes.at(qsizetype(i) + 1), factory[i]);
    EXPECT_EQ(ownReport.codesAdded, 1);

    // A factory code the backup changed replaces the factory one in place.
    TeamDatabase changed;
    ImportReport changedReport;
    AttendanceCode relabelled = factory.front();
    relabelled.label = QStringLiteral("Here");
    // The code is put in lower case to show that matching ignores case; a match by exact text
    // would add a second code and change the size checked below.
    relabelled.code = relabelled.code.toLower();
    importHRNAttendance({}, {relabelled}, changed, context, changedReport);
    ASSERT_EQ(changed.attendanceCodes.size(), qsizetype(factory.size()));
    EXPECT_EQ(changed.attendanceCodes.at(0).label, QStringLiteral("Here"));
    EXPECT_EQ(changedReport.codesAdded, 0);
}

TEST(HRNImportAttendance, CodesOfADatabaseWithItsOwn)
{
    TeamDatabase db;
    const AttendanceCode here = code(QStringLiteral("H"), uuid(50));
    db.attendanceCodes = {here};
    HRNImportContext context;
    ImportReport report;
    // Three ways to collide: h matches the stored H, so the stored code stays; Z is new but its ID
    // 50 is taken, so it is added under another ID; z repeats the Z added just before and is
    // dropped. That leaves two codes and one addition.
    const AttendanceCode sameInOtherCase = code(QStringLiteral("h"));
    const AttendanceCode sameID = code(QStringLiteral("Z"), uuid(50));
    const AttendanceCode twice = code(QStringLiteral("z"));
    importHRNAttendance({}, {sameInOtherCase, sameID, twice}, db, context, report);
    ASSERT_EQ(db.attendanceCodes.size(), 2);
    EXPECT_EQ(db.attendanceCodes.at(0), here);
    EXPECT_EQ(db.attendanceCodes.at(1).code, QStringLiteral("Z"));
    EXPECT_NE(db.attendanceCodes.at(1).id, uuid(50));
    EXPECT_EQ(report.codesAdded, 1);
}

TEST(HRNImportAttendance, Sessions)
{
    TeamDatabase db = database();
    AttendanceSessionEntry existing = session(70, 1, utc(2025, 3, 1, 17), AttendanceSession::pm);
    db.attendanceSessions = {existing};

    AttendanceSessionEntry first = session(80, 1, utc(2025, 3, 9, 15), AttendanceSession::am, {mark(10), mark(99), mark(11)});
    // Same team, day and half as the session before it, but another ID and hour. It counts as a
    // duplicate, so neither ID nor exact time decides.
    AttendanceSessionEntry sameHalf = session(81, 1, utc(2025, 3, 9, 16, 30), AttendanceSession::am);
    // Its ID 70 is that of the stored session of March 1. The day differs, so it is added, but
    // under a new ID. Its one mark is for an unknown athlete, and the session is kept even with no
    // marks left.
    AttendanceSessionEntry pm = session(70, 1, utc(2025, 3, 9, 22), AttendanceSession::pm, {mark(98)});
    AttendanceSessionEntry unknownTeam = session(82, 2, utc(2025, 3, 9, 15), AttendanceSession::am);
    unknownTeam.teamID = QUuid::fromString(QStringLiteral("{a1b2c3d4-0000-4000-8000-00000000abcd}"));
    AttendanceSessionEntry named = session(83, 3, utc(2025, 3, 9, 15), AttendanceSession::am);
    // LIO is the text the Lions team was made with, not its name, and it does not lead to a match.
    // The note then shows this snapshot in place of the team's ID.
    named.teamNameSnapshot = QStringLiteral("LIO");
    AttendanceSessionEntry filtered = session(84, 4, utc(2025, 3, 9, 15), AttendanceSession::am);

    HRNImportContext context;
    // Team 4 counts as skipped on purpose, so its session is dropped without a note or a count;
    // the other two missing teams are each reported.
    context.skippedTeams.insert(uuid(4));
    ImportReport report;
    importHRNAttendance({first, sameHalf, pm, unknownTeam, named, filtered}, {}, db, context, report);

    ASSERT_EQ(db.attendanceSessions.size(), 3);
    const AttendanceSessionEntry& added = db.attendanceSessions.at(1);
    EXPECT_EQ(added.id, uuid(80));
    EXPECT_EQ(added.teamID, uuid(1));
    // The session came without a team name, so the snapshot is filled in from the database's team.
    EXPECT_EQ(added.teamNameSnapshot, QStringLiteral("Lions"));
    ASSERT_EQ(added.records.size(), 2u);
    EXPECT_EQ(added.records[0].athleteID, uuid(10));
    EXPECT_EQ(added.records[0].id, first.records[0].id);
    EXPECT_EQ(added.records[1].athleteID, uuid(11));
    // The PM session's ID belongs to a stored session of another day.
    const AttendanceSessionEntry& evening = db.attendanceSessions.at(2);
    EXPECT_NE(evening.id, uuid(70));
    EXPECT_TRUE(evening.records.empty());
    // Added sessions are counted in the context, while duplicates and exceptions go to the report.
    EXPECT_EQ(context.sessionsAdded, 2);
    EXPECT_EQ(report.duplicatesSkipped, 1);
    // Notes follow the order of the sessions given, and the wording is singular for one mark; the
    // whole import below gets the plural for two.
    EXPECT_EQ(report.exceptions,
              (QStringList{QStringLiteral("Attendance 3/9/2025 AM: 1 mark for athletes not in the database was skipped"),
                           QStringLiteral("Attendance 3/9/2025 PM: 1 mark for athletes not in the database was skipped"),
                           QStringLiteral("Attendance 3/9/2025 AM: team A1B2C3D4-0000-4000-8000-00000000ABCD is not in the database"),
                           QStringLiteral("Attendance 3/9/2025 AM: team LIO is not in the database")}));

    // Through the whole import: the backup's team and athletes are mapped.
    TeamDatabase fresh;
    HRNTeam lions;
    lions.id = uuid(1);
    lions.name = QStringLiteral("Lions");
    HRNAthlete anna;
    anna.id = uuid(10);
    anna.firstName = QStringLiteral("Anna");
    anna.lastName = QStringLiteral("Lee");
    lions.athletes = std::vector<HRNAthlete>{anna};
    HRNBackup backup;
    backup.teams = {lions};
    backup.attendanceSessions = {first};
    const ImportReport whole = importHRNBackup(backup, QStringLiteral("Team.zivuravero"), fresh, {}, {},
                                               [] { return utc(2025, 3, 9, 18); });
    ASSERT_EQ(fresh.attendanceSessions.size(), 1);
    ASSERT_EQ(fresh.attendanceSessions.at(0).records.size(), 1u);
    // The import may give records new IDs, so the mark is compared with the athlete as stored. Of
    // the three marks, 99 and 11 are dropped because this backup brings Anna alone.
    EXPECT_EQ(fresh.attendanceSessions.at(0).records[0].athleteID, fresh.athletes.at(0).id);
    EXPECT_EQ(fresh.attendanceSessions.at(0).teamID, fresh.teams.at(0).id);
    EXPECT_TRUE(whole.exceptions.contains(
        QStringLiteral("Attendance 3/9/2025 AM: 2 marks for athletes not in the database were skipped")));
}

} // namespace hrn_import_attendance_test
} // namespace qvl
