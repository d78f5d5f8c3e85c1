// The Pool & Groups page's two cards without widgets: the pool card's
// defaults, writes without undo, the facility link and the crowding line;
// the lanes card's lines and its buttons.

#include "views/training/pool/pool_setup_models.h"

#include "store/database_store.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

namespace qvl {
namespace pool_setup_models_test {
namespace {

// Marks the undo stack so that a write without an undo step shows as the
// marker still being on top.
void markUndo(DatabaseStore& store)
{
    // The change leaves the data alone and only adds a name to the undo stack. A failing ASSERT
    // returns from this helper, not from the test that called it.
    ASSERT_TRUE(store.mutate(QStringLiteral("Marker"), [](TeamDatabase&) { }));
}

Facility facility(const QString& name, std::optional<qint64> lanes, std::optional<Course> course)
{
    // The id is left as constructed, and tests rely on it being distinct: two facilities with the
    // same name are told apart by id alone.
    Facility f;
    f.name = name;
    f.lanes = lanes;
    f.course = course;
    return f;
}

LaneAssignment lane(qint64 number, TrainingGroup group, qint64 swimmers)
{
    // As with facilities, the id is not set here, and rows are later looked up by it and not by
    // lane number.
    LaneAssignment l;
    l.laneNumber = number;
    l.group = group;
    l.swimmerCount = swimmers;
    return l;
}

// With no setup stored, setup() still answers with usable defaults. Asking for them must not
// create a setup, which the last two checks make sure of.
TEST(PoolCardModelTest, WithoutSetupShowsDefaultsAndWritesNothing)
{
    DatabaseStore store;
    PoolCardModel card(store);
    const QDateTime stamped = store.db().updatedAt;
    EXPECT_EQ(card.selectedFacilityOption(), 0);
    EXPECT_EQ(card.facilityOptions().first().title, QStringLiteral("Not linked"));
    EXPECT_EQ(card.setup().facilityName, QString());
    EXPECT_EQ(card.setup().course, PoolCourse::scy);
    EXPECT_EQ(PoolCardModel::courseOptions().first().first, QStringLiteral("SCY (25 yd)"));
    EXPECT_EQ(card.setup().totalLanes, 6);
    EXPECT_EQ(card.setup().defaultSwimmerCount, 24);
    // The 24 default swimmers over 6 lanes give the 4 per lane.
    EXPECT_EQ(card.crowdingSummary(), QStringLiteral("Up to 4 per lane · interval cushion +0s · send-offs rounded to :05"));
    EXPECT_FALSE(store.db().facilitySetup.has_value());
    EXPECT_EQ(store.db().updatedAt, stamped);
}

// The first write has to create the whole setup around the one changed value, so the lanes and
// swimmers not touched yet must come out as the defaults shown before, 6 and 24.
TEST(PoolCardModelTest, FirstControlChangeCreatesSetupWithoutUndo)
{
    DatabaseStore store;
    markUndo(store);
    PoolCardModel card(store);
    ASSERT_TRUE(card.setCourse(PoolCourse::lcm));
    ASSERT_TRUE(store.db().facilitySetup.has_value());
    EXPECT_EQ(store.db().facilitySetup->course, PoolCourse::lcm);
    EXPECT_EQ(store.db().facilitySetup->totalLanes, 6);
    EXPECT_EQ(store.db().facilitySetup->defaultSwimmerCount, 24);
    ASSERT_TRUE(card.setFacilityName(QStringLiteral("Pool")));
    ASSERT_TRUE(card.setTotalLanes(8));
    ASSERT_TRUE(card.setSwimmerCount(40));
    // The marker is no longer on top, so these control changes do leave an undo step under this
    // name.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Pool Setup"));
    EXPECT_EQ(store.db().facilitySetup->facilityName, QStringLiteral("Pool"));
    EXPECT_EQ(store.db().facilitySetup->course, PoolCourse::lcm);
    EXPECT_EQ(store.db().facilitySetup->totalLanes, 8);
}

// Linking copies values into the setup; the facility itself keeps its 16 lanes while the setup
// takes 12, the cap.
TEST(PoolCardModelTest, LinkingCopiesNameCappedLanesAndCourseAsOneStep)
{
    DatabaseStore store;
    const Facility big = facility(QStringLiteral("Natatorium"), 16, Course::lcm);
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilities = {big}; }));
    PoolCardModel card(store);
    ASSERT_TRUE(card.linkFacility(big.id));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Link Practice Facility"));
    const FacilitySetup s = card.setup();
    EXPECT_EQ(s.totalLanes, 12);
    EXPECT_EQ(s.course, PoolCourse::lcm);
    EXPECT_EQ(s.facilityName, QStringLiteral("Natatorium"));
    EXPECT_EQ(s.facilityID, big.id);
    // Entry 0 stands for no link, so the only facility is entry 1.
    EXPECT_EQ(card.selectedFacilityOption(), 1);
    // A single undo removes the link, the copied values and the setup that linking created, which
    // shows that they were written as one step.
    store.undo();
    EXPECT_FALSE(store.db().facilitySetup.has_value());
}

