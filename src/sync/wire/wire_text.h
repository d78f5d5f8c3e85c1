#pragma once

// The text conversions the sync mappings share: dates, calendar days,
// genders and swim times as the phone app writes them.

#include "model/enums.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qvl {

// An internet date-time ("2024-03-05T17:30:00Z", "...17:30:00.250+01:00"):
// date, "T", time with optional fraction, and "Z" or an hh:mm offset. Read
// strictly; the moment in UTC. None for any other text, and for a moment
// outside the years 1 to 9999 (the database could not store it).
std::optional<QDateTime> parseWireDate(QStringView text);

// The calendar day of a phone-app date text, at 12:00 local time. "d/m/y"
// with a day of 13 to 31 is read day first (two-digit years below 30 are
// 20xx, 30 to 99 are 19xx; a day past its month's end rolls over); anything
// else goes to the general lenient date reader. None for an empty text and
// for a day outside the years 1 to 9999.
std::optional<QDateTime> parseWireDay(const std::optional<QString>& text);

// "m", "male", "men", "boy", "boys"; "f", "w", "female", "women", "girl",
// "girls"; "x", "mixed", "coed", "co-ed" (trimmed, any letter case); any
// other text gives the default.
Gender parseWireGender(const std::optional<QString>& text, Gender fallback);
// The word the phone app writes for a gender: "male", "female" or "mixed";
// `parseWireGender` reads each back as the same gender.
QString wireGenderWord(Gender gender);

// "" for no time (not above zero, or not finite). With `asSeconds` the
// seconds with two decimals ("125.00"); otherwise the swim-time form
// ("1:05.40").
QString wireTimeText(double seconds, bool asSeconds);

// The letter the phone app and its backups keep for a swim's status: "Q"
// disqualified, "R" no swim, "S" scratched, "D" did not finish, "X" declared
// false start, "" for a valid swim. Written by the backup and by sync alike.
QString wireStatusLetter(ResultStatus status);
// The status a letter stands for, in any letter case (the caller trims); none
// for "" and for any other text, which say nothing on their own.
std::optional<ResultStatus> statusOfWireLetter(QStringView letter);

// A diving board as computers send it beside what the phone reads: the
// board in metres (0 for none, which this computer never writes).
qint64 wireDiveBoard(const std::optional<qint64>& board);
// The board a sent number names (none for 0); nothing at all for no number
// or any other value, which leaves the board held as it is.
std::optional<std::optional<qint64>> diveBoardOfWire(const std::optional<double>& value);

} // namespace qvl
