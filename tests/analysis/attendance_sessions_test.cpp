// Attendance sessions: finding or creating a team's session of a day,
// marking everybody present, keeping marks when athletes leave the roster,
// one athlete's mark, yardage for everybody who came and a session's summary.

#include "analysis/attendance/attendance_sessions.h"

#include "model/dates.h"
#include "store/database_store.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace attendance_sessions_test {
namespace {

// Fixed ids let every database made by club() and every test name the same teams; athletes' ids
// are read from the database instead.
const QUuid kLions = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
const QUuid kOtters = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000002"));

// The hour can be varied to show that sessions go by day and not by time.
QDateTime day(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime); }

// A stamp no real update would produce: written into updatedAt, it shows afterwards whether a call
// touched the session.
QDateTime longAgo() { return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC); }

Athlete swimmer(const char* last, const char* first, QUuid team, bool inactive = false)
{
    Athlete a;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.teamID = team;
    a.isInactive = inactive;
    return a;
}

// Lions: Smith, Adams, Smithson (inactive) and Baker (Lions as second
// team); Otters: Cole.
TeamDatabase club()
{
    TeamDatabase db;
    Team lions;
    lions.id = kLions;
    lions.name = QStringLiteral("Lions");
    Team otters;
    otters.id = kOtters;
    // The Otters get a code but no name, so their sessions have to take the code as the team's
    // name.
    otters.code = QStringLiteral("OTR");
    db.teams = {lions, otters};
    Athlete baker = swimmer("Baker", "Bo", kOtters);
    baker.team2ID = kLions;
    // Tests pick athletes by position: 0 Smith, 1 Adams, 2 Smithson, 3 Baker, 4 Cole. Keep this
    // order and add new ones at the end.
    db.athletes = {swimmer("Smith", "Sam", kLions), swimmer("Adams", "Al", kLions),
                   swimmer("Smithson", "Sue", kLions, true), baker, swimmer("Cole", "Cy", kOtters)};
    return db;
}

// Gives "Adams:P" for each mark, in the order of the session's records, so comparisons check the
// order as well. A mark whose athlete is not in the database leaves no name.
QStringList markedNames(const AttendanceSessionEntry& session, const TeamDatabase& db)
{
    QStringList names;
    for (const AttendanceMark& mark : session.records)
        for (const Athlete& a : db.athletes)
            if (a.id == mark.athleteID)
                names << a.lastName + QLatin1Char(':') + mark.codeToken;
    return names;
}

// The reference points into the database, so use it before the session list changes again. The
// database must hold at least one session, as a failed search still has to return one.
const AttendanceSessionEntry& stored(const TeamDatabase& db, const QUuid& id)
{
    for (const AttendanceSessionEntry& s : db.attendanceSessions)
        if (s.id == id)
            return s;
    ADD_FAILURE() << "no session";
    return db.attendanceSessions.first();
}

class SessionStore : public DatabaseStore {
public:
    explicit SessionStore(TeamDatabase db)
    {
        setDatabase(std::move(db));
        // Empty undo and redo stacks let a test count its undo steps from zero.
        setUndoStacks({}, {});
    }
};

