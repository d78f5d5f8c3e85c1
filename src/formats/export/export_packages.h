#pragma once

// The export files of the Export page: each builder reads the database
// (never changes it), has a format writer make the text, wraps it as bytes
// (two kinds in a zip archive) and proposes a file name.
//
// `now` dates the names and the files; it also stamps the members of the
// zip archives, so the builders that zip throw ZipWriteError when the clock
// lies outside 1980 to 2107. Nothing else fails: missing data narrows the
// file instead.

#include "formats/export/export_package.h"
#include "model/athlete.h"
#include "model/database_index.h"
#include "model/enums.h"
#include "model/meet.h"
#include "model/preferences.h"
#include "model/swim_result.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// The results of the meet in stored order. With a team list, only those whose
// team (their own, else their athlete's primary team) is listed: a result
// with neither is left out, and an empty list keeps nothing. Without a list,
// all of them.
QList<SwimResult> meetResultsForTeams(const Meet& meet, const std::optional<std::vector<QUuid>>& teamIDs,
                                      const TeamDatabase& database, const DatabaseIndex& index);

// "<team>-Entries-<meet, 30 characters>-<stamp of now>.hy3", bare HY3 text.
ExportPackage hy3EntriesPackage(const Meet& meet, const Team& team, const TeamDatabase& database,
                                const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                                const QDateTime& now = QDateTime::currentDateTime());

// "<team or ALL>-Results<sequence, at least three digits>.zip" holding the
// HY3 results file of the same stem. The team is the first listed one when
// the index knows it.
ExportPackage hy3ResultsPackage(const Meet& meet, const std::optional<std::vector<QUuid>>& teamIDs,
                                const TeamDatabase& database, const DatabaseIndex& index, bool includeSplits,
                                int sequence, const QDateTime& now = QDateTime::currentDateTime());

// "<meet, 30 characters>-Results.sd3", bare SDIF text.
ExportPackage sd3ResultsPackage(const Meet& meet, const std::optional<std::vector<QUuid>>& teamIDs,
                                const TeamDatabase& database, const DatabaseIndex& index, bool includeSplits,
                                const QDateTime& now = QDateTime::currentDateTime());

// "Meet Events-<meet, 40 characters>-<stamp of the meet's start>.ev3": the
// meet's events of the one kind, in the meet's order.
ExportPackage ev3EventsPackage(const Meet& meet, EventKind kind);

// "<first team or TEAM>-Athletes-<stamp of now>.zip" holding the HY3 roster
// of the same stem.
ExportPackage hy3AthletesPackage(const QList<Team>& teams, const TeamDatabase& database, bool includeInactive,
                                 const QDateTime& now = QDateTime::currentDateTime());

// "Athletes-<stamp of now>.csv": a UTF-8 byte-order mark, then the athletes
// CSV text, so spreadsheets read accented names right.
ExportPackage athletesCSVPackage(const SharedList<Athlete>& athletes, const DatabaseIndex& index,
                                 const Preferences& preferences, const QDateTime& now = QDateTime::currentDateTime());

} // namespace qvl
