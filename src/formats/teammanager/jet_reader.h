#pragma once

// A read-only reader of Jet 4 database files (Access 2000-2003 ".mdb"): it
// lists the user tables of the file's catalog and steps through one table's
// rows, handing every value out as a NUL-terminated UTF-8 text.
//
// The interface is a flat set of functions over opaque handles, so the table
// layer above can stay small. Every size and offset read from the file is
// bounded: damage is local (a bad row is skipped, a bad value reads as NULL,
// an unreadable page ends its table), and nothing here crashes on a file.
//
// A database and its tables are used by one thread at a time; separate
// databases (even of one file) are independent.

#include <cstdint>
#include <cstdio>
#include <memory>

namespace qvl {

struct JetDatabase;
struct JetTable;

// Opens the file at `path` (a file-system path in the local 8-bit encoding)
// for reading. NULL for a missing path, a file that is not a Jet 4 database
// (Jet 3 and later formats included), or one whose catalog can't be read.
JetDatabase* jetOpenDatabase(const char* path);
// The same over a stream opened for binary reading; the database takes the
// stream over and closes it, also when the open fails.
JetDatabase* jetOpenDatabaseStream(std::FILE* stream);
// Closes the file and frees the handle; NULL is fine. Tables of the database
// must be closed first.
void jetCloseDatabase(JetDatabase* database);

// Number of user tables; 0 for NULL.
int jetTableCount(const JetDatabase* database);
// The name of user table `index` (at most 63 bytes), in catalog order; NULL
// for NULL or an index out of range. Valid until the database is closed.
const char* jetTableAt(const JetDatabase* database, int index);

// Opens the first user table whose name equals `name` ignoring ASCII case;
// NULL when there is none or its definition can't be read.
JetTable* jetOpenTable(JetDatabase* database, const char* name);
void jetCloseTable(JetTable* table);

int jetColumnCount(const JetTable* table);
// The row count the table definition states (not checked against the rows).
std::int64_t jetRowCount(const JetTable* table);
// Column name (ASCII, others as "?", at most 63 characters); NULL when out of
// range.
const char* jetColumnAt(const JetTable* table, int index);
// The column's Jet type code; -1 for NULL or out of range.
int jetColumnType(const JetTable* table, int index);

// Reads the next row into the table's values: 1 when a row was read, 0 at the
// end of the table (and on every later call).
int jetNextRow(JetTable* table);
// The current row's text of a column, or NULL (a null value, a type that has
// no text, an index out of range). Valid until the next jetNextRow or
// jetCloseTable.
const char* jetValue(const JetTable* table, int column);

// 4 for an open database; -1 for NULL.
int jetDatabaseVersion(const JetDatabase* database);

// Whether stepping stopped because the table asked for more work than any
// real table needs (JetReadBudget); such a table is too large or damaged and
// its rows must not be taken as complete.
bool jetTableOverBudget(const JetTable* table);

// What one open table may cost before its stepping stops: values rendered and
// bytes of text gathered (memo chains count a little for every row they
// visit, so a chain that loops without text still runs out).
struct JetReadBudget {
    static constexpr std::int64_t maxCells = 50'000'000;
    static constexpr std::int64_t maxTextBytes = 256LL * 1024 * 1024;
};

struct JetDatabaseCloser {
    void operator()(JetDatabase* database) const { jetCloseDatabase(database); }
};
struct JetTableCloser {
    void operator()(JetTable* table) const { jetCloseTable(table); }
};
using JetDatabaseHandle = std::unique_ptr<JetDatabase, JetDatabaseCloser>;
using JetTableHandle = std::unique_ptr<JetTable, JetTableCloser>;

} // namespace qvl
