// The result editor, the pane's batch menu and the results browser as
// widgets over a real store: keys on the editor's cells, keying a whole
// event, what is stored when the keyboard leaves, deleting from the editor,
// and the browser's delete and menus.

#include "common/gui_test_support.h"
#include "results_fixture.h"
#include "ui/widget_test_support.h"

#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "ui/flow_context.h"
#include "views/results/event_results_pane.h"
#include "views/results/result_editor_widget.h"
#include "views/results/results_browser.h"
#include "views/results/results_key_by_event.h"

#include "ui/form_card.h"
#include "ui/time_field.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace qvl {
namespace {

// Keys go to whichever widget has the focus, so tests show and activate a window first and let
// events run with settle before they look at the focus or at a rebuilt editor. The store is
// checked by swim id.
class ResultEditorKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        f = test::makeResultsFixture();
        f.db.results.clear();
        // The first swim has splits that end on its time, 29.0 and 60.0; the second has none, so a
        // write to the wrong one shows.
        first = test::resultsSwim(f.meet, f.girls100Free, f.girls[0].id, 60.0);
        first.splits = {29.0, 60.0};
        second = test::resultsSwim(f.meet, f.girls100Free, f.girls[1].id, 61.0);
        f.db.results = {first, second};
        test::loadInto(store, f.db);
    }

    SwimResult stored(const QUuid& id) const
    {
        for (const SwimResult& r : store.db().results) {
            if (r.id == id)
                return r;
        }
        // A missing swim comes back as a default one without failing the test, so a check against
        // a default value, such as empty splits, does not prove that the swim is there.
        return {};
    }

    // The keying view, shown, keying the first swim from its time cell.
    std::unique_ptr<ResultsKeyByEvent> startKeying()
    {
        auto view = std::make_unique<ResultsKeyByEvent>(store, f.meet.id, nullptr, defaults.get());
        view->resize(1200, 700);
        EXPECT_TRUE(test::showAndActivate(view.get()));
        // The focus starts on the event list and one Tab takes it into the editor's time cell. The
        // waits let the view catch up before the next key and before a test asks for the editor.
        view->focusEventList();
        test::settle(50);
        test::press(Qt::Key_Tab);
        test::settle(120);
        return view;
    }
    ResultEditorWidget* editorOf(ResultsKeyByEvent& view) const
    {
        // Null when there is no pane or its editor column shows something else, which is why
        // callers assert on it. The pane owns the widget and may replace it when the selection
        // changes, so tests fetch it again after such a step.
        return view.pane() ? qobject_cast<ResultEditorWidget*>(view.pane()->editorColumnWidget()) : nullptr;
    }
    static std::optional<qint64> currentColumn(ResultEditorWidget* editor)
    {
        // No value means that none of the editor's cells is current, which is different from
        // column 0, the time cell.
        const auto& at = editor->flowContext()->at();
        return at ? std::optional<qint64>(at->column) : std::nullopt;
    }
    static void tabTo(ResultEditorWidget* editor, qint64 column)
    {
        // Stops after 20 presses, more than the eleven cells of an individual swim with status ok,
        // so a cell that is not there ends the loop instead of hanging it. Nothing is reported
        // then; the caller has to check the column.
        for (int i = 0; i < 20 && currentColumn(editor) != column; ++i) {
            test::press(Qt::Key_Tab);
            test::settle(10);
        }
    }

    // The settings file lives in this directory. Members are destroyed in reverse order, so the
    // settings object declared after it is gone before the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    test::ResultsFixture f;
    qvl::test::OwnedStore ownedStore;
    // A reference into the member above, which must therefore stay declared first.
    qvl::StoreFace& store = ownedStore.face();
    // The swims as they were loaded. Later writes do not reach these copies; stored() gives the
    // current state.
    SwimResult first, second;
};

