/*
 * Turns the database-level bodies into store edits: a function here picks an action name, hands a
 * lambda to `StoreFace::mutate` and reports whether the store took it. Names and preconditions are
 * worked out from `store.db()` before the edit, while the change is made on the `TeamDatabase` the
 * lambda receives. Attendance code changes are first tried on a scratch copy, and merges return
 * the summary their plan made inside the edit. Locals are captured by reference and some are read
 * afterwards, so the code relies on `mutate` running the lambda before it returns.
 */
#include "store/edits/store_edits.h"

#include "store/store_face.h"

#include "model/database_index.h"
#include "model/pluralized_count.h"
#include "model/text_fields.h"
#include "store/repairs/attendance_migration.h"
#include "store/edits/database_operations.h"
#include "store/edits/training_edits.h"

#include <algorithm>

namespace qvl {

// The members other than the survivor, in `memberIDs` order. Members A, B, C with survivor B give
// A, C; an empty list means there is nothing to merge, which the merges below use as their test.
QList<QUuid> StoreMergePlan::duplicates() const
{
    QList<QUuid> out;
    for (const QUuid& id : memberIDs) {
        if (id != survivorID)
            out.append(id);
    }
    return out;
}

namespace edits {

namespace {

// "Add Athlete" or "Edit Athlete", decided by the same test the upsert makes
// inside the edit.
template <typename List>
QString saveActionName(const List& list, const QUuid& id, const char* noun)
{
    return (containsRecordWithID(list, id) ? QStringLiteral("Edit ") : QStringLiteral("Add "))
        + QString::fromLatin1(noun);
}

// Runs one plan as one edit. `existingIDs` holds the IDs of the records of the merged kind as they
// stand before the edit. The result is null both for a plan that cannot run and for an edit the
// store refused, so callers cannot tell these apart.
std::optional<MergeSummary> runMerge(StoreFace& store, const QString& actionName, const StoreMergePlan& plan,
                                     const QList<QUuid>& existingIDs)
{
    // Checked before `mutate`, so a plan that cannot run never reaches the store. Only the
    // survivor is looked up; the other members are left to `apply`.
    if (plan.duplicates().isEmpty() || !existingIDs.contains(plan.survivorID) || !plan.apply)
        return std::nullopt;
    MergeSummary summary;
    // The summary is filled inside the edit and is handed out only when the store accepted it.
    if (!store.mutate(actionName, [&](TeamDatabase& db) { summary = plan.apply(db); }))
        return std::nullopt;
    return summary;
}

} // namespace

// ----- saving one record -------------------------------------------------------------

bool saveAthlete(StoreFace& store, const Athlete& athlete)
{
    // The `lastUpdated` of the passed athlete is not kept: `upsertAthlete` replaces it with the
    // current time.
    return store.mutate(saveActionName(store.db().athletes, athlete.id, "Athlete"),
                        [&](TeamDatabase& db) { upsertAthlete(db, athlete); });
}

bool saveTeam(StoreFace& store, const Team& team)
{
    return store.mutate(saveActionName(store.db().teams, team.id, "Team"), [&](TeamDatabase& db) { upsertTeam(db, team); });
}

bool saveMeet(StoreFace& store, const Meet& meet)
{
    return store.mutate(saveActionName(store.db().meets, meet.id, "Meet"), [&](TeamDatabase& db) { upsertMeet(db, meet); });
}

bool saveEntry(StoreFace& store, const MeetEntry& entry)
{
    return store.mutate(saveActionName(store.db().entries, entry.id, "Entry"), [&](TeamDatabase& db) { upsertEntry(db, entry); });
}

bool saveStandardSet(StoreFace& store, const TimeStandardSet& set)
{
    return store.mutate(saveActionName(store.db().standards, set.id, "Time Standard"),
                        [&](TeamDatabase& db) { upsertStandardSet(db, set); });
}

bool saveRecordSet(StoreFace& store, const RecordSet& set)
{
    return store.mutate(saveActionName(store.db().recordSets, set.id, "Record Set"),
                        [&](TeamDatabase& db) { upsertRecordSet(db, set); });
}

bool saveFacility(StoreFace& store, const Facility& facility)
{
    return store.mutate(saveActionName(store.db().facilities, facility.id, "Facility"),
                        [&](TeamDatabase& db) { upsertFacility(db, facility); });
}

// ----- shared operations ----------------------------------------------------------------

bool deleteEntries(StoreFace& store, const QSet<QUuid>& ids)
{
    // Nothing to delete counts as success, and the store is not asked for an edit.
    if (ids.isEmpty())
        return true;
    // The name is given the number of IDs asked for, which may be higher than the number of
    // entries found.
    return store.mutate(StoreFace::deleteActionName(QStringLiteral("Entry"), ids.size()),
                        [&](TeamDatabase& db) { removeEntries(db, ids); });
}

bool updateEntries(StoreFace& store, const QSet<QUuid>& ids, const QString& actionName,
                   const std::function<void(MeetEntry&)>& change)
{
    if (ids.isEmpty())
        return true;
    // `qvl::` names the database-level body, not the function of the same name in `edits`.
    return store.mutate(actionName, [&](TeamDatabase& db) { qvl::updateEntries(db, ids, change); });
}

bool updateResults(StoreFace& store, const QSet<QUuid>& ids, const QString& actionName,
                   const std::function<void(SwimResult&)>& change)
{
    if (ids.isEmpty())
        return true;
    return store.mutate(actionName, [&](TeamDatabase& db) { qvl::updateResults(db, ids, change); });
}

bool deleteStandards(StoreFace& store, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    return store.mutate(StoreFace::deleteActionName(QStringLiteral("Time Standard"), ids.size()),
                        [&](TeamDatabase& db) { removeStandardSets(db, ids); });
}

bool deleteRecordSets(StoreFace& store, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    return store.mutate(StoreFace::deleteActionName(QStringLiteral("Record Set"), ids.size()),
                        [&](TeamDatabase& db) { removeRecordSets(db, ids); });
}

bool deleteFacilities(StoreFace& store, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    // The links that meets, teams and the practice pool setup held to these facilities are cleared
    // in the same edit, so one undo restores both.
    return store.mutate(StoreFace::deleteActionName(QStringLiteral("Facility"), ids.size()),
                        [&](TeamDatabase& db) { removeFacilities(db, ids); });
}

// ----- cascading deletes ----------------------------------------------------------------

bool deleteResults(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids)
{
    // Unlike the deletes above, an empty set still goes to `mutate`, so the answer can be false
    // even then.
    return store.mutate(actionName, [&](TeamDatabase& db) { removeResults(db, ids); });
}

bool deleteMeets(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids)
{
    return store.mutate(actionName, [&](TeamDatabase& db) { removeMeets(db, ids); });
}

bool deleteAthletes(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids)
{
    // With the index built (the pages keep it up to date), its reference
    // keys spare the delete a read of every result, entry and session. A
    // store whose pages never asked for the index is not made to build one.
    const AthleteReferenceKeys* keys = ids.isEmpty() ? nullptr : store.athleteReferenceKeys();
    // The keys hold places in the lists as they stand now, so no other change may come between
    // fetching them and this edit. With null keys `removeAthletes` reads the records itself, with
    // the same outcome.
    return store.mutate(actionName, [&](TeamDatabase& db) { removeAthletes(db, ids, keys); });
}

bool deleteTeams(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids)
{
    return store.mutate(actionName, [&](TeamDatabase& db) { removeTeams(db, ids); });
}

// ----- pool lanes ---------------------------------------------------------------------------

bool addLane(StoreFace& store)
{
    // The five lane edits differ only in their name and in the function run on the `FacilitySetup`
    // that `applyLaneChange` passes in; `qvl::` picks that function over its namesake in `edits`.
    return store.mutate(QStringLiteral("Add Lane"),
                        [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::addLane(s); }); });
}

