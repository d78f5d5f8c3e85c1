/*
 * Runs the bonus rule, check cuts and lane setup models against a store holding one small meet,
 * and compares what they store, the undo names they record and the messages they post. A typical
 * test builds a model from the store and the meet's id, calls it, then reads the meet or the
 * entries back from the store instead of relying on the model's own answers. Several tests change
 * the store behind a model that already exists and expect its next answer to show the change. The
 * last test runs the bulk actions while the store is busy opening another database.
 */
#include "meets_fixture.h"

#include "model/athlete.h"
#include "views/meets/bonus_rule_model.h"
#include "views/meets/check_cuts_model.h"
#include "views/meets/lane_config_model.h"

#include "common/store_busy.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// A yards meet whose one event has a 60-second cut: Ann's two entries at
// 65 seconds miss it unflagged, her relay entry is left out, Bo's bonus
// entry at 55 seconds makes it.
class BonusFixture : public test::MeetsFixture {
protected:
    // Order matters here: the event is completed before it is copied into the meet, and both have
    // to exist before entry() reads their ids. After load() these members stay as they were
    // loaded, so later state has to be read from the store.
    void SetUp() override
    {
        MeetsFixture::SetUp();
        meet = test::meetOn(QStringLiteral("Winter Open"), -3, -3);
        meet.lanes = 8;
        event = test::eventOf(EventKind::entry, 1);
        event.gender = Gender::female;
        event.qualifying.fasterY = 60;
        meet.events = {event};
        ann.firstName = QStringLiteral("Ann");
        ann.lastName = QStringLiteral("Avery");
        ann.gender = Gender::female;
        bo.firstName = QStringLiteral("Bo");
        bo.lastName = QStringLiteral("Brook");
        bo.gender = Gender::female;
        TeamDatabase db;
        db.meets = {meet};
        db.athletes = {ann, bo};
        // Tests address these by position: 0 and 1 are Ann's individual entries, 2 is Bo's, and
        // the relay entry pushed below becomes 3. Inserting or reordering entries would make those
        // checks look at the wrong swimmer.
        db.entries = {entry(ann, 65, false), entry(ann, 65, false), entry(bo, 55, true)};
        MeetEntry relay = entry(ann, 65, false);
        relay.isRelay = true;
        db.entries.push_back(relay);
        load(db);
    }

    // Takes its ids from the meet and event members, so it gives a usable entry only once SetUp
    // has filled them. The result is a loose value that reaches the store through load().
    MeetEntry entry(const Athlete& athlete, double time, bool bonus) const
    {
        MeetEntry e;
        e.meetID = meet.id;
        e.eventID = event.id;
        e.athleteID = athlete.id;
        e.customTime = time;
        e.customCourse = Course::scy;
        e.isBonus = bonus;
        return e;
    }

    // Changes the stored meet without an undo step, so tests can prepare a rule and still count
    // steps or read undo names left by the model alone. Index 0 is the fixture's one meet.
    void edit(const std::function<void(Meet&)>& change)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { change(db.meets[0]); }));
    }
    // Gives a copy of the meet as stored at the moment of the call, so it has to be called again
    // after each action. The lookup is dereferenced unchecked: the meet must still be in the
    // store.
    Meet current() const { return *stored(meet.id); }

    Meet meet;
    MeetEvent event;
    Athlete ann;
    Athlete bo;
};

// ----- bonus rule ---------------------------------------------------------------------------------

using BonusRuleModelTest = BonusFixture;

