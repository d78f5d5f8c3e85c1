/*
 * Prepares each kind of file import in two stages. A prepare function reads the file, picks the
 * text or texts to use, parses them and throws an Error for anything it refuses; it then returns
 * an action name with a function that files the parsed data into a database. Because the refusals
 * come first, a refused file leaves the database untouched and starts no edit. The returned
 * functions own copies of all they need, since they run after the prepare call has ended. Shared
 * checks cover unrecognised, oversized and cut-short files, and small helpers merge reports and
 * build log entries and errors.
 */
#include "io/import/import_runs.h"

#include "formats/csv/csv_athlete_row.h"
#include "formats/hytek/ev3_meet.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hytek_records.h"
#include "formats/hytek/hytek_standards.h"
#include "formats/hytek/hytek_tally.h"
#include "formats/sdif/sdif_file.h"
#include "io/athlete_csv_import.h"
#include "io/best_time_import.h"
#include "io/best_time_rows.h"
#include "io/hy3_import.h"
#include "io/hytek_file_imports.h"
#include "io/import/import_file_reading.h"
#include "io/sdif_import.h"
#include "model/saturating_arithmetic.h"
#include "store/document/text_decoding.h"
#include "store/backups/zip_archive_reader.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace qvl {

namespace import_runs {

// One best-times text read into rows before the edit, filed inside it.
struct BestTimeText {
    // The kind and file name go into the report of this text.
    QString kind;
    QString fileName;
    std::vector<BestTimeRow> rows;
    // The start date given in the file, passed to the filing step with the rows; it may be absent.
    std::optional<QDateTime> startDate;
};

BestTimeText bestTimesFromHY3(const HY3File& file, const QString& fileName, const ImportRunSettings& s)
{
    // The seed-time setting is used up here, while rows are read; the remaining best-times
    // settings are applied in `fileBestTimes`.
    return BestTimeText{QStringLiteral("Best Times (HY3)"), fileName, bestTimeRowsFromHY3(file, s.btUseSeeds),
                        file.startDate};
}

BestTimeText bestTimesFromSDIF(const SDIFFile& file, const QString& fileName, const ImportRunSettings& s)
{
    return BestTimeText{QStringLiteral("Best Times (SDIF)"), fileName, bestTimeRowsFromSDIF(file, s.btUseSeeds),
                        file.startDate};
}

ImportReport fileBestTimes(const BestTimeText& text, TeamDatabase& db, const ImportRunSettings& s)
{
    // Runs inside the edit, on rows that were read beforehand, so no parsing is left to fail at
    // this point.
    return fileImportedBestTimes(text.rows, text.kind, text.fileName, text.startDate, db, s.options, s.btOnlyFaster,
                                 s.btGroupByDate, s.btRelays);
}

} // namespace import_runs

