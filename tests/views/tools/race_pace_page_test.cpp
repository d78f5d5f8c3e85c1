/*
 * Checks the race pace calculator in its three modes: splits from a goal time, a final time from
 * one split, and the pace a goal requires. Most tests drive a RacePaceModel directly, setting
 * inputs and reading back the texts, rows and tiles, which follow the current mode. Inputs stay in
 * the model when the mode or strategy changes, so the order of the setters within a test matters.
 * The last test uses the real view to cover a typed time that is still pending when the page is
 * destroyed.
 */
#include "views/tools/race_pace/race_pace_model.h"

#include "common/qstring_printer.h"
#include "tools_fixture.h"
#include "ui/time_field.h"
#include "ui/widget_test_support.h"
#include "views/tools/race_pace/race_pace_view.h"

#include <QLineEdit>

#include <QClipboard>
#include <QGuiApplication>

namespace qvl {
namespace race_pace_page_test {
namespace {

using RacePace = test::ToolsTest;

// Joins title and value so that one comparison covers the tiles' order, titles and values.
QStringList titles(const QList<RacePaceTile>& tiles)
{
    QStringList out;
    for (const RacePaceTile& t : tiles)
        out << t.title + "=" + t.value;
    return out;
}

TEST_F(RacePace, DefaultsAskForAGoal)
{
    RacePaceModel page;
    EXPECT_EQ(page.mode(), RacePaceMode::goalToSplits);
    EXPECT_EQ(page.distance(), 100);
    EXPECT_EQ(page.course(), Course::scy);
    EXPECT_EQ(page.splitLength(), 50);
    EXPECT_EQ(page.strategy(), RacePaceStrategy::even);
    EXPECT_EQ(page.splitsSubtitle(), "Enter a goal time.");
    EXPECT_FALSE(page.showsSplits());
    EXPECT_FALSE(page.showsPercent());
    EXPECT_EQ(RacePaceModel::raceSubtitle(), "The first segment is ~2s faster than the rest (dive start).");
}

TEST_F(RacePace, GoalToSplitsWithANegativeSplit)
{
    RacePaceModel page;
    page.setGoal(60);
    page.setStrategy(RacePaceStrategy::negative);
    EXPECT_TRUE(page.showsPercent());
    EXPECT_EQ(page.secondHalfText(), "Second half faster by 2.0%");
    EXPECT_EQ(page.splitsSubtitle(), "2 splits of 50");
    // The rows add up to the goal: 29.07 + 30.93 = 60.00. The first stays the quicker one even
    // with a negative split, because the dive start outweighs the 2% over two segments.
    EXPECT_EQ(page.splitRows(), (QList<RacePaceSplitRow>{{"1", "50", "29.07", "29.07"}, {"2", "100", "30.93", "1:00.00"}}));
    // The tiles are plain averages without dive or strategy: 60 seconds over four lengths of 25 is
    // 15.00.
    EXPECT_EQ(titles(page.splitTiles()), QStringList({"Per length=15.00", "Per 50=30.00", "Per 100=1:00.00"}));
    page.copyPlan();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page.plan().text());
    EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 4);

    // The percent keeps its value while Even hides it; it stops at 0.5 and 10.
    page.setPercent(3.5);
    page.setStrategy(RacePaceStrategy::even);
    EXPECT_FALSE(page.showsPercent());
    page.setStrategy(RacePaceStrategy::positive);
    EXPECT_EQ(page.secondHalfText(), "Second half slower by 3.5%");
    page.setPercent(12);
    EXPECT_EQ(page.percent(), 10);
    page.setPercent(0.1);
    EXPECT_EQ(page.percent(), 0.5);

    page.setDistance(50);
    page.setSplitLength(100);
    // A split longer than the race leaves no whole segment, so the rows are hidden although the
    // goal of 60 is still set.
    EXPECT_EQ(page.splitsSubtitle(), "0 splits of 100");
    EXPECT_FALSE(page.showsSplits());
}

TEST_F(RacePace, SplitToFinalAndRequiredPace)
{
    RacePaceModel page;
    page.setMode(RacePaceMode::splitToFinal);
    EXPECT_EQ(page.finalTimeText(), "Enter a split time.");
    page.setSplitTime(30);
    // Two 50s at 30 would make 60.00; the dive start takes 2.50 off.
    EXPECT_EQ(page.finalTimeText(), "57.50");
    EXPECT_EQ(page.finalTimeSubtitle(), "Every 50 held at the split time, the first one ~2s faster.");

    page.setMode(RacePaceMode::requiredPace);
    EXPECT_FALSE(page.showsSplitEvery());
    EXPECT_EQ(page.requiredSubtitle(), "Enter a goal time or a pace per 100.");
    EXPECT_TRUE(page.requiredTiles().isEmpty());
    page.setDistance(200);
    page.setPer100(60);
    // No dive allowance enters here: 200 at 60 seconds per 100 is exactly 2:00.00.
    EXPECT_EQ(page.requiredSubtitle(), "Holding 1:00.00 per 100 gives 2:00.00");
    EXPECT_EQ(page.requiredTiles()[0], (RacePaceTile{"Final time", "2:00.00"}));
    EXPECT_EQ(page.requiredTiles()[1].title, "Per length (25)");
    page.setGoal(117); // a goal wins over the pace
    page.setCourse(Course::lcm);
    EXPECT_EQ(page.requiredSubtitle(), "For a 1:57.00 200 LCM");
    // The length follows the course, 25 in yards and 50 in long course.
    EXPECT_EQ(page.requiredTiles()[1].title, "Per length (50)");
    EXPECT_EQ(page.requiredTiles().size(), 5);
    page.setMode(RacePaceMode::goalToSplits);
    EXPECT_TRUE(page.showsSplitEvery());
    EXPECT_EQ(page.splitLength(), 50);
}

TEST_F(RacePace, DecimalCommaOnScreenAndInTheCopy)
{
    useDecimalComma(true);
    RacePaceModel page;
    page.setGoal(60);
    EXPECT_EQ(page.splitRows().last().cumulative, "1:00,00");
    EXPECT_EQ(page.splitTiles()[0].value, "15,00");
    page.copyPlan();
    // Unlike the NCAA standards, the copied plan follows the decimal comma.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("1:00,00"));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains("1:00.00"));
}

// A time typed and not yet committed is committed as the page goes away
// (leaving the page by the sidebar); the page's model must take it safely.
TEST_F(RacePace, LeavingThePageWithATypedTime)
{
    // Held by pointer so that the test can destroy the page itself while the field still has the
    // focus.
    auto page = std::make_unique<RacePaceCalculatorView>(1.0);
    ASSERT_TRUE(test::showAndActivate(page.get()));
    QList<TimeField*> fields = page->findChildren<TimeField*>();
    ASSERT_FALSE(fields.isEmpty());
    // Relies on the goal being the first TimeField that findChildren returns.
    QLineEdit* goal = fields[0]->lineEdit();
    goal->setFocus();
    test::typeText("59.99");
    ASSERT_FALSE(goal->text().isEmpty());
    EXPECT_EQ(page->model().goal(), 0); // not committed yet
    // Nothing is expected afterwards: the test passes when destruction gets through the late
    // commit. The pointers goal and fields dangle from here on.
    page.reset();
}

} // namespace
} // namespace race_pace_page_test
} // namespace qvl
