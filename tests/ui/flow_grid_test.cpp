/*
 * Checks the grid model (row ids, lookups of cells), the store of pending commits, and the context
 * that tracks the current cell and asks for focus. The first two are tested by value alone; the
 * context tests share a fixture that records focus requests, releases and commits. State such as
 * the current cell is read straight after each call, while repeated focus requests arrive through
 * the event loop and must be waited for. A pending commit runs when a move changes the row or when
 * the context is released.
 */
#include "ui/flow_context.h"
#include "ui/flow_grid.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace qvl {
namespace flow_grid_test {
namespace {

// Every cell gets the same kind. An empty column list makes a row without cells, which first and
// last lookups must pass over.
FlowRow row(qint64 index, std::initializer_list<qint64> columns, FlowCellKind kind = FlowCellKind::text)
{
    FlowRow r{flowRowID(index), {}};
    for (qint64 c : columns)
        r.cells.push_back({c, kind});
    return r;
}

TEST(FlowGrid, RowIDsAreStableHexadecimalAndNegativeIndexesCountAsZero)
{
    EXPECT_EQ(flowRowID(0), QUuid(QStringLiteral("F10F0000-0000-0000-0000-000000000000")));
    EXPECT_EQ(flowRowID(26), QUuid(QStringLiteral("F10F0000-0000-0000-0000-00000000001A")));
    EXPECT_EQ(flowRowID(-5), flowRowID(0));
    // The largest index that fits: twelve hexadecimal digits hold 48 bits, and the value tried
    // last is one more than this.
    EXPECT_EQ(flowRowID(0xFFFFFFFFFFFF), QUuid(QStringLiteral("F10F0000-0000-0000-0000-FFFFFFFFFFFF")));
    EXPECT_NE(flowRowID(1), flowRowID(2));
    // Too large for twelve digits: a random id each time.
    EXPECT_NE(flowRowID(0x1000000000000), flowRowID(0x1000000000000));
}

TEST(FlowGrid, LooksUpKindsAndFindsFirstLastAndNearestCells)
{
    FlowGrid grid;
    // Rows 0 and 3 have no cells, so the first and last cells lie in rows 1 and 2, not at the ends
    // of the row list.
    grid.rows = {row(0, {}), row(1, {0, 3, 5}), row(2, {1}, FlowCellKind::toggle), row(3, {})};
    EXPECT_EQ(grid.cellKind({flowRowID(2), 1}), FlowCellKind::toggle);
    // A column missing from a known row and a row missing from the grid both give no kind, rather
    // than a default one.
    EXPECT_EQ(grid.cellKind({flowRowID(2), 2}), std::nullopt);
    EXPECT_EQ(grid.cellKind({flowRowID(9), 1}), std::nullopt);
    EXPECT_EQ(grid.firstCell(), (FlowFocus{flowRowID(1), 0}));
    EXPECT_EQ(grid.lastCell(), (FlowFocus{flowRowID(2), 1}));

    // Row 1 has columns 0, 3 and 5. Column 4 is as far from 3 as from 5, and the lower one wins;
    // -1 and 9 lie outside the row and end at its edge cells, 0 and 5.
    const struct {
        qint64 column;
        qint64 expected;
    } nearest[] = {{4, 3}, {3, 3}, {-1, 0}, {9, 5}, {0, 0}, {6, 5}};
    for (const auto& c : nearest) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(grid.nearestCell(flowRowID(1), c.column), (FlowFocus{flowRowID(1), c.expected}));
    }
    // An empty row and an unknown row have no nearest cell; the search does not go on to a
    // neighbouring row.
    EXPECT_EQ(grid.nearestCell(flowRowID(0), 2), std::nullopt);
    EXPECT_EQ(grid.nearestCell(flowRowID(7), 2), std::nullopt);

