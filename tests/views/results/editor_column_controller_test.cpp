/*
 * Checks how the keyboard moves from swim to swim in the results editor column, without the real
 * editor widget. A test selects a swim, a scripted editor takes the column's hand-off, and its
 * calls change the shared selection and leave a start request for the next editor. The next editor
 * must then be made through the column, since making it is what uses up the request. Focus on the
 * event list is simulated by a flag and a counter, and a real store and results model supply the
 * order of the swims.
 */
#include "results_fixture.h"

#include "common/test_store.h"
#include "views/results/editor_column_controller.h"
#include "views/results/event_results_model.h"
#include "views/results/results_event_list_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Stands in for the result editor: it is made for the edited swim, enters
// its grid where the column asks, and hands the keyboard on through the
// column's calls as Tab, Shift-Tab, the arrows and Escape would.
struct ScriptedEditor {
    QUuid swim;
    // Where the column asked this editor to start; empty when the swim was merely selected.
    std::optional<FlowStart> entered;
    ResultEditorHandOff hooks;

    ScriptedEditor(const QUuid& id, ResultEditorHandOff handOff) : swim(id), hooks(std::move(handOff))
    {
        // Taking the start removes it from the column, so a second editor made without a new move
        // finds none.
        entered = hooks.takeStart();
    }
    void tabPastLastCell() { hooks.onLeave(false); }
    void shiftTabBeforeFirstCell() { hooks.onLeave(true); }
    void arrowOut(int step, qint64 column) { hooks.onVertical(step, column); }
    void escape() { hooks.onEscape(); }
};

// Five swims in one event, with the column wired to the same store and state as the results model.
// In the list and in db.results alike, swim i starts out at index i, which the tests rely on when
// they edit by index.
class EditorColumn : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResultsFixture f = test::makeResultsFixture();
        // The fixture's own results would otherwise mix with the five made here and upset the
        // expected order.
        f.db.results.clear();
        meet = f.meet;
        event = f.boys100Result;
        // Five swims listed in this order (by time).
        for (int i = 0; i < 5; ++i) {
            // The times run from 50.0 to 54.0, all different, so sorting by time gives the order
            // of ids.
            SwimResult r = test::resultsSwim(meet, event, QUuid::createUuid(), 50.0 + i);
            ids.push_back(r.id);
            f.db.results.append(r);
        }
        test::loadInto(store, f.db);
        pane = std::make_unique<EventResultsModel>(store, meet.id, event, state);
        FlowEventList list;
        list.isFocused = [this] { return eventListFocused; };
        list.focus = [this] { ++eventListFocusCalls; eventListFocused = true; };
        // The column asks for the list at each call, so it sees the order after a re-sort or a
        // deletion.
        column = std::make_unique<EditorColumnController>(store, state, list, [this] { return pane->swimIDs(); });
    }

    // The selection as the list shows it, then the column's editor.
    void select(const QUuid& id)
    {
        state.selection = {id};
        column->selectionChanged();
    }
    // Does what the page does after a move: reports the selection, then makes an editor for the
    // swim the column now names. Null when there is no swim to edit. Each call uses up a waiting
    // start request.
    std::unique_ptr<ScriptedEditor> editorNow()
    {
        column->selectionChanged();
        const auto swim = column->editedSwim();
        if (!swim)
            return nullptr;
        return std::make_unique<ScriptedEditor>(*swim, column->handOff());
    }

    Meet meet;
    MeetEvent event;
    std::vector<QUuid> ids;
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    // Shared by the model and the column, which are declared after it and the store and so are
    // destroyed before them.
    KeyByEventState state;
    std::unique_ptr<EventResultsModel> pane;
    std::unique_ptr<EditorColumnController> column;
    bool eventListFocused = false;
    int eventListFocusCalls = 0;
};

TEST_F(EditorColumn, TabAndShiftTabHandTheKeyboardFromSwimToSwim)
{
    select(ids[2]);
    auto editor = std::make_unique<ScriptedEditor>(ids[2], column->handOff());
    EXPECT_FALSE(editor->entered) << "a swim picked by hand is not entered";

    editor->tabPastLastCell();
    editor = editorNow();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->swim, ids[3]);
    ASSERT_TRUE(editor->entered);
    EXPECT_EQ(editor->entered->place, FlowStart::Place::first());
    EXPECT_FALSE(column->editorStart()) << "the request is used once";

    // Every move gets a new token, so two requests can be told apart even if they name the same
    // place.
    const QUuid firstToken = editor->entered->token;
    editor->shiftTabBeforeFirstCell();
    editor = editorNow();
    EXPECT_EQ(editor->swim, ids[2]);
    EXPECT_EQ(editor->entered->place, FlowStart::Place::last());
    EXPECT_NE(editor->entered->token, firstToken);
    // hasSwim takes a step from the edited swim. From index 2 of five, +2 reaches index 4 and -2
    // reaches index 0; one step more falls off the list.
    EXPECT_TRUE(editor->hooks.hasSwim(2));
    EXPECT_FALSE(editor->hooks.hasSwim(3));
    EXPECT_TRUE(editor->hooks.hasSwim(-2));
    EXPECT_FALSE(editor->hooks.hasSwim(-3));
}

