/*
 * Checks the edit layer behind the entries grid: what a click on a cell decides, the cell menus,
 * the flag edits, the custom time prompt and the preparation of a new entry. Tests that go through
 * the store change f.db first, call load(), then drive EntriesGridActions and read the result from
 * the store's entries, undo name or message. Two scripted parts replace the user: a presenter that
 * records warnings, and a prompt callback that records its texts and returns the member answer.
 * prepareNewEntry and applyEntryTime are tested on plain databases, without the store.
 */
#include "grid_fixture.h"

#include "app/scripted_presenter.h"
#include "model/database_index.h"
#include "views/entries/grid/entries_grid_actions.h"

#include <gtest/gtest.h>

namespace qvl {
namespace entries_grid_actions_test {

using test::GridFixture;

// Each test gets a new instance, so fixture data, store, recorded prompts and answer start afresh.
// The standard user defaults aren't a member, so SetUp and TearDown set and remove the value by
// hand.
class EntriesGridActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ownedStore.setPresenter(&presenter);
        // The expected texts, such as the initial 1:05.32, are written with a decimal point, so
        // the setting is pinned before any action runs.
        UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    }
    void TearDown() override
    {
        // presenter is declared after ownedStore and so is destroyed first; detaching it here
        // keeps the store from pointing to a dead object in between.
        ownedStore.setPresenter(nullptr);
        UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
    }
    void load() { test::loadGrid(store, f.db); }
    EntriesGridActions actions()
    {
        // Records the three texts and returns whatever answer holds at that moment, so a test sets
        // answer before the call. The callback captures this, so the returned object must not
        // outlive the fixture.
        EntriesGridActions a(store, [this](const QString& message, const QString& info, const QString& initial) {
            prompts.push_back({message, info, initial});
            return answer;
        });
        a.setTeamID(f.abc.id);
        return a;
    }
    // The grid's row of the athlete, built from the store's database.
    EntriesGridRowData row(const Athlete& athlete, bool swimUp = false)
    {
        // Rows are rebuilt from the store on each call, so after an edit or undo a test calls
        // row() again instead of reusing a cell that describes the old state.
        EntriesGridSettings settings;
        settings.teamID = f.abc.id;
        settings.swimUp = swimUp;
        settings.onlyEligible = false;
        for (EntriesGridRowData& r : gridRows(meet(), columns(), settings, store.db(), store.index())) {
            if (r.athlete.id == athlete.id)
                return r;
        }
        // Reports a failure without leaving the function, since the ASSERT macros can't be used
        // where a value is returned.
        ADD_FAILURE() << "no row";
        return {};
    }
    // Looked up by ID in the store's index, so it needs load() first and gives the meet as the
    // store has it now, not the fixture's copy.
    const Meet& meet() { return *store.index().meet(f.meet.id); }
    // This order fixes the cell positions used in the tests: cells[0] is girls100, cells[1] boys50
    // and cells[2] mixedIM.
    std::vector<MeetEvent> columns() { return {f.girls100, f.boys50, f.mixedIM}; }
    // Null means the entry is gone. The pointer leads into the store's list, which an edit or undo
    // can change, so it is fetched anew after each step.
    const MeetEntry* stored(const QUuid& id)
    {
        for (const MeetEntry& e : store.db().entries) {
            if (e.id == id)
                return &e;
        }
        return nullptr;
    }
    qsizetype entryCount() { return store.db().entries.size(); }

    struct Prompt {
        QString message, info, initial;
    };
    GridFixture f = test::makeGridFixture();
    qvl::test::OwnedStore ownedStore;
    // Taken from ownedStore while the fixture is being constructed, so ownedStore must stay
    // declared above it.
    qvl::StoreFace& store = ownedStore.face();
    test::ScriptedPresenter presenter;
    std::vector<Prompt> prompts;
    // Three states matter: no value is a cancelled prompt, an empty string is a confirmed blank,
    // and other text is what the user typed.
    std::optional<QString> answer;
};

