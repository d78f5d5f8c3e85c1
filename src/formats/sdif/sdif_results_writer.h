#pragma once

// The SD3 results file of one meet, and its split records.

#include "model/athlete.h"
#include "model/database_index.h"
#include "model/meet.h"
#include "model/swim_result.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace qvl {

// The G0 records of one swim: ten cumulative splits a record, numbered from 1
// in the one-column sequence field, each giving the swim's total number of
// splits; none under 2 splits. Only the first 90 splits are written, since a
// tenth record's sequence number would not fit its column.
QStringList sdifG0Lines(const QString& name, const QString& registrationID, const std::vector<double>& splits,
                        bool prelim);
// The G0 records of an individual swim, its final time as the last split.
QStringList sdifAthleteG0Lines(const SwimResult& swim, bool prelim, const Athlete& athlete);

// The team code each team is written under, by team ID: its own code unless
// an earlier team of the list reads back the same (a C1 line keeps a code's
// first four letters and its last, so "SWIMAB" and "SWIMXB" both read
// "SWIMB"); then a code of five letters or fewer that no other team of the
// file reads back, with a line in `notes` naming the change.
QHash<QUuid, QString> sdifTeamCodes(const std::vector<Team>& teams, QStringList* notes = nullptr);

// The file text (file code "02"): teams in order of their codes (a swim
// belongs to its own team, else to its athlete's primary team), each with
// its athletes by last and first name and their swims grouped by event, then
// the team's relays with their legs; swim-offs in records of their own, under
// the event number they carry. A swim's prelim and final share a line unless
// only one of them is an exhibition swim: then each has a line of its own,
// the exhibition mark on that round's only. Swims without a known team are
// left out. `today` stamps the A0 record. `notes`, when given, receives a
// line for each thing the file cannot hold as the database does: team codes
// changed, disqualified swims' times, declared false starts, time trials.
// Never fails.
QString writeSDIFResults(const Meet& meet, const QList<SwimResult>& results, const TeamDatabase& database,
                         const DatabaseIndex& index, bool includeSplits,
                         const QDateTime& today = QDateTime::currentDateTime(), QStringList* notes = nullptr);

} // namespace qvl
