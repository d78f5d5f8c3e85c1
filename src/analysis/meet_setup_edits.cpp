/*
 * Edits meets held in a database value: the edit is handed as a function to a lookup by ID, which
 * runs it on the stored record itself. The age rules work directly on a meet and keep its
 * settings, its age-up date and the copy of that date in its set-up record in step. An absent date
 * stands for the rule that counts ages at the start of the meet, so clearing the date is a
 * meaningful result there.
 */
#include "analysis/meet_setup_edits.h"

#include "model/team_database.h"

#include <algorithm>

namespace qvl {

namespace {

// Position of the first meet with the ID, or -1; callers test for a negative value before
// indexing.
qsizetype meetPosition(const TeamDatabase& database, const QUuid& id)
{
    const auto& meets = database.meets;
    for (qsizetype i = 0; i < meets.size(); ++i) {
        if (meets.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

void updateMeet(TeamDatabase& database, const QUuid& id, const std::function<void(Meet&)>& edit)
{
    // An empty function is skipped as well, since calling one would throw.
    const qsizetype pos = meetPosition(database, id);
    if (pos >= 0 && edit)
        edit(database.meets[pos]);
}

void applyAgeSettings(TeamDatabase& database, const QUuid& meetID, const MeetAgeSettings& settings,
                      const std::optional<QDateTime>& ageUpDate)
{
    updateMeet(database, meetID, [&](Meet& meet) {
        meet.ageSettings = settings;
        meet.ageUpDate = ageUpDate;
        if (meet.ambrelSetup)
            meet.ambrelSetup->ageUpDate = ageUpDate;
    });
}

bool hasBandedEvents(const Meet& meet)
{
    // One end is enough to make a band, and a meet without events has none.
    return std::any_of(meet.events.cbegin(), meet.events.cend(), [](const MeetEvent& event) {
        const AgeRange band = AgeRange::forEvent(event.lowAge, event.highAge);
        return band.min || band.max;
    });
}

bool adoptAgeGroupSystem(Meet& meet, const QString& systemID, bool heldBandedEvents)
{
    const AgeGroupSystem& system = AgeGroupSystem::system(systemID);
    // Banded events never make a meet "every event is open".
    if (!system.usesAgeGroups)
        return false;
    // Both halves are needed: a meet following a system with age groups but holding no banded
    // events still takes the new system.
    if (meet.ageSettings && AgeGroupSystem::system(meet.ageSettings->systemID).usesAgeGroups && heldBandedEvents)
        return false;
    // A date chosen on purpose stays: the meet's own, or one its rule says
    // was picked.
    const bool keepDate
        = meet.ageUpDate && (!meet.ageSettings || meet.ageSettings->ageUpRule == AgeUpRule::specificDate);
    // A kept date is stored under the specific-date rule, even when the meet had no settings
    // before. That is what makes followAgeUpRule leave it alone when the meet's dates change
    // later.
    MeetAgeSettings next;
    next.systemID = system.id;
    next.ageUpRule = keepDate ? AgeUpRule::specificDate : system.ageUpRule;
    next.filterEntries = system.usesAgeGroups;
    next.swimUpIndividual = system.swimUpIndividual;
    next.swimUpRelays = system.swimUpRelays;
    // Absent settings never equal the new ones, so a meet without any passes on. When they are
    // equal the age-up date stays untouched too.
    if (meet.ageSettings == next)
        return false;
    meet.ageSettings = next;
    if (!keepDate) {
        meet.ageUpDate = next.ageUpRule == AgeUpRule::meetStart
            ? std::nullopt
            : ageUpRuleAgeUpDate(next.ageUpRule, meet.startDate, meet.endDate, meet.course());
        if (meet.ambrelSetup)
            meet.ambrelSetup->ageUpDate = meet.ageUpDate;
    }
    return true;
}

void followAgeUpRule(const Meet& before, Meet& meet)
{
    if (!meet.ageSettings || meet.ageSettings->ageUpRule == AgeUpRule::specificDate)
        return;
    const AgeUpRule rule = meet.ageSettings->ageUpRule;
    // The date the rule gives for a meet; both the old and the new state go through it, so the two
    // are comparable.
    const auto ruleDate = [rule](const Meet& m) -> std::optional<QDateTime> {
        if (rule == AgeUpRule::meetStart)
            return std::nullopt;
        return ageUpRuleAgeUpDate(rule, m.startDate, m.endDate, m.course());
    };
    // The stored date must match what the rule gave for the old meet; a mismatch means it came
    // from elsewhere and has to survive. This is why the caller needs a copy of the meet taken
    // before its change.
    if (before.ageUpDate != ruleDate(before))
        return;
    meet.ageUpDate = ruleDate(meet);
    if (meet.ambrelSetup)
        meet.ambrelSetup->ageUpDate = meet.ageUpDate;
}

bool followEventBands(Meet& meet, bool heldBandedEvents)
{
    if (heldBandedEvents || !meet.ageSettings || meet.ageSettings->filterEntries)
        return false;
    if (AgeGroupSystem::system(meet.ageSettings->systemID).usesAgeGroups || !hasBandedEvents(meet))
        return false;
    // Only the filter is switched on; the system and the age-up date stay.
    meet.ageSettings->filterEntries = true;
    return true;
}

void setEventAges(TeamDatabase& database, const QUuid& meetID, const QSet<QUuid>& eventIDs,
                  std::optional<qint64> lowAge, std::optional<qint64> highAge)
{
    const qsizetype pos = meetPosition(database, meetID);
    if (pos < 0 || eventIDs.isEmpty() || database.meets.at(pos).events.empty())
        return;
    updateMeet(database, meetID, [&](Meet& meet) {
        for (MeetEvent& event : meet.events) {
            if (!eventIDs.contains(event.id))
                continue;
            event.lowAge = lowAge.value_or(0);
            event.highAge = highAge.value_or(109);
        }
    });
}

void setEventAges(TeamDatabase& database, const QUuid& meetID, const QSet<QUuid>& eventIDs, const AgeRange& range)
{
    setEventAges(database, meetID, eventIDs, range.min, range.max);
}

} // namespace qvl
