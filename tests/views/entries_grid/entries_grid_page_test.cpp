/*
 * Drives the entries grid page as a real widget: its buttons, team picker, grid, switches, relay
 * strip and dialogs. Tests load the store and set the meet before makePage() builds and shows the
 * page; the one without meets skips both. They then act through widgets, view signals or mouse
 * events and read the outcome from the page's model, the grid model, the store or the navigation.
 * Because updates may wait in the event loop, processEvents() runs between an edit and the check
 * of what the page shows.
 */
#include "grid_fixture.h"

#include "app/navigation_state.h"
#include "app/scripted_presenter.h"
#include "ui/data_window_store.h"
#include "views/common/entries_team_picker.h"
#include "views/entries/export/entries_csv_export_sheet.h"
#include "views/entries/export/entries_csv_template_editor.h"
#include "views/entries/grid/entries_grid_model.h"
#include "views/entries/grid/entries_grid_page.h"
#include "views/entries/grid/entries_grid_view.h"
#include "views/entries/grid/relays_strip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace entries_grid_page_test {

class EntriesGridPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its settings directory.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
        dataWindow = std::make_unique<DataWindowStore>(*defaults);
        ownedStore.setPresenter(&presenter);
    }
    void TearDown() override { ownedStore.setPresenter(nullptr); }
    std::unique_ptr<EntriesGridPage> makePage()
    {
        auto page = std::make_unique<EntriesGridPage>(store, nav, *dataWindow, nullptr, defaults.get());
        page->resize(1100, 700);
        // isVisible() needs a shown window and cell positions need a laid-out view, so the page is
        // really shown and its pending events are handled before a test looks at it.
        page->show();
        QApplication::processEvents();
        return page;
    }

    // Members are destroyed in reverse order: dataWindow, which is built on the defaults, goes
    // first, then the defaults, then the directory that holds their file.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DataWindowStore> dataWindow;
    test::GridFixture f = test::makeGridFixture();
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
    test::ScriptedPresenter presenter;
};

TEST_F(EntriesGridPageTest, WithoutMeetsOnlyTheTemplatesButtonWorks)
{
    auto page = makePage();
    EXPECT_FALSE(page->exportButton()->isEnabled());
    EXPECT_FALSE(page->japanButton()->isEnabled());
    EXPECT_FALSE(page->printButton()->isEnabled());
    EXPECT_TRUE(page->templatesButton()->isEnabled());
    EXPECT_TRUE(page->emptyState());
    EXPECT_TRUE(page->legend()->isVisible());
    page->templatesButton()->click();
    // click() has returned while the editor is still open, so the editor doesn't block the caller.
    // It is found as a child of the page.
    auto* editor = page->findChild<EntriesCSVTemplateEditor*>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    editor->reject();
}

