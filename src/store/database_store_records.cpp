#include "store/database_store.h"

#include "store/attendance_migration.h"
#include "store/database_operations.h"
#include "store/training_edits.h"

#include <algorithm>

namespace qvl {

namespace {

// "Add Athlete" or "Edit Athlete", decided by the same test the upsert makes
// inside the edit.
template <typename List>
QString saveActionName(const List& list, const QUuid& id, const char* noun)
{
    return (containsRecordWithID(list, id) ? QStringLiteral("Edit ") : QStringLiteral("Add "))
        + QString::fromLatin1(noun);
}

} // namespace

// ----- saving one record -------------------------------------------------------------

void DatabaseStore::saveAthlete(const Athlete& athlete)
{
    mutate(saveActionName(m_db.athletes, athlete.id, "Athlete"),
           [&](TeamDatabase& db) { upsertAthlete(db, athlete); });
}

void DatabaseStore::saveTeam(const Team& team)
{
    mutate(saveActionName(m_db.teams, team.id, "Team"), [&](TeamDatabase& db) { upsertTeam(db, team); });
}

void DatabaseStore::saveMeet(const Meet& meet)
{
    mutate(saveActionName(m_db.meets, meet.id, "Meet"), [&](TeamDatabase& db) { upsertMeet(db, meet); });
}

void DatabaseStore::saveEntry(const MeetEntry& entry)
{
    mutate(saveActionName(m_db.entries, entry.id, "Entry"), [&](TeamDatabase& db) { upsertEntry(db, entry); });
}

void DatabaseStore::saveStandardSet(const TimeStandardSet& set)
{
    mutate(saveActionName(m_db.standards, set.id, "Time Standard"),
           [&](TeamDatabase& db) { upsertStandardSet(db, set); });
}

void DatabaseStore::saveRecordSet(const RecordSet& set)
{
    mutate(saveActionName(m_db.recordSets, set.id, "Record Set"),
           [&](TeamDatabase& db) { upsertRecordSet(db, set); });
}

void DatabaseStore::saveFacility(const Facility& facility)
{
    mutate(saveActionName(m_db.facilities, facility.id, "Facility"),
           [&](TeamDatabase& db) { upsertFacility(db, facility); });
}

// ----- shared operations ----------------------------------------------------------------

void DatabaseStore::deleteEntries(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    mutate(deleteActionName(QStringLiteral("Entry"), ids.size()), [&](TeamDatabase& db) { removeEntries(db, ids); });
}

void DatabaseStore::updateEntries(const QSet<QUuid>& ids, const QString& actionName,
                                  const std::function<void(MeetEntry&)>& change)
{
    if (ids.isEmpty())
        return;
    mutate(actionName, [&](TeamDatabase& db) { qvl::updateEntries(db, ids, change); });
}

void DatabaseStore::updateResults(const QSet<QUuid>& ids, const QString& actionName,
                                  const std::function<void(SwimResult&)>& change)
{
    if (ids.isEmpty())
        return;
    mutate(actionName, [&](TeamDatabase& db) { qvl::updateResults(db, ids, change); });
}

void DatabaseStore::deleteStandards(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    mutate(deleteActionName(QStringLiteral("Time Standard"), ids.size()),
           [&](TeamDatabase& db) { removeStandardSets(db, ids); });
}

void DatabaseStore::deleteRecordSets(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    mutate(deleteActionName(QStringLiteral("Record Set"), ids.size()),
           [&](TeamDatabase& db) { removeRecordSets(db, ids); });
}

void DatabaseStore::deleteFacilities(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    mutate(deleteActionName(QStringLiteral("Facility"), ids.size()),
           [&](TeamDatabase& db) { removeFacilities(db, ids); });
}

// ----- cascading deletes ----------------------------------------------------------------

void DatabaseStore::deleteResults(const QString& actionName, const QSet<QUuid>& ids)
{
    mutate(actionName, [&](TeamDatabase& db) { removeResults(db, ids); });
}

void DatabaseStore::deleteMeets(const QString& actionName, const QSet<QUuid>& ids)
{
    mutate(actionName, [&](TeamDatabase& db) { removeMeets(db, ids); });
}

void DatabaseStore::deleteAthletes(const QString& actionName, const QSet<QUuid>& ids)
{
    mutate(actionName, [&](TeamDatabase& db) { removeAthletes(db, ids); });
}

void DatabaseStore::deleteTeams(const QString& actionName, const QSet<QUuid>& ids)
{
    mutate(actionName, [&](TeamDatabase& db) { removeTeams(db, ids); });
}

// ----- reads -------------------------------------------------------------------------------

QList<Code> DatabaseStore::codes(CodeType type) const
{
    QList<Code> out;
    for (const Code& code : m_db.codes) {
        if (code.type == type)
            out.append(code);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Code& a, const Code& b) { return QString::compare(a.code, b.code) < 0; });
    return out;
}

