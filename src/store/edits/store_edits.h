#pragma once

// The named edits of the team's records that several pages share, each one
// undoable step of the open database under its name, made through the
// store's `mutate`. The change each makes is in database_operations.h and
// the other edit files beside the model; these name the step, settle what
// refers to the records changed, and leave nothing done for an empty set.
//
// Each returns false when the store refused the edit (another database is
// being put in place; see `StoreFace::mutate`), true otherwise (also
// when an empty set left nothing to do). Main thread only.

#include "model/ncaa_division.h"
#include "model/team_database.h"
#include "store/edits/attendance_engine.h"
#include "store/edits/merge_summary.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class StoreFace;

// A merge the roster-merge code prepares: which record survives, which
// records belong to the group (the survivor may be among them), and the
// operation that merges them on the edit's copy of the database.
struct StoreMergePlan {
    QUuid survivorID;
    QList<QUuid> memberIDs;
    std::function<MergeSummary(TeamDatabase&)> apply;

    // The members other than the survivor, in order.
    QList<QUuid> duplicates() const;
};

namespace edits {

// Saving one record: named "Add " or "Edit " followed by the noun
// ("Athlete", "Team", "Meet", "Entry", "Time Standard", "Record Set",
// "Facility"), "Edit" when the database already holds a record with the
// same id. A new record is appended; a known one is replaced as a whole
// at its place. A saved athlete's `lastUpdated` becomes now.
[[nodiscard]] bool saveAthlete(StoreFace& store, const Athlete& athlete);
[[nodiscard]] bool saveTeam(StoreFace& store, const Team& team);
[[nodiscard]] bool saveMeet(StoreFace& store, const Meet& meet);
[[nodiscard]] bool saveEntry(StoreFace& store, const MeetEntry& entry);
[[nodiscard]] bool saveStandardSet(StoreFace& store, const TimeStandardSet& set);
[[nodiscard]] bool saveRecordSet(StoreFace& store, const RecordSet& set);
[[nodiscard]] bool saveFacility(StoreFace& store, const Facility& facility);

// Operations several pages share. Each makes no edit at all when the set
// is empty; the deletes are named by `deleteActionName` of "Entry",
// "Time Standard", "Record Set" or "Facility" and the set's size.
[[nodiscard]] bool deleteEntries(StoreFace& store, const QSet<QUuid>& ids);
[[nodiscard]] bool updateEntries(StoreFace& store, const QSet<QUuid>& ids, const QString& actionName,
                                 const std::function<void(MeetEntry&)>& change);
[[nodiscard]] bool updateResults(StoreFace& store, const QSet<QUuid>& ids, const QString& actionName,
                                 const std::function<void(SwimResult&)>& change);
[[nodiscard]] bool deleteStandards(StoreFace& store, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteRecordSets(StoreFace& store, const QSet<QUuid>& ids);
// Also clears the facility links of meets, teams and the pool setup.
[[nodiscard]] bool deleteFacilities(StoreFace& store, const QSet<QUuid>& ids);

// The deletes that settle what refers to the deleted records, under the
// caller's action name (see database_operations.h).
[[nodiscard]] bool deleteResults(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteMeets(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteAthletes(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteTeams(StoreFace& store, const QString& actionName, const QSet<QUuid>& ids);

// The practice pool's lane edits ("Add Lane", "Remove Lane", "Assign
// Lanes", "Even Out Lanes", "Clear Lane Groups"). Each leaves the
// database with a pool setup, made with its defaults when there was none;
// false when refused.
[[nodiscard]] bool addLane(StoreFace& store);
[[nodiscard]] bool removeLane(StoreFace& store, const QUuid& laneID);
[[nodiscard]] bool assignLanes(StoreFace& store);
[[nodiscard]] bool evenOutLanes(StoreFace& store);
[[nodiscard]] bool clearLaneGroups(StoreFace& store);

// Deletes attendance codes in the given order as one edit ("Delete
// Attendance Code", "Delete Attendance Codes"). The whole list is tried
// on a private copy first: at the first refusal that refusal is returned
// and nothing is changed (no edit, no undo step). An empty list makes no
// edit and returns ok; `editRefused` when the store refused the edit.
[[nodiscard]] AttendanceCodeMutationResult deleteAttendanceCodes(StoreFace& store,
                                                                 const QList<AttendanceCode>& chosen);
// "Hide Attendance Code" or "Unhide Attendance Code": tried on a private
// copy first; a refusal is returned with no edit made. `editRefused`
// when the store refused the edit.
[[nodiscard]] AttendanceCodeMutationResult setAttendanceCode(StoreFace& store, const AttendanceCode& code,
                                                             bool hidden);
// "Reset Attendance Codes": the factory codes replace the database's.
// False when refused, as are the settings below.
[[nodiscard]] bool resetAttendanceCodes(StoreFace& store);
// "Migrate Attendance": moves the older daily attendance rows into
// sessions; the number of rows moved. No edit, and 0, when the database
// holds no such rows; none when the edit was refused.
[[nodiscard]] std::optional<qint64> migrateLegacyAttendance(StoreFace& store);
// The stopwatch's "Save automatically when stopped": stored at once,
// without an undo step (a check box, not an edit of the team's data).
[[nodiscard]] bool setStopwatchKeepSwims(StoreFace& store, bool keep);
// "Set Default NCAA Division": the division's raw value ("D1", "D2", "D3").
[[nodiscard]] bool setDefaultNCAADivision(StoreFace& store, NCAADivision division);
// "Default Age-Group System": the system's identifier, or none to clear it.
[[nodiscard]] bool setDefaultAgeGroupSystem(StoreFace& store, const std::optional<QString>& systemID);
// "Clear Import Log".
[[nodiscard]] bool clearImportLog(StoreFace& store);

// The merges: none when there was nothing to merge or the edit was
// refused (see `mutate`).
[[nodiscard]] std::optional<MergeSummary> mergeAthletes(StoreFace& store, const StoreMergePlan& plan);
[[nodiscard]] std::optional<MergeSummary> mergeTeams(StoreFace& store, const StoreMergePlan& plan);
[[nodiscard]] std::optional<MergeSummary> mergeDuplicateAthletes(StoreFace& store,
                                                                 const QList<StoreMergePlan>& plans);

} // namespace edits
} // namespace qvl
