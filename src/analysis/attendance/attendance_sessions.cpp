/*
 * Creates, finds and edits attendance sessions inside the database. The editing functions take a
 * session ID, get a writable entry through findSession, change its marks or fields and stamp
 * updatedAt; an unknown ID ends them early. Functions that return sessions hand out copies, so a
 * change to a returned entry does not reach the database. New sessions come from ensureSession,
 * which also restores the list's order, and addAttendanceSession wraps it in a store edit. Marks
 * are matched to codes by lower-case token, and a token without a code is never an absence.
 */
#include "analysis/attendance/attendance_sessions.h"

#include "analysis/eligibility_engine.h"
#include "model/dates.h"
#include "store/store_face.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace attendance_sessions {
namespace {

QDate dayOf(const QDateTime& moment) { return sharedGregorianCalendar().day(moment); }

int slotOrder(AttendanceSession slot) { return slot == AttendanceSession::am ? 0 : 1; }

// Needed after an append, since a new session may belong to a day before those already stored.
void sortSessions(SharedList<AttendanceSessionEntry>& sessions)
{
    sessions.stableSortBy(&AttendanceSessionEntry::comesBefore);
}

// The session, made the database's own to write (found read-only, so that
// no other session is copied on the way).
AttendanceSessionEntry* findSession(const QUuid& id, TeamDatabase& db)
{
    // The pointer leads into the database's list, so use it before sessions are added, sorted or
    // removed.
    return db.attendanceSessions.firstWritable([&](const AttendanceSessionEntry& session) { return session.id == id; });
}

// Compares calendar days and not moments, so a session stored with any time of the day is found.
// If several match, the first in stored order wins.
const AttendanceSessionEntry* findSession(const QUuid& teamID, AttendanceSession slot, const QDate& day,
                                          const TeamDatabase& db)
{
    for (const AttendanceSessionEntry& session : db.attendanceSessions)
        if (session.teamID == teamID && session.session == slot && dayOf(session.date) == day)
            return &session;
    return nullptr;
}

// Null when the athlete has no mark. The pointer leads into the session's records and should not
// be kept while marks are added or erased.
AttendanceMark* firstMark(AttendanceSessionEntry& session, const QUuid& athleteID)
{
    for (AttendanceMark& mark : session.records)
        if (mark.athleteID == athleteID)
            return &mark;
    return nullptr;
}

AttendanceMark newMark(const QUuid& athleteID, const QString& token)
{
    AttendanceMark mark;
    mark.athleteID = athleteID;
    mark.codeToken = token;
    return mark;
}

// Appends a mark with the token for each active athlete without one; whether
// any was added.
bool addMissingMarks(AttendanceSessionEntry& session, const QString& token, const TeamDatabase& db)
{
    bool added = false;
    // The roster comes from the session's own teamID, which must be set before this runs. The
    // marks are searched again for each athlete, including those just appended, so nobody gets a
    // second one.
    for (const Athlete& athlete : AttendanceEngine::activeRoster(session.teamID, db))
        if (!firstMark(session, athlete.id)) {
            session.records.push_back(newMark(athlete.id, token));
            added = true;
        }
    return added;
}

// Turns 0 and negative numbers into no value: 0 becomes none, while 1 stays 1.
std::optional<qint64> countedYardage(std::optional<qint64> yardage)
{
    return yardage && *yardage >= 1 ? yardage : std::nullopt;
}

} // namespace
} // namespace attendance_sessions

