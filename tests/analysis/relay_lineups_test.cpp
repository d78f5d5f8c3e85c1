// Relay candidates (leg times per stroke) and the lineups made of them.

#include "analysis/relay_candidates.h"
#include "analysis_fixture.h"

#include "model/team_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace qvl {
namespace relay_lineups_test {
namespace {

using test::localMoment;
using test::makeAthlete;
using test::makeEvent;
using test::makeMeet;
using test::makeSwim;

// Position is the leg and the value is the speed rank that swims it: second fastest leads off,
// then fourth, third, and the fastest last. Times 50, 51, 52 and 53 come out as 51, 53, 52, 50.
const std::vector<qint64> kDefaultOrder{2, 4, 3, 1};

MeetEvent relayEvent(Stroke stroke, qint64 distance, Gender gender = Gender::female)
{
    MeetEvent e = makeEvent(stroke, distance, 0, 109, gender);
    e.isRelay = true;
    return e;
}

// legTypes stays empty, and a lineup then reports such legs as LegType::actual. The id is new on
// each call, so two candidates with the same name and times are still different swimmers.
RelayCandidate candidate(const QString& name, Gender gender, std::map<Stroke, double> times)
{
    RelayCandidate c;
    c.athleteID = QUuid::createUuid();
    c.name = name;
    c.gender = gender;
    c.times = std::move(times);
    return c;
}

// The time doubles as the name, and with no other stroke the swimmer can't fill the other legs of
// a medley.
RelayCandidate freeSwimmer(double time, Gender gender = Gender::female)
{
    return candidate(QString::number(time), gender, {{Stroke::free, time}});
}

// Times are kept in leg order, so comparing them checks who swims where and not just who was
// picked.
std::vector<double> legTimes(const RelayLineup& lineup)
{
    std::vector<double> times;
    for (const RelayLineupLeg& leg : lineup.legs)
        times.push_back(leg.time);
    return times;
}

QStringList letters(const std::vector<RelayLineup>& lineups)
{
    QStringList list;
    for (const RelayLineup& l : lineups)
        list.append(l.letter);
    return list;
}

// The lowest medley total over every assignment of distinct candidates (no
// list cut), to compare the search with.
std::optional<double> bruteForceMedley(const QList<RelayCandidate>& all, bool mixed)
{
    const std::vector<Stroke>& strokes = medleyRelayOrder();
    std::optional<double> best;
    // With fewer than four candidates no choice of distinct swimmers exists, so the result stays
    // empty. The work grows with the fourth power of n: ten candidates mean 10,000 combinations,
    // which is fine for a test pool.
    const qsizetype n = all.size();
    for (qsizetype a = 0; a < n; ++a)
        for (qsizetype b = 0; b < n; ++b)
            for (qsizetype c = 0; c < n; ++c)
                for (qsizetype d = 0; d < n; ++d) {
                    const qsizetype picks[4] = {a, b, c, d};
                    if (a == b || a == c || a == d || b == c || b == d || c == d)
                        continue;
                    double total = 0;
                    int men = 0;
                    // The leg loop stops at the first stroke the candidate has no time for. Total
                    // and men are then incomplete, which does no harm because both are used only
                    // while ok holds.
                    bool ok = true;
                    for (int leg = 0; leg < 4 && ok; ++leg) {
                        const RelayCandidate& x = all.at(picks[leg]);
                        const auto t = x.times.find(strokes[size_t(leg)]);
                        ok = t != x.times.end();
                        if (ok)
                            total += t->second;
                        // Counts male alone, so a mixed-gender athlete falls on the other side of
                        // the two-and-two rule, as the lineup search is expected to do.
                        men += x.gender == Gender::male ? 1 : 0;
                    }
                    // best is tested for a value before it is dereferenced; the first valid
                    // combination sets it and later ones must be strictly lower.
                    if (ok && (!mixed || men == 2) && (!best || total < *best))
                        best = total;
                }
    return best;
}

class RelayCandidatesTest : public ::testing::Test {
protected:
    Athlete ann = makeAthlete(QStringLiteral("Ames"), QStringLiteral("Ann"));
    Athlete bea = makeAthlete(QStringLiteral("Bell"), QStringLiteral("Bea"));
    Meet meet = makeMeet(QStringLiteral("Winter Open"), localMoment(2024, 3, 1, 9));
    // Swims are entered at this meet, five months before the one being planned, so they are
    // earlier times as seen from meet.
    Meet earlier = makeMeet(QStringLiteral("Fall Classic"), localMoment(2023, 10, 1, 9));
    TeamDatabase db;