// The steps share one store and depend on each other. Undo brings back the entry that the second
// step removed, and the warnings add up in the presenter, which is why the later checks read index
// 0 and then index 1.
TEST_F(EntriesGridActionsTest, ClickDecidesInOrder)
{
    // Both rules are needed for the refusals below: with NT entries not allowed, Ann's missing IM
    // time stops her, and with the cuts enforced, Bea's slow 100 does.
    f.dbMeet().eligibility.allowNoTimes = false;
    f.dbMeet().eligibility.enforceQualifyingTimes = true;
    MeetEntry bea = f.entry(f.mixedIM, f.bea.id, f.abc.id);
    f.db.entries = {bea};
    load();
    EntriesGridActions a = actions();

    // The modifier opens the prompt whatever the cell holds.
    EXPECT_EQ(a.cellTapped(row(f.bea).cells[2], row(f.bea), f.mixedIM, meet(), true), GridClickOutcome::prompted);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(entryCount(), 1);

    // Entered: removed at once, undone exactly.
    EXPECT_EQ(a.cellTapped(row(f.bea).cells[2], row(f.bea), f.mixedIM, meet()), GridClickOutcome::removed);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Entry"));
    EXPECT_EQ(entryCount(), 0);
    store.undo();
    // Searching by the old ID shows that undo restores the same entry and not a similar new one.
    ASSERT_TRUE(stored(bea.id));

    // Not eligible: an information message, no change, no alert.
    EXPECT_EQ(a.cellTapped(row(f.ann).cells[1], row(f.ann), f.boys50, meet()), GridClickOutcome::notEligible);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Not eligible"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Lee, Ann isn't eligible for 50 Freestyle (gender or age). "
                                                          "Turn on Swim up to allow younger athletes."));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_TRUE(presenter.warnings.isEmpty());

    // Below an enforced cut.
    EXPECT_EQ(a.cellTapped(row(f.bea).cells[0], row(f.bea), f.girls100, meet()), GridClickOutcome::belowCut);
    EXPECT_EQ(presenter.warnings.value(0), QStringLiteral("Doesn't meet the qualifying time"));
    EXPECT_EQ(presenter.warningDetails.value(0),
              QStringLiteral("Moss, Bea hasn't met the cut for this event. Turn off \"Enforce qualifying times\" on "
                             "the meet's Eligibility tab, or Shift-click to enter with a custom time."));

    // No time, no NT entries.
    EXPECT_EQ(a.cellTapped(row(f.ann).cells[2], row(f.ann), f.mixedIM, meet()), GridClickOutcome::noTime);
    EXPECT_EQ(presenter.warnings.value(1), QStringLiteral("No time"));
    EXPECT_EQ(presenter.warningDetails.value(1),
              QStringLiteral("Lee, Ann has no time for this event and the meet doesn't allow NT entries. Shift-click "
                             "to enter with a custom time."));
    EXPECT_EQ(entryCount(), 1);

    // A time: entered for the page's team (Eve's first team is RAYS).
    EXPECT_EQ(a.cellTapped(row(f.ann).cells[0], row(f.ann), f.girls100, meet()), GridClickOutcome::added);
    // The click passes under the same strict rules because Ann's 1:05.32 is faster than the 70.00
    // cut.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
    const MeetEntry& added = store.db().entries.last();
    EXPECT_EQ(added.athleteID, f.ann.id);
    EXPECT_EQ(added.eventID, f.girls100.id);
    EXPECT_EQ(added.teamID, f.abc.id);
    EXPECT_EQ(added.relayLetter, QStringLiteral("A"));
    EXPECT_FALSE(added.customTime);
    EXPECT_FALSE(added.isBonus);
    // Heat 0 means that no place was assigned: the fixture's meet has no lane setup.
    EXPECT_EQ(added.heat, 0);
}

// Eve's own first team is RAYS while the page shows ABC, so the two calls give different teams and
// reveal which source was used.
TEST_F(EntriesGridActionsTest, NewEntryTakesThePageTeamElseTheAthletes)
{
    load();
    EntriesGridActions a = actions();
    EXPECT_EQ(a.newEntry(f.eve, f.girls100, meet()).teamID, f.abc.id);
    a.setTeamID(std::nullopt);
    EXPECT_EQ(a.newEntry(f.eve, f.girls100, meet()).teamID, f.rays.id);
}

