/*
 * Edits and reads of the records in the open database, one request at a time. A change is written
 * as a lambda over the database and handed to `mutate` under the name the action goes by; the work
 * on the lists is done by free functions such as `upsertAthlete` or by `AttendanceEngine`. Several
 * lambdas capture arguments and locals by reference and leave their results there, so they rely on
 * having run by the time `mutate` returns. Its false means the edit was not made, and callers here
 * pass that on as false, `editRefused` or an empty optional. Attendance codes are first tried on a
 * scratch copy, and merge plans are checked before they run.
 */
#include "store/database_store.h"

#include "model/database_index.h"
#include "model/text_fields.h"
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

bool DatabaseStore::saveAthlete(const Athlete& athlete)
{
    // The name is built before `mutate` is entered, from the list as it stands without this
    // record. Looked up after the upsert, the id would be found for a new athlete too, and the
    // action would read "Edit Athlete". The other savers below depend on the same order.
    return mutate(saveActionName(m_db.athletes, athlete.id, "Athlete"),
                  [&](TeamDatabase& db) { upsertAthlete(db, athlete); });
}

bool DatabaseStore::saveTeam(const Team& team)
{
    return mutate(saveActionName(m_db.teams, team.id, "Team"), [&](TeamDatabase& db) { upsertTeam(db, team); });
}

bool DatabaseStore::saveMeet(const Meet& meet)
{
    return mutate(saveActionName(m_db.meets, meet.id, "Meet"), [&](TeamDatabase& db) { upsertMeet(db, meet); });
}

bool DatabaseStore::saveEntry(const MeetEntry& entry)
{
    return mutate(saveActionName(m_db.entries, entry.id, "Entry"), [&](TeamDatabase& db) { upsertEntry(db, entry); });
}

bool DatabaseStore::saveStandardSet(const TimeStandardSet& set)
{
    return mutate(saveActionName(m_db.standards, set.id, "Time Standard"),
                  [&](TeamDatabase& db) { upsertStandardSet(db, set); });
}

bool DatabaseStore::saveRecordSet(const RecordSet& set)
{
    return mutate(saveActionName(m_db.recordSets, set.id, "Record Set"),
                  [&](TeamDatabase& db) { upsertRecordSet(db, set); });
}

bool DatabaseStore::saveFacility(const Facility& facility)
{
    return mutate(saveActionName(m_db.facilities, facility.id, "Facility"),
                  [&](TeamDatabase& db) { upsertFacility(db, facility); });
}

// ----- shared operations ----------------------------------------------------------------

bool DatabaseStore::deleteEntries(const QSet<QUuid>& ids)
{
    // An empty selection counts as done and makes no edit, so no action named for zero entries
    // comes about. The selection methods that follow, up to `deleteFacilities`, do the same.
    if (ids.isEmpty())
        return true;
    return mutate(deleteActionName(QStringLiteral("Entry"), ids.size()),
                  [&](TeamDatabase& db) { removeEntries(db, ids); });
}

bool DatabaseStore::updateEntries(const QSet<QUuid>& ids, const QString& actionName,
                                  const std::function<void(MeetEntry&)>& change)
{
    if (ids.isEmpty())
        return true;
    // The `qvl::` is needed: inside this method the plain name finds the member, which hides the
    // free function that does the work. The same goes for `updateResults` and the lane methods.
    return mutate(actionName, [&](TeamDatabase& db) { qvl::updateEntries(db, ids, change); });
}

bool DatabaseStore::updateResults(const QSet<QUuid>& ids, const QString& actionName,
                                  const std::function<void(SwimResult&)>& change)
{
    if (ids.isEmpty())
        return true;
    return mutate(actionName, [&](TeamDatabase& db) { qvl::updateResults(db, ids, change); });
}

bool DatabaseStore::deleteStandards(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    return mutate(deleteActionName(QStringLiteral("Time Standard"), ids.size()),
                  [&](TeamDatabase& db) { removeStandardSets(db, ids); });
}

