// The list-and-detail frame: rows kept while only their texts change, the
// page's selection shown without coming back as the user's, and a detail
// made again only when what it shows changes.

#include "ui/list_inspector_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

namespace qvl {
namespace list_inspector_page_test {

// A page with the least a subclass must supply. The test sets rows, selected and detailKey as if
// they were the page's data, while detailsMade and chosen record what the base class calls back.
class Page : public ListInspectorPage {
public:
    Page() : ListInspectorPage({QStringLiteral("page"), QStringLiteral("column"), QStringLiteral("list"), {}, 6}, nullptr)
    {
        // Called here because the build uses overridden methods, and virtual calls made in the
        // base constructor would not reach this class. By now the members above are initialised as
        // well.
        rebuild();
    }

    QList<Row> rows;
    QSet<QUuid> selected;
    QString detailKey = QStringLiteral("none");
    int detailsMade = 0;
    QList<QSet<QUuid>> chosen;

protected:
    void buildBottomBar(QWidget* bar, QHBoxLayout* row) override { row->addWidget(new QLabel(QStringLiteral("bar"), bar)); }
    void refreshPage() override
    {
        showRows(rows, selected);
        // Runs only when the key differs from the one shown or the page was rebuilt, so the key
        // must change with whatever the detail depends on.
        showDetail(detailKey, [this](QWidget* holder) {
            ++detailsMade;
            return new QLabel(detailKey, holder);
        });
    }
    QSet<QUuid> selection() const override { return selected; }
    // Only records the choice and leaves selected alone, so a selection echoed by refresh would
    // show up as an extra entry.
    void selectionChosen(const QSet<QUuid>& ids) override { chosen << ids; }
    void openRow(const QUuid&) override {}
    void deleteRows(const QSet<QUuid>&) override {}
    void fillContextMenu(QMenu&, const QSet<QUuid>&) override {}
};

TEST(ListInspectorPage, RowsStayWhileOnlyTheirTextsChangeAndTheSelectionDoesNotEcho)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    Page page;
    page.rows = {{a, QStringLiteral("Alpha"), QStringLiteral("one")}, {b, QStringLiteral("Beta"), QStringLiteral("two")}};
    page.selected = {b};
    page.refresh();
    QListWidget* list = page.list();
    ASSERT_EQ(list->count(), 2);
    // The pointer is kept to tell an updated item from a new one with the same text.
    QListWidgetItem* first = list->item(0);
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_TRUE(page.chosen.isEmpty()) << "the page's own selection is not the user's";

    // A name being typed: the same items, new texts.
    page.rows[0].title = QStringLiteral("Alphabet");
    page.refresh();
    EXPECT_EQ(list->item(0), first);
    EXPECT_EQ(first->text(), QStringLiteral("Alphabet"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("Alphabet"));

    // Other records: the items are made again.
    page.rows = {{b, QStringLiteral("Beta"), QStringLiteral("two")}};
    page.refresh();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Beta"));
    EXPECT_TRUE(list->item(0)->isSelected());

    // Changed on the list itself, this counts as the user's choice: exactly one report, with an
    // empty set, and none from the refreshes before.
    list->item(0)->setSelected(false);
    ASSERT_EQ(page.chosen.size(), 1);
    EXPECT_TRUE(page.chosen.back().isEmpty());
}

TEST(ListInspectorPage, TheDetailIsMadeAgainOnlyWhenWhatItShowsChanges)
{
    Page page;
    // The constructor's rebuild already made the first detail.
    EXPECT_EQ(page.detailsMade, 1);
    page.refresh();
    EXPECT_EQ(page.detailsMade, 1);
    page.detailKey = QStringLiteral("editor 1");
    page.refresh();
    EXPECT_EQ(page.detailsMade, 2);
    EXPECT_EQ(qobject_cast<QLabel*>(page.detail())->text(), QStringLiteral("editor 1"));
    // No event loop has run since the refresh, so the old detail must be gone by the time refresh
    // returns.
    EXPECT_EQ(page.findChildren<QLabel*>(QString()).size(), 2) << "the old detail is gone (the bar's label stays)";
    page.rebuild();
    EXPECT_EQ(page.detailsMade, 3) << "a rebuilt page shows a new detail";
}

} // namespace list_inspector_page_test
} // namespace qvl