// Switches the process's time zone for one scope and restores it after.
class ScopedTimeZone {
public:
    // The old value is saved in the initializer, before the body overwrites it. tzset makes the C
    // library read the changed variable.
    explicit ScopedTimeZone(const char* zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

} // namespace

TEST(AttendanceSessions, FindOrCreate)
{
    TeamDatabase db = club();
    const AttendanceSessionEntry am = AttendanceEngine::ensureSession(day(2025, 3, 4, 18), AttendanceSession::am, kLions, db);
    // Asked for at 18:00, the session is stored under the local midnight of its day.
    EXPECT_EQ(am.date, day(2025, 3, 4, 0));
    EXPECT_EQ(am.teamNameSnapshot, QStringLiteral("Lions"));
    // Active athletes on the team by any of their teams, by last name.
    EXPECT_EQ(markedNames(am, db), (QStringList{"Adams:P", "Baker:P", "Smith:P"}));
    // Another hour of the same day finds the same session instead of making a second one.
    EXPECT_EQ(AttendanceEngine::ensureSession(day(2025, 3, 4, 6), AttendanceSession::am, kLions, db).id, am.id);
    // Made after the session of 4 March but dated a day earlier, it must land in front of it: the
    // list is kept by date, not by order of creation.
    AttendanceEngine::ensureSession(day(2025, 3, 3), AttendanceSession::pm, kLions, db);
    const AttendanceSessionEntry pm = AttendanceEngine::ensureSession(day(2025, 3, 4), AttendanceSession::pm, kLions, db);
    ASSERT_EQ(db.attendanceSessions.size(), 3);
    EXPECT_EQ(db.attendanceSessions[1].id, am.id);
    EXPECT_EQ(db.attendanceSessions[2].id, pm.id);
    // Asking at 23:00 finds both sessions of 4 March and leaves out the one of the 3rd.
    const QList<AttendanceSessionEntry> ofTheDay = AttendanceEngine::sessions(kLions, day(2025, 3, 4, 23), db);
    ASSERT_EQ(ofTheDay.size(), 2);
    EXPECT_EQ(ofTheDay[0].id, am.id);

    // Same day and same half of the day, but another team, so it is a session of its own. Baker is
    // on both teams and is marked in both.
    const AttendanceSessionEntry otters = AttendanceEngine::ensureSession(day(2025, 3, 4), AttendanceSession::am, kOtters, db);
    EXPECT_EQ(otters.teamNameSnapshot, QStringLiteral("OTR"));
    EXPECT_EQ(markedNames(otters, db), (QStringList{"Baker:P", "Cole:P"}));

    // With the preference off a session is still created, but without marks.
    db.preferences.attendanceMarkAllPresent = false;
    EXPECT_TRUE(AttendanceEngine::ensureSession(day(2025, 3, 5), AttendanceSession::am, kLions, db).records.empty());
}

TEST(AttendanceSessions, AddingFromTheCalendarIsOneUndoStep)
{
    SessionStore store(club());
    const auto first = addAttendanceSession(store, day(2025, 3, 4), AttendanceSession::am, kLions);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add AM Session"));
    EXPECT_EQ(store.undoStack().size(), 1);
    // Asking again for the same day returns the existing session and adds no undo step, so the
    // stack stays at 1.
    const auto again = addAttendanceSession(store, day(2025, 3, 4, 20), AttendanceSession::am, kLions);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id, first->id);
    EXPECT_EQ(store.undoStack().size(), 1);
    const auto pm = addAttendanceSession(store, day(2025, 3, 4), AttendanceSession::pm, kLions);
    ASSERT_TRUE(pm.has_value());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add PM Session"));
    EXPECT_EQ(store.db().attendanceSessions.last().id, pm->id);
}

// The day the clocks go forward in Berlin has its midnight; the session of
// that day is found again at any hour.
TEST(AttendanceSessions, DaylightSavingDay)
{
    // Must stand before the first date is made, since day() uses the local zone; it is undone when
    // the test ends.
    ScopedTimeZone berlin("Europe/Berlin");
    TeamDatabase db = club();
    // This day has only 23 hours, as 02:00 jumps to 03:00. Going back 22 hours from 22:00 would
    // end at 23:00 the day before, so the midnight has to come from the date. The two calls below
    // ask before and after the jump.
    const AttendanceSessionEntry made = AttendanceEngine::ensureSession(day(2025, 3, 30, 22), AttendanceSession::am, kLions, db);
    EXPECT_EQ(AttendanceEngine::ensureSession(day(2025, 3, 30, 1), AttendanceSession::am, kLions, db).id, made.id);
    EXPECT_EQ(AttendanceEngine::ensureSession(day(2025, 3, 30, 5), AttendanceSession::am, kLions, db).id, made.id);
    EXPECT_EQ(db.attendanceSessions.size(), 1);
}

