// The load-time checks beside the repair passes: ages, class years and the
// move of older attendance rows into sessions.

#include "store/repairs/attendance_migration.h"
#include "store/repairs/load_time_checks.h"

#include "model/dates.h"
#include "platform/user_defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace load_time_checks_test {
namespace {

// The date and time are read in the local zone, since birthdays and season boundaries follow the
// local calendar, and then converted to UTC. Noon as the default keeps a moment well away from the
// change of day.
QDateTime localMoment(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toUTC();
}

TEST(AgeUpAthletes, CountsChangedAgesOfAthletesWithBirthDates)
{
    TeamDatabase db;
    const QUuid team = QUuid::createUuid();
    const QUuid otherTeam = QUuid::createUuid();
    auto athlete = [&](std::optional<QDateTime> birth, qint64 age, std::optional<QUuid> teamID,
                       std::optional<QUuid> team2 = std::nullopt) {
        Athlete a;
        a.birthDate = birth;
        a.age = age;
        a.teamID = teamID;
        a.team2ID = team2;
        return a;
    };
    const QDateTime asOf = localMoment(2024, 6, 15);
    db.athletes = {
        athlete(localMoment(2010, 6, 15), 13, team),            // birthday today: 14, changes
        athlete(localMoment(2010, 6, 16), 13, team),            // 13 until tomorrow: unchanged
        athlete(std::nullopt, 7, team),                         // no birth date: left alone
        athlete(localMoment(2012, 1, 1), 0, otherTeam, team),   // other primary team
        athlete(localMoment(2030, 1, 1), 5, team),              // born after the day: 0
    };
    // The run for one team works on a copy, so that db still has the old ages for the run over all
    // teams further down.
    TeamDatabase teamOnly = db;
    // Two ages change: 13 becomes 14 and 5 becomes 0. The athlete who stays 13 is looked at but
    // not counted.
    EXPECT_EQ(ageUpAthletes(teamOnly, team, asOf), 2);
    EXPECT_EQ(teamOnly.athletes[0].age, 14);
    EXPECT_EQ(teamOnly.athletes[1].age, 13);
    EXPECT_EQ(teamOnly.athletes[2].age, 7);
    EXPECT_EQ(teamOnly.athletes[3].age, 0); // not of the team by its primary team
    EXPECT_EQ(teamOnly.athletes[4].age, 0);

    // Without a team the fourth athlete is included as well. Born on 1 January 2012, he is 12 on
    // 15 June 2024, which makes the third change.
    EXPECT_EQ(ageUpAthletes(db, std::nullopt, asOf), 3);
    EXPECT_EQ(db.athletes[3].age, 12);
    // The ages now agree with the birth dates, so a second run on the same day finds nothing to
    // change.
    EXPECT_EQ(ageUpAthletes(db, std::nullopt, asOf), 0);
}

TEST(ClassYears, AdvanceIsDueOncePerSeasonBoundary)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> lastCheck;
        QDateTime now;
        bool due;
    };
    // The boundary is 1 July at local midnight. An advance is due when the latest boundary up to
    // now lies after the last check. For 2 January 2024 that boundary is 1 July 2023, later than a
    // check on 1 January 2022, so it is due. A check exactly at the boundary already covers it.
    // With no earlier check, August is due and March is not.
    const Case cases[] = {
        {"first run in August", std::nullopt, localMoment(2024, 8, 15), true},
        {"first run in March", std::nullopt, localMoment(2024, 3, 15), false},
        {"boundary equals now", localMoment(2024, 6, 30), localMoment(2024, 7, 1, 0), true},
        {"checked at the boundary", localMoment(2024, 7, 1, 0), localMoment(2024, 7, 1, 18), false},
        {"a boundary two years back", localMoment(2022, 1, 1), localMoment(2024, 1, 2), true},
        {"clock set back", localMoment(2025, 8, 1), localMoment(2024, 8, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isClassAdvanceDue(c.lastCheck, c.now), c.due);
    }
    // A season is named after the year in which it ends, so 30 June 2024 still belongs to 2024 and
    // the next midnight starts 2025.
    EXPECT_EQ(schoolSeasonYear(localMoment(2024, 6, 30)), 2024);
    EXPECT_EQ(schoolSeasonYear(localMoment(2024, 7, 1, 0)), 2025);
}

