/*
 * Repairs relay data in an open database, one pass per kind of damage; each pass changes the
 * database in place and returns how many events or records it changed. The passes feed one
 * another: individual swims filed under relay events become leg swims and fill gaps in the relay
 * results' lineups, the medley pass then gives leg swims their stroke and distance, and the entry
 * pass copies lineups from relay results to entries. Records are linked by position in `results`,
 * which holds because no pass adds or removes results. The free functions at the end forward to
 * the `SchemaRepair` methods.
 */
#include "store/repairs/schema_repair.h"

#include "model/relay_leg_names.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/repairs/relay_tests.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace qvl {

namespace schema_repair {
namespace {

// Relay results grouped by an id (an event or a meet) and a round.
struct RoundKey {
    QUuid id;
    Round round;

    bool operator==(const RoundKey&) const = default;
};

size_t qHash(const RoundKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.id, static_cast<int>(key.round));
}

using RoundGroups = QHash<RoundKey, QList<qsizetype>>;

// A slot past the end of a short lineup counts as empty, so callers may ask about slots 0 to 3
// without looking at the size.
bool slotIsEmpty(const RelayLegs& legs, qsizetype slot)
{
    return slot < 0 || slot >= qsizetype(legs.size()) || !legs[slot].has_value();
}

// The first of the first four slots that names `athlete`, or -1.
qsizetype firstFourSlotOf(const RelayLegs& legs, const QUuid& athlete)
{
    const qsizetype limit = std::min<qsizetype>(4, legs.size());
    for (qsizetype j = 0; j < limit; ++j) {
        // An empty slot equals no ID, so gaps in the lineup are passed over.
        if (legs[j] == athlete)
            return j;
    }
    return -1;
}

// The gender is not looked at: an event with nothing but a gender set still counts as blank.
bool isBlankEvent(const MeetEvent& event)
{
    return event.number == 0 && event.letter.isEmpty() && !event.isRelay && event.stroke == Stroke::free
        && event.distance == 0 && event.numDives == 0 && !event.diveBoard.has_value();
}

bool isIndividualSwim(const SwimResult& r)
{
    return !r.isRelay && r.legType == LegType::actual;
}

// Hundredths with halves away from zero, whatever the floating-point
// rounding mode.
double roundToHundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}

struct Placement {
    qsizetype relay;
    qsizetype slot;
};

// Exactly one pair is a placement; none or several are not.
std::optional<Placement> onlyPlacement(const std::vector<Placement>& pairs)
{
    if (pairs.size() != 1)
        return std::nullopt;
    return pairs.front();
}

// Finds the one relay and slot a swim belongs to, first by the athlete's name in a lineup, then by
// leg time. The swim must have an athlete, and `candidates` are positions in `db.results`.
// Anything ambiguous gives none, since a wrong guess would write the athlete into another relay.
std::optional<Placement> placeLegSwim(const SwimResult& swim, const QList<qsizetype>& candidates,
                                      const TeamDatabase& db)
{
    const QUuid athlete = *swim.athleteID;
    std::vector<Placement> slotMatches;
    for (qsizetype c : candidates) {
        const qsizetype j = firstFourSlotOf(db.results.at(c).relayLegs, athlete);
        if (j >= 0)
            slotMatches.push_back({c, j});
    }
    // A name in several lineups ends the search here: the time is not used to choose between them.
    if (!slotMatches.empty())
        return onlyPlacement(slotMatches);

    // Written as a negation so that a time that is not a number is refused as well.
    if (!(swim.time > 0))
        return std::nullopt;
    // Only the later legs are matched by time: a lead-off leg time is the
    // relay's own first split and says nothing about who swam it.
    std::vector<Placement> timeMatches;
    for (qsizetype c : candidates) {
        const SwimResult& relay = db.results.at(c);
        const auto legTimes = SchemaRepair::relayLegSplits(relay.splits, relay.distance, relay.course, relay.time);
        if (!legTimes)
            continue;
        for (qsizetype j = 1; j < 4; ++j) {
            // Times agree when they are less than half a hundredth apart. A slot that names
            // someone else is not a match even with the same time, and two equal legs in one relay
            // give two matches, hence no placement.
            if (slotIsEmpty(relay.relayLegs, j) && std::abs((*legTimes)[j] - swim.time) < 0.005)
                timeMatches.push_back({c, j});
        }
    }
    return onlyPlacement(timeMatches);
}

