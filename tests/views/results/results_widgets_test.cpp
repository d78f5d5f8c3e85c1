// The Results page's widgets over a real store: what the header shows, the
// event list and its choice, the pane's menus, sheet and button, and Tab
// from the event list into keying.

#include "common/gui_test_support.h"
#include "results_fixture.h"
#include "ui/widget_test_support.h"

#include "app/navigation_state.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/athlete_picker.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "views/results/event_results_pane.h"
#include "views/results/results_key_by_event.h"
#include "views/results/results_view.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Gives each test a fresh fixture in a real store. f.db is the test's own copy: a test that
// changes it must call loadInto again before the widgets can see the change, and f's IDs stay
// valid for comparing with what the widgets show.
class ResultsWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        f = test::makeResultsFixture();
        test::loadInto(store, f.db);
    }

    // Joins place, name and mark of each listed swim in list order, such as "1 Kim, Mia 1:00.25";
    // a swim without a place starts with a dash.
    QStringList rowNames(EventResultsPane* pane) const
    {
        QStringList names;
        for (const SwimListModel::Row& row : pane->swimRows()->rows())
            names << row.place + QLatin1Char(' ') + row.name + QLatin1Char(' ') + row.mark;
        return names;
    }

    // Compares the whole raw text, doubled ampersands included, and gives nullptr when nothing
    // matches, so callers assert the result before they trigger it.
    QAction* menuAction(QMenu* menu, const QString& text) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    test::ResultsFixture f;
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
};

TEST_F(ResultsWidgets, TheHeaderFollowsTheMeetAndANewPageStartsAtKeyByEvent)
{
    {
        ResultsView page(store, nav, *dataWindow, nullptr, defaults.get());
        // The page is never shown in this test, so isVisible would be false for all its parts;
        // isHidden tells only what was hidden on purpose.
        EXPECT_TRUE(page.countsLabel()->isHidden());
        EXPECT_TRUE(page.toolsButton()->isHidden());
        EXPECT_TRUE(qobject_cast<EmptyState*>(page.contentWidget()));

        // No rebuild is called here: the page has to follow the navigation state by itself.
        nav.setMeetID(f.meet.id);
        EXPECT_FALSE(page.toolsButton()->isHidden());
        EXPECT_EQ(page.countsLabel()->text(), QStringLiteral("1 swims · 1 lifetime bests"));
        EXPECT_TRUE(page.keyByEvent());
        EXPECT_EQ(page.toolsMenu()->actions().size(), 3);

        page.setMode(ResultsMode::browse);
        EXPECT_FALSE(page.keyByEvent());
        EXPECT_TRUE(page.lockButton()->isHidden());

        // The navigation state still holds the deleted meet's ID. The page must then fall back to
        // the empty state, while the header keeps its tools button and counts zero.
        EXPECT_TRUE(store.mutate(QStringLiteral("Delete Meets"), [](TeamDatabase& db) {
            db.meets.clear();
            db.results.clear();
        }));
        page.rebuild();
        EXPECT_TRUE(qobject_cast<EmptyState*>(page.contentWidget()));
        EXPECT_EQ(page.countsLabel()->text(), QStringLiteral("0 swims · 0 lifetime bests"));
        EXPECT_FALSE(page.toolsButton()->isHidden());
        // Brings the meet back, so that the second page has one to open.
        store.undo();
    }
    // The first page was left in browse mode and is gone by now, so this shows that the mode is
    // not carried over to a new page.
    ResultsView again(store, nav, *dataWindow, nullptr, defaults.get());
    EXPECT_EQ(again.mode(), ResultsMode::keyByEvent);
    EXPECT_TRUE(again.modeButton(ResultsMode::keyByEvent)->isChecked());
    EXPECT_TRUE(again.keyByEvent());
}

