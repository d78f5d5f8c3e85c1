// Ages at a meet, recomputing a meet's result ages, entry counts and limits,
// age eligibility, rosters and the active/inactive summary.

#include "analysis/athlete_ages.h"
#include "analysis/eligibility_engine.h"
#include "analysis_fixture.h"

#include "model/database_index.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeEvent;
using test::makeMeet;

// Each step adds an age source to the same athlete without clearing the earlier ones, so the order
// of the assignments is what proves which source wins. Keep new checks in that order.
TEST(AgeAtMeet, BirthDateThenManualAgeThenStoredAge)
{
    Meet meet = makeMeet(QStringLiteral("Summer"), localMoment(2024, 7, 20));
    Athlete a = makeAthlete(QStringLiteral("Ames"));
    a.age = 11;
    EXPECT_EQ(ageAtMeet(a, meet), 11);
    a.manualAge = 0;
    EXPECT_EQ(ageAtMeet(a, meet), 0) << "a manual age of 0 is still set";
    // 2024 minus 2012 is 12, less one because 21 July has not come by 20 July. The stored age is
    // 11 too, but the manual 0 already outranks it, so this 11 can only come from the birth date.
    a.birthDate = localMoment(2012, 7, 21);
    EXPECT_EQ(ageAtMeet(a, meet), 11) << "the birthday is the day after the meet";
    // By 31 December the July birthday has passed, which lifts the same birth date from 11 to 12.
    meet.ageUpDate = localMoment(2024, 12, 31);
    EXPECT_EQ(ageAtMeet(a, meet), 12) << "the age-up day replaces the start";
    // The year difference would be negative here; the expected result stops at 0.
    a.birthDate = localMoment(2025, 1, 1);
    EXPECT_EQ(ageAtMeet(a, meet), 0) << "born after the reference day";
}

// The function changes the database it is given and returns how many results it wrote, so both
// modes are run on the same data and both the count and single rows are checked.
TEST(RecomputeAgesAtMeet, WritesAgesFromBirthDatesOnly)
{
    TeamDatabase db;
    const Meet meet = makeMeet(QStringLiteral("Summer"), localMoment(2024, 7, 20));
    const Meet other = makeMeet(QStringLiteral("Other"), localMoment(2024, 8, 1));
    db.meets = {meet, other};
    Athlete born = makeAthlete(QStringLiteral("Born"));
    born.birthDate = localMoment(2011, 1, 1); // 13 at the meet
    Athlete manual = makeAthlete(QStringLiteral("Manual"));
    manual.manualAge = 9;
    // With both ages at 9, a wrong write to this athlete's result would show as 9 instead of the 0
    // it starts with.
    manual.age = 9;
    db.athletes = {born, manual};
    // The athlete is optional so that a relay result can be built with no athlete at all.
    auto result = [&](std::optional<QUuid> athlete, const Meet& m, qint64 age) {
        SwimResult r;
        r.athleteID = athlete;
        r.meetID = m.id;
        r.ageAtMeet = age;
        return r;
    };
    // The checks below pick rows by index, 0 to 6, so a new row belongs at the end.
    db.results = {
        result(born.id, meet, 12),                // stored 12, birth gives 13
        result(born.id, meet, 13),                // already right: written and counted all the same
        result(born.id, meet, 0),                 // missing
        result(manual.id, meet, 0),               // no birth date: untouched
        result(std::nullopt, meet, 0),            // relay
        result(QUuid::createUuid(), meet, 0),     // deleted athlete
        result(born.id, other, 1),                // other meet
    };
    // The copy has to be taken before the first call, because the second run needs the stored 12
    // and the missing age still in place.
    TeamDatabase onlyMissing = db;
    // Rows 2 to 5 all hold age 0 at this meet, but only row 2 leads to an athlete with a birth
    // date, so one result is written and the wrong 12 in row 0 stays.
    EXPECT_EQ(recomputeAgesAtMeet(onlyMissing, meet.id, true), 1);
    EXPECT_EQ(onlyMissing.results[0].ageAtMeet, 12);
    EXPECT_EQ(onlyMissing.results[2].ageAtMeet, 13);

    // Rows 0, 1 and 2 make the 3: the count is of results written, not of ages that changed.
    EXPECT_EQ(recomputeAgesAtMeet(db, meet.id, false), 3);
    EXPECT_EQ(db.results[0].ageAtMeet, 13);
    EXPECT_EQ(db.results[3].ageAtMeet, 0);
    EXPECT_EQ(db.results[6].ageAtMeet, 1);
    // A meet id that no result carries writes nothing and returns 0.
    EXPECT_EQ(recomputeAgesAtMeet(db, QUuid::createUuid(), false), 0);
}

