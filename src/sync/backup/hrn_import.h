#pragma once

// Importing a backup of the phone app (read by `HRNBackup::read`) into a
// database value: the phone app's teams with their coaches, athletes, relay
// best times, practice logs, records and standard sets, and its facilities,
// are matched to what the database holds or added where the options allow,
// counted and reported.
//
// The import works on the value it is given and touches no store, QObject or
// setting, so that it can run on a worker over a copy of the database. The
// caller reads the sync identifier map (`loadImportIDMap`) and passes it in;
// the import only reads it. A backup whose reading met damage
// (`HRNBackup::damage`) is imported add-only: nothing stored is replaced.

#include "formats/sibling/hrn_backup.h"
#include "io/athlete_matching.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/dive_score.h"
#include "model/team_database.h"
#include "sync/state/sync_ids.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

// The state of one backup import, handed to every step.
struct HRNImportContext {
    QHash<QUuid, QUuid> athleteMap;  // backup athlete -> database athlete
    QHash<QUuid, QUuid> teamMap;     // backup team -> database team
    QHash<QUuid, QUuid> facilityMap; // backup facility -> database facility
    QHash<QUuid, QUuid> meetMap;     // backup meet -> database meet
    QHash<QUuid, QUuid> eventMap;    // backup event -> database event
    SyncIDMap syncIDs;               // read only
    QSet<QUuid> skippedTeams;        // left out by the team filter
    QSet<QUuid> skippedAthletes;     // their athletes
    qint64 historyAdded = 0;
    QSet<QString> historyIdentities;
    qint64 entrySwimsFromHistory = 0;
    qint64 facilitiesAdded = 0;
    // Swimmers of clubs the backup does not hold, added from the name on
    // their swims alone.
    qint64 nameOnlyAthletesAdded = 0;
    qint64 meetSettingsApplied = 0;
    qint64 relayBestsAdded = 0;
    qint64 sessionsAdded = 0;
    qint64 practicesAdded = 0;
    qint64 groupsAdded = 0;
    qint64 logsAdded = 0;
    bool facilitySetupImported = false;

    // A damaged backup adds what it can and replaces nothing stored.
    bool addOnly = false;
    // What add-only left as it was, for the report.
    qint64 standardSetsKept = 0;
    qint64 athletesKept = 0;
    qint64 swimsKept = 0;

    // "Now" for dates the import makes; the system clock by default.
    std::function<QDateTime()> now;
    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
};

// One prelim or final swim of a backup entry, before it becomes a swim.
struct HRNSwim {
    Round round = Round::final;
    QString time;
    QString code;
    qint64 heat = 0;
    qint64 lane = 0;
    qint64 place = 0;
    qint64 placeInHeat = 0;
    std::vector<double> splits;
    double points = 0;
    std::vector<DiveScore> diveScores;
    double reactionTime = 0;
    std::vector<double> strokeRates;
};

// Called between steps and every 500 records: the stage's name, how many of
// its items are done, and how many there are.
using HRNImportProgress = std::function<void(const QString& stage, qint64 done, qint64 total)>;

ImportReport importHRNBackup(const HRNBackup& backup, const QString& fileName, TeamDatabase& db,
                             const ImportOptions& options, const SyncIDMap& syncIDs,
                             const std::function<QDateTime()>& now, const HRNImportProgress& progress = {});

// The ID resolvers: the import's own maps first, then the sync map's table,
// whose answer counts only when the database holds a record with that ID.
std::optional<QUuid> resolveImportedTeamID(const std::optional<QUuid>& backupID, const HRNImportContext& context,
                                           const TeamDatabase& db);
std::optional<QUuid> syncMappedAthleteID(const QUuid& backupID, const HRNImportContext& context,
                                         const TeamDatabase& db);
std::optional<QUuid> syncMappedMeetID(const QUuid& backupID, const HRNImportContext& context, const TeamDatabase& db);
std::optional<QUuid> resolveImportedAthleteID(const std::optional<QUuid>& backupID, const QSet<QUuid>& athleteIDs,
                                              const HRNImportContext& context);

// A backup team's code: its abbreviation trimmed of blanks, else the first
// five characters of its name ("TEAM" without one), upper-cased.
QString hrnTeamCode(const HRNTeam& team);

