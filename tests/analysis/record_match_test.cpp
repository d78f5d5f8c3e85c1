/*
 * Exercises recordMatches, which finds the results that equal or beat a record row, and
 * applyRecordMatches, which writes such matches into a record set. The fixture holds a small
 * database with one team, one meet and one athlete, plus the record set under test. Every test
 * fills set.rows and db.results first and only then calls match(), which rebuilds the shared index
 * from the database before searching. Tests that go on to apply the matches pass the same index,
 * so it has to come from a match() call made after the last change to the data.
 */
#include "analysis/record_match.h"

#include "analysis_fixture.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

#include <set>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeMeet;
using test::makeSwim;

// A time of 0 makes an empty record that any counting result can take, and the default ages 0 to
// 109 leave the row open to all swimmers. Diving rows reuse two fields: distance names the board
// and time holds the points.
RecordRow makeRow(Gender gender, Stroke stroke, qint64 distance, double time, qint64 low = 0, qint64 high = 109,
                  bool relay = false)
{
    RecordRow row;
    row.gender = gender;
    row.stroke = stroke;
    row.distance = distance;
    row.time = time;
    row.lowAge = low;
    row.highAge = high;
    row.isRelay = relay;
    // The old holder, team, meet and date differ from the fixture's own, so a test can tell a row
    // that was rewritten from one that was only marked as a tie.
    row.holder = QStringLiteral("Old Holder");
    row.team = QStringLiteral("OLD");
    row.meetName = QStringLiteral("Old Meet");
    row.date = localMoment(2010, 1, 1);
    return row;
}

class RecordMatchTest : public ::testing::Test {
protected:
    // The lists store copies, so team, meet and ann must be complete before they are appended. A
    // later change to one of these members does not reach db; tests that alter the stored meet go
    // through db.meets[0].
    RecordMatchTest()
    {
        team.code = QStringLiteral("SHK");
        db.teams.append(team);
        meet = makeMeet(QStringLiteral("Winter Open"), localMoment(2024, 2, 10));
        db.meets.append(meet);
        ann = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Ann"));
        // Born on 1 January 2010, she has had her birthday by the meet on 10 February 2024, which
        // gives age 14.
        ann.birthDate = localMoment(2010, 1, 1);
        ann.teamID = team.id;
        db.athletes.append(ann);
        set.course = Course::scy;
    }

    // Builds a result of Ann at the fixture's meet without storing it; the caller adjusts it and
    // puts it in db.results. Its age at the meet stays 0, so her age has to come from the birth
    // date.
    SwimResult swim(double time, Stroke stroke = Stroke::free, qint64 distance = 100)
    {
        SwimResult r = makeSwim(ann, meet, stroke, distance, Course::scy, time);
        r.teamID = team.id;
        return r;
    }

    // With no arguments the search covers all meets and dates. meetID keeps one meet's results,
    // and since drops those before a date.
    std::vector<RecordMatch> match(const std::optional<QUuid>& meetID = std::nullopt,
                                   const std::optional<QDateTime>& since = std::nullopt)
    {
        // Rebuilt on each call because tests change db between searches. It is kept in a member
        // rather than a local so that applyRecordMatches can look up names in the same state
        // afterwards.
        index = DatabaseIndex(db);
        return recordMatches(set, meetID, db, index, since);
    }

    TeamDatabase db;
    DatabaseIndex index;
    Team team;
    Meet meet;
    Athlete ann;
    RecordSet set;
};