TEST_F(EntriesGridActionsTest, Menus)
{
    // One entry has a custom time and the bonus flag, the other has neither. The first gets all
    // six items, with the bonus title turned to clearing; the second shows which item drops out.
    MeetEntry custom = f.entry(f.girls100, f.ann.id, f.abc.id);
    custom.customTime = 66.0;
    custom.isBonus = true;
    MeetEntry plain = f.entry(f.mixedIM, f.ann.id, f.abc.id);
    f.db.entries = {custom, plain};
    load();
    EntriesGridActions a = actions();
    const EntriesGridRowData ann = row(f.ann);
    // Whole vectors are compared, so order, titles and flags all count. The first flag after the
    // action says whether the item is enabled; it is false for the greyed Enter below.
    const std::vector<GridMenuItem> enteredMenu{
        {QStringLiteral("Mark Exhibition"), GridMenuAction::toggleExhibition},
        {QStringLiteral("Clear Bonus"), GridMenuAction::toggleBonus},
        {QStringLiteral("Mark Alternate"), GridMenuAction::toggleAlternate},
        {QStringLiteral("Set Custom Time\u2026"), GridMenuAction::setCustomTime, true, false, true},
        {QStringLiteral("Use Best Time"), GridMenuAction::useBestTime},
        {QStringLiteral("Remove Entry"), GridMenuAction::remove, true, true, true},
    };
    EXPECT_EQ(a.cellMenu(ann.cells[0]), enteredMenu);
    // No custom time: no "Use Best Time".
    const auto plainMenu = a.cellMenu(ann.cells[2]);
    EXPECT_EQ(plainMenu.size(), 5u);
    EXPECT_TRUE(std::none_of(plainMenu.cbegin(), plainMenu.cend(),
                             [](const GridMenuItem& i) { return i.action == GridMenuAction::useBestTime; }));
    // Not entered, not eligible: "Enter" greyed, the custom time offered.
    const std::vector<GridMenuItem> unentered{
        {QStringLiteral("Enter"), GridMenuAction::enter, false},
        {QStringLiteral("Enter with Custom Time\u2026"), GridMenuAction::enterWithCustomTime},
    };
    EXPECT_EQ(a.cellMenu(ann.cells[1]), unentered);
    // An entry removed meanwhile: the menu falls back to the "Enter" form.
    EntriesGridCell gone = ann.cells[2];
    // The copied cell still looks entered, but its ID matches nothing in the store. cellMenu has
    // to look the entry up rather than rely on the cell, or it would offer flags for an entry that
    // is gone.
    gone.entryID = QUuid::createUuid();
    EXPECT_EQ(a.cellMenu(gone).front().title, QStringLiteral("Enter"));
}

TEST_F(EntriesGridActionsTest, EachEditIsOneNamedStepUndoneExactly)
{
    MeetEntry entry = f.entry(f.girls100, f.ann.id, f.abc.id);
    entry.customTime = 66.0;
    entry.customCourse = Course::scy;
    f.db.entries = {entry};
    load();
    EntriesGridActions a = actions();
    // Copied after loading, so the comparison after each undo covers the whole entry and not just
    // the field that was edited.
    const TeamDatabase before = store.db();
    struct Step {
        const char* name;
        std::function<void()> run;
        std::function<bool(const MeetEntry&)> changed;
    };
    const Step steps[] = {
        {"Toggle Exhibition", [&] { a.toggleExhibition(entry.id); }, [](const MeetEntry& e) { return e.isExhibition; }},
        {"Toggle Bonus", [&] { a.toggleBonus(entry.id); }, [](const MeetEntry& e) { return e.isBonus; }},
        {"Toggle Alternate", [&] { a.toggleAlternate(entry.id); }, [](const MeetEntry& e) { return e.isAlternate; }},
        {"Clear Custom Time", [&] { a.clearCustomTime(entry.id); },
         [](const MeetEntry& e) { return !e.customTime && !e.customCourse; }},
    };
    // Each step is undone before the next, so every edit starts from the same entry. The flags
    // start false, so a single toggle has to leave them true.
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(store.undoActionName(), QString::fromUtf8(step.name));
        ASSERT_TRUE(stored(entry.id));
        EXPECT_TRUE(step.changed(*stored(entry.id))) << step.name;
        store.undo();
        EXPECT_EQ(store.db().entries.at(0), before.entries.at(0)) << step.name;
    }
    // An ID that no longer exists changes nothing.
    TeamDatabase db = store.db();
    // Runs on a local copy of the database with a random ID, which tests the lookup alone, without
    // an undo step.
    EntriesGridActions::updateEntry(QUuid::createUuid(), db, [](MeetEntry& e) { e.isBonus = true; });
    EXPECT_EQ(db.entries.at(0), before.entries.at(0));
}

