/*
 * Tests how a TeamMergePlan folds one or more teams into a kept team and moves what refers to
 * them: athletes, coaches, relay entries and swims, best times, sessions, scoring settings and
 * written team codes. The fixture makes three teams, a test adds its records, merge() applies the
 * plan to the shared db in place, and the test compares records and summary lines. Records that
 * clash with one of the kept team's are joined, re-lettered or dropped, depending on their kind.
 * The order of records matters, since it decides which one wins and where it is found afterwards.
 */
#include "merge/team_merge.h"

#include "merge_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeTeam;
using test::mergeNow;

Coach coach(const QUuid& team, const QString& first, const QString& last, bool head = false)
{
    Coach c;
    c.teamID = team;
    c.firstName = first;
    c.lastName = last;
    c.isHead = head;
    return c;
}

// Legs are passed as a list whose places may be empty, which lets a test write the same swimmers
// in different ways.
MeetEntry relayEntry(const QUuid& team, const QUuid& meet, const QUuid& event, const QString& letter,
                     const RelayLegs& legs)
{
    MeetEntry e;
    e.teamID = team;
    e.meetID = meet;
    e.eventID = event;
    e.isRelay = true;
    e.relayLetter = letter;
    e.relayLegs = legs;
    return e;
}

// GoogleTest creates a new fixture object for each test, so db and the ids are not shared between
// tests.
class TeamMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kept = makeTeam(QStringLiteral("SHK"), QStringLiteral("Sharks"));
        away = makeTeam(QStringLiteral("SHKS"), QStringLiteral("Sharks Swim Club"));
        third = makeTeam(QStringLiteral("OTH"), QStringLiteral("Others"));
        // The kept team stands second, after an uninvolved one. Tests can thus check that it stays
        // in its place and isn't moved to the front.
        db.teams = {third, kept, away};
    }

    MergeSummary merge(const TeamMergeChoices& choices = {}, QList<QUuid> merged = {})
    {
        // An empty list means the usual case, in which just the away team is merged.
        if (merged.isEmpty())
            merged = {away.id};
        // The kept team's id is put in front, so the plan lists the survivor among its members, as
        // the plans made elsewhere in these tests do.
        return TeamMergePlan{kept.id, QList<QUuid>{kept.id} + merged, choices}.apply(db, test::fixedClock());
    }

    QStringList letters() const
    {
        // Letters are listed in database order with no trimming or change of case, so a test sees
        // the text exactly as it is stored.
        QStringList out;
        for (const MeetEntry& e : db.entries)
            out.append(e.relayLetter);
        return out;
    }

    TeamDatabase db;
    Team kept;
    Team away;
    Team third;
    // The meet and event are bare ids with no records behind them. Relay entries and swims clash
    // by comparing ids, so no meet has to exist.
    QUuid meet = QUuid::createUuid();
    QUuid event = QUuid::createUuid();
};

// The three plans hold the survivor alone, the survivor with an unknown id, and an unknown
// survivor with a real team. Each still returns a title, but the missing headline and counts tell
// that nothing was done.
TEST_F(TeamMergeTest, NothingToMergeLeavesTheDatabaseEqual)
{
    Athlete a = makeAthlete(QStringLiteral("Lee"));
    // The athlete on the away team would be moved if one of the plans ran after all.
    a.teamID = away.id;
    db.athletes = {a};
    const TeamDatabase before = db;
    const TeamMergePlan plans[] = {
        {kept.id, {kept.id}, {}},
        {kept.id, {kept.id, QUuid::createUuid()}, {}},
        {QUuid::createUuid(), {away.id}, {}},
    };
    for (const TeamMergePlan& plan : plans) {
        const MergeSummary summary = plan.apply(db, test::fixedClock());
        EXPECT_EQ(summary.title, QStringLiteral("Merge Teams"));
        EXPECT_TRUE(summary.headline.isEmpty());
        EXPECT_TRUE(summary.counts.isEmpty());
        EXPECT_EQ(test::documentOf(db), test::documentOf(before));
    }
}