// Holds one meet with three events and one swimmer, from which the test builds entries. Entries
// point at events and athletes by id, so the members serve as templates whose ids must match those
// in the meet. Changes to the meet reach the engine only through counts().
class EntryCountsTest : public ::testing::Test {
protected:
    TeamDatabase db;
    Meet meet = makeMeet(QStringLiteral("Champs"), localMoment(2024, 7, 20));
    Athlete swimmer = makeAthlete(QStringLiteral("Ames"));
    MeetEvent free50 = makeEvent(Stroke::free, 50);
    MeetEvent back50 = makeEvent(Stroke::back, 50);
    MeetEvent relay = makeEvent(Stroke::free, 200);

    void SetUp() override
    {
        // Session 1 holds one individual event, session 2 an individual event and the relay, so
        // counts by session can be told apart from the whole meet's.
        free50.session = 1;
        back50.session = 2;
        relay.isRelay = true;
        relay.session = 2;
        // The events are copied here, so session and relay flag must be set first; a later change
        // to free50 would not reach the meet.
        meet.events = {free50, back50, relay};
    }

    MeetEntry individual(const MeetEvent& event)
    {
        MeetEntry e;
        e.meetID = meet.id;
        e.eventID = event.id;
        e.athleteID = swimmer.id;
        return e;
    }
    // The slot counts from 0. Slot 3 gives four legs with the swimmer last; slot 4 gives max(5, 4)
    // = 5 legs, the swimmer in the fifth. The entry's own athlete stays unset, so the swimmer can
    // be found only through the legs.
    MeetEntry relayEntry(qsizetype slot)
    {
        MeetEntry e;
        e.meetID = meet.id;
        e.eventID = relay.id;
        e.isRelay = true;
        e.relayLegs = RelayLegs(size_t(std::max<qsizetype>(slot + 1, 4)), std::nullopt);
        e.relayLegs[size_t(slot)] = swimmer.id;
        return e;
    }
    // Without a session the whole meet is counted.
    EligibilityEngine::EntryCounts counts(std::optional<qint64> session = std::nullopt)
    {
        // The meet is copied in again and the index built anew on each call, so a test can change
        // the meet's rules between two calls and see the effect. The index must come after the
        // copy.
        db.meets = {meet};
        const DatabaseIndex index(db);
        return EligibilityEngine::entryCounts(swimmer.id, meet.id, session, index);
    }
};