// One scenario on one store, so the order of the blocks matters. Ann's entry takes the valid
// times, Bea's the refused texts, the course letter and the blank, and Cal's cell, which has no
// entry, shows creation.
TEST_F(EntriesGridActionsTest, CustomTimePrompt)
{
    MeetEntry withCustom = f.entry(f.girls100, f.bea.id, f.abc.id);
    withCustom.customTime = 71.5;
    withCustom.customCourse = Course::scy;
    MeetEntry withoutCustom = f.entry(f.girls100, f.ann.id, f.abc.id);
    f.db.entries = {withCustom, withoutCustom};
    load();
    EntriesGridActions a = actions();

    // The texts; the initial text is the custom time, else the seed time.
    answer.reset();
    // Without an answer the call returns false, yet the texts have been recorded for the checks
    // below.
    EXPECT_FALSE(a.promptCustomTime(row(f.ann).cells[0], row(f.ann), f.girls100, meet()));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].message, QStringLiteral("Custom entry time"));
    EXPECT_EQ(prompts[0].info,
              QStringLiteral("Lee, Ann \u2014 #12 100 Freestyle (SCY). Leave blank to use the best time."));
    EXPECT_EQ(prompts[0].initial, QStringLiteral("1:05.32"));
    // 71.5 seconds is one minute and 11.5, padded to 1:11.50; the second argument turns the point
    // into a comma. Eve has neither a custom nor a seed time, so her text is empty.
    EXPECT_EQ(a.promptInitialText(row(f.bea).cells[0], false), QStringLiteral("1:11.50"));
    EXPECT_EQ(a.promptInitialText(row(f.bea).cells[0], true), QStringLiteral("1:11,50"));
    EXPECT_EQ(a.promptInitialText(row(f.eve).cells[0], false), QString());

    // Typed times are rounded to hundredths, halves away from zero; a comma
    // reads as a point.
    struct Typed {
        const char* text;
        double stored;
    };
    // 65.456 goes up to 65.46. 65.125 is exact in binary, 6512.5 hundredths, so it tests the half
    // rule: away from zero gives 65.13, where rounding to even would give 65.12. 1:04,5 is 60 +
    // 4.5 = 64.5 seconds.
    for (const Typed& t : {Typed{"65.456", 65.46}, Typed{"65.125", 65.13}, Typed{"1:04,5", 64.5}}) {
        answer = QString::fromUtf8(t.text);
        EXPECT_TRUE(a.promptCustomTime(row(f.ann).cells[0], row(f.ann), f.girls100, meet()));
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Entry Time"));
        ASSERT_TRUE(stored(withoutCustom.id));
        EXPECT_EQ(stored(withoutCustom.id)->customTime, t.stored) << t.text;
        EXPECT_EQ(stored(withoutCustom.id)->customCourse, Course::scy);
    }

    // A typo is refused and changes nothing; it is not taken for a blank.
    answer = QStringLiteral("1:o5.3");
    EXPECT_FALSE(a.promptCustomTime(row(f.bea).cells[0], row(f.bea), f.girls100, meet()));
    // Reading index 0 also shows that the cancelled prompt and the three valid times raised no
    // warning.
    EXPECT_EQ(presenter.warnings.value(0), QStringLiteral("Not a time"));
    EXPECT_EQ(presenter.warningDetails.value(0),
              QStringLiteral("\"1:o5.3\" isn't a time. Type a time such as 1:05.32, or leave it blank to use the best "
                             "time."));
    EXPECT_EQ(stored(withCustom.id)->customTime, 71.5);
    // A trailing letter is a typo too, and so are letters alone; only a
    // course letter after a complete time is taken, and names the seed's
    // course.
    for (const char* typo : {"1:05.3x", "1:1x", "abc", "1:05Y"}) {
        SCOPED_TRACE(typo);
        answer = QString::fromUtf8(typo);
        EXPECT_FALSE(a.promptCustomTime(row(f.bea).cells[0], row(f.bea), f.girls100, meet()));
        EXPECT_EQ(stored(withCustom.id)->customTime, 71.5);
        EXPECT_EQ(stored(withCustom.id)->customCourse, Course::scy);
    }
    // 60 + 18.40 gives 78.4 seconds, and the L changes the course from yards to long course
    // together with the time.
    answer = QStringLiteral("1:18.40L");
    EXPECT_TRUE(a.promptCustomTime(row(f.bea).cells[0], row(f.bea), f.girls100, meet()));
    EXPECT_EQ(stored(withCustom.id)->customTime, 78.4);
    EXPECT_EQ(stored(withCustom.id)->customCourse, Course::lcm);

    // Blank clears an entry's custom time and keeps the entry.
    answer = QString();
    // The answer now holds an empty string, unlike the reset one at the start, so this is a
    // confirmed blank: the call returns true and edits the entry.
    EXPECT_TRUE(a.promptCustomTime(row(f.bea).cells[0], row(f.bea), f.girls100, meet()));
    ASSERT_TRUE(stored(withCustom.id));
    EXPECT_FALSE(stored(withCustom.id)->customTime);
    EXPECT_FALSE(stored(withCustom.id)->customCourse);

    // Blank on a cell without an entry creates none; a time creates one,
    // bypassing eligibility.
    const qsizetype count = entryCount();
    // The answer is still blank. The prompt counts as confirmed, but there is neither a custom
    // time to clear nor a new one to store.
    EXPECT_TRUE(a.promptCustomTime(row(f.cal).cells[0], row(f.cal), f.girls100, meet()));
    EXPECT_EQ(entryCount(), count);
    answer = QStringLiteral("1:01.00");
    EXPECT_TRUE(a.promptCustomTime(row(f.cal).cells[0], row(f.cal), f.girls100, meet()));
    ASSERT_EQ(entryCount(), count + 1);
    EXPECT_EQ(store.db().entries.last().athleteID, f.cal.id);
    EXPECT_EQ(store.db().entries.last().customTime, 61.0);
}

