// Points from places, places from times, and the team totals and running
// score read back from the points.

#include "analysis/meet_scoring_engine.h"
#include "analysis_fixture.h"

#include "model/database_index.h"
#include "platform/user_defaults.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::makeAthlete;
using test::makeMeet;

// A placed swim with only the fields the scorer reads.
struct Placed {
    // The case tables fill this struct by position: place, team, time, exhibition, round, status.
    // A field inserted among these would shift the tables' values into the wrong members.
    qint64 place = 0;
    int team = 0; // index into the test's teams, 0 for none
    double time = 60;
    bool exhibition = false;
    Round round = Round::final;
    ResultStatus status = ResultStatus::ok;
    bool diving = false;
    bool bonus = false;
};

struct ScoringCase {
    const char* name;
    ScoringFormat format;
    bool relay;
    std::vector<Placed> swims;
    std::vector<double> points;
};

class MeetScoringTest : public ::testing::Test {
protected:
    const std::vector<QUuid> teams{QUuid(), QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(),
                                   QUuid::createUuid(), QUuid::createUuid()};

    // Keeps the order of the swims, so position i in the list belongs to entry i of the case. Team
    // 0 leaves teamID unset rather than storing the null ID. A dive gets the diving stroke and a
    // nonzero dive total.
    QList<SwimResult> build(const std::vector<Placed>& swims, bool relay = false)
    {
        QList<SwimResult> out;
        for (const Placed& p : swims) {
            SwimResult r;
            r.place = p.place;
            if (p.team != 0)
                r.teamID = teams[size_t(p.team)];
            r.time = p.time;
            r.isExhibition = p.exhibition;
            r.round = p.round;
            r.status = p.status;
            r.isRelay = relay;
            if (p.diving) {
                r.stroke = Stroke::diving;
                r.divePointsTotal = 200;
            }
            if (p.bonus)
                r.isBonus = true;
            out.append(r);
        }
        return out;
    }

    // Turns the engine's map, keyed by result ID, back into a list in input order. A result that
    // scores nothing must still be in the map with 0: a missing one fails the contains check and
    // shows up as -1.
    std::vector<double> pointsOf(const QList<SwimResult>& results, bool relay, const Meet& meet,
                                 const MeetScoringSettings& settings)
    {
        const QHash<QUuid, double> map = MeetScoringEngine::points(results, relay, meet, settings);
        std::vector<double> out;
        for (const SwimResult& r : results) {
            EXPECT_TRUE(map.contains(r.id));
            out.push_back(map.value(r.id, -1));
        }
        return out;
    }
};

