/*
 * Checks what a merge offers before it is applied: how busy each athlete is, which one is
 * suggested to keep, whose value is preselected for each field, and the text shown for it.
 * Activity counts feed the ranking, the ranking picks the survivor, and the survivor then has
 * first claim on each field's default. A choice stores the ID of the athlete or team that supplies
 * the value, not the value itself, so most checks compare IDs.
 */
#include "merge/merge_comparison.h"

#include "merge_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeTeam;

// The first number counts swims and the second entries. A swimmer listed on two legs of one relay
// gets two swims for it, so legOnly ends at 2 and 1. The empty leg adds nobody, which the final
// size of two confirms.
TEST(MergeActivity, RelayLegsCountEveryTimeTheyAreListed)
{
    TeamDatabase db;
    const QUuid solo = QUuid::createUuid(), legOnly = QUuid::createUuid();
    SwimResult swim;
    swim.athleteID = solo;
    SwimResult relay;
    relay.isRelay = true;
    relay.relayLegs = {legOnly, std::nullopt, legOnly};
    MeetEntry relayEntry;
    relayEntry.isRelay = true;
    relayEntry.relayLegs = {legOnly};
    db.results = {swim, relay};
    db.entries = {relayEntry};

    const AthleteActivityMap activity = athleteActivityByID(db);
    EXPECT_EQ(activity.value(solo), (AthleteActivity{1, 0}));
    EXPECT_EQ(activity.value(legOnly), (AthleteActivity{2, 1}));
    EXPECT_EQ(activity.size(), 2);
}

// Each call leaves out or adds one advantage, so the winner shows which criterion weighs more. One
// recorded swim beats a birth date, and a birth date beats a team.
TEST(MergeSuggestions, RankGoesByActivityThenBirthDateTeamAndRegIDAndTiesKeepTheFirst)
{
    Athlete plain = makeAthlete(QStringLiteral("Lee"), QStringLiteral("A"));
    Athlete born = makeAthlete(QStringLiteral("Lee"), QStringLiteral("B"));
    born.birthDate = localMoment(2012, 4, 1);
    Athlete teamed = makeAthlete(QStringLiteral("Lee"), QStringLiteral("C"));
    teamed.teamID = QUuid::createUuid();
    teamed.registrationID = QStringLiteral(" ");
    Athlete busy = makeAthlete(QStringLiteral("Lee"), QStringLiteral("D"));
    const AthleteActivityMap activity{{busy.id, AthleteActivity{1, 0}}};

    EXPECT_FALSE(suggestedSurvivor({}, activity).has_value());
    // The athlete with the team stands ahead of born in the list, so a tie would have gone the
    // other way; born wins on rank.
    EXPECT_EQ(suggestedSurvivor({plain, teamed, born}, {}), born.id);
    EXPECT_EQ(suggestedSurvivor({plain, teamed}, {}), teamed.id);
    EXPECT_EQ(suggestedSurvivor({plain, teamed, busy, born}, activity), busy.id);
    // A copy with a new ID has exactly the same rank, so only its place at the front of the list
    // can decide.
    Athlete twin = plain;
    twin.id = QUuid::createUuid();
    EXPECT_EQ(suggestedSurvivor({twin, plain}, {}), twin.id);
}

// IDs that no longer name an athlete are dropped before the rest are counted. One valid ID and one
// unknown ID therefore leave a single athlete and no plan, while an unknown ID next to two valid
// ones is just left out, with the others in their given order.
TEST(MergeSuggestions, AGroupWithFewerThanTwoAthletesLeftGivesNoPlan)
{
    TeamDatabase db;
    Athlete only = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"));
    Athlete second = makeAthlete(QStringLiteral("Lee"), QString());
    // The birth date makes this athlete the survivor although the other is listed first. Its empty
    // first name then has to be filled from the other one.
    second.birthDate = localMoment(2012, 4, 1);
    db.athletes = {only};
    EXPECT_FALSE(AthleteMergePlan::suggested({only.id, QUuid::createUuid()}, db, {}).has_value());

    db.athletes.append(second);
    const auto plan = AthleteMergePlan::suggested({QUuid::createUuid(), only.id, second.id}, db, {});
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->survivorID, second.id);
    EXPECT_EQ(plan->athleteIDs, (QList<QUuid>{only.id, second.id}));
    EXPECT_EQ(plan->choices.at(AthleteMergeField::firstName), only.id);
    EXPECT_EQ(plan->choices.at(AthleteMergeField::birthDate), second.id);
    // Each field has a choice, including those that are blank on both athletes.
    EXPECT_EQ(plan->choices.size(), 10u);
}

