// The athlete editor as the user works it, offscreen: typing writes each
// keystroke (one undo step per field) and keeps the cursor, showing a record with
// values the controls lack writes nothing, the chosen tab survives another
// selection in the Athletes page, the goal time field's commit rule, and
// pictures of every tab in both appearances.

#include "athlete_editor_fixture.h"
#include "common/gui_test_support.h"

#include "app/navigation_state.h"
#include "app/page_router.h"
#include "model/team_database.h"
#include "ui/appearance.h"
#include "ui/data_window_showing_line.h"
#include "ui/field_problem.h"
#include "ui/optional_date_picker.h"
#include "ui/time_field.h"
#include "ui/ui_scale.h"
#include "ui/zoom_environment.h"
#include "views/meets/meet_form_controls.h"
#include "views/roster/athlete_best_times_view.h"
#include "views/roster/athlete_editor_view.h"
#include "views/roster/athlete_goal_rows.h"
#include "views/roster/athlete_results_view.h"
#include "views/roster/athletes_view.h"
#include "store/edits/store_edits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::at;

// The fixture lends the editor its store and data window. TearDown ends the editor first and only
// then puts the light scheme and palette back, because both belong to the application and a dark
// test would otherwise colour the tests after it.
class AthleteEditorViewTest : public test::AthleteEditorFixture {
protected:
    void SetUp() override
    {
        AthleteEditorFixture::SetUp();
        // A fixed style keeps sizes and pictures independent of the desktop's own style. The
        // application takes ownership of the style object.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    void TearDown() override
    {
        editor.reset();
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
    }

    // Replaces an editor opened earlier, so references from an earlier call end here. The new
    // editor is built before the old one is deleted.
    AthleteEditor& open(double zoom = 1.0, QSize size = QSize(760, 900))
    {
        editor = std::make_unique<AthleteEditor>(store, *dataWindow, swimmer.id, zoom);
        editor->model().setClock([this] { return now; });
        editor->resize(size);
        editor->show();
        test::settle(50);
        return *editor;
    }

    std::unique_ptr<AthleteEditor> editor;
};

TEST_F(AthleteEditorViewTest, TypingIntoNotesWritesEachKeystrokeAndKeepsTheCursor)
{
    load();
    AthleteEditor& view = open();
    QPlainTextEdit* notes = view.textEditor(QStringLiteral("Notes"));
    ASSERT_TRUE(notes);
    notes->setFocus();
    test::settle(20);
    const quint64 revision = store.revision();
    const qsizetype steps = store.undoStack().size();
    QTest::keyClicks(notes, QStringLiteral("abc"));
    test::settle(20);
    // Three keys make three writes, yet they are merged into one undo step, as the next check of
    // the stack shows.
    EXPECT_EQ(store.revision(), revision + 3);
    EXPECT_EQ(stored().notes, QStringLiteral("abc"));
    EXPECT_EQ(stored().lastUpdated, test::kEditClock);
    // The run of typing is one step.
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Athlete"));
    // Each write comes back to the editor as a store change. Setting the whole text again would
    // move the cursor to the start; it must stay behind the third letter.
    EXPECT_EQ(notes->textCursor().position(), 3);

    // A change made elsewhere shows at once in a field that is not focused.
    QLineEdit* last = view.lineEdit(QStringLiteral("Last"));
    ASSERT_TRUE(last);
    // The focus is still in the notes, so the last name field is free to take the new value. There
    // is no wait between the mutation and the check.
    EXPECT_TRUE(store.mutate(QStringLiteral("Rename"), [this](TeamDatabase& db) { db.athletes[0].lastName = QStringLiteral("Moss"); }));
    EXPECT_EQ(last->text(), QStringLiteral("Moss"));
    EXPECT_EQ(view.nameLabel()->text(), stored().displayName());
}

// A key typed into the notes leaves the best times' widgets as they are; a
// faster swim, a changed palette each draw the grid again.
TEST_F(AthleteEditorViewTest, ANotesKeyLeavesTheBestTimesWidgetsAndAFasterSwimRedrawsThem)
{
    const Meet meet = addMeet("Winter Championships", at(2025, 12, 12));
    addSwim(&meet, Stroke::free, 100, Course::scy, 61.25);
    load();
    AthleteEditor& view = open();
    // Looked up again on each call, because a redraw replaces the labels and a kept pointer could
    // dangle.
    const auto times = [&] { return view.bestTimes()->grid()->findChildren<QLabel*>(QStringLiteral("bestTime")); };
    ASSERT_EQ(times().size(), 1);
    // A mark on the label shown: a label drawn anew carries none.
    const auto marked = [&] { return times().front()->property("shownBefore").isValid(); };
    times().front()->setProperty("shownBefore", true);
    EXPECT_EQ(times().front()->text(), QStringLiteral("1:01.25"));
    QComboBox* picker = view.bestTimes()->standardsPicker();
    const int choices = picker->count();

    QPlainTextEdit* notes = view.textEditor(QStringLiteral("Notes"));
    ASSERT_TRUE(notes);
    notes->setFocus();
    const quint64 revision = store.revision();
    QTest::keyClicks(notes, QStringLiteral("ab"));
    test::settle(20);
    // Both keys were written to the store, so the mark that survives below is not due to a missing
    // update.
    EXPECT_EQ(store.revision(), revision + 2);
    ASSERT_EQ(times().size(), 1);
    EXPECT_TRUE(marked());
    EXPECT_EQ(picker->count(), choices);

    const QUuid swimID = db.results.at(0).id;
    // The swim goes from 61.25 to 60.5 seconds, shown as 1:01.25 and then 1:00.50. The label
    // without the mark is a new one, so the grid was drawn again.
    EXPECT_TRUE(edits::updateResults(store, {swimID}, QStringLiteral("Edit Result"), [](SwimResult& r) { r.time = 60.5; }));
    test::settle(20);
    ASSERT_EQ(times().size(), 1);
    EXPECT_EQ(times().front()->text(), QStringLiteral("1:00.50"));
    EXPECT_FALSE(marked());
    // The new label has to be marked for the palette step, or the last check would pass without a
    // redraw.
    times().front()->setProperty("shownBefore", true);

    // The times are the same as before; the palette alone has to make refresh() draw again. The
    // call is made by hand here.
    view.setPalette(darkPalette());
    view.bestTimes()->refresh();
    test::settle(20);
    ASSERT_EQ(times().size(), 1);
    EXPECT_FALSE(marked());
}

TEST_F(AthleteEditorViewTest, ShowingValuesTheControlsLackWritesNothing)
{
    // The reference stays good because no athlete is appended in this test. It also serves as the
    // expected record after the tabs have been shown.
    Athlete& a = db.athletes[0];
    // These values lie outside what the controls offer: 150 is above the age stepper's 110, 2200
    // and 3000 are above the year steppers' 2100, the group code and the team are in no list, and
    // mixed is not a gender to pick. A control that corrected its value while being filled would
    // write it back and lose the stored one.
    a.age = 150;
    a.hsGradYear = 2200;
    a.groupCode = QStringLiteral("ZZ");
    a.registration.citizenship = QStringLiteral("usa");
    a.registration.year = 3000;
    a.teamID = QUuid::createUuid();
    a.gender = Gender::mixed;
    a.trainingGroup = QStringLiteral("Butterfly squad");
    // One custom value instead of eight: showing the blank fields must not pad the stored list.
    a.customValues = {QStringLiteral("one")};
    GoalTime diving;
    diving.stroke = Stroke::diving;
    diving.distance = 1;
    a.goals = {diving};
    load();
    const quint64 revision = store.revision();
    AthleteEditor& view = open();
    for (int tab : {1, 2, 3, 0}) {
        view.tabButton(tab)->click();
        test::settle(30);
    }
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(stored(), a);

    // An empty selection, where picking the first entry would show a gender the athlete does not
    // have. The stored group and citizenship codes do appear, since their choices include the
    // stored value.
    EXPECT_EQ(view.picker(QStringLiteral("Gender"))->currentIndex(), -1);
    EXPECT_EQ(view.picker(QStringLiteral("Team"))->currentIndex(), -1);
    EXPECT_EQ(view.picker(QStringLiteral("Group"))->currentText(), QStringLiteral("ZZ"));
    EXPECT_EQ(view.picker(QStringLiteral("Citizenship"))->currentText(), QStringLiteral("usa"));
    EXPECT_EQ(view.ageStepper()->label()->text(), QStringLiteral("Age 150"));
    EXPECT_EQ(view.gradYearStepper()->label()->text(), QStringLiteral("Grad year 2200"));
    // Above the range up is disabled, and one press of down below goes from 2200 straight to 2100.
    EXPECT_FALSE(view.gradYearStepper()->upButton()->isEnabled());
    EXPECT_EQ(view.registrationYearStepper()->label()->text(), QStringLiteral("Year 3000"));

    // A pick stores the choice; the stepper steps back into its range.
    QComboBox* gender = view.picker(QStringLiteral("Gender"));
    // setCurrentIndex() does not send activated(), which Qt sends for a choice made by the user,
    // so the test sends it.
    gender->setCurrentIndex(0);
    Q_EMIT gender->activated(0);
    EXPECT_EQ(stored().gender, Gender::female);
    view.gradYearStepper()->downButton()->click();
    EXPECT_EQ(stored().hsGradYear, 2100);
}

TEST_F(AthleteEditorViewTest, TitlesComeFromThePreferencesAndFollowThem)
{
    db.preferences.stateLabel = QStringLiteral("Province");
    db.preferences.customFieldNames = {QStringLiteral("Suit"), QStringLiteral("Cap"), QStringLiteral("Lane")};
    load();
    AthleteEditor& view = open();
    for (const char* block : {"Primary state", "Secondary state"}) {
        QLineEdit* state = view.lineEdit(QString::fromLatin1(block));
        ASSERT_TRUE(state) << block;
        EXPECT_EQ(state->placeholderText(), QStringLiteral("Province"));
    }
    EXPECT_TRUE(view.lineEdit(QStringLiteral("Suit")));
    EXPECT_TRUE(view.lineEdit(QStringLiteral("Custom 4")));
    EXPECT_EQ(view.ageStepper()->toolTip(),
              QStringLiteral("Typed age, used for eligibility when there is no birth date (Harnel's manual age)"));
    EXPECT_EQ(view.picker(QStringLiteral("Training group"))->toolTip(),
              QStringLiteral("Lane / training group used by Practice Calendar and the practice generator"));

    // The open editor has to follow the change without being opened again: the placeholder goes
    // blank and the field is found under its new title.
    EXPECT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.preferences.stateLabel = QString();
        db.preferences.customFieldNames[0] = QStringLiteral("Suit size");
    }));
    EXPECT_EQ(view.lineEdit(QStringLiteral("Primary state"))->placeholderText(), QString());
    EXPECT_TRUE(view.lineEdit(QStringLiteral("Suit size")));

    // Typing into one contact block leaves the other alone.
    QLineEdit* secondaryCity = view.lineEdit(QStringLiteral("Secondary City"));
    ASSERT_TRUE(secondaryCity);
    // The contacts tab has to be in front before one of its fields can take the focus.
    view.setTab(AthleteEditor::contacts);
    secondaryCity->setFocus();
    QTest::keyClicks(secondaryCity, QStringLiteral("Bath"));
    EXPECT_EQ(stored().secondary->city, QStringLiteral("Bath"));
    EXPECT_EQ(stored().primary.city, QString());
}

