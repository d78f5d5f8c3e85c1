/*
 * Runs each record through a chain of early exits, where the first failing test drops it, and then
 * cuts each event group to its best places. Swims, entries and plain events meet in
 * passesEventRules, so a rule changed there changes for all three. What a record lacks is looked
 * up through index, and a team still unknown after that fails an active team filter. The place cut
 * works on positions in the result list and hands them back in their incoming order.
 */
#include "reports/settings/report_record_filter.h"

#include "model/json_coding.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace qvl {

namespace {

template <typename T>
bool inSetOrEmpty(const std::set<T>& set, const T& value)
{
    return set.empty() || set.count(value) > 0;
}

bool passesHeat(ReportHeatParity parity, qint64 heat)
{
    switch (parity) {
    case ReportHeatParity::all:
        return true;
    case ReportHeatParity::odd:
        return heat >= 1 && heat % 2 == 1;
    case ReportHeatParity::even:
        // Without the lower bound heat 0 would pass as even, since 0 % 2 is 0.
        return heat >= 1 && heat % 2 == 0;
    }
    return true;
}

} // namespace

bool ReportRecordFilter::passesTeam(const std::optional<QUuid>& teamID, const std::optional<QUuid>& athleteID) const
{
    if (teamSet->isEmpty())
        return true;
    std::optional<QUuid> team = teamID;
    // The record's own team wins; the athlete is asked only when it names none.
    if (!team) {
        const Athlete* athlete = index ? index->athlete(athleteID) : nullptr;
        if (athlete)
            team = athlete->teamID; // the primary team only
    }
    return team && teamSet->contains(*team);
}

std::optional<MeetEvent> swimEvent(const SwimResult& swim, const DatabaseIndex& index)
{
    if (swim.eventID) {
        const auto found = index.events.constFind(*swim.eventID);
        if (found != index.events.constEnd())
            return *found;
    }
    // An id missing from the index falls through to the number, where 0 would match events that
    // are themselves numbered 0.
    if (swim.eventNumber < 1)
        return std::nullopt;
    const Meet* meet = index.meet(swim.meetID);
    if (!meet)
        return std::nullopt;
    for (const MeetEvent& event : meet->events)
        if (event.number == swim.eventNumber && event.stroke == swim.stroke && event.distance == swim.distance
            && event.isRelay == swim.isRelay && event.gender == swim.gender)
            return event;
    for (const MeetEvent& event : meet->events)
        if (event.number == swim.eventNumber)
            return event;
    return std::nullopt;
}

// Intersects the two ranges and asks whether an age is left. Band 11-12 with filter 13-14 gives
// low 13 and high 12 and fails; band 0-10 with filter 9-99 gives 9 to 10 and passes.
bool ageBandOverlaps(qint64 lowAge, qint64 highAge, bool applies, const ReportFilterSet& filters)
{
    if (!applies)
        return true;
    qint64 low = 0;
    if (lowAge >= 1)
        low = lowAge;
    if (filters.lowAge >= 1)
        low = std::max(low, filters.lowAge);
    qint64 high = 999;
    if (highAge < 99)
        high = highAge;
    if (filters.highAge < 99)
        high = std::min(high, filters.highAge);
    return low <= high;
}

qint64 entryAge(const Athlete* athlete, const MeetEntry& entry, const DatabaseIndex& index)
{
    if (!athlete)
        return 0;
    const Meet* meet = index.meet(entry.meetID);
    if (!meet)
        return athlete->age;
    // Birth date, else manual age, else stored age.
    return athlete->ageOn(meet->ageUpDate.value_or(meet->startDate));
}

bool ReportRecordFilter::passesEventRules(qint64 number, std::optional<qint64> session, Stroke stroke,
                                          qint64 distance, bool isRelay, Gender eventGender, qint64 lowAge,
                                          qint64 highAge) const
{
    if (!inSetOrEmpty(eventNumbers, number))
        return false;
    if (!sessions.empty() && !(session && *session >= 1 && sessions.count(*session) > 0))
        return false;
    if (!inSetOrEmpty(strokes, stroke))
        return false;
    // Diving skips the distance test, so choosing only 50 and 100 does not remove diving events.
    if (stroke != Stroke::diving && !inSetOrEmpty(distances, distance))
        return false;
    if (relayMode == ReportRelayMode::individual && isRelay)
        return false;
    if (relayMode == ReportRelayMode::relay && !isRelay)
        return false;
    if (genderOn && gender && eventGender != *gender && eventGender != Gender::mixed)
        return false;
    return ageBandOverlaps(lowAge, highAge, bandAgeOn, filters);
}

bool ReportRecordFilter::passesEvent(const MeetEvent& event) const
{
    return passesEventRules(event.number, event.session, event.stroke, event.distance, event.isRelay, event.gender,
                            event.lowAge, event.highAge);
}