TEST_F(MeetScoringTest, PointsFollowTheTableTiesAndCaps)
{
    // Sixteen swims: places 1 to 8 for team 1, three tied at 9, then 12 to 14, then two tied at
    // 15. Place 12 comes next because the triple tie uses up 9, 10 and 11.
    std::vector<Placed> sixteen;
    for (qint64 place = 1; place <= 8; ++place)
        sixteen.push_back({place, 1});
    for (int i = 0; i < 3; ++i)
        sixteen.push_back({9, 2});
    for (qint64 place = 12; place <= 14; ++place)
        sixteen.push_back({place, 3});
    sixteen.push_back({15, 4});
    sixteen.push_back({15, 5});

    // Holds 21 swims, one past the last paying slot of the tables it is used with: slot 20 pays 1,
    // slot 21 pays 0. One team takes them all, so a team cap below 20 would show.
    std::vector<Placed> twentyFour;
    for (qint64 place = 1; place <= 21; ++place)
        twentyFour.push_back({place, 1});

    // A swim's slot is its place less the swims passed over ahead of it, and tied swims split the
    // sum of the slots they cover. In the dual table two tied firsts get (6 + 4) / 2 = 5 each. An
    // exhibition swim at place 1 moves places 2 and 3 to slots 1 and 2, worth 6 and 4. A gap is
    // not closed: with places 1 and 3 the second swim still earns slot 3's 3 points. A team's
    // fourth swimmer earns 0 and moves place 5 to slot 4, worth 2.
    const ScoringCase cases[] = {
        {"two tied firsts share slots 1 and 2", ScoringFormat::nfhsDual, false, {{1, 1}, {1, 2}, {3, 1}}, {5, 5, 3}},
        {"three tied for second", ScoringFormat::ncaaChampionship16, false, {{1, 1}, {2, 2}, {2, 3}, {2, 4}},
         {20, 16, 16, 16}},
        {"ties deep in a 16-place table", ScoringFormat::ncaaChampionship16, false, sixteen,
         {20, 17, 16, 15, 14, 13, 12, 11, 7.33, 7.33, 7.33, 5, 4, 3, 1.5, 1.5}},
        {"an exhibition winner is passed over", ScoringFormat::nfhsDual, false,
         {{1, 1, 55, true}, {2, 2}, {3, 1}}, {0, 6, 4}},
        {"a gap in the places", ScoringFormat::nfhsDual, false, {{1, 1}, {3, 2}}, {6, 3}},
        {"a team's fourth swimmer in a dual event", ScoringFormat::nfhsDual, false,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}, {6, 4, 3, 0, 2}},
        {"dual relays: slot 4 on pays nothing", ScoringFormat::ncaaDual, true,
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {11, 4, 2, 0, 0}},
        {"dual relays: two per team", ScoringFormat::ncaaDual, true, {{1, 1}, {2, 1}, {3, 1}, {4, 2}}, {11, 4, 0, 2}},
        {"place 0 shifts nothing", ScoringFormat::nfhsDual, false, {{0, 1}, {1, 2}, {2, 3}}, {0, 6, 4}},
        {"rounds other than finals pay nothing and are passed over", ScoringFormat::nfhsDual, false,
         {{1, 1, 55, false, Round::prelim}, {2, 2, 56, false, Round::swimOff}, {3, 3}}, {0, 0, 6}},
        {"a disqualified swim is passed over", ScoringFormat::nfhsDual, false,
         {{1, 1, 55, false, Round::final, ResultStatus::dq}, {2, 2}}, {0, 6}},
        {"slot 21 of the 24-place table pays nothing", ScoringFormat::ncaaChampionship24, false, twentyFour,
         {24, 21, 20, 19, 18, 17, 16, 15, 14, 13, 11, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"slot 21 of the 30-place table pays nothing", ScoringFormat::ncaaChampionship30, false, twentyFour,
         {24, 21, 20, 19, 18, 17, 16, 15, 14, 13, 11, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"results without a team are never capped", ScoringFormat::nfhsDual, false,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {6, 4, 3, 2}},
    };
    const Meet meet = makeMeet(QStringLiteral("Dual"), test::localMoment(2024, 1, 10));
    for (const ScoringCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeetScoringSettings settings;
        settings.format = c.format;
        // The doubles are compared exactly, so the 7.33 in the table means that shared points come
        // back rounded to two decimals.
        EXPECT_EQ(pointsOf(build(c.swims, c.relay), c.relay, meet, settings), c.points);
    }
}

TEST_F(MeetScoringTest, TheSettingsDecideWhoMayScore)
{
    const Meet plain = makeMeet(QStringLiteral("Dual"), test::localMoment(2024, 1, 10));
    MeetScoringSettings settings; // nfhsDual

    // Only the listed teams score; a result without a team never does.
    MeetScoringSettings listed = settings;
    // Team 3 and the result without a team are passed over, so place 3 moves up to slot 1 for 6
    // points and place 4 to slot 2 for 4. Without such a list, results without a team do score, as
    // the last case of the table above shows.
    listed.teamIDs = {teams[1], teams[2]};
    EXPECT_EQ(pointsOf(build({{1, 3}, {2, 0}, {3, 2}, {4, 1}}), false, plain, listed),
              (std::vector<double>{0, 0, 6, 4}));

    // Exhibition swims score when the settings say so.
    MeetScoringSettings exhibition = settings;
    exhibition.scoreExhibition = true;
    EXPECT_EQ(pointsOf(build({{1, 1, 55, true}, {2, 2}}), false, plain, exhibition), (std::vector<double>{6, 4}));

    // Diving scores only with diving on.
    MeetScoringSettings noDiving = settings;
    noDiving.scoreDiving = false;
    Placed dive{1, 1};
    dive.diving = true;
    EXPECT_EQ(pointsOf(build({dive, {2, 2}}), false, plain, noDiving), (std::vector<double>{0, 6}));
    EXPECT_EQ(pointsOf(build({dive, {2, 2}}), false, plain, settings), (std::vector<double>{6, 4}));

    // A bonus swim scores unless the meet's rule is on and says it may not.
    Placed bonus{1, 1};
    bonus.bonus = true;
    Meet bonusMeet = plain;
    // The rule has to exist before its fields can be set through the arrow. Four states are tried:
    // on and forbidding, off, on and allowing, and no rule. The first alone takes the bonus swim
    // out.
    bonusMeet.bonusRule = BonusEntryRule();
    bonusMeet.bonusRule->isOn = true;
    bonusMeet.bonusRule->bonusCanScore = false;
    EXPECT_EQ(pointsOf(build({bonus, {2, 2}}), false, bonusMeet, settings), (std::vector<double>{0, 6}));
    bonusMeet.bonusRule->isOn = false;
    EXPECT_EQ(pointsOf(build({bonus, {2, 2}}), false, bonusMeet, settings), (std::vector<double>{6, 4}));
    bonusMeet.bonusRule->isOn = true;
    bonusMeet.bonusRule->bonusCanScore = true;
    EXPECT_EQ(pointsOf(build({bonus, {2, 2}}), false, bonusMeet, settings), (std::vector<double>{6, 4}));
    EXPECT_EQ(pointsOf(build({bonus, {2, 2}}), false, plain, settings), (std::vector<double>{6, 4}));

    // The custom format's own table and caps; a cap of 0 is none.
    MeetScoringSettings custom = settings;
    custom.format = ScoringFormat::custom;
    custom.customIndividual = {10, 5, 1};
    custom.customRelay = {30, 20};
    // This cap covers individual events. Team 1's second swimmer earns 0 and team 2 gets slot 2's
    // 5 points, while both relays of team 1 score 30 and 20 and the third relay falls past the
    // two-entry table.
    custom.customMaxIndividualScorers = 1;
    EXPECT_EQ(pointsOf(build({{1, 1}, {2, 1}, {3, 2}}), false, plain, custom), (std::vector<double>{10, 0, 5}));
    EXPECT_EQ(pointsOf(build({{1, 1}, {2, 1}, {3, 2}}, true), true, plain, custom), (std::vector<double>{30, 20, 0}));
}

TEST_F(MeetScoringTest, ASwimTakesATeamsRoomBeforeADiveAtOnePlace)
{
    const Meet meet = makeMeet(QStringLiteral("Dual"), test::localMoment(2024, 1, 10));
    MeetScoringSettings settings;
    Placed dive{1, 1};
    dive.diving = true;
    Placed slowSwim{1, 1, 58};
    Placed fastSwim{1, 1, 55};
    // Input order: dive, slower swim, faster swim; one room left on the team.
    const QList<SwimResult> results = build({dive, slowSwim, fastSwim});
    // The second argument is the cap per team. The map holds scoring swims alone, so one kept out
    // by the cap has no entry. For the single room, swims go before dives and the faster swim
    // before the slower, whatever the input order.
    const QHash<QUuid, qint64> slots = MeetScoringEngine::scoringSlots(results, 1, meet, settings);
    EXPECT_EQ(slots.size(), 1);
    EXPECT_EQ(slots.value(results[2].id), 1);

    // Without a cap all three share slot 1.
    const QHash<QUuid, qint64> all = MeetScoringEngine::scoringSlots(results, 0, meet, settings);
    EXPECT_EQ(all.size(), 3);
    for (const SwimResult& r : results)
        EXPECT_EQ(all.value(r.id), 1);
}

TEST_F(MeetScoringTest, GroupsAreKeyedByEventAndSortedByNumberLetterAndRound)
{
    Meet meet = makeMeet(QStringLiteral("Invite"), test::localMoment(2024, 1, 10));
    MeetEvent second = test::makeEvent(Stroke::back, 100);
    second.number = 2;
    MeetEvent firstB = test::makeEvent(Stroke::free, 50);
    firstB.number = 1;
    firstB.letter = QStringLiteral("B");
    firstB.kind = EventKind::result;
    MeetEvent firstEntry = test::makeEvent(Stroke::free, 50);
    firstEntry.number = 1;
    // Two events carry number 1. A result that knows just the number has to land on the one whose
    // kind is result, even though that one has a letter and the result has none.
    meet.events = {second, firstB, firstEntry};

    auto result = [](std::optional<QUuid> eventID, qint64 number, Round round) {
        SwimResult r;
        r.eventID = eventID;
        r.eventNumber = number;
        r.round = round;
        r.gender = Gender::female;
        r.stroke = Stroke::back;
        r.distance = 100;
        r.lowAge = 0;
        r.highAge = 109;
        return r;
    };
    // A matching event ID wins over the number: the first result says number 9 and still belongs
    // to the event in `second`. The last one has an ID that no event owns and no number, so it
    // gets a made-up event, as the result with neither does.
    const QList<SwimResult> results = {
        result(second.id, 9, Round::prelim),
        result(std::nullopt, 0, Round::final),   // matches nothing
        result(second.id, 0, Round::final),
        result(std::nullopt, 1, Round::final),   // number 1: the result event first
        result(second.id, 2, Round::swimOff),
        result(QUuid::createUuid(), 0, Round::final), // an unknown event ID with no number
    };
    // Without a matching event the key is spelled out from the result's own fields, led by the
    // number; with one it is the event's ID text.
    EXPECT_EQ(MeetScoringEngine::groupEventKey(results[1], meet), QStringLiteral("n0|F|B|100|I|0-109"));
    EXPECT_EQ(MeetScoringEngine::groupEventKey(results[3], meet), uuidText(firstB.id));
    const MeetEvent madeUp = MeetScoringEngine::event(results[1], meet);
    EXPECT_EQ(madeUp.kind, EventKind::result);
    EXPECT_EQ(madeUp.stroke, Stroke::back);
    EXPECT_EQ(madeUp.number, 0);

    const std::vector<MeetScoringEngine::Group> groups = MeetScoringEngine::groups(results, meet);
    std::vector<QString> keys;
    for (const auto& g : groups)
        keys.push_back(g.key);
    // A group's key is the event key plus a letter for the round. The event number sorts first;
    // within one event the final comes before the swim-off and that before the prelim, although
    // the prelim came first in the input.
    const QString s = uuidText(second.id);
    // Two made-up events share their key; number 0 sorts first.
    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("n0|F|B|100|I|0-109|F"), uuidText(firstB.id) + "|F",
                                          s + "|F", s + "|O", s + "|P"}));
    // Inside a group the input order holds, so results[1] stays ahead of results[5].
    EXPECT_EQ(groups[0].results.size(), 2);
    EXPECT_EQ(groups[0].results[0].id, results[1].id);
    EXPECT_EQ(groups[0].results[1].id, results[5].id);
    EXPECT_EQ(groups[1].event.id, firstB.id);
}