// One 55.00 swim is held against seven rows. A record of 55.004 is close enough to tie, while
// 54.99, a full hundredth faster, is out of reach.
TEST_F(RecordMatchTest, EmptyEqualNearlyEqualAndSlowerRows)
{
    // Ann is 14 at the meet.
    set.rows = {makeRow(Gender::female, Stroke::free, 100, 0),      // empty: matched, never a tie
                makeRow(Gender::female, Stroke::free, 100, 55.00),  // equal: tie
                makeRow(Gender::female, Stroke::free, 100, 55.004), // 0.004 slower record: tie
                makeRow(Gender::female, Stroke::free, 100, 54.99),  // faster record: no match
                makeRow(Gender::male, Stroke::free, 100, 0),        // other gender
                makeRow(Gender::female, Stroke::free, 200, 0),      // other distance
                makeRow(Gender::female, Stroke::back, 100, 0)};     // other stroke
    db.results.append(swim(55.00));
    const auto matches = match();
    ASSERT_EQ(matches.size(), 3u);
    // The three matching rows share stroke and distance, so their matches keep the order of
    // set.rows and can be checked by position.
    EXPECT_EQ(matches[0].record.id, set.rows[0].id);
    EXPECT_FALSE(matches[0].isTie);
    EXPECT_TRUE(matches[1].isTie);
    EXPECT_TRUE(matches[2].isTie);
    EXPECT_EQ(matches[0].athleteName, QStringLiteral("Lee, Ann"));
    EXPECT_EQ(matches[0].teamCode, QStringLiteral("SHK"));
    // The ID belongs to the match, not to the result: the same swim produced both of these.
    EXPECT_NE(matches[0].id, matches[1].id);
    // Every match of a search has an ID of its own, and a second search
    // gives new ones.
    QSet<QUuid> ids;
    for (const RecordMatch& m : matches)
        ids.insert(m.id);
    for (const RecordMatch& m : match())
        ids.insert(m.id);
    // Two searches of three matches each give six different IDs; a reused one would shrink the
    // set.
    EXPECT_EQ(ids.size(), 6);
    // A default QUuid is the null ID, so its absence shows that every match was given a real one.
    EXPECT_FALSE(ids.contains(QUuid()));
}

TEST_F(RecordMatchTest, ApplyingTiesMarksAndFasterRewritesClearingTheMark)
{
    // The search reports both rows as ties with 55.00, but applying compares more strictly. 55.00
    // against 55.00 only marks the row, while 55.00 against 55.004 is truly faster and replaces
    // it.
    set.rows = {makeRow(Gender::female, Stroke::free, 100, 55.00), makeRow(Gender::female, Stroke::free, 100, 55.004)};
    // Marked beforehand so that the last check can see the rewrite clear it.
    set.rows[1].isTie = true;
    db.results.append(swim(55.00));
    const auto matches = match();
    ASSERT_EQ(matches.size(), 2u);

    RecordSet applied = set;
    // The return value counts rewritten rows, so two matches of which one is a mere tie give 1.
    EXPECT_EQ(applyRecordMatches(applied, matches, index), 1);
    // The equal swim only marks the tie.
    EXPECT_TRUE(applied.rows[0].isTie);
    EXPECT_EQ(applied.rows[0].holder, QStringLiteral("Old Holder"));
    EXPECT_EQ(applied.rows[0].time, 55.00);
    EXPECT_EQ(applied.rows[0].date, localMoment(2010, 1, 1));
    // 0.004 faster rewrites, and the old tie is no longer shared.
    EXPECT_EQ(applied.rows[1].time, 55.00);
    EXPECT_EQ(applied.rows[1].holder, QStringLiteral("Lee, Ann"));
    EXPECT_EQ(applied.rows[1].team, QStringLiteral("SHK"));
    EXPECT_EQ(applied.rows[1].meetName, QStringLiteral("Winter Open"));
    EXPECT_EQ(applied.rows[1].date, meet.startDate);
    EXPECT_FALSE(applied.rows[1].isTie);
}

