// The season planner page's model: the plan list and its rows, New with the
// level and pool defaults, Rename, Duplicate and Delete with their questions
// and undo steps, the checks before a build, a build that lands while the
// form is edited, after its plan was deleted or after the page was closed,
// and printing.

#include "views/training/season/season_plan_build_runner.h"
#include "views/training/season/season_planner_model.h"

#include "common/gui_test_support.h"
#include "reports/output/html_report.h"
#include "common/test_store.h"
#include "views/training/season/season_setup_form_model.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace qvl {
namespace season_planner_model_test {
namespace {

// Midnight in local time, the form in which these tests give their season dates.
QDateTime local(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

// The season ends 112 days, or 16 weeks, after its start. The dates text in the rows test relies
// on this: March 1 gives June 21. The plan has no weeks, so it counts as not built.
SeasonPlanRecord planStarting(const QString& name, const QDateTime& start)
{
    SeasonPlanRecord p;
    p.name = name;
    p.setup.startDate = start;
    p.setup.endDate = start.addDays(112);
    return p;
}

// Each day has a practice, so the week's yards are simply yardsPerDay times days: weekOf(2000, 6)
// holds 12000. Week number, dates and zones stay at their defaults.
PlannedWeek weekOf(qint64 yardsPerDay, int days)
{
    PlannedWeek w;
    for (int i = 0; i < days; ++i) {
        PlannedDay d;
        Practice p;
        p.totalYards = yardsPerDay;
        d.practice = p;
        w.days.push_back(d);
    }
    return w;
}

// A builder the test lets go: it returns `weeks` once released.
struct Latch {
    // Starts with no permits, so each build blocks until the test releases one. One release lets
    // exactly one waiting build go on.
    QSemaphore gate;
    // Atomic because the builder runs off the test's thread while the test reads the count.
    std::atomic<int> calls{0};
    // Returned unchanged by each build, so a test can compare a stored plan's weeks with this
    // field to see that the result landed.
    std::vector<PlannedWeek> weeks{weekOf(1000, 2)};
    // The function keeps a pointer to this Latch, which must therefore outlive every build that
    // uses it.
    SeasonPlanBuildRunner::Builder builder()
    {
        return [this](const SeasonSetup& setup, const std::vector<MainSetTemplate>&) {
            // Counted before the wait, so a build that has started is seen even while the gate
            // still holds it.
            ++calls;
            gate.acquire();
            SeasonPlan plan;
            // Hands back the setup as it was when the build began. The typing test depends on
            // this: if a landing wrote the whole plan and not just the weeks, the older setup
            // would overwrite the edits.
            plan.setup = setup;
            plan.weeks = weeks;
            return plan;
        };
    }
};

// Stands in for the user at both kinds of dialog. Each question is logged as message, detail and a
// third text, which is the button label for a confirmation and the initial text for a prompt. By
// default a confirmation is accepted and a prompt is cancelled, since an empty optional means
// cancel.
struct Answers {
    std::vector<QStringList> asked;
    bool confirm = true;
    std::optional<QString> prompt;
};

class SeasonPlannerModelTest : public ::testing::Test {
protected:
    // Member order matters, as members are destroyed in reverse: the model goes first, then the
    // runner, then the latch its builder points to, and the store last.
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    Latch latch;
    SeasonPlanBuildRunner runner{latch.builder()};
    Answers answers;
    std::vector<QString> printed;
    // Held by pointer so that a test can destroy the page while its build is still running.
    std::unique_ptr<SeasonPlannerModel> model;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        model = makeModel();
    }
    void TearDown() override
    {
        // Open the gate before waiting. A test may end with its build still blocked, as the one
        // for the 156-week season does, and waitForAll would then never return. Spare permits do
        // no harm because the latch belongs to this one test.
        latch.gate.release(100);
        runner.waitForAll();
        QLocale::setDefault(QLocale::c());
    }
    // The three callbacks replace the printer, the confirmation and the name prompt. They record
    // what they were given and reply from answers, so no test waits for a real dialog.
    std::unique_ptr<SeasonPlannerModel> makeModel()
    {
        return std::make_unique<SeasonPlannerModel>(
            store, runner,
            [this](const HTMLReport& report, const TeamDatabase&) { printed.push_back(report.title); },
            [this](const QString& m, const QString& i, const QString& c) {
                answers.asked.push_back({m, i, c});
                return answers.confirm;
            },
            [this](const QString& m, const QString& i, const QString& initial) {
                answers.asked.push_back({m, i, initial});
                return answers.prompt;
            });
    }
    // Replaces the whole list and leaves no undo step, so the undo names and counts checked later
    // come from the model's own actions. A failed ASSERT here leaves this helper but not the test
    // that called it.
    void setPlans(const std::vector<SeasonPlanRecord>& plans)
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.seasonPlans = QList<SeasonPlanRecord>(plans.begin(), plans.end()); }));
    }
    // Returns null when no plan has the ID. The pointer leads into the store's list and may dangle
    // after the list changes, so call this again after each change.
    const SeasonPlanRecord* find(const QUuid& id) const
    {
        for (const SeasonPlanRecord& p : store.db().seasonPlans)
            if (p.id == id)
                return &p;
        return nullptr;
    }
};