bool removeLane(StoreFace& store, const QUuid& laneID)
{
    return store.mutate(QStringLiteral("Remove Lane"), [&](TeamDatabase& db) {
        applyLaneChange(db, [&](FacilitySetup& s) { qvl::removeLane(s, laneID); });
    });
}

bool assignLanes(StoreFace& store)
{
    return store.mutate(QStringLiteral("Assign Lanes"),
                        [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::assignLanes(s); }); });
}

bool evenOutLanes(StoreFace& store)
{
    return store.mutate(QStringLiteral("Even Out Lanes"),
                        [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::evenOutLanes(s); }); });
}

bool clearLaneGroups(StoreFace& store)
{
    return store.mutate(QStringLiteral("Clear Lane Groups"),
                        [](TeamDatabase& db) { applyLaneChange(db, [](FacilitySetup& s) { qvl::clearLaneGroups(s); }); });
}

// ----- attendance codes ---------------------------------------------------------------------

AttendanceCodeMutationResult deleteAttendanceCodes(StoreFace& store, const QList<AttendanceCode>& chosen)
{
    if (chosen.isEmpty())
        return AttendanceCodeMutationResult::ok;
    // Every check sees the deletions before it, so a list whose codes may
    // each go alone but not together is refused as a whole.
    TeamDatabase scratch = store.db();
    for (const AttendanceCode& code : chosen) {
        const AttendanceCodeMutationResult result = AttendanceEngine::deleteCode(code, scratch);
        // The first refusal ends the call with the engine's own reason. Earlier deletions touched
        // only the scratch copy, so the store is unchanged.
        if (result != AttendanceCodeMutationResult::ok)
            return result;
    }
    const bool made = store.mutate(StoreFace::deleteActionName(QStringLiteral("Attendance Code"), chosen.size()), [&](TeamDatabase& db) {
        // The results are not looked at here, because the same codes in the same order have just
        // passed on the copy. Changing the order in one loop only would break that.
        for (const AttendanceCode& code : chosen)
            AttendanceEngine::deleteCode(code, db);
    });
    // `editRefused` means the codes passed the engine's checks but the store did not take the
    // edit.
    return made ? AttendanceCodeMutationResult::ok : AttendanceCodeMutationResult::editRefused;
}