TEST_F(TeamMergeTest, TheMergedTeamTakesChoicesThenFillsBlanksButNeverCountry)
{
    // A short name of spaces counts as blank, as does a minimum age of 0, so both can be filled
    // from the other teams.
    kept.shortName = QStringLiteral("  ");
    kept.country = QString();
    kept.notes = QStringLiteral("Pool closed in August");
    kept.minAge = 0;
    away.shortName = QString();
    away.country = QStringLiteral("CAN");
    away.lsc = QStringLiteral("SE");
    away.notes = QStringLiteral(" Pool closed in August ");
    away.practiceNotes = QStringLiteral("Dryland Tuesdays");
    away.minAge = 8;
    away.seasonStart = localMoment(2025, 9, 1);
    Team fourth = makeTeam(QStringLiteral("SK"), QString());
    fourth.shortName = QStringLiteral("Sharky");
    fourth.lsc = QStringLiteral("NE");

    // Choosing the kept team's own blank short name doesn't protect it: away has none either, so
    // "Sharky" comes from the fourth team. The lsc choice names an unknown team and is ignored,
    // after which "SE" from the earlier team beats "NE".
    const TeamMergeChoices choices{{TeamMergeField::name, away.id}, {TeamMergeField::shortName, kept.id},
                                   {TeamMergeField::lsc, QUuid::createUuid()}};
    const Team merged = TeamMergePlan::mergedTeam(kept, {away, fourth}, choices);
    EXPECT_EQ(merged.id, kept.id);
    EXPECT_EQ(merged.code, QStringLiteral("SHK"));
    EXPECT_EQ(merged.name, QStringLiteral("Sharks Swim Club"));
    EXPECT_EQ(merged.shortName, QStringLiteral("Sharky"));
    EXPECT_EQ(merged.lsc, QStringLiteral("SE"));
    EXPECT_EQ(merged.country, QString());
    EXPECT_EQ(merged.minAge, 8);
    EXPECT_EQ(merged.seasonStart, away.seasonStart);
    EXPECT_EQ(merged.notes, QStringLiteral("Pool closed in August"));
    EXPECT_EQ(merged.practiceNotes, QStringLiteral("Dryland Tuesdays"));
    // With no practice notes on either team the member stays without a value and doesn't become an
    // empty text.
    EXPECT_FALSE(TeamMergePlan::mergedTeam(kept, {fourth}, {}).practiceNotes.has_value());

    // The address group comes whole from the chosen team.
    away.address = QStringLiteral("1 Pool Rd");
    const Team addressed = TeamMergePlan::mergedTeam(kept, {away}, {{TeamMergeField::address, away.id}});
    EXPECT_EQ(addressed.address, QStringLiteral("1 Pool Rd"));
    // Country belongs to the address group, so choosing the address brings it along, though blank
    // filling alone leaves it empty.
    EXPECT_EQ(addressed.country, QStringLiteral("CAN"));
}

TEST_F(TeamMergeTest, HeadlineAndAthletes)
{
    // Moving this athlete's first team makes it equal to the second one, which is then cleared as
    // a repeat.
    Athlete first = makeAthlete(QStringLiteral("A"));
    first.teamID = away.id;
    first.team2ID = kept.id;
    Athlete second = makeAthlete(QStringLiteral("B"));
    second.teamID = kept.id;
    second.team2ID = away.id;
    second.team3ID = third.id;
    Athlete untouched = makeAthlete(QStringLiteral("C"));
    untouched.teamID = third.id;
    db.athletes = {first, second, untouched};

    const MergeSummary summary = merge();
    EXPECT_EQ(summary.headline, QStringLiteral("Merged 2 teams into SHK \u2014 Sharks."));
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("1 athlete moved")});
    EXPECT_EQ(db.athletes.at(0).teamID, kept.id);
    EXPECT_FALSE(db.athletes.at(0).team2ID.has_value());
    EXPECT_EQ(db.athletes.at(0).lastUpdated, mergeNow());
    // Moved through its second team only: not counted, and the repeat cleared.
    EXPECT_EQ(db.athletes.at(1).teamID, kept.id);
    EXPECT_FALSE(db.athletes.at(1).team2ID.has_value());
    EXPECT_EQ(db.athletes.at(1).team3ID, third.id);
    EXPECT_EQ(db.athletes.at(2), untouched);
    EXPECT_EQ(db.teams.size(), 2);
    // The kept team is still second: the merged team is taken out and the others keep their order.
    EXPECT_EQ(db.teams.at(1).id, kept.id);
}

