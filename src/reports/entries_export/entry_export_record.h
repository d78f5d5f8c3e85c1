#pragma once

// One entry of a meet as the entries exports print it: the entry with its
// event, athlete, team, up to four relay swimmers and the seed time. Both the
// template-driven spreadsheet and the Japanese entry sheet work from the list
// `EntryExportRecord::records` gathers. Pure functions of their arguments.

#include "model/athlete.h"
#include "model/database_index.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/meet_event.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

struct EntryExportRecord {
    MeetEvent event;
    MeetEntry entry;
    // Absent for a name typed by hand or an athlete no longer in the index.
    std::optional<Athlete> athlete;
    std::optional<Team> team;
    // The first four relay swimmers; absent where a leg has no athlete.
    std::array<std::optional<Athlete>, 4> legs;
    // Seconds; 0 is no time.
    double seedTime = 0;
    Course seedCourse = Course::scy;

    // The meet's entries that go out, event by event in entry-event order,
    // each event's records in `sortedWithinEvent` order. Scratched and
    // relay-only entries never go out; with `teamID` only entries of that team
    // (an entry without a team counts for its athlete's first team).
    static std::vector<EntryExportRecord> records(const Meet& meet, const std::optional<QUuid>& teamID,
                                                  bool includeRelays, bool includeDiving, const TeamDatabase& db,
                                                  const DatabaseIndex& index);

    // The three orders of the exports; every one is stable. Relay records by
    // relay letter (code points), others by "last first" in the user's
    // collation, ignoring case.
    static std::vector<EntryExportRecord> sortedWithinEvent(std::vector<EntryExportRecord> records);
    // By last name directly followed by first name, ignoring case.
    static std::vector<EntryExportRecord> sortedByName(std::vector<EntryExportRecord> records);
    // By event number, then event letter (code points).
    static std::vector<EntryExportRecord> sortedByEvent(std::vector<EntryExportRecord> records);

    // The first and last name used for sorting and printing: the athlete's,
    // or those of the typed name.
    std::pair<QString, QString> firstAndLast() const;
};

// A typed name split into (first, last): the last word is the last name,
// the words before it the first name; a single word is a first name.
std::pair<QString, QString> splitManualName(const QString& name);

// The registration number printed for an athlete: the federation ID trimmed,
// when it holds anything, else the registration ID as stored.
QString exportRegistrationID(const Athlete& athlete);

} // namespace qvl