TEST_F(ResultEditorKeys, ChoiceAndToggleKeysWriteWithoutUndoSteps)
{
    auto view = startKeying();
    ResultEditorWidget* editor = editorOf(*view);
    ASSERT_TRUE(editor);
    const QUuid id = editor->resultID();
    EXPECT_EQ(currentColumn(editor), 0);
    tabTo(editor, 1);
    ASSERT_EQ(currentColumn(editor), 1);

    // The status is at its first choice, so Left has nowhere to go and leaves it at ok.
    test::press(Qt::Key_Left);
    EXPECT_EQ(stored(id).status, ResultStatus::ok);
    std::vector<ResultStatus> seen;
    for (int i = 0; i < 3; ++i) {
        test::press(Qt::Key_Right);
        seen.push_back(stored(id).status);
    }
    EXPECT_EQ(seen, (std::vector<ResultStatus>{ResultStatus::dq, ResultStatus::ns, ResultStatus::scratch}));
    // Backspace returns a choice to ok, from wherever the steps had taken it.
    test::press(Qt::Key_Backspace);
    EXPECT_EQ(stored(id).status, ResultStatus::ok);
    test::press(Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    EXPECT_EQ(stored(id).status, ResultStatus::dq);
    // The second letter adds to the first: "d" gave dq, and "dn" gives dnf.
    test::press(Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    EXPECT_EQ(stored(id).status, ResultStatus::dnf);

    // Putting the status back to ok also takes the cells a disqualified swim has out of the way
    // before tabbing on.
    test::press(Qt::Key_Backspace);
    tabTo(editor, 7);
    ASSERT_EQ(currentColumn(editor), 7);
    test::press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(stored(id).isExhibition);
    // Backspace clears a choice but does not switch a toggle off, so the swim stays an exhibition.
    test::press(Qt::Key_Backspace);
    EXPECT_TRUE(stored(id).isExhibition);
    EXPECT_TRUE(!store.undoActionName() || store.undoActionName()->startsWith(QLatin1String("Edit Result"))) << "field writes are \"Edit Result\" steps";
}

TEST_F(ResultEditorKeys, AWholeEventIsKeyedFromTheKeyboard)
{
    auto view = startKeying();
    ResultEditorWidget* editor = editorOf(*view);
    ASSERT_TRUE(editor);
    // Taken from the editor rather than assumed to be the first swim, as the pane decides the
    // order in which swims are keyed.
    const QUuid firstKeyed = editor->resultID();
    // Digits alone are enough: 5812 is stored as 58.12 once Tab leaves the cell.
    test::typeText(QStringLiteral("5812"));
    int presses = 0;
    // The limit of 60 ends the loop when the focus never gets back to the list, and the check
    // after it then fails.
    while (!view->eventList()->hasFocus() && presses < 60) {
        test::press(Qt::Key_Tab);
        test::settle(15);
        ++presses;
    }
    EXPECT_TRUE(view->eventList()->hasFocus()) << "after the last swim's last cell";
    EXPECT_DOUBLE_EQ(stored(firstKeyed).time, 58.12);
    // Two editors of eleven cells each, and the step from one to the next.
    EXPECT_EQ(presses, 22);
}

// A time typed with its course letter ("1:02.11L") is one edit: one undo
// gives back the time and course before it, not a swim with the new time
// in the old course; the step says what it changed.
TEST_F(ResultEditorKeys, ATimeTypedWithItsCourseIsOneUndoStep)
{
    // The second case types the time the swim already has, 60.0, so just the course changes and
    // the step is named after it. The third has no letter and keeps the course as it was.
    const struct {
        const char* typed;
        double time;
        Course course;
        const char* name;
    } cases[] = {
        {"1:02.11L", 62.11, Course::lcm, "Edit Result Time and Course"},
        {"1:00.00L", 60.0, Course::lcm, "Edit Result Course"},
        {"59.5", 59.5, Course::scy, "Edit Result Time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto view = startKeying();
        ResultEditorWidget* editor = editorOf(*view);
        ASSERT_TRUE(editor);
        const QUuid id = editor->resultID();
        const SwimResult before = stored(id);
        ASSERT_EQ(before.course, Course::scy);
        const qsizetype steps = store.undoStack().size();
        QLineEdit* time = editor->timeField()->lineEdit();
        // Typing goes to the focused widget, so the time field must have the focus or the text
        // would end up elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), time);
        // With the old text selected, typing replaces it instead of adding to it.
        time->selectAll();
        test::typeText(QString::fromUtf8(c.typed));
        editor->timeField()->commit();

        EXPECT_DOUBLE_EQ(stored(id).time, c.time);
        EXPECT_EQ(stored(id).course, c.course);
        EXPECT_EQ(store.undoStack().size(), steps + 1) << "one step";
        EXPECT_EQ(store.undoActionName(), QString::fromUtf8(c.name));
        // A single undo has to give back both values; with time and course written as two steps,
        // one of them would still be the new one here.
        store.undo();
        EXPECT_DOUBLE_EQ(stored(id).time, before.time);
        EXPECT_EQ(stored(id).course, before.course);
        EXPECT_EQ(store.undoStack().size(), steps);
        // The view goes before the store is loaded again, so no editor is open on the swims being
        // replaced, and the next case starts from the fixture's data.
        view.reset();
        test::loadInto(store, f.db);
    }
}

// A database put in place under the time field (another file opened, a
// backup restored, each once the field was committed) shows its own time in
// the field, which still has the focus; leaving the field then writes
// nothing, not the time typed into the database before.
TEST_F(ResultEditorKeys, ADatabaseReplacedUnderTheFocusedTimeIsShownNotWrittenBack)
{
    auto view = startKeying();
    ResultEditorWidget* editor = editorOf(*view);
    ASSERT_TRUE(editor);
    const QUuid id = editor->resultID();
    QLineEdit* time = editor->timeField()->lineEdit();
    ASSERT_EQ(QApplication::focusWidget(), time);
    time->selectAll();
    test::typeText(QStringLiteral("1:02.11"));
    editor->timeField()->commit();
    ASSERT_DOUBLE_EQ(stored(id).time, 62.11);

    // A copy of the data as first loaded, so the swim has the same id and the editor can stay on
    // it. Its time becomes 58.4, unlike both the 60.0 or 61.0 loaded before and the 62.11 just
    // typed.
    TeamDatabase restored = f.db;
    for (qsizetype i = 0; i < restored.results.size(); ++i) {
        if (restored.results.at(i).id == id) {
            SwimResult swim = restored.results.at(i);
            swim.time = 58.4;
            restored.results.replace(i, swim);
        }
    }
    test::loadInto(store, restored);
    test::settle(50);
    // The focus must still be in the field, or the Tab below would not be leaving it and would
    // prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), time);
    EXPECT_EQ(time->text(), QStringLiteral("58.40"));

    // Leaving the field is the moment it could write its text, so a remembered 1:02.11 would reach
    // the new database here.
    test::press(Qt::Key_Tab);
    test::settle(50);
    EXPECT_DOUBLE_EQ(stored(id).time, 58.4) << "the time typed into the other database is not written here";
}

TEST_F(ResultEditorKeys, LeavingStoresWhatTheRowsHold)
{
    auto view = startKeying();
    ResultEditorWidget* editor = editorOf(*view);
    ASSERT_TRUE(editor);
    const QUuid id = editor->resultID();
    tabTo(editor, 15);
    ASSERT_EQ(currentColumn(editor), 15);
    // Emptied first, so the typed laps are the whole row.
    editor->lapsField()->setText(QString());
    test::typeText(QStringLiteral(":30.00 :31.50"));
    test::press(Qt::Key_Escape);
    test::settle(50);
    // The laps are stored as cumulative splits: 30.0 and 30.0 + 31.5 = 61.5.
    EXPECT_EQ(stored(id).splits, (std::vector<double>{30.0, 61.5}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Splits"));
    // Escape puts the focus on one of the two lists; the test accepts either.
    EXPECT_TRUE(view->pane()->swimsList()->hasFocus() || view->eventList()->hasFocus());

    // Unstored laps go to the swim being edited when another is selected.
    editor = editorOf(*view);
    ASSERT_TRUE(editor);
    editor->model().setLapsText(QStringLiteral(":20.00 :20.00"));
    // Whichever of the two swims is not being edited, since the order in the pane is not assumed.
    const QUuid other = id == first.id ? second.id : first.id;
    view->pane()->swimsList()->setFocus();
    // The selection is set directly in the state, so the pane has to be told to refresh before it
    // changes editors.
    view->model().state().selection = {other};
    view->pane()->refresh();
    test::settle(50);
    // The pending laps, 20.0 and 20.0 + 20.0 = 40.0, belong to the swim that was being edited. The
    // newly selected one must still have the splits it was loaded with.
    EXPECT_EQ(stored(id).splits, (std::vector<double>{20.0, 40.0}));
    EXPECT_EQ(stored(other).splits, other == first.id ? first.splits : std::vector<double>{});
}

// A swim whose swimmer's age nobody knows shows an empty Age box, never
// "0"; leaving it empty keeps the age unknown, and a typed age is stored
// and shown.
TEST_F(ResultEditorKeys, AnUnknownAgeIsAnEmptyBox)
{
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        // An age of 0 is how the store holds an unknown one. It is set for both swims, so it does
        // not matter which is keyed first.
        db.results.changeWhere([](const SwimResult&) { return true; },
                               [](SwimResult& swim) { swim.ageAtMeet = 0; });
    }));
    auto view = startKeying();
    ResultEditorWidget* editor = editorOf(*view);
    ASSERT_TRUE(editor);
    const QUuid id = editor->resultID();
    tabTo(editor, ResultEditorColumn::age);
    ASSERT_EQ(currentColumn(editor), ResultEditorColumn::age);
    // The cell's box is reached through the focus, so the cast also checks that tabbing ended in a
    // line edit.
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QString());
    // Kept as an optional, because there may be no undo step at all at this point.
    const std::optional<QString> undoBefore = store.undoActionName();
    test::press(Qt::Key_Escape);
    test::settle(50);
    EXPECT_EQ(stored(id).ageAtMeet, 0);
    EXPECT_EQ(store.undoActionName(), undoBefore) << "leaving an empty box is no edit";

    editor = editorOf(*view);
    ASSERT_TRUE(editor);
    // The second round clears the 9 stored by the first, so an emptied box has to turn a known age
    // back into 0.
    for (const auto& [typed, age, shown] : {std::tuple{"9", qint64(9), "9"}, std::tuple{"", qint64(0), ""}}) {
        SCOPED_TRACE(typed);
        tabTo(editor, ResultEditorColumn::age);
        box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(box);
        box->selectAll();
        // Typing an empty text would leave the selected age standing, so that round deletes it
        // with Backspace.
        if (*typed)
            test::typeText(QString::fromLatin1(typed));
        else
            test::press(Qt::Key_Backspace);
        test::press(Qt::Key_Escape);
        test::settle(50);
        EXPECT_EQ(stored(id).ageAtMeet, age);
        // After Escape the editor is fetched again and the cell entered anew, so the text checked
        // is what the editor shows for the stored age and not what is left over from typing.
        editor = editorOf(*view);
        ASSERT_TRUE(editor);
        tabTo(editor, ResultEditorColumn::age);
        box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QString::fromLatin1(shown));
    }
}