TEST_F(AthleteEditorViewTest, ActiveSwitchAndDeriveButtonFollowTheRecord)
{
    db.athletes[0].birthDate = at(2012, 6, 15, 0);
    load();
    AthleteEditor& view = open();
    // Disabled because the birth date decides the age. The derive button is disabled because the
    // athlete has no class code.
    EXPECT_FALSE(view.ageStepper()->isEnabled());
    EXPECT_FALSE(view.deriveButton()->isEnabled());
    QAbstractButton* active = view.checkBox(QStringLiteral("Active"));
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->isChecked());
    active->click();
    EXPECT_TRUE(stored().isInactive);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Inactive"));
    EXPECT_TRUE(view.captionLabel()->text().endsWith(QStringLiteral(" · INACTIVE")));
    store.undo();
    EXPECT_TRUE(active->isChecked());

    // Clicking the picker's check box off removes the birth date, which hands the age back to the
    // stepper.
    view.datePicker(QStringLiteral("Birth date"))->checkBox()->click();
    EXPECT_FALSE(stored().birthDate.has_value());
    EXPECT_TRUE(view.ageStepper()->isEnabled());
}

TEST_F(AthleteEditorViewTest, GoalRowsWriteOnCommitAndUnreadableTimeKeepsTheGoal)
{
    load();
    AthleteEditor& view = open();
    view.goals()->addButton()->click();
    test::settle(20);
    ASSERT_EQ(view.goals()->rows().size(), 1u);
    const AthleteGoalsSection::Row& row = view.goals()->rows()[0];
    EXPECT_EQ(row.best->text(), QStringLiteral("no swims"));
    QLineEdit* time = row.time->lineEdit();
    time->setFocus();
    QTest::keyClicks(time, QStringLiteral("1:05.3"));
    EXPECT_EQ(stored().goals[0].time, 0); // nothing until the commit
    // Return is the commit here, and 1:05.3 becomes 60 + 5.3 = 65.3 seconds.
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored().goals[0].time, 65.3);
    // Text that is not a time keeps the goal's time: the field keeps it,
    // marked, and says why.
    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("soon"));
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored().goals[0].time, 65.3);
    EXPECT_EQ(time->text(), QStringLiteral("soon"));
    EXPECT_TRUE(fieldProblem(time).contains(QStringLiteral("1:05.30"))) << fieldProblem(time).toStdString();
    test::saveScreenshot(view, QStringLiteral("roster/athlete-goal-time-not-a-time"));
    time->selectAll();
    // NT is a readable entry meaning no time: it stores 0, which the field shows as blank, and it
    // takes the mark off.
    QTest::keyClicks(time, QStringLiteral("NT"));
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_EQ(stored().goals[0].time, 0);
    EXPECT_EQ(time->text(), QString());
    EXPECT_TRUE(fieldProblem(time).isEmpty());
    // A goal's time goes through the general write path, so the step is not named after the goal
    // as adding and removing are.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Athlete"));
}