// The loaded meet has no rule at all, so switching on has to create one. Comparing it whole with a
// default rule whose isOn is set shows that no other setting is filled in along the way.
TEST_F(BonusRuleModelTest, FirstToggleStoresTheDefaultRule)
{
    BonusRuleModel model(store, meet.id);
    EXPECT_FALSE(model.showsDetails());
    model.setOn(true);
    ASSERT_TRUE(current().bonusRule);
    BonusEntryRule expected;
    expected.isOn = true;
    EXPECT_EQ(*current().bonusRule, expected);
    EXPECT_TRUE(model.showsDetails());
    EXPECT_EQ(model.summary(), QStringLiteral("On — no tiers set"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Bonus Rule"));

    // Switching off hides the details but must keep the stored rule. If it dropped the rule,
    // switching on again would build a default one and the changed scoring choice would be lost.
    model.setBonusCanScore(false);
    model.setOn(false);
    EXPECT_FALSE(model.showsDetails());
    model.setOn(true);
    EXPECT_FALSE(current().bonusRule->bonusCanScore);
}

// Covers the tags that identify a cut choice: empty for the event's own times, a set's id for its
// fastest designator, and the id plus "#" and a zero-based position for one designator.
TEST_F(BonusRuleModelTest, CutChoicesOrderTagsAndStoredMissingSet)
{
    BonusRuleModel model(store, meet.id);
    ASSERT_EQ(model.cutChoices().size(), 1u);
    EXPECT_EQ(model.cutChoices()[0], (BonusRuleModel::CutChoice{QString(), QStringLiteral("Event qualifying times")}));
    EXPECT_TRUE(model.cutNote().startsWith(QStringLiteral("No time-standard sets on file")));
    // The empty tag is a real choice, stored as a rule without cutStandardID. The meet had no rule
    // before, so setCut() also has to create one for the next line to read.
    model.setCut(QString());
    EXPECT_FALSE(current().bonusRule->cutStandardID);

    TimeStandardSet state;
    state.name = QStringLiteral("state");
    TimeStandardSet sectional;
    sectional.name = QStringLiteral("Sectional");
    // The second text goes in brackets and is dropped when empty, so these become "A (fast)" and
    // "B". Sets without designators, like the other two, contribute a single row.
    sectional.designators = {Designator{QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("fast")},
        Designator{QUuid::createUuid(), QStringLiteral("B"), QString()}};
    TimeStandardSet unnamed;
    // Stored as state, Sectional, unnamed but expected back as unnamed, Sectional, state: the
    // choices are put in order, and a set's designators stay directly below it.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.standards = {state, sectional, unnamed}; }));
    const QString s = uuidText(sectional.id);
    const std::vector<BonusRuleModel::CutChoice> expected{
        {QString(), QStringLiteral("Event qualifying times")},
        {uuidText(unnamed.id), QStringLiteral("(unnamed set) — fastest designator with a time")},
        {s, QStringLiteral("Sectional — fastest designator with a time")},
        {s + QStringLiteral("#0"), QStringLiteral("Sectional — A (fast)")},
        {s + QStringLiteral("#1"), QStringLiteral("Sectional — B")},
        {uuidText(state.id), QStringLiteral("state — fastest designator with a time")},
    };
    EXPECT_EQ(model.cutChoices(), expected);

    model.setCut(s + QStringLiteral("#1"));
    EXPECT_EQ(model.selectedCut(), s + QStringLiteral("#1"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Bonus Cut"));
    // Deletes the set the rule still points to. The stored tag is then added as the last choice,
    // so the current selection keeps a matching row, labelled the same way as cutSourceName().
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.standards = {state}; }));
    const auto afterDelete = model.cutChoices();
    EXPECT_EQ(afterDelete.back(), (BonusRuleModel::CutChoice{s + QStringLiteral("#1"), model.cutSourceName()}));
    EXPECT_EQ(afterDelete.back().label, QStringLiteral("(missing standard set)"));
}

// A new tier starts one cut above the highest existing one. The first gets 1; after that is raised
// to 4 the next gets 5; after it is raised again to 9 the next gets 10, not 6.
TEST_F(BonusRuleModelTest, TiersAddStepClampAndRemoveByID)
{
    BonusRuleModel model(store, meet.id);
    model.addTier();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Bonus Tier"));
    auto rows = model.tierRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].minQualified, 1);
    EXPECT_EQ(rows[0].bonusAllowed, 1);
    EXPECT_EQ(BonusRuleModel::minQualifiedLabel(1), QStringLiteral("Made at least 1 cut"));
    EXPECT_EQ(BonusRuleModel::bonusAllowedLabel(3), QStringLiteral("→ up to 3 bonus swims"));
    EXPECT_EQ(BonusRuleModel::bonusAllowedLabel(1), QStringLiteral("→ up to 1 bonus swim"));

    model.setTierMinQualified(rows[0].id, 4);
    model.addTier();
    rows = model.tierRows();
    EXPECT_EQ(rows.back().minQualified, 5);
    // This moves the first tier from 4 to 9, past the one at 5. The rows vector is an older
    // snapshot, but the ids in it remain valid because edits look tiers up by id and not by
    // position.
    model.setTierMinQualified(rows[0].id, 9);
    model.addTier();
    EXPECT_EQ(model.tierRows().back().minQualified, 10);
    // The row follows its tier through the re-sort.
    EXPECT_EQ(model.tierMinQualified(rows[0].id), 9);

    // Setting a value clamps at the bottom, so -3 is stored as 0 and a step down stays there. A
    // value of 25 set directly is kept, and a step up from it neither raises it nor pulls it back
    // to a lower limit.
    model.setTierBonusAllowed(rows[0].id, -3);
    EXPECT_EQ(model.tierBonusAllowed(rows[0].id), 0);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Bonus Tier"));
    model.stepTierBonusAllowed(rows[0].id, false);
    EXPECT_EQ(model.tierBonusAllowed(rows[0].id), 0);
    model.setTierBonusAllowed(rows[0].id, 25);
    model.stepTierBonusAllowed(rows[0].id, true);
    EXPECT_EQ(model.tierBonusAllowed(rows[0].id), 25);

    // An id that matches no tier reads as 0. Writing to it must leave the whole rule equal to the
    // earlier copy, so no tier is created or altered by a row that has gone.
    const QUuid gone = QUuid::createUuid();
    EXPECT_EQ(model.tierMinQualified(gone), 0);
    const BonusEntryRule before = *current().bonusRule;
    model.setTierMinQualified(gone, 3);
    EXPECT_EQ(*current().bonusRule, before);

    model.removeTier(rows[0].id);
    EXPECT_EQ(model.tierRows().size(), 2u);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Bonus Tier"));
}