TEST(AttendanceSessions, MarkingEverybody)
{
    TeamDatabase db = club();
    // The day has no session yet, so one is made, in the default half of the day. The result is
    // the number of sessions marked, not of athletes.
    EXPECT_EQ(AttendanceEngine::markAllPresent(day(2025, 3, 4), kLions, db), 1);
    ASSERT_EQ(db.attendanceSessions.size(), 1);
    EXPECT_EQ(db.attendanceSessions[0].session, AttendanceSession::am);
    AttendanceEngine::ensureSession(day(2025, 3, 4), AttendanceSession::pm, kLions, db);
    EXPECT_EQ(AttendanceEngine::markAllPresent(day(2025, 3, 4), kLions, db), 2);
    // The preference decides only which session is made for a day that has none.
    db.preferences.attendanceDefaultSession = AttendanceSession::pm;
    EXPECT_EQ(AttendanceEngine::markAllPresent(day(2025, 3, 6), kLions, db), 1);
    EXPECT_EQ(db.attendanceSessions.last().session, AttendanceSession::pm);

    // Smith left the team and Adams was made inactive after the practice:
    // their marks stay; marking all gives every mark the code.
    const QUuid sessionID = db.attendanceSessions[0].id;
    AttendanceEngine::setMarkCode(sessionID, db.athletes[0].id, QStringLiteral("AU"), db);
    AttendanceEngine::setMarkNote(sessionID, db.athletes[0].id, QStringLiteral("late bus"), db);
    db.athletes[0].teamID = kOtters;
    db.athletes[1].isInactive = true;
    db.athletes[2].isInactive = false; // Smithson is back
    // Smithson had no mark and gets one as an active athlete again, while the marks of Smith and
    // Adams are overwritten although neither is on the active roster any more.
    AttendanceEngine::markAll(sessionID, QStringLiteral("AE"), db);
    EXPECT_EQ(markedNames(stored(db, sessionID), db), (QStringList{"Adams:AE", "Baker:AE", "Smith:AE", "Smithson:AE"}));
    // Record 2 is Smith. The code AU has given way to AE, but the note stays.
    EXPECT_EQ(stored(db, sessionID).records[2].note, QStringLiteral("late bus"));
    // Both the morning and the afternoon session of the day are marked.
    EXPECT_EQ(AttendanceEngine::markAllPresent(day(2025, 3, 4), kLions, db), 2);
    EXPECT_EQ(markedNames(stored(db, sessionID), db), (QStringList{"Adams:P", "Baker:P", "Smith:P", "Smithson:P"}));
}

TEST(AttendanceSessions, RosterRefreshOnlyAdds)
{
    TeamDatabase db = club();
    db.preferences.attendanceMarkAllPresent = false;
    // With the preference off the session starts empty, so there are three athletes to add later.
    const QUuid id = AttendanceEngine::ensureSession(day(2025, 3, 4), AttendanceSession::am, kLions, db).id;
    db.attendanceSessions[0].updatedAt = longAgo();
    // The preference says not to add.
    EXPECT_FALSE(AttendanceEngine::syncRoster(id, std::nullopt, db));
    // An explicit true overrides the preference, which is asked only when no value is given.
    EXPECT_TRUE(AttendanceEngine::syncRoster(id, true, db));
    EXPECT_NE(db.attendanceSessions[0].updatedAt, longAgo());
    db.attendanceSessions[0].updatedAt = longAgo();
    db.athletes[0].isInactive = true;
    // When nothing changes, the call returns false and must leave updatedAt alone; Smith keeps the
    // mark although inactive now.
    EXPECT_FALSE(AttendanceEngine::syncRoster(id, true, db)) << "nothing to add, nobody removed";
    EXPECT_EQ(db.attendanceSessions[0].updatedAt, longAgo());
    EXPECT_EQ(db.attendanceSessions[0].records.size(), 3u);
    // An unknown session id is no error; the call just reports no change.
    EXPECT_FALSE(AttendanceEngine::syncRoster(QUuid::createUuid(), true, db));
}