namespace AttendanceEngine {

QList<Athlete> activeRoster(const QUuid& teamID, const TeamDatabase& db)
{
    return EligibilityEngine::rosterAthletes(db.athletes, teamID, false, {});
}

AttendanceSessionEntry ensureSession(const QDateTime& day, AttendanceSession slot, const QUuid& teamID,
                                     TeamDatabase& db)
{
    // The session is stored with the start of the day, whatever time the caller passed.
    const QDateTime start = sharedGregorianCalendar().startOfDay(day);
    const QDate wanted = attendance_sessions::dayOf(start);
    if (const AttendanceSessionEntry* found = attendance_sessions::findSession(teamID, slot, wanted, db))
        return *found;

    AttendanceSessionEntry session;
    session.date = start;
    session.session = slot;
    session.teamID = teamID;
    session.teamNameSnapshot.clear();
    for (const Team& team : db.teams)
        if (team.id == teamID) {
            // A team without a name is recorded by its code; if no team has the ID, the snapshot
            // stays empty.
            session.teamNameSnapshot = team.name.isEmpty() ? team.code : team.name;
            break;
        }
    session.createdAt = nowWholeSeconds();
    session.updatedAt = session.createdAt;
    // A preference that was never set counts as yes. This step has to follow the assignment of
    // teamID, from which the roster is taken.
    if (db.preferences.attendanceMarkAllPresent.value_or(true))
        attendance_sessions::addMissingMarks(session, defaultPresentToken(db), db);
    // The local entry is returned at the end, so it does not matter where sorting moves the stored
    // one.
    db.attendanceSessions.append(session);
    attendance_sessions::sortSessions(db.attendanceSessions);
    return session;
}

qint64 markAllPresent(const QDateTime& day, const QUuid& teamID, TeamDatabase& db)
{
    const QString token = defaultPresentToken(db);
    // This list is a copy used only for its IDs and its length; the loop below writes to the
    // stored sessions by ID.
    QList<AttendanceSessionEntry> list = sessions(teamID, day, db);
    if (list.isEmpty())
        list = {ensureSession(day, db.preferences.effectiveAttendanceSession(), teamID, db)};
    for (const AttendanceSessionEntry& session : list) {
        // Passing true overrides the preference, so athletes without a mark are added even where
        // new sessions start without marks.
        syncRoster(session.id, true, db);
        markAll(session.id, token, db);
    }
    return list.size();
}

QList<AttendanceSessionEntry> sessions(const QUuid& teamID, const QDateTime& day, const TeamDatabase& db)
{
    const QDate wanted = attendance_sessions::dayOf(day);
    QList<AttendanceSessionEntry> found;
    for (const AttendanceSessionEntry& session : db.attendanceSessions)
        if (session.teamID == teamID && attendance_sessions::dayOf(session.date) == wanted)
            found.append(session);
    // AM sorts as 0 and PM as 1; sessions of the same slot keep their stored order.
    std::stable_sort(found.begin(), found.end(), [](const AttendanceSessionEntry& a, const AttendanceSessionEntry& b) {
        return attendance_sessions::slotOrder(a.session) < attendance_sessions::slotOrder(b.session);
    });
    return found;
}

bool syncRoster(const QUuid& sessionID, std::optional<bool> addMissing, TeamDatabase& db)
{
    AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db);
    if (!session)
        return false;
    // An explicit argument wins over the preference, and an unset preference counts as true.
    // Either way of declining returns before the session is stamped.
    if (!addMissing.value_or(db.preferences.attendanceMarkAllPresent.value_or(true)))
        return false;
    if (!attendance_sessions::addMissingMarks(*session, defaultPresentToken(db), db))
        return false;
    session->updatedAt = nowWholeSeconds();
    return true;
}

void markAll(const QUuid& sessionID, const QString& token, TeamDatabase& db)
{
    AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db);
    if (!session)
        return;
    attendance_sessions::addMissingMarks(*session, token, db);
    // Overwrites the code of every mark, so absences already recorded in the session are replaced
    // as well.
    for (AttendanceMark& mark : session->records)
        mark.codeToken = token;
    session->updatedAt = nowWholeSeconds();
}

void setMarkCode(const QUuid& sessionID, const QUuid& athleteID, const QString& token, TeamDatabase& db)
{
    AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db);
    if (!session)
        return;
    // Only the first mark is changed, the same one that the statistics and the grid read for an
    // athlete.
    if (AttendanceMark* mark = attendance_sessions::firstMark(*session, athleteID))
        mark->codeToken = token;
    else
        session->records.push_back(attendance_sessions::newMark(athleteID, token));
    session->updatedAt = nowWholeSeconds();
}

void removeMark(const QUuid& sessionID, const QUuid& athleteID, TeamDatabase& db)
{
    AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db);
    if (!session)
        return;
    // Erasing just the first mark would let a later one of the same athlete take its place. The
    // stamp is renewed even if nothing was erased.
    std::erase_if(session->records, [&](const AttendanceMark& m) { return m.athleteID == athleteID; });
    session->updatedAt = nowWholeSeconds();
}

void setMarkNote(const QUuid& sessionID, const QUuid& athleteID, const QString& note, TeamDatabase& db)
{
    AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db);
    if (!session)
        return;
    // The stamp sits inside the condition, so an athlete without a mark leaves the session
    // unchanged.
    if (AttendanceMark* mark = attendance_sessions::firstMark(*session, athleteID)) {
        mark->note = note;
        session->updatedAt = nowWholeSeconds();
    }
}

