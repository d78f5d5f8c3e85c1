// The season planner's widgets as a coach meets them: the page's list and
// placeholder, the Setup tab's cards and Season card, a build under way and
// its end, the weeks with a selected chip and its day, copying a practice,
// and the push sheet. Pictures of each are saved when QVL_SHOTS_DIR is set.

#include "views/training/season/season_plan_build_runner.h"
#include "views/training/season/season_plan_push_sheet.h"
#include "views/training/season/season_plan_weeks_view.h"
#include "views/training/season/season_planner_view.h"
#include "views/training/season/season_setup_form.h"

#include "analysis/practice/practice_text.h"
#include "common/gui_test_support.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "views/training/common/practice_pickers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace season_planner_widgets_test {
namespace {

// Gives local midnight, the form in which the fixture's dates are stored and compared. 2 March
// 2026 is a Monday, so the weekday names the tests look for follow from counting days on from it.
QDateTime local(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

// Builds a practice with one segment and one line. The copy test calls this a second time with the
// same arguments and compares the resulting text with the clipboard, so equal arguments must keep
// giving equal practice text.
Practice practiceOf(qint64 yards, const QString& label)
{
    Practice p;
    p.totalYards = yards;
    p.estimatedMinutes = 95;
    PracticeSegment s;
    s.label = label;
    // The label is repeated inside the line, so the Sprint and Distance practices differ in their
    // text as well as in their yards.
    s.lines = {QStringLiteral("8 x 50 @ :45 ") + label};
    p.segments.push_back(s);
    return p;
}

// Two weeks: a split day (Sprint and Distance), AM and PM sessions, a meet.
std::vector<PlannedWeek> builtWeeks()
{
    std::vector<PlannedWeek> weeks;
    // Each week gets six days, Monday to Saturday, and seven entries, because Thursday is stored
    // twice. The two weeks hold fourteen entries in total; the tests count chips and rebuilt rows
    // against this shape.
    for (int w = 0; w < 2; ++w) {
        PlannedWeek week;
        week.weekNumber = w + 1;
        // Week 1 starts on 2 March and week 2 on 9 March, which keeps both inside the season the
        // fixture stores.
        week.startDate = local(2026, 3, 2).addDays(7 * w);
        week.phase = w == 0 ? SeasonPhase::generalPrep : SeasonPhase::taper;
        week.targetWeeklyYards = 20000;
        week.volumeMultiplier = w == 0 ? 0.8 : 1.0;
        for (int d = 0; d < 6; ++d) {
            PlannedDay day;
            day.date = week.startDate.addDays(d);
            day.dayOfWeek = PlannedDay::weekdayOf(day.date);
            day.zone = EnergyZone(d % 6);
            day.targetYards = 4000;
            // Wednesday carries practices per group and leaves the single practice unset. Code
            // that looks for day.practice therefore passes over it.
            if (d == 2)
                day.groupedPractices = std::map<TrainingGroup, Practice>{
                    {TrainingGroup::sprint, practiceOf(3000, "Sprint")},
                    {TrainingGroup::distance, practiceOf(5000, "Distance")}};
            else if (w == 1 && d == 5) {
                // This is Saturday 14 March. The meet takes the place of a practice, and the zone
                // chosen from the day's index is overwritten to match.
                day.meet = TrainingMeet{QUuid::createUuid(), QStringLiteral("County Champs"), day.date, true};
                day.zone = EnergyZone::meet;
            } else
                day.practice = practiceOf(3800, "Main");
            // Thursday becomes two entries on the same date. The first is marked AM before it is
            // copied, and the copy is then changed to PM.
            if (d == 3) {
                day.session = DaySession::am;
                PlannedDay pm = day;
                // The copy starts with the morning's id. Days are selected by id, so without a new
                // one the two sessions could not be told apart.
                pm.id = QUuid::createUuid();
                pm.session = DaySession::pm;
                week.days.push_back(day);
                week.days.push_back(pm);
                // Both sessions are stored by now; falling through to the shared push_back would
                // add the morning a second time.
                continue;
            }
            week.days.push_back(day);
        }
        weeks.push_back(week);
    }
    return weeks;
}

// Holds a store seeded with one team, one plan without weeks, one sprint group and one earlier
// calendar entry, plus a runner whose builds wait at a semaphore. Tests reach the weeks in two
// ways: storeWeeks writes them straight to the store, while the build button sends them through
// the runner once the gate is opened. Controls are read from the page, and results from the store
// or the page's model.
class SeasonPlannerWidgetsTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    // Starts with no permits, so a started build stays under way until the test releases one. It
    // is declared before the runner and so destroyed after it, which matters because the build
    // function uses it.
    QSemaphore gate;
    // The tests go on checking the page while this waits, so it has to run off the GUI thread. It
    // touches no store, ignores the templates, and returns the same weeks whatever the setup says.
    SeasonPlanBuildRunner runner{[this](const SeasonSetup& setup, const std::vector<MainSetTemplate>&) {
        gate.acquire();
        SeasonPlan plan;
        plan.setup = setup;
        plan.weeks = builtWeeks();
        return plan;
    }};
    Team team;
    SeasonPlanRecord plan;

    void SetUp() override
    {
        // The tests compare texts such as "22,000" and "Wednesday, March 4, 2026", which depend on
        // the locale. It is fixed here, before a page is made, so the machine's own settings don't
        // decide the result.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        team.code = QStringLiteral("LIO");
        team.name = QStringLiteral("Lions");
        plan.name = QStringLiteral("Spring 2026");
        plan.teamID = team.id;
        plan.setup.startDate = local(2026, 3, 2);
        // 2 to 15 March is fourteen days, exactly the two weeks that builtWeeks fills.
        plan.setup.endDate = local(2026, 3, 15);
        PracticeGroup sprint;
        sprint.name = QStringLiteral("Sprinters");
        // This link lets the push sheet prefill "Sprinters" for the sprint group. No practice
        // group is linked to distance, so that picker starts at "Not mapped".
        sprint.canonicalGroup = TrainingGroup::sprint;
        PracticeCalendarEntry earlier;
        // The entry lies inside the season, belongs to the plan's team and came from the season
        // planner. The push sheet's warning counts one earlier entry because of it.
        earlier.date = local(2026, 3, 3);
        earlier.teamID = team.id;
        earlier.source = PracticeCalendarEntry::Source::season;
        // Seeding leaves no undo step behind. A failed assertion here also keeps the test body
        // from running against a half-filled store.
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.teams = {team};
            db.seasonPlans = {plan};
            db.practiceGroups = {sprint};
            db.practiceEntries = {earlier};
        }));
    }
    void TearDown() override
    {
        // A test may end with a build still waiting at the gate. The permits must come before
        // waitForAll, which would otherwise wait for a build that cannot finish.
        gate.release(100);
        runner.waitForAll();
        // The palette and the default locale belong to the whole process, so they are put back
        // before the next test runs.
        QApplication::setPalette(lightPalette());
        QLocale::setDefault(QLocale::c());
    }
    std::unique_ptr<SeasonPlannerView> page()
    {
        // The callbacks answer at once: the report is dropped, the second returns true and the
        // third gives no string. None of them opens a window that would wait for a person.
        auto view = std::make_unique<SeasonPlannerView>(
            store, runner, [](const HTMLReport&, const TeamDatabase&) {},
            [](const QString&, const QString&, const QString&) { return true; },
            [](const QString&, const QString&, const QString&) { return std::optional<QString>(); });
        view->resize(1100, 720);
        view->show();
        test::settle(100);
        return view;
    }
    void storeWeeks()
    {
        // This goes through mutate and adds an undo step, so tests that count steps take their
        // starting number after it. The fixture's own plan object is not touched and keeps its
        // empty weeks; it serves for its id.
        ASSERT_TRUE(store.mutate("Build Season Plan",
                                 [&](TeamDatabase& db) { db.seasonPlans.front().weeks = builtWeeks(); }));
    }
    static void shoot(QWidget& w, const QString& name)
    {
        // Changing the palette makes the page build itself again, hence the pause before each
        // picture. Pointers to widgets inside the page, taken before this call, should be fetched
        // again afterwards.
        for (bool dark : {false, true}) {
            QApplication::setPalette(dark ? darkPalette() : lightPalette());
            test::settle(150);
            test::saveScreenshot(w, QStringLiteral("season/") + name + (dark ? "-dark" : "-light"));
        }
        QApplication::setPalette(lightPalette());
    }
};