namespace {

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool nameEndsWith(const ImportTextFile& text, const char* ending)
{
    // Only the name is lower-cased, so `ending` must be given in lower case. It is matched without
    // a dot.
    return text.name.toLower().endsWith(QLatin1String(ending));
}

// The roster reader leaves out lines it will not take; the report says how
// many, so that a cut-short import is not mistaken for a complete one.
void noteSkippedRosterLines(const CSVAthleteRows& rows, ImportReport& report)
{
    // A text refused for its length gets only this line; a count of left-out lines would add
    // nothing.
    if (rows.textTooLong)
        report.exceptions.append(QStringLiteral("The file is too long to read; nothing was taken from it."));
    else if (rows.skippedLines > 0)
        report.exceptions.append(QStringLiteral("%1 lines left out (a cell too long, or past the row limit).")
                                     .arg(rows.skippedLines));
}

struct NamedBytes {
    QString name;
    QByteArray bytes;
};

// The files a standards or records import reads: the members of a ".zip"
// (decided by the extension alone) whose names end with one of `endings`,
// else the one file.
std::vector<NamedBytes> hytekBinaryFiles(const QString& path, const QStringList& endings)
{
    std::vector<NamedBytes> files;
    const std::optional<QByteArray> bytes = readWholeImportFile(path);
    // An unreadable file and an archive without a wanted member both give an empty list, which the
    // callers refuse as nothing readable.
    if (!bytes)
        return files;
    if (lowerFileExtension(path) != QLatin1String("zip")) {
        // A plain file is taken under any extension; `endings` matters for archive members only.
        files.push_back(NamedBytes{fileNameOf(path), *bytes});
        return files;
    }
    // Only the members of the kinds asked for are inflated, within the
    // archive reader's limit for the whole archive.
    qint64 budget = ZipArchiveReader::maxTotalBytes;
    for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(*bytes)) {
        const QString lower = member.name.toLower();
        // The member's name was lower-cased, so the endings have to be lower case to match.
        const bool wanted = std::any_of(endings.cbegin(), endings.cend(),
                                        [&](const QString& ending) { return lower.endsWith(ending); });
        if (!wanted)
            continue;
        std::optional<QByteArray> data = ZipArchiveReader::read(*bytes, member, budget);
        // A member that cannot be read is passed over and the rest are still tried; it costs
        // nothing of the budget.
        if (!data)
            continue;
        budget -= data->size();
        files.push_back(NamedBytes{member.name, std::move(*data)});
    }
    return files;
}

// A file in which the reader recognised not one record is not a file of that
// kind, whatever its name says; importing it would report a success that
// changed nothing.
void refuseWithoutRecords(const HytekTally& tally, const QString& fileName, const QString& kind)
{
    // The tally must already have been filled by the parser; an unfilled one would refuse every
    // file.
    if (!tally.used.empty())
        return;
    throw Error(QStringLiteral("Not a %1 file").arg(kind),
                QStringLiteral("%1 has no %2 records in it. Check that it is a %2 file; nothing was imported.")
                    .arg(fileName, kind));
}

} // namespace

// Adds up the tallied record codes for swimmers and for swims and throws when either sum is above
// its limit. It needs only the tally, so it runs after parsing and before the edit is prepared.
void refuseMeetFileTooLarge(const HytekTally& tally, bool isHY3, const QString& fileName, qint64 mostSwimmers,
                            qint64 mostSwims)
{
    const auto count = [&tally](std::initializer_list<const char*> codes) {
        qint64 n = 0;
        for (const char* code : codes) {
            // A code the file did not use has no entry and counts as 0. The saturating sum stays
            // at the top of the range instead of wrapping to a small number that would pass the
            // limit.
            const auto it = tally.used.find(QString::fromLatin1(code));
            if (it != tally.used.end())
                n = saturatingAdd(n, it->second);
        }
        return n;
    };
    // In SDIF a D0 record counts towards both sums. With 300 D0, 20 F0 and 80 E0 records the file
    // holds 320 swimmer records and 380 swims.
    const qint64 swimmers = isHY3 ? count({"D1"}) : count({"D0", "F0"});
    const qint64 swims = isHY3 ? count({"E1", "F1"}) : count({"D0", "E0"});
    // Both limits share this one message; the L in the placeholders writes the numbers with the
    // locale's digit grouping.
    const auto refuse = [&fileName](qint64 held, qint64 most, const char* what) {
        throw Error(QStringLiteral("The file is too large to import."),
                    QStringLiteral("%1 holds %L2 %3; one import takes at most %L4. Nothing was imported.")
                        .arg(fileName)
                        .arg(held)
                        .arg(QLatin1String(what))
                        .arg(most));
    };
    // A file exactly at the limit is accepted. Swimmers are checked first, so a file over both
    // limits is refused for its swimmers.
    if (swimmers > mostSwimmers)
        refuse(swimmers, mostSwimmers, "swimmer records");
    if (swims > mostSwims)
        refuse(swims, mostSwims, "swims");
}