TEST_F(MeetScoringTest, RescoringWritesPointsOfEveryResultOfTheMeet)
{
    TeamDatabase db;
    Meet meet = makeMeet(QStringLiteral("Dual"), test::localMoment(2024, 1, 10));
    MeetEvent relayEvent = test::makeEvent(Stroke::free, 200);
    relayEvent.isRelay = true;
    MeetEvent freeEvent = test::makeEvent(Stroke::free, 100);
    freeEvent.number = 2;
    meet.events = {relayEvent, freeEvent};
    Meet other = makeMeet(QStringLiteral("Other"), test::localMoment(2024, 1, 11));
    db.meets = {meet, other};

    // The place also picks the team, so different places in one event mean different teams.
    // isRelay is not set on the result, so the relay table has to be chosen from the event.
    auto add = [&](const Meet& m, const MeetEvent& e, qint64 place, Round round, double points) {
        SwimResult r;
        r.meetID = m.id;
        r.eventID = e.id;
        r.place = place;
        r.round = round;
        r.points = points;
        r.teamID = teams[size_t(place)];
        db.results.append(r);
    };
    add(meet, relayEvent, 1, Round::final, 0);
    add(meet, relayEvent, 2, Round::final, 0);
    add(meet, freeEvent, 1, Round::final, 99);
    add(meet, freeEvent, 1, Round::prelim, 7);
    // This result names an event of the first meet but belongs to the other one. The meet ID
    // decides, so its 42 must survive both rescorings.
    add(other, freeEvent, 1, Round::final, 42);

    // The return value counts the meet's results, not the changes: two of the four held 0 already.
    EXPECT_EQ(MeetScoringEngine::rescoreMeet(meet.id, db), 4); // no settings: all zero, all counted
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_EQ(db.results[i].points, 0) << i;
    EXPECT_EQ(db.results[4].points, 42);

    // The settings go into the database's copy of the meet, since rescoreMeet is given the
    // database and an ID, not the local `meet`.
    db.meets[0].scoring = MeetScoringSettings(); // nfhsDual
    EXPECT_EQ(MeetScoringEngine::rescoreMeet(meet.id, db), 4);
    EXPECT_EQ(db.results[0].points, 8); // the relay table, by the event
    EXPECT_EQ(db.results[1].points, 4);
    EXPECT_EQ(db.results[2].points, 6);
    EXPECT_EQ(db.results[3].points, 0); // a prelim
    EXPECT_EQ(db.results[3].place, 1); // places are not touched
    EXPECT_EQ(db.results[4].points, 42);

    EXPECT_EQ(MeetScoringEngine::rescoreMeet(QUuid::createUuid(), db), 0);
}