TEST(PoolCardModelTest, LinkKeepsWhatTheFacilityLeavesUnset)
{
    // Lanes unset, 0, or course unset keep the setup's values.
    const struct {
        std::optional<qint64> lanes;
        std::optional<Course> course;
        // Lanes and course are decided separately. With 8 lanes and scm to start from, a facility
        // with 0 lanes and scy gives 8 and scy, while one with 10 lanes and no course gives 10 and
        // scm. A count of 1 is taken as it is.
        qint64 expectedLanes;
        PoolCourse expectedCourse;
    } cases[] = {
        {std::nullopt, std::nullopt, 8, PoolCourse::scm},
        {0, Course::scy, 8, PoolCourse::scy},
        {10, std::nullopt, 10, PoolCourse::scm},
        {1, Course::lcm, 1, PoolCourse::lcm},
    };
    // A new store for each case keeps the values copied by one link from becoming the next one's
    // starting point.
    for (const auto& c : cases) {
        DatabaseStore store;
        const Facility f = facility(QStringLiteral("F"), c.lanes, c.course);
        FacilitySetup start;
        start.totalLanes = 8;
        start.course = PoolCourse::scm;
        start.defaultSwimmerCount = 31;
        start.laneAssignments = {lane(1, TrainingGroup::sprint, 5)};
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.facilities = {f};
            db.facilitySetup = start;
        }));
        PoolCardModel card(store);
        ASSERT_TRUE(card.linkFacility(f.id));
        EXPECT_EQ(card.setup().totalLanes, c.expectedLanes);
        EXPECT_EQ(card.setup().course, c.expectedCourse);
        // The swimmer count and the lane groups are not facility data, so linking has to carry
        // them over unchanged.
        EXPECT_EQ(card.setup().defaultSwimmerCount, 31);
        EXPECT_EQ(card.setup().laneAssignments, start.laneAssignments);
    }
}

// An id that matches no facility is stored as given instead of being refused. The name and lanes
// copied by the earlier link stay in both cases.
TEST(PoolCardModelTest, NotLinkedAndUnknownIDsClearOnlyTheLinkAndAreRecorded)
{
    DatabaseStore store;
    const Facility f = facility(QStringLiteral("Main"), 8, Course::scy);
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilities = {f}; }));
    PoolCardModel card(store);
    ASSERT_TRUE(card.linkFacility(f.id));
    for (const std::optional<QUuid>& id : {std::optional<QUuid>(), std::optional<QUuid>(QUuid::createUuid())}) {
        // Set again in each pass; otherwise the name left by the previous link would satisfy the
        // check even if this call recorded nothing.
        markUndo(store);
        ASSERT_TRUE(card.linkFacility(id));
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Link Practice Facility"));
        EXPECT_EQ(card.setup().facilityID, id);
        EXPECT_EQ(card.setup().facilityName, QStringLiteral("Main"));
        EXPECT_EQ(card.setup().totalLanes, 8);
        // No link is a real choice, entry 0. An id without a facility matches no entry, so the
        // answer is -1.
        EXPECT_EQ(card.selectedFacilityOption(), id ? -1 : 0);
    }
    // Takes back only the last link, the one to the unknown id, and so returns to the cleared link
    // from the first pass.
    store.undo();
    EXPECT_EQ(card.setup().facilityID, std::nullopt);
}