// The database holds a plan here, so the list has one row. What is empty is the selection, which
// leaves the detail side with its placeholder and no plan detail.
TEST_F(SeasonPlannerWidgetsTest, EmptyPageListAndContextMenu)
{
    auto view = page();
    EXPECT_EQ(view->listColumn()->width(), 270);
    EXPECT_EQ(view->list()->count(), 1);
    EXPECT_FALSE(view->renameButton()->isEnabled());
    EXPECT_FALSE(view->planDetail());
    const auto labels = view->detail()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("Season Planner"); }));
    QMenu menu;
    view->fillMenuForTest(menu, {});
    for (QAction* action : menu.actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    shoot(*view, "empty-page");

    view->model().newPlan();
    // newPlan leaves its plan selected, and that is where the new id is read from. The argument is
    // put together before setSelection replaces the selection, so both ids are in the new set.
    view->model().setSelection({plan.id, view->model().selection().values().front()});
    test::settle(50);
    // Renaming needs exactly one plan, while duplicating also works on several.
    EXPECT_FALSE(view->renameButton()->isEnabled());
    EXPECT_TRUE(view->duplicateButton()->isEnabled());
    const auto two = view->detail()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(two.begin(), two.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("2 plans selected"); }));
}

// Each control is changed as a coach would change it, then both sides are checked: the stored plan
// and the text shown after the page has taken the change in.
TEST_F(SeasonPlannerWidgetsTest, SetupTabShowsSevenCardsAndWritesTheSeasonCard)
{
    auto view = page();
    view->model().setSelection({plan.id});
    test::settle(50);
    SeasonPlanDetail* detail = view->planDetail();
    ASSERT_TRUE(detail);
    SeasonSetupForm* form = detail->setupForm();
    ASSERT_EQ(form->cards().size(), 7u);
    EXPECT_FALSE(detail->pushButton()->isEnabled()); // not built
    EXPECT_EQ(detail->buildButton()->text(), QStringLiteral("Build plan"));
    EXPECT_EQ(form->teamPicker()->comboBox()->currentText(), QStringLiteral("LIO — Lions"));

    // Typing keeps the field's text and writes each key, all one undo step.
    const qsizetype steps = store.undoStack().size();
    form->nameField()->setFocus();
    form->nameField()->selectAll();
    // Five key presses, the last one a space. The stored name keeps the space, and the page's
    // refresh after each key must not rewrite the field; trimming on either side would make words
    // impossible to type naturally.
    QTest::keyClicks(form->nameField(), QStringLiteral("Fall "));
    test::settle(50);
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Fall "));
    EXPECT_EQ(store.db().seasonPlans.front().name, QStringLiteral("Fall "));
    EXPECT_EQ(store.undoStack().size(), steps + 1);

    form->levelPicker()->setCurrentIndex(form->levelPicker()->findText(QStringLiteral("Masters")));
    // Setting the index from code does not make a combo box emit activated, which Qt keeps for a
    // choice by the user. The signal is sent by hand so that the form's handler runs.
    Q_EMIT form->levelPicker()->activated(form->levelPicker()->currentIndex());
    test::settle(50);
    EXPECT_EQ(form->levelDefaultButton()->text(), QStringLiteral("Use level default (22000)"));
    form->levelDefaultButton()->click();
    // The click writes to the store before it returns, so the value can be read at once. The field
    // is checked after a pause, and shows the same number with a thousands separator.
    EXPECT_EQ(store.db().seasonPlans.front().setup.peakWeeklyYards, 22000);
    test::settle(50);
    EXPECT_EQ(form->peakField()->text(), QStringLiteral("22,000"));
    EXPECT_EQ(form->practiceStepper()->maximum(), 240);
    EXPECT_EQ(form->practiceStepper()->singleStep(), 5);
    EXPECT_EQ(form->instructionStepper()->maximum(), 10);
    shoot(*view, "setup-tab");
}