// The kept athlete stands in the middle of the list, so its values win because of its ID and not
// its position. Among the others the first with a value is taken: Lee before Leigh for the last
// name, but the second athlete for the preferred name, which the first one lacks.
TEST(MergeDefaults, EachFieldTakesTheKeptValueElseTheFirstOtherWithOne)
{
    Athlete kept = makeAthlete(QStringLiteral(" \t "), QStringLiteral("Sam"));
    kept.preferredName = QStringLiteral("  ");
    kept.schoolYear = QStringLiteral(" "); // not trimmed: a value
    kept.registrationID = QStringLiteral("\n"); // only spaces and tabs make a cell blank
    Athlete first = makeAthlete(QStringLiteral("Lee"), QString());
    first.registrationID = QStringLiteral("R-1");
    Athlete second = makeAthlete(QStringLiteral("Leigh"), QString());
    second.preferredName = QStringLiteral("Sammy");
    second.subgroupCode = QStringLiteral("B");

    const AthleteMergeChoices choices = defaultAthleteChoices(kept.id, {first, kept, second});
    EXPECT_EQ(choices.at(AthleteMergeField::lastName), first.id);
    EXPECT_EQ(choices.at(AthleteMergeField::firstName), kept.id);
    EXPECT_EQ(choices.at(AthleteMergeField::preferredName), second.id);
    EXPECT_EQ(choices.at(AthleteMergeField::middleName), kept.id); // blank everywhere
    EXPECT_EQ(choices.at(AthleteMergeField::gender), kept.id);
    EXPECT_EQ(choices.at(AthleteMergeField::schoolYear), kept.id);
    EXPECT_EQ(choices.at(AthleteMergeField::group), second.id);
    EXPECT_EQ(choices.at(AthleteMergeField::registrationID), kept.id);

    // A kept ID that is not among the athletes: the first with a value, else that ID.
    const QUuid missing = QUuid::createUuid();
    const AthleteMergeChoices away = defaultAthleteChoices(missing, {first, second});
    EXPECT_EQ(away.at(AthleteMergeField::gender), first.id);
    EXPECT_EQ(away.at(AthleteMergeField::middleName), missing);
}

TEST(MergeDefaults, TeamSeasonChoiceFollowsWhoHasDates)
{
    Team kept = makeTeam(QStringLiteral("SHK"), QStringLiteral("Sharks"));
    Team other = makeTeam(QStringLiteral("SHKS"), QString());
    // One date is enough for the season to count as filled, so the other team supplies it while
    // the kept team has none.
    other.seasonStart = localMoment(2025, 9, 1);
    other.mailTo = QStringLiteral("Coach");
    other.country = QStringLiteral("USA");
    kept.country = QStringLiteral("USA");
    TeamMergeChoices choices = defaultTeamChoices(kept.id, {kept, other});
    EXPECT_EQ(choices.at(TeamMergeField::season), other.id);
    EXPECT_EQ(choices.at(TeamMergeField::name), kept.id);
    EXPECT_EQ(choices.at(TeamMergeField::teamType), kept.id);
    // Only the mail-to name and country: the address cell is blank.
    EXPECT_EQ(choices.at(TeamMergeField::address), kept.id);

    other.seasonStart.reset();
    // With both seasons empty the choice returns to the kept team, even though it is now second in
    // the list.
    choices = defaultTeamChoices(kept.id, {other, kept});
    EXPECT_EQ(choices.at(TeamMergeField::season), kept.id);
    EXPECT_EQ(choices.size(), 10u);
}