bool DatabaseStore::deleteRecordSets(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    return mutate(deleteActionName(QStringLiteral("Record Set"), ids.size()),
                  [&](TeamDatabase& db) { removeRecordSets(db, ids); });
}

bool DatabaseStore::deleteFacilities(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    return mutate(deleteActionName(QStringLiteral("Facility"), ids.size()),
                  [&](TeamDatabase& db) { removeFacilities(db, ids); });
}

// ----- cascading deletes ----------------------------------------------------------------

bool DatabaseStore::deleteResults(const QString& actionName, const QSet<QUuid>& ids)
{
    // Unlike the deletes above, the caller supplies the action name, and an empty set is not
    // stopped here but goes on to `mutate`. Meets, athletes and teams are handled the same way.
    return mutate(actionName, [&](TeamDatabase& db) { removeResults(db, ids); });
}

bool DatabaseStore::deleteMeets(const QString& actionName, const QSet<QUuid>& ids)
{
    return mutate(actionName, [&](TeamDatabase& db) { removeMeets(db, ids); });
}

bool DatabaseStore::deleteAthletes(const QString& actionName, const QSet<QUuid>& ids)
{
    // With the index built (the pages keep it up to date), its reference
    // keys spare the delete a read of every result, entry and session. A
    // store whose pages never asked for the index is not made to build one.
    const AthleteReferenceKeys* keys = nullptr;
    if (m_indexCache && !ids.isEmpty()) {
        // Called for its effect on the cache, not its result: the cached index can stand for an
        // earlier state, as the prebuilt one does after `installDatabase`. It has to come before
        // the keys are taken from the cache.
        index();
        // A pointer into the cached index, not a copy, so the index must stay in place until
        // `removeAthletes` has run. Left null, it makes the delete look through the records
        // itself.
        keys = &m_indexCache->athleteReferenceKeys(m_db);
    }
    return mutate(actionName, [&](TeamDatabase& db) { removeAthletes(db, ids, keys); });
}

bool DatabaseStore::deleteTeams(const QString& actionName, const QSet<QUuid>& ids)
{
    return mutate(actionName, [&](TeamDatabase& db) { removeTeams(db, ids); });
}

// ----- reads -------------------------------------------------------------------------------

QList<Code> DatabaseStore::codes(CodeType type) const
{
    // The result is a sorted copy, and codes with equal text keep their database order because the
    // sort is stable. By code point, U+FF21 comes before U+1F600; by UTF-16 units the emoji would
    // come first, as it starts with 0xD83D.
    QList<Code> out;
    for (const Code& code : m_db.codes) {
        if (code.type == type)
            out.append(code);
    }
    // By code point: comparing UTF-16 units would put an emoji (a surrogate
    // pair) before the full-width letters that follow the surrogates.
    std::stable_sort(out.begin(), out.end(),
                     [](const Code& a, const Code& b) { return codePointLess(a.code, b.code); });
    return out;
}

QStringList DatabaseStore::codeValues(CodeType type) const
{
    QStringList out;
    // Goes through `codes` so that both lists have the same order and length; equal values are not
    // folded into one.
    for (const Code& code : codes(type))
        out.append(code.code);
    return out;
}

std::optional<FavoriteFilter> DatabaseStore::defaultFavoriteFilter() const
{
    // Should several filters be marked as default, the first in list order wins.
    const auto found = std::find_if(m_db.favoriteFilters.cbegin(), m_db.favoriteFilters.cend(),
                                    [](const FavoriteFilter& f) { return f.isDefault; });
    if (found == m_db.favoriteFilters.cend())
        return std::nullopt;
    return *found;
}

// ----- pool lanes ---------------------------------------------------------------------------

bool DatabaseStore::addLane()
{
    // Two lambdas are nested: the outer one receives the whole database, and `applyLaneChange`
    // hands the inner one the setup to change. Which setup that is gets decided there, not here.
    return mutate(QStringLiteral("Add Lane"),
                  [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::addLane(s); }); });
}