namespace {

// Every HY3 record is one line of 130 characters, the last two a checksum,
// so a shorter last line is a record the file was cut off inside. Whatever
// came after it is missing, so the file is refused before the edit rather
// than imported in part. Blank lines and an end-of-file mark (Ctrl-Z) after
// the last record are no record.
void refuseCutShortHY3(const QString& text, const QString& fileName)
{
    constexpr qsizetype recordLength = 130;
    const QStringView all(text);
    const auto isFiller = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u' ' || c == u'\t' || c == QChar(0x1A);
    };
    // Step back over the filler, so that `end` lies just after the last character that belongs to
    // a record.
    qsizetype end = all.size();
    while (end > 0 && isFiller(all[end - 1]))
        --end;
    // A text of nothing but filler has no last record to measure, so it is not judged here.
    if (end == 0)
        return;
    // Walk back to the start of that line. Either line-break character stops the walk, so LF, CRLF
    // and CR files are all handled.
    qsizetype start = end;
    while (start > 0 && all[start - 1] != u'\n' && all[start - 1] != u'\r')
        --start;
    // The record's own trailing blanks were taken with the filler above.
    qsizetype lineEnd = end;
    // Go forward again to the line break, to win back blanks that are part of the record. A line
    // of 128 characters and two blanks has its `end` at 128 but measures 130, and would be refused
    // without this step.
    while (lineEnd < all.size() && all[lineEnd] != u'\n' && all[lineEnd] != u'\r')
        ++lineEnd;
    const qsizetype length = lineEnd - start;
    // Only a line that is too short is refused; a longer one passes.
    if (length >= recordLength)
        return;
    const QStringView before = all.left(start);
    const qsizetype line = before.count(u'\n') + (before.contains(u'\n') ? 0 : before.count(u'\r')) + 1;
    throw Error(QStringLiteral("The file ends inside a record"),
                QStringLiteral("%1 ends inside a record: line %2 is %3 of %4 characters, so the file looks cut short "
                               "and what came after that line is missing. Nothing was imported; ask for the whole "
                               "file again.")
                    .arg(fileName)
                    .arg(line)
                    .arg(length)
                    .arg(recordLength));
}

ImportReport unparsedHytekReport(const QString& kind, const QString& fileName, const QString& format)
{
    // Gives the standards and records functions a report to return when no set was filed, since
    // they must return one on every path.
    ImportReport report;
    report.kind = kind;
    report.fileName = fileName;
    report.exceptions.append(QStringLiteral("File didn't parse as a Hy-Tek %1 file.").arg(format));
    return report;
}

// Refused before the edit: an import of nothing would otherwise end in a
// success message and an undo step.
void refuseUnparsedHytek(bool nothingParsed, const QString& fileName, const QString& format)
{
    // The caller decides what counts as nothing parsed; here that is an empty list of sets.
    if (!nothingParsed)
        return;
    throw Error(QStringLiteral("Not a Hy-Tek %1 file").arg(format),
                QStringLiteral("%1 didn't parse as a Hy-Tek %2 file; nothing was imported.").arg(fileName, format));
}

} // namespace