// An age below 1 counts as unknown and passes the age limits, but a group must match exactly.
// Without an athlete neither can be checked, so the record stays only when both filters are off.
bool ReportRecordFilter::passesAthleteAge(const Athlete* athlete, qint64 age) const
{
    if (!athlete)
        return group.isEmpty() && !ageOn;
    if (!group.isEmpty() && athlete->groupCode != group)
        return false;
    if (ageOn && age >= 1) {
        const qint64 low = filters.lowAge >= 1 ? filters.lowAge : 0;
        const qint64 high = filters.highAge < 99 ? filters.highAge : 999;
        if (age < low || age > high)
            return false;
    }
    return true;
}

bool ReportRecordFilter::passesSwim(const SwimResult& swim) const
{
    if (!passesTeam(swim.teamID, swim.athleteID))
        return false;
    if (eventLevel) {
        std::optional<MeetEvent> event;
        // The session is read from the event, and a swim numbered 0 needs the event's number when
        // numbers are filtered; otherwise the lookup is skipped. At number 0, swimEvent can
        // succeed only through the event id.
        if (index && (!sessions.empty() || (swim.eventNumber == 0 && !eventNumbers.empty())))
            event = swimEvent(swim, *index);
        const qint64 number = swim.eventNumber >= 1 ? swim.eventNumber : (event ? event->number : 0);
        const std::optional<qint64> session = event ? std::optional<qint64>(event->session) : std::nullopt;
        // Only number and session may come from the event; the other values are the swim's own, so
        // they are still tested when no event is found.
        if (!passesEventRules(number, session, swim.stroke, swim.distance, swim.isRelay, swim.gender, swim.lowAge,
                              swim.highAge))
            return false;
    }
    if (!inSetOrEmpty(rounds, swim.round))
        return false;
    if (!inSetOrEmpty(courses, swim.course))
        return false;
    if (excludeExhibition && swim.isExhibition)
        return false;
    if (statusOn) {
        switch (swim.status) {
        case ResultStatus::dnf:
        case ResultStatus::dfs:
            if (!filters.includeDNF)
                return false;
            break;
        case ResultStatus::ns:
        case ResultStatus::scratch:
            if (!filters.includeNoShows)
                return false;
            break;
        case ResultStatus::dq:
            if (!filters.includeDQ)
                return false;
            break;
        case ResultStatus::ok:
            break;
        }
    }
    if (entryFlagsOn && !filters.includeBonus && swim.isBonus.value_or(false))
        return false;
    if (!passesHeat(heatParity, swim.heat))
        return false;
    // A relay swim stops here, as group and age are tested against a single swimmer.
    if (swim.isRelay)
        return true;
    if (athleteFiltersOn) {
        const Athlete* athlete = index ? index->athlete(swim.athleteID) : nullptr;
        if (!passesAthleteAge(athlete, swim.ageAtMeet))
            return false;
    }
    return true;
}

bool ReportRecordFilter::passesEntry(const MeetEntry& entry) const
{
    if (!passesTeam(entry.teamID, entry.athleteID))
        return false;
    // An entry with no event id skips the event tests and stays, while one whose id cannot be
    // resolved is dropped.
    if (eventLevel && entry.eventID) {
        const MeetEvent* event = nullptr;
        if (index) {
            const auto found = index->events.constFind(*entry.eventID);
            if (found != index->events.constEnd())
                event = &*found;
        }
        if (!event || !passesEvent(*event))
            return false;
    }
    if (excludeExhibition && entry.isExhibition)
        return false;
    if (entryFlagsOn) {
        if (!filters.includeAlternates && entry.isAlternate)
            return false;
        if (!filters.includeScratched && entry.isScratched.value_or(false))
            return false;
        if (!filters.includeBonus && entry.isBonus)
            return false;
    }
    if (!passesHeat(heatParity, entry.heat))
        return false;
    if (!athleteFiltersOn || entry.isRelay || !entry.athleteID)
        return true;
    const Athlete* athlete = index ? index->athlete(entry.athleteID) : nullptr;
    qint64 age = 0;
    if (athlete) {
        // entryAge takes nothing but the meet from the entry, so athlete and meet identify the age
        // completely. Nothing clears these ages, so a filter must not outlive a change of birth or
        // meet dates; and as this const method writes them, two threads must not call it on the
        // same filter.
        const std::pair<QUuid, QUuid> key{athlete->id, entry.meetID};
        const auto cached = m_entryAges.constFind(key);
        if (cached != m_entryAges.constEnd()) {
            age = *cached;
        } else {
            // A found athlete implies a non-null index, so the dereference is valid.
            age = entryAge(athlete, entry, *index);
            m_entryAges.insert(key, age);
        }
    }
    return passesAthleteAge(athlete, age);
}