// Follows one build from the click to a copied practice. The closed gate holds the build still, so
// the state in between can be checked and pictured without racing it.
TEST_F(SeasonPlannerWidgetsTest, BuildingThenThePlanWithASelectedDay)
{
    auto view = page();
    view->model().setSelection({plan.id});
    test::settle(50);
    // The page builds itself again when the colours change (pictures).
    const auto detail = [&] { return view->planDetail(); };
    detail()->buildButton()->click();
    test::settle(50);
    EXPECT_TRUE(detail()->buildingLabel()->isVisible());
    EXPECT_FALSE(detail()->buildButton()->isEnabled());
    EXPECT_FALSE(detail()->pushButton()->isEnabled());
    // The setup stays editable during a build; the build and push buttons are the ones locked.
    EXPECT_TRUE(detail()->setupForm()->nameField()->isEnabled());
    shoot(*view, "building");
    // One permit lets the single waiting build finish.
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return !view->model().building(); }));
    // The weeks tab is shown once the finished build has been taken in,
    // which a busy machine may take longer than a fixed pause to do.
    ASSERT_TRUE(test::waitUntil([&] { return detail()->weeksView()->isVisible(); }));
    test::settle(100);
    EXPECT_FALSE(detail()->buildingLabel()->isVisible());
    // Nobody chose a tab in this test: the finished build moved the page from Setup to the weeks,
    // which are tab 1.
    EXPECT_EQ(view->model().tab(), 1);
    EXPECT_EQ(detail()->buildButton()->text(), QStringLiteral("Rebuild plan"));
    EXPECT_TRUE(detail()->pushButton()->isEnabled());
    // The stored plan may refresh the detail once more after the build's
    // end; the weeks are read from the detail shown once that has settled.
    ASSERT_TRUE(test::waitUntil([&] { return detail()->weeksView()->isVisible(); }));
    SeasonPlanWeeksView* weeks = detail()->weeksView();
    const auto pick = weeks->dayPane()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(pick.begin(), pick.end(), [](QLabel* l) { return l->text() == "Pick a day"; }));

    // Thursday AM and PM are separate chips; the split Wednesday has cards.
    SeasonDayChip* wednesday = nullptr;
    int thursdays = 0;
    for (SeasonDayChip* chip : weeks->chips()) {
        if (chip->chip().weekday == QStringLiteral("Wed") && !wednesday)
            wednesday = chip;
        // Two weeks with an AM and a PM session each make four. The name is compared by its
        // beginning, so a chip label with more after "Thu" still counts.
        thursdays += chip->chip().weekday.startsWith(QStringLiteral("Thu")) ? 1 : 0;
    }
    EXPECT_EQ(thursdays, 4);
    ASSERT_TRUE(wednesday);
    QTest::mouseClick(wednesday, Qt::LeftButton);
    test::settle(100);
    ASSERT_TRUE(view->model().selectedDayID());
    const auto title = weeks->dayPane()->findChild<QLabel*>(QStringLiteral("dayTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Wednesday, March 4, 2026"));
    // "Copy text" on the Sprint card copies only the Sprint practice.
    const auto buttons = weeks->dayPane()->findChildren<QPushButton*>(QStringLiteral("copyPracticeText"));
    // The split day shows two cards, and index 1 below is the Sprint one, so Distance comes first.
    // A change to the card order would break this index.
    ASSERT_EQ(buttons.size(), 2);
    // Known text goes in first, so what an earlier copy left on the clipboard cannot pass for this
    // one.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    buttons[1]->click();
    EXPECT_EQ(QApplication::clipboard()->text(), practiceText(practiceOf(3000, "Sprint")));
    shoot(*view, "plan-with-day");
}