    void SetUp() override
    {
        // Set before the athletes are copied into db, so that the middle initial in the
        // candidate's name can be checked.
        ann.middleName = QStringLiteral("Jo");
        db.athletes = {ann, bea};
        db.meets = {meet, earlier};
    }

    // Runs the lookup for the fixture's own meet object, so a test can change the meet's rules
    // without storing it in db again. An empty athlete list stands for Ann and Bea here, so a test
    // of a truly empty list has to call relayCandidates itself.
    QList<RelayCandidate> candidates(const MeetEvent& event, bool useNonLeadOff = false,
                                     const QList<Athlete>& athletes = {})
    {
        // Built anew on each call because tests replace results and meets between calls.
        const DatabaseIndex index(db);
        return relayCandidates(event, athletes.isEmpty() ? QList<Athlete>{ann, bea} : athletes, meet, db, index,
                               useNonLeadOff);
    }
};

// Ann's free times are 10 plus the distance: 35 for 25, 60 for 50, 110 for 100 and 210 for 200.
// The time found therefore tells which leg distance was looked up.
TEST_F(RelayCandidatesTest, LegDistanceIsAQuarterFrom100AndElse25)
{
    // A distinct free time at every leg distance shows which one is read.
    for (const qint64 d : {25, 50, 100, 200})
        db.results.append(makeSwim(ann, earlier, Stroke::free, d, Course::scy, 10.0 + double(d)));
    db.results.append(makeSwim(ann, earlier, Stroke::back, 50, Course::scy, 31.0));
    struct Case {
        const char* name;
        MeetEvent event;
        Stroke stroke;
        double expected;
    };
    // A quarter of 400 is 100, which reads 110.0. Distance 0 can't be divided into legs and falls
    // back to 25. The back relay reads 60.0, the free time for 50, although Ann also has a back
    // time of 31.0: outside a medley the legs use free times.
    const Case cases[] = {
        {"200 medley swims 50s", relayEvent(Stroke::im, 200), Stroke::back, 31.0},
        {"400 free swims 100s", relayEvent(Stroke::free, 400), Stroke::free, 110.0},
        {"800 free swims 200s", relayEvent(Stroke::free, 800), Stroke::free, 210.0},
        {"100 relay swims 25s", relayEvent(Stroke::free, 100), Stroke::free, 35.0},
        {"distance 0 swims 25s", relayEvent(Stroke::free, 0), Stroke::free, 35.0},
        {"a back relay uses free times", relayEvent(Stroke::back, 200), Stroke::free, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<RelayCandidate> list = candidates(c.event);
        // Bea has no swims here but still takes up a place, so the size is 2 in each case.
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list.at(0).times.at(c.stroke), c.expected);
    }
}

TEST_F(RelayCandidatesTest, EveryAthleteStaysInOrderWithTheStrokesFound)
{
    db.results.append(makeSwim(bea, earlier, Stroke::fly, 50, Course::scy, 29.5));
    // Bea is passed first, against the order in db, so the result must follow the list given.
    const QList<RelayCandidate> list = candidates(relayEvent(Stroke::im, 200), false, {bea, ann});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).athleteID, bea.id);
    EXPECT_EQ(list.at(0).times, (std::map<Stroke, double>{{Stroke::fly, 29.5}}));
    // legTypes has the same keys as times and says what kind of swim each time came from.
    EXPECT_EQ(list.at(0).legTypes, (std::map<Stroke, LegType>{{Stroke::fly, LegType::actual}}));
    // Without any time the athlete is still a candidate.
    EXPECT_EQ(list.at(1).athleteID, ann.id);
    EXPECT_EQ(list.at(1).name, QStringLiteral("Ames, Ann J"));
    EXPECT_EQ(list.at(1).gender, Gender::female);
    EXPECT_TRUE(list.at(1).times.empty());
    EXPECT_TRUE(list.at(1).legTypes.empty());

    const DatabaseIndex index(db);
    // Called directly because the helper would replace the empty list with Ann and Bea.
    EXPECT_TRUE(relayCandidates(relayEvent(Stroke::im, 200), {}, meet, db, index, true).isEmpty());
}