// Fills only what the relay lacks: a slot already taken and a leg time already above zero are left
// as they are. `slot` must be 0 to 3.
void placeInRelay(SwimResult& relay, const SwimResult& swim, qsizetype slot)
{
    if (relay.relayLegs.size() < 4)
        relay.relayLegs.resize(4);
    // Looks through the whole lineup, slots after the fourth included, so that an athlete is not
    // named twice.
    const bool alreadyInLineup =
        std::find(relay.relayLegs.begin(), relay.relayLegs.end(), swim.athleteID) != relay.relayLegs.end();
    if (!relay.relayLegs[slot].has_value() && !alreadyInLineup)
        relay.relayLegs[slot] = swim.athleteID;

    if (swim.time > 0 && swim.status == ResultStatus::ok) {
        std::vector<double> legTimes = relay.relayLegSplits.value_or(std::vector<double>{});
        // Zero stands for a leg without a time, which the test below then treats as free to fill.
        if (legTimes.size() < 4)
            legTimes.resize(4, 0.0);
        if (legTimes[slot] <= 0)
            legTimes[slot] = swim.time;
        relay.relayLegSplits = std::move(legTimes);
    }
}

QString relayLetterKey(const QString& letter)
{
    // ` a` and `A` name the same relay.
    return trimmedAsciiSpacesAndTabs(letter).toUpper();
}

// Compares what describes an event, not its ID, so two separately stored copies of one event
// match.
bool sameEventShape(const MeetEvent& a, const MeetEvent& b)
{
    return a.number == b.number && a.letter == b.letter && a.gender == b.gender && a.stroke == b.stroke
        && a.distance == b.distance;
}

// Tries the strongest link first: the same event ID, then the shape of the event the result names,
// then the result's own fields.
bool resultBelongsToEvent(const SwimResult& result, const QUuid& entryEventID, const MeetEvent& entryEvent,
                          const QHash<QUuid, const MeetEvent*>& events)
{
    if (result.eventID == entryEventID)
        return true;
    if (result.eventID) {
        // A known event decides alone, even against the result. An ID not among `events` proves
        // nothing, and the result's own number, stroke, distance and gender are compared instead,
        // as for a result without an event.
        if (const MeetEvent* other = events.value(*result.eventID, nullptr))
            return other->isRelay && sameEventShape(*other, entryEvent);
    }
    return result.eventNumber == entryEvent.number && result.stroke == entryEvent.stroke
        && result.distance == entryEvent.distance && result.gender == entryEvent.gender;
}

// The first match of the round whose lineup names an athlete, else the first
// match of the round at all.
const SwimResult* chooseResult(const std::vector<const SwimResult*>& matches, Round round)
{
    const SwimResult* first = nullptr;
    for (const SwimResult* match : matches) {
        if (match->round != round)
            continue;
        if (hasLegAthletes(*match))
            return match;
        if (!first)
            first = match;
    }
    return first;
}

bool anyAthlete(const RelayLegs& legs, qsizetype limit)
{
    const qsizetype end = std::min<qsizetype>(limit, legs.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (legs[i].has_value())
            return true;
    }
    return false;
}

bool anyPositive(const std::optional<std::vector<double>>& values)
{
    return values && std::any_of(values->begin(), values->end(), [](double v) { return v > 0; });
}