// Two results that beat the same row give two matches, yet the row is rewritten once. For swims
// the lower time is better, for dives the higher score.
TEST_F(RecordMatchTest, TwoBeatingResultsRewriteOnceWithTheBest)
{
    struct Case {
        const char* name;
        Stroke stroke;
        std::vector<double> values;
        // Position in values of the result whose time or score the row should end up with.
        size_t expectedWinner;
    };
    const std::vector<Case> cases{
        {"faster swim wins", Stroke::free, {54.0, 53.0}, 1},
        {"equal swims: first listed", Stroke::free, {53.0, 53.0}, 0},
        {"higher dive wins", Stroke::diving, {300.0, 310.0}, 1},
        {"equal dives: first listed", Stroke::diving, {310.0, 310.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results of the case before would otherwise still match and upset the count of two.
        db.results.clear();
        // The old record is 250 points on board 1 for a dive and 55 seconds over 100 for a swim,
        // and both values of every case beat it.
        set.rows = {makeRow(Gender::female, c.stroke, c.stroke == Stroke::diving ? 1 : 100,
                            c.stroke == Stroke::diving ? 250 : 55)};
        for (double v : c.values) {
            // A dive has no time and carries its score in divePointsTotal; a swim has its time and
            // a score of 0.
            SwimResult r = swim(c.stroke == Stroke::diving ? 0 : v, c.stroke, c.stroke == Stroke::diving ? 1 : 100);
            r.divePointsTotal = c.stroke == Stroke::diving ? v : 0;
            r.diveBoard = c.stroke == Stroke::diving ? std::optional<qint64>(1) : std::nullopt;
            db.results.append(r);
        }
        const auto matches = match();
        ASSERT_EQ(matches.size(), 2u);
        RecordSet applied = set;
        EXPECT_EQ(applyRecordMatches(applied, matches, index), 1);
        // For dives the score lands in the row's time field: 300 and 310 points leave 310 there.
        EXPECT_EQ(applied.rows[0].time, c.values[c.expectedWinner]);
        // A match whose row was deleted since is skipped.
        RecordSet emptied = set;
        emptied.rows.clear();
        EXPECT_EQ(applyRecordMatches(emptied, matches, index), 0);
    }
}

TEST_F(RecordMatchTest, WhichResultsCount)
{
    set.rows = {makeRow(Gender::female, Stroke::free, 100, 0)};
    SwimResult leadOff = swim(55);
    leadOff.legType = LegType::leadOff;
    SwimResult laterLeg = swim(54);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult otherCourse = swim(53);
    otherCourse.course = Course::lcm;
    SwimResult disqualified = swim(52);
    disqualified.status = ResultStatus::dq;
    SwimResult noTime = swim(0);
    // The results that must not count are faster than the lead-off's 55 (54, 53 and 52), or have
    // no time at all. Against an empty record each of them would show up if its leg type, course,
    // status or missing time were ignored.
    db.results = {leadOff, laterLeg, otherCourse, disqualified, noTime};
    auto matches = match();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].result.id, leadOff.id);

    // A dive counts in any course.
    set.rows = {makeRow(Gender::female, Stroke::diving, 3, 0)};
    SwimResult dive = swim(0, Stroke::diving, 3);
    // The set is for scy, and the same difference in course ruled out the 53 swim above.
    dive.course = Course::lcm;
    dive.divePointsTotal = 280;
    // The board has to equal the row's distance of 3 for the dive to match.
    dive.diveBoard = 3;
    db.results = {dive};
    matches = match();
    ASSERT_EQ(matches.size(), 1u);
    RecordSet applied = set;
    applyRecordMatches(applied, matches, index);
    EXPECT_EQ(applied.rows[0].time, 280);
    EXPECT_EQ(applied.rows[0].legType, LegType::actual);
}

TEST_F(RecordMatchTest, DiveBoardsFromResultEventOrEventNumber)
{
    // The expectations below show how the distances are read: 9991 takes dives from board 1, 9910
    // those from board 10, and 0 takes dives whatever their board, even an unknown one.
    set.rows = {makeRow(Gender::female, Stroke::diving, 9991, 0), makeRow(Gender::female, Stroke::diving, 3, 0),
                makeRow(Gender::female, Stroke::diving, 9910, 0), makeRow(Gender::female, Stroke::diving, 0, 0)};
    MeetEvent oneMetre = test::makeEvent(Stroke::diving, 1);
    oneMetre.diveBoard = 1;
    oneMetre.number = 4;
    MeetEvent platform = test::makeEvent(Stroke::diving, 10);
    platform.diveBoard = 10;
    platform.number = 7;
    // Set on the stored copy of the meet, and before match(), since the index is built from db.
    db.meets[0].events = {oneMetre, platform};

    // All three results have distance 1, but none carries a board of its own. The board must come
    // from the event: the first ends up on board 10 in spite of its distance.
    SwimResult byEventID = swim(0, Stroke::diving, 1);
    byEventID.eventID = platform.id;
    SwimResult byNumber = swim(0, Stroke::diving, 1);
    byNumber.eventNumber = 4;
    SwimResult unknown = swim(0, Stroke::diving, 1);
    // The meet has only events 4 and 7, so number 9 leads to no board, and the distance of 1 is
    // not used in its place.
    unknown.eventNumber = 9;
    // Goes through pointers because a list of the results themselves would change copies. It has
    // to run before they are copied into db.results.
    for (SwimResult* r : {&byEventID, &byNumber, &unknown})
        r->divePointsTotal = 200;
    db.results = {byEventID, byNumber, unknown};
    const auto matches = match();

    auto rowsOf = [&](const SwimResult& r) {
        std::vector<qint64> distances;
        for (const RecordMatch& m : matches)
            if (m.result.id == r.id)
                distances.push_back(m.record.distance);
        // Sorted so that the comparison does not depend on the order of the matches.
        std::sort(distances.begin(), distances.end());
        return distances;
    };
    EXPECT_EQ(rowsOf(byEventID), (std::vector<qint64>{0, 9910}));
    EXPECT_EQ(rowsOf(byNumber), (std::vector<qint64>{0, 9991}));
    EXPECT_EQ(rowsOf(unknown), (std::vector<qint64>{0}));
}