// B starts last and comes first. A, C and D share a start date and must keep their stored order,
// which calls for a stable sort; the database order alone would put A before B.
TEST_F(SeasonPlannerModelTest, ListsLatestStartFirstAndEqualStartsInDatabaseOrder)
{
    const SeasonPlanRecord a = planStarting("A", local(2026, 1, 5));
    const SeasonPlanRecord b = planStarting("B", local(2026, 9, 1));
    const SeasonPlanRecord c = planStarting("C", local(2026, 1, 5));
    const SeasonPlanRecord d = planStarting("D", local(2026, 1, 5));
    setPlans({a, b, c, d});
    QStringList names;
    for (const SeasonPlannerModel::Row& row : model->rows())
        names << row.title;
    EXPECT_EQ(names, QStringList({"B", "A", "C", "D"}));
}

TEST_F(SeasonPlannerModelTest, RowsSayWhetherBuiltAndNameAnExistingTeam)
{
    Team team;
    team.code = QStringLiteral("LIO");
    SeasonPlanRecord built = planStarting("Built", local(2026, 9, 1));
    // Only the first two of the 17 weeks have practices, yet all 17 count. The yards are 6 x 2000
    // + 400000 = 412000.
    for (int i = 0; i < 17; ++i)
        built.weeks.push_back(i == 0 ? weekOf(2000, 6) : PlannedWeek());
    built.weeks[1] = weekOf(400000, 1);
    built.teamID = team.id;
    SeasonPlanRecord goneTeam = built;
    // The copy shares the ID of the original, so it needs its own to be a separate plan. Its start
    // date is equal too, which keeps it second in the list.
    goneTeam.id = QUuid::createUuid();
    // Matches no team in the database. The summary then leaves the team out, separator included.
    goneTeam.teamID = QUuid::createUuid();
    SeasonPlanRecord unbuilt = planStarting("", local(2026, 3, 1));
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.teams = {team};
        db.seasonPlans = {built, goneTeam, unbuilt};
    }));
    const std::vector<SeasonPlannerModel::Row> rows = model->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].summary, QStringLiteral("17 weeks · 412000 yd · LIO"));
    EXPECT_EQ(rows[1].summary, QStringLiteral("17 weeks · 412000 yd"));
    EXPECT_EQ(rows[2].summary, QStringLiteral("Not built"));
    // With an empty name the row falls back to the plan's display name.
    EXPECT_EQ(rows[2].title, unbuilt.displayName());
    EXPECT_EQ(rows[2].dates, QStringLiteral("3/1/2026 – 6/21/2026"));
}