TEST_F(ResultsWidgets, AddingFromEntriesMovesTheChoiceToTheNewResultEventOnTheSameRow)
{
    ResultsKeyByEvent view(store, f.meet.id, nullptr, defaults.get());
    view.resize(1100, 600);
    ASSERT_TRUE(test::showAndActivate(&view));
    ASSERT_EQ(view.model().eventID(), f.girls100Free.id);
    EXPECT_FALSE(view.eventList()->item(0)->data(ResultsKeyByEvent::checkedRole).toBool());
    EXPECT_TRUE(view.eventList()->item(1)->data(ResultsKeyByEvent::checkedRole).toBool()) << "the boys' swim";

    EventResultsPane* pane = view.pane();
    ASSERT_TRUE(pane);
    // The test never opens the menu, so it has it filled by hand before looking for an action.
    pane->rebuildAddMenu();
    QAction* fromEntries = menuAction(pane->addMenu(), QStringLiteral("From entries (3)"));
    ASSERT_TRUE(fromEntries);
    fromEntries->trigger();
    test::settle(100);

    // The three added swims belong to a result event with an ID of its own. The choice has to move
    // to that ID, yet the list still shows it on row 0, now checked.
    EXPECT_NE(view.model().eventID(), f.girls100Free.id);
    EXPECT_EQ(view.eventList()->currentRow(), 0);
    EXPECT_EQ(view.eventList()->item(0)->data(ResultsKeyByEvent::eventIDRole).toUuid(), view.model().eventID());
    EXPECT_TRUE(view.eventList()->item(0)->data(ResultsKeyByEvent::checkedRole).toBool());
    ASSERT_EQ(view.pane(), pane) << "the same pane follows the twin";
    EXPECT_EQ(pane->swimRows()->rowCount(), 3);
    // Three swims are listed but just one is selected, and that is what brings up the editor
    // instead of another column content.
    EXPECT_EQ(pane->swimsList()->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(pane->editorColumnWidget()->objectName(), QStringLiteral("editorColumnContent"));
    // The meta-object gives the class name with its namespace, so the editor's type can be checked
    // without its header.
    EXPECT_EQ(QString::fromLatin1(pane->editorColumnWidget()->metaObject()->className()),
              QStringLiteral("qvl::ResultEditorWidget"))
        << "one swim selected: the editor";
}

TEST_F(ResultsWidgets, PlaceAndScoreResortsTheListAndTheRoundPickerListsThatRound)
{
    // Four swims of one event: two timed, one to be disqualified and one from the prelims. The
    // pane first lists three of them by time, 60.25 before 61.5, with the disqualified one last;
    // the prelim swim stays out until its round is chosen.
    f.db.results = {test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 61.5),
                    test::resultsSwim(f.meet, f.girls100Free, f.girls[1].id, 0),
                    test::resultsSwim(f.meet, f.girls100Free, f.girls[2].id, 60.25),
                    test::resultsSwim(f.meet, f.girls100Free, f.girls[3].id, 59.0, Round::prelim)};
    f.db.results[1].status = ResultStatus::dq;
    test::loadInto(store, f.db);
    // The pane works on this very object, as the selection checks below show, so it has to outlive
    // the pane.
    KeyByEventState state;
    EventResultsPane pane(store, f.meet.id, f.girls100Free, state, {});
    EXPECT_EQ(rowNames(&pane), (QStringList{QStringLiteral("— Kim, Mia 1:00.25"), QStringLiteral("— Roe, Ann 1:01.50"),
                                            QStringLiteral("— Doe, Jane DQ")}));
    // A button shows a doubled ampersand as a single one; the undo name is plain text and has just
    // one.
    EXPECT_EQ(pane.placeAndScoreButton()->text(), QStringLiteral("Place && score"));
    pane.placeAndScoreButton()->click();
    EXPECT_EQ(rowNames(&pane).first(), QStringLiteral("1 Kim, Mia 1:00.25"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Place & Score"));

    // Selects a swim that the prelim list does not hold, so that the change of round has something
    // to drop.
    state.selection = {f.db.results[0].id};
    pane.setRound(Round::prelim);
    EXPECT_EQ(rowNames(&pane), QStringList{QStringLiteral("— Alvarez, Sofia 59.00")});
    EXPECT_TRUE(state.selection.isEmpty()) << "swims no longer listed leave the selection";
}

TEST_F(ResultsWidgets, RelayMenuDoublesAmpersandsAndTheSheetAddsTheChosenAthlete)
{
    f.db.teams[0].code = QStringLiteral("A&B");
    test::loadInto(store, f.db);
    KeyByEventState state;
    EventResultsPane relays(store, f.meet.id, f.girlsFreeRelay, state, {});
    relays.rebuildAddMenu();
    // The menu text needs the team code's ampersand doubled, while the row name further down shows
    // the code as stored.
    QAction* team = menuAction(relays.addMenu(), QStringLiteral("A&&B relay"));
    ASSERT_TRUE(team);
    team->trigger();
    ASSERT_EQ(relays.swimRows()->rowCount(), 1);
    EXPECT_EQ(relays.swimRows()->rows()[0].name, QStringLiteral("A&B 'A'"));
    EXPECT_EQ(relays.swimRows()->rows()[0].legs, QStringLiteral("Legs not named"));

    // Shares the state with the relay pane above, so the selection of exactly one swim at the end
    // also shows that nothing from the relay is left in it.
    EventResultsPane pane(store, f.meet.id, f.girls100Free, state, {});
    pane.resize(900, 500);
    ASSERT_TRUE(test::showAndActivate(&pane));
    AddSwimSheet* sheet = pane.openAddSwimSheet();
    ASSERT_TRUE(sheet);
    // Without a chosen athlete there is nothing to add.
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    for (const Athlete& athlete : sheet->picker()->candidates())
        EXPECT_EQ(athlete.gender, Gender::female);
    sheet->picker()->setSelection(f.girls[2].id);
    // Choosing an athlete is imitated in two steps, the picker's selection and then its signal;
    // the button is checked after both.
    Q_EMIT sheet->picker()->selectionChanged(f.girls[2].id);
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();
    // Lets the event loop run, so that the closed sheet is gone before the pane is asked for it.
    test::settle(50);
    EXPECT_FALSE(pane.addSwimSheet());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Swim"));
    ASSERT_EQ(state.selection.size(), 1);
    // No time was typed in the sheet, so the new swim reads NT and has no place. The fixture's one
    // stored swim is a boy's and is not listed here.
    EXPECT_EQ(rowNames(&pane), QStringList{QStringLiteral("— Kim, Mia NT")});
}

TEST_F(ResultsWidgets, TabFromTheEventListStartsKeyingAndEscapeComesBack)
{
    // The second swim is the faster one, so it heads the list although it comes later in the data;
    // that is why results[1] is expected below.
    f.db.results = {test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 61.5),
                    test::resultsSwim(f.meet, f.girls100Free, f.girls[1].id, 60.0)};
    test::loadInto(store, f.db);
    ResultsKeyByEvent view(store, f.meet.id, nullptr, defaults.get());
    view.resize(1100, 600);
    ASSERT_TRUE(test::showAndActivate(&view));
    // Puts the focus in a known place first, since what Tab does depends on where it starts.
    view.focusEventList();
    test::settle(50);
    ASSERT_TRUE(view.eventList()->hasFocus());
    test::press(Qt::Key_Tab);
    test::settle(50);
    ASSERT_TRUE(view.pane());
    EXPECT_EQ(view.model().state().selection, QSet<QUuid>{f.db.results[1].id}) << "the first listed swim";
    QWidget* editor = view.pane()->editorColumnWidget();
    test::settle(100);
    // With no focus widget at all isAncestorOf gets a null pointer and answers false, so the check
    // fails without a crash.
    EXPECT_TRUE(editor->isAncestorOf(QApplication::focusWidget())) << "the editor entered its flow";

    test::press(Qt::Key_Escape);
    test::settle(50);
    EXPECT_TRUE(view.eventList()->hasFocus());
    // Escape gives back the focus only; the swim stays selected.
    EXPECT_EQ(view.model().state().selection, QSet<QUuid>{f.db.results[1].id});
}

} // namespace
} // namespace qvl
