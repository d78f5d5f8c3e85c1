#pragma once

// Turns a meet's export records into the lines of an entries spreadsheet laid
// out by one template: the optional meet line, the optional header and one
// line per entry or per athlete. A value computation; it writes nothing.

#include "model/database_index.h"
#include "model/meet.h"
#include "model/team_database.h"
#include "reports/entries_export/entries_csv_template.h"
#include "reports/entries_export/entry_export_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

class EntriesCSVBuilder {
public:
    // `db` and `index` must outlive the builder.
    EntriesCSVBuilder(EntriesCSVTemplate templ, Meet meet, const TeamDatabase& db, const DatabaseIndex& index,
                      QString nationCode);

    EntriesCSVTemplate templ;
    Meet meet;
    const TeamDatabase& db;
    const DatabaseIndex& index;
    // Upper-cased by the caller; may be empty.
    QString nationCode;

    // The lines of the file, without terminators.
    QStringList lines(const std::vector<EntryExportRecord>& records) const;
    // The lines joined by the template's line end, with one after the last,
    // in the template's encoding.
    QByteArray fileBytes(const std::vector<EntryExportRecord>& records) const;

    QString cellValue(const EntriesCSVColumn& column, const EntryExportRecord& record) const;
    // Cells holding the delimiter, a double quote or a line break are quoted.
    QString csvLine(const QStringList& cells) const;
    QString splashMeetLine() const;
    QString eventFullName(const EntryExportRecord& record) const;
    QString ageText(const std::optional<Athlete>& athlete) const;
    QString dateText(const std::optional<QDateTime>& date) const;
    QString yearText(const std::optional<QDateTime>& date) const;

    // The columns an athlete row keeps.
    static bool isAthleteRowField(EntriesCSVField field);
    // One row per athlete of the records, sorted by name.
    std::vector<EntryExportRecord> athleteRows(const std::vector<EntryExportRecord>& records) const;
};

// "SCY", "SCM" or "LCM".
QString courseAbbreviation(Course course);

} // namespace qvl