// The menu state depends on the number of IDs alone: none allows nothing, one allows everything,
// and two or more still allow duplicate and remove. It is a static function that sees no database,
// so it cannot check whether the IDs exist.
TEST_F(SeasonPlannerModelTest, MenuAndPlaceholderFollowTheNumberOfIDs)
{
    const auto none = SeasonPlannerModel::menuState({});
    EXPECT_FALSE(none.open || none.rename || none.duplicate || none.remove);
    const auto two = SeasonPlannerModel::menuState({QUuid::createUuid(), QUuid::createUuid()});
    EXPECT_FALSE(two.open || two.rename);
    EXPECT_TRUE(two.duplicate && two.remove);
    const auto one = SeasonPlannerModel::menuState({QUuid::createUuid()});
    EXPECT_TRUE(one.open && one.rename && one.duplicate && one.remove);

    EXPECT_EQ(model->emptyTitle(), QStringLiteral("Season Planner"));
    // Stale IDs count too.
    model->setSelection({QUuid::createUuid(), QUuid::createUuid()});
    // The title counts the selected IDs without looking them up, while selectedPlan needs a plan
    // that exists and so returns nothing.
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("2 plans selected"));
    EXPECT_FALSE(model->selectedPlan());
}

TEST_F(SeasonPlannerModelTest, NewPlanTakesLevelMinutesAndPoolFromTheDatabase)
{
    struct Case {
        std::optional<QString> level;
        std::optional<qint64> minutes;
        TrainingLevel expectedLevel;
        qint64 peak;
        qint64 expectedMinutes;
    };
    // The level name must match exactly: lower-case masters is not recognised and falls back to
    // college, just as a missing level does. The peak follows the level reached, so that row gives
    // 55000 and not 22000. Missing minutes become 90.
    const Case cases[] = {
        {QStringLiteral("High School"), 75, TrainingLevel::highSchool, 40000, 75},
        {QStringLiteral("Masters"), std::nullopt, TrainingLevel::masters, 22000, 90},
        {QStringLiteral("masters"), std::nullopt, TrainingLevel::college, 55000, 90},
        {std::nullopt, std::nullopt, TrainingLevel::college, 55000, 90},
    };
    for (const Case& c : cases) {
        TeamDatabase db;
        db.preferences.practiceTrainingLevel = c.level;
        db.preferences.practiceDefaultMinutes = c.minutes;
        // The facility's lanes and swimmer count must reach the plan's own pool setup.
        FacilitySetup facility;
        facility.totalLanes = 8;
        facility.defaultSwimmerCount = 30;
        db.facilitySetup = facility;
        const SeasonPlanRecord p = SeasonPlannerModel::newPlanRecord(db);
        EXPECT_EQ(p.setup.level, c.expectedLevel) << c.level.value_or("none").toStdString();
        EXPECT_EQ(p.setup.peakWeeklyYards, c.peak);
        EXPECT_EQ(p.setup.defaultPracticeMinutes, c.expectedMinutes);
        EXPECT_EQ(p.setup.poolSetup.totalLanes, 8);
        EXPECT_EQ(p.setup.poolSetup.defaultSwimmerCount, 30);
        EXPECT_EQ(p.name, QStringLiteral("New Season"));
    }
}

TEST_F(SeasonPlannerModelTest, NewSelectsThePlanOnSetupAndUndoLeavesTheStaleID)
{
    // Leave the setup tab first, otherwise the check for tab 0 would pass even if newPlan did not
    // switch.
    model->setTab(1);
    model->newPlan();
    ASSERT_EQ(store.db().seasonPlans.size(), 1);
    const QUuid id = store.db().seasonPlans.front().id;
    EXPECT_EQ(model->selection(), QSet<QUuid>{id});
    EXPECT_EQ(model->tab(), 0);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("New Season Plan"));
    store.undo();
    // Undo takes the plan away but does not touch the selection. A single stale ID gives no
    // selected plan and the general title, unlike two or more, which are counted.
    EXPECT_EQ(model->selection(), QSet<QUuid>{id});
    EXPECT_FALSE(model->selectedPlan());
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("Season Planner"));
}

