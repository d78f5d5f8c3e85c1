/*
 * Builds the athlete that remains after a merge, starting from a copy of the survivor and leaving
 * its inputs unchanged. The user's field choices go in first, then each other athlete in turn
 * fills what is still blank, so an earlier athlete in the list wins over a later one. Notes,
 * repeated teams and the age are settled after that loop, because they depend on everything
 * gathered in it.
 */
#include "merge/merged_athlete.h"

#include "model/dates.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace qvl {

namespace {

using GoalEvent = std::tuple<Course, Stroke, qint64>;

// The target time is left out, so two goals for one event count as the same even when their times
// differ.
GoalEvent eventOf(const GoalTime& goal)
{
    return {goal.course, goal.stroke, goal.distance};
}

void addFurtherTeam(Athlete& result, const std::optional<QUuid>& team)
{
    if (!team.has_value())
        return;
    // A team already in any slot is not added again, which also lets the caller offer the team it
    // has just put in the first slot.
    if (team == result.teamID || team == result.team2ID || team == result.team3ID)
        return;
    // The first slot belongs to the first team only; extra teams go to the
    // free later slots, and are dropped when there is none.
    if (!result.team2ID.has_value())
        result.team2ID = team;
    else if (!result.team3ID.has_value())
        result.team3ID = team;
}

// Each value is filled on its own, so the result may combine the status of one record with the
// date of another. A status of none and a year of 0 count as missing.
void fillRegistration(RegistrationInfo& result, const RegistrationInfo& other)
{
    if (result.status == RegistrationStatus::none)
        result.status = other.status;
    if (!result.date.has_value())
        result.date = other.date;
    if (result.year == 0)
        result.year = other.year;
    if (!result.seasonalUntil.has_value())
        result.seasonalUntil = other.seasonalUntil;
    result.isSeasonal = result.isSeasonal || other.isSeasonal;
    result.isMember = result.isMember || other.isMember;
    if (isBlankText(result.ethnicity))
        result.ethnicity = other.ethnicity;
    // Only flags that are on carry over; one that is off neither clears the result's flag nor adds
    // an entry.
    for (const auto& [flag, on] : other.flags) {
        if (on)
            result.flags[flag] = true;
    }
}

void fillContact(ContactInfo& result, const ContactInfo& other)
{
    fillBlankStrings(result, other,
                     {&ContactInfo::mailTo, &ContactInfo::address, &ContactInfo::address2, &ContactInfo::city,
                      &ContactInfo::state, &ContactInfo::zip, &ContactInfo::country, &ContactInfo::dayPhone,
                      &ContactInfo::evePhone, &ContactInfo::cell, &ContactInfo::fax, &ContactInfo::email,
                      &ContactInfo::email2});
}

} // namespace

