// The setup form's six later cards, the Journal page and the Workouts page
// with the workout editor as a coach meets them. Pictures of the filled
// form, the journal with a search and the editor with three sets are saved
// when QVL_SHOTS_DIR is set.

#include "views/training/journal/journal_view.h"
#include "views/training/season/season_setup_form.h"
#include "views/training/season/season_setup_sections.h"
#include "views/training/workouts/workouts_view.h"

#include "common/gui_test_support.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "ui/form_card.h"
#include "ui/search_field.h"
#include "ui/select_all_fields.h"
#include "views/training/common/practice_pickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace season_journal_workouts_widgets_test {
namespace {

// Seeds a store with plans, journal entries or workouts, shows the matching form or page over it,
// works the controls and compares what the widgets show with what the store then holds. The
// widgets react on later turns of the event loop, so a call to test::settle stands between an
// action and the check that depends on it. Widgets can also be replaced on such a turn, above all
// after a change of palette, so pointers to them are fetched again where that can happen. The
// fixture fixes the locale before a test builds its widgets, since the expected texts hold
// American dates and digit grouping.
QDateTime local(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

// The id is left as WorkoutSet makes it and the energy level stays unset; the workout test reads
// the id and fills in the level afterwards.
WorkoutSet set(qint64 reps, qint64 distance, const QString& stroke, const QString& type, const QString& interval,
               const QString& description)
{
    WorkoutSet s;
    s.reps = reps;
    s.distance = distance;
    s.stroke = stroke;
    s.workType = type;
    s.interval = interval;
    s.description = description;
    return s;
}

// Owns a fresh store for each test and puts back the palette and locale, which belong to the whole
// process.
class TrainingPagesWidgetsTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    // Refers into ownedStore, so it must stay declared after it: members are initialised in the
    // order they are declared.
    qvl::StoreFace& store = ownedStore.face();
    // Expected texts such as "3/10/2025" and "15,000", and the typed "18,500", depend on this
    // locale. It has to be in place before a form or view is built.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Without this a test that ends on the dark palette would hand it to the next test in the same
    // process. The locale goes back to the C locale, not to whatever was set before.
    void TearDown() override
    {
        QApplication::setPalette(lightPalette());
        QLocale::setDefault(QLocale::c());
    }
    // Saves one picture per palette, with -light or -dark added to the name. Callers must not keep
    // pointers to the page's inner widgets across this call, because the palette changes can make
    // the page build them anew.
    static void shoot(QWidget& w, const QString& name)
    {
        for (bool dark : {false, true}) {
            QApplication::setPalette(dark ? darkPalette() : lightPalette());
            // A change of colours builds a list page again, later.
            test::settle(400);
            test::saveScreenshot(w, QStringLiteral("training/") + name + (dark ? "-dark" : "-light"));
        }
        // This is one more change of colours when the dark picture came last, and nothing here
        // waits for its effects. The caller has to settle before touching the page again.
        QApplication::setPalette(lightPalette());
    }
    // A plan with every card filled.
    SeasonPlanRecord filledPlan()
    {
        SeasonPlanRecord plan;
        plan.name = QStringLiteral("Spring 2025");
        // A reference into the plan, so the lines below fill the record that is returned.
        SeasonSetup& s = plan.setup;
        s.startDate = local(2025, 3, 1, 6);
        s.endDate = local(2025, 5, 31, 20);
        s.meets = {TrainingMeet{QUuid::createUuid(), QStringLiteral("Spring Open"), local(2025, 3, 4, 9), false},
                   TrainingMeet{QUuid::createUuid(), QStringLiteral("Sectionals"), local(2025, 5, 20, 9), true}};
        s.twoADaySchedule.value = TwoADaySchedule::SpecificDates{{local(2025, 3, 10), local(2025, 3, 12)}};
        s.constraints.restSpacing = RestDaySpacing::both;
        DateBlackout spring;
        spring.reason = QStringLiteral("Spring Break");
        spring.startDate = local(2025, 3, 24);
        spring.endDate = local(2025, 3, 28);
        s.constraints.dateBlackouts = {spring};
        EquipmentBlackout fins;
        fins.reason = QStringLiteral("Fins at the repair shop");
        // These two items are the check boxes at index 0 (fins) and index 11 (bucket) in the form.
        fins.items = {EquipmentItem::fins, EquipmentItem::bucket};
        fins.startDate = local(2025, 4, 1);
        fins.endDate = local(2025, 4, 14);
        s.constraints.equipmentBlackouts = {fins};
        // The key is the phase's name as text, not the SeasonPhase value. Only Taper gets bounds,
        // so the other phases show what the form falls back to. The second number, 80, is the one
        // the test reads back as the maximum practice minutes.
        s.constraints.phaseBounds["Taper"] = PhaseBounds{45, 80, 1500, 4000, 6000, 16000};
        s.poolSetup.totalLanes = 8;
        s.poolSetup.defaultSwimmerCount = 30;
        // Sprint is listed before distance on purpose for the check: the form's label has to put
        // "1 Distance (4)" ahead of "2 Sprint (5)" whatever the stored order.
        s.poolSetup.laneAssignments = {{QUuid::createUuid(), 2, TrainingGroup::sprint, 5},
                                       {QUuid::createUuid(), 1, TrainingGroup::distance, 4}};
        s.groupSplitDays = {DayOfWeek::tuesday, DayOfWeek::thursday};
        return plan;
    }
};

TEST_F(TrainingPagesWidgetsTest, SetupFormShowsEveryCardFilled)
{
    const SeasonPlanRecord plan = filledPlan();
    Meet open;
    // The ampersand tests the escaping of menu texts. This meet shares its day and hour with the
    // plan's own "Spring Open" but not its name, and the menu is still expected to offer it.
    open.name = QStringLiteral("R&D Invitational");
    open.startDate = local(2025, 3, 4, 9);
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.seasonPlans = {plan};
        db.meets = {open};
    }));
    SeasonSetupForm form(store, plan.id, 1.0);
    form.resize(1080, 2300);
    form.show();
    test::settle(100);
    const quint64 revision = store.revision();

    SeasonMeetsSection* meets = form.meetsSection();
    // An assertion that stops the test, because the next lines index into the rows.
    ASSERT_EQ(meets->rows().size(), size_t(2));
    EXPECT_EQ(meets->rows()[0].name->text(), QStringLiteral("Spring Open"));
    EXPECT_TRUE(meets->rows()[1].championship->isChecked());
    EXPECT_EQ(meets->rows()[1].date->date(), QDate(2025, 5, 20));
    // Emitted by hand so that the menu fills its actions without a popup opening.
    Q_EMIT meets->fromMeetsMenu()->aboutToShow();
    ASSERT_EQ(meets->fromMeetsMenu()->actions().size(), 1);
    // Qt reads a single ampersand in an action's text as the mark of a shortcut letter, so a
    // literal one has to be doubled.
    EXPECT_EQ(meets->fromMeetsMenu()->actions()[0]->text(), QStringLiteral("3/4/2025  R&&D Invitational"));

    TwoADaySection* twoADays = form.twoADaySection();
    EXPECT_TRUE(twoADays->kindSegment(TwoADayKind::specific)->isChecked());
    ASSERT_EQ(twoADays->dateRows().size(), size_t(2));
    EXPECT_EQ(twoADays->dateRows()[0].first->text(), QStringLiteral("3/10/2025"));
    // Only the editor of the chosen kind may be visible; the plan holds specific dates.
    EXPECT_FALSE(twoADays->editor(TwoADayKind::recurring)->isVisible());

    DaysOffSection* daysOff = form.daysOffSection();
    EXPECT_EQ(daysOff->restSpacingPicker()->currentText(), QStringLiteral("Both"));
    ASSERT_EQ(daysOff->rows().size(), size_t(1));
    EXPECT_EQ(daysOff->rows()[0].end->date(), QDate(2025, 3, 28));

    EquipmentBlackoutsSection* equipment = form.equipmentSection();
    ASSERT_EQ(equipment->rows().size(), size_t(1));
    const QList<QCheckBox*>& boxes = equipment->rows()[0].items->checkBoxes();
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[11]->isChecked());
    EXPECT_FALSE(boxes[1]->isChecked());

    PhaseBoundsSection* bounds = form.phaseBoundsSection();
    // The plan sets no bounds for general prep, so 15,000 comes from the form's fallback and not
    // from the record. The comma comes from the locale.
    EXPECT_EQ(bounds->field(SeasonPhase::generalPrep, PhaseBoundField::minWeeklyYards)->text(),
              QStringLiteral("15,000"));
    EXPECT_EQ(bounds->field(SeasonPhase::taper, PhaseBoundField::maxPracticeMinutes)->text(), QStringLiteral("80"));

    PoolGroupsSection* pool = form.poolSection();
    EXPECT_EQ(pool->lanesStepper()->text(), QStringLiteral("Lanes: 8"));
    EXPECT_TRUE(pool->laneGroupsLabel()->isVisible());
    EXPECT_EQ(pool->laneGroupsLabel()->text(), QStringLiteral("Lane groups: 1 Distance (4) \u00b7 2 Sprint (5)"));
    // The split row and the note about missing groups exclude each other. Here lane groups exist,
    // so the row shows; the next test has none and expects the reverse.
    EXPECT_TRUE(pool->splitRow()->isVisible());
    EXPECT_FALSE(pool->noGroupsLabel()->isVisible());

    // Showing wrote nothing.
    EXPECT_EQ(store.revision(), revision);
    shoot(form, "season-setup-cards");
    // Checks the drawn form against each palette; an empty list means nothing was found, and the
    // streamed flag tells which palette failed. The loop ends on dark, which TearDown undoes.
    for (bool dark : {false, true}) {
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        QApplication::setPalette(scheme);
        test::settle(50);
        EXPECT_EQ(test::pictureProblems(form, &scheme), QStringList()) << dark;
    }
}