TEST_F(SeasonPlannerModelTest, RenameTrimsSpacesAndTabsOnlyAndAllowsEmpty)
{
    SeasonPlanRecord p = planStarting("Old", local(2026, 9, 1));
    setPlans({p});
    struct Case {
        QString typed;
        QString stored;
    };
    // Spaces and tabs are cut from both ends, but a trailing newline is kept, so a general
    // whitespace trim would fail the last case. A name of nothing but spaces is stored as empty
    // and not refused.
    const Case cases[] = {{"  Spring  ", "Spring"}, {"\tFall\t", "Fall"}, {"   ", ""}, {"Line\n", "Line\n"}};
    for (const Case& c : cases) {
        answers.prompt = c.typed;
        model->renamePlan(p.id);
        EXPECT_EQ(find(p.id)->name, c.stored) << c.typed.toStdString();
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Rename Season Plan"));
    }
    // The empty name shows the dates, and the prompt starts from them.
    EXPECT_EQ(model->rows().front().title, find(p.id)->displayName());
    model->renamePlan(p.id);
    EXPECT_EQ(answers.asked.back(), QStringList({"Rename plan", "Name for this season plan:", find(p.id)->displayName()}));
    // Cancel and a gone plan change nothing.
    answers.prompt.reset();
    // An unchanged revision shows that nothing was written, which is stricter than comparing the
    // name.
    const quint64 before = store.revision();
    model->renamePlan(p.id);
    model->renamePlan(QUuid::createUuid());
    EXPECT_EQ(store.revision(), before);
}