// Puts the result's four slots in front and keeps the entry's later slots, less those now among
// the four. A former lineup A, B, C, D, E, F and a result A, B, C, E give A, B, C, E, F: E moved
// up, and D is dropped because it stood in the first four.
void writeFinalLineup(MeetEntry& entry, const SwimResult& finalResult)
{
    RelayLegs legs = SchemaRepair::fourLegSlots(finalResult.relayLegs);
    const RelayLegs former = entry.relayLegs;
    const auto newFour = legs; // later slots are compared with these four only
    for (std::size_t i = 4; i < former.size(); ++i) {
        if (former[i] && std::find(newFour.begin(), newFour.end(), former[i]) == newFour.end())
            legs.push_back(former[i]);
    }
    entry.relayLegs = std::move(legs);

    // The entry's own leg times win as soon as one of them is above zero; a list of zeros counts
    // as no times.
    if (anyPositive(finalResult.relayLegSplits) && !anyPositive(entry.relayLegSplits)) {
        const std::vector<double>& source = *finalResult.relayLegSplits;
        entry.relayLegSplits = std::vector<double>(source.begin(), source.begin() + std::min<std::size_t>(4, source.size()));
    }
}

} // namespace
} // namespace schema_repair

int SchemaRepair::removeBlankEvents(TeamDatabase& db)
{
    // Blank events are rare: only their ids are looked for among the entries
    // and results, and without any the records are not read at all (this
    // runs on every open, over every record of a large database).
    QSet<QUuid> blank;
    for (const Meet& meet : std::as_const(db.meets)) {
        for (const MeetEvent& event : meet.events) {
            if (schema_repair::isBlankEvent(event))
                blank.insert(event.id);
        }
    }
    if (blank.isEmpty())
        return 0;
    // The blank events that an entry or a result still points to; removing one would leave that
    // record with an ID that leads nowhere.
    QSet<QUuid> referred;
    for (const MeetEntry& entry : std::as_const(db.entries)) {
        if (entry.eventID && blank.contains(*entry.eventID))
            referred.insert(*entry.eventID);
    }
    for (const SwimResult& result : std::as_const(db.results)) {
        if (result.eventID && blank.contains(*result.eventID))
            referred.insert(*result.eventID);
    }

    // The blank test is repeated here because `referred` holds only IDs of blank events: an
    // ordinary event is not in it either and would otherwise be removed.
    auto removable = [&referred](const MeetEvent& event) {
        return schema_repair::isBlankEvent(event) && !referred.contains(event.id);
    };
    int removed = 0;
    for (qsizetype m = 0; m < db.meets.size(); ++m) {
        // Looked at through a const reference first, so that meets (and the
        // list shared with undo snapshots) are copied only when they change.
        const std::vector<MeetEvent>& events = std::as_const(db.meets).at(m).events;
        if (std::none_of(events.begin(), events.end(), removable))
            continue;
        // Taking the meet for writing may copy the shared list, so `events` above must not be used
        // after this line.
        std::vector<MeetEvent>& editable = db.meets[m].events;
        const auto kept = std::remove_if(editable.begin(), editable.end(), removable);
        removed += int(std::distance(kept, editable.end()));
        editable.erase(kept, editable.end());
    }
    return removed;
}