namespace import_runs {
namespace {

// What a text is by its first record: an HY3 file begins with its A1 file
// record, an SDIF file with its A0 record. Only a text that begins with
// neither goes by its name, so a CL2 renamed ".hy3" is still read as SDIF.
bool isHY3Text(const ImportTextFile& text)
{
    // The name is consulted only when the first record gives no answer. A text that begins with A0
    // is not HY3 even if it is called "meet.hy3".
    const std::optional<QString> format = meetFileTextFormat(text.text);
    return format ? *format == QLatin1String("HY3") : nameEndsWith(text, "hy3");
}

bool isSDIFText(const ImportTextFile& text)
{
    const std::optional<QString> format = meetFileTextFormat(text.text);
    // Both name tests belong to the branch without a recognised record; a text known to be HY3 is
    // not tested by its name.
    return format ? *format == QLatin1String("SDIF") : nameEndsWith(text, "cl2") || nameEndsWith(text, "sd3");
}

// The text a meet-file run reads: the first HY3, else the first SDIF text,
// else the first text (read as SDIF).
std::vector<ImportTextFile>::const_iterator chosenMeetText(const std::vector<ImportTextFile>& texts, bool& isHY3)
{
    // `texts` must not be empty, as the last fallback returns its first element. The result points
    // into the caller's list, which has to stay alive and unchanged while it is used. `isHY3` is
    // set on every call and tells the caller which parser to use.
    auto chosen = std::find_if(texts.cbegin(), texts.cend(), isHY3Text);
    isHY3 = chosen != texts.cend();
    if (!isHY3) {
        chosen = std::find_if(texts.cbegin(), texts.cend(), isSDIFText);
        if (chosen == texts.cend())
            chosen = texts.cbegin();
    }
    return chosen;
}

} // namespace
} // namespace import_runs

// Imports one meet text of the file: SDIF, HY3 results or entries, or an HY3 best-times file. The
// checks differ by format, and the chosen parser's output is moved into the returned function.
PreparedImport prepareMeetFileImport(const QString& path, const ImportRunSettings& settings)
{
    const QString fileName = fileNameOf(path);
    QStringList skipped;
    // Collects a line for each archive member left out while reading; the loop below adds those
    // that were read but not chosen.
    std::vector<ImportTextFile> texts = readImportFile(path, meetFileMemberExtensions(), &skipped);
    if (texts.empty()) {
        throw Error(QStringLiteral("Nothing readable"),
                    QStringLiteral("No .hy3/.cl2/.sd3 content found in %1.").arg(fileName));
    }
    bool isHY3 = false;
    const auto chosen = import_runs::chosenMeetText(texts, isHY3);
    const QString actionName = QStringLiteral("Import ") + fileName;
    // One meet file of an archive is imported; the report names every other
    // member, so that none is left out unsaid.
    for (auto other = texts.cbegin(); other != texts.cend(); ++other) {
        // Compared by position, not by name, so the chosen text alone is left out of the list.
        if (other != chosen)
            skipped.append(QStringLiteral("%1 in %2 was not imported: one meet file of an archive is imported at a "
                                          "time, here %3. Import %1 on its own.")
                               .arg(other->name, fileName, chosen->name));
    }
    // `skipped` is captured by copy at this point, so this must come after the loop that completes
    // it. The copy also keeps the lines alive until the edit runs.
    const auto withSkipped = [skipped](ImportReport report) {
        report.exceptions.append(skipped);
        return report;
    };
    // Parsed here, before the edit: only the filing runs inside it.
    if (!isHY3) {
        HytekTally tally;
        SDIFFile file = SDIFFile::parse(chosen->text, &tally);
        // The card takes either kind: the refusal names both.
        refuseWithoutRecords(tally, chosen->name, QStringLiteral("HY3 or SDIF"));
        refuseMeetFileTooLarge(tally, false, chosen->name);
        // The report gets the name of the file the user picked, which for an archive is the
        // archive and not the member.
        return PreparedImport{actionName, [file = std::move(file), fileName, settings, withSkipped](TeamDatabase& db) {
                                  return withSkipped(importSDIFFile(file, fileName, db, settings.options));
                              }};
    }
    HytekTally tally;
    HY3File file = HY3File::parse(chosen->text, &tally);
    refuseWithoutRecords(tally, chosen->name, QStringLiteral("HY3 or SDIF"));
    refuseMeetFileTooLarge(tally, true, chosen->name);
    // Only HY3 has this fixed record length, so the SDIF branch has no such check.
    refuseCutShortHY3(chosen->text, chosen->name);
    // The file's title decides: any title with "best" in it, in any case, is filed as best times
    // under the best-times settings. Others go through the general HY3 import.
    if (file.title.toLower().contains(QLatin1String("best"))) {
        // The rows are taken out now, so the parsed file need not be kept for the edit.
        import_runs::BestTimeText text = import_runs::bestTimesFromHY3(file, fileName, settings);
        return PreparedImport{actionName, [text = std::move(text), settings, withSkipped](TeamDatabase& db) {
                                  return withSkipped(import_runs::fileBestTimes(text, db, settings));
                              }};
    }
    return PreparedImport{actionName, [file = std::move(file), fileName, settings, withSkipped](TeamDatabase& db) {
                              return withSkipped(importHY3File(file, fileName, db, settings.options));
                          }};
}