// Ordering compares character codes, so a capital A comes before a small a and the annex is last,
// although a dictionary would put it first.
TEST(PoolCardModelTest, FacilityOptionsByCharacterCodesAndDeletedLinkShowsNoSelection)
{
    DatabaseStore store;
    const Facility annex = facility(QStringLiteral("aquatic annex"), {}, {});
    const Facility center = facility(QStringLiteral("Aquatic Center"), {}, {});
    const Facility unnamed = facility(QString(), {}, {});
    const Facility center2 = facility(QStringLiteral("Aquatic Center"), {}, {});
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilities = {annex, center, unnamed, center2}; }));
    PoolCardModel card(store);
    const QList<PoolCardModel::FacilityOption> options = card.facilityOptions();
    ASSERT_EQ(options.size(), 5);
    // The unnamed facility is placed by its empty stored name, ahead of the others. Sorted by the
    // title shown, it would come after both Aquatic Centers.
    EXPECT_EQ(options[1], (PoolCardModel::FacilityOption{QStringLiteral("Unnamed facility"), unnamed.id}));
    // Equal names keep the order in which they are stored, center before center2.
    EXPECT_EQ(options[2].id, center.id);
    EXPECT_EQ(options[3].id, center2.id);
    EXPECT_EQ(options[4].id, annex.id);

    ASSERT_TRUE(card.linkFacility(annex.id));
    EXPECT_EQ(card.selectedFacilityOption(), 4);
    ASSERT_TRUE(edits::deleteFacilities(store, {annex.id}));
    EXPECT_EQ(card.selectedFacilityOption(), 0); // the link went with the facility
    // Deleting through the edits clears the link as well, so a link to a missing facility has to
    // be written straight into the data.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilitySetup->facilityID = annex.id; }));
    EXPECT_EQ(card.selectedFacilityOption(), -1);
    EXPECT_EQ(card.setup().facilityName, QStringLiteral("aquatic annex"));
}

// Without lane groups the line divides the swimmers over the lanes, 30 over 6 giving 5, and 0
// lanes counts as one. With groups the fullest lane decides: counts of 3, 9 and 4 give 9, whatever
// the default count is. Three empty lanes give 0, not the 4 that 24 over 6 would. Rounded
// send-offs still hold at 9 per lane and are exact at 10.
TEST(PoolCardModelTest, CrowdingLine)
{
    const struct {
        qint64 lanes;
        qint64 swimmers;
        // Left empty, no lane groups are made and the default swimmer count is used.
        std::vector<qint64> laneCounts;
        const char* line;
    } cases[] = {
        {6, 30, {}, "Up to 5 per lane · interval cushion +0s · send-offs rounded to :05"},
        {6, 60, {}, "Up to 10 per lane · interval cushion +6s · exact send-offs (crowded lanes)"},
        {6, 24, {0, 0, 0}, "Up to 0 per lane · interval cushion +0s · send-offs rounded to :05"},
        {6, 2, {3, 9, 4}, "Up to 9 per lane · interval cushion +4s · send-offs rounded to :05"},
        {0, 5, {}, "Up to 5 per lane · interval cushion +0s · send-offs rounded to :05"},
        {1, 300, {}, "Up to 300 per lane · interval cushion +20s · exact send-offs (crowded lanes)"},
    };
    for (const auto& c : cases) {
        FacilitySetup s;
        s.totalLanes = c.lanes;
        s.defaultSwimmerCount = c.swimmers;
        for (qint64 n : c.laneCounts)
            s.laneAssignments.push_back(lane(1, TrainingGroup::mixed, n));
        // The expected lines contain a middle dot, which is not ASCII, so they are read as UTF-8.
        EXPECT_EQ(crowdingSummary(s), QString::fromUtf8(c.line)) << c.lanes << " " << c.swimmers;
    }
}

// ----- lanes ---------------------------------------------------------------------------