// A blank last name is never stored: the field is marked and says why while
// it is blank, and shows the stored name again once left.
TEST_F(AthleteEditorViewTest, ABlankLastNameIsMarkedAndNotStored)
{
    load();
    AthleteEditor& view = open();
    QLineEdit* last = view.lineEdit(QStringLiteral("Last"));
    ASSERT_TRUE(last);
    const QString stored = this->stored().lastName;
    ASSERT_FALSE(stored.isEmpty());
    const qsizetype steps = store.undoStack().size();
    last->setFocus();
    test::settle(20);
    last->selectAll();
    // Select and Backspace empty the field with one key, so the store is offered one blank text
    // and no shortened names in between.
    QTest::keyClick(last, Qt::Key_Backspace);
    test::settle(20);
    EXPECT_EQ(this->stored().lastName, stored);
    EXPECT_EQ(last->text(), QString());
    EXPECT_EQ(fieldProblem(last), QStringLiteral("An athlete needs a last name."));
    EXPECT_EQ(store.undoStack().size(), steps);
    test::saveScreenshot(view, QStringLiteral("roster/athlete-blank-last-name"));

    // Typing a name takes the mark off and stores it.
    QTest::keyClicks(last, QStringLiteral("Moss"));
    EXPECT_EQ(this->stored().lastName, QStringLiteral("Moss"));
    EXPECT_TRUE(fieldProblem(last).isEmpty());

    // Left blank, the field shows the stored name again.
    last->selectAll();
    QTest::keyClick(last, Qt::Key_Backspace);
    EXPECT_FALSE(fieldProblem(last).isEmpty());
    // Moving the focus to another field is what ends the editing. The name that returns is Moss,
    // the last one stored, not the one from the start.
    view.lineEdit(QStringLiteral("First"))->setFocus();
    test::settle(20);
    EXPECT_EQ(last->text(), QStringLiteral("Moss"));
    EXPECT_TRUE(fieldProblem(last).isEmpty());
    EXPECT_EQ(this->stored().lastName, QStringLiteral("Moss"));
}

