/*
 * Builds the attendance and practice files by copying the database's records, swapping their IDs
 * for remote ones and encoding them as indented JSON arrays. practiceFiles runs each kind through
 * the same path: choose by team, sort by date where there is one, map the IDs, encode. The choice
 * compares database IDs, so it has to come before the mapping. The database itself is not changed;
 * records that fail to encode leave a line in context.leftOut.
 */
#include "sync/backup/hrn_backup_practice.h"

#include "model/json_coding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace qvl::HRNInterop {

namespace hrn_backup_practice {
namespace {

// The records' own JSON forms as one indented array; a record that cannot
// be written is left out and named by `describe`.
template <typename T, typename Describe>
QByteArray encodeArray(const std::vector<T>& records, ExportContext& context, Describe describe)
{
    // The catch sits inside the loop, so one failing record costs only itself and the others keep
    // their order. If every record fails the result is still an array, an empty one.
    QJsonArray array;
    for (const T& record : records) {
        try {
            array.append(record.toJson());
        } catch (const Error& failure) {
            context.leftOut.append(leftOutLine(describe(record), failure));
        }
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString dayText(const QDateTime& date)
{
    // UTC keeps the day in a left-out line the same whatever time zone the computer is set to.
    return date.toUTC().toString(QStringLiteral("M/d/yyyy"));
}

} // namespace
} // namespace hrn_backup_practice

std::vector<PracticeCalendarEntry> practiceEntriesForTeams(const QList<PracticeCalendarEntry>& entries,
                                                           const QSet<QUuid>& teamIDs)
{
    // An entry without a team passes even when teamIDs is empty.
    std::vector<PracticeCalendarEntry> kept;
    for (const PracticeCalendarEntry& entry : entries)
        if (!entry.teamID || teamIDs.contains(*entry.teamID))
            kept.push_back(entry);
    return kept;
}

std::vector<PracticeGroup> practiceGroupsForTeams(const QList<PracticeGroup>& groups, const QSet<QUuid>& teamIDs)
{
    std::vector<PracticeGroup> kept;
    for (const PracticeGroup& group : groups)
        if (!group.teamID || teamIDs.contains(*group.teamID))
            kept.push_back(group);
    return kept;
}

AttendanceMark exportAttendanceMark(const AttendanceMark& mark, const ExportContext& context)
{
    AttendanceMark out = mark;
    out.athleteID = remoteAthleteID(mark.athleteID, context.ids.map);
    return out;
}

PracticeCalendarEntry exportPracticeEntry(const PracticeCalendarEntry& entry, const ExportContext& context)
{
    // A missing team stays missing; only a set ID is looked up in the map.
    PracticeCalendarEntry out = entry;
    if (out.teamID)
        out.teamID = remoteTeamID(*out.teamID, context.ids.map);
    return out;
}

PracticeGroup exportPracticeGroup(const PracticeGroup& group, const ExportContext& context)
{
    // Each athlete ID is replaced in place, so the group keeps its size and order.
    PracticeGroup out = group;
    for (QUuid& athlete : out.athleteIDs)
        athlete = remoteAthleteID(athlete, context.ids.map);
    if (out.teamID)
        out.teamID = remoteTeamID(*out.teamID, context.ids.map);
    return out;
}

PracticeFiles practiceFiles(ExportContext& context, const QSet<QUuid>& teamIDs)
{
    using hrn_backup_practice::dayText;
    using hrn_backup_practice::encodeArray;
    PracticeFiles files;
    const TeamDatabase& db = context.db;

    std::vector<AttendanceSessionEntry> sessions;
    for (const AttendanceSessionEntry& session : db.attendanceSessions)
        if (teamIDs.contains(session.teamID))
            sessions.push_back(session);
    // Stable, so sessions with equal dates stay in database order and repeated exports list them
    // alike.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    for (AttendanceSessionEntry& session : sessions) {
        session.teamID = remoteTeamID(session.teamID, context.ids.map);
        for (AttendanceMark& mark : session.records)
            mark = exportAttendanceMark(mark, context);
    }
    // With no session of the chosen teams the file stays unset instead of holding an empty array.
    if (!sessions.empty())
        files.sessions = encodeArray(sessions, context, [](const AttendanceSessionEntry& s) {
            return QStringLiteral("Attendance session %1 of %2").arg(s.title, dayText(s.date));
        });

    // Codes belong to no team. They are written when sessions need them or when the database has
    // its own; sessions without stored codes get the factory defaults, so that their marks can be
    // read. With neither, no file is made.
    if (!sessions.empty() || !db.attendanceCodes.isEmpty()) {
        std::vector<AttendanceCode> codes(db.attendanceCodes.begin(), db.attendanceCodes.end());
        if (codes.empty())
            codes = AttendanceCode::factoryDefaults();
        files.codes = encodeArray(codes, context, [](const AttendanceCode& c) {
            return QStringLiteral("Attendance code %1 (%2)").arg(c.code, c.label);
        });
    }

    std::vector<PracticeCalendarEntry> entries = practiceEntriesForTeams(db.practiceEntries, teamIDs);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    for (PracticeCalendarEntry& entry : entries)
        entry = exportPracticeEntry(entry, context);
    if (!entries.empty())
        files.entries = encodeArray(entries, context, [](const PracticeCalendarEntry& e) {
            return QStringLiteral("Practice %1 of %2").arg(e.title, dayText(e.date));
        });

    // Groups carry no date to sort by and stay in database order.
    std::vector<PracticeGroup> groups = practiceGroupsForTeams(db.practiceGroups, teamIDs);
    for (PracticeGroup& group : groups)
        group = exportPracticeGroup(group, context);
    if (!groups.empty())
        files.groups = encodeArray(groups, context, [](const PracticeGroup& g) {
            return QStringLiteral("Practice group %1").arg(g.name);
        });
    return files;
}

} // namespace qvl::HRNInterop