// Tells the format from the first two characters that are not filler: A1 is HY3, A0 is SDIF,
// anything else is unknown.
std::optional<QString> meetFileTextFormat(const QString& text)
{
    // Blank lines, a byte-order mark and an end-of-file mark before the
    // first record are no record.
    qsizetype at = 0;
    // For a text that starts with an empty CRLF line and then A1, `at` stops at 2. Without this
    // step the code would be read from the line break and the format missed.
    while (at < text.size()
           && (text[at] == u'\n' || text[at] == u'\r' || text[at] == u' ' || text[at] == u'\t'
               || text[at] == QChar(0xFEFF) || text[at] == QChar(0x1A)))
        ++at;
    // If the text is all filler this view is empty and matches neither code.
    const QStringView code = QStringView(text).mid(at, 2);
    if (code == u"A1")
        return QStringLiteral("HY3");
    if (code == u"A0")
        return QStringLiteral("SDIF");
    return std::nullopt;
}

// Answers for the same text `prepareMeetFileImport` would choose, so both speak of one member of
// an archive. The answer rests on the first record only: a text chosen by its name alone, or as
// the last fallback, gives none.
std::optional<QString> meetFileFormat(const QString& path)
{
    const std::vector<ImportTextFile> texts = readImportFile(path, meetFileMemberExtensions());
    if (texts.empty())
        return std::nullopt;
    bool isHY3 = false;
    const auto chosen = import_runs::chosenMeetText(texts, isHY3);
    return meetFileTextFormat(chosen->text);
}

// Reads all texts of one format, unlike the meet import, which takes a single one. The first text
// refused stops the whole import, before any of them is filed.
PreparedImport prepareBestTimesImport(const QString& path, const ImportRunSettings& settings)
{
    const QString fileName = fileNameOf(path);
    std::vector<ImportTextFile> texts = readImportFile(path, meetFileMemberExtensions());
    if (texts.empty()) {
        throw Error(QStringLiteral("Nothing readable"),
                    QStringLiteral("No .hy3/.cl2/.sd3 content found in %1.").arg(fileName));
    }
    // One HY3 text settles the format for the whole archive. With two HY3 texts and one CL2 text,
    // the two are read and the CL2 is passed over; without an HY3 text each one is read as SDIF.
    const bool anyHY3 = std::any_of(texts.cbegin(), texts.cend(), import_runs::isHY3Text);
    std::vector<import_runs::BestTimeText> read;
    for (const ImportTextFile& text : texts) {
        HytekTally tally;
        if (anyHY3 && import_runs::isHY3Text(text)) {
            const HY3File file = HY3File::parse(text.text, &tally);
            refuseWithoutRecords(tally, text.name, QStringLiteral("HY3 or SDIF"));
            refuseMeetFileTooLarge(tally, true, text.name);
            refuseCutShortHY3(text.text, text.name);
            // Rows carry the member's own name here; the combined report puts the outer file's
            // name in its place.
            read.push_back(import_runs::bestTimesFromHY3(file, text.name, settings));
        } else if (!anyHY3) {
            const SDIFFile file = SDIFFile::parse(text.text, &tally);
            refuseWithoutRecords(tally, text.name, QStringLiteral("HY3 or SDIF"));
            refuseMeetFileTooLarge(tally, false, text.name);
            read.push_back(import_runs::bestTimesFromSDIF(file, text.name, settings));
        }
    }
    // `read` holds at least one text: there is either an HY3 text, or all the texts are read as
    // SDIF and the list was not empty. `combinedBestTimesReport` depends on this.
    return PreparedImport{QStringLiteral("Import Best Times"),
                          [read = std::move(read), fileName, settings](TeamDatabase& db) {
                              std::vector<ImportReport> reports;
                              // Filed one after another into the same database, in archive order,
                              // so a later text meets what the earlier ones added.
                              for (const import_runs::BestTimeText& text : read)
                                  reports.push_back(import_runs::fileBestTimes(text, db, settings));
                              return combinedBestTimesReport(reports, fileName);
                          }};
}

