#pragma once

// The table layer over the Jet reader: an open database, its table names, and
// whole tables read into memory, optionally keeping only the rows whose
// filter column is in a set.

#include "formats/teammanager/jet_reader.h"
#include "formats/teammanager/mdb_table.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace qvl {

class MDBReader {
public:
    // The most rows the import and the schema check read of one table.
    static constexpr qsizetype defaultRowLimit = 500000;
    // What the rows of one table, and of all tables read from one file, may
    // take in memory (text and offsets); a table beyond either is refused as
    // too large. The largest real databases need a fraction of this.
    static constexpr qsizetype maxTableBytes = qsizetype(96) * 1024 * 1024;
    static constexpr qsizetype maxFileBytes = qsizetype(512) * 1024 * 1024;

    // Opens the file read-only; none when it is not a readable Jet 4 database.
    static std::unique_ptr<MDBReader> open(const QString& path);
    // The same over a stream (tests use memory streams); the reader takes it
    // over.
    static std::unique_ptr<MDBReader> openStream(std::FILE* stream, const QString& path = {});

    QString path() const { return path_; }
    JetDatabase* handle() const { return handle_.get(); }

    // The user tables in catalog order.
    QStringList tableNames() const;
    // The table's column names; none when there is no such table.
    std::optional<QStringList> columns(const QString& table) const;
    // Reads the table (name compared ignoring case) whole, keeping at most
    // `limit` rows. With a filter column that the table has, only rows whose
    // trimmed text of that column is in `filter` are kept (an empty set keeps
    // none); without one every row is kept. None when the table can't be
    // opened, or when it is too large or damaged (see tooLarge).
    std::optional<MDBTable> readTable(const QString& table, qsizetype limit = defaultRowLimit,
                                      const std::optional<QString>& filterColumn = std::nullopt,
                                      const QSet<QString>& filter = {});
    // Whether a read of the table was refused because it asked for more than
    // any real table needs (JetReadBudget, or the byte budgets above).
    bool tooLarge(const QString& table) const;

private:
    MDBReader(JetDatabase* handle, QString path);

    JetDatabaseHandle handle_;
    QString path_;
    QSet<QString> tooLarge_;
    qsizetype bytesRead_ = 0;
};

// Column names of an open table; a column without an entry is "col<i>".
QStringList jetColumnNames(const JetTable* table);

} // namespace qvl