TEST_F(AthleteEditorViewTest, ChosenTabSurvivesAnotherSelection)
{
    Athlete other = test::athlete("Other", "Olga", Gender::female);
    db.athletes.append(other);
    load();
    UIScale scale(*defaults, nullptr);
    NavigationState navigation;
    // The factory is set for the whole program and lets the page build this editor in its
    // inspector. It is cleared at the end so that later tests start without it.
    setAthleteEditorFactory(&AthleteEditor::makeForInspector);
    AthletesView page(PageEnvironment{store, navigation, scale, *dataWindow}, *defaults);
    page.resize(1280, 760);
    page.show();
    test::settle(50);
    page.model().selectOnly(swimmer.id);
    test::settle(50);
    auto* first = qobject_cast<AthleteEditor*>(page.inspectorContent());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tab(), AthleteEditor::info);
    test::checkScreenshot(page, QStringLiteral("athlete-editor/in-page"));
    // The tab is chosen in the first athlete's editor, and the next selection must open on it. The
    // inspector's content is fetched again after that, and first is not used any more.
    first->tabButton(AthleteEditor::medical)->click();
    page.model().selectOnly(other.id);
    test::settle(50);
    auto* second = qobject_cast<AthleteEditor*>(page.inspectorContent());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->model().athleteID(), other.id);
    EXPECT_EQ(second->tab(), AthleteEditor::medical);
    EXPECT_TRUE(second->tabPage(AthleteEditor::medical)->isVisible());
    EXPECT_FALSE(second->tabPage(AthleteEditor::info)->isVisible());
    setAthleteEditorFactory({});
}

