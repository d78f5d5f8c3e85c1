/*
 * Tests queue tables with add, which returns the object so that calls chain, and then call import.
 * That writes the queued texts as Jet bytes, opens them with MDBReader, lets TMSchemaGuess map the
 * tables and runs TMImport into db. Tables and db both stay, so a table added between two imports
 * joins the earlier ones.
 */
#pragma once

// A TEAM MANAGER database built table by table from texts, imported into a
// database the test keeps, so a second import sees what the first one left.

#include "formats/teammanager/mdb_reader.h"
#include "formats/teammanager/tm_schema_guess.h"
#include "io/tm_import_run.h"
#include "support/jet_file_writer.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <utility>

namespace qvl::test {

struct TmTables {
    struct Table {
        QString name;
        QStringList columns;
        QList<QStringList> rows;
    };
    QList<Table> tables;
    TeamDatabase db;

    TmTables& add(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
    {
        tables.append({name, columns, rows});
        return *this;
    }

    QByteArray bytes() const
    {
        JetFileWriter w;
        for (const Table& table : tables) {
            QList<JetFileWriter::Column> columns;
            for (const QString& name : table.columns)
                columns.append(JetFileWriter::Column{name, JetFileWriter::Text, {}, {}, {}, {}});
            const int id = w.addTable(table.name, columns);
            for (const QStringList& row : table.rows) {
                QList<JetFileWriter::Cell> cells;
                // A null QString becomes a null cell, while an empty but non-null one is written
                // as text, so QString() and "" differ here.
                for (const QString& text : row)
                    cells.append(text.isNull() ? JetFileWriter::null() : JetFileWriter::text(text));
                w.addRow(id, cells);
            }
        }
        return w.build();
    }

    TMImport::Summary import(const TMImport::Options& options = {})
    {
        QByteArray data = bytes();
        std::unique_ptr<MDBReader> reader = MDBReader::openStream(memoryStream(data));
        // Bytes the reader cannot open give a default Summary and leave db untouched.
        if (!reader)
            return {};
        const TMSchemaGuess guess(*reader);
        return TMImport::run(*reader, guess.tables, guess.standardTables, options, db);
    }
};

} // namespace qvl::test
