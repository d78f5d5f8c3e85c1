#include "views/tools/stopwatch/stopwatch_clock_panel.h"
#include "views/tools/stopwatch/stopwatch_page_model.h"
#include "views/tools/stopwatch/stopwatch_view.h"

#include "common/qstring_printer.h"
#include "tools_fixture.h"
#include "common/gui_test_support.h"
#include "ui/widget_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>

namespace qvl {
namespace stopwatch_page_test {
namespace {

using test::ManualStopwatchClock;
using test::ToolsStore;

StopwatchSwim storedSwim(qint64 race)
{
    StopwatchSwim s;
    s.raceNumber = race;
    s.finalTime = 30;
    return s;
}

class StopwatchPage : public test::ToolsTest {
protected:
    ManualStopwatchClock clock;
    StopwatchModel watch{clock};
    ToolsStore store;
    StopwatchPageModel page{store, watch};

    std::vector<qint64> splitNumbers() const
    {
        std::vector<qint64> out;
        for (const StopwatchSplit& s : watch.splits())
            out.push_back(s.splitNumber);
        return out;
    }
};

// A saved swim's label loses the blanks and tabs typed around it, nothing
// else: a line break or a no-break space at either end stays.
TEST_F(StopwatchPage, TheSavedLabelLosesOnlyBlanksAndTabsAtItsEnds)
{
    const struct {
        QString typed;
        QString saved;
    } cases[] = {
        {QStringLiteral("  Heat 3\t"), QStringLiteral("Heat 3")},
        {QStringLiteral("\t Heat  3 "), QStringLiteral("Heat  3")},
        {QStringLiteral("Heat 3\n"), QStringLiteral("Heat 3\n")},
        {QStringLiteral(" \r\nHeat 3"), QStringLiteral("\r\nHeat 3")},
        {QStringLiteral("\u00A0Heat 3\u00A0 "), QStringLiteral("\u00A0Heat 3\u00A0")},
        {QStringLiteral(" \t "), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        page.reset();
        page.setLabel(c.typed);
        page.startStop();
        clock.advance(12.5);
        page.startStop();
        ASSERT_TRUE(page.saveSwim());
        EXPECT_EQ(store.db().pastSwims.last().label, c.saved);
    }
}

// The time on the clock at the stop is the time at stop and the final time
// the swim is kept with, also when the watch stopped between two
// hundredths: the clock cuts them, and so does what is kept.
TEST_F(StopwatchPage, TheTimeAtTheStopIsTheSavedFinalTime)
{
    const struct {
        double stoppedAt;
        const char* shown;
    } cases[] = {
        {3.999, "00:03.99"}, {3.925, "00:03.92"}, {3.9249, "00:03.92"}, {42.755, "00:42.75"},
        {59.999, "00:59.99"}, {4.0, "00:04.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stoppedAt);
        page.reset();
        page.startStop();
        clock.advance(c.stoppedAt);
        page.startStop();
        ASSERT_TRUE(page.showsTimeAtStop());
        EXPECT_EQ(page.clockText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(page.timeAtStopText(), QString::fromLatin1(c.shown));
        ASSERT_TRUE(page.saveSwim());
        ASSERT_FALSE(store.db().pastSwims.isEmpty());
        EXPECT_EQ(stopwatchSplitText(store.db().pastSwims.last().finalTime), QString::fromLatin1(c.shown));
    }
}

// Save swim and the athlete list stay where they are while the watch
// starts, takes splits and stops: a click aimed at Save swim as the watch
// stops must not land on an athlete.
TEST_F(StopwatchPage, SaveSwimStaysWhereItIsWhenTheWatchStops)
{
    auto view = std::make_unique<StopwatchView>(store, watch, 1.0);
    view->resize(1000, 900);
    ASSERT_TRUE(test::showAndActivate(view.get()));
    test::waitForLayouts();
    QPushButton* save = view->saveButton();
    ASSERT_TRUE(save && save->isVisible());
    const auto where = [&] { return save->mapTo(view.get(), QPoint(0, 0)); };
    const QPoint before = where();
    page.reset();
    view->model().startStop();
    test::waitForLayouts();
    EXPECT_EQ(where(), before) << "started";
    clock.advance(10.5);
    view->model().split();
    test::waitForLayouts();
    EXPECT_EQ(where(), before) << "after a split";
    clock.advance(2);
    view->model().startStop();
    test::waitForLayouts();
    ASSERT_TRUE(view->model().showsTimeAtStop());
    EXPECT_EQ(where(), before) << "stopped, the time at stop shown";
    view->model().reset();
    test::waitForLayouts();
    EXPECT_EQ(where(), before) << "reset";
}

TEST_F(StopwatchPage, ControlsFollowTheWatch)
{
    EXPECT_EQ(page.startStopTitle(), "Start");
    EXPECT_FALSE(page.startStopStops());
    EXPECT_FALSE(page.splitEnabled());
    EXPECT_TRUE(page.resetEnabled());
    EXPECT_EQ(page.splitsSubtitle(), "Press Split (or Space) while the watch runs.");
    EXPECT_FALSE(page.showsTimeAtStop());
    EXPECT_FALSE(page.saveEnabled());

    page.startStop();
    EXPECT_EQ(page.startStopTitle(), "Stop");
    EXPECT_TRUE(page.startStopStops());
    EXPECT_TRUE(page.splitEnabled());
    EXPECT_FALSE(page.resetEnabled());
    EXPECT_FALSE(page.saveEnabled());
    clock.advance(10.5);
    page.split();
    EXPECT_EQ(page.splitsSubtitle(), "1 split");
    for (int i = 0; i < 3; ++i) {
        clock.advance(10);
        page.split();
    }
    EXPECT_EQ(page.splitsSubtitle(), "4 splits");

    clock.advance(2.25);
    page.startStop();
    EXPECT_EQ(page.startStopTitle(), "Resume");
    EXPECT_TRUE(page.showsTimeAtStop());
    EXPECT_EQ(page.timeAtStopText(), "00:42.75");
    EXPECT_TRUE(page.saveEnabled());
    EXPECT_TRUE(page.resetEnabled());

    page.reset();
    EXPECT_EQ(page.startStopTitle(), "Start");
    EXPECT_FALSE(page.showsTimeAtStop());
}

TEST_F(StopwatchPage, ClockKeysAreConsumedInEveryStateAndOnlyThem)
{
    // Space on a stopped watch is consumed and records nothing.
    EXPECT_TRUE(page.handleClockKey(Qt::Key_Space, Qt::NoModifier));
    EXPECT_TRUE(watch.splits().empty());

    EXPECT_TRUE(page.handleClockKey(Qt::Key_Return, Qt::NoModifier));
    ASSERT_TRUE(watch.isRunning());
    for (int i = 0; i < 3; ++i) {
        clock.advance(5);
        EXPECT_TRUE(page.handleClockKey(Qt::Key_Space, Qt::NoModifier));
    }
    EXPECT_EQ(splitNumbers(), (std::vector<qint64>{1, 2, 3}));

    // "r" resets a running watch although the Reset button is disabled; the
    // race number stays.
    watch.setRaceNumber(4);
    ASSERT_FALSE(page.resetEnabled());
    EXPECT_TRUE(page.handleClockKey(Qt::Key_R, Qt::NoModifier));
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(watch.elapsed(), 0);
    EXPECT_TRUE(watch.splits().empty());
    EXPECT_EQ(watch.raceNumber(), 4);

    // Return resumes a stopped watch from its time; keypad Enter is Return.
    page.startStop();
    clock.advance(3);
    page.startStop();
    ASSERT_TRUE(watch.isStopped());
    EXPECT_TRUE(page.handleClockKey(Qt::Key_Enter, Qt::KeypadModifier));
    clock.advance(2);
    watch.refreshElapsed();
    EXPECT_TRUE(watch.isRunning());
    EXPECT_DOUBLE_EQ(watch.elapsed(), 5);

    // Other keys and the clock's keys with a modifier belong to the window.
    EXPECT_FALSE(page.handleClockKey(Qt::Key_A, Qt::NoModifier));
    EXPECT_FALSE(page.handleClockKey(Qt::Key_R, Qt::ShiftModifier));
    EXPECT_FALSE(page.handleClockKey(Qt::Key_R, Qt::ControlModifier));
    EXPECT_FALSE(page.handleClockKey(Qt::Key_Space, Qt::ControlModifier));
    EXPECT_TRUE(watch.isRunning());
}

TEST_F(StopwatchPage, ReturnWhileRunningSavesOnlyWhenTheDatabaseKeepsSwims)
{
    const std::optional<bool> settings[] = {std::nullopt, false, true};
    for (const std::optional<bool>& keep : settings) {
        TeamDatabase db;
        db.preferences.stopwatchKeepSwims = keep;
        ToolsStore s(db);
        StopwatchPageModel p(s, watch);
        watch.reset();
        p.handleClockKey(Qt::Key_Return, Qt::NoModifier);
        clock.advance(31);
        p.handleClockKey(Qt::Key_Return, Qt::NoModifier);
        EXPECT_TRUE(watch.isStopped());
        EXPECT_EQ(s.undoNames(), keep.value_or(false) ? QStringList{"Save Stopwatch Swim"} : QStringList{});
        EXPECT_EQ(s.db().pastSwims.size(), keep.value_or(false) ? 1 : 0);
        // The watch stays stopped with its time: Resume, not Start.
        EXPECT_EQ(p.startStopTitle(), "Resume");
    }
}

TEST_F(StopwatchPage, ShowingThePageRaisesOnlyAnIdleWatchsRaceNumber)
{
    TeamDatabase db;
    db.pastSwims = {storedSwim(3), storedSwim(7), storedSwim(2)};
    ToolsStore s(db);
    StopwatchPageModel p(s, watch);

    p.pageAppeared();
    EXPECT_EQ(watch.raceNumber(), 8);
    EXPECT_EQ(p.raceText(), "Race 8");
    EXPECT_TRUE(p.clockFocused());

    watch.setRaceNumber(12); // never lowered
    p.pageAppeared();
    EXPECT_EQ(watch.raceNumber(), 12);

    watch.setRaceNumber(1);
    watch.start();
    p.pageAppeared();
    EXPECT_EQ(watch.raceNumber(), 1);
    clock.advance(4);
    watch.stop();
    p.pageAppeared();
    EXPECT_EQ(watch.raceNumber(), 1);
    watch.reset();
    p.pageAppeared();
    EXPECT_EQ(watch.raceNumber(), 8);
}

TEST_F(StopwatchPage, HintFollowsTheClocksFocus)
{
    EXPECT_EQ(page.hintText(),
              QStringLiteral("Click the clock to use the keyboard: Return start / stop \u00B7 Space split \u00B7 R reset"));
    page.setClockFocused(true);
    EXPECT_EQ(page.hintText(), QStringLiteral("Return start / stop \u00B7 Space split \u00B7 R reset"));
}

// The widget: the clock takes the focus when the page shows, keys typed in
// the label field go to the field, a click on the clock takes them back, and
// the watch outlives the page.
TEST_F(StopwatchPage, ClockPanelKeepsTheKeysOnlyWhileFocused)
{
    auto view = std::make_unique<StopwatchView>(store, watch, 1.0);
    ASSERT_TRUE(test::showAndActivate(view.get()));
    StopwatchClockPanel* clockPanel = view->clockPanel();
    EXPECT_TRUE(clockPanel->hasFocus());
    EXPECT_EQ(clockPanel->hintLabel()->text(), QStringLiteral("Return start / stop \u00B7 Space split \u00B7 R reset"));

    test::press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(watch.isRunning());
    for (int i = 0; i < 3; ++i) {
        clock.advance(1);
        test::press(Qt::Key_Space, Qt::NoModifier, " ");
    }
    EXPECT_EQ(splitNumbers(), (std::vector<qint64>{1, 2, 3}));

    QLineEdit* label = view->labelField();
    label->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(label->hasFocus());
    EXPECT_FALSE(view->model().clockFocused());
    EXPECT_TRUE(clockPanel->hintLabel()->text().startsWith("Click the clock"));
    test::press(Qt::Key_R, Qt::NoModifier, "r");
    test::press(Qt::Key_Space, Qt::NoModifier, " ");
    test::press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(label->text(), "r ");
    EXPECT_TRUE(watch.isRunning());
    EXPECT_EQ(watch.splits().size(), 3u);
    EXPECT_EQ(view->model().label(), "r ");

    const QPointF inside(clockPanel->width() / 2.0, clockPanel->height() / 2.0);
    QMouseEvent click(QEvent::MouseButtonPress, inside, clockPanel->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(clockPanel, &click);
    EXPECT_TRUE(clockPanel->hasFocus());
    EXPECT_TRUE(view->model().clockFocused());
    test::press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(watch.splits().size(), 4u);

    // Another page, then the stopwatch again: still running, splits kept.
    view.reset();
    auto again = std::make_unique<StopwatchView>(store, watch, 1.0);
    ASSERT_TRUE(test::showAndActivate(again.get()));
    EXPECT_TRUE(watch.isRunning());
    EXPECT_EQ(again->startStopButton()->text(), "Stop");
    EXPECT_EQ(watch.splits().size(), 4u);
    EXPECT_TRUE(again->splitButton()->isEnabled());
    EXPECT_FALSE(again->resetButton()->isEnabled());
    watch.reset();
}

} // namespace
} // namespace stopwatch_page_test
} // namespace qvl