// Rescoring walks the database's own list by position. Over a meet whose
// results lie scattered among another meet's, across many of the list's
// storage blocks, with ties, team caps, exhibition swims, prelims and an event
// found only by number, every result must get the points that scoring its
// group on its own gives.
TEST_F(MeetScoringTest, RescoringAScatteredMeetGivesEachGroupItsOwnPoints)
{
    TeamDatabase db;
    Meet meet = makeMeet(QStringLiteral("Championship"), test::localMoment(2024, 3, 1));
    for (int i = 0; i < 6; ++i) {
        MeetEvent e = test::makeEvent(i % 2 ? Stroke::back : Stroke::free, 100);
        e.number = i + 1;
        e.isRelay = i == 5;
        meet.events.push_back(e);
    }
    MeetScoringSettings settings;
    settings.format = ScoringFormat::ncaaChampionship24;
    meet.scoring = settings;
    Meet other = makeMeet(QStringLiteral("Other"), test::localMoment(2024, 3, 2));
    db.meets = {meet, other};

    std::vector<qsizetype> ofMeet;
    for (int k = 0; k < 3000; ++k) {
        SwimResult r;
        if (k % 3 != 0) {
            r.meetID = other.id;
            r.points = 5;
            r.place = 1;
            db.results.append(r);
            continue;
        }
        // Counts the meet's own results from 0 to 999. The remainder by 6 picks the event; the
        // remainder by 5 picks both team and round, so team 1 swims prelims alone and teams 2 to 5
        // share the finals.
        const int swim = k / 3;
        const MeetEvent& e = meet.events[size_t(swim % 6)];
        r.meetID = meet.id;
        // One event found by its number only, as an imported result may be.
        if (e.number == 4)
            r.eventNumber = e.number;
        else
            r.eventID = e.id;
        r.isRelay = e.isRelay;
        r.round = swim % 5 == 0 ? Round::prelim : Round::final;
        // With q = swim / 6, q = 2 gives place 3 and q = 3 gives 1 + 3 - 1 = 3, a tie. Places
        // start over after 40 swims, so q = 0 and q = 40 both give 1. At q = 80 the sum is 1 + 0 -
        // 1 = 0, a swim without a place.
        r.place = 1 + (swim / 6) % 40 - ((swim / 6) % 7 == 3 ? 1 : 0); // some shared places
        r.teamID = teams[size_t(1 + swim % 5)];
        r.isExhibition = swim % 17 == 0;
        r.time = 50 + (swim % 40);
        r.points = -1; // a stale value every result must lose
        // The size before the append is the index the new result is about to get, so this has to
        // come first.
        ofMeet.push_back(db.results.size());
        db.results.append(r);
    }

    EXPECT_EQ(MeetScoringEngine::rescoreMeet(meet.id, db), qint64(ofMeet.size()));

    QList<SwimResult> meetResults;
    for (const qsizetype pos : ofMeet)
        meetResults.append(db.results.at(pos));
    QHash<QUuid, double> expected;
    qsizetype scorers = 0;
    for (const MeetScoringEngine::Group& group : MeetScoringEngine::groups(meetResults, meet)) {
        const bool relay = group.event.isRelay;
        // Rounds other than the final get an empty map, so the lookups below fall back to 0, which
        // is what rescoring has to write for them.
        const QHash<QUuid, double> points = group.round == Round::final
            ? MeetScoringEngine::points(group.results, relay, meet, settings)
            : QHash<QUuid, double>();
        for (const SwimResult& r : group.results) {
            expected.insert(r.id, points.value(r.id, 0));
            if (points.value(r.id, 0) > 0)
                ++scorers;
        }
    }
    ASSERT_EQ(expected.size(), qsizetype(ofMeet.size()));
    EXPECT_GT(scorers, 100); // the case scores enough swims to mean something
    for (const qsizetype pos : ofMeet) {
        const SwimResult& r = db.results.at(pos);
        EXPECT_EQ(r.points, expected.value(r.id)) << pos;
    }
    // The other meet's 2000 results lie between the rescored ones; points written to a wrong
    // position would overwrite one of these fives.
    for (qsizetype i = 0; i < db.results.size(); ++i) {
        if (db.results.at(i).meetID == other.id)
            EXPECT_EQ(db.results.at(i).points, 5) << i;
    }
}

