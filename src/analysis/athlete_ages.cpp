/*
 * Derives a swimmer's age from a meet, a swim or a best time, tests relays against an age range
 * and rewrites stored result ages. The meet calculations share one reference day, so displayed,
 * filtered and rewritten ages agree when a birth date is known. Lookups go through a
 * DatabaseIndex, which the rewrite builds itself and the other functions take from the caller.
 */
#include "analysis/athlete_ages.h"

#include "model/age_group_system.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/team_database.h"

#include <algorithm>

namespace qvl {

QDateTime meetReferenceDay(const Meet& meet)
{
    return meet.ageUpDate.value_or(meet.startDate);
}

qint64 ageAtMeet(const Athlete& athlete, const Meet& meet)
{
    return athlete.ageOn(meetReferenceDay(meet));
}

std::optional<qint64> ageAtSwim(const Athlete* athlete, const SwimResult& swim, const Meet* meet)
{
    if (athlete && athlete->birthDate && meet)
        return wholeYears(*athlete->birthDate, meetReferenceDay(*meet));
    // A stored age of 0 or less counts as unknown and falls through to the day of the swim.
    if (swim.ageAtMeet >= 1)
        return swim.ageAtMeet;
    if (athlete && athlete->birthDate && swim.swimDate)
        return wholeYears(*athlete->birthDate, *swim.swimDate);
    return std::nullopt;
}

std::optional<qint64> ageAtBestTime(const Athlete& athlete, const std::optional<QUuid>& resultID,
                                    const DatabaseIndex& index)
{
    if (!resultID)
        return std::nullopt;
    const auto swims = index.resultsByAthlete.constFind(athlete.id);
    if (swims == index.resultsByAthlete.cend())
        return std::nullopt;
    for (const SwimResult& swim : *swims) {
        if (swim.id == *resultID)
            return ageAtSwim(&athlete, swim, index.meet(swim.meetID));
    }
    return std::nullopt;
}

// With bounds 9 to 10, a stored group 9-10 passes, while 9-12 fails because 12 exceeds 10. With
// bounds 11 to 99 only the low side is tested, so 11-12 passes.
bool relaySwumInAges(const SwimResult& relay, qint64 lowAge, qint64 highAge, const DatabaseIndex& index)
{
    const bool bounded = lowAge >= 1 || highAge < 99;
    if (!bounded)
        return true;
    const auto inside = [&](qint64 age) { return (lowAge < 1 || age >= lowAge) && (highAge >= 99 || age <= highAge); };
    const AgeRange band = AgeRange::forEvent(relay.lowAge, relay.highAge);
    if (band.min || band.max) {
        // An open end of the relay's group fails a bound on that side: an
        // open relay is no 9-10 relay.
        if (lowAge >= 1 && (!band.min || *band.min < lowAge))
            return false;
        if (highAge < 99 && (!band.max || *band.max > highAge))
            return false;
        return true;
    }
    // Without a stored group, the first four legs decide, and one leg with no athlete found or no
    // known age rejects the relay.
    const Meet* meet = index.meet(relay.meetID);
    bool anySwimmer = false;
    const size_t legs = std::min<size_t>(relay.relayLegs.size(), 4);
    for (size_t i = 0; i < legs; ++i) {
        const Athlete* swimmer = index.athlete(relay.relayLegs[i]);
        if (!swimmer)
            return false;
        // The temporary result carries just the meet and day, so the relay's own stored age is not
        // taken for a leg's swimmer.
        SwimResult leg;
        leg.meetID = relay.meetID;
        leg.swimDate = relay.swimDate;
        const std::optional<qint64> age = ageAtSwim(swimmer, leg, meet);
        if (!age || !inside(*age))
            return false;
        anySwimmer = true;
    }
    // A relay with no legs gives false here, since no swimmer vouches for its ages.
    return anySwimmer;
}

qint64 recomputeAgesAtMeet(TeamDatabase& database, const QUuid& meetID, bool onlyMissing)
{
    const auto meet = std::find_if(database.meets.cbegin(), database.meets.cend(),
                                   [&](const Meet& m) { return m.id == meetID; });
    if (meet == database.meets.cend())
        return 0;
    const QDateTime referenceDay = meetReferenceDay(*meet);
    const DatabaseIndex index(database);
    qint64 written = 0;
    // Manual and stored ages are not facts about the meet day: only a birth
    // date gives an age worth writing into a result. The search reads only,
    // so the results of other meets stay shared with the undo step.
    const auto athleteWithBirthDate = [&](const SwimResult& result) -> const Athlete* {
        const Athlete* athlete = index.athlete(result.athleteID);
        return athlete && athlete->birthDate ? athlete : nullptr;
    };
    database.results.changeWhere(
        [&](const SwimResult& result) {
            // With onlyMissing, a stored age of 11 is kept and a stored 0 is replaced.
            return result.meetID == meetID && !(onlyMissing && result.ageAtMeet > 0)
                && athleteWithBirthDate(result);
        },
        [&](SwimResult& result) {
            // The dereference relies on the condition above having accepted only results whose
            // athlete has a birth date.
            result.ageAtMeet = wholeYears(*athleteWithBirthDate(result)->birthDate, referenceDay);
            ++written;
        });
    return written;
}

} // namespace qvl
