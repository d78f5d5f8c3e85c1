#pragma once

// Importing a whole TEAM MANAGER database into a team database: the run, and
// the keys and small tests it matches incoming rows against the database by,
// so that a file imported twice adds nothing the second time.
//
// The run is a function of an open reader, the file's recognised tables, the
// options and a database it changes in place. It touches no QObject and no
// store, so it runs on a worker thread over a copy of the open database.

#include "formats/teammanager/mdb_reader.h"
#include "formats/teammanager/tm_database_importer.h"
#include "model/team_database.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

struct TMImport {
    using Options = TMDatabaseImporter::Options;
    using Summary = TMDatabaseImporter::Summary;

    // One split row of a swim: its index, its cumulative time in seconds and
    // its stroke rate.
    struct SplitRow {
        qint64 index = 0;
        double time = 0;
        double rate = 0;
        bool operator==(const SplitRow&) const = default;
    };

    // Imports everything the options ask for from the tables `tables` names
    // (canonical upper-case name -> name in the file) into `db`. Throws
    // nothing: whatever goes wrong ends the run with a note.
    static Summary run(MDBReader& reader, const QMap<QString, QString>& tables, const QStringList& standardTables,
                       const Options& options, TeamDatabase& db) noexcept;

    // --- Keys and lookups ----------------------------------------------------

    // The swim's duplicate key, with the gender, ages and event number of a
    // relay, and the leg type and event number of a leg swim.
    static QString resultKey(const SwimResult& swim);
    // MEET|MTEVENT|F_P (upper case)|TEAM of a RESULT row: ties a relay's
    // result row to its leg rows.
    static QString relayRowKey(const QStringList& row, const QHash<QString, qsizetype>& index);
    // The four leg times of a relay from its cumulative splits; none when the
    // distance or the splits do not give every leg.
    static std::optional<std::vector<double>> relayLegTimes(const QList<SplitRow>& splits, qint64 distance,
                                                            Course course, double finalTime);
    // Upper-cased team code -> id; the first team with a code wins.
    static QHash<QString, QUuid> teamCodeIndex(const QList<Team>& teams);
    // The first of `names` equal to `name` ignoring case, spelled as listed.
    static std::optional<QString> matchTableName(const QStringList& names, const QString& name);
    // "Day stamp|title" of each journal entry or workout.
    static QStringList dayTitleKeys(const QList<JournalEntry>& journal);
    static QStringList dayTitleKeys(const QList<Workout>& workouts);
    // "Athlete id|day stamp" of each attendance record.
    static QStringList attendanceKeys(const QList<AttendanceRecord>& records);
    static QString dayTitleKey(const QDateTime& date, const QString& title);
};

} // namespace qvl