TEST_F(AthleteEditorViewTest, ResultsTableDeletesTheSelectedSwims)
{
    const Meet meet = addMeet("Meet", at(2025, 4, 12));
    // The id is copied at once, since the returned reference may dangle when the next swim is
    // appended.
    const QUuid a = addSwim(&meet, Stroke::free, 50, Course::scy, 30).id;
    const QUuid b = addSwim(&meet, Stroke::free, 100, Course::scy, 65).id;
    addSwim(&meet, Stroke::free, 200, Course::scy, 140);
    load();
    AthleteEditor& view = open();
    AthleteResultsView* results = view.results();
    QStringList asked;
    // Answers the question in place of a dialog, which would block the test, and records it for
    // the check below.
    results->model().setConfirm([&](const QString& message, const QString&) {
        asked << message;
        return true;
    });
    EXPECT_FALSE(results->deleteButton()->isEnabled());
    // The three swims are different events, so each one is its event's lifetime best.
    EXPECT_EQ(results->summaryLabel()->text(), QStringLiteral("3 swims · 3 lifetime bests"));
    EXPECT_FALSE(results->windowLine()->isVisible());
    results->table()->selectRow(0);
    results->table()->selectionModel()->select(results->tableModel()->index(1, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(results->deleteButton()->text(), QStringLiteral("Delete 2 results"));
    EXPECT_EQ(results->model().selection(), (QSet<QUuid>{a, b}));
    results->deleteButton()->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete 2 swims?")});
    EXPECT_EQ(results->tableModel()->rowCount(), 1);
    // The selection must go with the deleted rows, or the button would stay enabled with ids that
    // are gone.
    EXPECT_FALSE(results->deleteButton()->isEnabled());
    EXPECT_EQ(results->deleteButton()->text(), QStringLiteral("Delete result"));
}

// ----- pictures ---------------------------------------------------------------------------

TEST_F(AthleteEditorViewTest, PicturesOfEveryTab)
{
    Athlete& a = db.athletes[0];
    a.middleName = QStringLiteral("Grace");
    a.birthDate = at(2012, 6, 15, 0);
    a.registrationID = QStringLiteral("061512ADALANE");
    a.schoolYear = QStringLiteral("FR");
    a.hsGradYear = 2030;
    a.notes = QStringLiteral("Strong underwaters; working on breakouts.");
    a.primary.mailTo = QStringLiteral("Maria Lane");
    a.primary.address = QStringLiteral("12 Harbor Road");
    a.primary.city = QStringLiteral("Portland");
    a.primary.state = QStringLiteral("ME");
    a.primary.zip = QStringLiteral("04101");
    a.primary.cell = QStringLiteral("207-555-0134");
    a.primary.email = QStringLiteral("maria.lane@example.com");
    a.medical.allergies = QStringLiteral("Penicillin");
    a.medical.emergencyContact = QStringLiteral("Tom Lane");
    a.medical.emergencyPhone = QStringLiteral("207-555-0199");
    a.registration.status = RegistrationStatus::renewal;
    a.registration.year = 2026;
    a.registration.flags = {{QStringLiteral("YMCA"), true}};
    a.recruiting.edit().gpa = QStringLiteral("3.9");
    a.recruiting.edit().height = QStringLiteral("5'7\"");
    for (const auto& [stroke, distance, time] :
         {std::tuple{Stroke::free, 100, 58.4}, std::tuple{Stroke::back, 100, 0.0}, std::tuple{Stroke::fly, 200, 139.9}}) {
        GoalTime goal;
        goal.stroke = stroke;
        goal.distance = distance;
        goal.time = time;
        a.goals.push_back(goal);
    }
    db.preferences.customFieldNames = {QStringLiteral("Suit size"), QStringLiteral("Cap"), QStringLiteral("Lane")};
    TimeStandardSet set;
    set.name = QStringLiteral("Age group motivational");
    set.designators = {{QUuid::createUuid(), QStringLiteral("AA"), {}}, {QUuid::createUuid(), QStringLiteral("A"), {}}};
    const Stroke strokes[] = {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im};
    const Meet meets[] = {addMeet("Winter Championships", at(2025, 12, 12)), addMeet("Holiday Classic", at(2025, 11, 20)),
                          addMeet("New England Age Group Invitational", at(2025, 10, 18))};
    int n = 0;
    int m = 0;
    for (const Meet& meet : meets) {
        // The second meet's fifties are swum in the other course, so the best times have more than
        // one course to show.
        const Course fiftyCourse = m++ == 1 ? Course::lcm : Course::scy;
        for (const Stroke stroke : strokes) {
            const qint64 distance = stroke == Stroke::im ? 200 : 100;
            // n grows through the meets, so the same event gets slower from one meet to the next
            // and the first meet listed holds the best. The medley at the first meet has n = 8:
            // 150 + 8 × 0.37 = 152.96 seconds.
            const double base = stroke == Stroke::im ? 150.0 : 62.0 + 4 * int(stroke);
            // The reference is used before the fifty is appended and not after, since appending
            // may move the results.
            SwimResult& swim = addSwim(&meet, stroke, distance, Course::scy, base + n * 0.37);
            swim.place = 1 + n % 6;
            swim.points = n % 3 == 0 ? 9 : 0;
            swim.splits = {base / 2.1};
            if (n == 7)
                swim.status = ResultStatus::dq;
            ++n;
            // The medley has no fifty. n was counted already, so a meet adds nine swims.
            if (stroke == Stroke::im)
                continue;
            SwimResult& fifty = addSwim(&meet, stroke, 50, fiftyCourse, base / 2.2 + n * 0.1);
            fifty.round = Round::prelim;
            ++n;
        }
        StandardRow row;
        row.gender = Gender::female;
        row.stroke = Stroke::free;
        row.distance = 100;
        row.faster = {{60.0, 63.0}, {}, {}};
        set.rows.push_back(row);
    }
    db.standards = {set};
    load();
    const double zoom = 1.25;
    for (const bool dark : {false, true}) {
        // The scheme must be in place before the editor is built, and the previous editor is gone
        // by then, so neither picture mixes the two.
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // The size grows with the zoom: 760 by 2600 becomes 950 by 3250.
        AthleteEditor& view = open(zoom, QSize(int(760 * zoom), int(2600 * zoom)));
        view.setPalette(scheme);
        // The standard has to be chosen before refresh(); the tags checked at the end come from
        // it.
        view.bestTimes()->model().setStandardID(set.id);
        view.bestTimes()->refresh();
        const char* const names[] = {"info", "contacts", "medical", "registration"};
        for (int tab = 0; tab < 4; ++tab) {
            view.tabButton(tab)->click();
            test::settle(100);
            test::checkScreenshot(view, QStringLiteral("athlete-editor/") + QString::fromLatin1(names[tab]) + suffix,
                                  &scheme);
        }
        // findChildren also finds widgets on hidden tabs, so it does not matter that registration
        // is in front.
        EXPECT_FALSE(view.bestTimes()->findChildren<QLabel*>(QStringLiteral("standardTag")).isEmpty());
        editor.reset();
    }
}

} // namespace
} // namespace qvl