// The three changes are Ann's two individual entries at 65 against 60, which gain the flag, and
// Bo's at 55, which loses it. A second run finds nothing to change and words its message
// differently instead of reporting a count of 0.
TEST_F(BonusRuleModelTest, MarkAutomaticallyReportsChangesOrAgreement)
{
    BonusRuleModel model(store, meet.id);
    model.setOn(true);
    model.markAutomatically();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Bonus Entries"));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Bonus flags updated"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("3 entries changed."));
    model.markAutomatically();
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Every entry was already flagged correctly."));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Bonus Entries"));
}

// The actions still record undo steps under their usual names when the id matches no meet, but the
// list of meets stays equal to the copy taken before.
TEST_F(BonusRuleModelTest, MissingMeetRecordsStepsAndChangesNothing)
{
    BonusRuleModel model(store, QUuid::createUuid());
    const auto before = store.db().meets;
    model.setOn(true);
    model.addTier();
    EXPECT_EQ(store.db().meets, before);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Bonus Tier"));
}

// ----- check cuts ---------------------------------------------------------------------------------

using CheckCutsModelTest = BonusFixture;

// Moves from no rule, through a missing meet, to a rule with no entries to judge. Whether marking
// is offered depends on the rule being on, not on there being problems: canAutoMark() turns true
// while the list is empty.
TEST_F(CheckCutsModelTest, RuleOffNoProblemsAndMissingMeet)
{
    CheckCutsModel model(store, meet.id);
    EXPECT_EQ(model.title(), QStringLiteral("Check Cuts — Winter Open"));
    EXPECT_EQ(model.body(model.problems()), CheckCutsModel::Body::rulesOff);
    EXPECT_FALSE(model.canAutoMark());

    CheckCutsModel gone(store, QUuid::createUuid());
    EXPECT_EQ(gone.title(), QStringLiteral("Check Cuts — "));
    EXPECT_EQ(gone.subtitle(), QStringLiteral("Off · Cut: Off"));
    EXPECT_EQ(CheckCutsModel::countText(qint64(gone.problems().size())), QStringLiteral("0 problems"));
    EXPECT_FALSE(gone.canAutoMark());

    // One tier with the values 1 and 1 gives "1+ cuts → 1 bonus" in the subtitle. The model was
    // built before this edit and has to pick it up by itself.
    edit([](Meet& m) {
        m.bonusRule = BonusEntryRule{};
        m.bonusRule->isOn = true;
        m.bonusRule->tiers = {BonusTier{QUuid::createUuid(), 1, 1}};
    });
    EXPECT_EQ(model.subtitle(), QStringLiteral("1+ cuts → 1 bonus · Cut: Event qualifying times"));
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.entries.clear(); }));
    EXPECT_EQ(model.body(model.problems()), CheckCutsModel::Body::noProblems);
    EXPECT_TRUE(model.canAutoMark());

    // Marking with nothing to change still adds one undo step and reports a count of 0, unlike the
    // bonus rule model, which has a separate sentence for that case.
    const qsizetype steps = store.undoStack().size();
    model.autoMarkAll();
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("0 entries changed."));
}

