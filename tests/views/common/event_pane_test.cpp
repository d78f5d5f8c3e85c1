// The frame of the panes that show one event: how often a pane redraws while
// the store publishes, and the selection, click and row helpers of the
// results lists.

#include "views/common/event_pane.h"

#include "model/team_database.h"
#include "store/database_store.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

namespace qvl {
namespace event_pane_test {
namespace {

class CountingPane : public EventPane {
public:
    explicit CountingPane(DatabaseStore& store) { refreshOnDatabaseChanges(store); }
    void refresh() override { ++refreshes; }
    void askAgain() { scheduleRefresh(); }
    int refreshes = 0;
};

bool touch(DatabaseStore& store, int n)
{
    return store.mutateWithoutUndo([n](TeamDatabase& db) {
        Team team;
        team.id = QUuid::createUuid();
        team.code = QString::number(n);
        db.teams.append(team);
    });
}

TEST(EventPane, ChangesPublishedBeforeTheEventLoopRunsRedrawOnce)
{
    DatabaseStore store;
    CountingPane pane(store);
    ASSERT_TRUE(touch(store, 1));
    ASSERT_TRUE(touch(store, 2));
    pane.askAgain();
    EXPECT_EQ(pane.refreshes, 0); // nothing redraws inside the change
    QApplication::processEvents();
    EXPECT_EQ(pane.refreshes, 1);
    QApplication::processEvents();
    EXPECT_EQ(pane.refreshes, 1);
    // A later change is a new redraw.
    ASSERT_TRUE(touch(store, 3));
    QApplication::processEvents();
    EXPECT_EQ(pane.refreshes, 2);
}

TEST(EventPane, APaneGoneBeforeItsRedrawIsNotRedrawn)
{
    DatabaseStore store;
    auto* pane = new CountingPane(store);
    ASSERT_TRUE(touch(store, 1));
    delete pane;
    // A redraw reaching the deleted pane is a use after free, which the
    // sanitizers of the test build stop the program for.
    QApplication::processEvents();
    ASSERT_TRUE(touch(store, 2));
    QApplication::processEvents();
}

struct NamedRow {
    QUuid id;
    QString name;
};

class Rows : public RowListModel<NamedRow> {
public:
    using RowListModel::RowListModel;

protected:
    QVariant rowData(const Row& row, int role) const override
    {
        return role == Qt::UserRole ? QVariant(row.id) : QVariant(row.name);
    }
};

class ResultsList : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = makeResultsList(nullptr, QStringLiteral("testList"));
        rows = new Rows(list);
        rows->setRows({{a, QStringLiteral("A")}, {b, QStringLiteral("B")}, {c, QStringLiteral("C")}});
        list->setModel(rows);
    }
    void TearDown() override { delete list; }

    QModelIndex at(int row) const { return rows->index(row, 0); }

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    QListView* list = nullptr;
    Rows* rows = nullptr;
};

TEST_F(ResultsList, ShowsTheSelectionItIsGivenAndReadsItBack)
{
    const QUuid elsewhere = QUuid::createUuid(); // of another round: no row
    showRowSelection(list, {a, c, elsewhere}, Qt::UserRole, true);
    EXPECT_EQ(selectedRowIDs(list, Qt::UserRole), (QSet<QUuid>{a, c}));
    // Showing again replaces the selection.
    showRowSelection(list, {b}, Qt::UserRole, false);
    EXPECT_EQ(selectedRowIDs(list, Qt::UserRole), QSet<QUuid>{b});
    showRowSelection(list, {}, Qt::UserRole, true);
    EXPECT_TRUE(selectedRowIDs(list, Qt::UserRole).isEmpty());
}

TEST_F(ResultsList, ASingleSelectedRowBecomesCurrentOnlyWhenFollowed)
{
    showRowSelection(list, {c}, Qt::UserRole, false);
    EXPECT_FALSE(list->selectionModel()->currentIndex().isValid());
    showRowSelection(list, {b}, Qt::UserRole, true);
    EXPECT_EQ(list->selectionModel()->currentIndex(), at(1));
    // Two rows: the current row stays where it was.
    showRowSelection(list, {a, c}, Qt::UserRole, true);
    EXPECT_EQ(list->selectionModel()->currentIndex(), at(1));
}

TEST_F(ResultsList, AClickActsOnTheSelectionOnlyWhenItHitsIt)
{
    const QSet<QUuid> selection{a, b};
    struct Case {
        QModelIndex index;
        QSet<QUuid> expected;
    };
    const Case cases[] = {
        {at(0), selection},      // on a selected row: all of them
        {at(2), QSet<QUuid>{c}}, // on another row: that row alone
        {QModelIndex(), {}},     // off the rows: none
    };
    for (const Case& k : cases)
        EXPECT_EQ(rowsForClick(k.index, Qt::UserRole, selection), k.expected);
}

TEST_F(ResultsList, RowsOutsideTheListHaveNoData)
{
    EXPECT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->rowCount(at(0)), 0); // a list has no children
    EXPECT_EQ(at(2).data(Qt::DisplayRole).toString(), QStringLiteral("C"));
    EXPECT_FALSE(rows->data(QModelIndex(), Qt::DisplayRole).isValid());
    // An index kept from before the rows were replaced by fewer.
    const QModelIndex stale = at(2);
    rows->setRows({{a, QStringLiteral("A")}});
    EXPECT_FALSE(rows->data(stale, Qt::DisplayRole).isValid());
}


// A results pane with nothing of its own: what the frame hands to it.
class HookPane : public ResultsListPane {
public:
    HookPane()
    {
        ResultsHeaderSpec spec;
        spec.rounds = {Round::final, Round::prelim};
        buildHeaderAndList(spec, QStringLiteral("rows"));
        rows = new Rows(m_list);
        rows->setRows({{a, QStringLiteral("A")}, {b, QStringLiteral("B")}});
        setRows(rows, new QStyledItemDelegate(m_list), Qt::UserRole);
    }
    void refresh() override {}
    void setRound(Round round) override { rounds.push_back(round); }
    void mark(const QSet<QUuid>& ids) { markSelectedRows(ids, false); }
    QListView* list() const { return m_list; }

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    Rows* rows = nullptr;
    std::vector<QSet<QUuid>> chosen;
    std::vector<Round> rounds;
    int placed = 0;

protected:
    void placeAndScore() override { ++placed; }
    void rowsChosen(const QSet<QUuid>& ids) override { chosen.push_back(ids); }
    void showContextMenu(const QPoint&) override {}
};

TEST(ResultsListPane, OnlyTheUsersSelectionIsChosen)
{
    HookPane pane;
    pane.mark({pane.b}); // the pane showing its model's selection
    EXPECT_TRUE(pane.chosen.empty());
    EXPECT_EQ(selectedRowIDs(pane.list(), Qt::UserRole), QSet<QUuid>{pane.b});
    // The user clicks the first row.
    pane.list()->selectionModel()->select(pane.rows->index(0, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(pane.chosen.size(), 1u);
    EXPECT_EQ(pane.chosen[0], QSet<QUuid>{pane.a});
}

TEST(ResultsListPane, TheHeaderAsksThePaneForTheRoundAndThePlacing)
{
    HookPane pane;
    EXPECT_EQ(pane.roundPicker()->count(), 2);
    pane.roundPicker()->setCurrentIndex(1);
    Q_EMIT pane.roundPicker()->activated(1);
    EXPECT_EQ(pane.rounds, std::vector<Round>{Round::prelim});
    pane.placeAndScoreButton()->click();
    EXPECT_EQ(pane.placed, 1);
}

} // namespace
} // namespace event_pane_test
} // namespace qvl