class LanesCardModelTest : public ::testing::Test {
protected:
    // Must stay above the card, which is constructed from it; members are initialised in this
    // order and destroyed in reverse.
    DatabaseStore store;
    LanesCardModel card{store};

    // Replaces the whole setup, so leaving out the assignments also drops those from an earlier
    // step. No undo step is taken, which leaves undo names to the card's own actions.
    void setSetup(qint64 lanes, qint64 swimmers, std::vector<LaneAssignment> assignments = {})
    {
        FacilitySetup s;
        s.totalLanes = lanes;
        s.defaultSwimmerCount = swimmers;
        s.laneAssignments = std::move(assignments);
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilitySetup = s; }));
    }
    // Read through the card's sorted view, so this gives the order shown, which can differ from
    // the stored one.
    std::vector<qint64> numbers() const
    {
        std::vector<qint64> n;
        for (const LaneAssignment& l : card.sortedAssignments())
            n.push_back(l.laneNumber);
        return n;
    }
    std::vector<qint64> counts() const
    {
        std::vector<qint64> n;
        for (const LaneAssignment& l : card.sortedAssignments())
            n.push_back(l.swimmerCount);
        return n;
    }
};

// Follows the card from a single group to assigned lanes and back. The two states exclude each
// other: the single-group line is empty once lanes are assigned, and the groups-in-use line is
// empty before.
TEST_F(LanesCardModelTest, AssignEveryLaneAndItsLines)
{
    EXPECT_EQ(card.singleGroupLine(), QStringLiteral("Single group: 24 swimmers spread over 6 lanes."));
    EXPECT_EQ(card.assignButtonTitle(), QStringLiteral("Assign every lane"));
    EXPECT_EQ(card.groupsInUseLine(), QString());
    EXPECT_FALSE(card.hasAssignments());

    ASSERT_TRUE(card.assignEveryLane());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Assign Lanes"));
    EXPECT_EQ(numbers(), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(counts(), (std::vector<qint64>{4, 4, 4, 4, 4, 4}));
    for (const LaneAssignment& l : card.sortedAssignments())
        EXPECT_EQ(l.group, TrainingGroup::mixed);
    EXPECT_EQ(card.assignButtonTitle(), QStringLiteral("Reset to every lane"));
    EXPECT_EQ(card.singleGroupLine(), QString());
    EXPECT_EQ(card.groupsInUseLine(), QStringLiteral("Groups in use: Mixed · 24 swimmers"));
    // One undo removes all six lanes, so assigning them was one step.
    store.undo();
    EXPECT_FALSE(card.hasAssignments());
}

TEST_F(LanesCardModelTest, EvenOutGivesTheRemainderToTheLowestLanes)
{
    setSetup(6, 25);
    ASSERT_TRUE(card.assignEveryLane());
    // Assigning rounds up: 25 over 6 lanes gives 5 in each, 30 places in total.
    EXPECT_EQ(counts(), (std::vector<qint64>{5, 5, 5, 5, 5, 5}));
    ASSERT_TRUE(card.evenOutSwimmers());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Even Out Lanes"));
    // Evening out shares the setup's 25 swimmers, not the 30 just assigned: 4 in each lane make
    // 24, and the one left over goes to lane 1.
    EXPECT_EQ(counts(), (std::vector<qint64>{5, 4, 4, 4, 4, 4}));

    setSetup(6, 3);
    ASSERT_TRUE(card.assignEveryLane());
    ASSERT_TRUE(card.evenOutSwimmers());
    // Rounding up gave 1 in each of the six lanes. With only 3 swimmers to share, the last three
    // lanes stay in the list with 0 instead of being removed.
    EXPECT_EQ(counts(), (std::vector<qint64>{1, 1, 1, 0, 0, 0}));
}

TEST_F(LanesCardModelTest, AddAndRemoveNumbering)
{
    // No setup is stored yet, so adding a lane has to create one. The lane starts at number 1 with
    // 4 swimmers, which is 24 over 6.
    ASSERT_TRUE(card.addLane());
    EXPECT_TRUE(store.db().facilitySetup.has_value());
    EXPECT_EQ(numbers(), (std::vector<qint64>{1}));
    EXPECT_EQ(counts(), (std::vector<qint64>{4}));

    ASSERT_TRUE(card.assignEveryLane());
    // Index 2 is lane 3, and removing it does not renumber the lanes after it.
    ASSERT_TRUE(card.removeLane(card.sortedAssignments()[2].id));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Lane"));
    EXPECT_EQ(numbers(), (std::vector<qint64>{1, 2, 4, 5, 6}));
    ASSERT_TRUE(card.addLane());
    // A new lane takes the highest number plus one. It does not fill the gap at 3, and it may go
    // past the setup's 6 lanes.
    EXPECT_EQ(numbers(), (std::vector<qint64>{1, 2, 4, 5, 6, 7}));

    setSetup(12, 24);
    ASSERT_TRUE(card.assignEveryLane());
    // Numbers stop at 12. The thirteenth row is still added but repeats 12, so lane numbers are
    // not unique and rows have to be found by id.
    ASSERT_TRUE(card.addLane());
    EXPECT_EQ(numbers().back(), 12);
    EXPECT_EQ(numbers().size(), 13u);
    EXPECT_EQ(numbers()[11], 12);
}

TEST_F(LanesCardModelTest, RowEditsTakeNoStepAndKeepStoredOrder)
{
    ASSERT_TRUE(card.assignEveryLane());
    const std::vector<LaneAssignment> stored = store.db().facilitySetup->laneAssignments;
    markUndo(store);
    // A copy to edit: the store changes only when it is passed to writeLane, which finds the
    // stored row by the copy's id.
    LaneAssignment fifth = card.lane(stored[4].id);
    fifth.laneNumber = 2;
    fifth.group = TrainingGroup::sprint;
    ASSERT_TRUE(card.writeLane(fifth));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Lane Group"));
    // Stored order unchanged; shown by number with the stored lane 2 first.
    EXPECT_EQ(store.db().facilitySetup->laneAssignments[4].id, stored[4].id);
    const std::vector<LaneAssignment> shown = card.sortedAssignments();
    EXPECT_EQ(shown[1].id, stored[1].id);
    // Two rows now have number 2, and the tie is broken by stored order, so the edited one comes
    // second.
    EXPECT_EQ(shown[2].id, stored[4].id);

    // A lane that is gone: a placeholder to read, and nothing changed by a write.
    const QUuid gone = QUuid::createUuid();
    // The placeholder has number 1 and the default share of 4 swimmers, 24 over 6, so a row whose
    // lane has just been removed can still be read.
    EXPECT_EQ(card.lane(gone).laneNumber, 1);
    EXPECT_EQ(card.lane(gone).swimmerCount, 4);
    LaneAssignment ghost = card.lane(gone);
    ghost.swimmerCount = 30;
    const auto before = store.db().facilitySetup;
    // Writing to a lane that is gone still reports success. The comparison shows that no row was
    // added for it.
    ASSERT_TRUE(card.writeLane(ghost));
    EXPECT_EQ(store.db().facilitySetup, before);
}

TEST_F(LanesCardModelTest, GroupsInUseByLabelAndSingleGroupClears)
{
    setSetup(6, 24,
             {lane(1, TrainingGroup::sprint, 4), lane(2, TrainingGroup::im, 0), lane(3, TrainingGroup::distance, 5)});
    // Names go by label, not by lane number, where Sprint would be first. IM is listed although
    // its lane has 0 swimmers, and the total is what the lanes hold, 4 + 0 + 5 = 9, not the
    // setup's 24.
    EXPECT_EQ(card.groupsInUseLine(), QStringLiteral("Groups in use: Distance, IM, Sprint · 9 swimmers"));
    ASSERT_TRUE(card.clearLaneGroups());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Lane Groups"));
    EXPECT_FALSE(card.hasAssignments());
    // Only the lane groups are cleared; the setup itself stays, with its lane count.
    EXPECT_EQ(store.db().facilitySetup->totalLanes, 6);
}

} // namespace
} // namespace pool_setup_models_test
} // namespace qvl