TEST_F(TrainingPagesWidgetsTest, SetupCardsWriteFromTheirControls)
{
    SeasonPlanRecord plan;
    plan.setup.startDate = local(2025, 3, 1, 6);
    plan.setup.endDate = local(2025, 5, 31);
    plan.setup.poolSetup.totalLanes = 40; // stored outside the stepper's range
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.seasonPlans = {plan}; }));
    // Returns a copy of the setup as it is at the moment of the call, so each check sees the
    // latest write and no reference into the store outlives a change.
    const auto stored = [this] { return store.db().seasonPlans.front().setup; };
    SeasonSetupForm form(store, plan.id, 1.0);
    form.resize(1080, 1600);
    form.show();
    test::settle(100);

    // Shown as stored, not written back clamped.
    EXPECT_EQ(form.poolSection()->lanesStepper()->value(), 40);
    EXPECT_EQ(stored().poolSetup.totalLanes, 40);
    EXPECT_TRUE(form.poolSection()->noGroupsLabel()->isVisible());
    EXPECT_FALSE(form.poolSection()->splitRow()->isVisible());

    SeasonMeetsSection* meets = form.meetsSection();
    Q_EMIT meets->fromMeetsMenu()->aboutToShow();
    ASSERT_EQ(meets->fromMeetsMenu()->actions().size(), 1);
    // The database has no meets, so the menu holds one disabled line that explains why instead of
    // being empty.
    EXPECT_FALSE(meets->fromMeetsMenu()->actions()[0]->isEnabled());
    EXPECT_EQ(meets->fromMeetsMenu()->actions()[0]->text(),
              QStringLiteral("No meets in this database fall inside the season"));
    meets->addButton()->click();
    test::settle(20);
    ASSERT_EQ(meets->rows().size(), size_t(1));
    QLineEdit* name = meets->rows()[0].name;
    name->setFocus();
    // Selecting first makes the typed text replace whatever name a new row starts with, so the
    // stored name is exactly "Dual".
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Dual"));
    test::settle(20);
    // The row stayed (the same field keeps the caret) and every key wrote.
    EXPECT_EQ(meets->rows()[0].name, name);
    EXPECT_EQ(stored().meets.front().name, QStringLiteral("Dual"));

    // Ticking "Drag Bucket" and then "Fins".
    form.equipmentSection()->addButton()->click();
    test::settle(20);
    ASSERT_EQ(form.equipmentSection()->rows().size(), size_t(1));
    PracticeEquipmentToggles* items = form.equipmentSection()->rows()[0].items;
    // The later item is ticked first. The result is compared as a std::set, so the order of the
    // clicks cannot matter, and the second click must not lose the first.
    items->checkBoxes()[11]->click();
    items->checkBoxes()[0]->click();
    test::settle(20);
    EXPECT_EQ(stored().constraints.equipmentBlackouts.front().items,
              (std::set<EquipmentItem>{EquipmentItem::fins, EquipmentItem::bucket}));
    // The row is fetched again after settling instead of going through the earlier pointer, in
    // case the section built it anew.
    EXPECT_TRUE(form.equipmentSection()->rows()[0].items->checkBoxes()[0]->isChecked());

    // A kind segment switches the editor.
    TwoADaySection* twoADays = form.twoADaySection();
    twoADays->kindSegment(TwoADayKind::recurring)->click();
    test::settle(20);
    EXPECT_TRUE(twoADays->editor(TwoADayKind::recurring)->isVisible());
    // No weekday was picked, so Monday and Wednesday are what a newly chosen recurring schedule
    // starts with.
    EXPECT_EQ(stored().twoADaySchedule.summary(), QStringLiteral("Mon Wed"));
    const auto subtitles = form.cards()[2]->findChildren<QLabel*>();
    // Matches only the end of the text, because the card's subtitle has other words before the
    // current summary.
    EXPECT_TRUE(std::any_of(subtitles.begin(), subtitles.end(),
                            [](QLabel* l) { return l->text().endsWith(QStringLiteral("Now: Mon Wed")); }));

    // A phase bound typed in the locale's format.
    SelectAllIntField* weekly = form.phaseBoundsSection()->field(SeasonPhase::taper, PhaseBoundField::maxWeeklyYards);
    weekly->setFocus();
    weekly->selectAll();
    QTest::keyClicks(weekly, QStringLiteral("18,500"));
    // Return commits the typed number. The comma is read as digit grouping, so "18,500" is stored
    // as 18500.
    QTest::keyClick(weekly, Qt::Key_Return);
    test::settle(20);
    EXPECT_EQ(stored().constraints.phaseBounds.at("Taper").maxWeeklyYards, 18500);

    // A step lands the stored 40 lanes inside the range.
    form.poolSection()->lanesStepper()->stepDown();
    test::settle(20);
    // One step down from 40 would be 39, which is still above the range, so the value is pulled to
    // the upper end, 12.
    EXPECT_EQ(stored().poolSetup.totalLanes, 12);
}