TEST_F(ResultEditorKeys, DownMovesToTheNextSwimAtTheSameCell)
{
    auto view = startKeying();
    ResultEditorWidget* editor = editorOf(*view);
    ASSERT_TRUE(editor);
    const QUuid topID = editor->resultID();
    // A cell in the middle of the row, so that arriving at the same column cannot be mistaken for
    // starting at the first.
    tabTo(editor, 5);
    test::press(Qt::Key_Down);
    test::settle(100);
    ResultEditorWidget* next = editorOf(*view);
    ASSERT_TRUE(next);
    EXPECT_NE(next->resultID(), topID);
    EXPECT_EQ(currentColumn(next), 5);
    test::press(Qt::Key_Down);
    test::settle(100);
    // On the last swim Down leaves both the editor and the cell as they are.
    EXPECT_EQ(editorOf(*view), next) << "nothing below the last swim";
    EXPECT_EQ(currentColumn(next), 5);
}

TEST_F(ResultEditorKeys, DeleteSwimAsksNothingAndUndoBringsTheEditorBack)
{
    StopwatchSwim watch;
    watch.savedResultID = first.id;
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.pastSwims = {watch}; }));
    KeyByEventState state;
    // The pane stands alone here, without the keying view, and the selected id in the state is
    // what makes it show this swim's editor.
    state.selection = {first.id};
    EventResultsPane pane(store, f.meet.id, f.girls100Free, state, {});
    // Any question fails the test; the false returned would also cancel the deletion, so the
    // checks below would fail with it.
    pane.setConfirm([](const QString&, const QString&, const QString&) {
        ADD_FAILURE() << "asked";
        return false;
    });
    pane.resize(1000, 700);
    ASSERT_TRUE(test::showAndActivate(&pane));
    auto* editor = qobject_cast<ResultEditorWidget*>(pane.editorColumnWidget());
    ASSERT_TRUE(editor);
    editor->deleteButton()->click();
    test::settle(50);
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swim"));
    // With its swim gone the column no longer holds a result editor. The old pointer is not used
    // again.
    EXPECT_FALSE(qobject_cast<ResultEditorWidget*>(pane.editorColumnWidget()));
    EXPECT_EQ(store.db().pastSwims.at(0).savedResultID, std::nullopt);
    store.undo();
    test::settle(50);
    EXPECT_EQ(store.db().pastSwims.at(0).savedResultID, first.id);
    EXPECT_EQ(store.redoActionName(), QStringLiteral("Delete Swim"));
    // The undo brings the editor back by itself; the test does not select the swim again.
    EXPECT_TRUE(qobject_cast<ResultEditorWidget*>(pane.editorColumnWidget()));
}

