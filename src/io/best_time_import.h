#pragma once

// Filing best-time rows: each individual time becomes a result of a holder
// meet (one per file, or one per swim day) keeping its own swim date; relay
// times become relay best times.

#include "io/best_time_rows.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// Athlete id | stroke letter | distance | course letter, and for diving
// | board (0 without one). Courses are never converted.
QString bestTimeKey(const QUuid& athleteID, Stroke stroke, qint64 distance, Course course,
                    const std::optional<qint64>& diveBoard);

// The id when the database has a meet with it.
std::optional<QUuid> existingMeetID(const std::optional<QUuid>& meetID, const TeamDatabase& db);

// `onlyFaster` keeps an individual time only when it beats the stored best of
// its course by more than 0.004 s (dives: scores higher by more than that);
// `groupByDate` makes one holder meet per swim day; `includeRelays` files
// relay rows as relay best times.
ImportReport fileImportedBestTimes(const std::vector<BestTimeRow>& rows, const QString& kind,
                                   const QString& fileName, const std::optional<QDateTime>& fileDate,
                                   TeamDatabase& db, const ImportOptions& options, bool onlyFaster,
                                   bool groupByDate, bool includeRelays);

} // namespace qvl