TEST_F(TeamMergeTest, CoachesDifferingOnlyInCaseBecomeOneAndBlankNamesNever)
{
    Coach keptCoach = coach(kept.id, QStringLiteral("Ann"), QStringLiteral("Ray"));
    keptCoach.phone = QStringLiteral("555-0101");
    // This name matches the kept coach's once case and the trailing space are ignored, so the two
    // are joined. The missing title and the certification are taken over, while the kept coach's
    // own phone number wins.
    Coach dup = coach(away.id, QStringLiteral("ANN"), QStringLiteral("ray "));
    dup.title = QStringLiteral("Head Age Group");
    dup.phone = QStringLiteral("555-0199");
    Certification cpr;
    cpr.name = QStringLiteral("CPR");
    dup.certifications = {cpr};
    Coach blankKept = coach(kept.id, QString(), QStringLiteral(" "));
    Coach blankAway = coach(away.id, QStringLiteral("\t"), QString());
    Coach fresh = coach(away.id, QStringLiteral("Bo"), QStringLiteral("Lind"));
    db.coaches = {keptCoach, dup, blankKept, blankAway, fresh};

    const MergeSummary summary = merge();
    ASSERT_EQ(db.coaches.size(), 4);
    EXPECT_EQ(db.coaches.at(0).title, QStringLiteral("Head Age Group"));
    EXPECT_EQ(db.coaches.at(0).phone, QStringLiteral("555-0101"));
    EXPECT_EQ(db.coaches.at(0).certifications.size(), 1u);
    // The duplicate has gone from the list, so the coach at index 2 is the away team's blank one.
    // It stays separate from the kept blank coach, because blank names say nothing about being the
    // same person.
    EXPECT_EQ(db.coaches.at(2).id, blankAway.id);
    EXPECT_EQ(db.coaches.at(2).teamID, kept.id);
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("2 coaches moved"), QStringLiteral("1 duplicate coach removed")}));
}

// A team must not gain a second head coach through a merge. If the kept team has one, moved
// coaches lose the flag, and otherwise the first moved head keeps it.
TEST_F(TeamMergeTest, HeadCoachFlagsFollowWhetherTheKeptTeamHadOne)
{
    struct Case {
        const char* name;
        bool keptHasHead;
        std::vector<bool> expected; // kept coach, then the two moved coaches
    };
    const Case cases[] = {
        {"the kept head stays the only one", true, {true, false, false}},
        {"only the first moved head keeps the flag", false, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case merged the teams in db, so they are built again. This has to come
        // before the coaches are made, as they take their team ids from kept and away.
        SetUp();
        db.coaches = {coach(kept.id, QStringLiteral("K"), QStringLiteral("One"), c.keptHasHead),
                      coach(away.id, QStringLiteral("A"), QStringLiteral("Two"), true),
                      coach(away.id, QStringLiteral("B"), QStringLiteral("Three"), true)};
        merge();
        std::vector<bool> heads;
        for (const Coach& co : db.coaches)
            heads.push_back(co.isHead);
        EXPECT_EQ(heads, c.expected);
    }
}

// The letters " a" and "a" both read as A and clash with the kept A. Legs {c, a} differ from {a,
// b}, so that entry takes C, the first letter free after A and B. Legs {b, none, a, a} hold the
// same swimmers as {a, b} once order, gaps and repeats are ignored, so that entry is dropped.
TEST_F(TeamMergeTest, ClashingRelayEntriesAreReletteredOrDroppedWhenTheyHaveTheSameLegs)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid();
    db.entries = {relayEntry(kept.id, meet, event, QStringLiteral("A"), {a, b}),
                  relayEntry(kept.id, meet, event, QStringLiteral("B"), {c, d}),
                  relayEntry(away.id, meet, event, QStringLiteral(" a"), {c, a}),
                  relayEntry(away.id, meet, event, QStringLiteral("a"), {b, std::nullopt, a, a})};
    MergeSummary summary = merge();
    EXPECT_EQ(letters(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(db.entries.at(2).teamID, kept.id);
    // A re-lettered entry is counted as moved as well, so one entry accounts for the first two
    // lines.
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("1 relay entry re-lettered"), QStringLiteral("1 entry moved"),
                           QStringLiteral("1 duplicate relay entry removed")}));
}

