#include "formats/teammanager/mdb_reader.h"

#include "model/text_fields.h"

#include <QFile>

#include <cstdint>
#include <string>
#include <vector>

namespace qvl {

MDBTable::MDBTable(QString tableName, QStringList tableColumns, QList<QStringList> tableRows)
    : name(std::move(tableName)), columns(std::move(tableColumns)), rows(std::move(tableRows))
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString key = columns[i].toLower();
        if (!index.contains(key))
            index.insert(key, i);
    }
}

QStringList jetColumnNames(const JetTable* table)
{
    QStringList names;
    const int count = jetColumnCount(table);
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char* name = jetColumnAt(table, i);
        names.append(name ? QString::fromUtf8(name) : QStringLiteral("col%1").arg(i));
    }
    return names;
}

MDBReader::MDBReader(JetDatabase* handle, QString path) : handle_(handle), path_(std::move(path)) {}

std::unique_ptr<MDBReader> MDBReader::open(const QString& path)
{
    JetDatabase* db = jetOpenDatabase(QFile::encodeName(path).constData());
    if (!db)
        return nullptr;
    return std::unique_ptr<MDBReader>(new MDBReader(db, path));
}

std::unique_ptr<MDBReader> MDBReader::openStream(std::FILE* stream, const QString& path)
{
    JetDatabase* db = jetOpenDatabaseStream(stream);
    if (!db)
        return nullptr;
    return std::unique_ptr<MDBReader>(new MDBReader(db, path));
}

QStringList MDBReader::tableNames() const
{
    QStringList names;
    const int count = jetTableCount(handle_.get());
    for (int i = 0; i < count; ++i) {
        if (const char* name = jetTableAt(handle_.get(), i))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

std::optional<QStringList> MDBReader::columns(const QString& table) const
{
    JetTableHandle t(jetOpenTable(handle_.get(), table.toUtf8().constData()));
    if (!t)
        return std::nullopt;
    return jetColumnNames(t.get());
}

std::optional<MDBTable> MDBReader::readTable(const QString& table, qsizetype limit,
                                             const std::optional<QString>& filterColumn, const QSet<QString>& filter)
{
    JetTableHandle t(jetOpenTable(handle_.get(), table.toUtf8().constData()));
    if (!t)
        return std::nullopt;
    const QStringList names = jetColumnNames(t.get());
    int filterIndex = -1;
    if (filterColumn) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(*filterColumn, Qt::CaseInsensitive) == 0) {
                filterIndex = int(i);
                break;
            }
        }
    }
    const int columnCount = int(names.size());
    // Kept rows are gathered compactly first: a damaged file may declare
    // thousands of columns, and only a table within the reader's budget is
    // turned into texts.
    std::string text;
    // The reader's text budget keeps the text far below 4 GB.
    std::vector<std::uint32_t> ends;
    qsizetype kept = 0;
    while (kept < limit && jetNextRow(t.get())) {
        if (filterIndex >= 0) {
            const char* raw = jetValue(t.get(), filterIndex);
            const QString key = trimmedSpacesAndTabs(raw ? QString::fromUtf8(raw) : QString());
            if (!filter.contains(key))
                continue;
        }
        for (int i = 0; i < columnCount; ++i) {
            if (const char* raw = jetValue(t.get(), i))
                text.append(raw);
            ends.push_back(std::uint32_t(text.size()));
        }
        ++kept;
    }
    if (jetTableOverBudget(t.get())) {
        tooLarge_.insert(table.toUpper());
        return std::nullopt;
    }
    QList<QStringList> rows;
    rows.reserve(kept);
    std::size_t cell = 0;
    std::uint32_t from = 0;
    for (qsizetype r = 0; r < kept; ++r) {
        QStringList row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i, ++cell) {
            row.append(QString::fromUtf8(text.data() + from, qsizetype(ends[cell] - from)));
            from = ends[cell];
        }
        rows.append(std::move(row));
    }
    return MDBTable(table, names, std::move(rows));
}

bool MDBReader::tooLarge(const QString& table) const { return tooLarge_.contains(table.toUpper()); }

} // namespace qvl
