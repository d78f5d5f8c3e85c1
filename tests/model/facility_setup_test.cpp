/*
 * The stored records for a pool's lanes and for practice groups are checked here, along with two
 * results worked out from a PoolSetup. Most tests take an object from the facility_setup.json
 * fixture, change or remove a member and read it through fromJson. A missing member takes its
 * default in the setups and, apart from the id, in a practice group, while a lane assignment needs
 * every key. A member that is present but unreadable fails the whole record. The last tests build
 * pools in code and check swimmers per lane and the groups in use.
 */
#include "model/facility_setup.h"
#include "model/practice_group.h"
#include "record_checks.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace facility_setup_test {
namespace {

using test::fixtureObject;
using test::jsonText;
using test::parseJson;
using test::reads;
using test::withJson;

// The largest qint64, used to test a head count that a double cannot hold exactly.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

TEST(FacilitySetup, NewRecordsHaveTheirDefaults)
{
    const FacilitySetup setup;
    EXPECT_EQ(setup.course, PoolCourse::scy);
    EXPECT_EQ(setup.totalLanes, 6);
    EXPECT_EQ(setup.defaultSwimmerCount, 24);
    EXPECT_TRUE(setup.laneAssignments.empty());
    EXPECT_TRUE(setup.facilityName.isEmpty());
    EXPECT_FALSE(setup.facilityID);

    const PoolSetup pool;
    EXPECT_EQ(pool.totalLanes, 6);
    EXPECT_TRUE(pool.laneAssignments.empty());
    EXPECT_EQ(pool.defaultSwimmerCount, 24);

    const LaneAssignment lane;
    EXPECT_FALSE(lane.id.isNull());
    // Each new lane gets an ID of its own, so two default lanes are never equal by ID.
    EXPECT_NE(lane.id, LaneAssignment{}.id);
    EXPECT_EQ(lane.laneNumber, 1);
    EXPECT_EQ(lane.group, TrainingGroup::mixed);
    EXPECT_EQ(lane.swimmerCount, 4);

    const PracticeGroup group;
    EXPECT_FALSE(group.id.isNull());
    EXPECT_EQ(group.name, QStringLiteral("New Group"));
    EXPECT_EQ(group.canonicalGroup, TrainingGroup::mixed);
    EXPECT_TRUE(group.athleteIDs.empty());
    EXPECT_TRUE(group.splitDays.empty());
    EXPECT_FALSE(group.teamID);
}

TEST(FacilitySetup, EmptyObjectReadsAsDefaultAndWritesFiveKeys)
{
    const FacilitySetup setup = FacilitySetup::fromJson(QJsonObject{});
    EXPECT_TRUE(setup == FacilitySetup{});
    // The facility ID has no value and is left out, not written as null. The keys come in
    // alphabetical order because QJsonObject sorts them, and the raw string needs its j delimiter
    // since the course text contains a closing bracket followed by a quote.
    EXPECT_EQ(jsonText(setup.toJson()),
              R"j({"course":"SCY (25 yd)","defaultSwimmerCount":24,"facilityName":"","laneAssignments":[],"totalLanes":6})j");
}

TEST(FacilitySetup, FixtureRoundTrips)
{
    const QJsonObject doc = fixtureObject(QStringLiteral("model/facility_setup.json"));
    test::expectRoundTrip<FacilitySetup>(doc.value(QLatin1String("facilitySetup")));
    const QJsonArray groups = doc.value(QLatin1String("practiceGroups")).toArray();
    // The size is asserted because the groups are indexed further down.
    ASSERT_EQ(groups.size(), 2);
    for (const QJsonValue& group : groups)
        test::expectRoundTrip<PracticeGroup>(group);

    // Fixed values are checked as well, because a round trip would also pass if reading and
    // writing shared the same mistake.
    const FacilitySetup setup = FacilitySetup::fromJson(doc.value(QLatin1String("facilitySetup")));
    EXPECT_EQ(setup.course, PoolCourse::lcm);
    ASSERT_EQ(setup.laneAssignments.size(), 4u);
    EXPECT_EQ(setup.laneAssignments[1].group, TrainingGroup::distance);
    const PracticeGroup senior = PracticeGroup::fromJson(groups.at(0));
    EXPECT_EQ(senior.splitDays, (std::set<DayOfWeek>{DayOfWeek::monday, DayOfWeek::wednesday, DayOfWeek::friday}));
    EXPECT_EQ(senior.athleteIDs.size(), 2u);
}

TEST(FacilitySetup, MissingKeysTakeDefaults)
{
    const QJsonObject doc = fixtureObject(QStringLiteral("model/facility_setup.json"));
    test::expectMissingKeysTakeDefaults<FacilitySetup>(doc.value(QLatin1String("facilitySetup")).toObject());
    // The pool object is put together here from two numbers and the fixture's lanes, so that each
    // of its three keys is present before being removed.
    test::expectMissingKeysTakeDefaults<PoolSetup>(
        QJsonObject{{"totalLanes", 8}, {"defaultSwimmerCount", 30},
                    {"laneAssignments", doc.value(QLatin1String("facilitySetup"))[QLatin1String("laneAssignments")]}});
    // The id is listed apart from the other keys because a group has no fixed default for it.
    test::expectMissingKeysTakeDefaults<PracticeGroup>(doc.value(QLatin1String("practiceGroups"))[0].toObject(), {},
                                                       {QStringLiteral("id")});

    // A group stored with nothing but its ID.
    const QJsonObject onlyID{{"id", "0F8FAD5B-D9CB-469F-A165-70867728950E"}};
    // A new group makes its own random ID, so the stored one has to be copied in before the two
    // can be compared.
    PracticeGroup expected;
    expected.id = *parseUuidText(u"0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_TRUE(PracticeGroup::fromJson(onlyID) == expected);
}

TEST(FacilitySetup, LaneAssignmentNeedsEveryKey)
{
    const QJsonObject doc = fixtureObject(QStringLiteral("model/facility_setup.json"));
    // One missing key is enough to fail a lane, which in turn fails the setup that holds it, as
    // the table in the next test shows.
    test::expectKeysRequired<LaneAssignment>(doc.value(QLatin1String("facilitySetup"))[QLatin1String("laneAssignments")][0].toObject());
}

TEST(FacilitySetup, UnreadableValuesFailTheRecord)
{
    const QJsonObject doc = fixtureObject(QStringLiteral("model/facility_setup.json"));
    const QJsonObject setup = doc.value(QLatin1String("facilitySetup")).toObject();
    const QJsonObject group = doc.value(QLatin1String("practiceGroups"))[0].toObject();
    struct Case {
        const char* name;
        QJsonObject object;
        // Chooses the record type to read, since both kinds of object share one table.
        bool facility; // else a practice group
    };
    // The third argument of withJson is JSON source, so the inner quotes matter: R"("6")" is the
    // text 6, whereas "6.5" is a number. Each row spoils one member and leaves the rest of the
    // fixture object readable, so a failure can only come from that member. Days are numbered so
    // that 3 is Tuesday and 5 is Thursday, which puts 8 past the end of the week.
    const Case cases[] = {
        {"course without its pool length", withJson(setup, "course", R"("SCY")"), true},
        {"course in lower case", withJson(setup, "course", R"j("scy (25 yd)")j"), true},
        {"lane count as text", withJson(setup, "totalLanes", R"("6")"), true},
        {"lane count with a fraction", withJson(setup, "totalLanes", "6.5"), true},
        {"lane without a swimmer count",
         withJson(setup, "laneAssignments", R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","laneNumber":1,"group":"IM"}])"), true},
        {"lane group in lower case",
         withJson(setup, "laneAssignments",
              R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","laneNumber":1,"group":"sprint","swimmerCount":4}])"), true},
        {"lanes as an object", withJson(setup, "laneAssignments", "{}"), true},
        {"facility ID not a UUID", withJson(setup, "facilityID", R"("pool")"), true},
        {"facility name as a number", withJson(setup, "facilityName", "5"), true},
        {"group name as a number", withJson(group, "name", "3"), false},
        {"canonical group in lower case", withJson(group, "canonicalGroup", R"("mixed")"), false},
        {"split day 8", withJson(group, "splitDays", "[2, 8]"), false},
        {"split day as text", withJson(group, "splitDays", R"(["Mon"])"), false},
        {"athlete ID not a UUID", withJson(group, "athleteIDs", R"(["x"])"), false},
        {"team ID as a number", withJson(group, "teamID", "1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.facility ? reads<FacilitySetup>(c.object) : reads<PracticeGroup>(c.object));
    }
    // Repeated split days read back as one.
    EXPECT_EQ(PracticeGroup::fromJson(withJson(group, "splitDays", "[3, 3, 5]")).splitDays,
              (std::set<DayOfWeek>{DayOfWeek::tuesday, DayOfWeek::thursday}));
}

TEST(PoolSetup, MaxSwimmersPerLane)
{
    struct Case {
        qint64 lanes;
        qint64 swimmers;
        std::vector<qint64> laneCounts; // assigned lanes' head counts
        qint64 expected;
    };
    // Without assignments the swimmers are divided by the lanes and rounded up: 25 over 6 is a
    // little above 4 and gives 5. With assignments the largest head count is the answer, so 4, 6
    // and 3 give 6 although 100 swimmers over 6 lanes would need 17. In the last row the count as
    // a double rounds up to 2^63, one past what qint64 holds, so the result has to be capped
    // before it is converted back.
    const Case cases[] = {
        {6, 24, {}, 4},
        {6, 25, {}, 5},
        {0, 24, {}, 24},  // no lanes count as one
        {-3, 24, {}, 24},
        {6, 0, {}, 1},    // never less than 1 without assignments
        {6, -10, {}, 1},
        {6, 100, {4, 6, 3}, 6}, // the swimmer count is not consulted
        {6, 24, {0, 0}, 0},     // assigned lanes have no lower bound
        {1, kMax, {}, kMax},    // beyond exact doubles: stops at the end of the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes, " << c.swimmers << " swimmers");
        PoolSetup pool;
        pool.totalLanes = c.lanes;
        pool.defaultSwimmerCount = c.swimmers;
        // Only the head count is set; the lanes all keep the default number 1, which has no
        // bearing on the result.
        for (qint64 count : c.laneCounts) {
            LaneAssignment lane;
            lane.swimmerCount = count;
            pool.laneAssignments.push_back(lane);
        }
        EXPECT_EQ(pool.maxSwimmersPerLane(), c.expected);
    }
}

TEST(PoolSetup, GroupsInUseAreDistinctAndOrderedByText)
{
    // Builds a pool with one lane per given group and joins the raw names into one string, so a
    // single comparison covers content, order and repeats.
    auto groupsOf = [](std::vector<TrainingGroup> groups) {
        PoolSetup pool;
        for (TrainingGroup g : groups) {
            LaneAssignment lane;
            lane.group = g;
            pool.laneAssignments.push_back(lane);
        }
        QStringList names;
        for (TrainingGroup g : pool.groupsInUse())
            names.append(rawValue(g));
        return names.join(QLatin1Char(',')).toStdString();
    };
    // Sprint is given twice and first, yet appears once and last, so neither repeats nor lane
    // order survive.
    EXPECT_EQ(groupsOf({TrainingGroup::sprint, TrainingGroup::distance, TrainingGroup::sprint, TrainingGroup::im}),
              "Distance,IM,Sprint");
    // The order follows the raw text, which is why Mid-Distance comes before Mixed: they first
    // differ at d and x.
    EXPECT_EQ(groupsOf(allCases<TrainingGroup>()), "Distance,IM,Mid-Distance,Mixed,Sprint,Stroke");
    // A pool without lanes has no groups; the default group of a new lane is not put in.
    EXPECT_EQ(groupsOf({}), "");
}

} // namespace
} // namespace facility_setup_test
} // namespace qvl