std::optional<std::vector<double>> SchemaRepair::relayLegSplits(const std::vector<double>& splits, qint64 distance,
                                                                Course course, double finalTime)
{
    if (distance <= 0 || distance % 4 != 0 || splits.empty())
        return std::nullopt;
    const qint64 n = qint64(splits.size());
    const qint64 lapLength = course == Course::lcm ? 50 : 25;
    if (distance % lapLength != 0)
        return std::nullopt;
    const qint64 laps = distance / lapLength;
    // The splits must be evenly spaced over whole laps: 3 splits for 8 laps are refused.
    if (n > laps || laps % n != 0)
        return std::nullopt;
    const qint64 lapsPerSplit = laps / n;
    const qint64 legLaps = laps / 4;
    // A split longer than a leg hides where the legs end: 2 splits for 8 laps cover 4 laps each,
    // while a leg has 2.
    if (legLaps % lapsPerSplit != 0)
        return std::nullopt;
    const qint64 splitsPerLeg = legLaps / lapsPerSplit;
    if (splitsPerLeg < 1)
        return std::nullopt;

    std::array<double, 4> cumulative{};
    for (qint64 k = 1; k <= 4; ++k) {
        // The last split of leg `k`. With 8 splits for 8 laps there are two per leg, and positions
        // 1, 3, 5 and 7 are read.
        const qint64 index = k * splitsPerLeg - 1;
        if (index >= n) // cannot happen when the checks above hold
            return std::nullopt;
        const double c = splits[std::size_t(index)];
        // One unusable running time spoils the legs on both sides of it, so the whole result is
        // given up.
        if (!std::isfinite(c) || c <= 0 || c >= 1'000'000)
            return std::nullopt;
        cumulative[std::size_t(k - 1)] = c;
    }
    // The last running time must agree with the final time, or the splits belong to something
    // else. Without a final time there is nothing to compare.
    if (finalTime > 0 && !(std::abs(cumulative[3] - finalTime) <= 0.005))
        return std::nullopt;

    // Subtracting leaves floating-point remainders, so the differences are rounded; the first leg
    // is a running time as it stands.
    return std::vector<double>{cumulative[0], schema_repair::roundToHundredths(cumulative[1] - cumulative[0]),
                               schema_repair::roundToHundredths(cumulative[2] - cumulative[1]),
                               schema_repair::roundToHundredths(cumulative[3] - cumulative[2])};
}

// Every individual swim with an athlete that is filed under a relay event is turned into a leg
// swim, whether or not its relay is found; only a placed one also changes a relay result. A second
// run finds nothing, since the converted swims are no longer of type `actual` and name no event.
int SchemaRepair::convertRelayEventSwimsToLegs(TeamDatabase& db)
{
    QSet<QUuid> relayEvents;
    for (const Meet& meet : std::as_const(db.meets)) {
        for (const MeetEvent& event : meet.events) {
            if (event.isRelay)
                relayEvents.insert(event.id);
        }
    }
    if (relayEvents.isEmpty())
        return 0;

    // Holds positions, not pointers, because the results are written to while the groups are in
    // use.
    schema_repair::RoundGroups groups;
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        const SwimResult& r = db.results.at(i);
        if (r.isRelay && r.eventID)
            groups[schema_repair::RoundKey{*r.eventID, r.round}].append(i);
    }

    int converted = 0;
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        const SwimResult& current = db.results.at(i);
        if (!schema_repair::isIndividualSwim(current) || !current.athleteID || !current.eventID
            || !relayEvents.contains(*current.eventID))
            continue;
        // A copy, since writing to `db.results` below may move or change what `current` refers to.
        SwimResult swim = current;

        QList<qsizetype> candidates;
        for (qsizetype c : groups.value(schema_repair::RoundKey{*swim.eventID, swim.round})) {
            if (teamsCompatible(c, swim, db))
                candidates.append(c);
        }
        // Reads the lineups as earlier swims left them: a slot filled for one swim is no longer
        // free for the next, so the order of the results matters.
        const std::optional<schema_repair::Placement> placement = schema_repair::placeLegSwim(swim, candidates, db);

        // Without a placement the swim is not claimed as a lead-off.
        swim.legType = placement && placement->slot == 0 ? LegType::leadOff : LegType::nonLeadOff;
        swim.eventID.reset();
        db.results[i] = swim;
        ++converted;

        if (placement) {
            // Read after the swim was stored. The two are different results, because a relay
            // result is not an individual swim.
            SwimResult relay = db.results.at(placement->relay);
            schema_repair::placeInRelay(relay, swim, placement->slot);
            db.results[placement->relay] = std::move(relay);
        }
    }
    return converted;
}

