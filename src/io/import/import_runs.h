#pragma once

// The imports of the Import page, one per kind of file, as two steps: a
// `prepare…` function reads, parses and checks the file and either refuses it
// with an `Error` (title and detail for the user; nothing has been changed) or
// gives a `PreparedImport`, whose `apply` makes the whole import on a database
// value and returns its report. The caller runs `apply` inside one named edit
// of the store, so each import is one undo step.
//
// The `prepare…` functions touch no database and no QObject, so the page runs
// them on a worker thread: everything that takes long with a large file
// (reading, inflating, decoding, parsing) happens there, and `apply` only
// files what was read.

#include "formats/hytek/hytek_tally.h"
#include "io/import_options.h"
#include "io/import_report.h"
#include "model/import_log_entry.h"
#include "model/team_database.h"
#include "platform/error.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

// The options of one import plus the four switches that only the filing of
// best times reads.
struct ImportRunSettings {
    ImportOptions options;
    bool btOnlyFaster = true;  // keep only times faster than the stored best
    bool btGroupByDate = true; // one holder meet per swim day
    bool btUseSeeds = true;    // a seed time counts when there is no swim
    bool btRelays = true;      // relay times become relay best times
};

struct PreparedImport {
    QString actionName; // the undo step's name
    // Applies the file to the database in place; never throws.
    std::function<ImportReport(TeamDatabase&)> apply;
};

// The most swimmer records and the most swims one HY3 or SDIF file may
// hold: its import would pass about 1 GB beyond them (200,000 swimmers of
// one swim each take about 770 MB to import).
inline constexpr qint64 maxMeetFileSwimmers = 250000;
inline constexpr qint64 maxMeetFileSwims = 250000;

// Refuses, naming the file, a parsed HY3 or SDIF file whose tally (its lines
// by record code) counts more swimmer records (HY3 D1; SDIF D0 and F0) or
// more swims (HY3 E1 and F1; SDIF D0 and E0) than the bounds. The meet-file,
// best-times and roster imports call it before anything is filed.
void refuseMeetFileTooLarge(const HytekTally& tally, bool isHY3, const QString& fileName,
                            qint64 mostSwimmers = maxMeetFileSwimmers, qint64 mostSwims = maxMeetFileSwims);

// HY3 or SDIF results and entries, plain or zipped. Of the texts the first
// HY3 is taken, else the first SDIF text, else the first text; an HY3 whose
// title mentions best times is filed as best times. A text is HY3 or SDIF by
// its first record; only one that begins with neither goes by its name
// (".hy3"; ".cl2", ".sd3").
PreparedImport prepareMeetFileImport(const QString& path, const ImportRunSettings& settings);
// "HY3" for a text that begins with an HY3 file record (A1), "SDIF" for one
// that begins with an SDIF file record (A0), none otherwise.
std::optional<QString> meetFileTextFormat(const QString& text);
// The format, by its first record, of the text `prepareMeetFileImport` reads
// from the file at `path`; none when there is no such text or it begins with
// neither record.
std::optional<QString> meetFileFormat(const QString& path);
// Every HY3 text of the file filed as best times, else every text as SDIF;
// the reports of several texts are combined into one.
PreparedImport prepareBestTimesImport(const QString& path, const ImportRunSettings& settings);
// A host's EV3 or HYV events file, plain or zipped.
PreparedImport prepareEventsFileImport(const QString& path, const ImportRunSettings& settings);
// A roster CSV (unmatched columns reported only for a plain ".csv"), or an
// HY3 athletes file, plain or zipped.
PreparedImport prepareRosterImport(const QString& path, const ImportRunSettings& settings);
// STD standards or REC records, a single file or every such member of a
// ".zip". A file that is found but does not parse is no refusal: the import
// still finishes, with an exception saying so.
PreparedImport prepareStandardsImport(const QString& path);
PreparedImport prepareRecordsImport(const QString& path);

// One report for several best-time filings: the first report with the
// added, matched and skipped counts of all summed and every exception in
// report order, under `fileName`. Requires at least one report.
ImportReport combinedBestTimesReport(const std::vector<ImportReport>& reports, const QString& fileName);

// Puts a parsed records set into the database: it replaces, as a whole, the
// first set with the same name ignoring case and the same course, else it is
// appended.
void fileRecordSet(const RecordSet& set, TeamDatabase& db);

// The import log's line for a finished import.
ImportLogEntry importLogEntry(const ImportReport& report);

// The refusal of a file of a kind that cannot be imported yet.
Error notSupportedYetError(const QString& fileName, const QString& kindName);
// The refusal of a file handed to the program whose extension no import
// takes.
Error cannotImportFileError(const QString& fileName);

} // namespace qvl