// The texts depend on the designation for gender and on the index for the team, which is stored
// only as an ID. A mixed gender reads the same whatever the designation, and a team ID the index
// cannot find gives empty text.
TEST(MergeCells, AthleteTexts)
{
    TeamDatabase db;
    Team team = makeTeam(QStringLiteral("SHK"), QStringLiteral("Sharks"));
    db.teams = {team};
    const DatabaseIndex index(db);
    Athlete a = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Sam"), Gender::female);
    a.birthDate = localMoment(2012, 4, 7);
    a.teamID = team.id;
    a.subgroupCode = QStringLiteral("Blue");
    // Copied while the birth date is still set; the later reset on a does not touch this copy.
    Athlete mixed = a;
    mixed.gender = Gender::mixed;
    mixed.teamID = QUuid::createUuid();
    mixed.groupCode = QStringLiteral("AG");

    const auto text = [&](const Athlete& who, GenderDesignation d, AthleteMergeField f) {
        return athleteMergeFieldText(who, index, d, f);
    };
    EXPECT_EQ(text(a, GenderDesignation::boysGirls, AthleteMergeField::gender), QStringLiteral("Girls"));
    EXPECT_EQ(text(a, GenderDesignation::menWomen, AthleteMergeField::gender), QStringLiteral("Women"));
    EXPECT_EQ(text(mixed, GenderDesignation::maleFemale, AthleteMergeField::gender), QStringLiteral("Mixed"));
    EXPECT_EQ(text(a, GenderDesignation::menWomen, AthleteMergeField::birthDate), QStringLiteral("4/7/2012"));
    EXPECT_EQ(text(a, GenderDesignation::menWomen, AthleteMergeField::team), QStringLiteral("SHK"));
    EXPECT_EQ(text(mixed, GenderDesignation::menWomen, AthleteMergeField::team), QString());
    // With only a subgroup there is no leading slash; the slash appears only when both codes are
    // filled.
    EXPECT_EQ(text(a, GenderDesignation::menWomen, AthleteMergeField::group), QStringLiteral("Blue"));
    EXPECT_EQ(text(mixed, GenderDesignation::menWomen, AthleteMergeField::group), QStringLiteral("AG/Blue"));
    a.birthDate.reset();
    EXPECT_EQ(text(a, GenderDesignation::menWomen, AthleteMergeField::birthDate), QString());
}

TEST(MergeCells, TeamTexts)
{
    Team t = makeTeam(QStringLiteral("SHK"), QStringLiteral("Sharks"));
    t.teamType = TeamType::recreation;
    t.registration = RegistrationType::other;
    // The name for mail is set so the address check can show that it is left out; only the street
    // and the postal code are joined, with no gaps for the blank parts between them.
    t.mailTo = QStringLiteral("Coach");
    t.address = QStringLiteral("1 Pool Rd");
    t.zip = QStringLiteral("37916");
    // An evening phone alone does not show up in the contact text, which is just the e-mail
    // address until a day phone is set below.
    t.evePhone = QStringLiteral("555-0102");
    t.email = QStringLiteral("club@example.org");
    t.seasonEnd = localMoment(2025, 5, 31);
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::teamType), QStringLiteral("Summer Recreation League Team"));
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::registration), QStringLiteral("Other / No Registration"));
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::address), QStringLiteral("1 Pool Rd, 37916"));
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::contact), QStringLiteral("club@example.org"));
    // An open start leaves its side empty but keeps the dash with its spaces, so the text begins
    // with a space. Only when both dates are missing does the dash go too.
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::season), QStringLiteral(" \u2013 5/31/2025"));
    t.dayPhone = QStringLiteral("555-0101");
    t.seasonStart = localMoment(2024, 9, 3);
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::contact), QStringLiteral("555-0101 \u00B7 club@example.org"));
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::season), QStringLiteral("9/3/2024 \u2013 5/31/2025"));
    t.seasonStart.reset();
    t.seasonEnd.reset();
    EXPECT_EQ(teamMergeFieldText(t, TeamMergeField::season), QString());
}

} // namespace
} // namespace qvl
