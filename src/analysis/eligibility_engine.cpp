/*
 * Counts a swimmer's entries against meet and session limits, picks athletes for rosters and
 * events, and tests ages against event bands. Both `entryCounts` overloads run through
 * `countEntries`, over either the index's own entries or the pointers grouped by
 * `entriesByAthlete`. Band tests run through `checkBand`: `ageGroupCheck` passes the meet's own
 * rules, while `bandCheck` forces the filter on, and `ageBandMisses` collects what the latter
 * refuses. No state is kept between calls, but the entry pointers returned lead into the storage
 * of the index or caller and must not outlive it.
 */
#include "analysis/eligibility_engine.h"

#include "analysis/athlete_ages.h"
#include "model/age_group_system.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/meet.h"
#include "model/meet_event.h"
#include "model/team_database.h"

#include <algorithm>

namespace qvl {

namespace eligibility_engine {
namespace {

// The test for a limit that is off has to come first, or a count of 0 against a limit of 0 would
// read as "max". With a limit of 4, a count of 3 gives an empty text, 4 gives "max" and 5 gives
// "over".
QString limitStatus(qint64 count, qint64 limit)
{
    if (limit <= 0)
        return {};
    if (count > limit)
        return QStringLiteral("over");
    if (count == limit)
        return QStringLiteral("max");
    return {};
}

// The pointer leads into `meet.events`, so it holds only while that meet lives and its events are
// left alone.
const MeetEvent* eventOfMeet(const Meet& meet, const QUuid& eventID)
{
    const auto it = std::find_if(meet.events.cbegin(), meet.events.cend(),
                                 [&](const MeetEvent& e) { return e.id == eventID; });
    return it == meet.events.cend() ? nullptr : &*it;
}

// A low age of 0 or less means no lower end and a high age of 99 or more no upper end. An event
// for 11 and over has only one end open and is not an open event.
bool isOpenEvent(const MeetEvent& event)
{
    return event.lowAge <= 0 && event.highAge >= 99;
}

// A 9-10 event does not qualify, because its low age is above 0.
bool isTenAndUnderEvent(const MeetEvent& event)
{
    return event.lowAge <= 0 && event.highAge == 10;
}

} // namespace
} // namespace eligibility_engine

bool isEligible(AgeGroupCheck check)
{
    return check != AgeGroupCheck::tooYoung && check != AgeGroupCheck::tooOld;
}

namespace eligibility_engine {
namespace {

// This pair of overloads lets `countEntries` loop over a container of entries or of pointers with
// the same code. The pointer form dereferences at once, so null pointers must not be passed in.
const MeetEntry& entryOf(const MeetEntry& entry)
{
    return entry;
}

const MeetEntry& entryOf(const MeetEntry* entry)
{
    return *entry;
}

template <typename Entries>
EligibilityEngine::EntryCounts countEntries(const QUuid& athleteID, const Meet& meet, std::optional<qint64> session,
                                            const Entries& entries)
{
    EligibilityEngine::EntryCounts counts;
    // Bonus entries are left out only when the meet has a bonus rule, it is on and it does not
    // count toward the maximum. This affects individual entries alone; relays are counted whatever
    // their bonus flag.
    const bool bonusCounts = !meet.bonusRule || !meet.bonusRule->isOn || meet.bonusRule->countsTowardMax;
    for (const auto& item : entries) {
        const MeetEntry& entry = entryOf(item);
        // A scratch flag that was never set counts as not scratched.
        if (entry.isScratched.value_or(false) || !entry.eventID)
            continue;
        const MeetEvent* event = eventOfMeet(meet, *entry.eventID);
        if (!event || (session && event->session != *session))
            continue;
        if (entry.isRelay) {
            // Slots after the fourth are alternates, who swim nothing yet.
            const size_t swimmers = std::min<size_t>(entry.relayLegs.size(), 4);
            // Asks whether the athlete is on any of the legs, so a relay adds one even if the
            // athlete is named on two of them. An empty leg never equals an id.
            if (std::any_of(entry.relayLegs.cbegin(), entry.relayLegs.cbegin() + qsizetype(swimmers),
                            [&](const std::optional<QUuid>& leg) { return leg == athleteID; }))
                ++counts.relay;
        } else if (entry.athleteID == athleteID && (bonusCounts || !entry.isBonus)) {
            ++counts.individual;
        }
    }
    return counts;
}

} // namespace
} // namespace eligibility_engine

EligibilityEngine::EntryCounts EligibilityEngine::entryCounts(const QUuid& athleteID, const QUuid& meetID,
                                                              std::optional<qint64> session,
                                                              const DatabaseIndex& index)
{
    // An unknown meet and a meet without entries both give zero counts, which no limit reads as
    // "over".
    const Meet* meet = index.meet(meetID);
    const auto entries = index.entriesByMeet.constFind(meetID);
    if (!meet || entries == index.entriesByMeet.cend())
        return {};
    return eligibility_engine::countEntries(athleteID, *meet, session, *entries);
}

EligibilityEngine::EntryCounts EligibilityEngine::entryCounts(const QUuid& athleteID, const Meet& meet,
                                                              std::optional<qint64> session,
                                                              const std::vector<const MeetEntry*>& entries)
{
    // The entries must belong to `meet`, since their events are looked up there and an entry whose
    // event is not found is dropped.
    return eligibility_engine::countEntries(athleteID, meet, session, entries);
}

QHash<QUuid, std::vector<const MeetEntry*>> EligibilityEngine::entriesByAthlete(const QUuid& meetID,
                                                                                const DatabaseIndex& index)
{
    // Groups by athlete only. Scratches, sessions and bonus rules are left to `countEntries`, so
    // one grouping serves counts for the whole meet and for any of its sessions.
    QHash<QUuid, std::vector<const MeetEntry*>> grouped;
    const auto entries = index.entriesByMeet.constFind(meetID);
    if (entries == index.entriesByMeet.cend())
        return grouped;
    // Bound by reference, because the addresses stored below must be those of the index's entries
    // and not of a loop copy.
    for (const MeetEntry& entry : *entries) {
        if (entry.isRelay) {
            const size_t swimmers = std::min<size_t>(entry.relayLegs.size(), 4);
            for (size_t i = 0; i < swimmers; ++i) {
                const std::optional<QUuid>& leg = entry.relayLegs[i];
                if (!leg)
                    continue;
                // An athlete on two legs of one relay has the relay once.
                std::vector<const MeetEntry*>& own = grouped[*leg];
                // Looking at the last pointer is enough: entries are taken one after another, so
                // if this relay is already in the athlete's list it can only be at the end.
                if (own.empty() || own.back() != &entry)
                    own.push_back(&entry);
            }
        } else if (entry.athleteID) {
            grouped[*entry.athleteID].push_back(&entry);
        }
    }
    return grouped;
}

QString EligibilityEngine::entryLimitStatus(qint64 individual, qint64 relay, const Meet& meet,
                                            const Session* session)
{
    // The same two counts are held against the meet's limits and the session's, so the caller
    // decides what they cover. With 3 individual and 2 relay entries against meet limits of 4, 2
    // and 5, the statuses are empty, "max" and "max". A session limit of 2 individual entries
    // would add "over", which then wins.
    QStringList statuses{eligibility_engine::limitStatus(individual, meet.eligibility.maxIndividualEntries),
                         eligibility_engine::limitStatus(relay, meet.eligibility.maxRelayEntries),
                         eligibility_engine::limitStatus(individual + relay, meet.eligibility.maxCombinedEntries)};
    if (session) {
        statuses << eligibility_engine::limitStatus(individual, session->maxIndividual)
                 << eligibility_engine::limitStatus(relay, session->maxRelay)
                 << eligibility_engine::limitStatus(individual + relay, session->maxCombined);
    }
    if (statuses.contains(QStringLiteral("over")))
        return QStringLiteral("over");
    if (statuses.contains(QStringLiteral("max")))
        return QStringLiteral("max");
    return {};
}

QList<Athlete> EligibilityEngine::rosterAthletes(const SharedList<Athlete>& athletes, const std::optional<QUuid>& teamID,
                                                 bool includeInactive, const QSet<QUuid>& alwaysInclude)
{
    QList<Athlete> kept;
    for (const Athlete& athlete : athletes) {
        // `alwaysInclude` is tested first and skips both the team and the inactive test, so an
        // athlete already chosen does not vanish from the list after changing team or status.
        if (alwaysInclude.contains(athlete.id)
            || ((!athlete.isInactive || includeInactive) && isOnTeam(athlete, teamID)))
            kept.append(athlete);
    }
    sortAthletesByLastFirst(kept);
    return kept;
}

QList<Athlete> EligibilityEngine::eligibleAthletes(const MeetEvent& event, const Meet& meet,
                                                   const std::optional<QUuid>& teamID, const TeamDatabase& database,
                                                   bool swimUp, bool includeInactive,
                                                   const QSet<QUuid>& alwaysInclude)
{
    QList<Athlete> kept;
    for (const Athlete& athlete : database.athletes) {
        // Here the team test comes before `alwaysInclude`, unlike in `rosterAthletes`: a named
        // athlete skips the status, gender and age tests but still has to be on the team.
        if (!isOnTeam(athlete, teamID))
            continue;
        if (alwaysInclude.contains(athlete.id)) {
            kept.append(athlete);
            continue;
        }
        if ((athlete.isInactive && !includeInactive) || !genderMatches(athlete, event)
            || !isAgeEligible(athlete, event, meet, swimUp))
            continue;
        kept.append(athlete);
    }
    sortAthletesByLastFirst(kept);
    return kept;
}

bool EligibilityEngine::isAgeEligible(const Athlete& athlete, const MeetEvent& event, const Meet& meet, bool swimUp)
{
    const qint64 age = ageAtMeet(athlete, meet);
    // An open event is settled here, before the meet's age settings are looked at. With a minimum
    // open age of 13, a swimmer of 12 is refused and one of 13 admitted, and without a minimum
    // everyone is.
    if (eligibility_engine::isOpenEvent(event))
        return meet.eligibility.minAgeOpen <= 0 || age >= meet.eligibility.minAgeOpen;
    // This can only refuse. A swimmer who reaches the minimum still goes through the band test
    // below, so with a minimum of 6 a swimmer of 5 stops here, while one of 11 passes this line
    // and is turned away later.
    if (eligibility_engine::isTenAndUnderEvent(event) && meet.eligibility.minAge10U >= 1 &&
        age < meet.eligibility.minAge10U)
        return false;
    if (meet.ageSettings)
        return isEligible(ageGroupCheck(athlete, event, meet, swimUp));
    // Swimming up removes the lower end only. For an 11-12 event a swimmer of 9 is admitted and
    // one of 13 is not.
    if (swimUp)
        return event.highAge >= 99 || age <= event.highAge;
    // The open ends of the band are turned into 0 and 999 so that one comparison covers every
    // case.
    const qint64 lowest = event.lowAge <= 0 ? 0 : event.lowAge;
    const qint64 highest = event.highAge >= 99 ? 999 : event.highAge;
    return age >= lowest && age <= highest;
}

namespace eligibility_engine {
namespace {

// The check of an event's band with the swim-up rules given; `filter` off
// checks nothing.
AgeGroupCheck checkBand(const Athlete& athlete, const MeetEvent& event, const Meet& meet, const MeetAgeSettings& rules,
                        bool swimUp)
{
    if (!rules.filterEntries)
        return AgeGroupCheck::notChecked;
    const AgeRange band = AgeRange::forEvent(event.lowAge, event.highAge);
    // Only a band open at both ends goes unchecked; with one end missing, the other is still
    // tested.
    if (!band.min && !band.max)
        return AgeGroupCheck::notChecked;
    // Masters relays are banded by the swimmers' combined age, which says
    // nothing about any one swimmer.
    if (event.isRelay && band.min && band.max && *band.min >= 72)
        return AgeGroupCheck::notChecked;

    // Unlike `ageAtMeet`, a manual age of 0 is no age here, and a stored age
    // below 1 means the age is not known.
    qint64 age = 0;
    // A birth date wins over a manual age, and a manual age over the stored one. `bandAge` repeats
    // this order, so a change here has to be made there too.
    if (athlete.birthDate) {
        age = wholeYears(*athlete.birthDate, meetReferenceDay(meet));
    } else if (athlete.manualAge && *athlete.manualAge >= 1) {
        age = *athlete.manualAge;
    } else {
        if (athlete.age < 1)
            return AgeGroupCheck::ageUnknown;
        age = athlete.age;
    }

    // A missing end passes by itself, so a band with only a maximum of 8 admits every known age up
    // to 8.
    if ((!band.min || age >= *band.min) && (!band.max || age <= *band.max))
        return AgeGroupCheck::inBand;
    // Decided before any swim-up rule is read, since swimming up can help only those below the
    // band.
    if (band.max && age > *band.max)
        return AgeGroupCheck::tooOld;
    // Only swimmers below the minimum get this far. For an 11-12 band a swimmer of 10 gets
    // `swimsUp` when either the caller's flag or the meet's rule allows it, and `tooYoung`
    // otherwise. Relays and individual events have separate meet rules.
    const bool meetAllowsSwimUp = event.isRelay ? rules.swimUpRelays : rules.swimUpIndividual;
    return swimUp || meetAllowsSwimUp ? AgeGroupCheck::swimsUp : AgeGroupCheck::tooYoung;
}

// The age `checkBand` reads; none when it is not known.
std::optional<qint64> bandAge(const Athlete& athlete, const Meet& meet)
{
    // Has to read the same source as `checkBand`, or a miss would be reported with an age other
    // than the one that failed.
    if (athlete.birthDate)
        return wholeYears(*athlete.birthDate, meetReferenceDay(meet));
    if (athlete.manualAge && *athlete.manualAge >= 1)
        return *athlete.manualAge;
    if (athlete.age >= 1)
        return athlete.age;
    return std::nullopt;
}

} // namespace
} // namespace eligibility_engine

AgeGroupCheck EligibilityEngine::ageGroupCheck(const Athlete& athlete, const MeetEvent& event, const Meet& meet,
                                               bool swimUp)
{
    // A meet can also have settings with the filter turned off; `checkBand` answers `notChecked`
    // for that as well.
    if (!meet.ageSettings)
        return AgeGroupCheck::notChecked;
    return eligibility_engine::checkBand(athlete, event, meet, *meet.ageSettings, swimUp);
}

AgeGroupCheck EligibilityEngine::bandCheck(const Athlete& athlete, const MeetEvent& event, const Meet& meet)
{
    // Changes a copy, so the meet's own filter setting is untouched. The `false` passed below
    // means that only the meet's swim-up rules can turn `tooYoung` into `swimsUp`.
    MeetAgeSettings rules = meet.ageSettings.value_or(MeetAgeSettings{});
    rules.filterEntries = true;
    return eligibility_engine::checkBand(athlete, event, meet, rules, false);
}

std::vector<AgeBandMiss> EligibilityEngine::ageBandMisses(const Meet& meet,
                                                          const std::vector<const MeetEntry*>& entries,
                                                          const DatabaseIndex& index)
{
    std::vector<AgeBandMiss> misses;
    // The misses point at the caller's entries, the meet's events and the athlete found through
    // the index, so all three have to outlive the returned list.
    const auto add = [&](const MeetEntry* entry, const MeetEvent* event, const std::optional<QUuid>& athleteID) {
        const Athlete* athlete = index.athlete(athleteID);
        if (!athlete)
            return;
        const AgeGroupCheck check = bandCheck(*athlete, *event, meet);
        // An unknown age gives `ageUnknown`, which is not a miss. Either answer tested here means
        // an age was found, so the fallback of 0 is never what gets stored.
        if (check == AgeGroupCheck::tooYoung || check == AgeGroupCheck::tooOld)
            misses.push_back({entry, event, athlete, check, eligibility_engine::bandAge(*athlete, meet).value_or(0)});
    };
    // Scratched entries are not set apart here as they are in `countEntries`; a caller who wants
    // them left out has to drop them from `entries` first.
    for (const MeetEntry* entry : entries) {
        if (!entry || !entry->eventID)
            continue;
        const MeetEvent* event = eligibility_engine::eventOfMeet(meet, *entry->eventID);
        if (!event)
            continue;
        if (!entry->isRelay) {
            add(entry, event, entry->athleteID);
            continue;
        }
        const size_t swimmers = std::min<size_t>(entry->relayLegs.size(), 4);
        // Each leg is searched for among the legs before it. With legs A, B, A the third finds A
        // at the first position and is skipped, so A is checked once.
        for (size_t i = 0; i < swimmers; ++i) {
            const std::optional<QUuid>& leg = entry->relayLegs[i];
            // A swimmer on two legs is told once.
            if (leg && std::find(entry->relayLegs.cbegin(), entry->relayLegs.cbegin() + qsizetype(i), leg)
                           == entry->relayLegs.cbegin() + qsizetype(i))
                add(entry, event, leg);
        }
    }
    return misses;
}

QString EligibilityEngine::ageBandMissText(const AgeBandMiss& miss, GenderDesignation genderDesignation)
{
    // The event and athlete pointers are read without a test, so a miss must have both set. Any
    // check other than `tooOld` is worded as "too young".
    const QString band = AgeRange::forEvent(miss.event->lowAge, miss.event->highAge).label();
    return miss.athlete->displayName() + QStringLiteral(" (") + QString::number(miss.age) + QStringLiteral(") in #")
        + QString::number(miss.event->number) + miss.event->letter + QLatin1Char(' ')
        + miss.event->title(genderDesignation, OpenDesignation::open) + QStringLiteral(": ")
        + (miss.check == AgeGroupCheck::tooOld ? QStringLiteral("too old for ") : QStringLiteral("too young for "))
        + band;
}

bool EligibilityEngine::genderMatches(const Athlete& athlete, const MeetEvent& event)
{
    return event.gender == Gender::mixed || athlete.gender == event.gender;
}

AthleteStatusCounts EligibilityEngine::athleteStatusCounts(const SharedList<Athlete>& athletes,
                                                           const std::optional<QUuid>& teamID)
{
    AthleteStatusCounts counts;
    for (const Athlete& athlete : athletes) {
        // The conditional yields one of the two counters itself, not a copy of its value, so the
        // increment lands in `counts`. Each athlete on the team adds to exactly one of them.
        if (isOnTeam(athlete, teamID))
            ++(athlete.isInactive ? counts.inactive : counts.active);
    }
    return counts;
}

QString EligibilityEngine::athleteStatusSummary(const SharedList<Athlete>& athletes,
                                                const std::optional<QUuid>& teamID)
{
    // Both numbers are always written, so a team without athletes reads as 0 active and 0
    // inactive.
    const AthleteStatusCounts counts = athleteStatusCounts(athletes, teamID);
    return QString::number(counts.active) + QStringLiteral(" active \u00B7 ") + QString::number(counts.inactive)
        + QStringLiteral(" inactive");
}

} // namespace qvl
