// The reference-data pages as the user works them, offscreen: a code typed
// into its cell keeps its one editor while the row moves, the context menus
// act on the rows they were opened on, the filter editor writes to its own
// filter after the list changed, and the age-group systems page keeps or
// retakes its system.

#include "setup_fixture.h"
#include "common/gui_test_support.h"

#include "ui/flow_text.h"
#include "views/setup/age_groups_hub_view.h"
#include "views/setup/codes_view.h"
#include "views/setup/custom_age_groups_view.h"
#include "views/setup/favorite_filters_view.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace setup_views_test {
namespace {

// Separators are skipped. With enabledOnly a disabled entry is left out as if absent; without it,
// a missing text means that the menu has no such entry at all.
QStringList menuTexts(const QMenu& menu, bool enabledOnly)
{
    QStringList out;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator() && (!enabledOnly || action->isEnabled()))
            out << action->text();
    }
    return out;
}

TEST(CodesViewTest, TypingIntoACodeCellKeepsOneEditorWhileTheRowMoves)
{
    TeamDatabase db;
    db.codes = {test::code(CodeType::group, "A"), test::code(CodeType::group, "M"),
                test::code(CodeType::group, "Z")};
    test::SetupStore store(db);
    // The store's copy keeps the ids, so this finds the same code after its text has changed.
    const QUuid edited = db.codes[0].id;
    CodesView view(store);
    view.resize(800, 500);
    view.show();
    QApplication::setActiveWindow(&view);
    QTableView* table = view.table();
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));

    // The key goes to the table, not to an editor: it opens one on the current cell and its letter
    // replaces the old "A".
    QTest::keyClick(table, Qt::Key_S);
    // A QPointer turns null when its object is deleted, so the check after typing proves that this
    // very editor survived the row's move.
    QPointer<QLineEdit> editor = table->findChild<QLineEdit*>(QStringLiteral("codeCellEditor"));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_R);
    QTest::keyClick(editor, Qt::Key_X);
    test::settle(100);

    EXPECT_TRUE(editor);
    EXPECT_EQ(table->findChildren<QLineEdit*>(QStringLiteral("codeCellEditor")).size(), 1);
    EXPECT_EQ(editor->text(), QStringLiteral("SRX"));
    EXPECT_EQ(editor->cursorPosition(), 3);
    // Only the table is sorted; in the database the code stays at index 0.
    EXPECT_EQ(store.db().codes[0].id, edited);
    EXPECT_EQ(store.db().codes[0].code, QStringLiteral("SRX"));
    EXPECT_EQ(store.undoStack().size(), 1) << "the code typed key by key is one step";
    // The row moved to its sorted place, and the editor with it.
    const QModelIndex moved = table->model()->index(1, 0);
    // Sorted, the rows now read M, SRX, Z, so the edited code went from row 0 to row 1.
    EXPECT_EQ(moved.data().toString(), QStringLiteral("SRX"));
    // The editor may be placed by a later event, so this polls. Both rectangles are in viewport
    // coordinates and can be compared directly.
    EXPECT_TRUE(test::waitUntil([&] { return editor->geometry().top() == table->visualRect(moved).top(); }));
}

TEST(CodesViewTest, TheMenuDeletesTheClickedRowAloneUnlessItIsSelected)
{
    TeamDatabase db;
    db.codes = {test::code(CodeType::group, "A"), test::code(CodeType::group, "B"),
                test::code(CodeType::group, "C")};
    test::SetupStore store(db);
    CodesView view(store);
    test::SetupConfirm confirm;
    // The function points back to confirm, which must therefore stay in place as long as the model
    // may ask.
    view.model().setConfirm(confirm.function());
    view.resize(800, 500);
    view.show();
    test::settle(50);
    QTableView* table = view.table();
    // A and B are selected while the menu is opened on C, so the clicked row lies outside the
    // selection.
    view.model().setSelection({db.codes[0].id, db.codes[1].id});
    test::settle(50);
    EXPECT_TRUE(view.deleteButton()->isEnabled());

    QMenu menu;
    // visualRect() is in viewport coordinates, so the menu is filled for a point in the viewport.
    view.fillContextMenu(menu, table->visualRect(table->model()->index(2, 0)).center());
    EXPECT_EQ(menuTexts(menu, true), (QStringList{"Duplicate", "Delete…"}));
    menu.actions().last()->trigger();
    // The count is 1 although two rows are selected. asked holds message and informative text in
    // turn, and value(0) gives an empty string, not a crash, if nothing was asked.
    EXPECT_EQ(confirm.asked.value(0), QStringLiteral("Delete 1 code?"));
    // Stops here if the size is wrong, since the next line indexes the list.
    ASSERT_EQ(store.db().codes.size(), 2);
    EXPECT_EQ(store.db().codes[1].code, QStringLiteral("B"));

    QMenu empty;
    // Three pixels above the bottom of the viewport, well below the three rows, so no row is hit.
    view.fillContextMenu(empty, QPoint(5, table->viewport()->height() - 3));
    EXPECT_TRUE(menuTexts(empty, true).isEmpty());

    // Another table: nothing selected, Delete disabled.
    view.typeList()->setCurrentRow(2);
    test::settle(50);
    EXPECT_EQ(view.model().type(), CodeType::schoolYear);
    EXPECT_FALSE(view.deleteButton()->isEnabled());
    EXPECT_EQ(view.header()->text(), QStringLiteral("School Year codes"));
}