// A problem row stands for an athlete in an event, so acting on one row flags both of Ann's
// individual entries there and leaves her relay entry alone.
TEST_F(CheckCutsModelTest, MarkBonusSetsEveryIndividualEntryAndUndoBringsTheRowBack)
{
    edit([](Meet& m) {
        m.bonusRule = BonusEntryRule{};
        m.bonusRule->isOn = true;
    });
    CheckCutsModel model(store, meet.id);
    // The iterator found below points into this vector. It becomes invalid when problems is
    // assigned again after the flags are set, so it must not be used past that point.
    std::vector<BonusProblem> problems = model.problems();
    ASSERT_EQ(model.body(problems), CheckCutsModel::Body::table);
    const auto slower = std::find_if(problems.begin(), problems.end(),
        [](const BonusProblem& p) { return p.kind == BonusProblem::Kind::slowerNotBonus; });
    ASSERT_NE(slower, problems.end());
    EXPECT_EQ(CheckCutsModel::actionTitle(slower->kind), QStringLiteral("Mark bonus"));
    const qsizetype before = qsizetype(problems.size());

    model.setBonus(*slower, true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Bonus"));
    const auto& entries = store.db().entries;
    EXPECT_TRUE(entries[0].isBonus);
    EXPECT_TRUE(entries[1].isBonus);
    EXPECT_FALSE(entries[3].isBonus); // the relay entry
    EXPECT_LT(qsizetype(model.problems().size()), before);

    // Ann now uses two bonus swims with none allowed: she is over her limit.
    problems = model.problems();
    // A row over the limit concerns the athlete as a whole, hence the empty event key. It has no
    // action title, and setBonus() on it must do nothing, which the unchanged undo stack shows.
    const auto over = std::find_if(problems.begin(), problems.end(),
        [](const BonusProblem& p) { return p.kind == BonusProblem::Kind::overLimit; });
    ASSERT_NE(over, problems.end());
    EXPECT_TRUE(over->eventKey.isEmpty());
    EXPECT_TRUE(CheckCutsModel::statusIsOver(over->status));
    EXPECT_EQ(CheckCutsModel::actionTitle(over->kind), QString());
    const qsizetype steps = store.undoStack().size();
    model.setBonus(*over, false);
    EXPECT_EQ(store.undoStack().size(), steps);

    // The rule was put in through edit(), which records no undo step, so undoing takes back the
    // bonus flags but leaves the rule that produces the problem rows.
    store.undo();
    store.undo();
    EXPECT_EQ(qsizetype(model.problems().size()), before);
}

// The opposite case: Bo's 55 beats the cut of 60, yet the entry is flagged as bonus. The undo name
// follows the value passed, "Clear Bonus" for false and "Mark Bonus" for true.
TEST_F(CheckCutsModelTest, ClearBonusOnAQualifyingEntry)
{
    edit([](Meet& m) {
        m.bonusRule = BonusEntryRule{};
        m.bonusRule->isOn = true;
    });
    CheckCutsModel model(store, meet.id);
    const std::vector<BonusProblem> problems = model.problems();
    const auto qualifies = std::find_if(problems.begin(), problems.end(),
        [](const BonusProblem& p) { return p.kind == BonusProblem::Kind::bonusButQualifies; });
    ASSERT_NE(qualifies, problems.end());
    EXPECT_EQ(qualifies->athleteName.contains(QStringLiteral("Bo")), true);
    model.setBonus(*qualifies, false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Bonus"));
    EXPECT_FALSE(store.db().entries[2].isBonus);
    EXPECT_EQ(CheckCutsModel::countText(1), QStringLiteral("1 problem"));
}

// ----- lanes ------------------------------------------------------------------------------------

using LaneConfigModelTest = BonusFixture;

// Without a stored config the model answers from defaults and takes the lane count from the meet
// itself, here 8. Reading these values must not create a config, as hasConfig() confirms.
TEST_F(LaneConfigModelTest, UnsetMeetShowsMeetSeededWithItsLanes)
{
    LaneConfigModel model(store, meet.id);
    EXPECT_EQ(model.mode(), LaneAssignmentMode::meetSeeded);
    EXPECT_EQ(model.lanesLabel(), QStringLiteral("Lanes: 8"));
    EXPECT_EQ(model.entriesLabel(), QStringLiteral("Entries per event: no cap"));
    EXPECT_EQ(model.fillOrderText(), QStringLiteral("No auto-assign"));
    EXPECT_FALSE(model.hasConfig());
    EXPECT_FALSE(model.canReassign());
}

TEST_F(LaneConfigModelTest, ModeAndLaneEditsRecomputeEntriesPerEvent)
{
    LaneConfigModel model(store, meet.id);
    model.setMode(LaneAssignmentMode::odds);
    EXPECT_EQ(current().laneConfig, (LaneConfig{LaneAssignmentMode::odds, 8, 4}));
    EXPECT_EQ(model.fillOrderText(), QStringLiteral("5 → 3 → 7 → 1"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Lane Setup"));

    // With odd lanes, entries per event is half the lane count rounded down, but at least 1: 9
    // gives 4, 3 gives 1. A lane count of 0 is first raised to 1, whose half would be 0 and is
    // raised to 1 as well.
    const struct {
        qint64 lanes;
        LaneConfig expected;
    } steps[] = {
        {9, {LaneAssignmentMode::odds, 9, 4}},
        {4, {LaneAssignmentMode::odds, 4, 2}},
        {3, {LaneAssignmentMode::odds, 3, 1}},
        {0, {LaneAssignmentMode::odds, 1, 1}},
    };
    for (const auto& s : steps) {
        model.setLaneCount(s.lanes);
        EXPECT_EQ(current().laneConfig, s.expected) << s.lanes;
    }
    // The fill order works outwards from lane 5 and includes lane 9, so it lists five lanes
    // although entries per event is 4 for this count.
    model.setLaneCount(9);
    EXPECT_EQ(model.fillOrderText(), QStringLiteral("5 → 3 → 7 → 1 → 9"));

    // Meet seeding resets entries per event to 0, which means no cap. A number typed in this mode
    // survives a change of lanes, so 3 stays 3 with 6 lanes, and a negative one becomes 0.
    model.setMode(LaneAssignmentMode::meetSeeded);
    EXPECT_EQ(current().laneConfig->entriesPerEvent, 0);
    model.setEntriesPerEvent(3);
    model.setLaneCount(6);
    EXPECT_EQ(current().laneConfig, (LaneConfig{LaneAssignmentMode::meetSeeded, 6, 3}));
    model.setEntriesPerEvent(-2);
    EXPECT_EQ(current().laneConfig->entriesPerEvent, 0);

    // A single lane leaves no even lane to fill, so re-assigning is not offered. With 8 lanes the
    // even ones are 2, 4, 6 and 8, and entries per event is 4 again.
    model.setMode(LaneAssignmentMode::evens);
    model.setLaneCount(1);
    EXPECT_FALSE(model.canReassign());
    model.setLaneCount(8);
    EXPECT_EQ(current().laneConfig->entriesPerEvent, 4);
    EXPECT_TRUE(model.canReassign());

    // Five steps up from 8 would reach 13; stepping stops at 12.
    model.stepLanes(true);
    model.stepLanes(true);
    model.stepLanes(true);
    model.stepLanes(true);
    model.stepLanes(true);
    EXPECT_EQ(model.laneCount(), 12);
}

// Clearing removes the config entirely instead of resetting its fields, and undo restores the same
// mode, lanes and entries per event.
TEST_F(LaneConfigModelTest, ClearAndUndo)
{
    LaneConfigModel model(store, meet.id);
    model.setMode(LaneAssignmentMode::odds);
    model.clear();
    EXPECT_FALSE(current().laneConfig);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Lane Setup"));
    store.undo();
    EXPECT_EQ(current().laneConfig, (LaneConfig{LaneAssignmentMode::odds, 8, 4}));
}

TEST_F(LaneConfigModelTest, ReassignWritesLanesAndReportsCount)
{
    LaneConfigModel model(store, meet.id);
    EXPECT_EQ(model.confirmMessage(), QStringLiteral("Re-assign heats & lanes?"));
    EXPECT_EQ(model.confirmText(),
        QStringLiteral("Every entry in Winter Open gets a new heat and lane from the fill order, in the order "
                       "the entries were made. Typed heats and lanes are replaced."));
    // A mode with a fill order has to be set first, since meet seeding assigns nothing. The first
    // entry made takes the first lane in that order, 5, and a second run computes the same places
    // and so changes nothing.
    model.setMode(LaneAssignmentMode::odds);
    model.reassign();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Re-assign Lanes"));
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Heats & lanes assigned"));
    EXPECT_NE(store.lastMessage()->detail, QStringLiteral("0 entries changed."));
    EXPECT_EQ(store.db().entries[0].lane, 5);
    model.reassign();
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("0 entries changed."));

    // Meet seeding clears every place.
    model.setMode(LaneAssignmentMode::meetSeeded);
    EXPECT_EQ(store.db().entries[0].lane, 5);
}

// The meet tools that rewrite many entries and then post a count: run while
// another database opens, each leaves the store's refusal as the message
// and the database unchanged, although the same action on an idle store
// changes entries (see the tests above).
TEST_F(BonusFixture, MeetToolsRefusedWhileAnotherDatabaseOpensPostNoCount)
{
    LaneConfigModel lanes(store, meet.id);
    BonusRuleModel bonus(store, meet.id);
    CheckCutsModel cuts(store, meet.id);
    // The prepare step runs on the idle store and gives the action something to change; without
    // that, an unchanged database would prove nothing about the refusal.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> action;
    };
    const auto ruleOn = [&] { bonus.setOn(true); };
    const std::vector<Case> cases{
        {"lane setup: re-assign", [&] { lanes.setMode(LaneAssignmentMode::odds); }, [&] { lanes.reassign(); }},
        {"bonus rule: mark automatically", ruleOn, [&] { bonus.markAutomatically(); }},
        {"check cuts: mark all", ruleOn, [&] { cuts.autoMarkAll(); }},
    };
    // The cases share one store, so the last depends on the one before it being refused: had that
    // marking gone through, the flags would already be right and marking again would have nothing
    // to change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const test::ActionWhileOpening seen = test::runWhileOpeningAnotherDatabase(store, c.action);
        EXPECT_TRUE(seen.ranWhileOpening);
        EXPECT_TRUE(seen.changedNothing());
        EXPECT_TRUE(seen.refusalShown());
    }
}

} // namespace
} // namespace qvl