TEST_F(TrainingPagesWidgetsTest, JournalWithASearch)
{
    JournalEntry taper;
    taper.title = QStringLiteral("Taper plan");
    taper.category = QStringLiteral("Plans");
    taper.date = local(2025, 3, 7, 9);
    taper.text = QStringLiteral("Drop volume 40% over two weeks; keep the race pace work sharp.");
    JournalEntry recap;
    recap.title = QStringLiteral("Meet recap: Spring Open");
    recap.category = QStringLiteral("Meets");
    recap.date = local(2025, 3, 9, 18);
    // The last word makes this entry match the search below through its body alone; its title does
    // not contain it.
    recap.text = QStringLiteral("Best times for 12 swimmers; relays need work on exchanges before the taper.");
    // Has neither category nor text and never mentions the searched word, so it is the one that
    // the search drops.
    JournalEntry dryland;
    dryland.title = QStringLiteral("Dryland circuit");
    dryland.date = local(2025, 3, 2, 7);
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.journal = {taper, recap, dryland}; }));
    JournalView view(store);
    view.resize(1080, 700);
    view.show();
    test::settle(100);
    EXPECT_EQ(view.list()->count(), 3);
    // Nothing is selected yet, so there is nothing to delete.
    EXPECT_FALSE(view.deleteButton()->isEnabled());
    EXPECT_EQ(view.listColumn()->width(), 300);

    // The search ignores case and looks past the title: "TAPER" finds the plan by its title and
    // the recap by its text, two of three.
    view.searchField()->lineEdit()->setText(QStringLiteral("TAPER"));
    test::settle(50);
    EXPECT_EQ(view.list()->count(), 2);
    view.model().setSelection({taper.id});
    test::settle(50);
    // The editor exists only once the selection has reached the page, and the next lines
    // dereference it.
    ASSERT_TRUE(view.editor());
    EXPECT_EQ(view.editor()->titleField()->text(), QStringLiteral("Taper plan"));
    EXPECT_EQ(view.editor()->datePicker()->date(), QDate(2025, 3, 7));
    EXPECT_TRUE(view.deleteButton()->isEnabled());
    shoot(view, "journal-search");
    test::settle(100); // a change of colours builds the page again

    // Typing keeps the editor and writes each key.
    QLineEdit* title = view.editor()->titleField();
    title->setFocus();
    // Moves the caret to the end without selecting, so the keys append to "Taper plan" instead of
    // replacing it.
    title->end(false);
    QTest::keyClicks(title, QStringLiteral(" B"));
    test::settle(20);
    EXPECT_EQ(view.editor()->titleField(), title);
    EXPECT_EQ(store.db().journal.front().title, QStringLiteral("Taper plan B"));

    QMenu menu;
    view.fillMenuForTest(menu, {taper.id, recap.id, dryland.id});
    // Editing takes a single entry, while duplicating works on several at once.
    EXPECT_FALSE(menu.actions()[0]->isEnabled()); // Edit
    EXPECT_TRUE(menu.actions()[1]->isEnabled());  // Duplicate
    // The search is still active and hides the dryland entry, yet the count below is three: the
    // detail pane counts selected ids, not visible rows.
    view.model().setSelection({taper.id, recap.id, dryland.id});
    test::settle(50);
    const auto labels = view.detail()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("3 entries selected"); }));
}

