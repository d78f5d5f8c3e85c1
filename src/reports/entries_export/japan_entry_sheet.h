#pragma once

// A team's entries for one meet laid out in the order the forms of the
// Japanese online entry system ask for them: individual entries grouped by
// swimmer, then relays; as CSV text and as a printable report.

#include "model/database_index.h"
#include "model/meet.h"
#include "model/team_database.h"
#include "reports/entries_export/entry_export_record.h"
#include "reports/output/html_report.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qvl {

class JapanEntrySheet {
public:
    enum class TimeFormat { padded, manual };

    struct IndividualRow {
        qint64 swimmerNo = 0;
        QString registrationNo;
        QString name;
        QString kana;
        QString gender;
        QString age;
        QString stroke;
        QString distance;
        QString timeSource;
        QString entryTime;
        QString classLabel;
        QString eventNumber;

        bool operator==(const IndividualRow&) const = default;
    };

    struct RelayRow {
        QString gender;
        QString stroke;
        QString distance;
        QString teamName;
        QString teamKana;
        QString entryTime;
        QString classLabel;
        QStringList swimmers;
        QString eventNumber;

        bool operator==(const RelayRow&) const = default;
    };

    // `db` and `index` must outlive the sheet.
    JapanEntrySheet(Meet meet, const TeamDatabase& db, const DatabaseIndex& index, TimeFormat timeFormat);

    Meet meet;
    const TeamDatabase& db;
    const DatabaseIndex& index;
    TimeFormat timeFormat;

    std::vector<IndividualRow> individualRows(const std::vector<EntryExportRecord>& records) const;
    std::vector<RelayRow> relayRows(const std::vector<EntryExportRecord>& records) const;
    RelayRow relayRow(const EntryExportRecord& record) const;
    // Every line ended by CR LF.
    QString csvText(const std::vector<EntryExportRecord>& records) const;
    HTMLReport htmlReport(const std::vector<EntryExportRecord>& records) const;
    // "" without a time.
    QString entryTimeText(double seconds) const;
    QString sortName(const EntryExportRecord& record) const;
    // Cells holding a comma, a double quote or a line break are quoted.
    static QString csvLine(const QStringList& cells);
    static QStringList relayTableCells(qint64 number, const RelayRow& row);

    // The age class of an event: "" when open, else "10歳以下", "13歳以上",
    // "15歳" or "11〜12歳".
    static QString classLabel(qint64 lowAge, qint64 highAge);

    static QString rawValue(TimeFormat format);
    static std::optional<TimeFormat> timeFormatFromRaw(const QString& raw);
};

} // namespace qvl