TEST_F(SeasonPlannerModelTest, DuplicateCopiesInDatabaseOrderAndSelectsTheCopies)
{
    // Having no name of its own, this plan shows that the copy is named after the display name;
    // using the stored name would leave just the suffix.
    SeasonPlanRecord unnamed = planStarting("", local(2026, 9, 1));
    unnamed.weeks = {weekOf(100, 1)};
    const SeasonPlanRecord b = planStarting("B", local(2026, 1, 1));
    const SeasonPlanRecord c = planStarting("C", local(2026, 2, 1));
    setPlans({unnamed, b, c});
    model->duplicatePlans({unnamed.id});
    ASSERT_EQ(store.db().seasonPlans.size(), 4);
    const SeasonPlanRecord& copy = store.db().seasonPlans.back();
    EXPECT_EQ(copy.name, unnamed.displayName() + QStringLiteral(" (copy)"));
    EXPECT_EQ(copy.weeks, unnamed.weeks);
    EXPECT_NE(copy.id, unnamed.id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Season Plan"));

    // The argument is a set, so the order written here means nothing. The copies are appended in
    // the order of their originals in the database, which puts them at positions 4, 5 and 6.
    model->duplicatePlans({c.id, unnamed.id, b.id});
    ASSERT_EQ(store.db().seasonPlans.size(), 7);
    EXPECT_EQ(store.db().seasonPlans[4].name, unnamed.displayName() + " (copy)");
    EXPECT_EQ(store.db().seasonPlans[5].name, QStringLiteral("B (copy)"));
    EXPECT_EQ(store.db().seasonPlans[6].name, QStringLiteral("C (copy)"));
    EXPECT_EQ(model->selection().size(), 3);
    EXPECT_TRUE(model->selection().contains(store.db().seasonPlans[6].id));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Season Plans"));
    // The three copies were one step, so a single undo goes from 7 plans back to 4. The selection
    // keeps their three IDs, and the title still counts them.
    store.undo();
    EXPECT_EQ(store.db().seasonPlans.size(), 4);
    EXPECT_EQ(model->emptyTitle(), QStringLiteral("3 plans selected"));
    // The copies are gone: nothing to duplicate or delete.
    const quint64 before = store.revision();
    // When none of the IDs has a plan left, both calls return without a question and without a
    // write.
    model->duplicatePlans(model->selection());
    model->deletePlans(model->selection());
    EXPECT_EQ(store.revision(), before);
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(SeasonPlannerModelTest, DeleteAsksThenRemovesAndLeavesTheCalendar)
{
    const SeasonPlanRecord a = planStarting("Spring", local(2026, 3, 1));
    const SeasonPlanRecord b = planStarting("B", local(2026, 4, 1));
    const SeasonPlanRecord c = planStarting("C", local(2026, 5, 1));
    const SeasonPlanRecord d = planStarting("D", local(2026, 6, 1));
    PracticeCalendarEntry pushed;
    pushed.source = PracticeCalendarEntry::Source::season;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.seasonPlans = {a, b, c, d};
        db.practiceEntries = {pushed};
    }));
    // Select two plans and delete one of them, to see that a delete removes just the deleted ID
    // from the selection. An undone creation, by contrast, leaves its ID there.
    model->setSelection({a.id, b.id});

    // Refusing comes first: the question is asked and logged, but all four plans stay.
    answers.confirm = false;
    model->deletePlans({a.id});
    EXPECT_EQ(answers.asked.back(),
              QStringList({"Delete season plan?",
                           "\"Spring\" will be deleted. Practices already pushed to the calendar stay.", "Delete"}));
    EXPECT_EQ(store.db().seasonPlans.size(), 4);

    answers.confirm = true;
    model->deletePlans({a.id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Season Plan"));
    EXPECT_EQ(model->selection(), QSet<QUuid>{b.id});

    // Four IDs go in but one matches no plan, so the question speaks of 3. The count comes from
    // the plans found, not from the size of the set.
    model->deletePlans({b.id, c.id, d.id, QUuid::createUuid()});
    EXPECT_EQ(answers.asked.back()[0], QStringLiteral("Delete season plans?"));
    EXPECT_EQ(answers.asked.back()[1],
              QStringLiteral("3 season plans will be deleted. Practices already pushed to the calendar stay."));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Season Plans"));
    EXPECT_TRUE(store.db().seasonPlans.empty());
    // The entry marked as coming from a season outlives all the plans, as the question promised.
    EXPECT_EQ(store.db().practiceEntries.size(), 1);
    EXPECT_TRUE(model->selection().isEmpty());
}

TEST_F(SeasonPlannerModelTest, BuildRefusesBadDatesNoDaysAndOverlongSeasons)
{
    struct Case {
        const char* what;
        std::function<void(SeasonSetup&)> change;
        QString title;
        QString detail;
    };
    // Weeks are counted from the Monday start. Adding 156 x 7 = 1092 days lands on another Monday,
    // which opens week 157 and is one day too many. The century case is far over the same limit.
    const Case cases[] = {
        {"same day", [](SeasonSetup& s) { s.endDate = s.startDate; }, "Check the season dates",
         "The season must end after it starts."},
        {"end first", [](SeasonSetup& s) { s.endDate = s.startDate.addDays(-3); }, "Check the season dates",
         "The season must end after it starts."},
        {"no days", [](SeasonSetup& s) { s.practiceDays.clear(); }, "No practice days",
         "Choose at least one practice day."},
        {"157 weeks", [](SeasonSetup& s) { s.endDate = s.startDate.addDays(156 * 7); }, "Season too long",
         "A season plan can cover at most 156 weeks."},
        {"a century", [](SeasonSetup& s) { s.endDate = s.startDate.addYears(100); }, "Season too long",
         "A season plan can cover at most 156 weeks."},
    };
    for (const Case& c : cases) {
        SeasonPlanRecord p = planStarting("P", local(2025, 9, 1)); // a Monday
        c.change(p.setup);
        setPlans({p});
        model->buildPlan(p.id);
        ASSERT_TRUE(store.lastMessage()) << c.what;
        EXPECT_TRUE(store.lastMessage()->isError);
        EXPECT_EQ(store.lastMessage()->title, c.title) << c.what;
        EXPECT_EQ(store.lastMessage()->detail, c.detail) << c.what;
        EXPECT_FALSE(model->building()) << c.what;
        // Clear the message so that the next case cannot pass on the one left by this case.
        store.clearLastMessage();
    }
    // Each refusal must come before the runner is involved: the builder was not called and nothing
    // is left running.
    EXPECT_EQ(latch.calls, 0);
    EXPECT_EQ(runner.running(), 0);
}

TEST_F(SeasonPlannerModelTest, ALongestSeasonOf156WeeksBuilds)
{
    SeasonPlanRecord p = planStarting("P", local(2025, 9, 1)); // a Monday
    // The last day allowed: 155 full weeks plus 6 days reach the Sunday that ends week 156. One
    // day more is the refused case in the test above.
    p.setup.endDate = p.setup.startDate.addDays(155 * 7 + 6);
    setPlans({p});
    model->buildPlan(p.id);
    // The gate is still closed, so building stays true here. TearDown lets the build finish.
    EXPECT_TRUE(model->building());
    EXPECT_FALSE(store.lastMessage());
}

TEST_F(SeasonPlannerModelTest, ExtremePeakYardsBuildWithTheRealBuilderWithoutAMessage)
{
    // Uses the runner's own builder and not the latch, so real planning arithmetic runs. The
    // runner is declared before the page and so outlives it.
    SeasonPlanBuildRunner real;
    SeasonPlannerModel page(store, real, {});
    // Zero, a negative value and 10^18. The last fits in a qint64, whose maximum is about 9.2 x
    // 10^18, but multiplying it by ten would overflow.
    for (const qint64 peak : {qint64(0), qint64(-5), qint64(1'000'000'000'000'000'000)}) {
        SeasonPlanRecord p = planStarting("P", local(2026, 9, 7));
        // A Monday start plus 13 days ends on the second Sunday, which makes exactly the two weeks
        // expected below.
        p.setup.endDate = p.setup.startDate.addDays(13);
        p.setup.peakWeeklyYards = peak;
        setPlans({p});
        page.buildPlan(p.id);
        ASSERT_TRUE(test::waitUntil([&] { return !page.building(); }, 30000)) << peak;
        EXPECT_FALSE(store.lastMessage()) << peak;
        EXPECT_EQ(find(p.id)->weeks.size(), 2u) << peak;
    }
}

TEST_F(SeasonPlannerModelTest, TypingDuringABuildKeepsTheTypingAndTheWeeks)
{
    const SeasonPlanRecord p = planStarting("P", local(2026, 9, 1));
    setPlans({p});
    model->setSelection({p.id});
    // Select some day beforehand, so that the check after the build shows the landing cleared it.
    model->setSelectedDayID(QUuid::createUuid());
    model->buildPlan(p.id);
    EXPECT_TRUE(model->building());
    EXPECT_FALSE(model->buildEnabled());
    model->buildPlan(p.id); // one build at a time from a page
    // Give the plan weeks, so that the running build is what keeps push disabled and not a lack of
    // weeks.
    SeasonPlanRecord withWeeks = p;
    withWeeks.weeks = {weekOf(1, 1)};
    EXPECT_FALSE(model->pushEnabled(withWeeks));

    // The form writes to the same plan in the store while the builder holds the setup it was
    // started with.
    SeasonSetupFormModel form(store, p.id);
    form.setName(QStringLiteral("Typed"));
    form.setPeakWeeklyYards(1234);
    // Taken after the typing, so the one extra step counted later is the build's own.
    const qsizetype steps = store.undoStack().size();
    latch.gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return !model->building(); }));
    const SeasonPlanRecord* stored = find(p.id);
    EXPECT_EQ(stored->name, QStringLiteral("Typed"));
    // The builder returned the peak from before the typing, but 1234 stays: a landing takes over
    // the weeks and leaves the name and setup in the store alone.
    EXPECT_EQ(stored->setup.peakWeeklyYards, 1234);
    EXPECT_EQ(stored->weeks, latch.weeks);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Build Season Plan"));
    EXPECT_EQ(model->tab(), 1);
    EXPECT_FALSE(model->selectedDayID());
    EXPECT_TRUE(model->buildEnabled());
    // The second buildPlan call was ignored and not queued, so the builder ran once.
    EXPECT_EQ(latch.calls, 1);
    EXPECT_EQ(runner.running(), 0);
}