// An entry is dropped as a duplicate when it matches one of the kept team's. These two have the
// same legs but both come from merged teams, so they stay apart.
TEST_F(TeamMergeTest, MergedAwayRelaysWithOneLetterAreReletteredNotJoined)
{
    Team fourth = makeTeam(QStringLiteral("FTH"), QStringLiteral("Fourth"));
    db.teams.append(fourth);
    const QUuid a = QUuid::createUuid();
    MeetEntry individual;
    individual.teamID = away.id;
    individual.meetID = meet;
    // The empty letter reads as A, so the fourth team's A clashes with it and becomes B. The first
    // entry keeps its empty text, because a letter is rewritten just when it clashes.
    db.entries = {individual, relayEntry(away.id, meet, event, QString(), {a}),
                  relayEntry(fourth.id, meet, event, QStringLiteral("A"), {a})};
    const MergeSummary summary = merge({}, {away.id, fourth.id});
    EXPECT_EQ(letters(), (QStringList{QString(), QString(), QStringLiteral("B")}));
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("3 entries moved"), QStringLiteral("1 relay entry re-lettered")}));
}

// With A to Z in use there is no letter left for "q". The entry still moves to the kept team,
// keeping its letter in lower case, and no re-lettering is counted.
TEST_F(TeamMergeTest, AFullSlotLeavesAClashingRelayItsLetter)
{
    for (char l = 'A'; l <= 'Z'; ++l)
        db.entries.append(relayEntry(kept.id, meet, event, QString(QLatin1Char(l)), {QUuid::createUuid()}));
    db.entries.append(relayEntry(away.id, meet, event, QStringLiteral("q"), {QUuid::createUuid()}));
    const MergeSummary summary = merge();
    EXPECT_EQ(db.entries.last().relayLetter, QStringLiteral("q"));
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("1 entry moved")});

    QSet<QString> all;
    for (char l = 'A'; l <= 'Z'; ++l)
        all.insert(QString(QLatin1Char(l)));
    // With no letter free the function returns no value, so a caller has to check before using it.
    EXPECT_FALSE(nextFreeRelayLetter(all).has_value());
    EXPECT_EQ(nextFreeRelayLetter({}), QStringLiteral("A"));
    EXPECT_EQ(normalizedRelayLetter(QStringLiteral(" \t")), QStringLiteral("A"));
}