// ----- places from times ------------------------------------------------------------------------

TEST(PlacesFromTimes, MarksMakePlacesAndCloseMarksShareThem)
{
    TeamDatabase db;
    Meet meet = makeMeet(QStringLiteral("Invite"), test::localMoment(2024, 1, 10));
    MeetEvent free = test::makeEvent(Stroke::free, 100);
    MeetEvent chain = test::makeEvent(Stroke::back, 100);
    chain.number = 2;
    MeetEvent dives = test::makeEvent(Stroke::diving, 0);
    dives.number = 3;
    meet.events = {free, chain, dives};
    db.meets = {meet};

    // The mark is a time or, for a diving event, a dive total. The position is returned because it
    // stays valid as the list grows, which a reference may not. The old place 9 equals no expected
    // place, so each result has to change.
    auto add = [&](const MeetEvent& e, double mark, Round round = Round::final, qint64 oldPlace = 9) {
        SwimResult r;
        r.meetID = meet.id;
        r.eventID = e.id;
        r.stroke = e.stroke;
        r.round = round;
        r.place = oldPlace;
        if (e.isDiving())
            r.divePointsTotal = mark;
        else
            r.time = mark;
        db.results.append(r);
        return db.results.size() - 1;
    };
    const qsizetype a = add(free, 56.00);
    const qsizetype b = add(free, 55.10);
    const qsizetype c = add(free, 55.10);
    const qsizetype dq = add(free, 50.0);
    db.results[dq].status = ResultStatus::dq;
    const qsizetype noTime = add(free, 0);
    const qsizetype exhibition = add(free, 49.0);
    db.results[exhibition].isExhibition = true;
    const qsizetype prelim = add(free, 58.0, Round::prelim);
    // Neighbours lie 0.004 apart and the ends 0.008, yet the three share place 1. Rounding to
    // hundredths first would split them, since 55.108 becomes 55.11.
    const qsizetype c1 = add(chain, 55.100);
    const qsizetype c2 = add(chain, 55.104);
    const qsizetype c3 = add(chain, 55.108);
    const qsizetype low = add(dives, 180.5);
    const qsizetype high = add(dives, 245.5);
    const qsizetype zero = add(dives, 0);

    // nullopt takes in the meet's events together. The return value counts changed places: 13
    // results leave their old 9, and the same call repeated below changes nothing and returns 0.
    EXPECT_EQ(MeetScoringEngine::assignPlaces(meet.id, std::nullopt, db), 13);
    auto place = [&](qsizetype i) { return db.results[i].place; };
    EXPECT_EQ(place(b), 1);
    EXPECT_EQ(place(c), 1);
    EXPECT_EQ(place(a), 3);
    EXPECT_EQ(place(dq), 0);
    EXPECT_EQ(place(noTime), 0);
    EXPECT_EQ(place(exhibition), 0);
    EXPECT_EQ(place(prelim), 1); // its own group
    EXPECT_EQ(place(c1), 1);
    EXPECT_EQ(place(c2), 1);
    EXPECT_EQ(place(c3), 1);
    // Dives rank by the higher total, swims by the lower time. A total of 0 counts as no mark and
    // gets place 0.
    EXPECT_EQ(place(high), 1);
    EXPECT_EQ(place(low), 2);
    EXPECT_EQ(place(zero), 0);
    EXPECT_EQ(MeetScoringEngine::assignPlaces(meet.id, std::nullopt, db), 0);

    // Exhibition swims are placed when they may score.
    db.meets[0].scoring = MeetScoringSettings();
    db.meets[0].scoring->scoreExhibition = true;
    // Four places change: the exhibition swim goes from 0 to 1, the tied pair from 1 to 2 and the
    // 56.00 from 3 to 4.
    EXPECT_EQ(MeetScoringEngine::assignPlaces(meet.id, std::nullopt, db), 4);
    EXPECT_EQ(place(exhibition), 1);
    EXPECT_EQ(place(b), 2);
    EXPECT_EQ(place(a), 4);

    EXPECT_EQ(MeetScoringEngine::assignPlaces(QUuid::createUuid(), std::nullopt, db), 0);
}