TEST_F(SeasonPlannerModelTest, ABuildLandsOnceWhenItsPlanOrItsPageIsGone)
{
    const SeasonPlanRecord p = planStarting("P", local(2026, 9, 1));
    const SeasonPlanRecord other = planStarting("Other", local(2026, 1, 1));
    setPlans({p, other});
    model->buildPlan(p.id);
    answers.confirm = true;
    // The delete goes through while the build is held at the gate; a running build does not
    // protect its plan.
    model->deletePlans({p.id});
    // Taken after the delete. Both halves of the test count from here: the first landing makes it
    // steps + 1, the second steps + 2.
    const qsizetype steps = store.undoStack().size();
    latch.gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return runner.running() == 0; }));
    // Leave time for a second landing to arrive. Without the pause a result delivered twice could
    // slip past the count.
    test::settle(50);
    // The landing adds its undo step even though the plan is gone, but it neither brings the plan
    // back nor gives its weeks to the other one.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Build Season Plan"));
    EXPECT_EQ(store.db().seasonPlans.size(), 1);
    EXPECT_TRUE(store.db().seasonPlans.front().weeks.empty());

    // The page goes while its build runs: the weeks still land, once.
    model->buildPlan(other.id);
    // Destroys the page alone. The runner still holds the build and the store is still there to
    // receive the weeks.
    model.reset();
    latch.gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return runner.running() == 0; }));
    test::settle(50);
    EXPECT_EQ(store.undoStack().size(), steps + 2);
    EXPECT_EQ(find(other.id)->weeks, latch.weeks);
}

