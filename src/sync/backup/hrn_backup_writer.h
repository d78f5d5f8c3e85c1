#pragma once

// The phone app's backup archive (".zivuravero") written from the chosen
// teams of a database: a zip of JSON files that the phone app restores. Every
// record goes out under the phone app's ID wherever this database's sync has
// linked one (the identifier map in its sync state folder), and under its own
// ID elsewhere. The export reads that one file and the clock; it changes
// nothing.
//
// Nothing is dropped silently: a record holding a number that JSON cannot
// carry (NaN, an infinity) is left out on its own and named in `leftOut`;
// every other record and every file whose condition holds is written whole.
// A failure to build the archive throws, and no bytes come back.
//
// Main thread (or any one thread), synchronous; no state between calls.

#include "formats/export/export_package.h"
#include "model/database_index.h"
#include "model/team_database.h"
#include "sync/state/sync_ids.h"
#include "sync/state/sync_state_files.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

// The identifier map of a database's sync state folder ("adapters/id-map.json"),
// read with the state files' bounded reader. `map` is none when there is no
// database ID, no file, or a file that cannot be read or decoded;
// `unreadable` tells the last two apart from a missing file.
struct ImportIDMapReading {
    std::optional<SyncIDMap> map;
    bool unreadable = false;
};
ImportIDMapReading loadImportIDMap(const std::optional<QUuid>& databaseID, const SyncStateFiles& files);

struct HRNBackupExport {
    QByteArray archive;
    // One line per record or file part left out, in the order met.
    QStringList leftOut;
};

namespace HRNInterop {

struct ExportIDs {
    SyncIDMap map;
};

// What every file builder of one export reads. The database and index are
// the caller's and must outlive the export.
struct ExportContext {
    const TeamDatabase& db;
    const DatabaseIndex& index;
    // Athletes whose first team is exported.
    QSet<QUuid> exportedAthletes;
    ExportIDs ids;
    // Results that cannot be written (a number JSON cannot carry, an invalid
    // date), with the line naming each: written nowhere.
    QHash<QUuid, QString> unwritableResults;
    // Lines naming what was left out; the builders append to it.
    QStringList leftOut;

    // Names an unwritable result in `leftOut` the first time a file would
    // have held it; true when the result is unwritable.
    bool skipUnwritable(const QUuid& resultID);

    ExportContext(const TeamDatabase& db, const DatabaseIndex& index) : db(db), index(index) {}

private:
    QSet<QUuid> m_named;
};

// What the meets file hands to the swims file.
struct ExportLinks {
    QSet<QUuid> exportedMeetIDs;
    QHash<QUuid, QUuid> foldedEventIDs; // local event -> exported carrier event
    QHash<QUuid, QUuid> resultEventIDs; // local result -> exported event
    QHash<QUuid, QUuid> resultEntryIDs; // local result -> exported entry
};

// The phone-side ID through the table of the record's kind; the given ID
// when the table holds no UUID text for it.
QUuid remoteTeamID(const QUuid& id, const SyncIDMap& map);
QUuid remoteAthleteID(const QUuid& id, const SyncIDMap& map);
QUuid remoteMeetID(const QUuid& id, const SyncIDMap& map);
QUuid remoteEntryID(const QUuid& id, const SyncIDMap& map);
QUuid remoteSwimID(const QUuid& id, const SyncIDMap& map);

// True when the object has nothing under the key, or not a text, or "".
bool isBlankText(const QString& key, const QJsonObject& object);
// The seven scoring formats the phone app knows by name.
const QSet<QString>& knownScoringFormats();
// The first facility whose name equals the text ignoring case.
std::optional<QUuid> facilityID(const QString& name, const TeamDatabase& db);
// A payload value as a plain JSON object; none when it is not an object.
std::optional<QJsonObject> jsonObject(const WireJSON& value);

// "female", "mixed" or "male".
QString genderText(Gender gender);
// The upper-case text of an ID.
QString idText(const QUuid& id);

// The store envelope around the items: "schemaVersion" 2, "writtenBy"
// "Quorvel", "items"; indented, keys sorted.
QByteArray storeEnvelope(const QJsonArray& items);

// Whether a JSON value holds a number JSON cannot carry.
bool holdsNonFiniteNumber(const QJsonValue& value);

// The line that names a record left out because writing it failed.
QString leftOutLine(const QString& record, const Error& failure);
// "Swim of Ann Lee, 100 Freestyle, 3/1/2025".
QString swimDescription(const SwimResult& result, const ExportContext& context);

// The archive of the chosen teams (in the caller's order; IDs the index does
// not hold are skipped). `now` stamps the manifest and the archive's members.
// Throws Error ("Export failed") when the archive cannot be written.
HRNBackupExport exportBackup(const TeamDatabase& db, const DatabaseIndex& index, const std::vector<QUuid>& teamIDs,
                             const SyncStateFiles& stateFiles, const std::function<QDateTime()>& now);
// The same with the application's sync state folder and the system clock.
HRNBackupExport exportBackup(const TeamDatabase& db, const DatabaseIndex& index, const std::vector<QUuid>& teamIDs);

// The Export page's backup card: the chosen team's backup, or every team's
// in stored order without one, as the file "ZivuRavero-<yyyyMMdd-HHmmss of
// `now` in local time>.zivuravero", with the lines of what was left out.
// Throws as exportBackup does.
struct HRNBackupPackage {
    ExportPackage package;
    QStringList leftOut;
};
HRNBackupPackage backupPackage(const TeamDatabase& db, const DatabaseIndex& index,
                               const std::optional<QUuid>& teamID, const QDateTime& now);

} // namespace HRNInterop
} // namespace qvl
