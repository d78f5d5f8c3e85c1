// The setup form's model: the cards' titles and subtitles, the Season card's
// writes (read at write time, no undo step, the time of day kept), the level
// default, the steppers' ranges and a plan that is gone.

#include "views/training/season/season_setup_form_model.h"

#include "model/pluralized_count.h"
#include "common/test_store.h"

#include <gtest/gtest.h>

namespace qvl {
namespace season_setup_form_model_test {
namespace {

// Checks a form model that works on one plan, found in the store by its id. The fixture seeds a
// single plan, a test builds the form on that id, calls setters and compares what the store then
// holds. Expectations read the plan again through stored(), so they see the latest write and not
// an earlier copy. The week subtitle, the button and stepper titles and the plan edit helper are
// static and need no form. This function builds the local date-times, with a time of day where a
// test depends on it.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

class SeasonSetupFormModelTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    // Bound to the store declared above it: members are initialised in declaration order, so the
    // two must not be swapped.
    qvl::StoreFace& store = ownedStore.face();
    SeasonPlanRecord plan;

    void SetUp() override
    {
        plan.name = QStringLiteral("Fall");
        // The two times of day differ from each other and from midnight, so a date write that
        // reset or mixed them up would show.
        plan.setup.startDate = local(2026, 9, 1, 6, 30);
        plan.setup.endDate = local(2026, 12, 20, 18, 0);
        PlannedWeek week;
        week.days.push_back(PlannedDay());
        plan.weeks = {week};
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.seasonPlans = {plan}; }));
    }
    // Looks the plan up again at each call. The list must not be empty, which SetUp guarantees by
    // storing exactly one plan.
    const SeasonPlanRecord& stored() const { return store.db().seasonPlans.front(); }
};

TEST_F(SeasonSetupFormModelTest, SeasonSubtitleCountsWholeWeeksPlusOne)
{
    const struct {
        int days;
        // Whole weeks are the days divided by 7, rounded down, plus one: 112 / 7 + 1 = 17, while
        // 111 gives 15 + 1 = 16. An end before the start would give a count below one, so -20 days
        // has to stop at 1.
        int weeks;
    } cases[] = {{112, 17}, {111, 16}, {7, 2}, {6, 1}, {0, 1}, {-20, 1}};
    for (const auto& c : cases) {
        SeasonSetup setup;
        setup.startDate = local(2026, 3, 1);
        // addDays moves by calendar days. Where clocks go forward in spring, 112 days from 1 March
        // last an hour less than 112 times 24 hours, and counting elapsed hours would give 16
        // weeks instead of 17.
        setup.endDate = setup.startDate.addDays(c.days);
        EXPECT_EQ(SeasonSetupFormModel::weeksSubtitle(setup), pluralizedCount(c.weeks, QStringLiteral("week"))) << c.days;
    }
}

TEST_F(SeasonSetupFormModelTest, ShowsSevenCardsInOrder)
{
    SeasonSetupFormModel form(store, plan.id);
    QStringList titles;
    for (const auto& card : form.cards())
        titles << card.title;
    EXPECT_EQ(titles, QStringList({"Season", "Meets", "Two-a-days", "Days off", "Equipment blackouts",
                                   "Phase bounds", "Pool & groups"}));
    // 1 September to 20 December is 110 days: 110 / 7 is 15, plus one makes 16.
    EXPECT_EQ(form.cards()[0].subtitle, QStringLiteral("16 weeks"));
    EXPECT_EQ(form.cards()[2].subtitle,
              QStringLiteral("Days that run as AM + PM sessions (yardage split across both). Now: Off"));
}

TEST_F(SeasonSetupFormModelTest, FieldWritesStampTheRecordAsNamedSteps)
{
    SeasonSetupFormModel form(store, plan.id);
    const qsizetype steps = store.undoStack().size();
    const quint64 before = store.revision();
    // One write per key typed.
    for (const QString& typed : {QStringLiteral("S"), QStringLiteral("Sp"), QStringLiteral("Spr")})
        form.setName(typed);
    // The revision rises once per write, whatever the undo stack makes of the three keystrokes.
    EXPECT_EQ(store.revision(), before + 3);
    EXPECT_EQ(stored().name, QStringLiteral("Spr"));
    form.setTeamID(QUuid::createUuid());
    form.setTeamID(std::nullopt);
    EXPECT_FALSE(stored().teamID);
    form.setPracticeDays({DayOfWeek::tuesday});
    EXPECT_EQ(stored().setup.practiceDays, std::set<DayOfWeek>{DayOfWeek::tuesday});
    // The setter takes a negative number as it is, unlike the minute steppers, which clamp. The
    // odd value also shows below that choosing a level does not put in that level's default yards.
    form.setPeakWeeklyYards(-5);
    EXPECT_EQ(stored().setup.peakWeeklyYards, -5);
    form.setLevel(TrainingLevel::masters);
    // Changing the level changes nothing else.
    EXPECT_EQ(stored().setup.peakWeeklyYards, -5);
    EXPECT_EQ(stored().weeks, plan.weeks);
    // The name typed key by key is one step; each other field one more (the
    // team set and cleared two).
    EXPECT_GT(store.undoStack().size(), steps);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Season Setup"));
    // Not strictly greater, because two clock readings taken close together can be equal.
    EXPECT_GE(stored().updatedAt, plan.updatedAt);
}