TEST_F(EntriesGridPageTest, GridFollowsTheTeamTheSwitchesAndTheDatabase)
{
    MeetEntry relay = f.entry(f.girlsRelay, std::nullopt, f.abc.id);
    f.db.entries = {f.entry(f.girls100, f.ann.id, f.abc.id), relay};
    test::loadGrid(store, f.db);
    nav.setMeetID(f.meet.id);
    auto page = makePage();
    // The meet's entries all count for ABC: the picker takes it.
    EXPECT_EQ(page->model().teamID(), f.abc.id);
    ASSERT_EQ(page->model().content(), EntriesGridContent::grid);
    EXPECT_FALSE(page->emptyState());
    EntriesGridModel* grid = page->gridView()->model();
    EXPECT_EQ(grid->columnCount(), 5); // name, three events, totals
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Athlete (4)"));
    EXPECT_EQ(grid->teamCode(*grid->rowAt(grid->index(0, 0))), QStringLiteral("ABC"));
    // There are two sections although the team has a single relay entry, so the strip isn't built
    // from the entries alone.
    EXPECT_EQ(page->relaysStrip()->content().sections.size(), 2u);
    EXPECT_TRUE(page->legend()->isVisible());

    // A click on Bea's 100 free enters her: one edit, the grid redraws.
    const QModelIndex bea = grid->index(1, 1);
    // Column 0 is the name, so an event's column is one higher than its position in the row's
    // cells. The assertion guards the assumption that Bea is in the second row.
    ASSERT_EQ(grid->rowAt(bea)->athlete.id, f.bea.id);
    Q_EMIT page->gridView()->cellClicked(bea, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));
    // The index is requested again, since one taken before the edit may no longer be valid once
    // the grid has changed.
    EXPECT_TRUE(grid->cellAt(grid->index(1, 1))->entered());
    // The last row holds the totals; its 2 is Ann's stored entry plus Bea's new one.
    EXPECT_EQ(grid->data(grid->index(grid->rowCount() - 1, 1)).toString(), QStringLiteral("2 / 3"));

    // Shift-click and Alt-click ask for a custom time; nothing changes when
    // the prompt is cancelled.
    int prompted = 0;
    // Replaces the page's prompt so that no dialog waits for input; returning an empty optional
    // counts as cancelling.
    page->actions().setPrompt([&](const QString&, const QString&, const QString&) {
        ++prompted;
        return std::optional<QString>();
    });
    Q_EMIT page->gridView()->cellClicked(grid->index(1, 1), Qt::ShiftModifier);
    Q_EMIT page->gridView()->cellClicked(grid->index(0, 3), Qt::AltModifier);
    EXPECT_EQ(prompted, 2);
    // The latest undo name still belongs to Bea's click, so neither cancelled prompt left an edit
    // behind.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Entry"));

    // A real click on the events part: Ng's 50 free.
    QTableView* events = page->gridView()->eventsView();
    const QModelIndex cal = grid->index(2, 2);
    ASSERT_EQ(grid->rowAt(cal)->athlete.id, f.cal.id);
    // The events view works with the grid's model, so the same index can be used there.
    // visualRect() gives viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the view.
    const QPoint at = events->visualRect(cal).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, events->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // On release the left button is still the cause of the event but is no longer held down, so
    // the button state passed after it is NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, events->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(events->viewport(), &press);
    QApplication::sendEvent(events->viewport(), &release);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(grid->cellAt(grid->index(2, 2))->entered());

    // Swim up and Eligible only reach the rows.
    page->onlyEligibleBox()->click();
    QApplication::processEvents();
    // click() toggles the box, so this check and the next also show the starting state: Eligible
    // on, Swim up off.
    EXPECT_FALSE(page->model().onlyEligible());
    page->swimUpBox()->click();
    QApplication::processEvents();
    EXPECT_TRUE(page->model().swimUp());

    // Open Entries selects the Entries page.
    page->relaysStrip()->openEntriesButton()->click();
    EXPECT_EQ(nav.selection(), SidebarItem::entries);

    // The team deleted while shown: the question comes back.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Team"), [&](TeamDatabase& db) { db.teams.removeFirst(); }));
    QApplication::processEvents();
    EXPECT_EQ(page->model().content(), EntriesGridContent::chooseTeam);
    EXPECT_TRUE(page->emptyState());
}

TEST_F(EntriesGridPageTest, TwoTeamsWithoutAnObviousOneAskForTheTeam)
{
    test::loadGrid(store, f.db);
    nav.setMeetID(f.meet.id);
    auto page = makePage();
    // Unlike the test above, this one adds no entries that point to a single team, so the picker
    // leaves the choice open.
    EXPECT_EQ(page->model().content(), EntriesGridContent::chooseTeam);
    EXPECT_TRUE(page->emptyState());
    EXPECT_TRUE(page->printButton()->isEnabled()) << "Print works without a team";
    page->teamPicker()->setTeamID(f.rays.id);
    QApplication::processEvents();
    // The team was set on the picker alone; finding it in the model's filter shows that the page
    // passes the choice on.
    EXPECT_EQ(page->model().filter().teamID, f.rays.id);
    EXPECT_EQ(page->model().content(), EntriesGridContent::grid);
}

TEST_F(EntriesGridPageTest, ExportSheetOpensForTheMeetAndTeam)
{
    f.db.entries = {f.entry(f.girls100, f.ann.id, f.abc.id)};
    test::loadGrid(store, f.db);
    nav.setMeetID(f.meet.id);
    auto page = makePage();
    page->teamPicker()->setTeamID(f.abc.id);
    QApplication::processEvents();
    auto* sheet = qobject_cast<EntriesCSVExportSheet*>(page->openExportSheet());
    // qobject_cast gives null if the opened dialog is of another type, so this stops the test
    // before the sheet is used.
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->model().teamID(), f.abc.id);
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    sheet->reject();
}

} // namespace entries_grid_page_test
} // namespace qvl