bool DatabaseStore::removeLane(const QUuid& laneID)
{
    return mutate(QStringLiteral("Remove Lane"), [&](TeamDatabase& db) {
        applyLaneChange(db, [&](FacilitySetup& s) { qvl::removeLane(s, laneID); });
    });
}

bool DatabaseStore::assignLanes()
{
    return mutate(QStringLiteral("Assign Lanes"),
                  [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::assignLanes(s); }); });
}

bool DatabaseStore::evenOutLanes()
{
    return mutate(QStringLiteral("Even Out Lanes"),
                  [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::evenOutLanes(s); }); });
}

bool DatabaseStore::clearLaneGroups()
{
    return mutate(QStringLiteral("Clear Lane Groups"),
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
    // A refusal leaves at once with the engine's own reason. If the third of three codes is
    // refused, the first two are gone from the scratch copy only, and the open database still has
    // them all.
    for (const AttendanceCode& code : chosen) {
        const AttendanceCodeMutationResult result = AttendanceEngine::deleteCode(code, scratch);
        if (result != AttendanceCodeMutationResult::ok)
            return result;
    }
    const bool made = mutate(deleteActionName(QStringLiteral("Attendance Code"), chosen.size()), [&](TeamDatabase& db) {
        // The results are not looked at again: the same deletions, in the same order, have just
        // passed on the scratch copy. Changing the order here but not in the trial would break
        // that.
        for (const AttendanceCode& code : chosen)
            AttendanceEngine::deleteCode(code, db);
    });
    // `editRefused` tells a refusal by `mutate` apart from the engine's reasons, which were
    // returned above.
    return made ? AttendanceCodeMutationResult::ok : AttendanceCodeMutationResult::editRefused;
}

AttendanceCodeMutationResult DatabaseStore::setAttendanceCode(const AttendanceCode& code, bool hidden)
{
    // Tried on a copy first, as in `deleteAttendanceCodes`, so that a refused change never starts
    // a named edit.
    TeamDatabase scratch = m_db;
    if (const AttendanceCodeMutationResult result = AttendanceEngine::setHidden(hidden, code, scratch);
        result != AttendanceCodeMutationResult::ok)
        return result;
    const bool made = mutate(hidden ? QStringLiteral("Hide Attendance Code") : QStringLiteral("Unhide Attendance Code"),
                             [&](TeamDatabase& db) { AttendanceEngine::setHidden(hidden, code, db); });
    return made ? AttendanceCodeMutationResult::ok : AttendanceCodeMutationResult::editRefused;
}

bool DatabaseStore::resetAttendanceCodes()
{
    return mutate(QStringLiteral("Reset Attendance Codes"), [](TeamDatabase& db) {
        const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
        // The whole list is replaced, so codes that are not among the defaults go as well. The
        // defaults come as a `std::vector`, hence the copy by iterators.
        db.attendanceCodes = QList<AttendanceCode>(factory.cbegin(), factory.cend());
    });
}

std::optional<qint64> DatabaseStore::migrateLegacyAttendance()
{
    // Zero means there was nothing to move, while an empty optional means the edit was refused.
    // `applyLoadTimeRepairs` migrates only while the database has no sessions; here existing
    // sessions do not prevent it.
    if (m_db.attendance.isEmpty())
        return 0;
    qint64 moved = 0;
    if (!mutate(QStringLiteral("Migrate Attendance"),
                [&](TeamDatabase& db) { moved = migrateLegacyAttendanceRecords(db); }))
        return std::nullopt;
    return moved;
}

// ----- settings ------------------------------------------------------------------------------

bool DatabaseStore::setStopwatchKeepSwims(bool keep)
{
    // Takes the path without undo, and so carries no action name, unlike the settings below.
    return mutateWithoutUndo([keep](TeamDatabase& db) { db.preferences.stopwatchKeepSwims = keep; });
}

bool DatabaseStore::setDefaultNCAADivision(NCAADivision division)
{
    // The preference holds the division's raw value, not the enum, so a reader has to convert it
    // back.
    return mutate(QStringLiteral("Set Default NCAA Division"),
                  [&](TeamDatabase& db) { db.preferences.defaultNCAADivision = rawValue(division); });
}

bool DatabaseStore::setDefaultAgeGroupSystem(const std::optional<QString>& systemID)
{
    // An empty optional clears the default.
    return mutate(QStringLiteral("Default Age-Group System"),
                  [&](TeamDatabase& db) { db.preferences.defaultAgeGroupSystemID = systemID; });
}

bool DatabaseStore::clearImportLog()
{
    return mutate(QStringLiteral("Clear Import Log"), [](TeamDatabase& db) { db.importLog.clear(); });
}

// ----- merges ----------------------------------------------------------------------------------

std::optional<MergeSummary> DatabaseStore::runMerge(const QString& actionName, const StoreMergePlan& plan,
                                                    const QList<QUuid>& existingIDs)
{
    // A plan needs at least one duplicate, a survivor that is still in the list and a step to run.
    // Failing any of these gives the same empty result as a refused edit, so the caller cannot
    // tell the two apart.
    if (plan.duplicates().isEmpty() || !existingIDs.contains(plan.survivorID) || !plan.apply)
        return std::nullopt;
    MergeSummary summary;
    if (!mutate(actionName, [&](TeamDatabase& db) { summary = plan.apply(db); }))
        return std::nullopt;
    return summary;
}

std::optional<MergeSummary> DatabaseStore::mergeAthletes(const StoreMergePlan& plan)
{
    // The ids are collected at the moment of the merge, so a plan whose survivor has been deleted
    // since it was made is turned down by `runMerge`.
    QList<QUuid> ids;
    for (const Athlete& a : m_db.athletes)
        ids.append(a.id);
    return runMerge(QStringLiteral("Merge Athletes"), plan, ids);
}

std::optional<MergeSummary> DatabaseStore::mergeTeams(const StoreMergePlan& plan)
{
    QList<QUuid> ids;
    for (const Team& t : m_db.teams)
        ids.append(t.id);
    return runMerge(QStringLiteral("Merge Teams"), plan, ids);
}

std::optional<MergeSummary> DatabaseStore::mergeDuplicateAthletes(const QList<StoreMergePlan>& plans)
{
    QList<StoreMergePlan> kept;
    for (const StoreMergePlan& plan : plans) {
        // Unusable plans are dropped one by one instead of failing the batch; only when none is
        // left is there no merge.
        if (!plan.duplicates().isEmpty() && plan.apply)
            kept.append(plan);
    }
    if (kept.isEmpty())
        return std::nullopt;
    MergeSummary summary;
    summary.title = QStringLiteral("Merge Duplicate Athletes");
    // The plans run inside a single edit, so the batch goes by one action name however many groups
    // it merges.
    const bool merged = mutate(QStringLiteral("Merge Duplicate Athletes"), [&](TeamDatabase& db) {
        qint64 groups = 0;
        for (const StoreMergePlan& plan : kept) {
            // Looked up in the database being edited, not in `m_db`, because earlier plans in this
            // loop have already changed it. If one plan merges B into A and a later one names B as
            // its survivor, B is gone by then and the later plan is skipped.
            const bool present = std::any_of(db.athletes.cbegin(), db.athletes.cend(),
                                             [&](const Athlete& a) { return a.id == plan.survivorID; });
            if (!present)
                continue;
            const MergeSummary one = plan.apply(db);
            // Only a merge that reports a headline counts as a group, though its counts are added
            // either way. With three plans, one of them skipped and two reporting, the headline is
            // built for 2 groups.
            if (!one.headline.isEmpty())
                ++groups;
            summary.addCounts(one);
        }
        summary.headline = QStringLiteral("Merged ") + pluralizedCount(groups, QStringLiteral("group"))
            + QStringLiteral(" of duplicate athletes.");
    });
    if (!merged)
        return std::nullopt;
    return summary;
}

} // namespace qvl
