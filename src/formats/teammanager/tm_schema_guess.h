#pragma once

// What a picked TEAM MANAGER file holds: the known tables found and their row
// counts, the time-standards tables, the meets' start dates, and notes for the
// user, with a warning when the file does not look like a TEAM MANAGER
// database.

#include "formats/teammanager/mdb_reader.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace qvl {

struct TMSchemaGuess {
    struct TableSummary {
        QString name;
        qint64 rows = 0;
        QStringList columns;
        bool operator==(const TableSummary&) const = default;
    };

    // Canonical name (upper case) → the name as the file spells it.
    QMap<QString, QString> tables;
    QMap<QString, qint64> rowCounts;
    QList<TableSummary> tableSummaries;
    QStringList notes;
    QStringList standardTables;
    QList<QDateTime> meetStarts;

    explicit TMSchemaGuess(MDBReader& reader);

    // The tables a TEAM MANAGER database is known to have, with the words the
    // notes describe them by, in the order they are checked.
    static const QList<std::pair<QString, QString>>& knownTables();
};

} // namespace qvl
