/*
 * Writes a Jet database out as text, table by table, where a file that won't open ends the dump
 * with status 1, but a table that can't be read only gets a line saying so and leaves the status
 * at 0.
 */
#include "tools/jet_commands.h"

#include "formats/teammanager/mdb_reader.h"

#include <QFileInfo>
#include <QStringList>

namespace qvl::tools {

int jetDump(const QString& path, QByteArray& out, QByteArray& err, int firstRows)
{
    const std::unique_ptr<MDBReader> reader = MDBReader::open(path);
    if (!reader) {
        err += QFileInfo(path).fileName().toUtf8() + " is not a readable Jet 4 database.\n";
        return 1;
    }
    const QStringList tables = reader->tableNames();
    out += "tables: " + QByteArray::number(tables.size()) + '\n';
    for (const QString& name : tables) {
        out += '\n' + name.toUtf8() + '\n';
        const std::optional<MDBTable> table = reader->readTable(name);
        if (!table) {
            out += reader->tooLarge(name) ? "  refused: too large or damaged\n" : "  unreadable\n";
            continue;
        }
        out += "  columns (" + QByteArray::number(table->columns.size())
            + "): " + table->columns.join(QStringLiteral(", ")).toUtf8() + '\n';
        out += "  rows: " + QByteArray::number(table->rows.size()) + '\n';
        // Bounded by both counts: with firstRows 5 and a table of 3 rows it prints 3, and a
        // negative firstRows prints none.
        for (qsizetype r = 0; r < std::min<qsizetype>(firstRows, table->rows.size()); ++r)
            out += "  " + table->rows[r].join(QStringLiteral(" | ")).toUtf8() + '\n';
    }
    return 0;
}

} // namespace qvl::tools