// Gives a leg swim still marked with the medley stroke the stroke of the slot its athlete holds in
// the relay. It acts only when exactly one relay of the same meet and round names the athlete. The
// strokes it assigns are never `im`, so a repaired swim is not picked up again.
int SchemaRepair::repairMedleyLegSwims(TeamDatabase& db)
{
    // The stroke of each lineup slot, first to last.
    static constexpr std::array<Stroke, 4> medleyOrder{Stroke::back, Stroke::breast, Stroke::fly, Stroke::free};

    schema_repair::RoundGroups groups;
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        const SwimResult& r = db.results.at(i);
        // Grouped by meet rather than event, because converted leg swims no longer name an event.
        if (r.isRelay && r.stroke == Stroke::im)
            groups[schema_repair::RoundKey{r.meetID, r.round}].append(i);
    }

    int changed = 0;
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        const SwimResult& before = db.results.at(i);
        if (before.isRelay || before.legType == LegType::actual || before.stroke != Stroke::im || !before.athleteID)
            continue;
        SwimResult swim = before;

        // A leg distance too large to be multiplied by four matches no relay
        // by the four-times rule.
        const qint64 limit = std::numeric_limits<qint64>::max() / 4;
        const bool fourLegsFit = swim.distance >= -limit && swim.distance <= limit;
        const qint64 fourLegs = fourLegsFit ? swim.distance * 4 : 0;

        std::vector<schema_repair::Placement> matches;
        for (qsizetype c : groups.value(schema_repair::RoundKey{swim.meetID, swim.round})) {
            const SwimResult& relay = db.results.at(c);
            // The swim may hold the distance of the leg or of the whole relay: for a relay of 200,
            // both 50 and 200 qualify, and so does 0 for unknown.
            const bool qualifies
                = swim.distance == 0 || relay.distance == swim.distance || (fourLegsFit && relay.distance == fourLegs);
            if (!qualifies)
                continue;
            const qsizetype j = schema_repair::firstFourSlotOf(relay.relayLegs, *swim.athleteID);
            if (j >= 0)
                matches.push_back({c, j});
        }

        if (matches.size() == 1) {
            const schema_repair::Placement match = matches.front();
            const SwimResult& relay = db.results.at(match.relay);
            swim.stroke = medleyOrder[std::size_t(match.slot)];
            // A relay of 200 gives 50. A relay without a distance leaves the swim's own in place.
            if (relay.distance >= 1)
                swim.distance = relay.distance / 4;
            // The lineup overrules a lead-off mark in a later slot. The opposite case, a first
            // slot marked as not leading off, is left alone.
            if (swim.legType == LegType::leadOff && match.slot != 0)
                swim.legType = LegType::nonLeadOff;
        } else if (swim.legType == LegType::leadOff) {
            // Whoever leads off a medley relay swims backstroke.
            swim.stroke = Stroke::back;
        }

        // Compared before the write, while `before` still refers to the stored result; an
        // unchanged swim is neither written nor counted.
        if (!(swim == before)) {
            db.results[i] = std::move(swim);
            ++changed;
        }
    }
    return changed;
}

RelayLegs SchemaRepair::fourLegSlots(const RelayLegs& legs)
{
    RelayLegs four(legs.begin(), legs.begin() + std::min<std::size_t>(4, legs.size()));
    // Missing slots are filled with empty ones, so the result has exactly four.
    four.resize(4);
    return four;
}