// The built plan with a selected chip and its day at content zoom 1.5, at
// the smallest window's page size scaled alike: the chips and the day pane
// grow with the zoom, and nothing is cut off.
TEST_F(SeasonPlannerWidgetsTest, ABuiltPlanWithASelectedDayAtZoomOneAndAHalf)
{
    // The weeks are in the store before the page exists, so no build is needed and the gate plays
    // no part.
    storeWeeks();
    auto view = page();
    ZoomEnvironment::setZoom(view.get(), 1.5);
    ZoomEnvironment::notifyChanged(view.get());
    // 1100 by 720 becomes 1650 by 1080, the page's usual size grown by the same factor as its
    // content.
    view->resize(int(1100 * 1.5), int(720 * 1.5));
    test::settle(100);
    view->model().setSelection({plan.id});
    // No build ends here to switch the tab, so the test opens the weeks itself.
    view->model().setTab(1);
    test::settle(100);
    ASSERT_TRUE(view->planDetail());
    SeasonPlanWeeksView* weeks = view->planDetail()->weeksView();
    ASSERT_TRUE(weeks && weeks->isVisible());
    EXPECT_EQ(view->listColumn()->width(), kit::zoomedPixels(270, 1.5));
    SeasonDayChip* wednesday = nullptr;
    for (SeasonDayChip* chip : weeks->chips()) {
        if (chip->chip().weekday == QStringLiteral("Wed")) {
            wednesday = chip;
            break;
        }
    }
    ASSERT_TRUE(wednesday);
    // 74 at zoom 1.5 is 111, and one pixel of slack accepts a chip 110 wide.
    EXPECT_GE(wednesday->width(), kit::zoomedPixels(74, 1.5) - 1);
    QTest::mouseClick(wednesday, Qt::LeftButton);
    test::settle(100);
    ASSERT_TRUE(view->model().selectedDayID());
    for (const bool dark : {false, true}) {
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        QApplication::setPalette(scheme);
        test::settle(150);
        // The palette change may have replaced the detail, so the title is looked up from the page
        // again in each round. Finding the same date also shows that the selected day outlives the
        // rebuild.
        ASSERT_TRUE(view->planDetail());
        const auto title = view->planDetail()->weeksView()->dayPane()->findChild<QLabel*>(QStringLiteral("dayTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QStringLiteral("Wednesday, March 4, 2026"));
        test::checkScreenshot(*view, QStringLiteral("season/plan-with-day-zoom15") + (dark ? "-dark" : "-light"),
                              &scheme);
    }
    QApplication::setPalette(lightPalette());
}

// A click and an edit redraw only the weeks they change: the clicked chip
// and the one it replaces are repainted in place, an edited week is built
// again, every other week row stays the widget it was.
TEST_F(SeasonPlannerWidgetsTest, TheWeeksRedrawOnlyWhatChanged)
{
    storeWeeks();
    auto view = page();
    view->model().setSelection({plan.id});
    view->model().setTab(1);
    test::settle(100);
    ASSERT_TRUE(view->planDetail());
    SeasonPlanWeeksView* weeks = view->planDetail()->weeksView();
    ASSERT_TRUE(weeks && weeks->isVisible());
    // These pointers are compared later to tell a chip that was kept from one that was made anew,
    // even if both look the same.
    const QList<SeasonDayChip*> before = weeks->chips();
    ASSERT_GE(before.size(), 4);
    // The counter has already counted the rows of the first display, so the checks below compare
    // against this value and not against zero.
    const qint64 built = weeks->rowsBuilt();

    QTest::mouseClick(before[0], Qt::LeftButton);
    test::settle(50);
    EXPECT_TRUE(before[0]->chip().selected);
    QTest::mouseClick(before[3], Qt::LeftButton);
    test::settle(50);
    EXPECT_FALSE(before[0]->chip().selected);
    EXPECT_TRUE(before[3]->chip().selected);
    // Same widgets in the same order: the two clicks changed what the chips show without replacing
    // one.
    EXPECT_EQ(weeks->chips(), before);
    EXPECT_EQ(weeks->rowsBuilt(), built);

    // More yards on one day of the last week: that week's total changes.
    ASSERT_TRUE(store.mutate("Edit", [](TeamDatabase& db) {
        // The first day with a single practice is the last week's Monday, which goes from 3800 to
        // 4300 yards. Stopping there keeps the edit to one week, so exactly one row should be
        // built again.
        for (PlannedDay& day : db.seasonPlans.front().weeks.back().days) {
            if (day.practice) {
                day.practice->totalYards += 500;
                break;
            }
        }
    }));
    test::settle(50);
    EXPECT_EQ(weeks->rowsBuilt(), built + 1);
    EXPECT_TRUE(weeks->chips().contains(before[0]));

    // Undo and the week is back; a plan with fewer weeks drops the rest.
    store.undo();
    test::settle(50);
    // The undo changes the last week back, which costs a second row. Trimming the plan afterwards
    // removes a row and builds none, so the count stays here.
    EXPECT_EQ(weeks->rowsBuilt(), built + 2);
    ASSERT_TRUE(store.mutate("Trim", [](TeamDatabase& db) { db.seasonPlans.front().weeks.resize(1); }));
    test::settle(50);
    EXPECT_EQ(weeks->rowsBuilt(), built + 2);
    EXPECT_LT(weeks->chips().size(), before.size());
}

// The runner, not the page, must deliver a build's result: the page is destroyed while the build
// still waits at the gate.
TEST_F(SeasonPlannerWidgetsTest, ABuildWhosePageWasClosedLandsOnce)
{
    auto view = page();
    view->model().setSelection({plan.id});
    test::settle(50);
    view->planDetail()->buildButton()->click();
    // Counted after the click, so the one further step expected below is the arrival of the weeks.
    const qsizetype steps = store.undoStack().size();
    view.reset();
    gate.release();
    // There is no page left to ask, so the wait is on the runner itself.
    ASSERT_TRUE(test::waitUntil([&] { return runner.running() == 0; }));
    test::settle(50);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.db().seasonPlans.front().weeks.size(), 2u);
}

// Opening, rebuilding and cancelling are checked through the model, which holds the open sheet
// apart from the page's detail widgets.
TEST_F(SeasonPlannerWidgetsTest, PushButtonOpensOneSheetAndCancelChangesNothing)
{
    storeWeeks();
    auto view = page();
    view->model().setSelection({plan.id});
    test::settle(50);
    ASSERT_TRUE(view->planDetail()->pushButton()->isEnabled());
    view->planDetail()->pushButton()->click();
    test::settle(100);
    auto* sheet = qobject_cast<SeasonPlanPushSheet*>(view->model().pushSheet());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The page builds itself again under the open sheet: still one sheet.
    view->rebuild();
    test::settle(100);
    // Comparing pointers shows that the rebuild kept the open sheet and did not replace it with a
    // new one.
    EXPECT_EQ(view->model().pushSheet(), sheet);
    const qsizetype steps = store.undoStack().size();
    QTest::keyClick(sheet, Qt::Key_Escape);
    test::settle(100);
    // Escape has to clear both the request to show the sheet and the sheet itself; if one stayed
    // set, a later rebuild could act on it.
    EXPECT_FALSE(view->model().showPush());
    EXPECT_FALSE(view->model().pushSheet());
    EXPECT_EQ(store.undoStack().size(), steps);
}

TEST_F(SeasonPlannerWidgetsTest, PushSheetPrefillsWarnsAndPushesOnReturn)
{
    storeWeeks();
    QWidget host;
    host.resize(700, 500);
    // A child widget reports itself visible only when its parents are shown too, so the warning
    // checks below depend on this call.
    host.show();
    // The host owns the sheet and deletes it when the test ends, which is before the fixture's
    // store goes away.
    auto* sheet = new SeasonPlanPushSheet(store, plan.id, 1.0, &host);
    sheet->show();
    test::settle(100);
    EXPECT_EQ(sheet->width(), 520);
    EXPECT_EQ(sheet->teamPicker()->comboBox()->currentText(), QStringLiteral("LIO — Lions"));
    ASSERT_TRUE(sheet->groupPicker(TrainingGroup::sprint));
    EXPECT_EQ(sheet->groupPicker(TrainingGroup::sprint)->currentText(), QStringLiteral("Sprinters"));
    EXPECT_EQ(sheet->groupPicker(TrainingGroup::distance)->currentText(), QStringLiteral("Not mapped"));
    EXPECT_EQ(sheet->warningLabel()->text(),
              QStringLiteral("1 earlier season-planner entry for this team on these dates will be replaced."));
    // Another team: no earlier entries, the warning goes.
    sheet->teamPicker()->comboBox()->setCurrentIndex(0);
    // As with other combo boxes here, the signal is sent by hand after the index is set. Entry 0
    // is not the Lions, entry 1 is, and the warning follows the choice both ways.
    Q_EMIT sheet->teamPicker()->comboBox()->activated(0);
    test::settle(50);
    EXPECT_FALSE(sheet->warningLabel()->isVisible());
    sheet->teamPicker()->comboBox()->setCurrentIndex(1);
    Q_EMIT sheet->teamPicker()->comboBox()->activated(1);
    test::settle(50);
    EXPECT_TRUE(sheet->warningLabel()->isVisible());
    shoot(*sheet, "push-sheet");
    // Return alone confirms the push, with no click on a button. The named undo step and the
    // message both show that it went through.
    QTest::keyClick(sheet, Qt::Key_Return);
    test::settle(50);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Push Season Plan"));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Season pushed"));
}

} // namespace
} // namespace season_planner_widgets_test
} // namespace qvl
