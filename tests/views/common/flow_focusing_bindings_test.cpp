/*
 * Exercises bindings that move a flow context to a cell before they write that cell's value, and
 * the function that steps through a list of options. The first test drives a two-row grid of real
 * widgets: a typed time stays pending until a tick in another row moves the context, and one
 * shared log shows the order of the two writes. The second test has no widgets for its cells and
 * samples the context from inside each setter, at the moment of the write. The last test is a
 * table of steps with their expected results.
 */
#include "ui/widget_test_support.h"

#include "platform/user_defaults.h"
#include "ui/flow_scope.h"
#include "ui/keyboard_flow_coordinator.h"
#include "ui/time_field.h"
#include "views/common/flow_cursor_ring.h"
#include "views/common/flow_focusing_bindings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// A small grid as the entry panes lay theirs out: each row a time field
// (column 0) and a tick box (column 1) written through a focusing binding.
// Every write to the model is logged in order.
class TickGrid : public QWidget {
public:
    TickGrid()
    {
        // The scope comes first because the ring, the time fields and the bindings all take its
        // context.
        scope = new FlowScope(this);
        auto* cells = new QGridLayout(scope);
        ring = new FlowCursorRing(scope->context(), scope);
        for (int r = 0; r < 2; ++r) {
            const QUuid row = flowRowID(r);
            auto* time = new TimeField(QString(), 90, scope);
            time->setFlow(FlowFieldFocus{scope->context(), {row, 0}});
            // The field is both sender and receiver, so the connection ends with it. The row is
            // captured by value, since the loop variable is gone by the time a signal arrives.
            QObject::connect(time, &TimeField::secondsEdited, time,
                             [this, r](double s) { log << QStringLiteral("time %1 = %2").arg(r).arg(s); });
            auto* tick = new QCheckBox(scope);
            // Toggles take no focus: the grid's keys reach them through its
            // key monitor.
            tick->setFocusPolicy(Qt::NoFocus);
            const FlowBinding<bool> model{[this, r] { return ticked[r]; },
                                          [this, r](const bool& on) {
                                              ticked[r] = on;
                                              // The bool is formatted as a number, so ticking row
                                              // 1 logs "tick 1 = 1".
                                              log << QStringLiteral("tick %1 = %2").arg(r).arg(on);
                                          }};
            bindings[r] = flowFocusingBinding(scope->context(), model, {row, 1});
            // A click is sent by the user or by click(), not by setChecked(), so setting the box
            // from the model cannot come back here as a write. The binding is looked up by row
            // when the click arrives.
            QObject::connect(tick, &QCheckBox::clicked, tick, [this, r](bool on) { bindings[r].write(on); });
            ring->setCellWidget({row, 1}, tick);
            cells->addWidget(time, r, 0);
            cells->addWidget(tick, r, 1);
            times[r] = time;
            ticks[r] = tick;
        }
        auto* layout = new QGridLayout(this);
        layout->addWidget(scope);
    }

    // Shows the model as a redraw does: never a write.
    void redraw()
    {
        for (int r = 0; r < 2; ++r) {
            // Holds back the signals of this one box until the end of the loop pass, so
            // setChecked() reaches no listener.
            const QSignalBlocker block(ticks[r]);
            ticks[r]->setChecked(bindings[r].value());
        }
    }

    FlowScope* scope;
    FlowCursorRing* ring;
    TimeField* times[2];
    QCheckBox* ticks[2];
    FlowBinding<bool> bindings[2];
    bool ticked[2] = {false, false};
    // Both columns write to this one list; separate lists could not show that the time was stored
    // before the tick.
    QStringList log;
};

TEST(FlowFocusingBindings, ATickInAnotherRowCommitsTheTypedTimeFirstThenWritesAndLeavesNoFieldFocused)
{
    // Fixes the decimal separator so that "1:02.3" parses the same way whatever the default is.
    // The setting is shared, so the test removes it at its end.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    TickGrid grid;
    ASSERT_TRUE(test::showAndActivate(&grid));
    FlowContext* ctx = grid.scope->context();

    grid.times[0]->lineEdit()->setFocus(Qt::MouseFocusReason);
    // Lets pending events run before the context is compared with the focused field.
    test::processFor(10);
    ASSERT_EQ(ctx->at(), (FlowFocus{flowRowID(0), 0}));
    test::typeText(QStringLiteral("1:02.3"));
    ASSERT_TRUE(grid.log.isEmpty()) << "typing alone stores nothing";

    // The box accepts no focus, so the click by itself takes none from the line edit. The commit
    // has to come from the binding, which moves the context to row 1 before it writes.
    grid.ticks[1]->click();
    test::processFor(10);
    // 1:02.3 is 60 + 2.3 = 62.3 seconds. The time stands first because the move that commits it
    // precedes the tick's own write.
    EXPECT_EQ(grid.log, (QStringList{QStringLiteral("time 0 = 62.3"), QStringLiteral("tick 1 = 1")}));
    EXPECT_EQ(ctx->at(), (FlowFocus{flowRowID(1), 1}));
    EXPECT_EQ(ctx->atKind(), FlowCellKind::toggle);
    EXPECT_EQ(ctx->field(), std::nullopt);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "no time field keeps the focus";
    EXPECT_EQ(grid.ring->target(), grid.ticks[1]) << "the ring marks the ticked cell";

    // Writing the value the cell already holds, on the current cell, still
    // moves and writes; a redraw writes nothing.
    grid.log.clear();
    // Goes through the binding without a click. Row 1 is already true and already current, so a
    // binding that skipped equal values or an unchanged cell would leave the log empty.
    grid.bindings[1].write(true);
    grid.redraw();
    EXPECT_EQ(grid.log, (QStringList{QStringLiteral("tick 1 = 1")}));
    EXPECT_TRUE(grid.ticks[1]->isChecked());
    EXPECT_EQ(grid.bindings[1].value(), true);

    // A tick in the first row makes that cell current; moving to a text cell
    // takes the ring away.
    grid.ticks[0]->click();
    EXPECT_EQ(ctx->at(), (FlowFocus{flowRowID(0), 1}));
    EXPECT_EQ(grid.ring->target(), grid.ticks[0]);
    // Column 0 was never registered with the ring, which holds only the two tick boxes.
    ctx->move({flowRowID(1), 0}, FlowCellKind::text);
    EXPECT_EQ(grid.ring->target(), nullptr);
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
}

