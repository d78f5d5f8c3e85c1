// The four list pages written in the shared list-page frame, as one table:
// Add selects the new record and shows its editor; Duplicate and Delete
// follow the selection; an undo that takes the selected record away leaves
// the placeholder, not an editor of a record that is gone.

#include "views/training/facilities/facilities_view.h"
#include "views/training/journal/journal_view.h"
#include "views/training/pool/facility_group_setup_view.h"
#include "views/training/workouts/workouts_view.h"

#include "common/gui_test_support.h"
#include "model/team_database.h"
#include "common/test_store.h"
#include "ui/empty_state.h"
#include "ui/symbol_icon.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvl {
namespace list_pages_test {
namespace {

// One row of the table. It hides the concrete view type behind functions, so a single loop can
// test pages with different editors and record lists. make() returns a new object that the caller
// has to own; editor() gives null while the page shows no editor.
struct Page {
    const char* name;
    std::function<ListPageFrame*(StoreFace&)> make;
    std::function<qsizetype(const TeamDatabase&)> count;
    std::function<QWidget*(ListPageFrame*)> editor;
};

// The cast is not checked at run time, so View has to be the very class that make() of the same
// row creates. A row that pairs two different views would be undefined behaviour, not a failed
// test.
template <class View>
QWidget* editorOf(ListPageFrame* page)
{
    return static_cast<View*>(page)->editor();
}

TEST(ListPagesTest, AddSelectsTheNewRecordAndAnUndoLeavesThePlaceholder)
{
    installKitSymbols();
    const Page pages[] = {
        {"journal", [](StoreFace& s) { return new JournalView(s); },
         [](const TeamDatabase& db) { return db.journal.size(); }, &editorOf<JournalView>},
        {"workouts", [](StoreFace& s) { return new WorkoutsView(s); },
         [](const TeamDatabase& db) { return db.workouts.size(); }, &editorOf<WorkoutsView>},
        {"facilities", [](StoreFace& s) { return new FacilitiesView(s); },
         [](const TeamDatabase& db) { return db.facilities.size(); }, &editorOf<FacilitiesView>},
        {"practice groups", [](StoreFace& s) { return new PracticeGroupsPanel(s, {}); },
         [](const TeamDatabase& db) { return db.practiceGroups.size(); }, &editorOf<PracticeGroupsPanel>},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        // Each page gets a store of its own, so the counts start at 0. It is declared before the
        // view, so that the view is destroyed first.
        qvl::test::OwnedStore ownedStore;
        qvl::StoreFace& store = ownedStore.face();
        std::unique_ptr<ListPageFrame> view(page.make(store));
        view->resize(900, 600);
        view->show();
        test::settle(1);
        EXPECT_TRUE(qobject_cast<EmptyState*>(view->detail())) << "nothing selected";
        EXPECT_FALSE(view->duplicateButton()->isEnabled());
        EXPECT_FALSE(view->deleteButton()->isEnabled());

        view->addButton()->click();
        test::settle(1);
        // The remaining steps count from exactly one record, so the test stops here if the add did
        // not work.
        ASSERT_EQ(page.count(store.db()), 1);
        ASSERT_TRUE(page.editor(view.get()));
        EXPECT_EQ(view->detail(), page.editor(view.get()));
        EXPECT_TRUE(view->duplicateButton()->isEnabled());
        EXPECT_TRUE(view->deleteButton()->isEnabled());

        // Works on the record that Add has just selected; nothing else in this loop selects a row.
        view->duplicateButton()->click();
        test::settle(1);
        EXPECT_EQ(page.count(store.db()), 2) << "the copy is added and selected";
        EXPECT_TRUE(page.editor(view.get()));

        // Takes back the copy and then the added record, so the count goes from 2 over 1 to 0 and
        // no record is left for the editor to show.
        store.undo();
        store.undo();
        test::settle(1);
        EXPECT_EQ(page.count(store.db()), 0);
        EXPECT_FALSE(page.editor(view.get())) << "no editor of a record that is gone";
        EXPECT_TRUE(qobject_cast<EmptyState*>(view->detail()));
    }
}

} // namespace
} // namespace list_pages_test
} // namespace qvl