TEST_F(EntriesGridActionsTest, EmptyCourseModeMeansYards)
{
    f.dbMeet().courseMode = MeetCourseMode{QString()};
    load();
    EntriesGridActions a = actions();
    EXPECT_TRUE(EntriesGridActions::promptInformativeText(f.ann, f.girls100, meet()).contains(QStringLiteral("(SCY)")));
    answer = QStringLiteral("1:00.00");
    EXPECT_TRUE(a.promptCustomTime(row(f.eve).cells[0], row(f.eve), f.girls100, meet()));
    // Eve has no best time whose course could be used, and the typed time carries no course
    // letter, so the yards must come from the meet.
    EXPECT_EQ(store.db().entries.last().customCourse, Course::scy);
}

TEST_F(EntriesGridActionsTest, BonusMarkingAndLanes)
{
    // The bonus cut is the event's own qualifying time (70.00 yards).
    struct Case {
        const char* what;
        std::function<void(GridFixture&)> setUp;
        const Athlete* athlete;
        const MeetEvent* event;
        std::optional<double> customTime;
        bool bonus;
    };
    // The cases point at athletes and events inside base, so it has to stay alive and unchanged;
    // each case edits a copy.
    GridFixture base = test::makeGridFixture();
    // The flag depends on whether the deciding time is slower than 70.00: Ann's 65.32 isn't, her
    // custom 75.00 is, and Bea's custom 60.00 isn't. Fay's long-course 90.00 is converted to yards
    // before it is compared.
    const Case cases[] = {
        {"no rule", [](GridFixture& g) { g.dbMeet().bonusRule.reset(); }, &base.bea, &base.girls100, {}, false},
        {"rule off", [](GridFixture& g) { g.dbMeet().bonusRule->isOn = false; }, &base.bea, &base.girls100, {}, false},
        {"missing the cut", [](GridFixture&) {}, &base.bea, &base.girls100, {}, true},
        {"making the cut", [](GridFixture&) {}, &base.ann, &base.girls100, {}, false},
        {"no time: cannot compare", [](GridFixture&) {}, &base.eve, &base.girls100, {}, false},
        {"relay", [](GridFixture&) {}, &base.bea, &base.girlsRelay, {}, false},
        {"diving",
         [](GridFixture& g) {
             g.dbMeet().events[0].stroke = Stroke::diving;
         },
         &base.bea, &base.girls100, {}, false},
        {"a long-course best converted, missing the cut",
         [](GridFixture& g) { g.swim(g.fay, Stroke::free, 100, 90.0, Course::lcm); }, &base.fay, &base.girls100, {},
         true},
        {"the custom time decides (fast)", [](GridFixture&) {}, &base.bea, &base.girls100, 60.0, false},
        {"the custom time decides (slow)", [](GridFixture&) {}, &base.ann, &base.girls100, 75.0, true},
    };
    for (const Case& c : cases) {
        GridFixture g = base;
        BonusEntryRule rule;
        rule.isOn = true;
        g.dbMeet().bonusRule = rule;
        // Has to run after the rule is switched on: the first two cases remove it or turn it off,
        // and the assignment above would overwrite that.
        c.setUp(g);
        // Built after setUp, because the conversion case adds a swim that has to be found as Fay's
        // best.
        const DatabaseIndex index(g.db);
        MeetEntry entry = g.entry(*c.event, c.athlete->id, g.abc.id);
        entry.customTime = c.customTime;
        // A copy, because c.event points into base while setUp changed the stroke in g's meet. The
        // diving case needs the same stroke in the event that is passed separately.
        MeetEvent event = *c.event;
        if (QString::fromUtf8(c.what) == QStringLiteral("diving"))
            event.stroke = Stroke::diving;
        EntriesGridActions::prepareNewEntry(entry, event, *c.athlete, g.db.meets[1], g.db, index);
        EXPECT_EQ(entry.isBonus, c.bonus) << c.what;
        // Never cleared.
        entry.isBonus = true;
        // The second run starts with the flag set. Even where no bonus is earned, as with the rule
        // off, an existing mark survives.
        EntriesGridActions::prepareNewEntry(entry, event, *c.athlete, g.db.meets[1], g.db, index);
        EXPECT_TRUE(entry.isBonus) << c.what;
    }

    // A lane setup gives the entry the next free place; none leaves it.
    GridFixture g = base;
    LaneConfig lanes;
    lanes.mode = LaneAssignmentMode::odds;
    lanes.laneCount = 6;
    g.dbMeet().laneConfig = lanes;
    MeetEntry taken = g.entry(g.girls100, g.bea.id, g.abc.id);
    taken.heat = 1;
    taken.lane = 3;
    g.db.entries = {taken};
    // The next place depends on the entries already there, so the index is built after Bea's heat
    // 1, lane 3 has been added.
    const DatabaseIndex index(g.db);
    MeetEntry entry = g.entry(g.girls100, g.ann.id, g.abc.id);
    EntriesGridActions::prepareNewEntry(entry, g.girls100, g.ann, g.db.meets[1], g.db, index);
    EXPECT_GE(entry.heat, 1);
    EXPECT_GE(entry.lane, 1);
    EXPECT_FALSE(entry.heat == 1 && entry.lane == 3);
    MeetEntry none = g.entry(g.girls100, g.ann.id, g.abc.id);
    // Passes base's meet, which has no lane setup, with g's database, whose meet has one. Heat and
    // lane stay 0, so the meet argument decides and not the database.
    EntriesGridActions::prepareNewEntry(none, g.girls100, g.ann, base.db.meets[1], g.db, index);
    EXPECT_EQ(none.heat, 0);
    EXPECT_EQ(none.lane, 0);
}