TEST_F(EntryCountsTest, WhatCounts)
{
    MeetEntry scratched = individual(back50);
    scratched.isScratched = true;
    MeetEntry notScratched = individual(back50);
    // An explicit false has to count like the plain entry, which leaves the flag alone.
    notScratched.isScratched = false;
    MeetEntry gone = individual(free50);
    // This id belongs to no event of the meet; the next entry has no event id at all. Neither may
    // count.
    gone.eventID = QUuid::createUuid();
    MeetEntry noEvent = individual(free50);
    noEvent.eventID.reset();
    MeetEntry bonus = individual(free50);
    bonus.isBonus = true;
    MeetEntry someoneElse = individual(free50);
    someoneElse.athleteID = QUuid::createUuid();
    // Three individual entries count: the plain one, the one marked not scratched and the bonus
    // one. Of the two relay entries only slot 3 does, which gives the 3 and 1 below.
    db.entries = {individual(free50), scratched, notScratched, gone,          noEvent,
                  bonus,              someoneElse, relayEntry(3), relayEntry(4)};

    using C = EligibilityEngine::EntryCounts;
    EXPECT_EQ(counts(), (C{3, 1})) << "fourth leg counts, the fifth-slot alternate does not";
    meet.bonusRule = BonusEntryRule{};
    meet.bonusRule->isOn = true;
    meet.bonusRule->countsTowardMax = false;
    EXPECT_EQ(counts(), (C{2, 1}));
    // countsTowardMax is still false here, so this shows that a rule switched off is ignored and
    // the bonus entry counts again.
    meet.bonusRule->isOn = false;
    EXPECT_EQ(counts(), (C{3, 1}));
    meet.bonusRule->isOn = true;
    meet.bonusRule->countsTowardMax = true;
    EXPECT_EQ(counts(), (C{3, 1}));
    // Session 1 has the plain and the bonus entry for free50; session 2 has the unscratched back50
    // entry and the relay.
    EXPECT_EQ(counts(1), (C{2, 0}));
    EXPECT_EQ(counts(2), (C{1, 1}));
    EXPECT_EQ(counts(3), (C{0, 0}));

    // The entry would count if its meet were known. The index is built by hand because counts()
    // would put the meet back.
    db.entries = {individual(free50)};
    db.meets.clear();
    const DatabaseIndex noMeet(db);
    EXPECT_EQ(EligibilityEngine::entryCounts(swimmer.id, meet.id, std::nullopt, noMeet), (C{0, 0}));
}