// --- Facilities, relay best times and practice logs ---

void importHRNFacilities(const std::vector<HRNFacility>& facilities, TeamDatabase& db, HRNImportContext& context);
void importHRNRelayBests(const HRNRelayTimeMap& relayBestTimes, const QUuid& teamID, TeamDatabase& db,
                         HRNImportContext& context);
void importHRNPracticeLogs(const std::vector<HRNPracticeLog>& logs, const QString& teamCode, TeamDatabase& db,
                           HRNImportContext& context);

// --- Standard sets ---

void importHRNStandardSet(const HRNStandardSet& set, const std::set<QString>& knownNames, TeamDatabase& db,
                          ImportReport& report, HRNImportContext& context);
void importHRNStandardSetLevels(const HRNStandardSet& set, const std::vector<HRNStandardLevel>& levels,
                                const std::set<QString>& knownNames, TeamDatabase& db, ImportReport& report,
                                HRNImportContext& context);

// --- Records ---

// The record's set name: its label trimmed of blanks, else the team name
// followed by " Records".
QString hrnRecordSetName(const HRNRecord& record, const QString& teamName);
void importHRNRecord(const HRNRecord& record, const QString& teamCode, const QString& teamName, bool spansCourses,
                     TeamDatabase& db, const HRNImportContext& context, ImportReport& report);

// --- Meets ---

// Finds or adds each backup meet with its events, adds the entries that have
// no swim and returns the swims of the entries, in order, for the caller to
// add once the swim history is in. `progress` gets meets done and the total.
std::vector<SwimResult> importHRNMeets(const HRNBackup& backup, TeamDatabase& db, const ImportOptions& options,
                                       ImportReport& report, HRNImportContext& context, AthleteMatchIndex& index,
                                       const std::function<void(qint64 done, qint64 total)>& progress = {});

// The phone app's whole results store: each usable swim in its own meet
// when the database has it, else in an "Imported Best Times" meet of its
// day; a swim found by ID replaces the stored one (not for a damaged
// backup). Fills `historyAdded` and `historyIdentities`.
void importHRNSwimHistory(const std::vector<HRNSwimRecord>& records, const QString& fileName, TeamDatabase& db,
                          HRNImportContext& context, const ImportOptions& options, ImportReport& report);

// The phone app's attendance codes (merged by code, ignoring case) and its
// attendance sessions with their teams and athletes translated; a session a
// team already has for that half of that day is a duplicate.
void importHRNAttendance(const std::vector<AttendanceSessionEntry>& sessions, const std::vector<AttendanceCode>& codes,
                         TeamDatabase& db, HRNImportContext& context, ImportReport& report);

// The phone app's practice calendar (an entry whose ID is stored is a
// duplicate) and its practice groups (merged into a stored group of the same
// ID or name), with teams and athletes translated.
void importHRNPracticeEntries(const std::vector<PracticeCalendarEntry>& entries, TeamDatabase& db,
                              HRNImportContext& context, ImportReport& report);
void importHRNPracticeGroups(const std::vector<PracticeGroup>& groups, TeamDatabase& db, HRNImportContext& context);

// --- Meet settings and entry routines ---

void applyHRNMeetSettings(const HRNMeet& meet, const QUuid& meetID, TeamDatabase& db, HRNImportContext& context);

struct HRNResultKeys {
    std::set<QString> entryKeys;
    std::set<QString> swimKeys;
};
HRNResultKeys hrnResultIdentityKeys(const std::vector<HRNSwimRecord>& results);
bool hrnEntryHasBackupResult(const std::set<QString>& entryKeys, const std::set<QString>& swimKeys,
                             const std::optional<QUuid>& meetID, const HRNEntry& entry, Stroke stroke,
                             qint64 distance, bool isRelay, Round round);
// (low age, high age) of an age-group text.
std::pair<qint64, qint64> hrnAgeRange(const std::optional<QString>& text);
// (first name, last name) of a typed athlete name.
std::pair<QString, QString> splitHRNAthleteName(const QString& text);
ResultStatus hrnResultStatus(const QString& timeCode, bool hasMark);

} // namespace qvl
