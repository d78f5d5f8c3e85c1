/*
 * Drives a whole import: TMImport::run guards the call and Run::run performs the steps in a fixed
 * order. setup prepares the date filter, the selected meets and the position indexes; the steps
 * then go from codes, teams and athletes to meets and events, on to results and entries, and last
 * to standards, records and training data. Steps such as importAttendance resolve the file's
 * numbers through maps kept on the run, so the order matters. An exception makes TMImport::run put
 * the earlier copy of the database back.
 */
#include "io/tm_import_run.h"
#include "io/tm_import/tm_import_steps.h"

#include "formats/teammanager/tm_schema_guess.h"

#include <QSet>

#include <exception>
#include <new>

namespace qvl {

namespace tm_import {

TMI::Summary Run::run()
{
    setup();
    if (options_.importCodes)
        importCodes();
    // Taken before importTeams, so at this point the index does not yet cover the teams that step
    // adds.
    teamCodes_ = TMImport::teamCodeIndex(db_.teams);
    importTeams();
    importCoaches();
    if (options_.importAthletes)
        importAthletes();
    // The loaded rows are discarded: the call only asks whether MEET can be read. If not, sessions
    // and events are skipped along with the meets.
    if (options_.importMeets && load("MEET")) {
        importMeets();
        importSessions();
        importEvents(QStringLiteral("MTEVENTE"), EventKind::entry, entryEvents_);
        importEvents(QStringLiteral("MTEVENT"), EventKind::result, resultEvents_);
        if (placeholders_ > 0) {
            addNote(QString::number(placeholders_) + QStringLiteral(" blank \"Event 0\" placeholder")
                    + (placeholders_ == 1 ? QString() : QStringLiteral("s"))
                    + QStringLiteral(" (TEAM MANAGER keeps one per meet; nothing is entered in them) left out."));
        }
    }
    buildEventLookup();
    importRelayTable();
    if (options_.importMeets && options_.importResults) {
        // RESULT is loaded once and handed on. Splits are read only when it is there, and before
        // the results; leg rows follow the results.
        if (std::optional<Rows> results = load("RESULT")) {
            importSplits();
            importResults(*results);
            importLegRows();
        }
    }
    if (options_.importMeets && options_.importEntries)
        importEntries();
    if (options_.importStandards)
        importStandards();
    if (options_.importRecords)
        importRecords();
    // The codes option also governs the training data and preferences. Attendance needs the
    // athletes option as well, as its rows are resolved through athleteMap_.
    if (options_.importCodes) {
        importJournal();
        importWorkouts();
        if (options_.importAthletes)
            importAttendance();
        importFavorites();
        importCustomAgeGroups();
        importPreferences();
    }
    close();
    return importer_.summary;
}

std::optional<Rows> Run::load(const char* name)
{
    std::optional<MDBTable> table = importer_.loadTable(QString::fromLatin1(name));
    if (!table)
        return std::nullopt;
    return Rows{std::move(*table)};
}

// Goes in two hops, from the file's meet number to an ID and from the ID to an index in db_.meets.
// Nothing is returned when either hop fails. The indexes hold only while meets already in the list
// keep their places.
std::optional<qsizetype> Run::meetPosition(const QString& number) const
{
    const std::optional<QUuid> id = lookup(meetMap_, number);
    if (!id)
        return std::nullopt;
    const auto found = meetPositions_.constFind(*id);
    if (found == meetPositions_.constEnd())
        return std::nullopt;
    return *found;
}

void Run::setup()
{
    importer_.summary = {};
    dateTest_ = TMI::meetDateFilter(options_);
    if (options_.hasDateRange()) {
        const TMI::DateTest passes = TMI::meetDateFilter(options_);
        // MEET is read straight from the reader here, while the selection of meets is still being
        // worked out. When the table is absent or unreadable, this block leaves
        // selectedMeetNumbers alone.
        const auto name = tables().constFind(QStringLiteral("MEET"));
        if (name != tables().constEnd()) {
            if (std::optional<MDBTable> meets = importer_reader().readTable(*name)) {
                QSet<QString> selection;
                for (const QStringList& row : meets->rows) {
                    const std::optional<QDateTime> start
                        = TMI::dateValue(TMI::value(row, {QStringLiteral("Start")}, meets->index));
                    // A meet without a readable start date is not selected, yet still counts in
                    // the total: 10 rows with 3 in range give "3 of 10".
                    if (!start || !passes(*start))
                        continue;
                    selection.insert(TMI::value(row, {QStringLiteral("Meet")}, meets->index));
                }
                importer_.selectedMeetNumbers = selection;
                addNote(QStringLiteral("Date range: %1 of %2 meets are inside it.")
                            .arg(selection.size())
                            .arg(meets->rows.size()));
            } else if (importer_reader().tooLarge(*name)) {
                addNote(QStringLiteral("Table %1 was left out: it is too large or damaged.").arg(*name));
            }
        }
    }
    noteRefusedTables();
    // Names the column holding the meet number in each table, as the spelling differs between
    // them. It is set ahead of the load() calls below.
    importer_.meetColumnByTable = {
        {QStringLiteral("MEET"), QStringLiteral("Meet")},       {QStringLiteral("SESSIONS"), QStringLiteral("MEETID")},
        {QStringLiteral("MTEVENTE"), QStringLiteral("Meet")},   {QStringLiteral("MTEVENT"), QStringLiteral("Meet")},
        {QStringLiteral("RESULT"), QStringLiteral("MEET")},     {QStringLiteral("RELAY"), QStringLiteral("MEET")},
        {QStringLiteral("ENTRY"), QStringLiteral("Meet")},      {QStringLiteral("PREENTER"), QStringLiteral("THEMEET")},
    };
    // Collects the athletes named by results, relays and entries. Rows marked R in RESULT and
    // ENTRY are passed over; relay swimmers come from the ATH(1) to ATH(8) columns of RELAY
    // instead.
    if (options_.onlyAthletesInRange && importer_.selectedMeetNumbers) {
        QSet<QString> inRange;
        if (std::optional<Rows> results = load("RESULT")) {
            for (const QStringList& row : results->table.rows) {
                if (results->at(row, "I_R").toUpper() != u"R")
                    inRange.insert(results->at(row, "ATHLETE"));
            }
        }
        if (std::optional<Rows> relays = load("RELAY")) {
            for (const QStringList& row : relays->table.rows) {
                for (int leg = 1; leg <= 8; ++leg)
                    inRange.insert(relays->at(row, QStringLiteral("ATH(%1)").arg(leg)));
            }
        }
        if (std::optional<Rows> entries = load("ENTRY")) {
            for (const QStringList& row : entries->table.rows) {
                if (entries->at(row, "I_R").toUpper() != u"R")
                    inRange.insert(entries->at(row, "Athlete"));
            }
        }
        // A blank or 0 names no athlete, so neither may stay in the set.
        inRange.remove(QString());
        inRange.remove(QStringLiteral("0"));
        athletesInRange_ = inRange;
    }
    // When the list holds an ID twice, the first athlete keeps the position; meets below follow
    // the same rule.
    for (qsizetype i = 0; i < db_.athletes.size(); ++i) {
        if (!athletePositions_.contains(db_.athletes.at(i).id))
            athletePositions_.insert(db_.athletes.at(i).id, i);
    }
    for (qsizetype i = 0; i < db_.meets.size(); ++i) {
        if (!meetPositions_.contains(db_.meets.at(i).id))
            meetPositions_.insert(db_.meets.at(i).id, i);
    }
}

// A known table the schema check left out because the reader refused it
// would otherwise vanish without a word.
void Run::noteRefusedTables()
{
    QSet<QString> known;
    for (const auto& entry : TMSchemaGuess::knownTables())
        known.insert(entry.first);
    for (const QString& name : reader_->tableNames()) {
        const QString canonical = name.toUpper();
        if (!known.contains(canonical) || tables().contains(canonical) || tooLargeNoted_.contains(name))
            continue;
        // tooLarge is asked only after a failed read, so a table that fails for another reason
        // gets no note.
        if (!reader_->readTable(name) && reader_->tooLarge(name)) {
            tooLargeNoted_.insert(name);
            addNote(QStringLiteral("Table %1 was left out: it is too large or damaged.").arg(name));
        }
    }
}

void Run::close()
{
    const TMI::Summary& s = summary();
    if (s.athletes == 0 && s.meets == 0 && s.results == 0 && options_.mergeExisting) {
        addNote(QStringLiteral("Everything in this file already existed in the database (matched by "
                               "registration ID / name and meet name + date)."));
    }
    // A database that still has no name takes that of its first team.
    if (db_.name.isEmpty() && !db_.teams.isEmpty())
        db_.name = db_.teams.front().name;
}

} // namespace tm_import

TMImport::Summary TMImport::run(MDBReader& reader, const QMap<QString, QString>& tables,
                                const QStringList& standardTables, const Options& options, TeamDatabase& db) noexcept
{
    // A run that stops part-way gives the database back as it came (the
    // copy costs little: the lists are shared until changed), so a caller
    // never applies half an import.
    const TeamDatabase before = db;
    // Restores the copy and returns a fresh summary, so counts gathered before the failure are not
    // reported.
    auto failed = [&](const QString& note) {
        db = before;
        Summary summary;
        summary.notes.append(note);
        summary.stopped = true;
        return summary;
    };
    // bad_alloc derives from std::exception, so its handler has to come first to give its own
    // message. The Run object is already destroyed when a handler restores the database.
    try {
        tm_import::Run run(reader, tables, standardTables, options, db);
        return run.run();
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("The import stopped: the file needs more memory than is available. Nothing was imported."));
    } catch (const std::exception& error) {
        return failed(QStringLiteral("The import stopped: %1. Nothing was imported.").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        return failed(QStringLiteral("The import stopped on an unexpected error. Nothing was imported."));
    }
}

} // namespace qvl