TEST_F(ResultEditorKeys, RelayLegKeysSkipOtherLegsAndClearTheTypedName)
{
    SwimResult relay = test::resultsSwim(f.meet, f.girlsFreeRelay, std::nullopt, 110);
    relay.teamID = f.abc.id;
    relay.relayLetter = QStringLiteral("A");
    // Leg 1 has no athlete, just the typed name "Guest", while leg 2 is taken by a swimmer from
    // the roster.
    relay.relayLegs = {std::nullopt, f.girls[1].id};
    relay.relayLegNames = {QStringLiteral("Guest")};
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.results.append(relay); }));
    KeyByEventState state;
    state.selection = {relay.id};
    EventResultsPane pane(store, f.meet.id, f.girlsFreeRelay, state, {});
    pane.resize(1000, 800);
    ASSERT_TRUE(test::showAndActivate(&pane));
    auto* editor = qobject_cast<ResultEditorWidget*>(pane.editorColumnWidget());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->legsCard()->isVisible());
    EXPECT_EQ(editor->legPicker(0)->currentText(), QStringLiteral("Guest \u2014 not on roster"));
    // Column 11 is the first leg's cell, the one showing the typed name.
    editor->flowContext()->move({relay.id, 11}, FlowCellKind::choice);
    test::press(Qt::Key_Right);
    EXPECT_EQ(stored(relay.id).relayLegs.at(0), f.girls[2].id) << "Doe swims leg 2: Kim comes first";
    // Choosing a swimmer from the roster replaces the typed name, so the leg is not left with
    // both.
    EXPECT_EQ(stored(relay.id).relayLegNames.at(0), QString());
    EXPECT_TRUE(!store.undoActionName() || store.undoActionName()->startsWith(QLatin1String("Edit Result"))) << "field writes are \"Edit Result\" steps";

    // Names from files are text: "&" shows as itself on the buttons.
    Athlete pat = test::resultsAthlete("O&Brien", "Pat", Gender::female, 2011, f.rays);
    // The relay was appended last, so last() is still it. Pat becomes the first leg, and the third
    // gets a typed name that differs from the roster in case and word order but should still be
    // matched.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.athletes.append(pat);
        db.results.last().relayLegs[0] = pat.id;
        db.results.last().relayLegNames = {QString(), QString(), QStringLiteral("pat o&brien")};
    }));
    // Qt takes a single "&" in a button's text as the mark of a shortcut key and draws "&&" as
    // one, so the name has to be doubled for the button.
    EXPECT_EQ(editor->leadOffButton()->text(), QStringLiteral("Save lead-off split as O&&Brien, Pat's time"));
    EXPECT_FALSE(editor->leadOffButton()->isEnabled()) << "no splits to take the lead-off from";
    EXPECT_EQ(editor->linkButton(2)->text(), QStringLiteral("Link to O&&Brien, Pat"));
}

