#pragma once

// The repair passes run on a database right after it is read from a file.
// Each changes the database in place; none fails.

#include <QSet>
#include <QUuid>

#include <optional>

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

} // namespace qvl