Athlete mergedAthlete(const Athlete& survivor, const QList<Athlete>& others, const AthleteMergeChoices& choices,
                      const Preferences& preferences, const QDateTime& now)
{
    // The copy keeps the survivor's ID and every value that no later step touches.
    Athlete result = survivor;

    for (const AthleteMergeField field : allAthleteMergeFields()) {
        const auto choice = choices.find(field);
        if (choice == choices.end() || choice->second == survivor.id)
            continue;
        // A choice naming the survivor was skipped above, so only the others
        // can be the source; an ID found nowhere changes nothing.
        const Athlete* source = nullptr;
        for (const Athlete& other : others) {
            if (other.id == choice->second) {
                source = &other;
                break;
            }
        }
        if (source)
            copyAthleteMergeField(field, *source, result);
    }

    QStringList notes{survivor.notes};
    std::set<GoalEvent> goalEvents;
    // Only records which events the survivor already has goals for; its own goals all stay,
    // repeats included.
    for (const GoalTime& goal : result.goals)
        goalEvents.insert(eventOf(goal));

    for (const Athlete& other : others) {
        // This must come before the further teams, or the first team found would land in the
        // second slot. With survivor team A and others in B, C and D, the slots become A, B, C and
        // D is dropped.
        if (!result.teamID.has_value())
            result.teamID = other.teamID;
        addFurtherTeam(result, other.teamID);
        addFurtherTeam(result, other.team2ID);
        addFurtherTeam(result, other.team3ID);

        // The names, birth date, registration ID and group codes are not filled anywhere in this
        // loop, so a blank the user chose for them stays blank.
        fillBlankStrings(result, other,
                         {&Athlete::wmGroupCode, &Athlete::wmSubgroupCode, &Athlete::athleteCell,
                          &Athlete::athleteEmail, &Athlete::disabilityCode, &Athlete::paraClasses});
        fillBlankOptionalString(result, other, &Athlete::federationID);
        fillBlankOptionalString(result, other, &Athlete::nameKana);
        fillBlankOptionalString(result, other, &Athlete::trainingGroup);

        // Presence is tested, not the value, so a stored zero is kept.
        if (!result.manualAge.has_value())
            result.manualAge = other.manualAge;
        if (!result.dsvGenderD.has_value())
            result.dsvGenderD = other.dsvGenderD;
        if (!result.yearOfGraduation.has_value())
            result.yearOfGraduation = other.yearOfGraduation;
        if (result.hsGradYear == 0)
            result.hsGradYear = other.hsGradYear;

        // The earliest known joining date wins, even over one the survivor already has.
        if (other.joinedDate.has_value()) {
            if (!result.joinedDate.has_value() || *other.joinedDate < *result.joinedDate)
                result.joinedDate = other.joinedDate;
        }

        // One active athlete makes the result active, whereas each of the three flags below is set
        // as soon as one athlete has it.
        result.isInactive = result.isInactive && other.isInactive;
        result.isForeign = result.isForeign || other.isForeign;
        result.isDiveCertified = result.isDiveCertified || other.isDiveCertified;
        result.isHidden = result.isHidden || other.isHidden;

        fillContact(result.primary, other.primary);
        fillContact(result.secondary.edit(), *other.secondary);

        fillBlankStrings(result.medical, other.medical,
                         {&MedicalInfo::condition, &MedicalInfo::medication, &MedicalInfo::doctorName,
                          &MedicalInfo::doctorPhone, &MedicalInfo::emergencyContact, &MedicalInfo::emergencyPhone,
                          &MedicalInfo::allergies, &MedicalInfo::notes});

        fillBlankStrings(result.recruiting.edit(), *other.recruiting,
                         {&RecruitingInfo::gpa, &RecruitingInfo::classRank, &RecruitingInfo::sat,
                          &RecruitingInfo::act, &RecruitingInfo::height, &RecruitingInfo::weight,
                          &RecruitingInfo::intendedMajor, &RecruitingInfo::honors, &RecruitingInfo::otherSports,
                          &RecruitingInfo::references, &RecruitingInfo::notes});
        if (!result.recruiting->photoData.has_value())
            result.recruiting.edit().photoData = other.recruiting->photoData;

        fillRegistration(result.registration, other.registration);

        // The list must be lengthened first, since the loop below reads and writes it by index.
        // With one value here and three in the other, two empty texts are added.
        while (result.customValues.size() < other.customValues.size())
            result.customValues.append(QString());
        for (qsizetype i = 0; i < other.customValues.size(); ++i) {
            if (isBlankText(result.customValues.at(i)) && !isBlankText(other.customValues.at(i)))
                result.customValues[i] = other.customValues.at(i);
        }

        for (const GoalTime& goal : other.goals) {
            const GoalEvent event = eventOf(goal);
            // The first goal met for an event wins. Recording each added event also stops later
            // athletes, or a repeat within this one, from adding it again.
            if (goalEvents.count(event) > 0)
                continue;
            goalEvents.insert(event);
            result.goals.push_back(goal);
        }

        notes.append(other.notes);
    }

    result.notes = mergedNotes(notes);

    // A team choice can repeat a team: with teams A and B and B chosen as the first, both slots
    // hold B and the second is cleared. A team in the third slot does not move up.
    if (result.team2ID == result.teamID)
        result.team2ID.reset();
    if (result.team3ID == result.teamID || result.team3ID == result.team2ID)
        result.team3ID.reset();

    // A known birth date overrides any stored age. Without one, the survivor's nonzero age stays,
    // and an age of 0 takes the largest among the others: 12 and 14 give 14.
    if (result.birthDate.has_value()) {
        result.age = wholeYears(*result.birthDate, preferences.systemAgeUpDate);
    } else if (result.age == 0) {
        qint64 largest = 0;
        for (const Athlete& other : others)
            largest = std::max(largest, other.age);
        result.age = largest;
    }

    // The moment comes from the caller, so the result depends on the arguments alone.
    result.lastUpdated = now;
    return result;
}

} // namespace qvl