// Merges the reports of one run into a single report. `reports` must not be empty, as the first
// one is the base and supplies the kind.
ImportReport combinedBestTimesReport(const std::vector<ImportReport>& reports, const QString& fileName)
{
    ImportReport combined = reports.front();
    // Starts at 1 because the first report is already in the sum. Results of 40 and 25 give 65,
    // and sums too large for the type stay at its limit instead of wrapping.
    for (size_t i = 1; i < reports.size(); ++i) {
        const ImportReport& r = reports[i];
        combined.teamsAdded = saturatingAdd(combined.teamsAdded, r.teamsAdded);
        combined.athletesAdded = saturatingAdd(combined.athletesAdded, r.athletesAdded);
        combined.athletesMatched = saturatingAdd(combined.athletesMatched, r.athletesMatched);
        combined.meetsAdded = saturatingAdd(combined.meetsAdded, r.meetsAdded);
        combined.eventsAdded = saturatingAdd(combined.eventsAdded, r.eventsAdded);
        combined.resultsAdded = saturatingAdd(combined.resultsAdded, r.resultsAdded);
        combined.relaysAdded = saturatingAdd(combined.relaysAdded, r.relaysAdded);
        combined.duplicatesSkipped = saturatingAdd(combined.duplicatesSkipped, r.duplicatesSkipped);
        combined.notFasterSkipped = saturatingAdd(combined.notFasterSkipped, r.notFasterSkipped);
        // Exception lines are kept in the order in which the texts were filed.
        combined.exceptions.append(r.exceptions);
    }
    combined.fileName = fileName;
    return combined;
}

PreparedImport prepareEventsFileImport(const QString& path, const ImportRunSettings& settings)
{
    const QString fileName = fileNameOf(path);
    const std::vector<ImportTextFile> texts = readImportFile(path, eventsFileMemberExtensions());
    if (texts.empty())
        throw Error(QStringLiteral("Nothing readable"), QStringLiteral("No .ev3/.hyv content found."));
    // The first text named as EV3 is preferred. Otherwise the first text of any accepted kind is
    // tried, which exists because an empty list was refused above.
    auto chosen = std::find_if(texts.cbegin(), texts.cend(), [](const ImportTextFile& t) { return nameEndsWith(t, "ev3"); });
    if (chosen == texts.cend())
        chosen = texts.cbegin();
    // The parser's empty answer is the refusal here; no tally is used for events files.
    std::optional<EV3Meet> meet = EV3Meet::parse(chosen->text);
    if (!meet) {
        throw Error(QStringLiteral("Couldn't read the events file"),
                    chosen->name + QStringLiteral(" didn't parse as .ev3/.hyv."));
    }
    return PreparedImport{QStringLiteral("Import Events"),
                          [meet = std::move(*meet), fileName, settings](TeamDatabase& db) {
                              return importEV3Events(meet, fileName, db, settings.options);
                          }};
}