AttendanceCodeMutationResult setAttendanceCode(StoreFace& store, const AttendanceCode& code, bool hidden)
{
    // Tried on a copy first, so a refusal by the engine comes back as its own reason without an
    // edit being started.
    TeamDatabase scratch = store.db();
    if (const AttendanceCodeMutationResult result = AttendanceEngine::setHidden(hidden, code, scratch);
        result != AttendanceCodeMutationResult::ok)
        return result;
    const bool made = store.mutate(hidden ? QStringLiteral("Hide Attendance Code") : QStringLiteral("Unhide Attendance Code"),
                                   [&](TeamDatabase& db) { AttendanceEngine::setHidden(hidden, code, db); });
    return made ? AttendanceCodeMutationResult::ok : AttendanceCodeMutationResult::editRefused;
}

bool resetAttendanceCodes(StoreFace& store)
{
    return store.mutate(QStringLiteral("Reset Attendance Codes"), [](TeamDatabase& db) {
        const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
        // Replaces the whole list, so codes that were added or hidden are lost unless the edit is
        // undone. The defaults come as a `std::vector`, hence the copy by range into a `QList`.
        db.attendanceCodes = QList<AttendanceCode>(factory.cbegin(), factory.cend());
    });
}

std::optional<qint64> migrateLegacyAttendance(StoreFace& store)
{
    // Gives 0 without an edit when there are no legacy rows. Null is kept for a refused edit, so
    // callers must not read it as zero rows moved.
    if (store.db().attendance.isEmpty())
        return 0;
    qint64 moved = 0;
    if (!store.mutate(QStringLiteral("Migrate Attendance"),
                [&](TeamDatabase& db) { moved = migrateLegacyAttendanceRecords(db); }))
        return std::nullopt;
    return moved;
}