// The status is empty below every limit, "max" when a limit is reached and "over" when one is
// passed; where limits disagree the worse one is reported.
TEST(EntryLimitStatus, WorstOfEveryLimit)
{
    Meet meet;
    Session session;
    // A limit of 0 means no limit. A case without sessionIndividual is run with no session at all.
    struct Case {
        const char* name;
        qint64 maxIndividual, maxRelay, maxCombined;
        std::optional<qint64> sessionIndividual;
        qint64 individual, relay;
        const char* status;
    };
    // In the combined case 3 of 3 individual entries alone would be "max", but 3 + 2 = 5 passes
    // the combined 4, so "over" wins. In "session over" the meet allows 5 and the session only 2,
    // so 3 entries are over. A limit of -1 must not make 0 entries look like too many.
    const std::vector<Case> cases{
        {"no limits", 0, 0, 0, {}, 9, 9, ""},
        {"below", 4, 0, 0, {}, 3, 0, ""},
        {"at the limit", 3, 0, 0, {}, 3, 0, "max"},
        {"over the limit", 3, 0, 0, {}, 4, 0, "over"},
        {"individual max, combined over", 3, 0, 4, {}, 3, 2, "over"},
        {"relay max", 0, 2, 0, {}, 5, 2, "max"},
        {"session over", 5, 0, 0, 2, 3, 0, "over"},
        {"session max", 5, 0, 0, 3, 3, 0, "max"},
        {"negative limit is off", -1, 0, 0, {}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Meet and session are shared by all cases, so every limit is written on each pass; one
        // left out would carry over from the case before.
        meet.eligibility.maxIndividualEntries = c.maxIndividual;
        meet.eligibility.maxRelayEntries = c.maxRelay;
        meet.eligibility.maxCombinedEntries = c.maxCombined;
        session.maxIndividual = c.sessionIndividual.value_or(0);
        EXPECT_EQ(EligibilityEngine::entryLimitStatus(c.individual, c.relay, meet,
                                                      c.sessionIndividual ? &session : nullptr),
                  QString::fromLatin1(c.status));
    }
}

// The age order of eligibility, with the age given through the stored age
// (no birth date, no manual age).
TEST(AgeEligibility, ChecksRunInOrder)
{
    // swimUp is the argument of the call, apart from the meet's own swim-up switches, which are
    // the same for every case with settings.
    struct Case {
        const char* name;
        qint64 low, high;
        bool relay;
        bool settings;
        bool swimUp;
        qint64 age;
        bool eligible;
        AgeGroupCheck check; // only read with settings
    };
    using A = AgeGroupCheck;
    // Eligibility and band check are separate answers: in the first case the check is notChecked,
    // yet 12 is below the open minimum of 13 and is refused. An upper end of 99 is no limit
    // without settings, so 80 passes in 18-99, but with settings 100 is too old there. In the
    // reversed band 12-11, age 13 is above the upper 11 and so too old.
    const std::vector<Case> cases{
        {"open: below the open minimum even swimming up", 0, 109, false, true, true, 12, false, A::notChecked},
        {"open: at the open minimum", 0, 109, false, true, false, 13, true, A::notChecked},
        {"open with high 99", 0, 99, false, false, false, 40, true, A::notChecked},
        {"10U: below its minimum", 0, 10, false, false, true, 7, false, A::notChecked},
        {"10U: at its minimum", 0, 10, false, false, false, 8, true, A::notChecked},
        {"no settings, swim-up to 13-14", 13, 14, false, false, true, 8, true, A::notChecked},
        {"no settings, swim-up, too old", 13, 14, false, false, true, 15, false, A::notChecked},
        {"no settings, too young", 13, 14, false, false, false, 12, false, A::notChecked},
        {"no settings, band 18-99 has no top", 18, 99, false, false, false, 80, true, A::notChecked},
        {"settings: 10 in 11-12 with swim-up", 11, 12, false, true, true, 10, true, A::swimsUp},
        {"settings: 10 in 11-12", 11, 12, false, true, false, 10, false, A::tooYoung},
        {"settings: 13 in 11-12", 11, 12, false, true, true, 13, false, A::tooOld},
        {"settings: 11 in 11-12", 11, 12, false, true, false, 11, true, A::inBand},
        {"settings: age unknown", 11, 12, false, true, false, 0, true, A::ageUnknown},
        {"settings: 99 is an upper end", 18, 99, false, true, false, 100, false, A::tooOld},
        {"settings: 109 is open", 18, 109, false, true, false, 100, true, A::inBand},
        {"settings: relay 72-99", 72, 99, true, true, false, 15, true, A::notChecked},
        {"settings: relay 18 & over checks each swimmer", 18, 109, true, true, false, 15, true, A::swimsUp},
        {"settings: reversed band", 12, 11, false, true, false, 13, false, A::tooOld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The meet is rebuilt for each case, so settings given to one cannot leak into a case
        // without them.
        Meet meet = makeMeet(QStringLiteral("Champs"), localMoment(2024, 7, 20));
        meet.eligibility.minAgeOpen = 13;
        meet.eligibility.minAge10U = 8;
        if (c.settings) {
            meet.ageSettings = MeetAgeSettings{};
            // Individual swim-ups are off and relay ones on. A 10-year-old in 11-12 therefore
            // needs the swimUp argument, while the 15-year-old in the 18 and over relay swims up
            // without it.
            meet.ageSettings->swimUpIndividual = false;
            meet.ageSettings->swimUpRelays = true;
        }
        MeetEvent event = makeEvent(Stroke::free, 100, c.low, c.high);
        event.isRelay = c.relay;
        Athlete a = makeAthlete(QStringLiteral("Ames"));
        a.age = c.age;
        EXPECT_EQ(EligibilityEngine::isAgeEligible(a, event, meet, c.swimUp), c.eligible);
        if (c.settings) {
            EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, c.swimUp), c.check);
        }
    }
}