// ----- batch menus and the browser -----

QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    // Null means the menu has no such entry at all, which the tests keep apart from an entry that
    // is there but disabled.
    return nullptr;
}

TEST_F(ResultEditorKeys, MenusEnableByTheSwimsTheyCover)
{
    KeyByEventState state;
    EventResultsPane pane(store, f.meet.id, f.girls100Free, state, {});
    // Made without a parent, so the test owns the menu and has to delete it.
    std::unique_ptr<QMenu> two(pane.makeContextMenu({first.id, second.id}, nullptr));
    // Editing is for a single swim, so two selected ones disable it, while marking as exhibition
    // works on both.
    EXPECT_FALSE(findAction(two.get(), QStringLiteral("Edit"))->isEnabled());
    EXPECT_TRUE(findAction(two.get(), QStringLiteral("Mark Exhibition"))->isEnabled());
    // No swims stands for a click below the rows. Nothing in the menu may then be usable;
    // separators are left out of the check, as they cannot be chosen.
    std::unique_ptr<QMenu> below(pane.makeContextMenu({}, nullptr));
    for (QAction* action : below->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();

    ResultsBrowser browser(store, f.meet.id, nullptr, defaults.get());
    std::unique_ptr<QMenu> empty(browser.makeContextMenu({}, nullptr));
    // The browser leaves Edit out when there are no swims, so the lookup itself must find nothing.
    EXPECT_FALSE(findAction(empty.get(), QStringLiteral("Edit")));
    for (QAction* action : empty->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
}

TEST_F(ResultEditorKeys, BrowserDeletesSelectedSwimsTheSearchHides)
{
    QStringList asked;
    // The question is noted and answered with yes, so the deletion goes ahead.
    ResultsBrowser browser(store, f.meet.id, nullptr, defaults.get(),
                           [&](const QString& message, const QString&, const QString&) {
                               asked.append(message);
                               return true;
                           });
    EXPECT_EQ(browser.countLabel()->text(), QStringLiteral("2 swims"));
    EXPECT_FALSE(browser.deleteButton()->isEnabled());
    browser.setSelection({first.id, second.id});
    // The search matches one of the two swims. The count follows what is shown, while the
    // selection keeps the hidden swim too.
    browser.setSearch(QStringLiteral("roe"));
    EXPECT_EQ(browser.countLabel()->text(), QStringLiteral("1 swims"));
    EXPECT_EQ(browser.selectedLabel()->text(), QStringLiteral("2 selected"));
    browser.deleteButton()->click();
    // The question gives the number selected, 2, and not the 1 on show, so the user is told that
    // hidden swims go as well.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete 2 swims?")});
    EXPECT_TRUE(store.db().results.isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swims"));
    // The deleted ids must also leave the selection, or it would go on naming swims that are no
    // longer there.
    EXPECT_TRUE(browser.model().selection().isEmpty());
}

} // namespace
} // namespace qvl
