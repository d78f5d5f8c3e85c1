/*
 * Supplies the lookups, filters and labels that report builders share, worked out on demand from
 * the context's own `db` and `index` without changing either. The chosen meet and team are
 * resolved by id through `index`, and a missing id leads to a null pointer, an empty list or a
 * placeholder text rather than an error. Two athlete filters stand side by side: the roster lists
 * test the stored age, while athletes reached through swims or entries are tested on the report
 * age, which depends on the chosen meet. Relay names also obey a column switch, and the event list
 * obeys the stroke, distance and relay filters.
 */
#include "reports/context/report_context.h"

#include "analysis/eligibility_engine.h"
#include "model/dates.h"
#include "model/meet_event.h"
#include "model/standard_events.h"
#include "model/text_fields.h"

#include <algorithm>

namespace qvl {

namespace {

// This is the key looked up in `columnState`, so it must match the catalogued key exactly; under
// another spelling `columnOn` would find nothing and the marks could not be turned off.
const QString kMedleyStrokes = QStringLiteral("Medley strokes");

// Stroke marks of the four legs of a medley relay, in swimming order.
QString medleyLegMark(qsizetype leg)
{
    static const char* const marks[] = {"BK", "BR", "FLY", "FR"};
    // A leg outside 0 to 3 gives an empty string, so the table is never read past its end; leg 2
    // gives "FLY".
    return leg >= 0 && leg < 4 ? QString::fromLatin1(marks[leg]) : QString();
}

// The inclusive age window of the athlete filters: a low age below 1 is no
// lower bound, a high age above 98 no upper bound.
bool ageInWindow(qint64 age, qint64 lowAge, qint64 highAge)
{
    // The defaults 0 and 109 turn into the window 0 to 999, while 11 and 12 keep exactly those two
    // ages. A negative age fails even the open window.
    const qint64 low = lowAge >= 1 ? lowAge : 0;
    const qint64 high = highAge <= 98 ? highAge : 999;
    return low <= age && age <= high;
}

} // namespace

const Meet* ReportContext::meet() const
{
    return meetID ? index.meet(meetID) : nullptr;
}

const Team* ReportContext::team() const
{
    return teamID ? index.team(teamID) : nullptr;
}

const Athlete* ReportContext::athlete(const std::optional<QUuid>& id) const
{
    // An empty optional, such as a free relay slot, gives null without a lookup, so callers can
    // pass leg ids straight in and test only the pointer.
    return id ? index.athlete(id) : nullptr;
}

qint64 ReportContext::age(const Athlete& athlete) const
{
    const Meet* chosen = meet();
    if (!chosen)
        return athlete.age;
    // The birth date wins over a manual age. An athlete who turns 14 between the meet's start and
    // a later age-up date counts as 14; without an age-up date the same athlete counts as 13.
    if (athlete.birthDate)
        return wholeYears(*athlete.birthDate, chosen->ageUpDate.value_or(chosen->startDate));
    if (athlete.manualAge)
        return *athlete.manualAge;
    return athlete.age;
}

QString ReportContext::filterDescription() const
{
    QStringList phrases;
    if (const Team* chosen = team())
        phrases << chosen->name;
    if (gender)
        phrases << genderWord(*gender, db.preferences.genderDesignation);
    if (!group.isEmpty())
        phrases << QStringLiteral("Group ") + group;
    // This tests the raw limits, not the window they produce: 0 to 100 has no upper bound in
    // `ageInWindow`, yet still shows its phrase.
    if (lowAge > 0 || highAge < 109)
        phrases << ageRangeLabel(lowAge, highAge);
    if (course)
        phrases << reportCourseWord(*course);
    if (since)
        phrases << QStringLiteral("since ") + sharedSlashDateFormatter().string(*since);
    if (until)
        phrases << QStringLiteral("until ") + sharedSlashDateFormatter().string(*until);
    phrases << extraFilterLabels;
    return phrases.join(QStringLiteral(" \u00B7 "));
}

QList<Athlete> ReportContext::athletes() const
{
    return listedAthletes(true);
}

QList<Athlete> ReportContext::athletesOfAnyAge() const
{
    return listedAthletes(false);
}

// Takes the roster of the chosen team, drops athletes by each filter that is set, and sorts last
// so that only the kept ones are ordered. Passing false skips just the age test, which is the
// whole difference between `athletes` and `athletesOfAnyAge`.
QList<Athlete> ReportContext::listedAthletes(bool byStoredAge) const
{
    const QList<Athlete> roster = EligibilityEngine::rosterAthletes(db.athletes, teamID, includeInactive, {});
    QList<Athlete> kept;
    for (const Athlete& a : roster) {
        if (gender && a.gender != *gender)
            continue;
        if (!group.isEmpty() && a.groupCode != group)
            continue;
        if (!subgroup.isEmpty() && a.subgroupCode != subgroup)
            continue;
        if (!schoolYear.isEmpty() && a.schoolYear != schoolYear)
            continue;
        // The roster lists filter on the stored age; only the meet reports
        // use the report age.
        if (byStoredAge && !ageInWindow(a.age, lowAge, highAge))
            continue;
        kept.append(a);
    }
    return sortReportAthletes(std::move(kept), athleteSort, index);
}

// Repeats the gender, group, subgroup and school year tests of `listedAthletes`, but does not look
// at `includeInactive`, so that switch has no say over athletes found through their swims.
bool ReportContext::athletePassesFilters(const Athlete& a) const
{
    if (!isOnTeam(a, teamID))
        return false;
    if (gender && a.gender != *gender)
        return false;
    if (!group.isEmpty() && a.groupCode != group)
        return false;
    if (!subgroup.isEmpty() && a.subgroupCode != subgroup)
        return false;
    if (!schoolYear.isEmpty() && a.schoolYear != schoolYear)
        return false;
    // An athlete stored as 12 who is 13 on the meet's age-up date fails a window of 11 to 12 here,
    // though `athletes` would list them.
    return ageInWindow(age(a), lowAge, highAge);
}

// The parameter hides the context's own `meetID`, so the meet asked for need not be the chosen
// one.
const SharedList<MeetEntry> ReportContext::meetEntries(const QUuid& meetID) const
{
    const auto found = index.entriesByMeet.constFind(meetID);
    if (found == index.entriesByMeet.cend())
        return {};
    const SharedList<MeetEntry>& all = *found;
    if (!teamID)
        return all;
    SharedList<MeetEntry> kept;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const MeetEntry& entry = all.at(i);
        // An entry of the chosen team is taken whatever its athlete; moving on at once also keeps
        // the athlete test below from adding it twice.
        if (entry.teamID == teamID) {
            kept.appendShared(all, i);
            continue;
        }
        // Only the athlete's first team counts: an entry made for another
        // team stays with the athlete's own club.
        const Athlete* swimmer = athlete(entry.athleteID);
        if (swimmer && swimmer->teamID == teamID)
            kept.appendShared(all, i);
    }
    return kept;
}

