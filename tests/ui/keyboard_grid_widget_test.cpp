#include "widget_test_support.h"

#include "platform/user_defaults.h"
#include "ui/field_problem.h"
#include "ui/flow_scope.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/time_field.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace qvl {
namespace {

using test::press;
using test::typeText;

// A small page: a field standing for the event list, then a grid of two rows
// of two time fields with its key monitor, as the entry panes build it.
class GridPage : public QWidget {
public:
    GridPage()
    {
        auto* layout = new QVBoxLayout(this);
        eventList = new QLineEdit(this);
        eventList->setObjectName(QStringLiteral("eventList"));
        layout->addWidget(eventList);
        scope = new FlowScope(this);
        auto* cells = new QGridLayout(scope);
        for (int r = 0; r < 2; ++r) {
            FlowRow row{flowRowID(r), {}};
            for (int c = 0; c < 2; ++c) {
                const FlowFocus key{flowRowID(r), c};
                auto* field = new TimeField(QString(), 90, scope);
                field->setFlow(FlowFieldFocus{scope->context(), key});
                QObject::connect(field, &TimeField::secondsEdited, field,
                                 [this, key](double s) { stored[{key.row.toString(), key.column}] = s; });
                cells->addWidget(field, r, c);
                fields[{key.row.toString(), key.column}] = field;
                row.cells.push_back({c, FlowCellKind::text});
            }
            grid.rows.push_back(row);
        }
        layout->addWidget(scope);
        monitor = new KeyboardFlowMonitor(this);
        layout->addWidget(monitor);

        FlowContext* ctx = scope->context();
        KeyboardFlow flow;
        flow.grid = grid;
        flow.current = [ctx] { return ctx->at(); };
        flow.go = [this, ctx](const FlowFocus& cell) { ctx->move(cell, grid.cellKind(cell)); };
        flow.act = [](const FlowFocus&, const FlowAction&) {};
        flow.leave = [this](bool) { leaveGrid(); };
        flow.escape = [this] { leaveGrid(); };
        flow.canEnter = [this] { return eventList->hasFocus(); };
        flow.enter = [this, ctx] {
            if (const auto first = grid.firstCell())
                ctx->move(*first, grid.cellKind(*first));
        };
        flow.release = [ctx] { ctx->dropSelection(); };
        monitor->setFlow(flow);
    }

    void leaveGrid()
    {
        scope->context()->release();
        eventList->setFocus(Qt::OtherFocusReason);
    }

    TimeField* field(int r, int c) const { return fields.at({flowRowID(r).toString(), c}); }
    std::optional<double> storedAt(int r, int c) const
    {
        const auto it = stored.find({flowRowID(r).toString(), c});
        return it == stored.end() ? std::nullopt : std::optional<double>(it->second);
    }
    bool focused(int r, int c) const { return QApplication::focusWidget() == field(r, c)->lineEdit(); }