TEST_F(SeasonSetupFormModelTest, DatePickersMoveTheDayAndKeepTheTimeOfDay)
{
    SeasonSetupFormModel form(store, plan.id);
    form.setStartDay(QDate(2026, 8, 15));
    form.setEndDay(QDate(2026, 8, 1)); // before the start: accepted
    // Only the day moved: 6:30 and 18:00 are still the times seeded in SetUp.
    EXPECT_EQ(stored().setup.startDate, local(2026, 8, 15, 6, 30));
    EXPECT_EQ(stored().setup.endDate, local(2026, 8, 1, 18, 0));
}

TEST_F(SeasonSetupFormModelTest, WritesKeepWeeksStoredAfterTheFormWasDrawn)
{
    SeasonSetupFormModel form(store, plan.id);
    const SeasonPlanRecord drawn = form.plan();
    // Three weeks against the one that was seeded, so the stored list tells which version
    // survived.
    std::vector<PlannedWeek> rebuilt(3);
    ASSERT_TRUE(store.mutate("Build Season Plan", [&](TeamDatabase& db) { db.seasonPlans.front().weeks = rebuilt; }));
    // The name comes from the record drawn before the rebuild. If the setter wrote that whole
    // record back, the three new weeks would fall back to the old single one.
    form.setName(drawn.name + QStringLiteral("!"));
    EXPECT_EQ(stored().weeks, rebuilt);
}

TEST_F(SeasonSetupFormModelTest, LevelDefaultButtonUsesTheDrawnLevel)
{
    EXPECT_EQ(SeasonSetupFormModel::levelDefaultTitle(TrainingLevel::masters), QStringLiteral("Use level default (22000)"));
    EXPECT_EQ(SeasonSetupFormModel::levelDefaultTitle(TrainingLevel::college), QStringLiteral("Use level default (55000)"));
    SeasonSetupFormModel form(store, plan.id);
    // The level is an argument, and the plan's own level is not set in this test. The yards
    // written must match the number in the button title for masters, 22000.
    form.useLevelDefault(TrainingLevel::masters);
    EXPECT_EQ(stored().setup.peakWeeklyYards, 22000);
}

TEST_F(SeasonSetupFormModelTest, SteppersStayInTheirRanges)
{
    SeasonSetupFormModel form(store, plan.id);
    const struct {
        qint64 asked;
        qint64 practice;
        qint64 instruction;
    } cases[] = {{245, 240, 10}, {25, 30, 10}, {-1, 30, 0}, {95, 95, 10}, {5, 30, 5}};
    for (const auto& c : cases) {
        form.setDefaultPracticeMinutes(c.asked);
        form.setInstructionMinutes(c.asked);
        EXPECT_EQ(stored().setup.defaultPracticeMinutes, c.practice) << c.asked;
        EXPECT_EQ(stored().setup.defaultInstructionalTimeMinutes, c.instruction) << c.asked;
    }
    EXPECT_EQ(SeasonSetupFormModel::practiceStepperTitle(90), QStringLiteral("Default practice: 90 min"));
    EXPECT_EQ(SeasonSetupFormModel::instructionStepperTitle(2), QStringLiteral("Instruction between sets: 2 min"));
}

TEST_F(SeasonSetupFormModelTest, AGonePlanShowsDefaultsAndDropsWrites)
{
    // A random id matches no stored plan, so reads fall back to a default record and writes find
    // nothing to change.
    SeasonSetupFormModel form(store, QUuid::createUuid());
    const SeasonPlanRecord shown = form.plan();
    EXPECT_TRUE(shown.name.isEmpty());
    EXPECT_FALSE(shown.teamID);
    EXPECT_EQ(shown.setup.peakWeeklyYards, 55000);
    EXPECT_NE(form.plan().id, shown.id); // made anew at every read
    const TeamDatabase before = store.db();
    const quint64 revision = store.revision();
    form.setName(QStringLiteral("x"));
    form.setPeakWeeklyYards(1);
    form.useLevelDefault(TrainingLevel::masters);
    // A dropped write must not even raise the revision, so nothing that follows the revision sees
    // a change.
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.db().seasonPlans, before.seasonPlans);
}

TEST_F(SeasonSetupFormModelTest, EditPlanChangesOnlyTheNamedPlan)
{
    SeasonPlanRecord other;
    ASSERT_TRUE(store.mutate("Add", [&](TeamDatabase& db) { db.seasonPlans.push_back(other); }));
    // editPlan works on the database handed to it and opens no step itself, so both calls share
    // the step named by the outer mutate. The second id matches no plan, and its edit is skipped.
    ASSERT_TRUE(store.mutate("Add Meet", [&](TeamDatabase& db) {
        SeasonSetupFormModel::editPlan(db, other.id, [](SeasonPlanRecord& p) { p.setup.meets.push_back({}); });
        SeasonSetupFormModel::editPlan(db, QUuid::createUuid(), [](SeasonPlanRecord& p) { p.name = "never"; });
    }));
    EXPECT_EQ(store.db().seasonPlans[1].setup.meets.size(), size_t(1));
    EXPECT_TRUE(store.db().seasonPlans[0].setup.meets.empty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Meet"));
}

} // namespace
} // namespace season_setup_form_model_test
} // namespace qvl