TEST(PlacesFromTimes, OneEventTakesResultsByIDOrByNumber)
{
    TeamDatabase db;
    Meet meet = makeMeet(QStringLiteral("Invite"), test::localMoment(2024, 1, 10));
    MeetEvent four = test::makeEvent(Stroke::free, 100);
    four.number = 4;
    MeetEvent five = test::makeEvent(Stroke::free, 200);
    five.number = 5;
    meet.events = {four, five};
    db.meets = {meet};
    auto add = [&](std::optional<QUuid> eventID, qint64 number, double time) {
        SwimResult r;
        r.meetID = meet.id;
        r.eventID = eventID;
        r.eventNumber = number;
        r.time = time;
        db.results.append(r);
    };
    add(four.id, 4, 60);
    add(std::nullopt, 4, 59);  // no event ID: belongs by number
    add(five.id, 4, 58);       // an event ID of its own: not this event
    add(std::nullopt, 5, 57);

    // The 58 is the fastest swim numbered 4 but carries another event's ID, so it is neither
    // placed nor counted. The 59 wins, the 60 is second, and these two changes make the return
    // value 2.
    EXPECT_EQ(MeetScoringEngine::assignPlaces(meet.id, four.id, db), 2);
    EXPECT_EQ(db.results[0].place, 2);
    EXPECT_EQ(db.results[1].place, 1);
    EXPECT_EQ(db.results[2].place, 0);
    EXPECT_EQ(db.results[3].place, 0);

    // The third argument supplies the number to compare. With nullptr the ID alone can match, so a
    // result without an event ID is turned down. An ID of another event settles the matter even
    // when the numbers agree.
    EXPECT_TRUE(MeetScoringEngine::result(db.results[1], four.id, &four));
    EXPECT_FALSE(MeetScoringEngine::result(db.results[1], four.id, nullptr));
    EXPECT_FALSE(MeetScoringEngine::result(db.results[2], four.id, &four));
}

// ----- team scores and running score ------------------------------------------------------------

class TeamScoresTest : public ::testing::Test {
protected:
    // The separator setting is shared by the whole process, so each test starts from "point"; the
    // marks compared below depend on it.
    void SetUp() override
    {
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
        ace.code = QStringLiteral("ACE");
        ace.name = QStringLiteral("Aces");
        zed.code = QStringLiteral("ZED");
        shk.code = QStringLiteral("SHK");
        db.teams = {zed, ace, shk};
        ann = makeAthlete(QStringLiteral("Lee"), QStringLiteral("Ann"), Gender::female);
        ann.teamID = shk.id;
        bob = makeAthlete(QStringLiteral("Ray"), QStringLiteral("Bob"), Gender::male);
        db.athletes = {ann, bob};
        meet = makeMeet(QStringLiteral("Dual"), test::localMoment(2024, 1, 10));
        free = test::makeEvent(Stroke::free, 100);
        free.number = 1;
        relay = test::makeEvent(Stroke::free, 200, 0, 109, Gender::mixed);
        relay.isRelay = true;
        relay.number = 2;
        dive = test::makeEvent(Stroke::diving, 0);
        dive.number = 3;
        meet.events = {free, relay, dive};
    }

    // The reference points into db.results, and another add may move the list, so callers finish
    // editing one result before adding the next. Each result starts with the event's gender and a
    // time of 55.1, dives included.
    SwimResult& add(const MeetEvent& e, const Team& team, double points, qint64 place)
    {
        SwimResult r;
        r.meetID = meet.id;
        r.eventID = e.id;
        r.teamID = team.id;
        r.points = points;
        r.place = place;
        r.isRelay = e.isRelay;
        r.stroke = e.stroke;
        r.gender = e.gender;
        r.time = 55.1;
        db.results.append(r);
        return db.results.last();
    }

