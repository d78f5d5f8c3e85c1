#pragma once

// Lineups written into a team's relay entries, and building the fastest
// relays of one team for every relay event of a meet. Both change the
// database value they are handed and start no edit: callers run them inside
// one store edit, so one undo takes the whole write back.

#include "analysis/relay_candidates.h"
#include "model/json_coding.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <vector>

namespace qvl {

struct MeetEntry;
struct TeamDatabase;

// One new relay entry per lineup, in order: the lineup's letter, its four
// swimmers as legs, and its total rounded to hundredths (halves away from
// zero) as the seed time without a seed course; `createdAt` as given; every
// other field empty, false or 0.
QList<MeetEntry> relayEntries(const std::vector<RelayLineup>& lineups, const QUuid& meetID, const QUuid& eventID,
                              const QUuid& teamID, const QDateTime& createdAt = nowWholeSeconds());

// Merges the lineups into the team's relay entries of the event: afterwards
// the team has exactly one relay entry there per written letter (letters
// compared exactly) and none for any other letter. An entry that already held
// a letter keeps its id, heat, lane, notes, flags and creation date; it takes
// the lineup's legs (its alternates after the fourth slot stay, unless they
// now swim a leg) and seed time, and loses its seed course, prelim legs, leg
// splits and scratch mark. Other entries are untouched and keep their order.
// Two lineups with one letter end as one entry holding the later one. Returns
// the number of lineups given.
qsizetype writeRelayLineups(const std::vector<RelayLineup>& lineups, const QUuid& meetID, const QUuid& eventID,
                            const QUuid& teamID, TeamDatabase& database,
                            const QDateTime& createdAt = nowWholeSeconds());

// The team's active athletes who may swim the relay event: those the
// eligibility rules admit and, in an age-group event, only swimmers whose age
// at the meet is known and inside the event's band, whether or not the meet
// filters its entry pickers by age (no meet takes a 9-year-old in an 11-12
// relay). Where the meet's age settings filter entries they decide alone;
// masters relays, banded by combined age, are not narrowed.
QList<Athlete> relayEventSwimmers(const MeetEvent& event, const Meet& meet, const QUuid& teamID,
                                  const TeamDatabase& database);

struct RelayBuildCounts {
    qsizetype events = 0;
    qsizetype lineups = 0;

    bool operator==(const RelayBuildCounts&) const = default;
};

// Builds and writes up to `count` (at least 1) lineups of the team in every
// relay event of the meet's entry list, medley relays first, then shorter
// before longer, younger age groups before older, open events last. An
// athlete is placed in at most `maxRelaysPerAthlete` of the run's relays (0 or
// less: no limit), and an athlete placed in an age-group relay is not placed
// in a later relay of the same stroke, distance and gender. With
// `emptyEventsOnly`, events where the team already has a relay entry are left
// alone. An event where no lineup can be made keeps its entries. Returns the
// events and lineups written; an unknown meet gives (0, 0).
RelayBuildCounts buildRelaysForAllEvents(const QUuid& meetID, const QUuid& teamID, qsizetype count,
                                         bool useNonLeadOff, qint64 maxRelaysPerAthlete, bool emptyEventsOnly,
                                         TeamDatabase& database, const QDateTime& createdAt = nowWholeSeconds());

} // namespace qvl
