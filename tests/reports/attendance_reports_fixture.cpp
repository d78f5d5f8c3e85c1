/*
 * Builds one team database from literals and fixed numbers. The helpers athleteOf and sessionOf
 * turn small numbers into ids through fixtureId, and that is how a mark finds its athlete and a
 * session its team: both sides pass the same constant from the attendance namespace.
 * makeAttendanceReportsDatabase fills the teams, then the athletes, then the sessions. The lists
 * keep the order written here, so moving an entry changes the database as much as editing one
 * does.
 */
#include "reports/attendance_reports_fixture.h"

#include "model/dates.h"
#include "reports/report_club_fixture.h"

namespace qvl::test {

namespace {

const QDateTime kStamp = QDateTime(QDate(2024, 2, 20), QTime(9, 0), Qt::UTC);

Athlete athleteOf(int id, int team, const char* last, const char* first, Gender gender)
{
    Athlete a;
    a.id = fixtureId(id);
    a.teamID = fixtureId(team);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = 15;
    a.lastUpdated = kStamp;
    return a;
}

// The defaults let a mark be written as {anna, "P"}. Fields are filled by position, so a mark with
// a yardage has to give a note as well, as in {ada, "P", "", 3000}.
struct MarkSpec {
    int athlete;
    const char* token;
    const char* note = "";
    std::optional<qint64> yardage = std::nullopt;
};

AttendanceSessionEntry sessionOf(int id, int team, QDateTime day, AttendanceSession slot,
                                 std::initializer_list<MarkSpec> marks)
{
    AttendanceSessionEntry s;
    s.id = fixtureId(id);
    s.date = std::move(day);
    s.session = slot;
    s.teamID = fixtureId(team);
    s.teamNameSnapshot = team == attendance::aces ? QStringLiteral("Aces") : QStringLiteral("Bears");
    s.createdAt = kStamp;
    s.updatedAt = kStamp;
    // Mark ids follow from the session's number: session 100 numbers its marks 1000, 1001 and so
    // on, and session 101 starts at 1010. They stay distinct as long as a session has at most ten
    // marks and no session number is used twice.
    int markID = id * 10;
    for (const MarkSpec& spec : marks) {
        AttendanceMark mark;
        mark.id = fixtureId(markID++);
        mark.athleteID = fixtureId(spec.athlete);
        mark.codeToken = QString::fromUtf8(spec.token);
        mark.note = QString::fromUtf8(spec.note);
        mark.yardage = spec.yardage;
        s.records.push_back(std::move(mark));
    }
    return s;
}

} // namespace

// The start of the day is found in the shared calendar first and turned into UTC afterwards, so
// the UTC hour follows the calendar's offset on that very day.
QDateTime attendanceDay(int year, int month, int day)
{
    return sharedGregorianCalendar().startOfDay(fixtureDay(year, month, day)).toUTC();
}

TeamDatabase makeAttendanceReportsDatabase()
{
    using namespace attendance;
    using S = AttendanceSession;
    TeamDatabase db;
    db.name = QStringLiteral("Attendance Fixture");
    db.createdAt = kStamp;
    db.updatedAt = kStamp;
    db.preferences.systemAgeUpDate = kStamp;

    Team b2;
    b2.id = fixtureId(bears);
    b2.code = QStringLiteral("B2");
    b2.name = QStringLiteral("Bears");
    Team a1;
    a1.id = fixtureId(aces);
    a1.code = QStringLiteral("A1");
    a1.name = QStringLiteral("Aces");
    db.teams = {b2, a1};

    Athlete lane = athleteOf(ada, aces, "Lane", "Ada", Gender::female);
    lane.groupCode = QStringLiteral("Sr");
    lane.schoolYear = QStringLiteral("11");
    lane.birthDate = fixtureDay(2009, 5, 4);
    Athlete lower = athleteOf(anna, aces, "anna", "Marie", Gender::female);
    lower.groupCode = QStringLiteral("Jr");
    Athlete ben = athleteOf(baker, aces, "Baker", "Ben", Gender::male);
    ben.groupCode = QStringLiteral("Sr");
    Athlete max = athleteOf(cole, aces, "Cole", "Max", Gender::male);
    max.isInactive = true;
    Athlete tag = athleteOf(dean, aces, "Dean", "<b>&\"x", Gender::mixed);
    Athlete evans = athleteOf(eve, bears, "Evans", "Eve", Gender::female);
    Athlete ford = athleteOf(finn, bears, "Ford", "Finn", Gender::male);
    ford.middleName = QStringLiteral("Quinn");
    db.athletes = {lane, lower, ben, max, tag, evans, ford};

    db.attendanceSessions = {
        // 4 March: the PM session is stored before the AM one.
        sessionOf(100, aces, attendanceDay(2024, 3, 4), S::pm,
                  {{ada, "TP", "bus late"}, {anna, "P"}, {baker, "P"}, {dean, "P"}}),
        sessionOf(101, aces, attendanceDay(2024, 3, 4), S::am,
                  {{ada, "P", "", 3000}, {anna, "P"}, {baker, "AU"}, {dean, "P1/2", "left <early> & tired"}}),
        sessionOf(102, bears, attendanceDay(2024, 3, 5), S::am, {{eve, "P"}, {finn, "AU"}}),
        sessionOf(103, aces, attendanceDay(2024, 3, 6), S::am,
                  {{ada, "AE", "sick"}, {anna, "p"}, {baker, "P"}, {cole, "P"}, {dean, "XYZ"}}),
        sessionOf(104, removedTeam, attendanceDay(2024, 3, 7), S::am, {{ada, "P"}}),
        // After the change to summer time.
        sessionOf(105, aces, attendanceDay(2024, 3, 12), S::pm, {{ada, "P3/4"}, {anna, "P"}, {baker, "TA"}}),
        sessionOf(106, aces, attendanceDay(2024, 3, 13), S::am, {{ada, "P"}, {anna, "P"}}),
        sessionOf(107, bears, attendanceDay(2024, 3, 20), S::pm, {{eve, "P1/2"}, {finn, "P"}}),
    };
    return db;
}

} // namespace qvl::test
