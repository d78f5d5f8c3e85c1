/*
 * Surveys an opened database once, in the constructor, and leaves the findings in public fields.
 * Known tables are matched by name regardless of letter case, and one is accepted only when its
 * columns and rows can be read. The accepted MEET and STDNAME tables are then read in full for
 * meet dates and for the names of further tables holding standards. Tables not yet summarized
 * follow, and the closing check relies on the map filled by the first pass.
 */
#include "formats/teammanager/tm_schema_guess.h"

#include "formats/teammanager/tm_database_importer.h"

#include <QHash>

#include <algorithm>

namespace qvl {

namespace {

// Steps every row of the table; none when it can't be opened or asks for more
// than any real table needs.
std::optional<qint64> countRows(MDBReader& reader, const QString& table)
{
    // The handle type owns the opened table, so each return below releases it.
    JetTableHandle t(jetOpenTable(reader.handle(), table.toUtf8().constData()));
    if (!t)
        return std::nullopt;
    qint64 rows = 0;
    while (jetNextRow(t.get()))
        ++rows;
    // Asked after the loop, because a table over its budget has no count to rely on; none is
    // returned rather than a partial number.
    if (jetTableOverBudget(t.get()))
        return std::nullopt;
    return rows;
}

} // namespace

const QList<std::pair<QString, QString>>& TMSchemaGuess::knownTables()
{
    // Keys must be upper case, since they are looked up among upper-cased file names and serve as
    // the canonical names in tables and rowCounts. The order here is also the order of the notes
    // and of the first summaries.
    static const QList<std::pair<QString, QString>> tables{
        {QStringLiteral("TEAM"), QStringLiteral("Teams")},
        {QStringLiteral("COACHES"), QStringLiteral("Coaches")},
        {QStringLiteral("ATHLETE"), QStringLiteral("Athletes")},
        {QStringLiteral("ATHINFO"), QStringLiteral("Athlete contacts & medical")},
        {QStringLiteral("ATHRECR"), QStringLiteral("Recruiting")},
        {QStringLiteral("CODE"), QStringLiteral("Codes")},
        {QStringLiteral("MEET"), QStringLiteral("Meets")},
        {QStringLiteral("SESSIONS"), QStringLiteral("Sessions")},
        {QStringLiteral("MTEVENTE"), QStringLiteral("Entry events")},
        {QStringLiteral("MTEVENT"), QStringLiteral("Result events")},
        {QStringLiteral("ENTRY"), QStringLiteral("Entries")},
        {QStringLiteral("ESPLITS"), QStringLiteral("Relay entry splits")},
        {QStringLiteral("PREENTER"), QStringLiteral("Pre-entered athletes")},
        {QStringLiteral("RESULT"), QStringLiteral("Results")},
        {QStringLiteral("RELAY"), QStringLiteral("Relays")},
        {QStringLiteral("SPLITS"), QStringLiteral("Splits")},
        {QStringLiteral("STDNAME"), QStringLiteral("Time standards")},
        {QStringLiteral("RECNAME"), QStringLiteral("Record sets")},
        {QStringLiteral("RECORDS"), QStringLiteral("Records")},
        {QStringLiteral("JOURNAL"), QStringLiteral("Journal")},
        {QStringLiteral("WKPARAM"), QStringLiteral("Workouts")},
        {QStringLiteral("WORKOUT"), QStringLiteral("Workout sets")},
        {QStringLiteral("ATTENDANCE"), QStringLiteral("Attendance")},
        {QStringLiteral("CUSTOMAGEGROUP"), QStringLiteral("Custom age groups")},
        {QStringLiteral("FAVORITES"), QStringLiteral("Favorite filters")},
        {QStringLiteral("OPTIONS"), QStringLiteral("Preferences")},
    };
    return tables;
}

TMSchemaGuess::TMSchemaGuess(MDBReader& reader)
{
    const QStringList names = reader.tableNames();
    QHash<QString, QString> byUpper;
    for (const QString& name : names) {
        const QString key = name.toUpper();
        // When two names differ only in letter case, the first one listed is kept.
        if (!byUpper.contains(key))
            byUpper.insert(key, name);
    }

    for (const auto& [canonical, description] : knownTables()) {
        const auto found = byUpper.constFind(canonical);
        if (found == byUpper.constEnd())
            continue;
        const auto columns = reader.columns(*found);
        if (!columns)
            continue;
        const auto count = countRows(reader, *found);
        if (!count)
            continue;
        // Reached only after both reads succeeded, so a name in tables always has a row count, a
        // summary and a note as well.
        tables.insert(canonical, *found);
        rowCounts.insert(canonical, *count);
        tableSummaries.append(TableSummary{*found, *count, *columns});
        notes.append(QStringLiteral("%1 → %2 (%3 rows)").arg(description, *found).arg(*count));
    }

    if (tables.contains(QStringLiteral("MEET"))) {
        if (const auto meet = reader.readTable(tables.value(QStringLiteral("MEET")))) {
            for (const QStringList& row : meet->rows) {
                // Rows with an empty or unreadable start are skipped, so meetStarts can be shorter
                // than the MEET table.
                if (auto date = TMDatabaseImporter::dateValue(
                        TMDatabaseImporter::value(row, {QStringLiteral("Start")}, meet->index)))
                    meetStarts.append(*date);
            }
        }
    }

    if (tables.contains(QStringLiteral("STDNAME"))) {
        if (const auto standards = reader.readTable(tables.value(QStringLiteral("STDNAME")))) {
            for (const QStringList& row : standards->rows) {
                // The field holds the name of another table; upper case makes it match the keys of
                // byUpper.
                const QString file =
                    TMDatabaseImporter::value(row, {QStringLiteral("StdFile")}, standards->index).toUpper();
                const auto found = byUpper.constFind(file);
                // Several standards may name the same table; it is listed and counted once.
                if (found == byUpper.constEnd() || standardTables.contains(*found))
                    continue;
                standardTables.append(*found);
                // A table that can't be counted still belongs to the standards and is shown with 0
                // events.
                const qint64 count = countRows(reader, *found).value_or(0);
                notes.append(QStringLiteral("Standards set → %1 (%2 events)").arg(*found).arg(count));
            }
        }
    }

    // The remaining tables are summarized without stepping their rows, so their 0 means not
    // counted rather than empty. This includes standards tables, whose count appears only in the
    // notes. A table whose columns can't be read is left out.
    for (const QString& name : names) {
        const bool listed = std::any_of(tableSummaries.cbegin(), tableSummaries.cend(),
                                        [&](const TableSummary& s) { return s.name == name; });
        if (listed)
            continue;
        if (const auto columns = reader.columns(name))
            tableSummaries.append(TableSummary{name, 0, *columns});
    }

    // Also applies when either table exists but could not be read above. The warning is put in
    // front so that it comes before the notes already gathered.
    if (!tables.contains(QStringLiteral("ATHLETE")) || !tables.contains(QStringLiteral("MEET")))
        notes.prepend(QStringLiteral("⚠︎ Athlete/MEET tables not found — this may not be a TEAM MANAGER database."));
}

} // namespace qvl
