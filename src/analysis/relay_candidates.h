#pragma once

// The athletes who may swim a relay, each with a leg time per stroke the relay
// needs, and the lineups made of them: the fastest four (per stroke for a
// medley), then the next fastest from those left, lettered A to H. Pure
// functions; nothing here reads the database beyond the values given.

#include "model/database_index.h"
#include "model/enums.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace qvl {

struct Athlete;
struct Meet;
struct MeetEvent;
struct TeamDatabase;

// An athlete who may swim a relay; identified by `athleteID`.
struct RelayCandidate {
    QUuid athleteID;
    // `Athlete::displayName`.
    QString name;
    Gender gender = Gender::female;
    // Best time per needed stroke at the leg distance, in the meet's course;
    // a stroke without a usable swim is absent.
    std::map<Stroke, double> times;
    // For each stroke in `times`, the leg type of the swim that gave it.
    std::map<Stroke, LegType> legTypes;

    bool operator==(const RelayCandidate&) const = default;
};

// The distance each swimmer of a relay of this total distance swims: a
// quarter (whole metres or yards) from 100 on, else 25.
qint64 relayLegDistance(qint64 relayDistance);

// The stroke swum on leg `legIndex` (0 to 3) of a relay of this stroke:
// back, breast, fly, free for a medley; free for every other relay.
Stroke relayLegStroke(Stroke relayStroke, qsizetype legIndex);

// One candidate per athlete, in the order given, each with its best individual
// time per stroke the relay needs (back, breast, fly and free for a medley,
// else free) at the leg distance under the meet's course mode and its rules
// for which times count: the meet's "times since" date, its meet type when
// restricted, lead-off legs by the database's preference, later relay legs
// only when `useNonLeadOff`, exhibition swims always. An athlete without any
// usable time is still a candidate, with no times.
QList<RelayCandidate> relayCandidates(const MeetEvent& event, const QList<Athlete>& athletes, const Meet& meet,
                                      const TeamDatabase& database, const DatabaseIndex& index, bool useNonLeadOff);

// One leg of a lineup.
struct RelayLineupLeg {
    QUuid athleteID;
    Stroke stroke = Stroke::free;
    double time = 0;
    LegType legType = LegType::actual;

    bool operator==(const RelayLineupLeg&) const = default;
};

struct RelayLineup {
    // New for every lineup found.
    QUuid id = QUuid::createUuid();
    QString letter = QStringLiteral("A");
    // Four legs in swimming order.
    std::vector<RelayLineupLeg> legs;
    // The sum of the leg times, not rounded.
    double total = 0;

    bool operator==(const RelayLineup&) const = default;
};

// "A" to "H" by position from 0; every later position (and a negative one)
// also gets "H".
QString relayLetterAt(qsizetype position);

// The fastest lineup lettered "A", or none when no valid lineup exists.
//
// Medley (event stroke `im`): every assignment of four different swimmers to
// back, breast, fly and free among the 7 fastest per stroke; the lowest total
// wins, of equal totals the first met (back list first, then breast, fly,
// free). With `mixed` exactly two of the four must be men; the search then
// keeps the 7 fastest men and the 7 fastest others per stroke, so that
// lineups with slower women are tried too.
//
// Any other stroke: the four fastest free times (with `mixed` the two fastest
// men and the two fastest women; mixed-gender athletes take no part), placed
// on legs 1 to 4 by `legOrder`, the speed rank (1 = fastest) of the swimmer of
// each leg. An order without exactly four entries falls back to 2, 4, 3, 1;
// entries are clamped to 1...4, and an order that names a rank twice gives no
// lineup.
//
// Of equal times candidates keep the order given.
std::optional<RelayLineup> bestRelayLineup(const QList<RelayCandidate>& candidates, const MeetEvent& event,
                                           const std::vector<qint64>& legOrder, bool mixed);

// Up to `count` lineups with no swimmer used twice: the best of all
// candidates, then the best of those left, and so on until one cannot be
// made. Lettered by position with `relayLetterAt`, so a ninth and later
// lineup is "H" again. A count of 0 or less searches nothing.
std::vector<RelayLineup> buildRelayLineups(const QList<RelayCandidate>& candidates, qsizetype count,
                                           const MeetEvent& event, const std::vector<qint64>& legOrder, bool mixed);

} // namespace qvl