void setYardage(const QUuid& sessionID, const QUuid& athleteID, std::optional<qint64> yardage, TeamDatabase& db)
{
    AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db);
    if (!session)
        return;
    if (AttendanceMark* mark = attendance_sessions::firstMark(*session, athleteID)) {
        mark->yardage = attendance_sessions::countedYardage(yardage);
        session->updatedAt = nowWholeSeconds();
    }
}

void applyYardage(const QUuid& sessionID, std::optional<qint64> yardage, TeamDatabase& db)
{
    AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db);
    if (!session)
        return;
    const QHash<QString, AttendanceCode> codes = codesByToken(db);
    for (AttendanceMark& mark : session->records) {
        const auto code = codes.constFind(mark.codeToken.toLower());
        // Marks of absence codes are skipped and not cleared, so they keep any yardage they
        // already had.
        if (code != codes.constEnd() && code->countsAsAbsence)
            continue;
        mark.yardage = attendance_sessions::countedYardage(yardage);
    }
    session->updatedAt = nowWholeSeconds();
}

void setTitle(const QUuid& sessionID, const QString& title, TeamDatabase& db)
{
    if (AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db)) {
        session->title = title;
        session->updatedAt = nowWholeSeconds();
    }
}

void linkWorkout(const QUuid& sessionID, const std::optional<QUuid>& workoutID, TeamDatabase& db)
{
    if (AttendanceSessionEntry* session = attendance_sessions::findSession(sessionID, db)) {
        session->workoutID = workoutID;
        session->updatedAt = nowWholeSeconds();
    }
}

void deleteSession(const QUuid& sessionID, TeamDatabase& db)
{
    // Removing an entry leaves the others in order, so no sorting follows.
    db.attendanceSessions.removeIf([&](const AttendanceSessionEntry& s) { return s.id == sessionID; });
}

// Counts the marks themselves and not the roster, so athletes who have left the team are included.
// With a code worth 1 point, an unknown token and an absence code worth 0, the tally is 3 marks, 2
// present and 1 point.
AttendanceSessionTally sessionTally(const AttendanceSessionEntry& session, const TeamDatabase& db)
{
    const QHash<QString, AttendanceCode> codes = codesByToken(db);
    AttendanceSessionTally tally;
    for (const AttendanceMark& mark : session.records) {
        ++tally.marks;
        const auto code = codes.constFind(mark.codeToken.toLower());
        // An unknown token counts as present but has no points to add.
        if (code == codes.constEnd()) {
            ++tally.present;
            continue;
        }
        tally.points += code->points;
        if (!code->countsAsAbsence)
            ++tally.present;
    }
    return tally;
}

QString sessionSummaryText(const AttendanceSessionEntry& session, const TeamDatabase& db)
{
    const AttendanceSessionTally tally = sessionTally(session, db);
    // Points are summed as doubles, so one is tested with a tolerance: 0.9999 takes the singular,
    // while 0 and 1.5 take the plural.
    const bool one = std::fabs(tally.points - 1) < 0.0005;
    return QString::number(tally.present) + QStringLiteral(" of ") + QString::number(tally.marks)
        + QStringLiteral(" present \u00B7 ") + pointsText(tally.points) + QStringLiteral(" point")
        + (one ? QString() : QStringLiteral("s"));
}

} // namespace AttendanceEngine

std::optional<AttendanceSessionEntry> addAttendanceSession(StoreFace& store, const QDateTime& day,
                                                           AttendanceSession slot, const QUuid& teamID)
{
    const QDate wanted = sharedGregorianCalendar().day(day);
    // Looking before mutate is what keeps an existing session from producing an edit.
    if (const AttendanceSessionEntry* found = attendance_sessions::findSession(teamID, slot, wanted, store.db()))
        return *found;
    // Filled by the edit through the captured reference, so it is read only after mutate has
    // reported success.
    std::optional<AttendanceSessionEntry> made;
    const QString name = QStringLiteral("Add ") + rawValue(slot) + QStringLiteral(" Session");
    if (!store.mutate(name, [&](TeamDatabase& db) { made = AttendanceEngine::ensureSession(day, slot, teamID, db); }))
        return std::nullopt;
    return made;
}

} // namespace qvl