// For each relay entry, gathers the relay results of the same meet, team, letter and event, then
// copies the final's lineup to the entry's main slots and the prelim's to its prelim slots. With
// `fillOnlyEmpty`, a lineup that already names someone is kept. An empty set of `meetIDs` selects
// no meet, while none selects all of them.
int SchemaRepair::fillRelayEntryLineups(TeamDatabase& db, const std::optional<QSet<QUuid>>& meetIDs,
                                        bool fillOnlyEmpty)
{
    QHash<QUuid, std::vector<const SwimResult*>> sourcesByMeet;
    for (const SwimResult& r : std::as_const(db.results)) {
        if (!r.isRelay || r.legType != LegType::actual || !r.teamID)
            continue;
        if (meetIDs && !meetIDs->contains(r.meetID))
            continue;
        sourcesByMeet[r.meetID].push_back(&r);
    }
    if (sourcesByMeet.isEmpty())
        return 0;

    QHash<QUuid, const MeetEvent*> events;
    for (const Meet& meet : std::as_const(db.meets)) {
        if (!sourcesByMeet.contains(meet.id))
            continue;
        for (const MeetEvent& event : meet.events) {
            // With an ID used twice, the first event found stays.
            if (!events.contains(event.id))
                events.insert(event.id, &event);
        }
    }

    // The pointers above stay valid: results and meets are only read here;
    // the entries list is the one that changes.
    int changed = 0;
    for (qsizetype i = 0; i < db.entries.size(); ++i) {
        // Read as const so that an entry that needs no change does not cause a copy of a shared
        // list.
        const MeetEntry& before = std::as_const(db.entries).at(i);
        if (!before.isRelay || !before.teamID || !before.eventID)
            continue;
        const auto sources = sourcesByMeet.constFind(before.meetID);
        if (sources == sourcesByMeet.cend())
            continue;
        // Without its event the entry cannot be compared with results, so it is left alone.
        const MeetEvent* event = events.value(*before.eventID, nullptr);
        if (!event)
            continue;

        const QString letter = schema_repair::relayLetterKey(before.relayLetter);
        std::vector<const SwimResult*> matches;
        for (const SwimResult* r : *sources) {
            if (r->teamID == before.teamID && schema_repair::relayLetterKey(r->relayLetter) == letter
                && schema_repair::resultBelongsToEvent(*r, *before.eventID, *event, events))
                matches.push_back(r);
        }
        if (matches.empty())
            continue;

        const SwimResult* finalResult = schema_repair::chooseResult(matches, Round::final);
        const SwimResult* prelim = schema_repair::chooseResult(matches, Round::prelim);
        MeetEntry entry = before;

        if (finalResult && hasLegAthletes(*finalResult)) {
            bool mayWrite = !fillOnlyEmpty;
            // Names typed in the entry count as a lineup too: one typed name among the four legs
            // is enough to keep the final's lineup out.
            if (!mayWrite) {
                mayWrite = !schema_repair::anyAthlete(entry.relayLegs, 4);
                for (qsizetype leg = 0; mayWrite && leg < 4; ++leg)
                    mayWrite = legName(entry, leg).isEmpty();
            }
            if (mayWrite)
                schema_repair::writeFinalLineup(entry, *finalResult);
        }

        if (prelim) {
            const RelayLegs prelimLegs = entry.prelimRelayLegs.value_or(RelayLegs{});
            // Unlike the main lineup, all prelim slots are looked at, not just the first four.
            const bool prelimHasAthlete = schema_repair::anyAthlete(prelimLegs, qsizetype(prelimLegs.size()));
            if (!(fillOnlyEmpty && prelimHasAthlete)) {
                if (hasLegAthletes(*prelim))
                    entry.prelimRelayLegs = fourLegSlots(prelim->relayLegs);
                else if (finalResult && prelimLegs.empty())
                    entry.prelimRelayLegs = fourLegSlots(prelim->relayLegs);
            }
        }

        if (!(entry == before)) {
            db.entries[i] = std::move(entry);
            ++changed;
        }
    }
    return changed;
}

int removeBlankUnusedEvents(TeamDatabase& db)
{
    return SchemaRepair::removeBlankEvents(db);
}

int convertRelayEventSwimsToLegs(TeamDatabase& db)
{
    return SchemaRepair::convertRelayEventSwimsToLegs(db);
}

// `limitedTo` holds the meets to repair; none repairs every meet.
int repairRelayLegs(TeamDatabase& db, const std::optional<QSet<QUuid>>& limitedTo, bool fillOnlyEmpty)
{
    return SchemaRepair::fillRelayEntryLineups(db, limitedTo, fillOnlyEmpty);
}

int fixMedleyLegStrokes(TeamDatabase& db)
{
    return SchemaRepair::repairMedleyLegSwims(db);
}

} // namespace qvl