    QLineEdit* eventList;
    FlowScope* scope;
    KeyboardFlowMonitor* monitor;
    FlowGrid grid;
    std::map<std::pair<QString, qint64>, TimeField*> fields;
    std::map<std::pair<QString, qint64>, double> stored;
};

TEST(KeyboardGridWidget, KeysThroughTheGridWithTabShiftTabAndReturnAndEditsTimes)
{
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    GridPage page;
    ASSERT_TRUE(test::showAndActivate(&page));
    page.eventList->setFocus(Qt::OtherFocusReason);
    test::processFor(10);
    ASSERT_TRUE(page.eventList->hasFocus());

    // Tab from the event list enters the grid at its first cell.
    press(Qt::Key_Tab);
    ASSERT_TRUE(page.focused(0, 0));
    EXPECT_EQ(page.scope->context()->at(), (FlowFocus{flowRowID(0), 0}));

    // A time typed and left by Tab within the row is committed by the loss
    // of focus.
    typeText(QStringLiteral("1:02.3"));
    EXPECT_EQ(page.field(0, 0)->lineEdit()->text(), QStringLiteral("1:02.3"));
    EXPECT_EQ(page.storedAt(0, 0), std::nullopt) << "nothing reaches the model while typing";
    press(Qt::Key_Tab);
    ASSERT_TRUE(page.focused(0, 1));
    EXPECT_EQ(page.storedAt(0, 0), 62.3);
    EXPECT_EQ(page.field(0, 0)->lineEdit()->text(), QStringLiteral("1:02.30"));

    // Moving to the next row runs the pending commits.
    typeText(QStringLiteral("45.0"));
    EXPECT_EQ(page.scope->context()->commits().count(), 1);
    press(Qt::Key_Tab);
    ASSERT_TRUE(page.focused(1, 0));
    EXPECT_EQ(page.storedAt(0, 1), 45);
    EXPECT_EQ(page.scope->context()->commits().count(), 0);

    // Shift-Tab goes back; typed text is selected as a whole, so typing
    // replaces it; Return commits and keeps the field.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(page.focused(0, 1));
    test::processFor(5);
    EXPECT_EQ(page.field(0, 1)->lineEdit()->selectedText(), QStringLiteral("45.00"));
    typeText(QStringLiteral("59,99"));
    press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(page.storedAt(0, 1), 59.99);
    EXPECT_EQ(page.field(0, 1)->lineEdit()->text(), QStringLiteral("59.99"));
    EXPECT_TRUE(page.focused(0, 1)) << "Return is never taken by the grid";

    // Unreadable text writes nothing: the time stays, the text stays marked.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_TRUE(page.focused(1, 1));
    typeText(QStringLiteral("??"));

    // Tab past the last cell leaves the grid: its edit is committed and the
    // event list has the focus again.
    page.field(1, 1)->setSeconds(30);
    press(Qt::Key_Tab);
    EXPECT_TRUE(page.eventList->hasFocus());
    EXPECT_EQ(page.scope->context()->at(), std::nullopt);
    EXPECT_EQ(page.storedAt(1, 1), std::nullopt);
    EXPECT_EQ(page.field(1, 1)->seconds(), 30);
    // The typo is told as the field is left; the field shows the time it
    // kept, not a typo that reads as stored, and still says why.
    EXPECT_EQ(page.field(1, 1)->lineEdit()->text(), QStringLiteral("30.00"));
    EXPECT_TRUE(fieldProblem(page.field(1, 1)->lineEdit()).contains(QStringLiteral("??")));

    // Shift-Tab with no current cell goes the normal focus chain, back into
    // the grid's last field, and the grid follows the focused field.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(page.focused(1, 1));
    EXPECT_EQ(page.scope->context()->at(), (FlowFocus{flowRowID(1), 1}));
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
}

TEST(KeyboardGridWidget, AClickIntoAFieldMakesItCurrentAndAClickAwayEndsIt)
{
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    GridPage page;
    page.field(1, 0)->setSeconds(61.5);
    ASSERT_TRUE(test::showAndActivate(&page));
    EXPECT_EQ(page.field(1, 0)->lineEdit()->text(), QStringLiteral("1:01,50"));
    page.field(1, 0)->lineEdit()->setFocus(Qt::MouseFocusReason);
    test::processFor(5);
    EXPECT_EQ(page.scope->context()->at(), (FlowFocus{flowRowID(1), 0}));
    EXPECT_EQ(page.field(1, 0)->lineEdit()->selectedText(), QStringLiteral("1:01,50"));
    typeText(QStringLiteral("1:01,7"));
    page.eventList->setFocus(Qt::MouseFocusReason);
    test::processFor(5);
    EXPECT_EQ(page.scope->context()->at(), std::nullopt);
    EXPECT_EQ(page.storedAt(1, 0), 61.7);
    EXPECT_EQ(page.field(1, 0)->lineEdit()->text(), QStringLiteral("1:01,70"));

    // Escape leaves the grid from a current cell.
    page.field(0, 0)->lineEdit()->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Escape);
    EXPECT_TRUE(page.eventList->hasFocus());
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
}

} // namespace
} // namespace qvl