// One meet and one athlete are changed step by step, so each check depends on what the steps above
// it left set.
TEST(AgeEligibility, AgeSettingsSwitchesAndAgeReadings)
{
    Meet meet = makeMeet(QStringLiteral("Champs"), localMoment(2024, 7, 20));
    meet.ageSettings = MeetAgeSettings{};
    // The meet's switch alone lets a 10-year-old swim up, as the swimUp argument is false in every
    // call of this test.
    meet.ageSettings->swimUpIndividual = true;
    const MeetEvent event = makeEvent(Stroke::free, 100, 11, 12);
    Athlete a = makeAthlete(QStringLiteral("Ames"));
    a.age = 10;
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::swimsUp);

    // With filterEntries off the band is not looked at, so even age 30 in 11-12 is eligible.
    meet.ageSettings->filterEntries = false;
    a.age = 30;
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::notChecked);
    EXPECT_TRUE(EligibilityEngine::isAgeEligible(a, event, meet, false));
    meet.ageSettings->filterEntries = true;

    // A manual age of 0 is no age for the check, and falls back to the stored age.
    a.manualAge = 0;
    a.age = 0;
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::ageUnknown);
    // The manual 0 is still set; the stored 13 is read past it and is above 12.
    a.age = 13;
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::tooOld);
    // The open minimum reads the manual age 0.
    meet.eligibility.minAgeOpen = 1;
    // The default band 0-109 makes this an open event. 0 is below the minimum of 1, although the
    // stored 13 would pass.
    EXPECT_FALSE(EligibilityEngine::isAgeEligible(a, makeEvent(Stroke::free, 100), meet, false));

    a.birthDate = localMoment(2012, 12, 31); // 11 on the start, 12 on the age-up day
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::inBand);
    meet.ageUpDate = localMoment(2025, 1, 1);
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::inBand);
    // By now the birthday of 31 December 2025 has passed too, so the age is 13, one above the
    // band.
    meet.ageUpDate = localMoment(2026, 1, 1);
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::tooOld);

    meet.ageSettings.reset();
    EXPECT_EQ(EligibilityEngine::ageGroupCheck(a, event, meet, false), AgeGroupCheck::notChecked);
}

TEST(Rosters, TeamStatusGenderAndAlwaysInclude)
{
    const QUuid team = QUuid::createUuid();
    const QUuid otherTeam = QUuid::createUuid();
    // Everyone is a 12-year-old girl unless told otherwise, so each athlete below fails for one
    // reason only: gender, status, team or age.
    auto athlete = [&](const char* last, std::optional<QUuid> teamID, Gender gender = Gender::female,
                       bool inactive = false) {
        Athlete a = makeAthlete(QString::fromUtf8(last), QStringLiteral("A"), gender);
        a.teamID = teamID;
        a.isInactive = inactive;
        a.age = 12;
        return a;
    };
    Athlete zed = athlete("Zed", team);
    Athlete boy = athlete("Boy", team, Gender::male);
    Athlete resting = athlete("Resting", team, Gender::female, true);
    Athlete visitor = athlete("Visitor", otherTeam);
    Athlete second = athlete("Second", otherTeam);
    second.team2ID = team;
    Athlete old = athlete("Old", team);
    old.age = 30;
    TeamDatabase db;
    // The list is deliberately not in name order, so the results also show the sorting. Second's
    // team and Old's age must be set before this copy.
    db.athletes = {zed, boy, resting, visitor, second, old};

    // Keeps the order of the list, so every comparison below checks the order as well as who is in
    // it.
    auto names = [](const QList<Athlete>& list) {
        QStringList out;
        for (const Athlete& a : list)
            out << a.lastName;
        return out;
    };
    // A roster looks at team and status but not at gender or age, so Boy and Old stay; Second gets
    // in through the second team.
    EXPECT_EQ(names(EligibilityEngine::rosterAthletes(db.athletes, team, false, {})),
              (QStringList{"Boy", "Old", "Second", "Zed"}));
    // Here an always-included id brings in Visitor from another team, which eligibleAthletes below
    // does not allow when a team is given.
    EXPECT_EQ(names(EligibilityEngine::rosterAthletes(db.athletes, team, true, {visitor.id})),
              (QStringList{"Boy", "Old", "Resting", "Second", "Visitor", "Zed"}));

    const Meet meet = makeMeet(QStringLiteral("Champs"), localMoment(2024, 7, 20));
    const MeetEvent girls = makeEvent(Stroke::free, 100, 11, 12);
    // Boy drops out by gender, Old by age, Resting by status and Visitor by team.
    EXPECT_EQ(names(EligibilityEngine::eligibleAthletes(girls, meet, team, db, false, false, {})),
              (QStringList{"Second", "Zed"}));
    // Always-included athletes skip status, gender and age, but not the team.
    EXPECT_EQ(names(EligibilityEngine::eligibleAthletes(girls, meet, team, db, false, false,
                                                        {visitor.id, boy.id, resting.id, old.id})),
              (QStringList{"Boy", "Old", "Resting", "Second", "Zed"}));
    // The second flag lets inactive athletes in, and nothing else: Boy and Old stay out.
    EXPECT_EQ(names(EligibilityEngine::eligibleAthletes(girls, meet, team, db, false, true, {})),
              (QStringList{"Resting", "Second", "Zed"}));
    MeetEvent mixed = girls;
    mixed.gender = Gender::mixed;
    // A mixed event drops the gender test and no team drops the team test, so Boy and Visitor
    // join; Resting and Old are still held back by status and age.
    EXPECT_EQ(names(EligibilityEngine::eligibleAthletes(mixed, meet, std::nullopt, db, false, false, {})),
              (QStringList{"Boy", "Second", "Visitor", "Zed"}));
}