TEST_F(SeasonPlannerModelTest, ABuildOfADatabaseSwitchedAwayIsDropped)
{
    const SeasonPlanRecord p = planStarting("P", local(2026, 9, 1));
    setPlans({p});
    model->buildPlan(p.id);
    ASSERT_TRUE(model->building());
    // Only the signal is sent, and the store keeps its contents. The plan can still be found by
    // its ID, so the result must be dropped because of the switch and not because the plan is
    // missing.
    Q_EMIT store.databaseSwitched();
    const qsizetype steps = store.undoStack().size();
    latch.gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return runner.running() == 0; }));
    test::settle(50);
    // Nothing landed, so unlike a build whose plan was deleted this one leaves no undo step.
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_TRUE(find(p.id)->weeks.empty());
    // The page leaves "Building…" although nothing landed, and a new build
    // may start.
    EXPECT_FALSE(model->building());
    EXPECT_TRUE(model->buildEnabled());
    // A second build on the same page lands as usual, which shows that the switch dropped the
    // earlier build and did not cut the page off. It needs a permit of its own, as the first build
    // used up the one released above.
    model->buildPlan(p.id);
    EXPECT_TRUE(model->building());
    latch.gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return !model->building(); }));
    EXPECT_EQ(find(p.id)->weeks, latch.weeks);
}

TEST_F(SeasonPlannerModelTest, PrintsBuiltAndUnbuiltPlansWithoutChangingAnything)
{
    SeasonPlanRecord built = planStarting("Built", local(2026, 9, 1));
    built.weeks = {weekOf(100, 1)};
    const SeasonPlanRecord unbuilt = planStarting("Bare", local(2026, 1, 1));
    setPlans({built, unbuilt});
    // Printing must not write to the store, and the equal revision at the end proves it for all
    // three calls.
    const quint64 before = store.revision();
    model->printPlan(built, false);
    model->printPlan(built, true);
    model->printPlan(unbuilt, true);
    // The flag does not change the title, and a plan without weeks is printed too and not skipped.
    EXPECT_EQ(printed, std::vector<QString>({"Season Plan — Built", "Season Plan — Built", "Season Plan — Bare"}));
    EXPECT_EQ(store.revision(), before);
}

} // namespace
} // namespace season_planner_model_test
} // namespace qvl