// Times are compared to the hundredth, so 101.234 and 101.23 are one swim and the moved copy is
// dropped. At 102.0 the other is a different swim under the same letter, so it stays and becomes
// B.
TEST_F(TeamMergeTest, RelaySwimsClashBySlotLetterStatusAndTime)
{
    SwimResult keptRelay;
    keptRelay.teamID = kept.id;
    keptRelay.meetID = meet;
    keptRelay.eventNumber = 4;
    keptRelay.isRelay = true;
    keptRelay.relayLetter = QStringLiteral("A");
    keptRelay.time = 101.234;
    SwimResult sameSwim = keptRelay;
    // The copy would otherwise carry the kept swim's id, and the past swim below could not point
    // to the moved one alone.
    sameSwim.id = QUuid::createUuid();
    sameSwim.teamID = away.id;
    sameSwim.time = 101.23;
    SwimResult otherSwim = sameSwim;
    otherSwim.id = QUuid::createUuid();
    otherSwim.time = 102.0;
    StopwatchSwim saved;
    saved.savedResultID = sameSwim.id;
    db.pastSwims = {saved};
    db.results = {keptRelay, sameSwim, otherSwim};

    const MergeSummary summary = merge();
    ASSERT_EQ(db.results.size(), 2);
    EXPECT_EQ(db.results.at(1).relayLetter, QStringLiteral("B"));
    // The stopwatch swim pointed to the dropped result. Its link is cleared, so it doesn't refer
    // to a swim that is no longer in the database.
    EXPECT_FALSE(db.pastSwims.at(0).savedResultID.has_value());
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("1 relay swim re-lettered"), QStringLiteral("1 swim moved"),
                           QStringLiteral("1 duplicate relay swim removed")}));
}

// Rows are matched by team, event and letter, with " a " read as A. A faster row (98 against 100)
// hands its content to the kept row, a slower one (115 against 110) is dropped, and one without a
// counterpart moves under its own id.
TEST_F(TeamMergeTest, FasterRelayBestTimesReplaceTheKeptRowsContentSlowerAreDropped)
{
    RelayBestTime keptFree;
    keptFree.teamID = kept.id;
    keptFree.time = 100;
    keptFree.legNames = QStringLiteral("kept legs");
    RelayBestTime keptBack = keptFree;
    keptBack.id = QUuid::createUuid();
    keptBack.stroke = Stroke::back;
    keptBack.time = 110;
    RelayBestTime fasterFree = keptFree;
    fasterFree.id = QUuid::createUuid();
    fasterFree.teamID = away.id;
    fasterFree.letter = QStringLiteral(" a ");
    fasterFree.time = 98;
    fasterFree.legNames = QStringLiteral("faster legs");
    RelayBestTime slowerBack = keptBack;
    slowerBack.id = QUuid::createUuid();
    slowerBack.teamID = away.id;
    slowerBack.time = 115;
    RelayBestTime newFly = keptFree;
    newFly.id = QUuid::createUuid();
    newFly.teamID = away.id;
    newFly.stroke = Stroke::fly;
    db.relayBestTimes = {keptFree, keptBack, fasterFree, slowerBack, newFly};

    const MergeSummary summary = merge();
    ASSERT_EQ(db.relayBestTimes.size(), 3);
    // The kept row takes over all the content, even the letter " a " as it was written, but keeps
    // its id and team, so references to that id still hold.
    RelayBestTime expectedFree = fasterFree;
    expectedFree.id = keptFree.id;
    expectedFree.teamID = kept.id;
    EXPECT_EQ(db.relayBestTimes.at(0), expectedFree);
    EXPECT_EQ(db.relayBestTimes.at(1), keptBack);
    EXPECT_EQ(db.relayBestTimes.at(2).id, newFly.id);
    // Just the butterfly row counts as moved. The replaced and the dropped row get no line in the
    // summary.
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("1 relay best time moved")});
}

