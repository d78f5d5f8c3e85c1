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
// `phoneBackup`: our backup as the phone app holds it once it has restored
// and backed it up again, without what only this program reads back (event
// letters, boards).
enum class MatrixWriter { hy3, sd3, zkx, backup, phoneBackup };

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
    qsizetype entriesBefore = 0, entriesAfter = 0;
    // Entries (an athlete's or a relay's, with event, time, heat, lane and
    // legs) of one side only.
    qsizetype entriesLost = 0;
    qsizetype entriesGained = 0;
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
    // Events (meet, number and letter, kind, race, ages, board) of one side
    // only; athletes of both sides whose stored fields (birth date, ages,
    // registration, team) differ.
    qsizetype eventsLost = 0;
    qsizetype eventsGained = 0;
    qsizetype athletesChanged = 0;
    // Diving events of the first import whose board the import cleared or
    // changed.
    qsizetype boardsLost = 0;
    // Events, swims and entries after the import whose lowest age lies
    // above their highest: no import may store one.
    qsizetype invertedAges = 0;
    // A few swims of each kind of difference, as text.
    QStringList examples;

    bool addsNothing() const;
    bool sameSwims() const { return lost == 0 && added == 0 && changed.empty(); }
    bool sameEntries() const { return entriesLost == 0 && entriesGained == 0; }
    bool sameEvents() const { return eventsLost == 0 && eventsGained == 0; }
    // A cell whose import must add and change nothing ("again", "… into
    // own", "… into own again", the second file of a pair that holds
    // nothing the first lacks) and did: the lead-offs a LENEX or DSV meet's
    // relays gain from our HY3 and SD3 aside.
    bool failsOwn() const;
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
// A file whose meets hold no swim (an entries file) is written as .zkx and
// as each team's HY3 entries, and each imported into the database it came
// from: its events and entries compared.
MatrixRun runResultsMatrix(const QString& path, MatrixSource source, const MatrixOptions& options = {});

// The two published files of one meet (its HY3 and its CL2), imported one
// after the other in both orders: "A then B" against A alone, "B then A"
// against B alone, and "both orders" the one against the other. The second
// file of a pair adds no athlete, team, meet, event or swim (a time trial one
// file gives as a final is the other's time trial), and both orders hold the
// same swims.
MatrixRun runPairMatrix(const QString& first, const QString& second, const MatrixOptions& options = {});

// The source of a file by its name: LENEX and DSV lists by their endings,
// every other file as an HY3 or SDIF meet file.
MatrixSource matrixSourceOf(const QString& path);

// Whether the cell broke its rule: an import into the database its file
// came from, or a file imported again, adds and changes nothing (`failsOwn`);
// the second file of a pair adds no record; both orders of a pair hold the
// same swims. Cells into an empty database have rules of their own (what
// each format cannot hold), which the matrix test checks.
bool cellFails(const MatrixCell& cell);

// The run as lines of text: one a cell, with its counts and differences;
// a cell that breaks its rule begins with "FAIL".
QStringList matrixLines(const MatrixRun& run);

} // namespace qvl::tools
