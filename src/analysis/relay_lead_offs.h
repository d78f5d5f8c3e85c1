#pragma once

// Services over relay swims of the results: the lead-off leg's time, turning
// lead-off legs into individual swims so they can count as best times, the
// one-line text of a relay's swimmers, and the next free relay letter.

#include "model/shared_list.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class DatabaseIndex;
struct SwimResult;
struct TeamDatabase;

// The first leg's time: from the cumulative splits when they give one, else
// the first leg split (rounded to hundredths) of a relay of 200 or more when
// it is above 0. None otherwise.
std::optional<double> leadOffTime(const SwimResult& swim);

// For every relay swim of the meet with a time and status ok, in stored order:
// the lead-off swimmer's leg becomes an individual swim marked as a lead-off
// leg (stroke back for a medley, else the relay's stroke; a quarter of the
// distance; the relay's round and course), or updates the lead-off swim
// already stored for it when the times differ by more than 0.005. A stored
// lead-off swim belongs to one relay event: when it and the relay both have
// an event number above 0, the numbers must match, so two relays led off by
// one swimmer keep a swim each. An individual swim within 0.005 of the time
// already records it, and a lead-off not below the relay's own time is
// ignored. Returns the number of swims added or changed; an unknown meet
// gives 0. Changes only `results`.
qsizetype captureLeadOffSplits(const QUuid& meetID, TeamDatabase& database);

// The position in `results` of the lead-off swim stored for the relay's
// first leg swum by `swimmer`: the first individual swim of the relay's meet,
// round and course, of that swimmer, marked as a lead-off leg, of the leg's
// stroke (back for a medley) and distance (a quarter of the relay's), and of
// the relay's event by the rule above. None when there is none.
std::optional<qsizetype> storedLeadOffIndex(const SharedList<SwimResult>& results, const SwimResult& relay,
                                            const QUuid& swimmer);

// "Lee, Ann · Leg 2 — not named · Kim Ro · Ito, Sam": the first four legs by
// athlete (display name), else by typed name, else as not named; "Legs not
// named" when none of the four has either.
QString relayLegsText(const SwimResult& swim, const DatabaseIndex& index);

// The first of "A" to "H" not in `used` (case matters); "A" when all are.
QString nextRelayLetter(const QSet<QString>& used);

} // namespace qvl