TEST_F(EditorColumn, PastEitherEndTheEventListGetsTheFocusAndTheSelectionStays)
{
    select(ids[4]);
    ScriptedEditor last(ids[4], column->handOff());
    last.tabPastLastCell();
    EXPECT_EQ(eventListFocusCalls, 1);
    EXPECT_EQ(state.selection, QSet<QUuid>{ids[4]});

    select(ids[0]);
    ScriptedEditor first(ids[0], column->handOff());
    first.shiftTabBeforeFirstCell();
    EXPECT_EQ(eventListFocusCalls, 2);
    EXPECT_EQ(state.selection, QSet<QUuid>{ids[0]});

    // Escape hands over the focus from any swim, not just at an end.
    first.escape();
    EXPECT_EQ(eventListFocusCalls, 3);
}

TEST_F(EditorColumn, DeletedSwimsAreSkippedAndTheFrozenOrderOutlivesAResort)
{
    eventListFocused = true;
    ASSERT_TRUE(column->canStartKeying());
    // The order passed in here is the one that keying keeps to.
    column->startKeying(pane->swimIDs());
    auto editor = editorNow();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->swim, ids[0]) << "Tab with nothing selected keys the first swim";
    EXPECT_EQ(editor->entered->place, FlowStart::Place::first());

    // Keying a slow time into the first swim re-sorts the list, and the
    // second swim is deleted: Tab still goes on in the order keying began
    // with, past the deleted one.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        db.results[0].time = 99.0;
        db.results.removeAt(1);
    }));
    // 99.0 is now the slowest time, so the live order is 2, 3, 4, 0. Tab by that order would leave
    // the list; by the kept order 0, 1, 2, 3, 4 it passes the deleted 1 and reaches 2.
    ASSERT_EQ(pane->swimIDs().back(), ids[0]);
    editor->tabPastLastCell();
    editor = editorNow();
    EXPECT_EQ(editor->swim, ids[2]);

    // Down from column 4 goes to the next swim at column 4; up skips the
    // deleted one back to the first.
    editor->arrowOut(+1, 4);
    editor = editorNow();
    EXPECT_EQ(editor->swim, ids[3]);
    EXPECT_EQ(editor->entered->place, FlowStart::Place::atColumn(4));
    editor->arrowOut(-1, 2);
    editor = editorNow();
    EXPECT_EQ(editor->swim, ids[2]);
    // In the live order nothing stands above swim 2, so this step also depends on the kept order.
    editor->arrowOut(-1, 2);
    editor = editorNow();
    EXPECT_EQ(editor->swim, ids[0]);
}

TEST_F(EditorColumn, DownAtTheLastSwimDoesNothing)
{
    select(ids[4]);
    ScriptedEditor editor(ids[4], column->handOff());
    editor.arrowOut(+1, 4);
    // A step of 0 must do nothing either. Unlike Tab, an arrow at the end does not hand the focus
    // to the event list.
    editor.arrowOut(0, 4);
    EXPECT_EQ(state.selection, QSet<QUuid>{ids[4]});
    EXPECT_FALSE(column->editorStart());
    EXPECT_EQ(eventListFocusCalls, 0);
}

TEST_F(EditorColumn, KeyingStartsOnlyFromAFocusedListWithSwimsAndKeepsAListedSelection)
{
    EXPECT_FALSE(column->canStartKeying()) << "neither list has the focus";
    column->setSwimsListFocused(true);
    EXPECT_TRUE(column->canStartKeying());
    select(ids[3]);
    // Swim 3 is in the list, so keying starts there rather than at the first swim.
    column->startKeying(pane->swimIDs());
    EXPECT_EQ(state.selection, QSet<QUuid>{ids[3]});
    EXPECT_EQ(column->editorStart()->place, FlowStart::Place::first());

    state.round = Round::prelim; // no swims in prelims
    // The round is set directly in the state, so the column has to be told. It then drops the
    // selection and the kept order, and the empty list alone is enough to prevent keying.
    column->eventOrRoundChanged();
    EXPECT_TRUE(state.selection.isEmpty());
    EXPECT_FALSE(column->keyOrder());
    EXPECT_FALSE(column->canStartKeying());
}

TEST_F(EditorColumn, WhatTheColumnShows)
{
    EXPECT_EQ(column->content(), EditorColumnContent::selectSwim);
    EXPECT_EQ(column->emptyTitle(), QStringLiteral("Select a swim"));
    // Set without selectionChanged(): the content and its texts are worked out from the state when
    // asked for.
    state.selection = {ids[0], ids[1], ids[2]};
    EXPECT_EQ(column->content(), EditorColumnContent::manySelected);
    EXPECT_EQ(column->emptyTitle(), QStringLiteral("3 swims selected"));
    EXPECT_EQ(column->emptyMessage(),
              QStringLiteral("Right-click for exhibition, status or delete on all of them; select one to key it."));
    state.selection = {ids[1]};
    EXPECT_EQ(column->content(), EditorColumnContent::editor);
    // The selection still holds the deleted swim's id, so the column must look it up in the
    // current data and not just count the selection.
    EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.results.removeAt(1); }));
    EXPECT_EQ(column->content(), EditorColumnContent::selectSwim) << "the selected swim is gone";
}

} // namespace
} // namespace qvl