    const FlowGrid empty{{row(0, {}), row(1, {})}, false};
    EXPECT_EQ(empty.firstCell(), std::nullopt);
    EXPECT_EQ(empty.lastCell(), std::nullopt);
    EXPECT_EQ(FlowGrid{}.firstCell(), std::nullopt);
}

TEST(FlowCommits, CommitAllRunsEachPendingCommitOnceAndLaterRegistrationsWait)
{
    FlowCommits commits;
    int a = 0;
    int b = 0;
    const QUuid late = QUuid::createUuid();
    commits.set(QUuid::createUuid(), [&] { ++a; });
    // Registers another commit while commitAll is running. That one must neither be lost nor run
    // in the same pass.
    commits.set(QUuid::createUuid(), [&] {
        ++b;
        commits.set(late, [&] { b += 10; });
    });
    commits.commitAll();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(commits.count(), 1);
    EXPECT_TRUE(commits.contains(late));
    commits.commitAll();
    // From 1 to 11: only the late commit ran. Had the second commit run again, b would have gained
    // one more and the late id would be pending again.
    EXPECT_EQ(b, 11);
    EXPECT_EQ(commits.count(), 0);
}

class FlowContextTest : public ::testing::Test {
protected:
    FlowContextTest()
    {
        grid.rows = {row(0, {}), row(1, {1, 2}), row(2, {1}, FlowCellKind::toggle), row(3, {0, 4})};
        // A short delay lets all re-assertions fit into the brief waits of the focus test.
        context.setRefocusDelay(1);
        QObject::connect(&context, &FlowContext::focusRequested, [this](const FlowFocus& c) { requests << c; });
        QObject::connect(&context, &FlowContext::focusReleased, [this] { ++released; });
    }

    // The new id on each call makes every registration a pending commit of its own.
    void registerCommit()
    {
        context.commits().set(QUuid::createUuid(), [this] { ++committed; });
    }

