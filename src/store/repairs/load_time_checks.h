#pragma once

// Checks the store runs on a database it opens, beside the repair passes:
// the athletes' stored ages brought up to a day, and the school-year class
// codes recomputed once per school season.
//
// All calendar work uses the shared Gregorian calendar in the local time zone.
// The school season turns on 1 July: from then on a date belongs to the
// season that ends in the next calendar year.

#include "model/team_database.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace qvl {

// Sets the stored `age` of every athlete with a birth date (of the team, when
// one is given, by primary team only) to the whole years up to the day of
// `asOf`. Returns how many ages changed; nothing else of an athlete changes.
qint64 ageUpAthletes(TeamDatabase& db, const std::optional<QUuid>& teamID, const QDateTime& asOf);

// The calendar year of the date, plus 1 from July on.
qint64 schoolSeasonYear(const QDateTime& date);

// True when a 1 July midnight lies after `lastCheck` (any, when there was no
// check) and at or before `now`, looking at the years from the last check's
// year (the current year alone without one) to the current year.
bool isClassAdvanceDue(const std::optional<QDateTime>& lastCheck, const QDateTime& now);

// Sets each athlete's `schoolYear` to the class code of its graduation year
// (`yearOfGraduation`, else `hsGradYear` when 1 or more) in the season of
// `asOf`: "PG" past graduation, "SR", "JR", "SO", "FR" (three or more years
// left). Athletes without a graduation year are left alone. Returns how many
// codes changed.
qint64 advanceClassYears(TeamDatabase& db, const QDateTime& asOf);

// The user default holding the moment of the database's last class-year
// check: "qvl.lastClassAdvanceCheck." and the database ID in upper-case
// text, or "qvl.lastClassAdvanceCheck" alone for a database without an ID.
// Kept per database, so that every database opened after 1 July is advanced
// once, not only the first one opened on this computer.
QString lastClassAdvanceCheckKey(const TeamDatabase& db);

// Moves the last check over when a database is given a new ID (turning sync
// on, Save As of a synced file): the check was made of these same records,
// and without it the next open would advance the codes again, rewriting
// classes set since, each then a change to send. A later check already
// stored under the new ID is kept.
void carryClassAdvanceCheck(const std::optional<QUuid>& fromID, const QUuid& toID);

// Once per season boundary and database: reads the moment of the last check
// from the database's user default (above), stores `now` there, and advances
// the class codes when a boundary lies between. Returns how many codes
// changed (0 when no check was due).
qint64 advanceClassYearsIfDue(TeamDatabase& db, const QDateTime& now);

// The two halves of the check above, for an open that decodes on a worker
// thread: the advance is applied there, with the records still private to
// it, and the check is recorded on the main thread once the open succeeded.
//
// The moment of the database's last check, from its user default (none when
// missing or unreadable). Safe on any thread.
std::optional<QDateTime> lastClassAdvanceCheck(const TeamDatabase& db);
// Advances the class codes when a boundary lies between `lastCheck` and
// `now`; the user default is left alone. Returns how many codes changed.
qint64 advanceClassYearsSince(TeamDatabase& db, const std::optional<QDateTime>& lastCheck, const QDateTime& now);
// Stores `now` as the moment of the database's last check.
void recordClassAdvanceCheck(const TeamDatabase& db, const QDateTime& now);

// The graduation year of a class code picked in the season of `now`: "SR"
// the season year, "JR" one more, "SO" two, "FR" three. The code is trimmed
// and read in any case; any other code ("PG" included) gives none.
std::optional<qint64> graduationYear(const QString& classCode, const QDateTime& now);

} // namespace qvl