TEST_F(RecordMatchTest, AgeBandsOfIndividualAndRelayRows)
{
    // An athlete missing from the index without an age at the meet counts as
    // age 0, with the result's own gender.
    Athlete stranger = makeAthlete(QStringLiteral("Gone"), QStringLiteral("Guy"));
    // The stranger is never added to db.athletes, so the index cannot find him.
    SwimResult orphan = makeSwim(stranger, meet, Stroke::free, 100, Course::scy, 70);
    // Age 0 lies within 0 to 10 and within -1 to 200 but not within 11 to 12, which leaves two of
    // the three rows.
    set.rows = {makeRow(Gender::female, Stroke::free, 100, 0, 0, 10), makeRow(Gender::female, Stroke::free, 100, 0, 11, 12),
                makeRow(Gender::female, Stroke::free, 100, 0, -1, 200)};
    db.results = {orphan};
    auto matches = match();
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].record.highAge, 10);
    EXPECT_EQ(matches[1].record.highAge, 200);
    EXPECT_EQ(matches[0].athleteName, QStringLiteral("\u2014"));

    // Ann is 14 on the meet's day; a stored age at the meet wins over it.
    set.rows = {makeRow(Gender::female, Stroke::free, 100, 0, 13, 14), makeRow(Gender::female, Stroke::free, 100, 0, 15, 16)};
    SwimResult aged = swim(60);
    aged.ageAtMeet = 15;
    // The first swim has no stored age and uses the 14 worked out from the birth date, so it fits
    // 13 to 14. The second uses its stored 15 and fits 15 to 16.
    db.results = {swim(60), aged};
    matches = match();
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].record.lowAge, 13);
    // The age worked out for the search is not written back into the result that the match
    // carries.
    EXPECT_EQ(matches[0].result.ageAtMeet, 0);
    EXPECT_EQ(matches[1].record.lowAge, 15);

    // A relay fits every row whose ages hold its own, as a swim fits every
    // row its swimmer's age is in; open ends (99 and over) count as one.
    set.rows = {makeRow(Gender::female, Stroke::free, 200, 0, 13, 14, true),
                makeRow(Gender::female, Stroke::free, 200, 0, 0, 99, true),
                makeRow(Gender::female, Stroke::free, 200, 0, -5, 109, true),
                makeRow(Gender::female, Stroke::free, 200, 0, 0, 14, true)};
    SwimResult openRelay = swim(100, Stroke::free, 200);
    openRelay.isRelay = true;
    openRelay.athleteID.reset();
    openRelay.highAge = 99;
    SwimResult band = openRelay;
    // Copying a result copies its ID too. Without a fresh one the variants could not be told apart
    // in the set of found pairs.
    band.id = QUuid::createUuid();
    band.lowAge = 13;
    band.highAge = 14;
    // No ages at all (high age 0, as school files write open relays).
    SwimResult ageless = openRelay;
    ageless.id = QUuid::createUuid();
    ageless.highAge = 0;
    // An 8 & under relay also holds the open records.
    SwimResult young = openRelay;
    young.id = QUuid::createUuid();
    young.highAge = 8;
    db.results = {openRelay, band, ageless, young};
    matches = match();
    // Pairs of row position and result ID, so the check covers which relay fits which row and
    // leaves the order of the matches open.
    std::set<std::pair<int, QUuid>> found;
    for (const RecordMatch& m : matches) {
        for (int i = 0; i < int(set.rows.size()); ++i) {
            if (set.rows[i].id == m.record.id)
                found.insert({i, m.result.id});
        }
    }
    // The 13 to 14 relay fits all four rows. The open and ageless ones fit only the two open rows,
    // and the 8 & under fits those and 0 to 14 but not 13 to 14, which makes 2 + 4 + 2 + 3 = 11
    // pairs.
    const std::set<std::pair<int, QUuid>> expected{
        {1, openRelay.id}, {2, openRelay.id}, {0, band.id}, {1, band.id}, {2, band.id}, {3, band.id},
        {1, ageless.id},   {2, ageless.id},   {1, young.id}, {2, young.id}, {3, young.id}};
    // The set would hide a pair that was found twice, so the number of matches is compared as
    // well.
    EXPECT_EQ(matches.size(), expected.size());
    EXPECT_EQ(found, expected);
}

