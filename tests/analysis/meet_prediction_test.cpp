/*
 * Checks predictMeet on a small in-memory database: the order of the events it returns, the swims
 * in each, and their places and points. The fixture builds a meet with four events plus an earlier
 * meet that holds the swimmers' times. A test first adds teams and swimmers, then calls the
 * predict helper, which indexes the database afresh, and picks one event out of the answer by its
 * ID. The meet exists twice, as a member and as a copy in the database, so a test that edits one
 * has to update the other.
 */
#include "analysis/meet_prediction.h"

#include "analysis_fixture.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeEvent;
using test::makeMeet;
using test::makeSwim;

// Place p earns entry p - 1, so fourth place in an individual event earns 2.
const std::vector<double> dualIndividual{6, 4, 3, 2, 1, 0};
const std::vector<double> dualRelay{8, 4, 2, 0};

class MeetPredictionTest : public ::testing::Test {
protected:
    MeetPredictionTest()
    {
        meet = makeMeet(QStringLiteral("Dual"), localMoment(2024, 3, 1));
        earlier = makeMeet(QStringLiteral("Fall"), localMoment(2023, 10, 1));
        free100 = makeEvent(Stroke::free, 100);
        free100.number = 1;
        relay200 = makeEvent(Stroke::free, 200);
        relay200.isRelay = true;
        relay200.number = 2;
        diving = makeEvent(Stroke::diving, 1);
        diving.number = 3;
        back50 = makeEvent(Stroke::back, 50);
        back50.number = 4;
        // Listed against their numbers, so an answer in number order cannot come from copying this
        // list. The eligibility test relies on the 100 free being at index 3.
        meet.events = {back50, diving, relay200, free100};
        db.meets = {meet, earlier};
    }

    // The reference points into db.teams, and a later append may move the elements, so the tests
    // copy the ID at once.
    Team& addTeam(const QString& code)
    {
        Team t;
        t.code = code;
        db.teams.append(t);
        return db.teams.last();
    }

    // A swimmer of the team with a 100 free and a 50 free time.
    Athlete& addSwimmer(const Team& team, const QString& last, double free100Time, double free50Time = 0)
    {
        // A time of 0 adds no swim. The swims are stored apart from the athlete, so changing the
        // returned athlete later leaves them as they were.
        Athlete a = makeAthlete(last, QStringLiteral("X"));
        a.teamID = team.id;
        db.athletes.append(a);
        if (free100Time > 0)
            db.results.append(makeSwim(a, earlier, Stroke::free, 100, Course::scy, free100Time));
        if (free50Time > 0)
            db.results.append(makeSwim(a, earlier, Stroke::free, 50, Course::scy, free50Time));
        return db.athletes.last();
    }

    std::vector<PredictedEvent> predict(const QList<QUuid>& teams, qint64 swimmers, qint64 cap,
                                        qint64 relays = 2, const std::vector<double>& individual = dualIndividual)
    {
        const DatabaseIndex index(db);
        return predictMeet(meet, teams, swimmers, individual, dualRelay, cap, relays, db, index);
    }

    // The reference points into the given vector. When that is the temporary from predict, it ends
    // with the full expression, so callers copy the event or use it in the same statement. The
    // throw keeps an event that was left out distinct from one listed without swims.
    static const PredictedEvent& eventOf(const std::vector<PredictedEvent>& all, const MeetEvent& e)
    {
        for (const PredictedEvent& p : all)
            if (p.event.id == e.id)
                return p;
        throw std::runtime_error("event missing");
    }

    static std::vector<qint64> places(const PredictedEvent& e)
    {
        std::vector<qint64> out;
        for (const PredictedSwim& s : e.swims)
            out.push_back(s.place);
        return out;
    }

    TeamDatabase db;
    Meet meet;
    Meet earlier;
    MeetEvent free100, relay200, diving, back50;
};

