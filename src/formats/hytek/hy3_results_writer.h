#pragma once

// The HY3 meet-results file, and the grouping and swim-off numbering that
// the other results writers share.

#include "model/database_index.h"
#include "model/meet.h"
#include "model/swim_result.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QString>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <map>


namespace qvl {

// "eventNumber|strokeLetter|distance|relayLetter" of each swim ("A" free to
// "F" diving), and for a relay "|lowAge-highAge" of its own age group, to the
// swims with that key in input order. Ordered by key as plain text. With a meet, the letter of the swim's event follows the number
// ("1A|..."), so events 1A and 1B stay two races.
std::map<QString, QList<SwimResult>> groupSwimsByEntry(const QList<SwimResult>& swims, const Meet* meet = nullptr);

// The letter of the meet's event the swim is filed under ("" without one).
QString swimEventLetter(const SwimResult& swim, const Meet* meet);

// "eventNumber|sex|strokeLetter|distance|true or false": one swim-off race's
// key, shared by all its swimmers ("7|F|B|100|false"); "|letter" after it
// for a swim of a lettered event ("36|F|A|100|false|A"): a swim-off filed
// in an event of its own letter repeats no race of the unlettered event.
QString swimOffKey(const SwimResult& swim, const QString& eventLetter = {});

// The event number each swim-off is written under, by `swimOffKey`: a
// swim-off that repeats a race of the other swims gets the next number above
// the highest event number of the swims and of the meet's events; one that
// matches no other swim keeps its own number. The first swim-off of a key
// (by ascending event number) decides for all of them.
std::map<QString, qint64> swimOffEventNumbers(const QList<SwimResult>& swims, const Meet* meet);

// The five-letter team code each team is written under: its own code's first
// five letters, unless an earlier team of the list holds them; then a code
// no other team of the file holds ("H-BS1"), with a line in `notes` naming
// the change.
QHash<QUuid, QString> hy3TeamCodes(const QList<Team>& teams, QStringList* notes = nullptr);

// The file text (file type "07"): every team owning a result (its own team,
// else its athlete's team), lowest code first, each with its athletes
// numbered by last and first name (the numbers running on through the file),
// their swims grouped by event with the final first, then the team's relays.
// Swims whose team is unknown are left out. Without a meet, B1 carries
// `description` and the day of `now`. `now` also stamps the A1 line. An
// event's sex is boys' or girls' ("B", "G") or men's or women's as the file
// it came from named it, else boys' and girls' when the database names them
// so.
// Never fails; a team written under another code is named in `notes`.
QString writeHY3MeetResults(const Meet* meet, const QList<SwimResult>& results, const QString& description,
                            const TeamDatabase& database, const DatabaseIndex& index, bool includeSplits,
                            const QDateTime& now = QDateTime::currentDateTime(), QStringList* notes = nullptr);

} // namespace qvl