// Takes three forms: a CSV file, an archive whose first text is a CSV, or an HY3 text. The CSV
// forms share the athlete import, and HY3 goes through the same import as meet results, governed
// by the options.
PreparedImport prepareRosterImport(const QString& path, const ImportRunSettings& settings)
{
    const QString fileName = fileNameOf(path);
    const QString actionName = QStringLiteral("Import Roster");
    // A CSV is read directly and not through `readImportFile`, so one whose first column header
    // begins with "PK" is not mistaken for an archive.
    if (lowerFileExtension(path) == QLatin1String("csv")) {
        const std::optional<QByteArray> bytes = readWholeImportFile(path);
        // An unreadable file and an empty one both end as empty text and share the refusal below.
        const QString text = bytes ? decodeTextFile(*bytes) : QString();
        if (text.isEmpty())
            throw Error(QStringLiteral("Couldn't read the file"), fileName);
        CSVAthleteRows rows = CSVAthleteRow::rowsFromCSV(text);
        return PreparedImport{actionName, [rows = std::move(rows), fileName, settings](TeamDatabase& db) {
                                  // The import creates the report, so the reader's notes can be
                                  // added only after it.
                                  ImportReport report = importAthleteCSV(rows.rows, fileName, db, settings.options);
                                  noteSkippedRosterLines(rows, report);
                                  // Names the columns that were matched to nothing, so the user
                                  // can see which data did not come in.
                                  if (!rows.unmatchedHeaders.isEmpty()) {
                                      report.exceptions.append(QStringLiteral("Unmatched columns: ")
                                                               + rows.unmatchedHeaders.join(QStringLiteral(", ")));
                                  }
                                  return report;
                              }};
    }
    std::vector<ImportTextFile> texts = readImportFile(path, rosterMemberExtensions());
    if (texts.empty())
        throw Error(QStringLiteral("Nothing readable"), QStringLiteral("No roster content found."));
    // The first text in archive order decides the format, by its name.
    if (nameEndsWith(texts.front(), "csv")) {
        CSVAthleteRows rows = CSVAthleteRow::rowsFromCSV(texts.front().text);
        return PreparedImport{actionName, [rows = std::move(rows), fileName, settings](TeamDatabase& db) {
                                  ImportReport report = importAthleteCSV(rows.rows, fileName, db, settings.options);
                                  noteSkippedRosterLines(rows, report);
                                  return report;
                              }};
    }
    HytekTally tally;
    // Whatever is not named as CSV is parsed as HY3. For a plain file that holds under any
    // extension, so the record check below is what turns away other files.
    HY3File file = HY3File::parse(texts.front().text, &tally);
    refuseWithoutRecords(tally, texts.front().name, QStringLiteral("HY3"));
    refuseMeetFileTooLarge(tally, true, texts.front().name);
    refuseCutShortHY3(texts.front().text, texts.front().name);
    return PreparedImport{actionName, [file = std::move(file), fileName, settings](TeamDatabase& db) {
                              return importHY3File(file, fileName, db, settings.options);
                          }};
}

// Parses each standards file found and files all the sets in one edit.
PreparedImport prepareStandardsImport(const QString& path)
{
    const QString fileName = fileNameOf(path);
    std::vector<NamedBytes> files = hytekBinaryFiles(path, {QStringLiteral("std"), QStringLiteral("st2")});
    if (files.empty())
        throw Error(QStringLiteral("Nothing readable"), QStringLiteral("No .STD content found."));
    std::vector<std::pair<TimeStandardSet, QString>> sets;
    for (const NamedBytes& file : files) {
        // A file that does not parse is passed over. The import is refused only when none of them
        // gave a set, so one good member of an archive is enough.
        if (std::optional<TimeStandardSet> set = parseHytekStandards(file.bytes, file.name))
            sets.emplace_back(std::move(*set), file.name);
    }
    refuseUnparsedHytek(sets.empty(), fileName, QStringLiteral("STD"));
    return PreparedImport{QStringLiteral("Import Standards"), [sets = std::move(sets), fileName](TeamDatabase& db) {
                              // Each set is filed; the report is the last one's.
                              std::optional<ImportReport> kept;
                              // Filed in order, and a set replaces one of the same name, so of two
                              // sets of one name in an archive the later one stays.
                              for (const auto& [set, name] : sets)
                                  kept = importHytekStandards(set, name, db);
                              if (kept)
                                  return *kept;
                              return unparsedHytekReport(QStringLiteral("Time Standards (STD)"), fileName,
                                                         QStringLiteral("STD"));
                          }};
}