TEST(ClassYears, CodesFollowTheGraduationYear)
{
    TeamDatabase db;
    // A graduation year of 0 in hsGradYear stands for none, and yearOfGraduation wins when both
    // are set: 2025 with 2030 gives SR, not FR. The code follows from the years left in season
    // 2025: 0 is SR, 1 is JR, 2 is SO, 3 or more is FR, and a year already past is PG.
    struct Row {
        std::optional<qint64> yearOfGraduation;
        qint64 hsGradYear;
        QString before;
        QString after;
    };
    // Season 2025 (15 August 2024).
    const Row rows[] = {
        {2025, 0, QStringLiteral("JR"), QStringLiteral("SR")}, {2026, 0, QStringLiteral("SO"), QStringLiteral("JR")},
        {2027, 0, QString(), QStringLiteral("SO")},            {2028, 0, QString(), QStringLiteral("FR")},
        {2031, 0, QString(), QStringLiteral("FR")},            {2024, 0, QStringLiteral("SR"), QStringLiteral("PG")},
        {std::nullopt, 2026, QString(), QStringLiteral("JR")}, {std::nullopt, 0, QStringLiteral("SO"), QStringLiteral("SO")},
        {2025, 2030, QStringLiteral("sr"), QStringLiteral("SR")}, {2025, 0, QStringLiteral("SR"), QStringLiteral("SR")},
    };
    for (const Row& row : rows) {
        Athlete a;
        a.yearOfGraduation = row.yearOfGraduation;
        a.hsGradYear = row.hsGradYear;
        a.schoolYear = row.before;
        db.athletes.append(a);
    }
    // Eight of the ten rows change. The row without either year keeps its SO, and the last row is
    // SR already; "sr" turning into "SR" counts as a change.
    EXPECT_EQ(advanceClassYears(db, localMoment(2024, 8, 15)), 8);
    for (qsizetype i = 0; i < db.athletes.size(); ++i)
        EXPECT_EQ(db.athletes[i].schoolYear, rows[i].after) << i;
}

TEST(ClassYears, TheCheckIsStoredBeforeDeciding)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QStringLiteral("qvl.lastClassAdvanceCheck");
    TeamDatabase db;
    Athlete a;
    a.yearOfGraduation = 2025;
    db.athletes.append(a);

    // The stored check lies before 1 July 2024, so the call in August is due. This database has no
    // ID, hence the plain key.
    defaults.setValue(key, localMoment(2024, 6, 1));
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2024, 8, 15)), 1);
    EXPECT_EQ(db.athletes[0].schoolYear, QStringLiteral("SR"));
    EXPECT_EQ(defaults.value(key).toDateTime(), localMoment(2024, 8, 15));
    // Later in the same season: not due again.
    db.athletes[0].schoolYear = QStringLiteral("FR");
    // The check stored by the first call lies after the boundary. FR is the wrong code for 2025
    // and would turn into SR if the codes were advanced again, so its survival shows that nothing
    // ran.
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2024, 9, 1)), 0);
    EXPECT_EQ(db.athletes[0].schoolYear, QStringLiteral("FR"));
    defaults.setValue(key, QDateTime::currentDateTimeUtc());
}

// Each test reads and writes the class-year checks in a settings file of its
// own, and gives the moment it runs at.
class ClassYearChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its settings file.
        ASSERT_TRUE(dir().isValid());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The file is named after the test and starts without a stored check, so the first call in
        // a test sees a first run unless the test stores a check itself.
        UserDefaults::useFile(dir().filePath(QString::fromUtf8(info->name()) + QStringLiteral(".ini")));
    }

    static QTemporaryDir& dir()
    {
        // All tests of the class share this one directory. It is created on first use and removed
        // when the program ends.
        static QTemporaryDir d;
        return d;
    }

    static TeamDatabase schoolTeam(std::optional<QUuid> databaseID)
    {
        TeamDatabase db;
        db.databaseID = databaseID;
        for (const qint64 year : {2024, 2025, 2026, 2027, 2028, 2030}) {
            Athlete a;
            a.yearOfGraduation = year;
            // XX is not a code the advance gives out, so a code that was set can always be told
            // from one left alone.
            a.schoolYear = QStringLiteral("XX");
            db.athletes.append(a);
        }
        return db;
    }

    static QStringList codes(const TeamDatabase& db)
    {
        QStringList out;
        for (const Athlete& a : db.athletes)
            out << a.schoolYear;
        return out;
    }
};