    // Keeps processing events until the time is up, so that delayed work on this thread can run; a
    // plain sleep would hold it back.
    static void spin(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    FlowGrid grid;
    FlowContext context;
    QList<FlowFocus> requests;
    int released = 0;
    int committed = 0;
};

TEST_F(FlowContextTest, MovesCommitOnlyWhenTheRowChanges)
{
    const FlowFocus a1{flowRowID(1), 1};
    const FlowFocus a2{flowRowID(1), 2};
    const FlowFocus d4{flowRowID(3), 4};
    context.move(a1, FlowCellKind::text);
    registerCommit();
    // Still row 1, so the commit stays pending; the move to row 3 below runs it and empties the
    // store.
    context.move(a2, FlowCellKind::text);
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(context.commits().count(), 1);
    context.move(d4, FlowCellKind::text);
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(context.commits().count(), 0);
    EXPECT_EQ(context.at(), d4);
    EXPECT_EQ(context.field(), d4);
    EXPECT_TRUE(context.isAt(d4));
}

// at() is the current cell, field() the one with the text focus. A toggle has no text to edit, so
// moving to it clears field() and signals the release once, while at() stays on the toggle.
TEST_F(FlowContextTest, AToggleCellTakesTheTextFocusAwayAndStaysCurrent)
{
    const FlowFocus text{flowRowID(1), 1};
    const FlowFocus toggle{flowRowID(2), 1};
    context.move(text, FlowCellKind::text);
    context.move(toggle, FlowCellKind::toggle);
    EXPECT_EQ(context.field(), std::nullopt);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(context.at(), toggle);
    EXPECT_EQ(context.atKind(), FlowCellKind::toggle);

    // Dropping the selection forgets a toggle, but never a text cell.
    context.dropSelection();
    EXPECT_EQ(context.at(), std::nullopt);
    context.move(text, FlowCellKind::text);
    context.dropSelection();
    EXPECT_EQ(context.at(), text);
}

TEST_F(FlowContextTest, TheCurrentCellFollowsTheFocusedFieldAndEndsWhenFocusLeaves)
{
    const FlowFocus a{flowRowID(1), 1};
    const FlowFocus b{flowRowID(3), 0};
    context.setField(a); // a click into a field
    EXPECT_EQ(context.at(), a);
    // setField is given no kind: a focused field counts as a text cell.
    EXPECT_EQ(context.atKind(), FlowCellKind::text);
    context.setField(std::nullopt); // focus left the grid
    EXPECT_EQ(context.at(), std::nullopt);
    EXPECT_EQ(context.atKind(), std::nullopt);

    // Focus leaving a cell that is no longer current changes nothing.
    context.setField(a);
    // The move makes b current before the loss of focus is reported, so that late report must not
    // clear b.
    context.move(b, FlowCellKind::choice);
    context.setField(std::nullopt);
    EXPECT_EQ(context.at(), b);
}

TEST_F(FlowContextTest, ReleaseEndsEditingCommitsAndLeavesTheGridIdle)
{
    int endedEditing = 0;
    context.setEndEditingHook([&] { ++endedEditing; });
    context.move({flowRowID(1), 2}, FlowCellKind::text);
    registerCommit();
    context.release();
    EXPECT_EQ(endedEditing, 1);
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(context.at(), std::nullopt);
    EXPECT_EQ(context.atKind(), std::nullopt);
    EXPECT_EQ(context.field(), std::nullopt);
}

TEST_F(FlowContextTest, StartEntersAtAColumnOfTheFirstRowOrAtEitherEnd)
{
    context.start(FlowStart::Place::atColumn(2), grid);
    // atColumn looks in the first row only and does not go on to row 1.
    EXPECT_EQ(context.at(), std::nullopt) << "the first row has no cells";

    FlowGrid entries{{row(1, {1, 2}), row(2, {1}, FlowCellKind::toggle)}, false};
    // Row 1 has columns 1 and 2, so column 5 lands on the nearest, 2.
    context.start(FlowStart::Place::atColumn(5), entries);
    EXPECT_EQ(context.at(), (FlowFocus{flowRowID(1), 2}));
    context.start(FlowStart::Place::last(), entries);
    EXPECT_EQ(context.at(), (FlowFocus{flowRowID(2), 1}));
    EXPECT_EQ(context.atKind(), FlowCellKind::toggle);
    // Unlike atColumn, first() passes over the empty row 0.
    context.start(FlowStart::Place::first(), grid);
    EXPECT_EQ(context.at(), (FlowFocus{flowRowID(1), 1}));

    // Clears the cell left by the last start, so the check below shows that an empty grid makes
    // nothing current.
    context.release();
    context.start(FlowStart::Place::first(), FlowGrid{});
    EXPECT_EQ(context.at(), std::nullopt);
}

TEST_F(FlowContextTest, FocusIsReassertedAtMostFourTimesUntilTheFieldHoldsIt)
{
    const FlowFocus cell{flowRowID(1), 1};
    std::optional<FlowFocus> reallyFocused;
    // The query answers nothing during the first wait, as if the field never took the focus, which
    // drives the re-assertions to their limit.
    context.setFocusedFieldQuery([&] { return reallyFocused; });
    context.move(cell, FlowCellKind::text);
    spin(200);
    EXPECT_EQ(requests.size(), 5) << "once at once, then four re-assertions";

    // A field that takes the focus stops the re-assertions.
    requests.clear();
    const FlowFocus other{flowRowID(3), 4};
    context.move(other, FlowCellKind::text);
    // Set after the move, whose own request is already out; the first re-assertion then finds the
    // field focused and stops.
    reallyFocused = other;
    spin(40);
    EXPECT_EQ(requests.size(), 1);

    // A task whose cell is no longer current does nothing.
    requests.clear();
    reallyFocused.reset();
    context.move(cell, FlowCellKind::text);
    context.move({flowRowID(2), 1}, FlowCellKind::toggle);
    spin(40);
    // The one request is the text cell's own; the toggle asks for none, and the pending
    // re-assertions are dropped.
    EXPECT_EQ(requests.size(), 1);
}

} // namespace
} // namespace flow_grid_test
} // namespace qvl