// ----- settings ------------------------------------------------------------------------------

bool setStopwatchKeepSwims(StoreFace& store, bool keep)
{
    // Changed outside undo, unlike the two defaults below, so switching it adds no undo step.
    return store.mutateWithoutUndo([keep](TeamDatabase& db) { db.preferences.stopwatchKeepSwims = keep; });
}

bool setDefaultNCAADivision(StoreFace& store, NCAADivision division)
{
    // The preference holds the raw value of the division, not the enum.
    return store.mutate(QStringLiteral("Set Default NCAA Division"),
                        [&](TeamDatabase& db) { db.preferences.defaultNCAADivision = rawValue(division); });
}

bool setDefaultAgeGroupSystem(StoreFace& store, const std::optional<QString>& systemID)
{
    return store.mutate(QStringLiteral("Default Age-Group System"),
                        [&](TeamDatabase& db) { db.preferences.defaultAgeGroupSystemID = systemID; });
}

bool clearImportLog(StoreFace& store)
{
    // Clearing is an undo step of its own, whereas `recordImport` adds its entries outside undo.
    return store.mutate(QStringLiteral("Clear Import Log"), [](TeamDatabase& db) { db.importLog.clear(); });
}

// ----- merges ----------------------------------------------------------------------------------

std::optional<MergeSummary> mergeAthletes(StoreFace& store, const StoreMergePlan& plan)
{
    // Collected from the current database so that `runMerge` can tell whether the survivor still
    // exists.
    QList<QUuid> ids;
    for (const Athlete& a : store.db().athletes)
        ids.append(a.id);
    return runMerge(store, QStringLiteral("Merge Athletes"), plan, ids);
}

std::optional<MergeSummary> mergeTeams(StoreFace& store, const StoreMergePlan& plan)
{
    QList<QUuid> ids;
    for (const Team& t : store.db().teams)
        ids.append(t.id);
    return runMerge(store, QStringLiteral("Merge Teams"), plan, ids);
}

std::optional<MergeSummary> mergeDuplicateAthletes(StoreFace& store, const QList<StoreMergePlan>& plans)
{
    QList<StoreMergePlan> kept;
    for (const StoreMergePlan& plan : plans) {
        // Plans with no duplicates or nothing to apply are dropped here; if none is left, no edit
        // is made and the result is null.
        if (!plan.duplicates().isEmpty() && plan.apply)
            kept.append(plan);
    }
    if (kept.isEmpty())
        return std::nullopt;
    MergeSummary summary;
    summary.title = QStringLiteral("Merge Duplicate Athletes");
    const bool merged = store.mutate(QStringLiteral("Merge Duplicate Athletes"), [&](TeamDatabase& db) {
        qint64 groups = 0;
        for (const StoreMergePlan& plan : kept) {
            // Looked up in the working database before each plan, because an earlier plan may have
            // removed this survivor. If the first plan merges B into A and the second has B as
            // survivor, the second is skipped once B is gone.
            const bool present = std::any_of(db.athletes.cbegin(), db.athletes.cend(),
                                             [&](const Athlete& a) { return a.id == plan.survivorID; });
            if (!present)
                continue;
            const MergeSummary one = plan.apply(db);
            // Only a plan that returns a headline counts as a group, but its counts are added
            // either way.
            if (!one.headline.isEmpty())
                ++groups;
            summary.addCounts(one);
        }
        // The group count can be 0 when all plans were skipped; the call then still returns a
        // summary, not null.
        summary.headline = QStringLiteral("Merged ") + pluralizedCount(groups, QStringLiteral("group"))
            + QStringLiteral(" of duplicate athletes.");
    });
    if (!merged)
        return std::nullopt;
    return summary;
}

} // namespace edits
} // namespace qvl