TEST_F(RelayCandidatesTest, RelayLegSwimsFollowTheSwitchAndThePreference)
{
    // Ann has nothing but a later relay leg and Bea nothing but a lead-off leg, so an empty times
    // map shows that the kind of swim was left out.
    SwimResult laterLeg = makeSwim(ann, earlier, Stroke::free, 50, Course::scy, 24.0);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult leadOff = makeSwim(bea, earlier, Stroke::free, 50, Course::scy, 25.0);
    leadOff.legType = LegType::leadOff;
    db.results = {laterLeg, leadOff};
    const MeetEvent free200 = relayEvent(Stroke::free, 200);

    // Two separate settings are at work: this stored preference admits lead-off legs, and the
    // useNonLeadOff argument admits later legs.
    db.preferences.useRelayLeadOffSplits = true;
    QList<RelayCandidate> list = candidates(free200, false);
    EXPECT_TRUE(list.at(0).times.empty()) << "later legs ignored with the switch off";
    EXPECT_EQ(list.at(1).legTypes.at(Stroke::free), LegType::leadOff);

    list = candidates(free200, true);
    EXPECT_EQ(list.at(0).times.at(Stroke::free), 24.0);
    EXPECT_EQ(list.at(0).legTypes.at(Stroke::free), LegType::nonLeadOff);

    // The argument stays on while the preference goes off, which shows that the switch for later
    // legs does not let lead-off legs in as well.
    db.preferences.useRelayLeadOffSplits = false;
    list = candidates(free200, true);
    EXPECT_TRUE(list.at(1).times.empty()) << "lead-off legs follow the preference";
}

TEST_F(RelayCandidatesTest, MeetRulesLimitWhichSwimsCount)
{
    earlier.meetTypeCode = QStringLiteral("HS");
    // db holds a copy of the earlier meet, so the new type code has to be stored again to be seen.
    // The changes to meet below need no such step, since the helper passes that object directly.
    db.meets = {meet, earlier};
    db.results = {makeSwim(ann, earlier, Stroke::free, 50, Course::scy, 24.0)};
    const MeetEvent free200 = relayEvent(Stroke::free, 200);

    // Ann's swim dates from October 2023, before this limit, so it drops out.
    meet.eligibility.useTimesSince = localMoment(2024, 1, 1);
    EXPECT_TRUE(candidates(free200).at(0).times.empty());
    // Cleared first so that the meet type alone decides the checks that follow.
    meet.eligibility.useTimesSince.reset();
    meet.eligibility.restrictBestTimesToMeetType = true;
    meet.meetTypeCode = QStringLiteral("AG");
    EXPECT_TRUE(candidates(free200).at(0).times.empty());
    meet.meetTypeCode = QStringLiteral("HS");
    EXPECT_EQ(candidates(free200).at(0).times.at(Stroke::free), 24.0);
    // The meet's course mode converts: a long-course meet expresses yards in
    // metres.
    meet.eligibility.restrictBestTimesToMeetType = false;
    // The restriction is off again, so the course alone matters. 50 metres are longer than 50
    // yards, so 24.0 must grow; the check is on the direction and leaves the conversion formula
    // open.
    meet.courseMode.raw = QStringLiteral("L");
    EXPECT_GT(candidates(free200).at(0).times.at(Stroke::free), 24.0);
}

