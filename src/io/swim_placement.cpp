/*
 * Helpers that place imported swims and entries. They only read the database and lists they are
 * given and hand back copies or small values, so the adapter calling them does the writing. The
 * one thing they keep between calls is a constant list of import parts. The lookups report a miss
 * with an unset optional, which callers must test before use.
 */
#include "io/swim_placement.h"

#include "model/swim_time.h"

#include <algorithm>

namespace qvl {

namespace {

// 0, 99 and 109 all count as open, so two open age groups match even when their numbers differ; 98
// is still a real limit.
bool isOpenTop(qint64 highAge)
{
    return highAge < 1 || highAge > 98;
}

} // namespace

std::vector<double> importedSplits(const std::vector<double>& splits, std::optional<int> count, double finalTime)
{
    // This is also true for an empty list, so a swim without split records ends here whatever
    // `count` says.
    if (std::none_of(splits.cbegin(), splits.cend(), [](double v) { return isValidSwimTime(v); }))
        return {};
    return normalizedSplits(splits, count, finalTime);
}

std::optional<MeetEvent> findSwimOffEvent(const SwimOffRace& race, const TeamDatabase& db)
{
    const auto meet = std::find_if(db.meets.cbegin(), db.meets.cend(), [&](const Meet& m) { return m.id == race.meetID; });
    if (meet == db.meets.cend())
        return std::nullopt;
    // Dives are compared with distance 0, so a distance given in the file for a dive cannot spoil
    // the match.
    const qint64 distance = race.stroke == Stroke::diving ? 0 : race.distance;

    std::vector<const MeetEvent*> candidates;
    for (const MeetEvent& e : meet->events) {
        // The number test keeps the swim-off's own event out of its candidates. Low ages must be
        // equal exactly; only the high age has an open form.
        if (e.kind == EventKind::result && e.number != race.eventNumber && e.stroke == race.stroke &&
            e.distance == distance && e.isRelay == race.isRelay &&
            (e.gender == race.gender || e.gender == Gender::mixed) && e.lowAge == race.lowAge &&
            (e.highAge == race.highAge || (isOpenTop(e.highAge) && isOpenTop(race.highAge))))
            candidates.push_back(&e);
    }
    if (candidates.empty())
        return std::nullopt;
    if (candidates.size() == 1)
        return *candidates.front();

    // Counted only when several events fit, since this walks every stored result. Events without a
    // swim of this owner are not in the table and read as 0 below.
    QHash<QUuid, qint64> swimsByEvent;
    for (const SwimResult& r : db.results) {
        if (r.meetID != race.meetID || !r.eventID || r.round == Round::swimOff)
            continue;
        const bool sameOwner = race.isRelay ? (r.teamID == race.teamID && r.relayLetter == race.relayLetter)
                                            : r.athleteID == race.athleteID;
        if (sameOwner)
            swimsByEvent[*r.eventID] += 1;
    }
    const MeetEvent* best = candidates.front();
    qint64 bestCount = swimsByEvent.value(best->id);
    for (const MeetEvent* e : candidates) {
        const qint64 count = swimsByEvent.value(e->id);
        // Strictly greater: counts of 1, 2, 2 pick the second candidate, and all zeros leave the
        // first.
        if (count > bestCount) {
            best = e;
            bestCount = count;
        }
    }
    return *best;
}

bool isSameIndividualEntry(const MeetEntry& entry, const QUuid& meetID, const std::optional<QUuid>& athleteID,
                           const std::optional<QUuid>& eventID)
{
    return entry.meetID == meetID && entry.athleteID == athleteID && entry.eventID == eventID;
}

bool isSameRelayEntry(const MeetEntry& entry, const QUuid& meetID, const std::optional<QUuid>& teamID,
                      const std::optional<QUuid>& eventID, const QString& relayLetter)
{
    return entry.meetID == meetID && entry.isRelay && entry.teamID == teamID && entry.eventID == eventID &&
           entry.relayLetter == relayLetter;
}

bool isSameRelayEntry(const MeetEntry& entry, const QUuid& meetID, const std::optional<QUuid>& teamID,
                      const std::optional<QUuid>& eventID, const SwimResult& swim)
{
    return isSameRelayEntry(entry, meetID, teamID, eventID, swim.relayLetter);
}

RelayLegs relayLegsFromOrders(const std::vector<std::pair<qint64, std::optional<QUuid>>>& orders)
{
    // All four legs start empty. A later pair without an athlete clears its leg again: (2, X) and
    // then (2, none) leaves leg 2 empty.
    RelayLegs legs(4);
    for (const auto& [order, athlete] : orders) {
        if (order >= 1 && order <= 4)
            legs[size_t(order - 1)] = athlete;
    }
    return legs;
}

std::optional<QUuid> relayLegAthleteID(const HY3RelayLeg& leg, const QHash<qint64, QUuid>& athleteByNumber)
{
    // Looked up with constFind because `value()` would return a null id for an unknown number,
    // which a caller could not tell from an athlete.
    const auto it = athleteByNumber.constFind(leg.athleteNumber);
    if (it == athleteByNumber.constEnd())
        return std::nullopt;
    return it.value();
}

std::vector<HY3Entry> hy3EntriesWithFinals(const std::vector<HY3Entry>& entries)
{
    std::vector<HY3Entry> kept;
    for (const HY3Entry& entry : entries) {
        // One final is enough to keep the entry whole, its results of other rounds included.
        if (std::any_of(entry.results.cbegin(), entry.results.cend(),
                        [](const HY3RoundResult& r) { return r.round == Round::final; }))
            kept.push_back(entry);
    }
    return kept;
}

const std::vector<ZephaneImportPart>& allZephaneImportParts()
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ZephaneImportPart> parts{ZephaneImportPart::events, ZephaneImportPart::rosterAndEntries,
                                                      ZephaneImportPart::results};
    return parts;
}

QString zephaneImportPartTitle(ZephaneImportPart part)
{
    // There is no default case, so a compiler can warn when a new part has no title; the return
    // below only serves values outside the enum.
    switch (part) {
    case ZephaneImportPart::events:
        return QStringLiteral("Events");
    case ZephaneImportPart::rosterAndEntries:
        return QStringLiteral("Roster & Entries");
    case ZephaneImportPart::results:
        return QStringLiteral("Results");
    }
    return {};
}

} // namespace qvl
