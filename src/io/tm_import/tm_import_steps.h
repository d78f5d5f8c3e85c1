#pragma once

// The steps of one TEAM MANAGER import, shared by the files that import one
// family of tables each. Nothing outside the run uses this header.

#include "io/tm_import_run.h"

#include "model/dates.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <initializer_list>
#include <optional>
#include <vector>

namespace qvl::tm_import {

using TMI = TMDatabaseImporter;

inline QString plural(qint64 count, const char* word)
{
    return QString::number(count) + u' ' + QString::fromLatin1(word) + (count == 1 ? QString() : QStringLiteral("s"));
}

inline double decimalValue(const QString& text) { return TMI::readNumber(text).value_or(0); }

// A table as the steps read it: rows and a field accessor by column name.
struct Rows {
    MDBTable table;
    QString at(const QStringList& row, const char* name) const
    {
        return TMI::value(row, {QString::fromLatin1(name)}, table.index);
    }
    QString at(const QStringList& row, const QString& name) const { return TMI::value(row, {name}, table.index); }
    QString first(const QStringList& row, std::initializer_list<const char*> names) const
    {
        QStringList aliases;
        for (const char* name : names)
            aliases.append(QString::fromLatin1(name));
        return TMI::value(row, aliases, table.index);
    }
    bool has(const char* name) const { return table.index.contains(QString::fromLatin1(name).toLower()); }
};

inline Course courseOf(const QString& text, const Meet& meet)
{
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty())
        return meet.course();
    return courseFromCode(code.left(1));
}

inline std::optional<QUuid> lookup(const QHash<QString, QUuid>& map, const QString& key)
{
    const auto found = map.constFind(key);
    if (found == map.constEnd())
        return std::nullopt;
    return *found;
}

// One import over one database: the steps share the lookups the earlier
// steps built (teams, athletes, meets and events by their numbers in the file).
class Run {
public:
    Run(MDBReader& reader, const QMap<QString, QString>& tables, const QStringList& standardTables,
        const TMI::Options& options, TeamDatabase& db)
        : importer_(reader, tables), reader_(&reader), tablesCopy_(tables), standardTables_(standardTables),
          options_(options), db_(db)
    {
    }

    TMI::Summary run();

private:
    TMI::Summary& summary() { return importer_.summary; }
    void addNote(const QString& note) { importer_.summary.notes.append(note); }
    std::optional<Rows> load(const char* name);
    std::optional<qsizetype> meetPosition(const QString& number) const;

    // --- Setup ---------------------------------------------------------------

    void setup();

    // A known table the schema check left out because the reader refused it
    // would otherwise vanish without a word.
    void noteRefusedTables();

    const QMap<QString, QString>& tables() const { return tablesCopy_; }
    MDBReader& importer_reader() { return *reader_; }

    // --- Codes, teams and coaches ---------------------------------------------

    void importCodes();
    static std::optional<TeamType> teamTypeFrom(const QString& text);
    static std::optional<RegistrationType> registrationFrom(const QString& text);
    void importTeams();
    void importCoaches();

    // --- Athletes ------------------------------------------------------------

    void importAthletes();
    static QString mailingName(const Rows& info, const QStringList& row, const char* mailTo, const char* first1,
                               const char* first2, const char* last);
    static void applyInfo(const Rows& info, const QStringList& row, Athlete& athlete, QStringList& prompts);
    static void applyRecruiting(const Rows& recruit, const QStringList& row, Athlete& athlete);

    // --- Meets, sessions and events -------------------------------------------

    static QString courseModeFrom(const QString& text);
    void importMeets();
    void importSessions();
    void importEvents(const QString& tableName, EventKind kind, QHash<QString, QUuid>& eventMap);
    void buildEventLookup();

    // The event a RESULT or ENTRY row names, when it belongs to the row's meet.
    std::optional<MeetEvent> eventFor(const QString& number, const QUuid& meetID) const;

    // --- Relays and splits -----------------------------------------------------

    void importRelayTable();
    void importSplits();
    QList<TMImport::SplitRow> sortedSplits(const QString& number) const;
    static std::vector<double> cumulativeSplits(const QList<TMImport::SplitRow>& list, double finalTime);

    // --- Results ---------------------------------------------------------------

    SwimResult newSwim(const Meet& meet) const;
    void addResultKey(const QString& key, qsizetype position) { resultKeys_.insert(key, position); }
    void importResults(const Rows& results);

    // --- Relay leg rows --------------------------------------------------------

    bool firstLegIs(qsizetype position, const QUuid& athlete) const;
    void importLegRows();

    // --- Entries, standards, records and training ------------------------------

    static QString idText(const std::optional<QUuid>& id);
    void importEntries();
    static double cutValue(const QString& text, bool diving);
    static qint64 highAgeOf(const QString& text);
    void importStandards();
    void importRecords();
    bool outsideRange(const QDateTime& date) const;
    void importJournal();
    void importWorkouts();
    void importAttendance();

    // --- Favourites, custom age groups, options and the close ------------------

    void importFavorites();
    void importCustomAgeGroups();
    void importPreferences();
    void close();

    TMI importer_;
    MDBReader* reader_ = nullptr;
    QMap<QString, QString> tablesCopy_;
    QStringList standardTables_;
    TMI::Options options_;
    TeamDatabase& db_;

    std::optional<QSet<QString>> athletesInRange_;
    QHash<QUuid, qsizetype> athletePositions_;
    QHash<QUuid, qsizetype> meetPositions_;
    QHash<QString, QUuid> teamMap_;
    QHash<QString, QUuid> teamCodes_;
    QHash<QString, QUuid> athleteMap_;
    QHash<QString, QUuid> meetMap_;
    QHash<QString, QUuid> entryEvents_;
    QHash<QString, QUuid> resultEvents_;
    QHash<QUuid, QUuid> eventMeets_;
    QHash<QUuid, MeetEvent> eventLookup_;
    qint64 placeholders_ = 0;
    TMI::DateTest dateTest_;
    QDateTime importTime_ = nowWholeSeconds();
    QSet<QString> tooLargeNoted_;

    QHash<QString, TMI::TMRelay> relayMap_;
    QHash<QString, QList<TMImport::SplitRow>> splitLists_;
    QHash<QString, qsizetype> resultKeys_;
    QList<QStringList> legRows_;
    QHash<QString, qsizetype> relayPositions_;
    QMap<qsizetype, QString> relayNumbers_;
    QHash<QString, QList<qsizetype>> relayGroups_;
    QHash<QString, qsizetype> resultRowsIndex_;
};

} // namespace qvl::tm_import
