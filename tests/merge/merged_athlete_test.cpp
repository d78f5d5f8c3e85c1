/*
 * Tests mergedAthlete, which builds one athlete from a survivor, the other copies, the user's
 * field choices, the preferences and a moment to stamp. The tests show the precedence: a valid
 * choice replaces the survivor's value, then gaps are filled from the others in list order, while
 * flags, dates, goals, notes and age follow rules of their own. The order of the others therefore
 * decides many results. No database is involved, as the function takes records and returns a new
 * one.
 */
#include "merge/merged_athlete.h"

#include "merge_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::mergeNow;

using Slots = std::array<std::optional<QUuid>, 3>;

Athlete withTeams(const QString& last, const Slots& teams)
{
    // Each call makes a separate athlete, so the records of a case differ in their team slots and
    // not in their names.
    Athlete a = makeAthlete(last, QStringLiteral("X"));
    a.teamID = teams[0];
    a.team2ID = teams[1];
    a.team3ID = teams[2];
    return a;
}

Slots slotsOf(const Athlete& a)
{
    return {a.teamID, a.team2ID, a.team3ID};
}

// The first slot is filled from another record's first team and from no later slot, while free
// second and third slots take whatever teams are still new. Clearing a repeat leaves a gap, since
// moving teams forward would change which one is first.
TEST(MergedAthlete, TeamSlotsFillFreeLaterSlotsDropTheRestAndNeverShift)
{
    const QUuid A = QUuid::createUuid(), B = QUuid::createUuid(), C = QUuid::createUuid(),
                D = QUuid::createUuid(), E = QUuid::createUuid();
    const std::optional<QUuid> none;
    struct Case {
        const char* name;
        Slots survivor;
        std::vector<Slots> others;
        Slots expected;
    };
    // In the first case {B, A, C} meets {A, none, none}: A is already there and is skipped, B
    // takes slot two and C slot three. In the second, D and E find no free slot. In the third, C
    // stands in a second slot, so it goes to slot three and the empty first slot stays.
    const Case cases[] = {
        {"others' teams fill the free slots", {A, none, none}, {{B, A, C}}, {A, B, C}},
        {"extra teams are dropped", {A, none, none}, {{B, C, D}, {E, none, none}}, {A, B, C}},
        {"the first slot stays empty", {none, B, none}, {{none, C, none}}, {none, B, C}},
        {"a repeated team is cleared in place", {A, A, B}, {{none, none, none}}, {A, none, B}},
        {"a missing first team is taken", {none, none, none}, {{none, none, none}, {B, C, none}}, {B, C, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Athlete> others;
        for (const Slots& s : c.others)
            others.append(withTeams(QStringLiteral("O"), s));
        const Athlete result = mergedAthlete(withTeams(QStringLiteral("S"), c.survivor), others, {}, {}, mergeNow());
        EXPECT_EQ(slotsOf(result), c.expected);
    }
}

TEST(MergedAthlete, ChoicesCopyTheChosenValueEvenWhenBlankAndOnlyTeamAndYearsAreFilledLater)
{
    // The first other has no team, no middle name and a graduation year of 0, and the choices
    // point at it. The second other has a team and 2027, ready to fill what those choices leave
    // blank.
    const QUuid teamB = QUuid::createUuid();
    Athlete survivor = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    survivor.teamID = QUuid::createUuid();
    survivor.hsGradYear = 2026;
    survivor.middleName = QStringLiteral("Jo");
    Athlete teamless = makeAthlete(QStringLiteral("Leigh"), QStringLiteral("Samantha"));
    teamless.middleName.clear();
    teamless.hsGradYear = 0;
    teamless.schoolYear = QStringLiteral("JR");
    Athlete withTeam = makeAthlete(QStringLiteral("Lee"), QString());
    withTeam.teamID = teamB;
    withTeam.hsGradYear = 2027;

    // Choices map a field to the id of the record whose value is wanted. An id that belongs to
    // none of the records is ignored, so firstName stays "Sam".
    const AthleteMergeChoices choices{
        {AthleteMergeField::team, teamless.id},
        {AthleteMergeField::middleName, teamless.id},
        {AthleteMergeField::schoolYear, teamless.id},
        {AthleteMergeField::lastName, survivor.id},               // the survivor: no change
        {AthleteMergeField::firstName, QUuid::createUuid()},      // nobody: no change
    };
    const Athlete result = mergedAthlete(survivor, {teamless, withTeam}, choices, {}, mergeNow());
    EXPECT_EQ(result.id, survivor.id);
    EXPECT_EQ(result.lastName, QStringLiteral("Lee"));
    EXPECT_EQ(result.firstName, QStringLiteral("Sam"));
    EXPECT_EQ(result.middleName, QString()); // a chosen blank stays blank
    EXPECT_EQ(result.schoolYear, QStringLiteral("JR"));
    // The chosen record had no team and no graduation year: both are then
    // filled from the first other that has one.
    EXPECT_EQ(result.teamID, teamB);
    EXPECT_EQ(result.hsGradYear, 2027);
    EXPECT_EQ(result.lastUpdated, mergeNow());
}

TEST(MergedAthlete, FlagsDatesGoalsCustomValuesAndNotes)
{
    Athlete survivor = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    survivor.isInactive = true;
    survivor.joinedDate = localMoment(2019, 9, 1);
    // Custom values are merged by position. The survivor's "a" beats "x" and "late", its empty
    // second value takes "y", the blank third becomes an empty text that holds the place, and "w"
    // stays fourth. Without that empty text "w" would slide into another column.
    survivor.customValues = {QStringLiteral("a"), QString()};
    survivor.notes = QStringLiteral("  ");
    GoalTime freeGoal;
    freeGoal.stroke = Stroke::free;
    freeGoal.distance = 100;
    freeGoal.time = 60;
    survivor.goals = {freeGoal};

    Athlete one = makeAthlete(QStringLiteral("Lee"));
    one.isInactive = true;
    one.isHidden = true;
    one.joinedDate = localMoment(2018, 1, 15);
    one.customValues = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral(" "), QStringLiteral("w")};
    one.notes = QStringLiteral("Asthma inhaler");
    // A copied goal keeps its id, so it gets a new one to stand for a separate record of the same
    // event.
    GoalTime otherFree = freeGoal;
    otherFree.id = QUuid::createUuid();
    otherFree.time = 55;
    GoalTime backGoal;
    backGoal.stroke = Stroke::back;
    one.goals = {otherFree, backGoal};

    Athlete two = makeAthlete(QStringLiteral("Lee"));
    two.isInactive = false;
    two.joinedDate = localMoment(2020, 1, 1);
    two.notes = QStringLiteral("Asthma inhaler");
    two.customValues = {QStringLiteral("late")};
    GoalTime secondBack = backGoal;
    secondBack.id = QUuid::createUuid();
    secondBack.time = 70;
    two.goals = {secondBack};

    const Athlete result = mergedAthlete(survivor, {one, two}, {}, {}, mergeNow());
    EXPECT_FALSE(result.isInactive); // inactive only when all are
    EXPECT_TRUE(result.isHidden);    // hidden when any is
    // The earliest of 2018, 2019 and 2020 wins, even though the survivor has a date of its own.
    EXPECT_EQ(result.joinedDate, localMoment(2018, 1, 15));
    EXPECT_EQ(result.customValues,
              (QStringList{QStringLiteral("a"), QStringLiteral("y"), QString(), QStringLiteral("w")}));
    ASSERT_EQ(result.goals.size(), 2u); // one goal per event: the survivor's, then the first other's
    // The survivor's 60 stays although another copy has 55: goals are matched by event and not
    // compared by time. For backstroke the first other's goal wins over the later one with 70.
    EXPECT_EQ(result.goals[0], freeGoal);
    EXPECT_EQ(result.goals[1], backGoal);
    EXPECT_EQ(result.notes, QStringLiteral("Asthma inhaler"));

    // Now the survivor and both others are inactive, so the flag stays set. In the merge above one
    // active copy was enough to clear it.
    Athlete inactive = one;
    inactive.id = QUuid::createUuid();
    EXPECT_TRUE(mergedAthlete(survivor, {one, inactive}, {}, {}, mergeNow()).isInactive);
}

// Detail blocks are filled member by member: the survivor keeps its email and still takes the city
// from another copy. Where both others have a value, as with the city, federationID and the
// registration year, the earlier one in the list wins.
TEST(MergedAthlete, DetailBlocksAndRegistrationFillFromOthersInOrder)
{
    Athlete survivor = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    survivor.primary.email = QStringLiteral("sam@example.org");
    survivor.registration.flags = {{QStringLiteral("usa"), false}};
    survivor.registration.citizenship = QStringLiteral("USA");
    Athlete one = makeAthlete(QStringLiteral("Lee"));
    one.primary.email = QStringLiteral("other@example.org");
    one.primary.city = QStringLiteral("Knoxville");
    one.secondary.edit().cell = QStringLiteral("555-0100");
    one.medical.allergies = QStringLiteral("Peanuts");
    one.recruiting.edit().gpa = QStringLiteral("3.9");
    one.registration.status = RegistrationStatus::renewal;
    one.registration.year = 2025;
    one.registration.isMember = true;
    one.registration.citizenship = QStringLiteral("CAN");
    one.registration.flags = {{QStringLiteral("usa"), true}, {QStringLiteral("ncaa"), false}};
    one.federationID = QStringLiteral("F-1");
    one.manualAge = 14;
    Athlete two = makeAthlete(QStringLiteral("Lee"));
    two.primary.city = QStringLiteral("Nashville");
    two.federationID = QStringLiteral("F-2");
    two.registration.year = 2024;

    const Athlete result = mergedAthlete(survivor, {one, two}, {}, {}, mergeNow());
    EXPECT_EQ(result.primary.email, QStringLiteral("sam@example.org"));
    EXPECT_EQ(result.primary.city, QStringLiteral("Knoxville"));
    EXPECT_EQ(result.secondary->cell, QStringLiteral("555-0100"));
    EXPECT_EQ(result.medical.allergies, QStringLiteral("Peanuts"));
    EXPECT_EQ(result.recruiting->gpa, QStringLiteral("3.9"));
    EXPECT_EQ(result.registration.status, RegistrationStatus::renewal);
    EXPECT_EQ(result.registration.year, 2025);
    EXPECT_TRUE(result.registration.isMember);
    EXPECT_EQ(result.registration.citizenship, QStringLiteral("USA"));
    // A true flag beats the survivor's false one, and a flag that is false on another copy is not
    // added, so "ncaa" doesn't appear.
    EXPECT_EQ(result.registration.flags, (std::map<QString, bool>{{QStringLiteral("usa"), true}}));
    EXPECT_EQ(result.federationID, QStringLiteral("F-1"));
    EXPECT_EQ(result.manualAge, 14);
}

TEST(MergedAthlete, AgeComesFromTheBirthDateElseTheOthersLargest)
{
    Preferences preferences;
    preferences.systemAgeUpDate = localMoment(2026, 6, 1);
    Athlete survivor = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    // An age of 0 means none is known. The others' largest, 12, is then taken, and with no others
    // it stays 0.
    survivor.age = 0;
    Athlete eleven = makeAthlete(QStringLiteral("Lee"));
    eleven.age = 11;
    Athlete twelve = makeAthlete(QStringLiteral("Lee"));
    twelve.age = 12;
    EXPECT_EQ(mergedAthlete(survivor, {eleven, twelve}, {}, preferences, mergeNow()).age, 12);
    EXPECT_EQ(mergedAthlete(survivor, {}, {}, preferences, mergeNow()).age, 0);

    // A known age is kept even when the others are older.
    survivor.age = 9;
    EXPECT_EQ(mergedAthlete(survivor, {eleven, twelve}, {}, preferences, mergeNow()).age, 9);

    // A birth date outranks the stored ages, the survivor's 9 and the others' 12. Born on 2 June
    // 2014, the swimmer turns 12 one day after the age-up date of 1 June 2026, so the age is 11.
    survivor.birthDate = localMoment(2014, 6, 2);
    EXPECT_EQ(mergedAthlete(survivor, {eleven, twelve}, {}, preferences, mergeNow()).age, 11);
}

// The whole record is compared, so a member that the merge changed by accident would show up here,
// even one that no other test looks at.
TEST(MergedAthlete, WithNothingToMergeOnlyNotesSlotsAgeAndStampChange)
{
    Athlete survivor = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    survivor.notes = QStringLiteral("  keep me \n");
    survivor.primary.city = QStringLiteral("Knoxville");
    survivor.age = 13;
    Athlete expected = survivor;
    expected.notes = QStringLiteral("keep me");
    expected.lastUpdated = mergeNow();
    EXPECT_EQ(mergedAthlete(survivor, {}, {}, {}, mergeNow()), expected);
}

} // namespace
} // namespace qvl
