// The shared parts of the pages' data tables: the column layout kept in the
// user defaults (restore, minimum widths, the header's menu, zoom) and the
// rows model's mapping between selected IDs and selected rows.

#include "ui/data_table.h"
#include "ui/data_table_model.h"

#include "platform/user_defaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qvl {
namespace data_table_test {

// `id` is what the model's selection methods translate to and from row positions.
struct Row {
    QUuid id;
    QString name;
};

class Rows : public DataTableModel<Row> {
public:
    using DataTableModel<Row>::DataTableModel;

protected:
    QString cellText(const Row& row, int column) const override
    {
        return column == 0 ? row.name : QString::number(column);
    }
};

// `registerEventType` hands out an unused event type, so this cannot clash with Qt's own events.
const QEvent::Type kZoomChange = QEvent::Type(QEvent::registerEventType());

// The numbers are the minimum and the ideal width. The last column has an empty header title and
// so carries a separate one for the menu.
std::vector<DataTableColumn> fourColumns()
{
    return {
        {QStringLiteral("Name"), QStringLiteral("name"), 80, 200},
        {QStringLiteral("Team"), QStringLiteral("team"), 32, 60},
        {QStringLiteral("Time"), QStringLiteral("time"), 52, 100},
        {QString(), QStringLiteral("flags"), 20, 36, QStringLiteral("Flags")},
    };
}

// A page holding one table over `columns`, its layout kept under "t.columns".
struct Page {
    // The zoom is read through the pointer when the layout asks for it, so a test can change it
    // after the page exists. The variable must outlive the page.
    Page(UserDefaults& defaults, std::vector<DataTableColumn> columns, const double* zoom)
    {
        table = new QTableView(&widget);
        model = new Rows(columns, table);
        table->setModel(model);
        layout = new DataTableColumnLayout(
            &widget, table, columns, QStringLiteral("t.columns"), defaults, [zoom] { return *zoom; }, kZoomChange,
            20);
    }
    QHeaderView* header() const { return table->horizontalHeader(); }

    // The table is a child of this widget and the model a child of the table, so destroying the
    // page frees both.
    QWidget widget;
    QTableView* table;
    Rows* model;
    DataTableColumnLayout* layout;
};

class DataTableLayout : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Shared by the pages of one test, which is how a later page sees what an earlier one saved.
    // Declared after `dir`, it is destroyed before the directory is removed.
    std::unique_ptr<UserDefaults> defaults{new UserDefaults(dir.filePath(QStringLiteral("d.ini")))};
    double zoom = 1.0;

    // A new page picks up the saved layout while it is being built, so tests can inspect it
    // without calling `restore`.
    std::unique_ptr<Page> page(std::vector<DataTableColumn> columns = fourColumns())
    {
        return std::make_unique<Page>(*defaults, std::move(columns), &zoom);
    }
};

TEST_F(DataTableLayout, AnUnusableSavedLayoutGivesTheDefaultOne)
{
    auto threeColumns = fourColumns();
    threeColumns.pop_back();
    {
        // Saved by a table that had one column fewer.
        auto older = page(threeColumns);
        // No `save` follows these two changes, yet the defaults hold a layout afterwards: moving
        // or resizing a column stores it.
        older->header()->moveSection(2, 0);
        older->header()->resizeSection(0, 300);
    }
    ASSERT_FALSE(defaults->dataValue(QStringLiteral("t.columns")).isEmpty());
    auto four = page();
    // False reports that nothing usable was found. The three-column state must not be applied in
    // part either: column 0 is at 200, not 300.
    EXPECT_FALSE(four->layout->restore());
    for (int logical = 0; logical < 4; ++logical) {
        SCOPED_TRACE(logical);
        EXPECT_EQ(four->header()->visualIndex(logical), logical);
        EXPECT_FALSE(four->header()->isSectionHidden(logical));
        EXPECT_EQ(four->header()->sectionSize(logical), int(fourColumns()[size_t(logical)].idealWidth));
    }

    // Every column hidden, or bytes that are no header state at all.
    {
        auto hidden = page();
        for (int logical = 0; logical < 4; ++logical)
            hidden->header()->setSectionHidden(logical, true);
        hidden->layout->save();
    }
    auto none = page();
    EXPECT_EQ(none->header()->hiddenSectionCount(), 0);
    // The length is passed because the first byte is zero and would otherwise end the string at
    // once.
    defaults->setValue(QStringLiteral("t.columns"), QByteArray("\x00\x01garbage", 10));
    auto garbage = page();
    EXPECT_EQ(garbage->header()->sectionSize(0), 200);
}