TEST_F(ClassYearChecks, TheFirstRunAfterJulyAdvancesEveryCode)
{
    TeamDatabase db = schoolTeam(QUuid::createUuid());
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2024, 8, 15)), 6);
    // Season 2025: graduated, then 0, 1, 2, 3 and 5 years left.
    EXPECT_EQ(codes(db), (QStringList{"PG", "SR", "JR", "SO", "FR", "FR"}));
    EXPECT_EQ(UserDefaults::standard().value(lastClassAdvanceCheckKey(db)).toDateTime(), localMoment(2024, 8, 15));
}

TEST_F(ClassYearChecks, BeforeJulyTheCheckIsOnlyStored)
{
    TeamDatabase db = schoolTeam(QUuid::createUuid());
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2024, 3, 15)), 0);
    EXPECT_EQ(codes(db), QStringList(6, QStringLiteral("XX")));
    EXPECT_EQ(UserDefaults::standard().value(lastClassAdvanceCheckKey(db)).toDateTime(), localMoment(2024, 3, 15));
    // The next opening on or after 1 July advances.
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2024, 7, 1, 0)), 6);
    // Later that day: not again.
    db.athletes[1].schoolYear = QStringLiteral("sr");
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2024, 7, 1, 18)), 0);
    EXPECT_EQ(db.athletes[1].schoolYear, QStringLiteral("sr"));
    // A later season's boundary: the lower-case code is replaced.
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2025, 7, 2)), 4); // PG and the last FR stay
    EXPECT_EQ(db.athletes[1].schoolYear, QStringLiteral("PG"));
}

TEST_F(ClassYearChecks, AClockSetBackIsNotDueAndIsStored)
{
    TeamDatabase db = schoolTeam(QUuid::createUuid());
    UserDefaults::standard().setValue(lastClassAdvanceCheckKey(db), localMoment(2025, 8, 1));
    EXPECT_EQ(advanceClassYearsIfDue(db, localMoment(2024, 8, 1)), 0);
    // The earlier moment must replace the later one. With 1 August 2025 still stored, the boundary
    // of 1 July 2025 would look covered and that season's advance would be skipped.
    EXPECT_EQ(UserDefaults::standard().value(lastClassAdvanceCheckKey(db)).toDateTime(), localMoment(2024, 8, 1));
}

TEST_F(ClassYearChecks, EveryDatabaseKeepsItsOwnLastCheck)
{
    const QUuid firstID = QUuid::createUuid();
    TeamDatabase first = schoolTeam(firstID);
    TeamDatabase second = schoolTeam(QUuid::createUuid());
    EXPECT_EQ(lastClassAdvanceCheckKey(first), QStringLiteral("qvl.lastClassAdvanceCheck.") + uuidText(firstID));
    EXPECT_EQ(advanceClassYearsIfDue(first, localMoment(2024, 8, 15)), 6);
    // The second database is due although the first was checked a day earlier, because the checks
    // are kept under different keys.
    EXPECT_EQ(advanceClassYearsIfDue(second, localMoment(2024, 8, 16)), 6);

    // Opening the first again later in the season changes nothing.
    TeamDatabase reopened = schoolTeam(firstID);
    // What counts is the check stored under the ID, not the codes in the database: this copy still
    // has XX throughout and is left that way.
    EXPECT_EQ(advanceClassYearsIfDue(reopened, localMoment(2024, 9, 1)), 0);
    EXPECT_EQ(codes(reopened), QStringList(6, QStringLiteral("XX")));

    // A database without an ID keeps its check under the plain key.
    TeamDatabase noID = schoolTeam(std::nullopt);
    EXPECT_EQ(lastClassAdvanceCheckKey(noID), QStringLiteral("qvl.lastClassAdvanceCheck"));
    EXPECT_EQ(advanceClassYearsIfDue(noID, localMoment(2024, 9, 2)), 6);
    EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("qvl.lastClassAdvanceCheck")).toDateTime(),
              localMoment(2024, 9, 2));
    EXPECT_EQ(advanceClassYearsIfDue(noID, localMoment(2024, 9, 3)), 0);
}

