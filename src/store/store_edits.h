#pragma once

// The named edits of the team's records that several pages share, each one
// undoable step of the open database under its name, made through the
// store's `mutate`. The change each makes is in database_operations.h and
// the other edit files beside the model; these name the step, settle what
// refers to the records changed, and leave nothing done for an empty set.
//
// Each returns false when the store refused the edit (another database is
// being put in place; see `DatabaseStore::mutate`), true otherwise (also
// when an empty set left nothing to do). Main thread only.

#include "model/ncaa_division.h"
#include "model/team_database.h"
#include "store/attendance_engine.h"
#include "store/merge_summary.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class DatabaseStore;
struct StoreMergePlan;

namespace edits {

// Saving one record: named "Add " or "Edit " followed by the noun
// ("Athlete", "Team", "Meet", "Entry", "Time Standard", "Record Set",
// "Facility"), "Edit" when the database already holds a record with the
// same id. A new record is appended; a known one is replaced as a whole
// at its place. A saved athlete's `lastUpdated` becomes now.
[[nodiscard]] bool saveAthlete(DatabaseStore& store, const Athlete& athlete);
[[nodiscard]] bool saveTeam(DatabaseStore& store, const Team& team);
[[nodiscard]] bool saveMeet(DatabaseStore& store, const Meet& meet);
[[nodiscard]] bool saveEntry(DatabaseStore& store, const MeetEntry& entry);
[[nodiscard]] bool saveStandardSet(DatabaseStore& store, const TimeStandardSet& set);
[[nodiscard]] bool saveRecordSet(DatabaseStore& store, const RecordSet& set);
[[nodiscard]] bool saveFacility(DatabaseStore& store, const Facility& facility);

// Operations several pages share. Each makes no edit at all when the set
// is empty; the deletes are named by `deleteActionName` of "Entry",
// "Time Standard", "Record Set" or "Facility" and the set's size.
[[nodiscard]] bool deleteEntries(DatabaseStore& store, const QSet<QUuid>& ids);
[[nodiscard]] bool updateEntries(DatabaseStore& store, const QSet<QUuid>& ids, const QString& actionName,
                                 const std::function<void(MeetEntry&)>& change);
[[nodiscard]] bool updateResults(DatabaseStore& store, const QSet<QUuid>& ids, const QString& actionName,
                                 const std::function<void(SwimResult&)>& change);
[[nodiscard]] bool deleteStandards(DatabaseStore& store, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteRecordSets(DatabaseStore& store, const QSet<QUuid>& ids);
// Also clears the facility links of meets, teams and the pool setup.
[[nodiscard]] bool deleteFacilities(DatabaseStore& store, const QSet<QUuid>& ids);

// The deletes that settle what refers to the deleted records, under the
// caller's action name (see database_operations.h).
[[nodiscard]] bool deleteResults(DatabaseStore& store, const QString& actionName, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteMeets(DatabaseStore& store, const QString& actionName, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteAthletes(DatabaseStore& store, const QString& actionName, const QSet<QUuid>& ids);
[[nodiscard]] bool deleteTeams(DatabaseStore& store, const QString& actionName, const QSet<QUuid>& ids);

// The practice pool's lane edits ("Add Lane", "Remove Lane", "Assign
// Lanes", "Even Out Lanes", "Clear Lane Groups"). Each leaves the
// database with a pool setup, made with its defaults when there was none;
// false when refused.
[[nodiscard]] bool addLane(DatabaseStore& store);
[[nodiscard]] bool removeLane(DatabaseStore& store, const QUuid& laneID);
[[nodiscard]] bool assignLanes(DatabaseStore& store);
[[nodiscard]] bool evenOutLanes(DatabaseStore& store);
[[nodiscard]] bool clearLaneGroups(DatabaseStore& store);

// Deletes attendance codes in the given order as one edit ("Delete
// Attendance Code", "Delete Attendance Codes"). The whole list is tried
// on a private copy first: at the first refusal that refusal is returned
// and nothing is changed (no edit, no undo step). An empty list makes no
// edit and returns ok; `editRefused` when the store refused the edit.
[[nodiscard]] AttendanceCodeMutationResult deleteAttendanceCodes(DatabaseStore& store,
                                                                 const QList<AttendanceCode>& chosen);
// "Hide Attendance Code" or "Unhide Attendance Code": tried on a private
// copy first; a refusal is returned with no edit made. `editRefused`
// when the store refused the edit.
[[nodiscard]] AttendanceCodeMutationResult setAttendanceCode(DatabaseStore& store, const AttendanceCode& code,
                                                             bool hidden);
// "Reset Attendance Codes": the factory codes replace the database's.
// False when refused, as are the settings below.
[[nodiscard]] bool resetAttendanceCodes(DatabaseStore& store);
// "Migrate Attendance": moves the older daily attendance rows into
// sessions; the number of rows moved. No edit, and 0, when the database
// holds no such rows; none when the edit was refused.
[[nodiscard]] std::optional<qint64> migrateLegacyAttendance(DatabaseStore& store);
// The stopwatch's "Save automatically when stopped": stored at once,
// without an undo step (a check box, not an edit of the team's data).
[[nodiscard]] bool setStopwatchKeepSwims(DatabaseStore& store, bool keep);
// "Set Default NCAA Division": the division's raw value ("D1", "D2", "D3").
[[nodiscard]] bool setDefaultNCAADivision(DatabaseStore& store, NCAADivision division);
// "Default Age-Group System": the system's identifier, or none to clear it.
[[nodiscard]] bool setDefaultAgeGroupSystem(DatabaseStore& store, const std::optional<QString>& systemID);
// "Clear Import Log".
[[nodiscard]] bool clearImportLog(DatabaseStore& store);

// The merges: none when there was nothing to merge or the edit was
// refused (see `mutate`).
[[nodiscard]] std::optional<MergeSummary> mergeAthletes(DatabaseStore& store, const StoreMergePlan& plan);
[[nodiscard]] std::optional<MergeSummary> mergeTeams(DatabaseStore& store, const StoreMergePlan& plan);
[[nodiscard]] std::optional<MergeSummary> mergeDuplicateAthletes(DatabaseStore& store,
                                                                 const QList<StoreMergePlan>& plans);

} // namespace edits
} // namespace qvl
