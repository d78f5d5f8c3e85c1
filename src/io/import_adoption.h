#pragma once

// Placing a file's teams, meet and events in the database: reuse what is
// there, create what is missing as far as the options allow, and count the
// creations in the report. None of these throws or writes an exception line.

#include "io/import_options.h"
#include "io/import_report.h"
#include "model/enums.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// The course mode a meet made from a file gets: the text (trimmed of spaces
// and tabs, upper-cased) when it is a course mode; "Y", "S" or "L" for the
// course names SCY, SCM and LCM; "Y" for an empty text; else its first
// character.
QString importedCourseMode(const QString& text);

// The first team with the code (trimmed; compared ignoring case) whose LSC
// does not conflict with the given one, else the first with the code
// whatever its LSC; none for an empty code. LSCs conflict only when both are
// non-empty and differ ignoring case.
std::optional<Team> findImportedTeam(const QString& code, const QString& lsc, const TeamDatabase& db);

// The team a file team stands for: one found by code; for a team without a
// code, one with the code derived from its name (the name's first five
// characters, upper-cased) and the same name ignoring case; else the
// options' `assignTeamID`; else, with `addNewTeams` on and a code or name, a
// new team (counted in `teamsAdded`); else none.
std::optional<QUuid> adoptImportedTeam(const QString& code, const QString& name, const QString& shortName,
                                       const QString& lsc, const QString& teamType, TeamDatabase& db,
                                       const ImportOptions& options, ImportReport& report,
                                       const std::optional<QUuid>& presetID = std::nullopt);

// The stored meet a file's meet is, or none. First the first meet of the
// same name (trimmed, ignoring case) starting on `startDate`'s day. Else,
// when `teamCodes` names the file's teams: the first meet whose name is the
// start of the file's, or the file's the start of its (the two files of one
// meet written with meet-name fields of different widths, or a name a
// writer cut), that starts and ends on the file's days (the end where the
// file gives one), has the file's course (`course` read as
// `importedCourseMode` reads it) and already holds a swim or entry of a
// team with one of those codes. A meet without any of the file's teams may
// be another meet of a like name on the same days.
const Meet* findImportedMeet(const QString& name, const QDateTime& startDate, const std::optional<QDateTime>& endDate,
                             const QString& course, const QStringList& teamCodes, const TeamDatabase& db);

// The meet a file's meet stands for: the options' target meet when it
// exists; else `findImportedMeet` (an unnamed meet is "Imported Meet"; the
// start day is today without one); else a new meet (counted in
// `meetsAdded`). Never none.
QUuid adoptImportedMeet(const QString& name, const std::optional<QDateTime>& startDate,
                        const std::optional<QDateTime>& endDate, const std::optional<QDateTime>& ageUpDate,
                        const QString& course, const QString& location, TeamDatabase& db,
                        const ImportOptions& options, ImportReport& report,
                        const std::optional<QUuid>& presetID = std::nullopt, const QStringList& teamCodes = {});

// The name a meet of a file is stored under: the file's, unless a stored meet
// starting on the file's start day is one whose name, written to a name
// field of `width` characters as our Hy-Tek and SDIF writers write it (cut,
// and transliterated to Latin when in another script), reads as the file's:
// then that meet's name, so that our own file finds the meet it came from.
// A stored meet of the file's very name wins.
QString storedNameOfWrittenMeet(const QString& fileName, const std::optional<QDateTime>& startDate, int width,
                                const TeamDatabase& db);

// An event as a file gives it.
struct ImportedEvent {
    EventKind kind = EventKind::result;
    qint64 number = 0; // 0 or less: no number, unless `numbered`
    // The number is the event's own even when it is 0 (a format whose
    // events always carry a number, and whose coaches number a warm-up or a
    // diving event 0).
    bool numbered = false;
    QString letter;
    Gender gender = Gender::male;
    bool isRelay = false;
    Stroke stroke = Stroke::free;
    double fee = 0;
    qint64 distance = 0; // not used for diving
    qint64 lowAge = 0;
    qint64 highAge = 109;
    qint64 numDives = 0;
    qint64 session = 0;
    QString rounds = QStringLiteral("F");
    std::optional<qint64> diveBoard;
    // Boys and girls, or men and women, where the file says which.
    std::optional<GenderDesignation> genderDesignation;
};

// An age group whose lowest age is above its highest (120-109: a relay's
// summed ages read with an individual's open top) is no group an event or a
// swim can have: it becomes "and over" from its lowest age (109, or 999 for
// summed ages of 100 and over), told once per group in the report's
// exceptions. Returns whether the ages were changed.
bool orderImportedAgeGroup(qint64& lowAge, qint64& highAge, ImportReport& report);

// The event of the meet a file event stands for (an event numbered 0 with
// `numbered` set is a numbered one): a numbered one by kind,
// number, letter, stroke, distance, relay flag, ages (and, for diving, a
// board that does not disagree), of its gender or else mixed; a numberless
// one by its whole description; else a new event (counted in
// `eventsAdded`), so that races sharing a number stay apart and a file
// imported again finds its own events. A diving event found by number takes
// the file's board and dive count where it has none. A new event takes the
// file's gender designation; an event found keeps its own (a file written
// from it and imported again changes nothing). None only when the meet
// is not in the database.
std::optional<QUuid> adoptImportedEvent(const QUuid& meetID, const ImportedEvent& event, TeamDatabase& db,
                                        ImportReport& report);


} // namespace qvl
