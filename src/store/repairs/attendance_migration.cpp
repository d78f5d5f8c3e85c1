/*
 * Groups the old attendance rows by team and day, then turns each group into marks of one session.
 * A first pass resolves each row's team and gathers row positions under a key; the keys are then
 * sorted, and a second pass finds or builds the session, fills in its marks and hands it to
 * `upsertSession`. Days are compared by their start, in UTC. Rows are read from a copy of the list
 * and flagged as they move, so the list is rewritten once, at the end, with what stayed behind.
 */
#include "store/repairs/attendance_migration.h"

#include "model/dates.h"
#include "store/edits/attendance_engine.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace qvl {

namespace attendance_migration {
namespace {

// Two moments of one day give the same value here, which is what lets `LegacyKey` compare and hash
// days.
QDateTime startOfDay(const QDateTime& moment)
{
    return sharedGregorianCalendar().startOfDay(moment).toUTC();
}

struct LegacyKey {
    QUuid teamID;
    QDateTime day;

    bool operator==(const LegacyKey&) const = default;
};

size_t qHash(const LegacyKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.teamID, key.day.toMSecsSinceEpoch());
}

// Stores a session: in place of the one with its id, else of the one of the
// same team, slot and day (taking that one's id), else appended; then the
// list is ordered by day and slot.
void upsertSession(AttendanceSessionEntry session, TeamDatabase& db)
{
    // Done before the search below, which compares this date with the start of each stored
    // session's day.
    session.date = startOfDay(session.date);
    session.updatedAt = nowWholeSeconds();
    auto& sessions = db.attendanceSessions;
    const auto& stored = std::as_const(sessions);
    auto same = std::find_if(stored.cbegin(), stored.cend(),
                             [&](const AttendanceSessionEntry& s) { return s.id == session.id; });
    if (same == stored.cend()) {
        same = std::find_if(stored.cbegin(), stored.cend(), [&](const AttendanceSessionEntry& s) {
            return s.teamID == session.teamID && s.session == session.session
                && startOfDay(s.date) == session.date;
        });
        if (same != stored.cend())
            session.id = same->id;
    }
    if (same != stored.cend())
        sessions.replace(same - stored.cbegin(), std::move(session));
    else
        sessions.append(std::move(session));
    // Positions in the list may shift here, so a caller has to search again after each call
    // instead of keeping an iterator.
    sessions.stableSortBy(&AttendanceSessionEntry::comesBefore);
}

} // namespace
} // namespace attendance_migration

qint64 migrateLegacyAttendanceRecords(TeamDatabase& db)
{
    if (db.attendance.isEmpty())
        return 0;
    const AttendanceSession slot = db.preferences.attendanceDefaultSession.value_or(AttendanceSession::pm);
    const QString present = AttendanceEngine::defaultPresentToken(db);
    const QString absent = AttendanceEngine::defaultAbsentToken(db);

    // Later athletes with the same id win.
    QHash<QUuid, const Athlete*> athletes;
    for (const Athlete& a : db.athletes)
        athletes.insert(a.id, &a);
    const std::optional<QUuid> fallbackTeam =
        db.teams.isEmpty() ? std::nullopt : std::optional<QUuid>(db.teams.first().id);

    // A hash has no dependable order, so the keys are also kept in a list, in the order first met.
    QList<attendance_migration::LegacyKey> keys;
    QHash<attendance_migration::LegacyKey, QList<qsizetype>> groups;
    for (qsizetype i = 0; i < db.attendance.size(); ++i) {
        const AttendanceRecord& row = db.attendance.at(i);
        std::optional<QUuid> team;
        // An unknown athlete and one without a team both end at the fallback team.
        if (const Athlete* athlete = athletes.value(row.athleteID); athlete && athlete->teamID)
            team = athlete->teamID;
        else
            team = fallbackTeam;
        if (!team)
            continue;
        const attendance_migration::LegacyKey key{*team, attendance_migration::startOfDay(row.date)};
        auto it = groups.find(key);
        if (it == groups.end()) {
            keys.append(key);
            it = groups.insert(key, {});
        }
        it->append(i);
    }
    // Sessions are made in this order, by day and then by the team ID's text, whatever order the
    // rows came in.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const attendance_migration::LegacyKey& a, const attendance_migration::LegacyKey& b) {
                         if (a.day != b.day)
                             return a.day < b.day;
                         return a.teamID.toString(QUuid::WithoutBraces).toUpper() <
                                b.teamID.toString(QUuid::WithoutBraces).toUpper();
                     });

    // Athletes' records and teams are not changed below, but the session
    // list is; take what the loop needs first.
    const QList<AttendanceRecord> rows = db.attendance;
    // One flag per position in `rows`; the groups hold the same positions.
    QList<bool> moved(rows.size(), false);
    qint64 count = 0;
    for (const attendance_migration::LegacyKey& key : keys) {
        const QList<qsizetype>& group = groups.value(key);
        AttendanceSessionEntry session;
        const auto existing = std::find_if(db.attendanceSessions.cbegin(), db.attendanceSessions.cend(),
                                           [&](const AttendanceSessionEntry& s) {
                                               return s.teamID == key.teamID && s.session == slot &&
                                                      attendance_migration::startOfDay(s.date) == key.day;
                                           });
        if (existing != db.attendanceSessions.cend()) {
            session = *existing;
        } else {
            session.id = QUuid::createUuid();
            session.date = key.day;
            session.session = slot;
            session.teamID = key.teamID;
            session.teamNameSnapshot.clear();
            for (const Team& t : db.teams) {
                if (t.id == key.teamID) {
                    session.teamNameSnapshot = t.name.isEmpty() ? t.code : t.name;
                    break;
                }
            }
            session.title.clear();
            session.records.clear();
            // With rows at 15:00 and 09:00 of the day, the session counts as created at 09:00.
            QDateTime earliest = rows.at(group.first()).date;
            for (qsizetype i : group)
                earliest = std::min(earliest, rows.at(i).date);
            session.createdAt = earliest;
            session.updatedAt = nowWholeSeconds();
            session.groupCode.reset();
            session.workoutID.reset();
        }
        for (qsizetype i : group) {
            const AttendanceRecord& row = rows.at(i);
            AttendanceMark mark;
            mark.athleteID = row.athleteID;
            mark.codeToken = row.present ? present : absent;
            mark.note = row.notes;
            // Zero or less leaves the yardage unset rather than stored as a number.
            if (row.yardage > 0)
                mark.yardage = row.yardage;
            // A replaced mark goes as a whole, its note and yardage included, also when the
            // session held it before the migration. Both rows still count as moved: two rows of
            // one athlete give one mark and a count of 2.
            auto markIt = std::find_if(session.records.begin(), session.records.end(),
                                       [&](const AttendanceMark& m) { return m.athleteID == row.athleteID; });
            if (markIt != session.records.end())
                *markIt = std::move(mark);
            else
                session.records.push_back(std::move(mark));
            // The session keeps a workout it already has; otherwise the first row of the group
            // that names one decides.
            if (!session.workoutID && row.workoutID)
                session.workoutID = row.workoutID;
            moved[i] = true;
            ++count;
        }
        attendance_migration::upsertSession(std::move(session), db);
    }

    // Rows without a team were not flagged. They stay in their former order, and a later call can
    // move them once a team can be found.
    QList<AttendanceRecord> remaining;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!moved.at(i))
            remaining.append(rows.at(i));
    }
    db.attendance = std::move(remaining);
    return count;
}

} // namespace qvl