TEST_F(TeamMergeTest, SessionsOfOnePracticeAreJoinedIntoTheKeptOne)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    // Marks are "P" for the kept team and "T" for the others, so a joined session shows which team
    // each mark came from.
    const auto sessionOf = [&](const QUuid& team, const QDateTime& day, const QList<QUuid>& athletes) {
        AttendanceSessionEntry s;
        s.teamID = team;
        s.date = day;
        s.groupCode = QStringLiteral("SR");
        s.updatedAt = localMoment(2025, 1, 1);
        for (const QUuid& id : athletes) {
            AttendanceMark m;
            m.athleteID = id;
            m.codeToken = team == kept.id ? QStringLiteral("P") : QStringLiteral("T");
            s.records.push_back(m);
        }
        return s;
    };
    AttendanceSessionEntry keptSession = sessionOf(kept.id, localMoment(2025, 10, 6, 6), {a});
    keptSession.title = QStringLiteral(" ");
    // Same day and group as the kept session but an hour later, so it counts as the same practice.
    // The one on the next day doesn't.
    AttendanceSessionEntry same = sessionOf(away.id, localMoment(2025, 10, 6, 7), {a, b});
    same.title = QStringLiteral("Morning");
    same.workoutID = QUuid::createUuid();
    AttendanceSessionEntry otherDay = sessionOf(away.id, localMoment(2025, 10, 7, 6), {b});
    db.attendanceSessions = {keptSession, same, otherDay};

    // The name is chosen from the away team so that the test can tell the merged name from the
    // kept team's old one in the moved session.
    const MergeSummary summary = merge({{TeamMergeField::name, away.id}});
    ASSERT_EQ(db.attendanceSessions.size(), 2);
    const AttendanceSessionEntry& joined = db.attendanceSessions.at(0);
    ASSERT_EQ(joined.records.size(), 2u);
    // The swimmer marked in both sessions keeps the kept team's mark, and the one missing there is
    // added after it.
    EXPECT_EQ(joined.records[0].codeToken, QStringLiteral("P"));
    EXPECT_EQ(joined.records[1].athleteID, b);
    // A title of spaces counts as blank and is filled, as is the missing workout. The join changes
    // the session, so it is stamped anew.
    EXPECT_EQ(joined.title, QStringLiteral("Morning"));
    EXPECT_EQ(joined.workoutID, same.workoutID);
    EXPECT_EQ(joined.updatedAt, mergeNow());
    EXPECT_EQ(db.attendanceSessions.at(1).teamNameSnapshot, QStringLiteral("Sharks Swim Club"));
    EXPECT_EQ(db.attendanceSessions.at(1).teamID, kept.id);
    EXPECT_EQ(summary.countLines(), (QStringList{QStringLiteral("1 attendance session joined"),
                                                 QStringLiteral("1 attendance session moved")}));
}

TEST_F(TeamMergeTest, PracticesPlansGroupsFiltersAndScoringTeamsMove)
{
    PracticeCalendarEntry practice;
    practice.teamID = away.id;
    SeasonPlanRecord plan;
    plan.teamID = away.id;
    PracticeGroup group;
    group.teamID = away.id;
    FavoriteFilter filter;
    filter.teamID = away.id;
    db.practiceEntries = {practice};
    db.seasonPlans = {plan};
    db.practiceGroups = {group};
    db.favoriteFilters = {filter};
    MeetScoringSettings scoring;
    // The away id becomes the kept one in place, and the later repeat is dropped. So {away, third,
    // kept} turns into {kept, third}, and the team isn't scored twice.
    scoring.teamIDs = {away.id, third.id, kept.id};
    Meet scored;
    scored.scoring = scoring;
    db.meets = {scored};

    const MergeSummary summary = merge();
    EXPECT_EQ(db.practiceEntries.at(0).teamNameSnapshot, QStringLiteral("Sharks"));
    EXPECT_EQ(db.seasonPlans.at(0).teamID, kept.id);
    EXPECT_EQ(db.practiceGroups.at(0).teamID, kept.id);
    EXPECT_EQ(db.favoriteFilters.at(0).teamID, kept.id);
    EXPECT_EQ(db.meets.at(0).scoring->teamIDs, (std::vector<QUuid>{kept.id, third.id}));
    // The favorite filter moves too but has no line here, so the summary doesn't list everything
    // that changed.
    EXPECT_EQ(summary.countLines(),
              (QStringList{QStringLiteral("1 practice moved"), QStringLiteral("1 season plan moved"),
                           QStringLiteral("1 practice group moved"),
                           QStringLiteral("1 meet's scoring teams updated")}));
}

