#pragma once

// The round trip of a results file through every way this program reads and
// writes a meet: the file imported into an empty database and again into the
// same database, then each meet of it written as HY3, SD3 and .zkx and each
// written file imported into an empty database and into the database that
// holds the meet. Each import is compared with the first, swim by swim, on
// every field the swim carries (holder, team, event with its letter, ages and
// relay stroke, round, course, day, time, outcome, exhibition mark, heat,
// lane, places, points, seed and splits).

#include "io/import_report.h"
#include "model/team_database.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace qvl::tools {

enum class MatrixSource { meetFile, lenex };
enum class MatrixWriter { hy3, sd3, zkx };

// One import of the matrix and what it changed against the first.
struct MatrixCell {
    QString name;              // "again", "HY3 into empty", "SD3 into own", …
    ImportReport report;
    QStringList notes;         // the writer's notes
    // The records of the database after the import, against the first.
    qsizetype athletesBefore = 0, athletesAfter = 0;
    qsizetype teamsBefore = 0, teamsAfter = 0;
    qsizetype meetsBefore = 0, meetsAfter = 0;
    qsizetype eventsBefore = 0, eventsAfter = 0;
    qsizetype swimsBefore = 0, swimsAfter = 0;
    // Swims (lead-offs aside) of one side with no swim of that holder and
    // distance on the other.
    qsizetype lost = 0;
    qsizetype added = 0;
    // Swims paired by holder, distance and round, by the field they differ
    // in (a swim differing in two fields counts under each).
    std::map<QString, qsizetype> changed;
    // Lead-off swims made from a relay's splits by the import, and of them
    // those that are no relay's first leg at its split.
    qsizetype leadOffsBefore = 0, leadOffsAfter = 0;
    qsizetype untrueLeadOffs = 0;
    // Lead-offs, compared as the other swims are, of one side only.
    qsizetype leadOffsLost = 0;
    qsizetype leadOffsGained = 0;
    // A few swims of each kind of difference, as text.
    QStringList examples;

    bool addsNothing() const;
    bool sameSwims() const { return lost == 0 && added == 0 && changed.empty(); }
};

struct MatrixRun {
    QString fixture;
    QString refusal; // why the file could not be run, when it could not
    std::vector<MatrixCell> cells;
    // The athletes of the first import who swam or swam a leg.
    qsizetype athletesWithSwims = 0;
    // The HY3 results packages (zips) written, one a meet, for a reader of
    // another project.
    std::vector<QByteArray> hy3Texts;
    // The swims our reader reads from each of them, lead-offs aside.
    std::vector<qsizetype> hy3Swims;
};

struct MatrixOptions {
    // Keep the HY3 texts written.
    bool keepHY3 = false;
    // A lead-off made from a relay's splits when importing a file that
    // carries them.
    bool leadOffs = true;
};

// The whole matrix of one file; `kind` "hy3", "sdif", "lenex" or "dsv".
MatrixRun runResultsMatrix(const QString& path, MatrixSource source, const MatrixOptions& options = {});

// The source of a file by its name: LENEX and DSV lists by their endings,
// every other file as an HY3 or SDIF meet file.
MatrixSource matrixSourceOf(const QString& path);

// The run as lines of text: one a cell, with its counts and differences.
QStringList matrixLines(const MatrixRun& run);

} // namespace qvl::tools