TEST(ClassYears, AClassCodeGivesItsGraduationYear)
{
    const QDateTime september = localMoment(2024, 9, 1); // season 2025
    const QDateTime may = localMoment(2025, 5, 1);       // also season 2025
    struct Case {
        const char* code;
        std::optional<qint64> year;
    };
    // This is the reverse of the advance: in season 2025, SR gives 2025, JR 2026, SO 2027 and FR
    // 2028. Blanks around the code and letter case do not matter. PG gives no year, since it fits
    // every year already past, and a word such as "senior" is not a code.
    const Case cases[] = {
        {" jr ", 2026}, {"SR", 2025}, {"so", 2027}, {"\tFr\n", 2028}, {"PG", std::nullopt}, {"", std::nullopt},
        {"senior", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(graduationYear(QString::fromUtf8(c.code), september), c.year);
        EXPECT_EQ(graduationYear(QString::fromUtf8(c.code), may), c.year);
    }
    // From 1 July 2025 the season is 2026, and the same code means a year later.
    EXPECT_EQ(graduationYear(QStringLiteral("SR"), localMoment(2025, 7, 1, 0)), 2026);
}

// ----- attendance -------------------------------------------------------------------------------

AttendanceRecord row(const QUuid& athlete, const QDateTime& date, bool present, qint64 yardage = 0,
                     std::optional<QUuid> workout = std::nullopt, const QString& notes = {})
{
    // Each row gets an ID of its own, so two rows of one athlete on one day are separate records
    // until the migration merges them.
    return AttendanceRecord(QUuid::createUuid(), date, athlete, present, yardage, workout, notes);
}

TEST(AttendanceMigration, RowsBecomeOneSessionPerTeamAndDay)
{
    TeamDatabase db;
    Team team;
    team.name = QStringLiteral("Sharks");
    Team other;
    other.code = QStringLiteral("OTH");
    db.teams = {team, other};
    Athlete ada;
    ada.teamID = team.id;
    Athlete ben;
    ben.teamID = other.id;
    Athlete loose; // no team: goes to the first team
    db.athletes = {ada, ben, loose};
    const QUuid workout = QUuid::createUuid();
    const QUuid missing = QUuid::createUuid(); // an athlete no longer in the database
    db.attendance = {
        row(ada.id, localMoment(2024, 3, 4, 7), true, 3000),
        row(ada.id, localMoment(2024, 3, 4, 17), false, 0, workout, QStringLiteral("sick")),
        row(ben.id, localMoment(2024, 3, 4, 8), true),
        row(loose.id, localMoment(2024, 3, 3, 9), true),
        row(missing, localMoment(2024, 3, 4, 9), true),
    };

    // Five rows make three sessions: the first team on 3 March with the athlete without a team,
    // the first team on 4 March with Ada and the missing athlete, and the other team on 4 March
    // with Ben. The return value counts rows, not sessions.
    EXPECT_EQ(migrateLegacyAttendanceRecords(db), 5);
    EXPECT_TRUE(db.attendance.isEmpty());
    ASSERT_EQ(db.attendanceSessions.size(), 3);
    // Ordered by day; the factory codes give "P" and "AU"; the slot is PM.
    const AttendanceSessionEntry& first = db.attendanceSessions[0];
    EXPECT_EQ(first.teamID, team.id);
    // The session is dated at the start of the local day, not at nine o'clock as in the row.
    EXPECT_EQ(first.date, sharedGregorianCalendar().startOfDay(localMoment(2024, 3, 3)));
    EXPECT_EQ(first.session, AttendanceSession::pm);
    EXPECT_EQ(first.teamNameSnapshot, QStringLiteral("Sharks"));
    ASSERT_EQ(first.records.size(), 1u);
    EXPECT_EQ(first.records[0].codeToken, QStringLiteral("P"));

    // The search starts at the second session because the first belongs to the same team. It looks
    // for the team instead of a fixed place, so the test does not depend on the order of the two
    // sessions of 4 March.
    const auto sharks = std::find_if(db.attendanceSessions.cbegin() + 1, db.attendanceSessions.cend(),
                                     [&](const AttendanceSessionEntry& s) { return s.teamID == team.id; });
    ASSERT_NE(sharks, db.attendanceSessions.cend());
    // Two rows of one athlete on one day: one mark, from the later row.
    ASSERT_EQ(sharks->records.size(), 2u);
    EXPECT_EQ(sharks->records[0].athleteID, ada.id);
    EXPECT_EQ(sharks->records[0].codeToken, QStringLiteral("AU"));
    EXPECT_EQ(sharks->records[0].note, QStringLiteral("sick"));
    // The later row has a yardage of 0, which becomes no value at all, and the 3000 of the morning
    // row is not carried over.
    EXPECT_FALSE(sharks->records[0].yardage);
    EXPECT_EQ(sharks->records[1].athleteID, missing);
    // The workout comes from Ada's second row and is now held by the session as a whole.
    EXPECT_EQ(sharks->workoutID, workout);
    // The time of creation is that of the earliest row in the session, even though Ada's mark
    // comes from her later one.
    EXPECT_EQ(sharks->createdAt, localMoment(2024, 3, 4, 7));

    const auto others = std::find_if(db.attendanceSessions.cbegin(), db.attendanceSessions.cend(),
                                     [&](const AttendanceSessionEntry& s) { return s.teamID == other.id; });
    ASSERT_NE(others, db.attendanceSessions.cend());
    // This team was given a code but no name, so the snapshot falls back on the code.
    EXPECT_EQ(others->teamNameSnapshot, QStringLiteral("OTH"));
}

TEST(AttendanceMigration, RowsWithoutAnyTeamStayAndExistingSessionsAreFilled)
{
    TeamDatabase noTeams;
    // With no team in the database there is no session to put the row in. It must stay where it
    // is, or the attendance would be lost.
    noTeams.attendance = {row(QUuid::createUuid(), localMoment(2024, 3, 4), true)};
    EXPECT_EQ(migrateLegacyAttendanceRecords(noTeams), 0);
    EXPECT_EQ(noTeams.attendance.size(), 1);
    EXPECT_TRUE(noTeams.attendanceSessions.isEmpty());

    TeamDatabase db;
    Team team;
    db.teams = {team};
    Athlete ada;
    ada.teamID = team.id;
    db.athletes = {ada};
    db.preferences.attendanceDefaultSession = AttendanceSession::am;
    AttendanceCode here;
    here.code = QStringLiteral("HERE");
    here.points = 1;
    AttendanceCode gone;
    gone.code = QStringLiteral("GONE");
    gone.countsAsAbsence = true;
    // The absence code comes first in the list, so the test would fail if the codes were picked by
    // position. Presence has to find HERE, and absence GONE.
    db.attendanceCodes = {gone, here};
    AttendanceSessionEntry existing;
    existing.teamID = team.id;
    existing.session = AttendanceSession::am;
    // The date is given in UTC but is the same moment as the local start of the day, which is what
    // the row of 4 March has to find.
    existing.date = sharedGregorianCalendar().startOfDay(localMoment(2024, 3, 4)).toUTC();
    db.attendanceSessions = {existing};
    db.attendance = {row(ada.id, localMoment(2024, 3, 4, 6), true), row(ada.id, localMoment(2024, 3, 5, 6), false)};

    // The row of 4 March goes into the existing session and the row of 5 March opens a new one, so
    // two rows leave two sessions.
    EXPECT_EQ(migrateLegacyAttendanceRecords(db), 2);
    ASSERT_EQ(db.attendanceSessions.size(), 2);
    // The same ID shows that the session was filled in place and not replaced by a new one.
    EXPECT_EQ(db.attendanceSessions[0].id, existing.id);
    ASSERT_EQ(db.attendanceSessions[0].records.size(), 1u);
    EXPECT_EQ(db.attendanceSessions[0].records[0].codeToken, QStringLiteral("HERE"));
    EXPECT_EQ(db.attendanceSessions[1].records[0].codeToken, QStringLiteral("GONE"));
    // The new session takes its slot from the preference, here AM, where the test above without a
    // preference got PM.
    EXPECT_EQ(db.attendanceSessions[1].session, AttendanceSession::am);
}

} // namespace
} // namespace load_time_checks_test
} // namespace qvl
