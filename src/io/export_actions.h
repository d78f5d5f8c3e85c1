#pragma once

// What each button of the Export page writes: the choices the page holds,
// the package each export builds from them (none when a record it needs is
// missing: the action then ends silently), and the one save step every
// export ends in. Exports only read the database.

#include "formats/export/export_package.h"
#include "io/dsv_entries_package.h"
#include "model/athlete.h"
#include "model/database_index.h"
#include "model/enums.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// The Export page's choices, at their opening values.
struct ExportChoices {
    std::optional<QUuid> meetID;
    std::optional<QUuid> teamID;
    bool allTeams = false;          // "All teams (results)"
    bool includeRelays = true;
    bool includeEntryTimes = true;
    bool includeCL2 = true;
    bool includeSplits = true;
    std::optional<Course> btCourse; // none: all courses
    std::optional<QDateTime> btSince;
    bool includeInactive = false;
    bool zkxResults = true;
    std::optional<QUuid> standardID;
    std::optional<QUuid> recordSetID;
    EventKind eventsKind = EventKind::entry;

    bool operator==(const ExportChoices&) const = default;
};

// The packages of the page's buttons over one database. `now` names and
// stamps the files. The zipping ones throw ZipWriteError for a clock outside
// 1980 to 2107.
class ExportActions {
public:
    ExportActions(const TeamDatabase& database, const DatabaseIndex& index, const ExportChoices& choices,
                  QDateTime now = QDateTime::currentDateTime());

    // "Export Entries Zip": "<team>-Entries-<meet, 30>-<stamp>.zip" holding
    // the ".hy3" and, with `includeCL2`, the ".cl2" of the same stem.
    std::optional<ExportPackage> entriesZip() const;
    // "HY3 only": the same ".hy3", unzipped.
    std::optional<ExportPackage> entriesHY3Only() const;
    // Whether the chosen team has an entry in the chosen meet that the
    // entries files carry (not scratched; a relay only with relays on).
    bool hasEntriesToExport() const;
    // The team list of the results files: none (every team) with "All teams"
    // on or no team chosen, else the chosen ID as stored.
    std::optional<std::vector<QUuid>> resultsTeamIDs() const;
    std::optional<ExportPackage> resultsZip() const;
    std::optional<ExportPackage> resultsSD3() const;
    std::optional<ExportPackage> meetEvents() const;
    // The active athletes of whom the chosen team is one of three teams, by
    // last and first name.
    QList<Athlete> bestTimesAthletes() const;
    // "<team>-BestTimes-<Y, S, L or ALL>-<stamp>.zip" holding the ".hy3".
    std::optional<ExportPackage> bestTimes() const;
    std::optional<ExportPackage> rosterZip() const;
    // In database order: active ones unless `includeInactive`, and with a
    // team chosen only those whose first team it is.
    SharedList<Athlete> athletesCSVAthletes() const;
    ExportPackage athletesCSV() const;
    // "<first 8 of the set's name, upper-cased>.STD"; none when the chosen
    // set is gone.
    std::optional<ExportPackage> standards() const;
    // "<first 8 of the name, upper-cased>-<course letter>.REC".
    std::optional<ExportPackage> records() const;
    ExportPackage allTables() const;
    // The DSV entries list of the chosen meet and team in format `version`
    // (6, 7 or 8) with the officials given; none without both.
    std::optional<DSVEntriesPackage> dsvEntries(int version,
                                                const std::vector<DSVEntriesExport::OfficialInfo>& officials) const;

private:
    const Meet* meet() const;
    const Team* team() const;
    QString entriesBaseName(const Meet& meet, const Team& team) const;
    // The notes of an entries file: every swimmer written outside the band of
    // the event, for the host's program refuses or swims them.
    QStringList entriesAgeNotes(const Meet& meet, const Team& team) const;

    const TeamDatabase& m_db;
    const DatabaseIndex& m_index;
    ExportChoices m_choices;
    QDateTime m_now;
};

// "Y", "S" or "L".
QString courseLetter(Course course);

// Offers the package in a save panel that starts in the preferences' export
// folder, writes it there and reports: nothing when cancelled or failed (a
// failed write has shown its own alert), else the toast "Exported" with the
// file name, or with warnings the alert "Exported — please check" whose
// detail is the file name and each warning, a blank line between them. A
// saved DSV file switches automatic time texts to the decimal comma. Needs
// the store's presenter; without one nothing is offered.
void saveExport(StoreFace& store, const ExportPackage& package, const QStringList& warnings = {},
                bool dsvFilesWritten = false);

// The closing message alone, for the path written (none: nothing).
void reportExportResult(StoreFace& store, const std::optional<QString>& savedPath, bool dsvFilesWritten,
                        const QStringList& warnings);

} // namespace qvl