QStringList DatabaseStore::codeValues(CodeType type) const
{
    QStringList out;
    for (const Code& code : codes(type))
        out.append(code.code);
    return out;
}

std::optional<FavoriteFilter> DatabaseStore::defaultFavoriteFilter() const
{
    const auto found = std::find_if(m_db.favoriteFilters.cbegin(), m_db.favoriteFilters.cend(),
                                    [](const FavoriteFilter& f) { return f.isDefault; });
    if (found == m_db.favoriteFilters.cend())
        return std::nullopt;
    return *found;
}

// ----- pool lanes ---------------------------------------------------------------------------

void DatabaseStore::addLane()
{
    mutate(QStringLiteral("Add Lane"),
           [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::addLane(s); }); });
}

void DatabaseStore::removeLane(const QUuid& laneID)
{
    mutate(QStringLiteral("Remove Lane"),
           [&](TeamDatabase& db) { applyLaneChange(db, [&](FacilitySetup& s) { qvl::removeLane(s, laneID); }); });
}

void DatabaseStore::assignLanes()
{
    mutate(QStringLiteral("Assign Lanes"),
           [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::assignLanes(s); }); });
}

void DatabaseStore::evenOutLanes()
{
    mutate(QStringLiteral("Even Out Lanes"),
           [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::evenOutLanes(s); }); });
}

void DatabaseStore::clearLaneGroups()
{
    mutate(QStringLiteral("Clear Lane Groups"),
           [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::clearLaneGroups(s); }); });
}

// ----- attendance codes ---------------------------------------------------------------------

AttendanceCodeMutationResult DatabaseStore::deleteAttendanceCodes(const QList<AttendanceCode>& chosen)
{
    if (chosen.isEmpty())
        return AttendanceCodeMutationResult::ok;
    // Every check sees the deletions before it, so a list whose codes may
    // each go alone but not together is refused as a whole.
    TeamDatabase scratch = m_db;
    for (const AttendanceCode& code : chosen) {
        const AttendanceCodeMutationResult result = AttendanceEngine::deleteCode(code, scratch);
        if (result != AttendanceCodeMutationResult::ok)
            return result;
    }
    mutate(deleteActionName(QStringLiteral("Attendance Code"), chosen.size()), [&](TeamDatabase& db) {
        for (const AttendanceCode& code : chosen)
            AttendanceEngine::deleteCode(code, db);
    });
    return AttendanceCodeMutationResult::ok;
}

void DatabaseStore::resetAttendanceCodes()
{
    mutate(QStringLiteral("Reset Attendance Codes"), [](TeamDatabase& db) {
        const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
        db.attendanceCodes = QList<AttendanceCode>(factory.cbegin(), factory.cend());
    });
}

qint64 DatabaseStore::migrateLegacyAttendance()
{
    if (m_db.attendance.isEmpty())
        return 0;
    qint64 moved = 0;
    mutate(QStringLiteral("Migrate Attendance"), [&](TeamDatabase& db) { moved = migrateLegacyAttendanceRecords(db); });
    return moved;
}

// ----- settings ------------------------------------------------------------------------------

void DatabaseStore::setDefaultNCAADivision(NCAADivision division)
{
    mutate(QStringLiteral("Set Default NCAA Division"),
           [&](TeamDatabase& db) { db.preferences.defaultNCAADivision = rawValue(division); });
}

void DatabaseStore::setDefaultAgeGroupSystem(const std::optional<QString>& systemID)
{
    mutate(QStringLiteral("Default Age-Group System"),
           [&](TeamDatabase& db) { db.preferences.defaultAgeGroupSystemID = systemID; });
}

void DatabaseStore::clearImportLog()
{
    mutate(QStringLiteral("Clear Import Log"), [](TeamDatabase& db) { db.importLog.clear(); });
}

} // namespace qvl