    // Copies the meet into the database before indexing, so scoring settings changed on the member
    // take effect at the next call. It has to run after the results are added.
    DatabaseIndex index()
    {
        db.meets = {meet};
        return DatabaseIndex(db);
    }

    TeamDatabase db;
    Team ace, zed, shk;
    Athlete ann, bob;
    Meet meet;
    MeetEvent free, relay, dive;
};

TEST_F(TeamScoresTest, ScoringTeamsComeFromTheSettingsOrTheResults)
{
    add(free, zed, 6, 1);
    SwimResult& noTeam = add(free, ace, 4, 2);
    // Without its team this result brings nobody in; the next one adds ACE. The IDs come out in
    // code order, ACE before ZED, although ZED swam first and stands first in the database.
    noTeam.teamID.reset();
    add(free, ace, 3, 3);
    EXPECT_EQ(MeetScoringEngine::scoringTeamIDs(meet.id, index()), (std::vector<QUuid>{ace.id, zed.id}));

    const QUuid missing = QUuid::createUuid();
    meet.scoring = MeetScoringSettings();
    // Listed teams replace those found in the results and keep the order given. ACE drops out
    // despite its points, while the ID that no team owns stays in with placeholder texts and 0
    // points.
    meet.scoring->teamIDs = {zed.id, missing};
    const DatabaseIndex idx = index();
    EXPECT_EQ(MeetScoringEngine::scoringTeamIDs(meet.id, idx), (std::vector<QUuid>{zed.id, missing}));
    const std::vector<TeamScore> scores = MeetScoringEngine::teamScores(meet.id, db, idx);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].code, QStringLiteral("ZED"));
    EXPECT_EQ(scores[0].name, QStringLiteral("ZED")); // no name: the code
    EXPECT_EQ(scores[0].points, 6);
    EXPECT_EQ(scores[1].code, QStringLiteral("?"));
    EXPECT_EQ(scores[1].name, QStringLiteral("Unknown team"));
    EXPECT_EQ(scores[1].points, 0);
    const std::vector<EventScoreLine> lines = MeetScoringEngine::eventScoreLines(meet.id, db, idx);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].running, (std::map<QUuid, double>{{zed.id, 6}, {missing, 0}}));

    EXPECT_TRUE(MeetScoringEngine::scoringTeamIDs(QUuid::createUuid(), idx).empty());
    EXPECT_TRUE(MeetScoringEngine::teamScores(QUuid::createUuid(), db, idx).empty());
    EXPECT_TRUE(MeetScoringEngine::eventScoreLines(QUuid::createUuid(), db, idx).empty());
}

TEST_F(TeamScoresTest, TotalsSplitByGenderAndCountFirsts)
{
    SwimResult& annSwim = add(free, shk, 6, 1);
    annSwim.athleteID = ann.id;
    annSwim.gender = Gender::male; // the athlete's own gender wins
    SwimResult& bobSwim = add(free, ace, 4, 2);
    bobSwim.athleteID = bob.id;
    SwimResult& unknown = add(free, ace, 3, 3);
    unknown.athleteID = QUuid::createUuid(); // not in the index: the result's gender
    unknown.gender = Gender::female;
    add(relay, ace, 8, 1);                   // mixed: neither share
    SwimResult& exhibitionFirst = add(dive, zed, 2, 1);
    exhibitionFirst.isExhibition = true;
    SwimResult& dqFirst = add(dive, shk, 1, 1);
    dqFirst.status = ResultStatus::dq;
    dqFirst.gender = Gender::mixed;
    add(free, zed, 5, 0).round = Round::prelim; // counted only without settings

    // ACE has Bob's 4 for the men, the unknown athlete's 3 for the women and the mixed relay's 8,
    // together 15. SHK has 6 + 1 = 7 and ZED 2 + 5 = 7, so the code breaks the tie. The exhibition
    // and disqualified dives at place 1 add their points but do not count as firsts.
    std::vector<TeamScore> scores = MeetScoringEngine::teamScores(meet.id, db, index());
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0].code, QStringLiteral("ACE"));
    EXPECT_EQ(scores[0].name, QStringLiteral("Aces"));
    EXPECT_EQ(scores[0].points, 15);
    EXPECT_EQ(scores[0].menPoints, 4);
    EXPECT_EQ(scores[0].womenPoints, 3);
    EXPECT_EQ(scores[0].firsts, 1);
    EXPECT_EQ(scores[1].code, QStringLiteral("SHK"));
    EXPECT_EQ(scores[1].points, 7);
    EXPECT_EQ(scores[1].womenPoints, 6);
    EXPECT_EQ(scores[1].firsts, 1);
    EXPECT_EQ(scores[2].code, QStringLiteral("ZED"));
    EXPECT_EQ(scores[2].points, 7);
    EXPECT_EQ(scores[2].firsts, 0);

    // With settings only finals count; equal points order by code.
    meet.scoring = MeetScoringSettings();
    scores = MeetScoringEngine::teamScores(meet.id, db, index());
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[1].code, QStringLiteral("SHK"));
    EXPECT_EQ(scores[2].code, QStringLiteral("ZED"));
    EXPECT_EQ(scores[2].points, 2);
    EXPECT_TRUE(MeetScoringEngine::hasPoints(meet.id, index()));
}