TEST_F(MeetPredictionTest, EventsInOrderWithoutDivingAndEqualTimesInTeamOrder)
{
    const QUuid a = addTeam(QStringLiteral("AAA")).id;
    const QUuid b = addTeam(QStringLiteral("BBB")).id;
    const QUuid c = addTeam(QStringLiteral("CCC")).id;
    // With three equal times the requested order C, A, B decides; database order would put AAA
    // first.
    addSwimmer(db.teams[0], QStringLiteral("Ames"), 60.0);
    addSwimmer(db.teams[1], QStringLiteral("Bell"), 60.0);
    addSwimmer(db.teams[2], QStringLiteral("Cole"), 60.0);

    const auto result = predict({c, a, b}, 3, 3);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].event.id, free100.id);
    EXPECT_EQ(result[1].event.id, relay200.id);
    EXPECT_EQ(result[2].event.id, back50.id);
    EXPECT_TRUE(result[1].swims.empty());
    EXPECT_TRUE(result[2].swims.empty());

    const PredictedEvent& e = result[0];
    ASSERT_EQ(e.swims.size(), 3u);
    EXPECT_EQ(e.swims[0].name, QStringLiteral("Cole, X"));
    EXPECT_EQ(e.swims[0].teamCode, QStringLiteral("CCC"));
    EXPECT_EQ(e.swims[1].teamCode, QStringLiteral("AAA"));
    EXPECT_EQ(e.swims[2].teamCode, QStringLiteral("BBB"));
    // Equal times do not share a place here, so the third in line earns the table's third entry,
    // 3.
    EXPECT_EQ(places(e), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(e.swims[2].points, 3);
    EXPECT_EQ(e.swims[0].time, 60.0);
}

TEST_F(MeetPredictionTest, ScorerCapSwimmersPerTeamAndPointsTable)
{
    const QUuid a = addTeam(QStringLiteral("AAA")).id;
    const QUuid b = addTeam(QStringLiteral("BBB")).id;
    addSwimmer(db.teams[0], QStringLiteral("Adams"), 53.0);
    addSwimmer(db.teams[0], QStringLiteral("Baker"), 50.0);
    addSwimmer(db.teams[0], QStringLiteral("Clark"), 52.0);
    addSwimmer(db.teams[0], QStringLiteral("Davis"), 51.0);
    addSwimmer(db.teams[0], QStringLiteral("Evans"), 0); // no time: left out
    addSwimmer(db.teams[1], QStringLiteral("Frank"), 54.0);

    // Cap 3: the fourth of team A keeps place 0 and pushes nobody down.
    PredictedEvent e = eventOf(predict({a, b}, 4, 3), free100);
    ASSERT_EQ(e.swims.size(), 5u);
    EXPECT_EQ(e.swims[0].name, QStringLiteral("Baker, X"));
    EXPECT_EQ(e.swims[3].name, QStringLiteral("Adams, X"));
    // By time: Baker 50, Davis 51, Clark 52, Adams 53, Frank 54. Adams is team A's fourth and gets
    // 0, so Frank takes place 4 and its 2 points.
    EXPECT_EQ(places(e), (std::vector<qint64>{1, 2, 3, 0, 4}));
    EXPECT_EQ(e.swims[3].points, 0);
    EXPECT_EQ(e.swims[4].points, 2);

    // Cap 0 places everyone.
    e = eventOf(predict({a, b}, 4, 0), free100);
    EXPECT_EQ(places(e), (std::vector<qint64>{1, 2, 3, 4, 5}));

    // Only the fastest swimmersPerTeam of each team swim.
    e = eventOf(predict({a, b}, 2, 0), free100);
    ASSERT_EQ(e.swims.size(), 3u);
    EXPECT_EQ(e.swims[1].name, QStringLiteral("Davis, X"));

    // Places past the table's end score 0.
    e = eventOf(predict({a, b}, 4, 0, 2, {5}), free100);
    EXPECT_EQ(e.swims[0].points, 5);
    EXPECT_EQ(e.swims[1].points, 0);

    // None swim with 0 per team; the event is still listed.
    e = eventOf(predict({a, b}, 0, 3), free100);
    EXPECT_TRUE(e.swims.empty());
}