// Course and name together, ignoring the name's case, identify a record set. A set of the same
// name for another course is therefore kept beside it, while a match is overwritten in its place
// in the list.
void fileRecordSet(const RecordSet& set, TeamDatabase& db)
{
    const auto same = std::find_if(db.recordSets.begin(), db.recordSets.end(), [&](const RecordSet& r) {
        return r.course == set.course && r.name.compare(set.name, Qt::CaseInsensitive) == 0;
    });
    if (same == db.recordSets.end())
        db.recordSets.append(set);
    else
        *same = set;
}

// Follows the same path as the standards import: parse every file, refuse if none gave a set, then
// file them all in one edit.
PreparedImport prepareRecordsImport(const QString& path)
{
    const QString fileName = fileNameOf(path);
    std::vector<NamedBytes> files = hytekBinaryFiles(path, {QStringLiteral("rec")});
    if (files.empty())
        throw Error(QStringLiteral("Nothing readable"), QStringLiteral("No .REC content found."));
    std::vector<std::pair<RecordSet, QString>> sets;
    for (const NamedBytes& file : files) {
        if (std::optional<RecordSet> set = parseHytekRecords(file.bytes, file.name))
            sets.emplace_back(std::move(*set), file.name);
    }
    refuseUnparsedHytek(sets.empty(), fileName, QStringLiteral("REC"));
    return PreparedImport{QStringLiteral("Import Records"), [sets = std::move(sets), fileName](TeamDatabase& db) {
                              // Each set is filed; the report is the last one's.
                              std::optional<ImportReport> kept;
                              for (const auto& [set, name] : sets) {
                                  // Filing gives back no report, so one is built here for each
                                  // set.
                                  fileRecordSet(set, db);
                                  ImportReport report;
                                  report.kind = QStringLiteral("Records (REC)");
                                  report.fileName = name;
                                  // Counts all rows of the set, also when it replaced an older
                                  // one: a set of 250 rows reports 250.
                                  report.recordsAdded = qint64(set.rows.size());
                                  kept = std::move(report);
                              }
                              if (kept)
                                  return *kept;
                              return unparsedHytekReport(QStringLiteral("Records (REC)"), fileName,
                                                         QStringLiteral("REC"));
                          }};
}

ImportLogEntry importLogEntry(const ImportReport& report)
{
    // The summary is stored as finished text, so the log entry does not depend on the report
    // afterwards.
    ImportLogEntry entry;
    entry.kind = report.kind;
    entry.fileName = report.fileName;
    entry.summary = report.summaryText();
    entry.exceptions = report.exceptions;
    return entry;
}

Error notSupportedYetError(const QString& fileName, const QString& kindName)
{
    // Builds the error and returns it; raising it is left to the caller. `kindName` is put into
    // the sentence as it is given, after "is a".
    return Error(QStringLiteral("Not supported yet"),
                 fileName + QStringLiteral(" is a ") + kindName
                     + QStringLiteral(" file; importing these isn't supported yet."));
}

Error cannotImportFileError(const QString& fileName)
{
    // For a file whose kind is not known, so the message names only the file and points to the
    // cards.
    return Error(QStringLiteral("Can't import this file"),
                 fileName + QStringLiteral(" isn't a file Quorvel can import. Pick the matching card on this page instead."));
}

} // namespace qvl