const SharedList<SwimResult>& ReportContext::meetResults(const QUuid& meetID) const
{
    // The method returns a reference, so a meet without results gets one lasting empty list
    // instead of a temporary. Other references point into `index` and must not be used after it is
    // replaced or destroyed.
    static const SharedList<SwimResult> none;
    const auto found = index.resultsByMeet.constFind(meetID);
    return found == index.resultsByMeet.cend() ? none : *found;
}

bool ReportContext::columnOn(const QString& key) const
{
    // Looking up with `find` leaves the map as it is. An empty `columnState` therefore shows
    // everything.
    const auto found = columnState.find(key);
    return found == columnState.end() || found->second;
}

QString ReportContext::resultRelayLegNames(const SwimResult& result) const
{
    const bool marks = result.isRelay && result.stroke == Stroke::im && columnOn(kMedleyStrokes);
    // Fewer than four stored legs are filled up to four slots; more than four are all listed.
    const qsizetype slots = std::max<qsizetype>(qsizetype(result.relayLegs.size()), 4);
    QStringList names;
    for (qsizetype i = 0; i < slots; ++i) {
        QString name;
        const Athlete* swimmer =
            i < qsizetype(result.relayLegs.size()) ? athlete(result.relayLegs[size_t(i)]) : nullptr;
        if (swimmer) {
            name = swimmer->displayName(db.preferences.nameCase);
        } else {
            // `value` gives an empty name past the end of the list, so a short list of typed names
            // needs no check of its own.
            name = trimmedSpacesAndTabs(result.relayLegNames.value(i));
            if (name.isEmpty())
                name = QStringLiteral("Leg %1 \u2014 not named").arg(i + 1);
        }
        // Without the bound, a fifth slot would end in an empty pair of parentheses.
        if (marks && i < 4)
            name += QStringLiteral(" (") + medleyLegMark(i) + QLatin1Char(')');
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString ReportContext::entryRelayLegNames(const RelayLegs& legs, const MeetEvent& event) const
{
    const bool marks = event.isRelay && event.stroke == Stroke::im && columnOn(kMedleyStrokes);
    QStringList names;
    // Unlike a result, an entry with fewer legs is not filled up, and legs after the fourth are
    // ignored.
    const qsizetype count = std::min<qsizetype>(qsizetype(legs.size()), 4);
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QUuid>& id = legs[size_t(i)];
        const Athlete* swimmer = athlete(id);
        QString name = swimmer ? swimmer->displayName(db.preferences.nameCase) : QStringLiteral("\u2014");
        // The mark follows the slot's position, so an empty first slot stays a bare dash and the
        // second swimmer is still marked "BR".
        if (marks && id)
            name += QStringLiteral(" (") + medleyLegMark(i) + QLatin1Char(')');
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

std::vector<EventKey> ReportContext::resultEventKeys() const
{
    const Course chosen = course.value_or(Course::scy);
    std::vector<EventKey> keys = standardEvents(chosen);
    for (const SwimResult& result : db.results) {
        if (result.course != chosen || result.stroke == Stroke::diving)
            continue;
        // The key holds only stroke, distance and relay flag, so many swims of one unusual
        // distance add a single event.
        const EventKey key{result.stroke, result.distance, result.isRelay};
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    std::vector<EventKey> kept;
    for (const EventKey& key : keys) {
        if (!strokeFilter.empty() && !strokeFilter.count(key.stroke))
            continue;
        if (!distanceFilter.empty() && !distanceFilter.count(key.distance))
            continue;
        if ((relayFilter == ReportRelayMode::individual && key.isRelay)
            || (relayFilter == ReportRelayMode::relay && !key.isRelay))
            continue;
        kept.push_back(key);
    }
    // Sorting after the merge moves the added events from the end to their proper places; events
    // with equal order keys keep their merged order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const EventKey& a, const EventKey& b) { return eventOrderKey(a) < eventOrderKey(b); });
    return kept;
}

QString reportCourseWord(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("Yards");
    case Course::scm: return QStringLiteral("SC Meters");
    case Course::lcm: return QStringLiteral("LC Meters");
    }
    // Reached only by a value outside the three enumerators, which then reads as yards.
    return QStringLiteral("Yards");
}

QString reportEventLabel(const MeetEvent& event, const TeamDatabase& database)
{
    return QLatin1Char('#') + QString::number(event.number) + event.letter + QLatin1Char(' ')
        + event.title(database.preferences.genderDesignation, database.preferences.openDesignation);
}

} // namespace qvl