TEST_F(MeetPredictionTest, TeamsSharingACodeKeepTheirOwnCaps)
{
    // Both teams carry the same code, so a cap counted by code would stop after three swims and
    // leave team B at place 0.
    const QUuid a = addTeam(QString()).id;
    const QUuid b = addTeam(QString()).id;
    for (int i = 0; i < 3; ++i) {
        addSwimmer(db.teams[0], QStringLiteral("A%1").arg(i), 50.0 + i);
        addSwimmer(db.teams[1], QStringLiteral("B%1").arg(i), 60.0 + i);
    }
    const QUuid unknown = QUuid::createUuid();
    const PredictedEvent e = eventOf(predict({a, b, unknown}, 3, 3), free100);
    EXPECT_EQ(places(e), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    for (const PredictedSwim& s : e.swims)
        EXPECT_EQ(s.teamCode, QString());
}

TEST_F(MeetPredictionTest, RelaysFromTheTeamsSwimmers)
{
    const QUuid abc = addTeam(QStringLiteral("ABC")).id;
    const QUuid xyz = addTeam(QStringLiteral("XYZ")).id;
    // Five swimmers make one relay of four.
    for (int i = 0; i < 5; ++i)
        addSwimmer(db.teams[0], QStringLiteral("A%1").arg(i), 0, 25.0 + i);
    // Eight make two.
    for (int i = 0; i < 8; ++i)
        addSwimmer(db.teams[1], QStringLiteral("X%1").arg(i), 0, 24.0 + i);

    // The legs of the 200 relay come from the 50 free times. XYZ makes 24 + 25 + 26 + 27 = 102 and
    // 28 + 29 + 30 + 31 = 118, ABC makes 106 with its fifth swimmer spare, so the order is 102,
    // 106, 118.
    PredictedEvent e = eventOf(predict({abc, xyz}, 3, 3, 2), relay200);
    ASSERT_EQ(e.swims.size(), 3u);
    EXPECT_EQ(e.swims[0].name, QStringLiteral("XYZ 'A'"));
    EXPECT_EQ(e.swims[0].time, 24.0 + 25.0 + 26.0 + 27.0);
    EXPECT_EQ(e.swims[1].name, QStringLiteral("ABC 'A'"));
    EXPECT_EQ(e.swims[1].time, 25.0 + 26.0 + 27.0 + 28.0);
    EXPECT_EQ(e.swims[2].name, QStringLiteral("XYZ 'B'"));
    EXPECT_EQ(places(e), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(e.swims[0].points, 8);
    EXPECT_EQ(e.swims[2].points, 2);

    // One relay each: only the A relays; none with 0.
    e = eventOf(predict({abc, xyz}, 3, 3, 1), relay200);
    EXPECT_EQ(e.swims.size(), 2u);
    EXPECT_TRUE(eventOf(predict({abc, xyz}, 3, 3, 0), relay200).swims.empty());
}

TEST_F(MeetPredictionTest, WhoIsEligibleToSwim)
{
    const QUuid a = addTeam(QStringLiteral("AAA")).id;
    const QUuid b = addTeam(QStringLiteral("BBB")).id;
    Athlete& both = addSwimmer(db.teams[0], QStringLiteral("Both"), 55.0);
    // The second team ID lets one athlete swim for both teams, so Both appears twice in the
    // answer.
    both.team2ID = b;
    Athlete& resting = addSwimmer(db.teams[0], QStringLiteral("Resting"), 50.0);
    resting.isInactive = true;
    Athlete& boy = addSwimmer(db.teams[0], QStringLiteral("Boy"), 49.0);
    boy.gender = Gender::male;
    // Each swimmer so far added one result, so index 2 is Boy's. The swim has a gender of its own,
    // changed here along with the athlete's.
    db.results[2].gender = Gender::male;
    Athlete& old = addSwimmer(db.teams[0], QStringLiteral("Old"), 48.0);
    old.age = 30;
    db.meets[0].events[3].highAge = 18;
    // predict passes the member, so the age limit set in the database copy has to be copied back.
    meet = db.meets[0];

    const PredictedEvent e = eventOf(predict({a, b}, 4, 0), free100);
    // The faster swims at 48, 49 and 50 drop out for age, gender and inactivity, which leaves
    // Both's 55 once per team.
    ASSERT_EQ(e.swims.size(), 2u);
    EXPECT_EQ(e.swims[0].name, QStringLiteral("Both, X"));
    EXPECT_EQ(e.swims[0].teamCode, QStringLiteral("AAA"));
    EXPECT_EQ(e.swims[1].teamCode, QStringLiteral("BBB"));
    EXPECT_EQ(places(e), (std::vector<qint64>{1, 2}));
}

} // namespace
} // namespace qvl
