/*
 * Brings a backup's attendance into the database in two passes: the attendance codes are merged
 * into the stored list first, then the sessions are added, so a backup with codes but no sessions
 * still updates the code list. A session's team and its marks' athletes are translated from backup
 * IDs to local ones through the context before anything is stored. What can't be matched is
 * skipped: an unknown team or athlete leaves an exception text in the report, and a session
 * already stored raises the duplicate count.
 */
#include "sync/backup/hrn_import.h"

#include "model/pluralized_count.h"
#include "model/dates.h"

namespace qvl {

namespace hrn_import_attendance {
namespace {

// Codes that differ in case alone are one code, so "ab" from the backup meets a stored "AB" and
// isn't added again.
bool sameCode(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template <typename List>
bool hasCode(const List& codes, const QString& code)
{
    return std::any_of(codes.begin(), codes.end(), [&](const AttendanceCode& c) { return sameCode(c.code, code); });
}

// Codes are matched by their text, not by their ID. With a stored list, the stored entry wins over
// a backup entry of the same code; with an empty one, the backup's entry wins over the factory's.
void mergeCodes(const std::vector<AttendanceCode>& codes, TeamDatabase& db, ImportReport& report)
{
    const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
    if (db.attendanceCodes.isEmpty()) {
        // The database runs on the factory codes: the backup's list with the
        // factory codes it lacks, kept empty when that is the factory list.
        QList<AttendanceCode> merged(codes.begin(), codes.end());
        // Missing factory codes go to the end: a backup list of X, B and a factory list of A, B
        // give X, B, A.
        for (const AttendanceCode& code : factory)
            if (!hasCode(merged, code.code))
                merged.append(code);
        // Given both end iterators, std::equal also compares the lengths. A list with the same
        // codes in another order is not equal and gets stored.
        const bool isFactory = std::equal(merged.begin(), merged.end(), factory.begin(), factory.end());
        if (!isFactory)
            db.attendanceCodes = merged;
        // The count covers codes the factory list lacks, so a list that merely reorders or alters
        // factory codes is stored with nothing counted.
        for (const AttendanceCode& code : std::as_const(merged))
            if (!hasCode(factory, code.code))
                report.codesAdded += 1;
        return;
    }
    for (const AttendanceCode& code : codes) {
        // The check reads the list being appended to, so a code repeated within the backup is
        // added once.
        if (hasCode(db.attendanceCodes, code.code))
            continue;
        AttendanceCode copy = code;
        // A new code may carry an ID that a different stored code already has. It gets a fresh
        // one, or two entries would share an ID.
        if (std::any_of(db.attendanceCodes.begin(), db.attendanceCodes.end(),
                        [&](const AttendanceCode& c) { return c.id == code.id; }))
            copy.id = QUuid::createUuid();
        db.attendanceCodes.append(copy);
        report.codesAdded += 1;
    }
}

QString sessionLabel(const AttendanceSessionEntry& session)
{
    return QStringLiteral("Attendance ") + sharedSlashDateFormatter().string(session.date) + QLatin1Char(' ')
        + (session.session == AttendanceSession::am ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace
} // namespace hrn_import_attendance

void importHRNAttendance(const std::vector<AttendanceSessionEntry>& sessions, const std::vector<AttendanceCode>& codes,
                         TeamDatabase& db, HRNImportContext& context, ImportReport& report)
{
    if (!codes.empty())
        hrn_import_attendance::mergeCodes(codes, db, report);
    if (sessions.empty())
        return;

    // The ID sets spare a scan of the lists for each mark and session. The session set also takes
    // in the sessions added below.
    QSet<QUuid> athleteIDs;
    for (const Athlete& athlete : std::as_const(db.athletes))
        athleteIDs.insert(athlete.id);
    QSet<QUuid> sessionIDs;
    for (const AttendanceSessionEntry& session : std::as_const(db.attendanceSessions))
        sessionIDs.insert(session.id);
    const GregorianCalendar& calendar = sharedGregorianCalendar();

    for (const AttendanceSessionEntry& backupSession : sessions) {
        // Sessions of a team the import skipped are passed over without a word in the report.
        if (context.skippedTeams.contains(backupSession.teamID))
            continue;
        const std::optional<QUuid> team = resolveImportedTeamID(backupSession.teamID, context, db);
        if (!team) {
            const QString name = backupSession.teamNameSnapshot.isEmpty()
                ? backupSession.teamID.toString(QUuid::WithoutBraces).toUpper()
                : backupSession.teamNameSnapshot;
            report.exceptions.append(hrn_import_attendance::sessionLabel(backupSession) + QStringLiteral(": team ")
                                     + name + QStringLiteral(" is not in the database"));
            continue;
        }
        // The comparison uses the translated team and looks at sessions appended earlier in this
        // loop too. Two backup sessions for the same team, day and half therefore give one stored
        // session and one counted duplicate, whatever their IDs.
        const bool duplicate = std::any_of(
            db.attendanceSessions.cbegin(), db.attendanceSessions.cend(), [&](const AttendanceSessionEntry& stored) {
                return stored.teamID == *team && stored.session == backupSession.session
                    && calendar.isDateInSameDay(stored.date, backupSession.date);
            });
        if (duplicate) {
            report.duplicatesSkipped += 1;
            continue;
        }

        AttendanceSessionEntry copy = backupSession;
        // By now the session is known to be a different one, so a clash of IDs is settled with a
        // new ID instead of a skip.
        if (sessionIDs.contains(copy.id))
            copy.id = QUuid::createUuid();
        sessionIDs.insert(copy.id);
        copy.teamID = *team;
        // A missing team name is filled from the stored team, with the team's code when its name
        // is empty.
        if (copy.teamNameSnapshot.isEmpty()) {
            for (const Team& stored : std::as_const(db.teams))
                if (stored.id == *team) {
                    copy.teamNameSnapshot = stored.name.isEmpty() ? stored.code : stored.name;
                    break;
                }
        }
        // The marks are rebuilt one by one, so that none is stored with an athlete ID from the
        // backup that was not translated.
        copy.records.clear();
        qint64 dropped = 0;
        for (const AttendanceMark& mark : backupSession.records) {
            std::optional<QUuid> athlete;
            // An athlete in the context's map is taken as mapped. The sync ID is the second choice
            // and counts only when that athlete is in the database.
            if (const auto it = context.athleteMap.constFind(mark.athleteID); it != context.athleteMap.cend()) {
                athlete = it.value();
            } else {
                const QUuid local = context.syncIDs.athletes.localID(mark.athleteID);
                if (athleteIDs.contains(local))
                    athlete = local;
            }
            if (!athlete) {
                dropped += 1;
                continue;
            }
            AttendanceMark kept = mark;
            kept.athleteID = *athlete;
            copy.records.push_back(kept);
        }
        // The session is stored even if marks were dropped, down to one with no marks left; the
        // report tells how many are missing.
        if (dropped > 0)
            report.exceptions.append(hrn_import_attendance::sessionLabel(backupSession)
                                     + QStringLiteral(": ") + pluralizedCount(dropped, QStringLiteral("mark"))
                                     + QStringLiteral(" for athletes not in the database ")
                                     + (dropped == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                                     + QStringLiteral(" skipped"));
        db.attendanceSessions.append(copy);
        context.sessionsAdded += 1;
    }
}

} // namespace qvl
