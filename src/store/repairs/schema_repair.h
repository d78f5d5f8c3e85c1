#pragma once

// The repair passes run on a database right after it is read from a file.
// Each changes the database in place; none fails.
//
// One pass clears out blank meet events that nothing refers to, on every
// open. The others bring a database written by an older schema into today's
// shape: individual swims filed under relay events become relay-leg swims
// placed in their relays' lineups; relay entries take the lineups and leg
// times of their relay results; medley leg swims take the stroke and distance
// of the leg they swam.
//
// Every pass returns a count of what it changed. None shows a message, writes
// a file, reads a setting or keeps state between calls, whatever the database
// holds. They touch nothing but the given value, so the caller picks the
// thread.

#include "model/enums.h"
#include "model/meet_entry.h"

#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

struct TeamDatabase;

// Removes the blank meet events nothing refers to; returns how many.
int removeBlankUnusedEvents(TeamDatabase& db);
// Individual swims filed under relay events become relay-leg swims.
int convertRelayEventSwimsToLegs(TeamDatabase& db);
// Relay entries take the lineups of their relay results (`limitedTo`: those
// meets only; none: all).
int repairRelayLegs(TeamDatabase& db, const std::optional<QSet<QUuid>>& limitedTo, bool fillOnlyEmpty);
// Medley leg swims take the stroke and distance of the leg they swam.
int fixMedleyLegStrokes(TeamDatabase& db);

// The same passes with their full contracts, and the two computations they
// share with the team manager import.
struct SchemaRepair {
    // Removes from every meet the events left at their blank values (number 0,
    // empty letter, not a relay, freestyle, distance 0, no dives, no board)
    // whose id no entry and no result names. Events that stay keep their
    // order. Returns how many events were removed from all meets together.
    static int removeBlankEvents(TeamDatabase& db);

    // Turns each individual swim that is filed under a relay event, and has
    // an athlete, into a relay-leg swim without an event. When the swim can be
    // tied to exactly one relay result of its event and round (by the athlete
    // in that relay's lineup, or else by its time against the relay's derived
    // leg times for legs 2 to 4), the swim is marked lead-off or not by its
    // leg, the athlete fills that leg's empty slot and a valid time fills that
    // leg's missing time. Returns how many swims were turned.
    static int convertRelayEventSwimsToLegs(TeamDatabase& db);

    // The four leg times of a relay from its cumulative splits, when the
    // splits fall evenly on the leg boundaries: the first leg's cumulative
    // time, then the three differences rounded to hundredths. Absent when the
    // distance, the course's lap length and the number of splits do not line
    // up, when a boundary split is not a usable time, or when a final time
    // above 0 is given and the last leg does not end within 0.005 s of it.
    static std::optional<std::vector<double>> relayLegSplits(const std::vector<double>& splits, qint64 distance,
                                                             Course course, double finalTime);

    // Gives each medley leg swim (a leg swim of stroke IM with an athlete)
    // the stroke of the leg it swam (back, breast, fly, free) and the
    // relay's leg distance, found from the lineups of the medley relays of the
    // same meet and round; a lead-off swim found in a later leg loses its
    // lead-off mark, and one found nowhere is taken as backstroke. Returns how
    // many leg swims changed.
    static int repairMedleyLegSwims(TeamDatabase& db);

    // Gives relay entries the lineups of their relay results (same meet,
    // team, event and relay letter): the final's lineup and leg times go into
    // the entry's lineup, the prelim's into its prelim lineup. `meetIDs`
    // limits the results used to those meets (an empty set changes nothing;
    // absent means all meets). With `fillOnlyEmpty`, only lineups that are
    // still empty (and, for the final lineup, have no leg names typed in the
    // notes) are filled. Returns how many entries changed.
    static int fillRelayEntryLineups(TeamDatabase& db, const std::optional<QSet<QUuid>>& meetIDs, bool fillOnlyEmpty);

    // Exactly four slots: the first four, or the given ones padded with
    // empty slots.
    static RelayLegs fourLegSlots(const RelayLegs& legs);
};

} // namespace qvl