bool ReportRecordFilter::keepsAthlete(const Athlete& athlete, const QSet<QUuid>& referencedIDs) const
{
    // An athlete named by a kept record stays even when on none of the selected teams.
    if (referencedIDs.contains(athlete.id))
        return true;
    for (const QUuid& team : *teamSet)
        if (isOnTeam(athlete, team))
            return true;
    return false;
}

namespace {

// Sort key of one swim inside its event group: placed before unplaced, by
// place; then valid marks before the rest, by mark. A mark that is not a
// finite number sorts as no mark at all.
struct PlaceKey {
    int placedRank;
    qint64 place;
    int validRank;
    int finiteRank;
    double mark;

    auto tie() const { return std::tie(placedRank, place, validRank, finiteRank, mark); }
};

// Smaller keys sort first, so diving points are negated: 250.5 becomes -250.5 and comes before
// -240. A disqualified swim with time 31.2 is finite but not valid; its validRank of 1 puts it
// behind the valid marks among unplaced swims.
PlaceKey placeKey(const SwimResult& swim, bool diving)
{
    const double raw = diving ? swim.divePointsTotal : swim.time;
    const bool finite = std::isfinite(raw);
    const bool valid = finite && raw > 0 && swim.status == ResultStatus::ok;
    const bool placed = swim.place >= 1;
    // NaN compares false with everything and would break the order the sort depends on, so such
    // marks become 0.0 and finiteRank puts them behind the finite ones.
    return PlaceKey{placed ? 0 : 1, placed ? swim.place : 0, valid ? 0 : 1, finite ? 0 : 1,
                    finite ? (diving ? -raw : raw) : 0.0};
}

} // namespace

bool resultPlaceOrder(const SwimResult& a, const SwimResult& b)
{
    // The stroke is read from `a` alone, so both swims must be diving or neither; within a group
    // this holds because placeGroupKey includes the stroke.
    const bool diving = a.stroke == Stroke::diving;
    // tie() refers into the two temporary keys, which live until this expression ends; a tuple
    // stored beyond it would dangle.
    return placeKey(a, diving).tie() < placeKey(b, diving).tie();
}

// With round and age band in the key, each round and each band under one event number gets its own
// cut.
QString placeGroupKey(const SwimResult& swim)
{
    return QStringList{uuidText(swim.meetID),
                       QString::number(swim.eventNumber),
                       rawValue(swim.gender),
                       rawValue(swim.stroke),
                       QString::number(swim.distance),
                       swim.isRelay ? QStringLiteral("true") : QStringLiteral("false"),
                       QString::number(swim.lowAge) + QLatin1Char('-') + QString::number(swim.highAge),
                       rawValue(swim.round)}
        .join(QLatin1Char('|'));
}

namespace {

// Sorts each group, marks its first swims, then walks the candidates again to restore their order.
// The limit counts swims, not place numbers: with `places` 3 and a group placed 1, 2, 3, 3, kept
// is 3, and of the two swims sharing place 3 the one with the poorer mark goes, or the later one
// if they are equal there too.
template <typename List>
std::vector<qsizetype> topPlacesAmong(const List& results, const std::vector<qsizetype>& candidates, qint64 places)
{
    QHash<QString, std::vector<qsizetype>> groups;
    std::vector<QString> order;
    for (qsizetype i : candidates) {
        const QString key = placeGroupKey(results[i]);
        auto it = groups.find(key);
        if (it == groups.end()) {
            order.push_back(key);
            it = groups.insert(key, {});
        }
        it->push_back(i);
    }
    std::vector<bool> keep(size_t(results.size()), false);
    for (const QString& key : order) {
        std::vector<qsizetype>& members = groups[key];
        std::stable_sort(members.begin(), members.end(), [&](qsizetype x, qsizetype y) {
            return resultPlaceOrder(results[x], results[y]);
        });
        const size_t kept = size_t(std::min<qint64>(places, qint64(members.size())));
        for (size_t k = 0; k < kept; ++k)
            keep[size_t(members[k])] = true;
    }
    std::vector<qsizetype> out;
    for (qsizetype i : candidates)
        if (keep[size_t(i)])
            out.push_back(i);
    return out;
}

} // namespace

std::vector<qsizetype> topPlacesPerEvent(const QList<SwimResult>& results, const std::vector<qsizetype>& candidates,
                                         qint64 places)
{
    return topPlacesAmong(results, candidates, places);
}

std::vector<qsizetype> topPlacesPerEvent(const SharedList<SwimResult>& results,
                                         const std::vector<qsizetype>& candidates, qint64 places)
{
    return topPlacesAmong(results, candidates, places);
}

QList<SwimResult> topPlacesPerEvent(const QList<SwimResult>& results, qint64 places)
{
    std::vector<qsizetype> all(size_t(results.size()));
    for (qsizetype i = 0; i < results.size(); ++i)
        all[size_t(i)] = i;
    QList<SwimResult> out;
    for (qsizetype i : topPlacesPerEvent(results, all, places))
        out.append(results[i]);
    return out;
}

} // namespace qvl