TEST_F(RecordMatchTest, MeetAndStartDateFilters)
{
    set.rows = {makeRow(Gender::female, Stroke::free, 100, 0)};
    const Meet early = makeMeet(QStringLiteral("Early"), localMoment(2023, 5, 1));
    db.meets.append(early);
    SwimResult atEarly = makeSwim(ann, early, Stroke::free, 100, Course::scy, 60);
    SwimResult atMissing = swim(59);
    atMissing.meetID = QUuid::createUuid();
    SwimResult atMeet = swim(61);
    db.results = {atEarly, atMissing, atMeet};

    // With an empty record and no filter all three count, even the swim whose meet is not in the
    // database.
    EXPECT_EQ(match().size(), 3u);
    auto matches = match(meet.id);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].result.id, atMeet.id);
    // 1 May 2023 is before the start date, and a meet that cannot be found has no date to pass the
    // filter with, so both of those swims drop out.
    matches = match(std::nullopt, localMoment(2024, 1, 1));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].result.id, atMeet.id);

    // Without a date the unknown meet's swim stays and applies without a
    // date or meet name.
    matches = match();
    RecordSet applied = set;
    std::vector<RecordMatch> onlyMissing;
    for (const RecordMatch& m : matches)
        if (m.result.id == atMissing.id)
            onlyMissing.push_back(m);
    ASSERT_EQ(applyRecordMatches(applied, onlyMissing, index), 1);
    // The row began with a date and "Old Meet". Rewriting must empty them, or the new record would
    // appear to have been swum at the old meet.
    EXPECT_FALSE(applied.rows[0].date.has_value());
    EXPECT_EQ(applied.rows[0].meetName, QString());
}

TEST_F(RecordMatchTest, SortedIndividualsFirstThenRelaysByStrokeAndDistance)
{
    // Listed in an order unlike the expected one, with the relay first and backstroke before
    // freestyle, so the result shows real sorting.
    set.rows = {makeRow(Gender::female, Stroke::free, 200, 0, 0, 109, true), makeRow(Gender::female, Stroke::back, 50, 0),
                makeRow(Gender::female, Stroke::free, 100, 0), makeRow(Gender::female, Stroke::free, 50, 0)};
    SwimResult relay = swim(100, Stroke::free, 200);
    relay.isRelay = true;
    relay.highAge = 109;
    SwimResult first50 = swim(25, Stroke::free, 50);
    SwimResult second50 = swim(24, Stroke::free, 50);
    db.results = {relay, swim(30, Stroke::back, 50), swim(55), first50, second50};
    const auto matches = match();
    ASSERT_EQ(matches.size(), 5u);
    // The 25 comes before the faster 24: time plays no part in the order.
    EXPECT_EQ(matches[0].result.id, first50.id); // same key: stored order
    EXPECT_EQ(matches[1].result.id, second50.id);
    EXPECT_EQ(matches[2].record.distance, 100);
    EXPECT_EQ(matches[3].record.stroke, Stroke::back);
    EXPECT_TRUE(matches[4].record.isRelay);
}

TEST_F(RecordMatchTest, RelayHolderTeamAndLegNames)
{
    Athlete sam = makeAthlete(QStringLiteral("Ito"), QStringLiteral("Sam"));
    Athlete kim = makeAthlete(QStringLiteral("Ro"), QStringLiteral("Kim"));
    db.athletes.append(sam);
    db.athletes.append(kim);
    set.rows = {makeRow(Gender::female, Stroke::im, 200, 120, 0, 109, true)};
    SwimResult relay = swim(110, Stroke::im, 200);
    relay.isRelay = true;
    relay.athleteID.reset();
    relay.highAge = 109;
    relay.relayLetter = QStringLiteral("A");
    relay.legType = LegType::actual;
    // The empty second leg must keep its place in the list of names.
    relay.relayLegs = {ann.id, std::nullopt, sam.id, kim.id};
    db.results = {relay};
    const auto matches = match();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].athleteName, QStringLiteral("SHK 'A'"));
    RecordSet applied = set;
    ASSERT_EQ(applyRecordMatches(applied, matches, index), 1);
    EXPECT_EQ(applied.rows[0].holder, QStringLiteral("SHK 'A'"));
    // Each name is itself "Last, First" and the legs are joined by a comma as well; the dash
    // stands for the empty leg.
    EXPECT_EQ(applied.rows[0].relayNames, QStringLiteral("Lee, Ann, \u2014, Ito, Sam, Ro, Kim"));

    // A relay of a team missing from the index.
    db.results[0].teamID = QUuid::createUuid();
    // The team code is empty, so only the blank and the letter remain.
    EXPECT_EQ(match()[0].athleteName, QStringLiteral(" 'A'"));
}

} // namespace
} // namespace qvl
