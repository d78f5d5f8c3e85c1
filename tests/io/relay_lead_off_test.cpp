// The lead-off swim made from a relay's splits: who swam it, what race, and
// the relays that give none.

#include "io/relay_lead_off.h"

#include "analysis/athlete_ages.h"

#include "io_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace relay_lead_off_test {
namespace {

Athlete leader()
{
    Athlete a = test::athlete(QStringLiteral("Doe"), QStringLiteral("Jane"), Gender::female);
    a.birthDate = test::localDay(2006, 6, 1);
    return a;
}

Meet meet()
{
    Meet m;
    m.startDate = test::localDay(2019, 5, 10);
    m.endDate = m.startDate;
    return m;
}

// A girls' 200 medley relay, 2:00.00 with splits every 50.
SwimResult medleyRelay(const Athlete& first)
{
    SwimResult r;
    r.meetID = QUuid::createUuid();
    r.teamID = QUuid::createUuid();
    r.isRelay = true;
    r.relayLetter = QStringLiteral("A");
    r.relayLegs = {first.id, QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    r.eventNumber = 41;
    r.gender = Gender::mixed;
    r.stroke = Stroke::im;
    r.distance = 200;
    r.lowAge = 13;
    r.highAge = 14;
    r.round = Round::swimOff;
    r.course = Course::lcm;
    r.time = 120;
    r.splits = {31.5, 62, 92, 120};
    r.reactionTime = 0.61;
    r.isExhibition = true;
    r.swimDate = test::localDay(2019, 5, 11);
    return r;
}

TEST(RelayLeadOff, FirstLegSwimsAQuarterOfTheRelayInItsFirstSplit)
{
    const Athlete jane = leader();
    const SwimResult relay = medleyRelay(jane);
    const auto leadOff = leadOffFromRelaySplits(relay, 7, &jane, meet());
    ASSERT_TRUE(leadOff.has_value());
    EXPECT_EQ(leadOff->athleteID, jane.id);
    EXPECT_EQ(leadOff->teamID, relay.teamID);
    EXPECT_EQ(leadOff->meetID, relay.meetID);
    // The number given, not the relay's (a swim-off's race keeps its own).
    EXPECT_EQ(leadOff->eventNumber, 7);
    EXPECT_FALSE(leadOff->eventID.has_value());
    EXPECT_FALSE(leadOff->isRelay);
    EXPECT_EQ(leadOff->legType, LegType::leadOff);
    // A medley is led off on its backstroke leg.
    EXPECT_EQ(leadOff->stroke, Stroke::back);
    EXPECT_EQ(leadOff->distance, 50);
    EXPECT_DOUBLE_EQ(leadOff->time, 31.5);
    EXPECT_EQ(leadOff->status, ResultStatus::ok);
    // The swimmer's sex, not the mixed relay's; the age on the meet's day.
    EXPECT_EQ(leadOff->gender, Gender::female);
    EXPECT_EQ(leadOff->ageAtMeet, ageAtMeet(jane, meet()));
    EXPECT_GE(leadOff->ageAtMeet, 12);
    EXPECT_EQ(leadOff->round, Round::swimOff);
    EXPECT_EQ(leadOff->course, Course::lcm);
    EXPECT_DOUBLE_EQ(leadOff->reactionTime, 0.61);
    EXPECT_TRUE(leadOff->isExhibition);
    EXPECT_EQ(leadOff->swimDate, relay.swimDate);
    EXPECT_EQ(leadOff->lowAge, 13);
    EXPECT_EQ(leadOff->highAge, 14);

    // Without the swimmer in the database: the relay's sex and no age.
    const auto unknown = leadOffFromRelaySplits(relay, 7, nullptr, meet());
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->gender, Gender::mixed);
    EXPECT_EQ(unknown->ageAtMeet, 0);
}

TEST(RelayLeadOff, RelaysThatGiveNone)
{
    const Athlete jane = leader();
    struct Case {
        const char* what;
        SwimResult relay;
    };
    SwimResult disqualified = medleyRelay(jane);
    disqualified.status = ResultStatus::dq;
    SwimResult unnamed = medleyRelay(jane);
    unnamed.relayLegs.front().reset();
    SwimResult noLegs = medleyRelay(jane);
    noLegs.relayLegs.clear();
    SwimResult noSplits = medleyRelay(jane);
    noSplits.splits.clear();
    // A 400 free relay whose splits were put together from other legs'
    // records: its split at 100 (3:11.21) is no lead-off.
    SwimResult scrambled = medleyRelay(jane);
    scrambled.stroke = Stroke::free;
    scrambled.distance = 400;
    scrambled.time = 218.75;
    scrambled.splits = {218.75, 191.21, 0, 0, 0, 0, 218.75};
    // A first split beyond the relay's own time is some other swim's.
    SwimResult lastLegOnly = medleyRelay(jane);
    lastLegOnly.splits = {125, 0, 0, 0};
    for (const Case& c : {Case{"disqualified", disqualified}, Case{"first leg unnamed", unnamed},
                          Case{"no legs", noLegs}, Case{"no splits", noSplits},
                          Case{"splits that do not grow", scrambled}, Case{"first split beyond the relay's time", lastLegOnly}})
        EXPECT_FALSE(leadOffFromRelaySplits(c.relay, 7, &jane, meet()).has_value()) << c.what;
}

TEST(RelayLeadOff, ImportAddsItOnceAndOnlyWithTheOption)
{
    TeamDatabase db;
    db.athletes.append(leader());
    const SwimResult relay = medleyRelay(db.athletes.front());
    SwimImportIndex swims = buildSwimImportIndex(db);
    AthletePositions athletes;
    ImportOptions options;
    // Even with duplicates allowed, a stored lead-off is found again.
    options.skipDuplicates = false;
    ImportReport report;
    importRelayLeadOff(relay, 41, meet(), db, options, report, swims, athletes);
    importRelayLeadOff(relay, 41, meet(), db, options, report, swims, athletes);
    EXPECT_EQ(report.resultsAdded, 1);
    ASSERT_EQ(db.results.size(), 1);
    EXPECT_EQ(db.results.front().legType, LegType::leadOff);

    TeamDatabase off;
    off.athletes.append(leader());
    SwimImportIndex offSwims = buildSwimImportIndex(off);
    options.createLeadOffResults = false;
    AthletePositions offAthletes;
    ImportReport offReport;
    importRelayLeadOff(relay, 41, meet(), off, options, offReport, offSwims, offAthletes);
    EXPECT_TRUE(off.results.isEmpty());
    EXPECT_EQ(offReport.resultsAdded, 0);
}

} // namespace
} // namespace relay_lead_off_test
} // namespace qvl