TEST_F(TrainingPagesWidgetsTest, WorkoutEditorWithThreeSets)
{
    Workout main;
    main.title = QStringLiteral("Threshold Tuesday");
    main.date = local(2025, 3, 7, 6);
    main.group = QStringLiteral("SR");
    main.coach = QStringLiteral("Kim");
    main.notes = QStringLiteral("Hold best average on the 200s.");
    // The distances add up to 1 x 800 + 8 x 200 + 6 x 100 = 3000. The third set has a stroke
    // outside the picker's choices and no work type, to see how the row shows such values and
    // whether they survive an edit.
    main.sets = {set(1, 800, "Free", "Warmup", "", "easy, build last 100"),
                 set(8, 200, "Free", "Swim", "2:40", "descend 1-4, 5-8"),
                 set(6, 100, "Kick-ish", "", "1:50", "")};
    main.sets[2].energyLevel = QStringLiteral("EN1");
    Workout other;
    other.title = QStringLiteral("Recovery");
    other.date = local(2025, 3, 6, 6);
    other.course = Course::lcm;
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        // The main workout is stored second, which is why it is read back later as workouts[1].
        db.workouts = {other, main};
        db.codes = {Code{QUuid::createUuid(), CodeType::group, "SR", "Senior"},
                    Code{QUuid::createUuid(), CodeType::wmGroup, "AG", "Age group"}};
    }));
    WorkoutsView view(store);
    view.resize(1080, 700);
    view.show();
    test::settle(100);
    ASSERT_EQ(view.list()->count(), 2);
    EXPECT_EQ(view.list()->item(0)->data(Qt::DisplayRole).toString().isEmpty(), false);
    view.model().setSelection({main.id});
    test::settle(50);
    WorkoutEditor* editor = view.editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("Total: 3000 yards"));
    EXPECT_EQ(editor->applyButton()->text(), QStringLiteral("Apply 3000 to attendance on 3/7/2025"));
    EXPECT_TRUE(editor->applyButton()->isEnabled());
    EXPECT_EQ(editor->groupPicker()->currentText(), QStringLiteral("SR"));
    // Three entries for two stored codes: the picker has one more than the codes themselves.
    EXPECT_EQ(editor->groupPicker()->count(), 3);
    ASSERT_EQ(editor->setRows().size(), size_t(3));
    EXPECT_EQ(editor->setRows()[1].reps->text(), QStringLiteral("8"));
    EXPECT_EQ(editor->setRows()[0].workType->currentText(), QStringLiteral("Warmup"));
    EXPECT_EQ(editor->setRows()[2].workType->currentText(), QStringLiteral("\u2014"));
    // An unknown stroke leaves the picker without a current choice. It must not be written back as
    // empty; the check on "Kick-ish" further down depends on that.
    EXPECT_EQ(editor->setRows()[2].stroke->currentIndex(), -1); // not one of the choices
    shoot(view, "workout-editor");
    // A change of colours builds the page again on a later turn of the event
    // loop, which on a busy machine can come after any fixed wait: each
    // change waits until the editor it replaces is gone.
    const auto recolour = [&](const QPalette& scheme) {
        // A QPointer turns null when its object is destroyed, which is how the wait below learns
        // that the old editor is gone.
        const QPointer<WorkoutEditor> shown = view.editor();
        // Setting the palette already in use builds nothing anew, so waiting then would run into
        // the time limit. That is the case on the first pass, as shoot leaves the light palette in
        // place.
        const bool changes = QApplication::palette() != scheme;
        QApplication::setPalette(scheme);
        if (changes)
            EXPECT_TRUE(test::waitUntil([&] { return !shown && view.editor(); }));
        test::settle(20);
    };
    for (bool dark : {false, true}) {
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        recolour(scheme);
        EXPECT_EQ(test::pictureProblems(view, &scheme), QStringList()) << dark;
    }
    recolour(lightPalette());
    // The pointer from before the colour changes refers to a destroyed editor and has to be
    // replaced before use.
    editor = view.editor();
    ASSERT_TRUE(editor);

    // SCY to SCM changes only the unit word.
    editor->coursePicker()->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it itself.
    Q_EMIT editor->coursePicker()->activated(1);
    test::settle(20);
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("Total: 3000 meters"));

    // Removing the middle set keeps the other rows bound to their sets.
    const QUuid third = main.sets[2].id;
    editor->setRows()[1].remove->click();
    test::settle(50);
    ASSERT_EQ(editor->setRows().size(), size_t(2));
    EXPECT_EQ(editor->setRows()[1].id, third);
    SelectAllIntField* reps = editor->setRows()[1].reps;
    reps->setFocus();
    reps->selectAll();
    QTest::keyClicks(reps, QStringLiteral("10"));
    QTest::keyClick(reps, Qt::Key_Return);
    test::settle(20);
    // A copy, so the checks below do not depend on later changes to the store.
    const Workout stored = store.db().workouts[1];
    EXPECT_EQ(stored.sets[1].reps, 10);
    // Editing the repetitions must change that one field of the stored set. The energy level and
    // the unlisted stroke would be lost if the set were built anew from what the row shows.
    EXPECT_EQ(stored.sets[1].energyLevel, QStringLiteral("EN1"));
    EXPECT_EQ(stored.sets[1].stroke, QStringLiteral("Kick-ish"));
    // With the middle set gone and ten repetitions in the last, the sum is 800 + 10 x 100 = 1800.
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("Total: 1800 meters"));

    // The day has no attendance session: the button says so and changes
    // nothing.
    const qsizetype steps = store.undoStack().size();
    editor->applyButton()->click();
    test::settle(20);
    // Checked first because the message is dereferenced below.
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("No yardage applied"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("There is no attendance session on 3/7/2025."));
    EXPECT_EQ(store.undoStack().size(), steps);
}

TEST_F(TrainingPagesWidgetsTest, EmptyWorkoutsPageShowsItsPlaceholder)
{
    WorkoutsView view(store);
    view.resize(1080, 700);
    view.show();
    test::settle(50);
    EXPECT_EQ(view.list()->count(), 0);
    EXPECT_FALSE(view.duplicateButton()->isEnabled());
    const auto labels = view.detail()->findChildren<QLabel*>();
    // With no workout selected the detail pane shows a placeholder that carries the page's name.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("Workouts"); }));
    view.addButton()->click();
    test::settle(50);
    // Adding also selects the new workout, so its editor opens without a click in the list.
    ASSERT_TRUE(view.editor());
    EXPECT_EQ(view.editor()->totalLabel()->text(), QStringLiteral("Total: 0 yards"));
    EXPECT_TRUE(view.editor()->setRows().empty());
}

} // namespace
} // namespace season_journal_workouts_widgets_test
} // namespace qvl