// When the kept team takes the code SHKS, texts that still say SHK would point to no team, so they
// are rewritten. They are matched without regard to case or outer spaces, which is why " shk " and
// "Shk" change as well.
TEST_F(TeamMergeTest, TakingAMergedAwayCodeRewritesTheKeptTeamsOldCode)
{
    RecordSet set;
    RecordRow spaced;
    spaced.team = QStringLiteral(" shk ");
    RecordRow relay;
    relay.isRelay = true;
    relay.team = QStringLiteral("SHK");
    RecordRow newCode;
    newCode.team = QStringLiteral("SHKS");
    set.rows = {spaced, relay, newCode};
    db.recordSets = {set};
    Meet hosted;
    hosted.hostTeamCode = QStringLiteral("shk");
    // The same text as the host code, but this member holds an LSC and not a team code, so it has
    // to stay as it is.
    hosted.hostLSC = QStringLiteral("shk");
    Meet withSetup;
    ZephaneSetup setup;
    setup.strictLaneTeams = {{1, QStringLiteral("SHK")}, {2, QStringLiteral("OTH")}};
    ZPRecordCategory category;
    ZPRecordRow row;
    row.holderTeam = QStringLiteral("SHK");
    row.teamAbbr = QStringLiteral("Shk");
    category.rows = {row};
    setup.recordCategories = {category};
    withSetup.ambrelSetup = setup;
    db.meets = {hosted, withSetup};

    const MergeSummary summary = merge({{TeamMergeField::code, away.id}});
    // Choosing the code leaves the name alone, so the headline joins the new code with the kept
    // team's old name.
    EXPECT_EQ(summary.headline, QStringLiteral("Merged 2 teams into SHKS \u2014 Sharks."));
    EXPECT_EQ(db.recordSets.at(0).rows[0].team, QStringLiteral("SHKS"));
    EXPECT_EQ(db.recordSets.at(0).rows[1].team, QStringLiteral("SHKS"));
    EXPECT_EQ(db.meets.at(0).hostTeamCode, QStringLiteral("SHKS"));
    EXPECT_EQ(db.meets.at(0).hostLSC, QStringLiteral("shk"));
    const ZephaneSetup& after = *db.meets.at(1).ambrelSetup;
    // The lane numbers are the keys and stay, and the code in lane 2 belongs to an uninvolved
    // team.
    EXPECT_EQ(after.strictLaneTeams.at(1), QStringLiteral("SHKS"));
    EXPECT_EQ(after.strictLaneTeams.at(2), QStringLiteral("OTH"));
    EXPECT_EQ(after.recordCategories[0].rows[0].holderTeam, QStringLiteral("SHKS"));
    EXPECT_EQ(after.recordCategories[0].rows[0].teamAbbr, QStringLiteral("SHKS"));
    // Two record rows, one meet's host code and one meet's setup.
    EXPECT_EQ(summary.countLines(), QStringList{QStringLiteral("4 team codes updated in records / meets")});
}

// The away team becomes the kept one in the second slot, where it repeats the first and is
// cleared. The athlete's first team didn't change, so the summary stays without lines although the
// record did change.
TEST_F(TeamMergeTest, TeamTwoIDIsClearedWithoutACount)
{
    Athlete a = makeAthlete(QStringLiteral("Lee"));
    a.teamID = kept.id;
    a.team2ID = away.id;
    db.athletes = {a};
    const MergeSummary summary = merge();
    EXPECT_FALSE(db.athletes.at(0).team2ID.has_value());
    EXPECT_TRUE(summary.countLines().isEmpty());
}

} // namespace
} // namespace qvl
