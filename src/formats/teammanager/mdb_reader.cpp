/*
 * Reads whole Jet tables into memory and hands them out as Qt texts. MDBReader owns the open
 * database, while each call that needs a table opens its own handle and closes it on return.
 * readTable steps through the rows, applies the filter and packs the cells into MDBRows, which
 * turns them back into strings only when a row is asked for. The reader carries state from one
 * read to the next: the bytes already spent on the file and the names of refused tables.
 */
#include "formats/teammanager/mdb_reader.h"

#include "model/text_fields.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qvl {

// A cell starts where the one before it ends, also across rows. With three columns and ends 2, 2,
// 5, row 0 holds bytes 0-1, an empty cell and bytes 2-4, and row 1 starts at 5. The row must be in
// range.
QStringList MDBRows::operator[](qsizetype row) const
{
    QStringList cells;
    const std::size_t first = std::size_t(row * m_columns);
    std::uint32_t from = first == 0 ? 0 : m_ends[first - 1];
    for (qsizetype i = 0; i < m_columns; ++i) {
        const std::uint32_t to = m_ends[first + std::size_t(i)];
        cells.append(to == from ? QString() : QString::fromUtf8(m_text.data() + from, qsizetype(to - from)));
        from = to;
    }
    return cells;
}

// Rows are found by multiplication, so each needs exactly m_columns calls, with nullptr for a null
// cell. Offsets have 32 bits; the table budget in readTable keeps the text far below that limit.
void MDBRows::appendCell(const char* utf8)
{
    if (utf8)
        m_text.append(utf8);
    m_ends.push_back(std::uint32_t(m_text.size()));
}

MDBTable::MDBTable(QString tableName, QStringList tableColumns, MDBRows tableRows)
    : name(std::move(tableName)), columns(std::move(tableColumns)), rows(std::move(tableRows))
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString key = columns[i].toLower();
        // QHash::insert would replace an earlier entry, so this test is what lets the first of two
        // like-named columns win.
        if (!index.contains(key))
            index.insert(key, i);
    }
}

namespace {

MDBRows packedRows(qsizetype columnCount, const QList<QStringList>& rows)
{
    MDBRows packed(columnCount);
    for (const QStringList& row : rows) {
        // The temporary UTF-8 array lives until the end of the full expression, and appendCell has
        // copied its bytes by then.
        for (qsizetype i = 0; i < columnCount; ++i)
            packed.appendCell(i < row.size() ? row[i].toUtf8().constData() : nullptr);
        packed.endRow();
    }
    return packed;
}

} // namespace

// tableColumns is copied, not moved, because the other argument reads its size and the order in
// which arguments are evaluated isn't fixed.
MDBTable::MDBTable(QString tableName, QStringList tableColumns, const QList<QStringList>& tableRows)
    : MDBTable(std::move(tableName), tableColumns, packedRows(tableColumns.size(), tableRows))
{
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
    // The constructor is private, so std::make_unique can't reach it.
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
    // Rows are kept compactly, within what one table and the whole file may
    // take: a damaged file may declare thousands of columns over tens of
    // thousands of rows.
    MDBRows rows(columnCount);
    // The smaller allowance applies: after 480 MiB read from the file, the next table may take 32
    // MiB, not 96.
    const qsizetype tableBudget = std::min(maxTableBytes, maxFileBytes - bytesRead_);
    bool overBudget = false;
    qsizetype kept = 0;
    // The limit is tested first, so no row is fetched just to be thrown away. Rows the filter
    // drops don't count towards it.
    while (kept < limit && jetNextRow(t.get())) {
        if (filterIndex >= 0) {
            const char* raw = jetValue(t.get(), filterIndex);
            // Trimming serves the comparison only; the stored cell keeps its spaces. A null reads
            // as the empty text and matches if the set holds one. The comparison is
            // case-sensitive, unlike that of the column name.
            const QString key = trimmedSpacesAndTabs(raw ? QString::fromUtf8(raw) : QString());
            if (!filter.contains(key))
                continue;
        }
        for (int i = 0; i < columnCount; ++i)
            rows.appendCell(jetValue(t.get(), i));
        rows.endRow();
        ++kept;
        if (rows.byteSize() > tableBudget) {
            overBudget = true;
            break;
        }
    }
    // jetNextRow returns 0 both at the end of the table and when its budget runs out, so the cause
    // has to be asked for after the loop. A partial table is refused whole rather than returned as
    // if complete.
    if (overBudget || jetTableOverBudget(t.get())) {
        tooLarge_.insert(table.toUpper());
        return std::nullopt;
    }
    // Only successful reads are counted. The amount isn't given back when the caller drops the
    // table, and reading a table twice counts twice.
    bytesRead_ += rows.byteSize();
    return MDBTable(table, names, std::move(rows));
}

bool MDBReader::tooLarge(const QString& table) const { return tooLarge_.contains(table.toUpper()); }

} // namespace qvl
