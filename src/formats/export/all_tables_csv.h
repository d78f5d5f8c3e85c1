#pragma once

// The whole database as a zip archive of eleven CSV files, one per table, for
// spreadsheets and other programs. One-way: nothing reads it back. Cells are
// written as stored (quoted only when they hold a comma, a double quote or a
// line break), since the files are data for other programs.

#include "formats/export/export_package.h"
#include "model/database_index.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/meet_event.h"
#include "model/swim_result.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qvl {

// The shortest decimal text that reads back as the same value, always with a
// fraction part: 5 gives "5.0", 12.5 "12.5"; very large or small values take
// exponent form ("1e+20").
QString csvDecimal(double value);

// One row of meets.csv, events.csv, results.csv and entries.csv, cells in
// header order.
QStringList meetCSVRow(const Meet& meet);
QStringList eventCSVRow(const MeetEvent& event, const Meet& meet);
QStringList resultCSVRow(const SwimResult& result, const DatabaseIndex& index);
QStringList entryCSVRow(const MeetEntry& entry, const DatabaseIndex& index);

// The member names and texts of the archive, in archive order: athletes,
// teams, meets, events, results, entries, records, standards, codes,
// journal, attendance. Every table gives its file, a table without rows its
// header line alone.
std::vector<std::pair<QString, QString>> allTablesCSVFiles(const TeamDatabase& database, const DatabaseIndex& index);

// "<database name>-AllData-<stamp of now>.zip". Throws ZipWriteError when
// `now` lies outside 1980 to 2107 (it stamps the members).
ExportPackage allTablesCSVPackage(const TeamDatabase& database, const DatabaseIndex& index,
                                  const QDateTime& now = QDateTime::currentDateTime());

} // namespace qvl