// The bar's items in order: a tool button as its object name and what it
// is named by (its text, else its accessible name, then its tooltip), a push
// button as its object name, the space as "|".
QStringList barItems(const QWidget& page, const QString& barName)
{
    QStringList out;
    const auto* bar = page.findChild<QWidget*>(barName);
    // A missing bar or layout gives an empty list, which fails the comparison instead of crashing.
    if (!bar || !bar->layout())
        return out;
    for (int i = 0; i < bar->layout()->count(); ++i) {
        QLayoutItem* item = bar->layout()->itemAt(i);
        // Tool buttons are tested first, because the next branch takes any widget. A spacer has no
        // widget, and qobject_cast passes that null on.
        if (const auto* tool = qobject_cast<QToolButton*>(item->widget())) {
            // With no text and the accessible name "Add", a button reads addFilterButton(Add/);
            // with only a tooltip it reads duplicateFiltersButton(/Duplicate).
            const QString name = tool->text().isEmpty() ? tool->accessibleName() : tool->text();
            out << tool->objectName() + QLatin1Char('(') + name + QLatin1Char('/') + tool->toolTip() +
                       QLatin1Char(')');
        } else if (item->widget()) {
            out << item->widget()->objectName();
        } else if (item->spacerItem()) {
            out << QStringLiteral("|");
        }
    }
    return out;
}

TEST(SetupListBarsTest, EachPageKeepsItsSymbolBarAndItsOwnButtons)
{
    test::SetupStore store;
    FavoriteFiltersView filters(store);
    CustomAgeGroupsView groups(store);
    EXPECT_EQ(barItems(filters, QStringLiteral("favoriteFiltersBottomBar")),
              (QStringList{"addFilterButton(Add/)", "duplicateFiltersButton(/Duplicate)", "deleteFiltersButton(Delete/)",
                           "|"}));
    // No Duplicate button here (the menu has it); the standard groups come
    // right after Delete.
    EXPECT_EQ(barItems(groups, QStringLiteral("customAgeGroupsBottomBar")),
              (QStringList{"addAgeGroupButton(Add/)", "deleteAgeGroupsButton(Delete/)", "standardAgeGroupsButton", "|"}));
    // The accessor gives null for a button that the page does not have, so callers have to check
    // it.
    EXPECT_EQ(groups.duplicateButton(), nullptr);
    // Nothing selected: Delete is off and Add on.
    EXPECT_FALSE(groups.deleteButton()->isEnabled());
    EXPECT_TRUE(groups.addButton()->isEnabled());
}

TEST(FavoriteFiltersViewTest, MenuItemsFollowTheRowsTheyActOn)
{
    TeamDatabase db;
    FavoriteFilter a;
    a.name = QStringLiteral("A & B");
    a.isDefault = true;
    FavoriteFilter b;
    b.name = QStringLiteral("Other");
    db.favoriteFilters = {a, b};
    test::SetupStore store(db);
    FavoriteFiltersView view(store);
    view.resize(900, 600);
    view.show();
    test::settle(50);
    EXPECT_FALSE(view.duplicateButton()->isEnabled());
    EXPECT_TRUE(view.addButton()->isEnabled());

    QMenu two;
    // The ids are handed over directly, so the menu does not depend on what is selected in the
    // list.
    view.fillMenuForTest(two, {a.id, b.id});
    EXPECT_EQ(menuTexts(two, true), QStringList{"Duplicate"});

    QMenu onDefault;
    view.fillMenuForTest(onDefault, {a.id});
    EXPECT_EQ(menuTexts(onDefault, true), (QStringList{"Edit", "Duplicate", "Make Default", "Not Default"}));
    // Relies on "Not Default" being the last action, as the list above has just shown.
    onDefault.actions().last()->trigger();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Clear Default Filter"));
    EXPECT_FALSE(store.db().favoriteFilters[0].isDefault);

    QMenu onOther;
    view.fillMenuForTest(onOther, {b.id});
    // Asks for disabled entries too: for a filter that is not the default the item is absent, not
    // greyed out.
    EXPECT_FALSE(menuTexts(onOther, false).contains(QStringLiteral("Not Default")));
    // Index 2 is "Make Default", after Edit and Duplicate. at() counts separators as well, so one
    // placed before it would shift the index; the undo name below confirms that the right action
    // ran.
    onOther.actions().at(2)->trigger();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Make Default Filter"));
    EXPECT_TRUE(store.db().favoriteFilters[1].isDefault);
}