TEST(FlowFocusingBindings, EveryKindMovesToItsCellWithItsKindBeforeTheWrite)
{
    FlowScope scope;
    FlowContext* ctx = scope.context();
    const FlowFocus cell{QUuid::createUuid(), 3};
    QStringList order;
    QString text;
    ResultStatus status = ResultStatus::ok;
    std::optional<QUuid> athlete;
    // Called inside the setters, so it reports where the context stands during the write. A check
    // after the write could not tell a move before it from a move after it.
    const auto seen = [&] { return ctx->at() == cell ? QStringLiteral("at cell") : QStringLiteral("elsewhere"); };

    flowFocusingStringBinding(ctx, {[&] { return text; }, [&](const QString& v) { order << seen(); text = v; }}, cell)
        .write(QStringLiteral("401B"));
    EXPECT_EQ(ctx->atKind(), FlowCellKind::choice);
    // Moves to another cell with another kind, so the next binding has to make its own move;
    // otherwise "at cell" could be left over from the call before.
    ctx->move({QUuid::createUuid(), 0}, FlowCellKind::toggle);
    flowFocusingStatusBinding(ctx, {[&] { return status; }, [&](const ResultStatus& v) { order << seen(); status = v; }},
                              cell)
        .write(ResultStatus::dq);
    ctx->move({QUuid::createUuid(), 0}, FlowCellKind::toggle);
    const QUuid swimmer = QUuid::createUuid();
    flowFocusingChoiceBinding(ctx, {[&] { return athlete; },
                                    [&](const std::optional<QUuid>& v) { order << seen(); athlete = v; }},
                              cell)
        .write(swimmer);
    EXPECT_EQ(ctx->atKind(), FlowCellKind::choice);
    // Three equal entries mean one write from each binding, each made after its move.
    EXPECT_EQ(order, QStringList(3, QStringLiteral("at cell")));
    EXPECT_EQ(text, QStringLiteral("401B"));
    EXPECT_EQ(status, ResultStatus::dq);
    EXPECT_EQ(athlete, swimmer);
}

TEST(FlowChoiceStep, StepsWithinTheOptionsAndStartsFromTheEndsForAnAbsentValue)
{
    const QStringList options{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    struct Case {
        std::optional<QString> current;
        qint64 by;
        std::optional<QString> expected;
    };
    // A value in the list moves by the step and is held within the ends: C by 5 stays C. An absent
    // or unlisted value starts just outside the list. Forward it starts at index -1, so a step of
    // 2 gives index 1, B. For zero or backward it starts at index 3, so -2 gives index 1, B, while
    // 0 gives 3, held to 2, C.
    const Case cases[] = {
        {QStringLiteral("B"), 1, QStringLiteral("C")},  {QStringLiteral("C"), 5, QStringLiteral("C")},
        {QStringLiteral("A"), -1, QStringLiteral("A")}, {QStringLiteral("B"), 0, QStringLiteral("B")},
        {std::nullopt, 1, QStringLiteral("A")},         {std::nullopt, 0, QStringLiteral("C")},
        {std::nullopt, -2, QStringLiteral("B")},        {QStringLiteral("Z"), 2, QStringLiteral("B")},
        {QStringLiteral("Z"), -9, QStringLiteral("A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current.value_or(QStringLiteral("(absent)")).toStdString() + " by " + std::to_string(c.by));
        EXPECT_EQ(flowChoiceStep(options, c.current, c.by), c.expected);
    }
    // With no options there is nothing to hold the index to, so the result is none even for a
    // present value.
    EXPECT_EQ(flowChoiceStep(QStringList{}, std::optional<QString>(QStringLiteral("A")), 1), std::nullopt);
    // The same function takes a vector of ids, so it depends neither on string lists nor on text
    // values.
    const std::vector<QUuid> ids{QUuid::createUuid(), QUuid::createUuid()};
    EXPECT_EQ(flowChoiceStep(ids, std::optional<QUuid>(ids[0]), 1), ids[1]);
}

} // namespace
} // namespace qvl
