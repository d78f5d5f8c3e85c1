/*
 * Gives the import its groundwork: hashes for the keys that results are gathered by, the meet-date
 * test, and access to tables and their fields. countMeets counts with the same test that
 * meetDateFilter builds, so a count agrees with the filter. loadTable turns a canonical name into
 * the file's own and, once selectedMeetNumbers is set, reads tables listed in meetColumnByTable
 * filtered and through tableCache. The cache is keyed by table name alone, so the selection must
 * be settled before the first filtered load. Callers then pick fields out of the rows with value.
 */
#include "formats/teammanager/tm_database_importer.h"

#include "model/dates.h"
#include "model/text_fields.h"

#include <QHashFunctions>

namespace qvl {

namespace {

template <typename T>
size_t hashOptional(size_t seed, const std::optional<T>& value)
{
    // Whether a value is present is hashed first, so an empty optional and one holding a default
    // value feed different input to the hash.
    seed = qHashMulti(seed, value.has_value() ? 1 : 0);
    if (value)
        seed = qHashMulti(seed, *value);
    return seed;
}

} // namespace

size_t qHash(const TMDatabaseImporter::IndKey& key, size_t seed)
{
    seed = qHashMulti(seed, key.meet);
    seed = hashOptional(seed, key.event);
    return qHashMulti(seed, key.athlete);
}

size_t qHash(const TMDatabaseImporter::RelKey& key, size_t seed)
{
    // Covers the same four fields that operator== compares; a field added to one has to be
    // considered in the other, as equal keys must hash equally.
    seed = qHashMulti(seed, key.meet);
    seed = hashOptional(seed, key.event);
    seed = hashOptional(seed, key.team);
    return qHashMulti(seed, key.letter);
}

TMDatabaseImporter::DateTest TMDatabaseImporter::meetDateFilter(const Options& options)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    std::optional<QDateTime> lower;
    std::optional<QDateTime> upper;
    if (options.meetsFrom)
        lower = calendar.startOfDay(*options.meetsFrom);
    if (options.meetsTo) {
        // The next local midnight, also on a day that daylight saving makes
        // shorter or longer than 24 hours.
        const QDate day = calendar.day(*options.meetsTo);
        // For a meetsTo on 3 March the bound is 4 March 00:00, so 3 March 23:59 passes and 4 March
        // 00:00 does not. An invalid day leaves this end open.
        if (day.isValid())
            upper = day.addDays(1).startOfDay(Qt::LocalTime);
    }
    // The bounds are captured by value, so the test may outlive the options.
    return [lower, upper](const QDateTime& date) {
        return (!lower || date >= *lower) && (!upper || date < *upper);
    };
}

qsizetype TMDatabaseImporter::countMeets(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to,
                                         const QList<QDateTime>& dates)
{
    Options options;
    options.meetsFrom = from;
    options.meetsTo = to;
    const DateTest test = meetDateFilter(options);
    qsizetype count = 0;
    for (const QDateTime& date : dates) {
        if (test(date))
            ++count;
    }
    return count;
}

TMDatabaseImporter::TMDatabaseImporter(MDBReader& reader, QMap<QString, QString> tables)
    : meetColumnByTable{{QStringLiteral("MEET"), QStringLiteral("Meet")},
                        {QStringLiteral("SESSIONS"), QStringLiteral("MEETID")},
                        {QStringLiteral("MTEVENTE"), QStringLiteral("Meet")},
                        {QStringLiteral("MTEVENT"), QStringLiteral("Meet")},
                        {QStringLiteral("RESULT"), QStringLiteral("MEET")},
                        {QStringLiteral("RELAY"), QStringLiteral("MEET")},
                        {QStringLiteral("ENTRY"), QStringLiteral("Meet")},
                        {QStringLiteral("PREENTER"), QStringLiteral("THEMEET")}},
      reader_(&reader), tables_(std::move(tables))
{
}

std::optional<MDBTable> TMDatabaseImporter::loadTable(const QString& canonicalName)
{
    const auto name = tables_.constFind(canonicalName);
    if (name == tables_.constEnd())
        return std::nullopt;
    std::optional<MDBTable> table;
    const auto column = meetColumnByTable.constFind(canonicalName);
    // Without a selection, or for a table that names no meet, the whole table is read again on
    // each call and nothing is cached.
    if (selectedMeetNumbers && column != meetColumnByTable.constEnd()) {
        const auto cached = tableCache.find(canonicalName);
        if (cached != tableCache.end())
            return cached->second;
        table = reader_->readTable(*name, MDBReader::defaultRowLimit, *column, *selectedMeetNumbers);
        // A failed read is not cached, so the next call tries again.
        if (table)
            tableCache.emplace(canonicalName, *table);
    } else {
        table = reader_->readTable(*name);
    }
    // The set limits this to one note per table, however often it is asked for.
    if (!table && reader_->tooLarge(*name) && !reportedTooLarge_.contains(canonicalName)) {
        reportedTooLarge_.insert(canonicalName);
        summary.notes.append(QStringLiteral("Table %1 was left out: it is too large or damaged.").arg(*name));
    }
    return table;
}

QString TMDatabaseImporter::value(const QStringList& row, const QStringList& aliases,
                                  const QHash<QString, qsizetype>& index)
{
    for (const QString& alias : aliases) {
        const auto found = index.constFind(alias.toLower());
        if (found == index.constEnd())
            continue;
        // The first alias the table has decides, even when the row is too short or the field is
        // empty; later aliases are not tried.
        if (*found < 0 || *found >= row.size())
            return {};
        const QString& text = row.at(*found);
        if (text.isEmpty())
            return text;
        auto edge = [](QChar c) { return c == u' ' || c == u'\t'; };
        if (edge(text.front()) || edge(text.back()))
            return trimmedSpacesAndTabs(text);
        return text;
    }
    return {};
}

} // namespace qvl