TEST(AttendanceSessions, MarksNotesYardageAndSummary)
{
    TeamDatabase db = club();
    db.preferences.attendanceMarkAllPresent = false;
    const QUuid id = AttendanceEngine::ensureSession(day(2025, 3, 4), AttendanceSession::am, kLions, db).id;
    // Looks the session up on each call, so it shows the state after the latest change.
    const auto summary = [&] { return AttendanceEngine::sessionSummaryText(stored(db, id), db); };
    EXPECT_EQ(summary(), QStringLiteral("0 of 0 present \u00B7 0 points"));
    const QUuid smith = db.athletes[0].id, adams = db.athletes[1].id, baker = db.athletes[3].id;
    // Neither a note nor yardage creates a mark; only setting a code does. Both calls leave the
    // session empty.
    AttendanceEngine::setMarkNote(id, smith, QStringLiteral("no mark yet"), db);
    AttendanceEngine::setYardage(id, smith, 100, db);
    EXPECT_TRUE(stored(db, id).records.empty());
    AttendanceEngine::setMarkCode(id, smith, QStringLiteral("P"), db);
    EXPECT_EQ(summary(), QStringLiteral("1 of 1 present \u00B7 1 point"));
    AttendanceEngine::setMarkCode(id, adams, QStringLiteral("P1/2"), db);
    AttendanceEngine::setMarkCode(id, baker, QStringLiteral("AE"), db);
    // P gives 1 point, P1/2 gives a half and AE none, so 1.5 in all. The half mark still counts as
    // present, hence 2 of 3.
    EXPECT_EQ(summary(), QStringLiteral("2 of 3 present \u00B7 1\u00BD points"));
    EXPECT_EQ(AttendanceEngine::sessionTally(stored(db, id), db), (AttendanceSessionTally{2, 3, 1.5}));

    // Yardage for everybody who came: unknown tokens count as present.
    AttendanceEngine::setMarkCode(id, adams, QStringLiteral("X"), db);
    // Baker is absent with AE, so the 500 set by hand must survive both applyYardage calls below.
    AttendanceEngine::setYardage(id, baker, 500, db);
    AttendanceEngine::applyYardage(id, 3000, db);
    const auto yards = [&] {
        std::vector<std::optional<qint64>> out;
        for (const AttendanceMark& m : stored(db, id).records)
            out.push_back(m.yardage);
        return out;
    };
    // Baker was marked last and stands last, so marks set one by one keep that order and are not
    // sorted by name.
    EXPECT_EQ(yards(), (std::vector<std::optional<qint64>>{3000, 3000, 500}));
    // Zero clears the yardage of those who came instead of storing a 0.
    AttendanceEngine::applyYardage(id, 0, db);
    EXPECT_EQ(yards(), (std::vector<std::optional<qint64>>{std::nullopt, std::nullopt, 500}));
    // A negative value clears one athlete's yardage in the same way.
    AttendanceEngine::setYardage(id, baker, -5, db);
    EXPECT_EQ(yards()[2], std::nullopt);

    // The title is stored as given, with its outer spaces.
    AttendanceEngine::setTitle(id, QStringLiteral(" Sprint day "), db);
    EXPECT_EQ(stored(db, id).title, QStringLiteral(" Sprint day "));
    const QUuid workout = QUuid::createUuid();
    AttendanceEngine::linkWorkout(id, workout, db);
    EXPECT_EQ(stored(db, id).workoutID, workout);
    AttendanceEngine::removeMark(id, smith, db);
    EXPECT_EQ(stored(db, id).records.size(), 2u);
    AttendanceEngine::deleteSession(id, db);
    EXPECT_TRUE(db.attendanceSessions.isEmpty());
}

} // namespace attendance_sessions_test