TEST_F(TeamScoresTest, RunningScoreNamesWinnersAndEndsAtTheTotals)
{
    SwimResult& annSwim = add(free, shk, 6, 1);
    annSwim.athleteID = ann.id;
    add(free, ace, 4, 2);
    SwimResult& relayWin = add(relay, ace, 8, 1);
    relayWin.relayLetter = QStringLiteral("A");
    SwimResult& relayLoss = add(relay, zed, 4, 2);
    relayLoss.relayLetter = QStringLiteral("B");
    SwimResult& diveWin = add(dive, zed, 6, 1);
    diveWin.divePointsTotal = 245.5;
    diveWin.time = 0;
    // A prelim with points (no settings) and one without.
    SwimResult& prelimWith = add(free, zed, 2, 1);
    prelimWith.round = Round::prelim;
    SwimResult& prelimWithout = add(relay, zed, 0, 1);
    prelimWithout.round = Round::prelim;

    // Both switches act on the whole process. Under them the swim's mark takes the comma, 55,10,
    // while the dive total keeps its point, 245.50.
    QLocale::setDefault(QLocale(QLocale::German));
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    const DatabaseIndex idx = index();
    const std::vector<EventScoreLine> lines = MeetScoringEngine::eventScoreLines(meet.id, db, idx);
    // Reset before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // skip a reset placed after it.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    QLocale::setDefault(QLocale::c());

    // The lines are the free final, the free prelim, the relay final and the dive. The relay
    // prelim has no points and gets no line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].round, Round::final);
    EXPECT_EQ(lines[0].winner, QStringLiteral("Lee, Ann (SHK)"));
    EXPECT_EQ(lines[0].winnerMark, QStringLiteral("55,10"));
    EXPECT_EQ(lines[1].round, Round::prelim);
    EXPECT_EQ(lines[1].event.id, free.id);
    EXPECT_EQ(lines[2].winner, QStringLiteral("ACE 'A'"));
    EXPECT_EQ(lines[3].winner, QStringLiteral("\u2014 (ZED)")); // the athlete is unknown
    EXPECT_EQ(lines[3].winnerMark, QStringLiteral("245.50"));
    EXPECT_EQ(lines[3].points.at(zed.id), 6);

    const std::vector<TeamScore> scores = MeetScoringEngine::teamScores(meet.id, db, idx);
    // The last line must equal the separately computed totals. ZED runs 0, 2, 6, 12, ACE runs 4,
    // 4, 12, 12 and SHK stays at 6.
    for (const TeamScore& s : scores)
        EXPECT_EQ(lines.back().running.at(*s.teamID), s.points) << s.code.toStdString();
}

TEST_F(TeamScoresTest, AFinalWithoutAFirstPlaceStillGetsALine)
{
    meet.scoring = MeetScoringSettings();
    // Both swims are disqualified, without place or points. The final still gets its line, with a
    // dash for the winner and an empty mark.
    SwimResult& a = add(free, ace, 0, 0);
    a.status = ResultStatus::dq;
    SwimResult& b = add(free, zed, 0, 0);
    b.status = ResultStatus::dq;
    std::vector<EventScoreLine> lines = MeetScoringEngine::eventScoreLines(meet.id, db, index());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].winner, QStringLiteral("\u2014"));
    EXPECT_EQ(lines[0].winnerMark, QString());

    // No first place: the fastest valid swim that is not an exhibition wins.
    SwimResult& fast = add(free, shk, 0, 0);
    fast.time = 50;
    fast.isExhibition = true;
    SwimResult& next = add(free, shk, 0, 0);
    next.time = 52;
    next.athleteID = bob.id;
    // The index is built again to take in the new results. The 50 is an exhibition swim, so the 52
    // wins although its place is 0. The team code comes from the result, since Bob's own record
    // names no team.
    lines = MeetScoringEngine::eventScoreLines(meet.id, db, index());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].winner, QStringLiteral("Ray, Bob (SHK)"));
    EXPECT_EQ(lines[0].winnerMark, QStringLiteral("52.00"));
    // A line for the event does not mean points: the results here hold 0 throughout.
    EXPECT_FALSE(MeetScoringEngine::hasPoints(meet.id, index()));
}

TEST(TeamScore, AScoreWithoutATeamHasOneStablePlaceholderID)
{
    TeamScore a;
    TeamScore b;
    // Two scores built separately agree on the ID, so it cannot be one created afresh for each
    // object.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_FALSE(a.id().isNull());
    b.teamID = QUuid::createUuid();
    EXPECT_EQ(b.id(), *b.teamID);
}

} // namespace
} // namespace qvl