TEST_F(DataTableLayout, ARestoredColumnIsNeverBelowItsMinimum)
{
    {
        auto first = page();
        first->header()->moveSection(3, 0);
        first->header()->resizeSection(2, 10); // the user cannot go below 52
        EXPECT_EQ(first->header()->sectionSize(2), 52);
    }
    // A layout saved before the minimum grew (or edited by hand).
    auto narrow = fourColumns();
    // Lowering Team's minimum from 32 to 20 lets a width of 24 be saved. Reopened with the usual
    // columns, it is raised to 32.
    narrow[1].minWidth = 20;
    {
        auto older = page(narrow);
        older->header()->resizeSection(1, 24);
        EXPECT_EQ(older->header()->sectionSize(1), 24);
    }
    auto restored = page();
    EXPECT_TRUE(restored->layout->restore());
    EXPECT_EQ(restored->header()->logicalIndex(0), 3) << "the order is kept";
    EXPECT_EQ(restored->header()->sectionSize(1), 32);
    EXPECT_EQ(restored->header()->sectionSize(2), 52);
}

TEST_F(DataTableLayout, TheHeaderMenuHidesShowsAndResetsColumns)
{
    auto p = page();
    QMenu menu;
    p->layout->fillHeaderMenu(&menu);
    QList<QAction*> items;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            items << action;
    }
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[3]->text(), QStringLiteral("Flags")) << "an untitled column has a menu title";
    EXPECT_EQ(items[4]->text(), QStringLiteral("Reset Columns"));

    items[1]->setChecked(false);
    EXPECT_TRUE(p->header()->isSectionHidden(1));
    EXPECT_TRUE(page()->header()->isSectionHidden(1)) << "saved";

    // Only one column left shown: its item cannot hide it.
    p->header()->setSectionHidden(0, true);
    p->header()->setSectionHidden(2, true);
    // The first menu was filled while more columns were shown. Now column 3 is the last one left,
    // so a newly filled menu disables its item.
    QMenu last;
    p->layout->fillHeaderMenu(&last);
    EXPECT_TRUE(last.actions()[0]->isEnabled()) << "a hidden column can come back";
    EXPECT_FALSE(last.actions()[3]->isEnabled());

    last.actions()[0]->setChecked(true);
    EXPECT_EQ(p->header()->sectionSize(0), 200) << "shown again at least at its minimum";
    p->header()->moveSection(3, 0);
    last.actions().back()->trigger();
    EXPECT_EQ(p->header()->hiddenSectionCount(), 0);
    EXPECT_EQ(p->header()->logicalIndex(0), 0);
    EXPECT_EQ(page()->header()->logicalIndex(0), 0) << "the reset is saved";
}

TEST_F(DataTableLayout, AZoomChangeLaysOutTheDefaultOnlyWhileNothingIsSaved)
{
    auto p = page();
    zoom = 1.5;
    QEvent change(kZoomChange);
    // The event goes to the page widget and not the table. `sendEvent` returns once it is handled,
    // so the sizes can be read straight away: 200 * 1.5 = 300.
    QCoreApplication::sendEvent(&p->widget, &change);
    EXPECT_EQ(p->header()->sectionSize(0), 300);
    EXPECT_TRUE(defaults->dataValue(QStringLiteral("t.columns")).isEmpty()) << "laying out saves nothing";

    // Resizing saves a layout, so the zoom of 2 must leave 250 alone; the default would have
    // become 400.
    p->header()->resizeSection(0, 250);
    zoom = 2.0;
    QCoreApplication::sendEvent(&p->widget, &change);
    EXPECT_EQ(p->header()->sectionSize(0), 250) << "the user's widths stay";
}

TEST(DataTableModel, SelectedIDsAndSelectedRows)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    const QUuid hidden = QUuid::createUuid();
    Rows rows(fourColumns(), nullptr);
    rows.setRows({{a, QStringLiteral("A")}, {b, QStringLiteral("B")}, {c, QStringLiteral("C")}});
    EXPECT_EQ(rows.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_EQ(rows.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString());

    // The ID without a row is skipped, and B becomes one range over row 1, columns 0 to 3.
    const QItemSelection selection = rows.selectionOf({b, hidden});
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.front().top(), 1);
    EXPECT_EQ(selection.front().right(), 3) << "the whole row";

    // The user selects A and C: B leaves, the record no row shows stays.
    const QModelIndexList chosen{rows.index(0, 0), rows.index(2, 0)};
    // The new set is the chosen rows plus the earlier IDs that the model does not hold. Without
    // the second part, a click would drop selected records that are not listed.
    EXPECT_EQ(rows.selectionAfter({b, hidden}, chosen), (QSet<QUuid>{a, c, hidden}));

    // A menu opened on a selected row acts on the whole selection, unlisted records included; on
    // an unselected row it acts on that row alone.
    EXPECT_EQ(rows.menuTargets(rows.index(1, 2), {b, hidden}), (QSet<QUuid>{b, hidden}));
    EXPECT_EQ(rows.menuTargets(rows.index(0, 0), {b, hidden}), (QSet<QUuid>{a}));
    EXPECT_TRUE(rows.menuTargets(QModelIndex(), {b}).isEmpty()) << "below the rows";
}

} // namespace data_table_test
} // namespace qvl
