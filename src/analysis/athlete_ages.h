#pragma once

// Ages on a meet's reference day, and rewriting the ages stored with a meet's
// results. The stored athlete ages are brought up to a day by the store's
// `ageUpAthletes` (store/load_time_checks.h).

#include <QDateTime>
#include <QUuid>
#include <QtGlobal>

#include <optional>

namespace qvl {

class DatabaseIndex;
struct Athlete;
struct Meet;
struct SwimResult;
struct TeamDatabase;

// The day ages are counted on for the meet: its age-up date, else its start.
QDateTime meetReferenceDay(const Meet& meet);

// The athlete's age on the meet's reference day: whole years from the birth
// date when there is one (0 for a birth after that day), else the manual age
// whatever its value, else the stored age.
qint64 ageAtMeet(const Athlete& athlete, const Meet& meet);

// The swimmer's age at a swim: whole years from the birth date to the age-up
// day of the swim's meet (its start without one) when both are known; else
// the age the swim was stored with, as its file gave it; else, with a birth
// date, whole years to the day of the swim. None when nothing tells: the
// athlete's age today says nothing about a swim of an earlier season.
std::optional<qint64> ageAtSwim(const Athlete* athlete, const SwimResult& swim, const Meet* meet);
// The same for the swim behind a best time of the athlete (by its result ID
// among the athlete's swims in the index); none when it is not found.
std::optional<qint64> ageAtBestTime(const Athlete& athlete, const std::optional<QUuid>& resultID,
                                    const DatabaseIndex& index);

// Whether a relay swim belongs in a list of the ages `lowAge` to `highAge`
// (a low age below 1 and a high age of 99 or more are open): the age group
// it was swum in, stored with it, must lie inside them; a relay stored
// without an age group counts by its swimmers, each of whose age at the swim
// (`ageAtSwim`) must be known and inside them. Without bounds every relay
// belongs.
bool relaySwumInAges(const SwimResult& relay, qint64 lowAge, qint64 highAge, const DatabaseIndex& index);

// Writes, into every result of the meet whose athlete has a birth date, the
// whole years from that birth date to the meet's reference day; with
// `onlyMissing`, only into results whose stored age is 0 or less. Returns the
// number of results written, a write that changes nothing included. An
// unknown meet changes nothing and gives 0.
qint64 recomputeAgesAtMeet(TeamDatabase& database, const QUuid& meetID, bool onlyMissing);

} // namespace qvl