TEST(RelayLineups, FreeLegOrderPlacesSwimmersBySpeedRank)
{
    const MeetEvent free = relayEvent(Stroke::free, 200);
    // Given slowest first: the ranks come from the times, not the order.
    const QList<RelayCandidate> four{freeSwimmer(53.0), freeSwimmer(50.0), freeSwimmer(52.0), freeSwimmer(51.0)};
    struct Case {
        const char* name;
        std::vector<qint64> order;
        std::vector<double> legs; // empty: no lineup
    };
    // An order without exactly four entries is replaced by the default. Entries outside 1 to 4 are
    // clamped: {0, 9, 2, 3} becomes {1, 4, 2, 3} and gives 50, 53, 51, 52. A repeated rank would
    // put one swimmer on two legs, so it gives no lineup. The extreme values guard against
    // arithmetic before the clamp, where taking 1 from the smallest qint64 would overflow.
    const Case cases[] = {
        {"default order", {2, 4, 3, 1}, {51.0, 53.0, 52.0, 50.0}},
        {"fastest first", {1, 2, 3, 4}, {50.0, 51.0, 52.0, 53.0}},
        {"three entries fall back", {1, 2, 3}, {51.0, 53.0, 52.0, 50.0}},
        {"five entries fall back", {1, 2, 3, 4, 1}, {51.0, 53.0, 52.0, 50.0}},
        {"empty order falls back", {}, {51.0, 53.0, 52.0, 50.0}},
        {"a rank named twice", {1, 1, 2, 3}, {}},
        {"out-of-range entries clamped", {0, 9, 2, 3}, {50.0, 53.0, 51.0, 52.0}},
        {"extreme entries clamped", {std::numeric_limits<qint64>::min(), 2, 3, std::numeric_limits<qint64>::max()},
         {50.0, 51.0, 52.0, 53.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RelayLineup> lineup = bestRelayLineup(four, free, c.order, false);
        if (c.legs.empty()) {
            EXPECT_FALSE(lineup);
            continue;
        }
        // Stops the test here if there is no lineup, since the lines below dereference it.
        ASSERT_TRUE(lineup);
        EXPECT_EQ(legTimes(*lineup), c.legs);
        // The order moves the swimmers but not the sum: 50 + 51 + 52 + 53 = 206.
        EXPECT_DOUBLE_EQ(lineup->total, 206.0);
        EXPECT_EQ(lineup->letter, QStringLiteral("A"));
        for (const RelayLineupLeg& leg : lineup->legs) {
            EXPECT_EQ(leg.stroke, Stroke::free);
            EXPECT_EQ(leg.legType, LegType::actual);
        }
    }
}

TEST(RelayLineups, FreeRelayNeedsFourSwimmersAndMixedNeedsTwoOfEach)
{
    const MeetEvent free = relayEvent(Stroke::free, 200, Gender::mixed);
    EXPECT_FALSE(bestRelayLineup({freeSwimmer(50), freeSwimmer(51), freeSwimmer(52)}, free, kDefaultOrder, false));
    // Without a free time a candidate does not count.
    EXPECT_FALSE(bestRelayLineup({freeSwimmer(50), freeSwimmer(51), freeSwimmer(52),
                                  candidate(QStringLiteral("back only"), Gender::female, {{Stroke::back, 30}})},
                                 free, kDefaultOrder, false));

    const QList<RelayCandidate> threeMenOneWoman{freeSwimmer(50, Gender::male), freeSwimmer(51, Gender::male),
                                                 freeSwimmer(52, Gender::male), freeSwimmer(53, Gender::female)};
    // The event is mixed in both calls, yet three men pass here. The last argument, not the
    // event's gender, turns on the two-and-two rule.
    EXPECT_TRUE(bestRelayLineup(threeMenOneWoman, free, kDefaultOrder, false));
    EXPECT_FALSE(bestRelayLineup(threeMenOneWoman, free, kDefaultOrder, true));
    // A mixed-gender athlete does not stand in for a woman in a mixed free.
    QList<RelayCandidate> withMixed = threeMenOneWoman;
    // At 49 this is the fastest swimmer of the pool, so a refusal can't be due to the time.
    withMixed.append(freeSwimmer(49, Gender::mixed));
    EXPECT_FALSE(bestRelayLineup(withMixed, free, kDefaultOrder, true));

    QList<RelayCandidate> pool = threeMenOneWoman;
    pool.append(freeSwimmer(60, Gender::female));
    // Order {1, 2, 3, 4} makes the ranking visible. The man at 52 is left out although he beats
    // both women, and the chosen four are then ranked together by time, with no alternation of men
    // and women.
    const std::optional<RelayLineup> mixed = bestRelayLineup(pool, free, {1, 2, 3, 4}, true);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(legTimes(*mixed), (std::vector<double>{50, 51, 53, 60})) << "the two fastest of each, by speed";
}

TEST(RelayLineups, MedleyTakesTheLowestTotalOverDistinctSwimmers)
{
    const MeetEvent medley = relayEvent(Stroke::im, 200);
    // Kim is fastest in back and fly; putting her on fly saves more.
    const RelayCandidate kim =
        candidate(QStringLiteral("Kim"), Gender::female, {{Stroke::back, 30}, {Stroke::fly, 27}});
    const RelayCandidate lee = candidate(QStringLiteral("Lee"), Gender::female, {{Stroke::back, 31}, {Stroke::fly, 33}});
    const RelayCandidate mo = candidate(QStringLiteral("Mo"), Gender::female, {{Stroke::breast, 35}});
    const RelayCandidate ned = candidate(QStringLiteral("Ned"), Gender::female, {{Stroke::free, 25}});
    // Kim on back and Lee on fly cost 30 + 33 = 63, while Lee on back and Kim on fly cost 31 + 27
    // = 58. Picking the fastest for each leg in turn would put Kim on back and miss the lower
    // total.
    const std::optional<RelayLineup> lineup = bestRelayLineup({kim, lee, mo, ned}, medley, kDefaultOrder, false);
    ASSERT_TRUE(lineup);
    ASSERT_EQ(lineup->legs.size(), 4u);
    EXPECT_EQ(lineup->legs[0].athleteID, lee.athleteID);
    EXPECT_EQ(lineup->legs[2].athleteID, kim.athleteID);
    // Medley legs run back, breast, fly, free. The free-relay order passed in has no effect on
    // them.
    EXPECT_EQ(legTimes(*lineup), (std::vector<double>{31, 35, 27, 25}));
    EXPECT_EQ(lineup->legs[1].stroke, Stroke::breast);
    EXPECT_DOUBLE_EQ(lineup->total, 118.0);

    // No breaststroker at all: no lineup.
    EXPECT_FALSE(bestRelayLineup({kim, lee, ned}, medley, kDefaultOrder, false));
    // Four strokes covered by only three people: no lineup.
    const RelayCandidate all =
        candidate(QStringLiteral("All"), Gender::female, {{Stroke::breast, 30}, {Stroke::free, 30}});
    // Kim is the sole choice for both back and fly, so the strokes are covered but one swimmer
    // would need two legs.
    EXPECT_FALSE(bestRelayLineup({kim, all, mo}, medley, kDefaultOrder, false));
}

TEST(RelayLineups, EqualMedleyTotalsKeepTheFirstInNestedOrder)
{
    const MeetEvent medley = relayEvent(Stroke::im, 200);
    // X and Y are interchangeable: either one on back and the other on breast makes 120. Their
    // place in the list is thus what decides.
    const RelayCandidate x =
        candidate(QStringLiteral("X"), Gender::female, {{Stroke::back, 30}, {Stroke::breast, 30}});
    const RelayCandidate y =
        candidate(QStringLiteral("Y"), Gender::female, {{Stroke::back, 30}, {Stroke::breast, 30}});
    RelayCandidate fly = candidate(QStringLiteral("F"), Gender::female, {{Stroke::fly, 30}});
    // Marks the source of the fly time so the test can see the kind of swim carried through to the
    // leg.
    fly.legTypes[Stroke::fly] = LegType::nonLeadOff;
    const RelayCandidate free = candidate(QStringLiteral("Fr"), Gender::female, {{Stroke::free, 30}});

    std::optional<RelayLineup> lineup = bestRelayLineup({x, y, fly, free}, medley, kDefaultOrder, false);
    ASSERT_TRUE(lineup);
    EXPECT_EQ(lineup->legs[0].athleteID, x.athleteID);
    EXPECT_EQ(lineup->legs[2].legType, LegType::nonLeadOff);
    // Swapping the two must swap the result, which means a later equal total must not replace the
    // first one found.
    lineup = bestRelayLineup({y, x, fly, free}, medley, kDefaultOrder, false);
    ASSERT_TRUE(lineup);
    EXPECT_EQ(lineup->legs[0].athleteID, y.athleteID) << "the order given settles equal times";
}

TEST(RelayLineups, MixedMedleyTriesWomenOutsideEachStrokesFastestSeven)
{
    const MeetEvent medley = relayEvent(Stroke::im, 200, Gender::mixed);
    QList<RelayCandidate> pool;
    // Eight men, with back times from 30 to 37, are faster than both women in each stroke. A list
    // cut to the seven fastest per stroke would hold men alone and could not meet the two-and-two
    // rule.
    for (int i = 0; i < 8; ++i) {
        const double t = 30.0 + i;
        pool.append(candidate(QStringLiteral("Man %1").arg(i), Gender::male,
                              {{Stroke::back, t}, {Stroke::breast, t + 0.3}, {Stroke::fly, t + 0.6}, {Stroke::free, t - 5}}));
    }
    pool.append(candidate(QStringLiteral("Wen"), Gender::female,
                          {{Stroke::back, 41}, {Stroke::breast, 45}, {Stroke::fly, 40}, {Stroke::free, 39}}));
    pool.append(candidate(QStringLiteral("Xia"), Gender::female,
                          {{Stroke::back, 40}, {Stroke::breast, 44}, {Stroke::fly, 42}, {Stroke::free, 38}}));

    // The best mixed total is 136.3: Xia on back (40), Wen on fly (40), and the two fastest men on
    // breast and free, such as 30.3 + 26.
    const std::optional<RelayLineup> lineup = bestRelayLineup(pool, medley, kDefaultOrder, true);
    ASSERT_TRUE(lineup) << "every stroke's 7 fastest are men, yet two women can swim";
    int men = 0;
    for (const RelayLineupLeg& leg : lineup->legs) {
        const auto who = std::find_if(pool.begin(), pool.end(),
                                      [&](const RelayCandidate& c) { return c.athleteID == leg.athleteID; });
        men += who->gender == Gender::male ? 1 : 0;
    }
    EXPECT_EQ(men, 2);
    // Compared with the full search and not a fixed number, so the pool can be changed without
    // working out a new total by hand.
    EXPECT_DOUBLE_EQ(lineup->total, *bruteForceMedley(pool, true));

    // Not mixed: the same pool gives the fastest four men.
    const std::optional<RelayLineup> open = bestRelayLineup(pool, medley, kDefaultOrder, false);
    ASSERT_TRUE(open);
    // Four men can share the legs in different ways for the same 121.9, and the sums may differ in
    // their last bits, hence the comparison with tolerance.
    EXPECT_DOUBLE_EQ(open->total, *bruteForceMedley(pool, false));
}

TEST(RelayLineups, MixedMedleyCountsMixedGenderAthletesAsNotMen)
{
    const MeetEvent medley = relayEvent(Stroke::im, 200, Gender::mixed);
    // Taking M3 on free would be faster, 110 against 120, but with M1 and M2 that makes three men.
    // X1 on fly and F1 on free fill the two places not held by men.
    const QList<RelayCandidate> pool{
        candidate(QStringLiteral("M1"), Gender::male, {{Stroke::back, 30}}),
        candidate(QStringLiteral("M2"), Gender::male, {{Stroke::breast, 30}}),
        candidate(QStringLiteral("X1"), Gender::mixed, {{Stroke::fly, 30}}),
        candidate(QStringLiteral("M3"), Gender::male, {{Stroke::free, 20}}),
        candidate(QStringLiteral("F1"), Gender::female, {{Stroke::free, 30}}),
    };
    const std::optional<RelayLineup> lineup = bestRelayLineup(pool, medley, kDefaultOrder, true);
    ASSERT_TRUE(lineup);
    EXPECT_EQ(lineup->legs[3].athleteID, pool.at(4).athleteID) << "a third man is skipped";
    // Without F1 the one free swimmer left is M3, so the lineup would need three men and none is
    // built.
    EXPECT_FALSE(bestRelayLineup(pool.mid(0, 4), medley, kDefaultOrder, true));
}

TEST(RelayLineups, SeveralLineupsUseEachSwimmerOnceAndAreLetteredByPosition)
{
    const MeetEvent free = relayEvent(Stroke::free, 200);
    // Makes n free swimmers with times 50, 51, 52 and so on, already sorted by speed.
    auto swimmers = [](int n) {
        QList<RelayCandidate> list;
        for (int i = 0; i < n; ++i)
            list.append(freeSwimmer(50.0 + i));
        return list;
    };
    // Nine swimmers fill two lineups and leave one over. The count asked for is an upper limit,
    // and no partial lineup is returned.
    EXPECT_EQ(letters(buildRelayLineups(swimmers(9), 3, free, kDefaultOrder, false)),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    const std::vector<RelayLineup> three = buildRelayLineups(swimmers(12), 3, free, kDefaultOrder, false);
    ASSERT_EQ(three.size(), 3u);
    QSet<QUuid> used;
    for (const RelayLineup& l : three)
        for (const RelayLineupLeg& leg : l.legs)
            used.insert(leg.athleteID);
    // Three lineups of four legs and twelve different ids, so nobody swims twice.
    EXPECT_EQ(used.size(), 12);
    // The fastest swimmers go to the first lineup: 50 to 53 add up to 206, 54 to 57 to 222.
    EXPECT_LT(three[0].total, three[1].total);
    EXPECT_NE(three[0].id, three[1].id);

    // Past the eighth lineup the letter stays at H, so letters can repeat and don't identify a
    // lineup; nextRelayLetter goes back to A instead.
    EXPECT_EQ(letters(buildRelayLineups(swimmers(40), 10, free, kDefaultOrder, false)),
              QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "H", "H"}));
    // Asking for none, or having fewer than four swimmers, gives an empty list and not a lineup
    // with open legs.
    EXPECT_TRUE(buildRelayLineups(swimmers(12), 0, free, kDefaultOrder, false).empty());
    EXPECT_TRUE(buildRelayLineups(swimmers(3), 2, free, kDefaultOrder, false).empty());
}

} // namespace
} // namespace relay_lineups_test
} // namespace qvl