TEST(AthleteStatus, CountsSummaryAndStoredTexts)
{
    const QUuid team = QUuid::createUuid();
    QList<Athlete> athletes;
    for (int i = 0; i < 15; ++i) {
        Athlete a = makeAthlete(QStringLiteral("A%1").arg(i));
        a.teamID = team;
        // Numbers 12, 13 and 14 are inactive, which leaves 12 active and 3 inactive on the team.
        a.isInactive = i >= 12;
        athletes.append(a);
    }
    // An active athlete of another team, counted only when no team is given: 12 + 1 = 13.
    Athlete stranger = makeAthlete(QStringLiteral("Stranger"));
    stranger.teamID = QUuid::createUuid();
    athletes.append(stranger);
    EXPECT_EQ(EligibilityEngine::athleteStatusCounts(athletes, team), (AthleteStatusCounts{12, 3}));
    EXPECT_EQ(EligibilityEngine::athleteStatusSummary(athletes, team), QStringLiteral("12 active · 3 inactive"));
    EXPECT_EQ(EligibilityEngine::athleteStatusSummary(athletes, std::nullopt),
              QStringLiteral("13 active · 3 inactive"));

    EXPECT_EQ(rawValue(AthleteStatusFilter::inactive), QStringLiteral("inactive"));
    EXPECT_EQ(enumFromRaw<AthleteStatusFilter>(u"all"), AthleteStatusFilter::all);
    EXPECT_EQ(enumFromRaw<AthleteStatusFilter>(u"active"), AthleteStatusFilter::active);
    // Reading is case-sensitive, and unknown or empty text gives no value rather than a default.
    EXPECT_FALSE(enumFromRaw<AthleteStatusFilter>(u"Active"));
    EXPECT_FALSE(enumFromRaw<AthleteStatusFilter>(u""));
    // The order of the cases is checked too, so reordering the enum breaks this test.
    EXPECT_EQ(allCases<AthleteStatusFilter>(),
              (std::vector{AthleteStatusFilter::active, AthleteStatusFilter::inactive, AthleteStatusFilter::all}));
}

} // namespace
} // namespace qvl