// Deleting A moves B from index 1 to 0 and C to 1. An editor that remembered its index would now
// write into C.
TEST(FavoriteFiltersViewTest, TheEditorWritesToItsOwnFilterAfterAnEarlierOneWasDeleted)
{
    TeamDatabase db;
    FavoriteFilter a;
    a.name = QStringLiteral("A");
    FavoriteFilter b;
    b.name = QStringLiteral("B");
    FavoriteFilter c;
    c.name = QStringLiteral("C");
    db.favoriteFilters = {a, b, c};
    test::SetupStore store(db);
    FavoriteFiltersView view(store);
    test::SetupConfirm confirm;
    view.model().setConfirm(confirm.function());
    view.resize(900, 600);
    view.show();
    view.model().setSelection({b.id});
    test::settle(50);
    ASSERT_TRUE(view.editor());
    QLineEdit* name = view.editor()->nameField();
    EXPECT_EQ(name->text(), QStringLiteral("B"));

    // The scripted confirm answers yes, so the deletion goes through without a dialog.
    view.model().remove({a.id});
    test::settle(50);
    ASSERT_TRUE(view.editor());
    // The name field is fetched again, since the page may have replaced its editor when the list
    // changed.
    QTest::keyClick(view.editor()->nameField(), Qt::Key_2);
    ASSERT_EQ(store.db().favoriteFilters.size(), 2);
    EXPECT_EQ(store.db().favoriteFilters[0].id, b.id);
    EXPECT_EQ(store.db().favoriteFilters[0].name, QStringLiteral("B2"));
    // C now sits at B's old index, so its unchanged name shows that nothing was written by
    // position.
    EXPECT_EQ(store.db().favoriteFilters[1].id, c.id);
    EXPECT_EQ(store.db().favoriteFilters[1].name, QStringLiteral("C"));
}

// Two ways of coming back are told apart: switching tabs keeps the system the user picked, while
// hiding and showing the whole page takes the database's default again.
TEST(AgeGroupsHubViewTest, TheTabSwitchKeepsTheSystemAndANewShowRetakesTheDatabases)
{
    TeamDatabase db;
    db.preferences.defaultAgeGroupSystemID = QStringLiteral("ymca");
    test::SetupStore store(db);
    AgeGroupsHubView view(store);
    view.resize(1000, 700);
    view.show();
    test::settle(50);
    EXPECT_EQ(view.model().systemID(), QStringLiteral("ymca"));

    // Picks a system other than the default, so that keeping it and retaking the default give
    // different results.
    view.systemsList()->setCurrentRow(6);
    test::settle(50);
    EXPECT_EQ(view.model().systemID(), QStringLiteral("school"));
    EXPECT_FALSE(view.createGroupsButton()->isEnabled());

    view.tabBar()->setCurrentIndex(1);
    test::settle(50);
    ASSERT_TRUE(view.customAgeGroups());
    // In a button's text "&&" stands for one visible ampersand, so the user reads 10&U.
    EXPECT_EQ(view.customAgeGroups()->standardButton()->text(),
              QStringLiteral("Standard 10&&U / 11-12 / 13-14 / 15-O"));
    // Random ids that match no group are enough here: the selection only has to be non-empty, so
    // that finding it empty later means something.
    view.customAgeGroups()->model().setSelection({QUuid::createUuid(), QUuid::createUuid()});
    view.tabBar()->setCurrentIndex(0);
    test::settle(50);
    EXPECT_EQ(view.model().systemID(), QStringLiteral("school"));
    // The custom page comes back with nothing selected.
    view.tabBar()->setCurrentIndex(1);
    test::settle(50);
    ASSERT_TRUE(view.customAgeGroups());
    EXPECT_TRUE(view.customAgeGroups()->model().selection().isEmpty());
    view.tabBar()->setCurrentIndex(0);

    // No tab changes between hide and show, so the return to "ymca" comes from the new show alone.
    view.hide();
    view.show();
    test::settle(50);
    EXPECT_EQ(view.model().systemID(), QStringLiteral("ymca"));
    // The list has to follow the model back, from row 6 to row 1.
    EXPECT_EQ(view.systemsList()->currentRow(), 1);
}

TEST(FlowTextTest, SevenItemsMakeTwoRowsAndNoneShowNothing)
{
    FlowText seven({"8 & Under", "9-10", "11-12", "13-14", "15-16", "17-18", "Open"});
    // Shown first, because the positions compared below exist only once the layout has run.
    seven.show();
    test::settle(20);
    const QList<QLabel*> tags = seven.findChildren<QLabel*>();
    ASSERT_EQ(tags.size(), 7);
    // Items 1 to 6 share the first row; the seventh starts the second one, lower down and at the
    // same left edge as the first.
    EXPECT_EQ(tags[0]->y(), tags[5]->y());
    EXPECT_GT(tags[6]->y(), tags[5]->y());
    EXPECT_EQ(tags[6]->x(), tags[0]->x());
    FlowText none({});
    EXPECT_TRUE(none.isHidden());
}

} // namespace
} // namespace setup_views_test
} // namespace qvl