// Tests the edit on a plain TeamDatabase, without store or undo. A positive time sets, 0 stands
// for a blank, and the calls build on each other through the same db.
TEST_F(EntriesGridActionsTest, ApplyEntryTime)
{
    MeetEntry existing = f.entry(f.girls100, f.ann.id, f.abc.id);
    existing.customTime = 66.0;
    existing.customCourse = Course::lcm;
    existing.heat = 2;
    f.db.entries = {existing};
    const MeetEntry fresh = f.entry(f.girls100, f.bea.id, f.abc.id);
    Meet meet = f.db.meets[1];

    TeamDatabase db = f.db;
    EntriesGridActions::applyEntryTime(db, existing.id, meet, fresh, 64.0);
    EXPECT_EQ(db.entries.size(), 1);
    EXPECT_EQ(db.entries.at(0).customTime, 64.0);
    // The entry was marked long course before. The course is replaced together with the time, or
    // 64.0 would be read as a long-course time.
    EXPECT_EQ(db.entries.at(0).customCourse, Course::scy);
    EXPECT_EQ(db.entries.at(0).heat, 2) << "a custom time set on an entry leaves its other fields";
    EntriesGridActions::applyEntryTime(db, existing.id, meet, fresh, 0);
    EXPECT_FALSE(db.entries.at(0).customTime);
    EXPECT_FALSE(db.entries.at(0).customCourse);
    // Gone meanwhile: the new entry is added when there is a time.
    EntriesGridActions::applyEntryTime(db, QUuid::createUuid(), meet, fresh, 0);
    // There is no entry to change and no time to store, so fresh isn't added.
    EXPECT_EQ(db.entries.size(), 1);
    EntriesGridActions::applyEntryTime(db, QUuid::createUuid(), meet, fresh, 61.0);
    ASSERT_EQ(db.entries.size(), 2);
    EXPECT_EQ(db.entries.at(1).id, fresh.id);
}

} // namespace entries_grid_actions_test
} // namespace qvl
