/*
 * Checks how a tall body is cut into strips that go down the columns of one page and then on to
 * the next. The main test runs hand-worked geometries through strips() and compares the place and
 * range of each strip; the others cover the strip cap, random input, reading from JSON, and moving
 * measured positions to where the lines print. Positions count from the top of the body. A case
 * fills in just the lists it is about, since body() sets nothing but the height and the content's
 * end.
 */
#include "reports/columns/column_page_planner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvl;
using namespace qvl::ColumnPagePlanner;

namespace column_page_planner_test {
namespace {

// With no breaks, lines or ink a body is cut only where the band is full: 1000 in bands of 400
// gives 0-400, 400-800 and 800-1000.
Geometry body(double height)
{
    Geometry g;
    g.height = height;
    g.contentBottom = height;
    return g;
}

struct Band {
    int page, column;
    double top, bottom;
    bool head;
};

std::vector<Band> bands(const std::vector<Strip>& strips)
{
    std::vector<Band> out;
    for (const Strip& s : strips)
        out.push_back({s.page, s.column, s.top, s.bottom, s.repeatHead.has_value()});
    return out;
}

void expectBands(const std::vector<Strip>& strips, const std::vector<Band>& expected)
{
    const auto got = bands(strips);
    // ASSERT returns from this helper, not from the test that called it. It keeps the loop from
    // indexing past expected, and the remaining cases still run.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].page, expected[i].page);
        EXPECT_EQ(got[i].column, expected[i].column);
        EXPECT_DOUBLE_EQ(got[i].top, expected[i].top);
        EXPECT_DOUBLE_EQ(got[i].bottom, expected[i].bottom);
        EXPECT_EQ(got[i].head, expected[i].head);
    }
}

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(ColumnPagePlannerTest, Plans)
{
    // A forced break ends the page, not just the column: the strip stops at 150 and the next
    // starts on page 1, leaving column 1 of page 0 empty.
    Geometry forcedBody = body(1000);
    forcedBody.forced = {150};
    // Bands are 110 high, so the first cut falls on the break at 100. The blank from 100 to 130 is
    // short enough to drop, and the next strip starts at 130 and runs to 240.
    Geometry shortGap = body(300);
    shortGap.ink = {{0, 100}, {130, 300}};
    shortGap.breaks = {100, 130, 300};
    // Here the blank after 100 is 60 high and counts as wanted space, so the second strip keeps it
    // and prints 100-160.
    Geometry longGap = shortGap;
    longGap.ink = {{0, 100}, {160, 300}};
    longGap.breaks = {100, 160, 300};
    // The cut at 300 lies inside the ink from 0 to 500, so there is no blank to skip and the next
    // strip starts at 300 exactly.
    Geometry insideInk = body(1000);
    insideInk.ink = {{0, 500}, {500, 1000}};
    insideInk.breaks = {300, 600};
    // Same breaks, but the ink now ends at the cut. The next strip starts at 320, and its limit of
    // 720 still reaches the break at 600.
    Geometry inkGap = insideInk;
    inkGap.ink = {{0, 300}, {320, 1000}};
    // The block from 100 to 900 is taller than a 400 band, so moving it whole to the next one
    // would not help. The first strip therefore passes the break at 100 and fills up to the last
    // line that fits, 350.
    Geometry tallBlock = body(1000);
    tallBlock.breaks = {100, 900};
    tallBlock.lineBreaks = {150, 200, 250, 300, 350, 500};
    // Without lines to cut at, the first strip falls back to the break at 100, and the tall block
    // is then cut at the band limit, 500.
    Geometry tallNoLines = tallBlock;
    tallNoLines.lineBreaks = {};
    // The block from 300 to 600 fits a band of its own, so the cut stays at 300 although the line
    // at 350 would also fit.
    Geometry fits = body(1000);
    fits.breaks = {300, 600};
    fits.lineBreaks = {350};
    // With no break in reach the last line wins, 395.5 rather than 400. No line is left after
    // that, so the second strip takes the full 400.
    Geometry noBreakLines = body(1000);
    noBreakLines.lineBreaks = {390, 395.5};
    // A repeated head uses up room in the band: its 20 leave 380 for the body, so the second strip
    // ends at 780 instead of 800.
    Geometry table = body(1000);
    table.tables = {{0, 1000, 0, 20}};
    // The first table around the cut is the one asked. Its head would take 200 of the 400 band and
    // is not repeated, and the second table's small head does not step in.
    Geometry tallHead = body(1000);
    tallHead.tables = {{0, 1000, 0, 200}, {0, 1000, 0, 20}};
    // The cut at 100 skips ahead to the start at 120, which passes over the forced break there. It
    // must still take effect, so the next strip opens page 1 instead of column 1.
    Geometry forcedAtCut = body(400);
    forcedAtCut.breaks = {100, 300};
    forcedAtCut.forced = {120};
    forcedAtCut.starts = {120};
    // Unsorted, doubled and non-finite breaks and malformed ink ranges must neither stop the
    // planner nor add cuts; 300 is the last usable break, so the next cut is the limit, 700.
    Geometry dirty = body(1000);
    dirty.breaks = {300, notANumber, 100, 100, infinity, -infinity};
    dirty.ink = {{0}, {50, 40}, {notANumber, 80}};

    // first is the band height on page 0, later that of the following pages. A later of 1 plans
    // nothing although the 400 on page 0 could hold the whole body; a first of 0.5 merely moves
    // the start to page 1.
    const struct {
        const char* name;
        Geometry geometry;
        int columns;
        double first, later;
        std::vector<Band> expected;
    } cases[] = {
        {"nothing to print", body(0.5), 2, 400, 400, {}},
        {"no band room", body(100), 2, 400, 1, {}},
        {"band room not a number", body(100), 2, 400, notANumber, {}},
        {"short body", body(100), 2, 500, 500, {{0, 0, 0, 100, false}}},
        {"no columns plans one", body(1000), 0, 400, 400,
         {{0, 0, 0, 400, false}, {1, 0, 400, 800, false}, {2, 0, 800, 1000, false}}},
        {"header fills page 0", body(100), 2, 0.5, 400, {{1, 0, 0, 100, false}}},
        {"forced break leaves columns empty", forcedBody, 2, 400, 400,
         {{0, 0, 0, 150, false}, {1, 0, 150, 550, false}, {1, 1, 550, 950, false}, {2, 0, 950, 1000, false}}},
        {"short blank skipped", shortGap, 2, 110, 110,
         {{0, 0, 0, 100, false}, {0, 1, 130, 240, false}, {1, 0, 240, 300, false}}},
        {"long blank kept", longGap, 2, 110, 110,
         {{0, 0, 0, 100, false}, {0, 1, 100, 160, false}, {1, 0, 160, 270, false}, {1, 1, 270, 300, false}}},
        {"cut inside ink stays", insideInk, 1, 400, 400,
         {{0, 0, 0, 300, false}, {1, 0, 300, 600, false}, {2, 0, 600, 1000, false}}},
        {"cut at the end of ink skips the blank", inkGap, 1, 400, 400,
         {{0, 0, 0, 300, false}, {1, 0, 320, 600, false}, {2, 0, 600, 1000, false}}},
        {"tall block cut at last line", tallBlock, 1, 400, 400,
         {{0, 0, 0, 350, false}, {1, 0, 350, 500, false}, {2, 0, 500, 900, false}, {3, 0, 900, 1000, false}}},
        {"tall block without lines", tallNoLines, 1, 400, 400,
         {{0, 0, 0, 100, false}, {1, 0, 100, 500, false}, {2, 0, 500, 900, false}, {3, 0, 900, 1000, false}}},
        {"next block fits", fits, 1, 400, 400,
         {{0, 0, 0, 300, false}, {1, 0, 300, 600, false}, {2, 0, 600, 1000, false}}},
        {"no break: last line or limit", noBreakLines, 1, 400, 400,
         {{0, 0, 0, 395.5, false}, {1, 0, 395.5, 795.5, false}, {2, 0, 795.5, 1000, false}}},
        {"head repeated", table, 1, 400, 400,
         {{0, 0, 0, 400, false}, {1, 0, 400, 780, true}, {2, 0, 780, 1000, true}}},
        {"first table decides, head too tall", tallHead, 1, 400, 400,
         {{0, 0, 0, 400, false}, {1, 0, 400, 800, false}, {2, 0, 800, 1000, false}}},
        {"forced break in skipped blank", forcedAtCut, 2, 110, 110,
         {{0, 0, 0, 100, false}, {1, 0, 120, 230, false}, {1, 1, 230, 300, false}, {2, 0, 300, 400, false}}},
        {"dirty lists", dirty, 1, 400, 400,
         {{0, 0, 0, 300, false}, {1, 0, 300, 700, false}, {2, 0, 700, 1000, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = strips(c.geometry, c.columns, c.first, c.later);
        expectBands(plan, c.expected);
        // Pages count from 0 to the last strip's page, so a page 0 without strips is included.
        EXPECT_EQ(pageCount(plan), c.expected.empty() ? 0 : c.expected.back().page + 1);
    }
}

TEST(ColumnPagePlannerTest, RepeatedHeadIsTheTableBox)
{
    Geometry g = body(1000);
    g.tables = {{10, 900, 10, 30}};
    const auto plan = strips(g, 2, 400, 400);
    ASSERT_GE(plan.size(), 2u);
    ASSERT_TRUE(plan[1].repeatHead);
    // Strip 0 ends at 400 inside the table. Strip 1 then carries the whole box, not just the
    // head's range.
    EXPECT_EQ(*plan[1].repeatHead, (TableBox{10, 900, 10, 30}));
}

TEST(ColumnPagePlannerTest, StopsAfterTheStripCap)
{
    // With one column each strip takes a page, so both counts stop at the same cap.
    const auto plan = strips(body(1e9), 1, 2, 2);
    EXPECT_EQ(plan.size(), size_t(maxStrips));
    EXPECT_EQ(pageCount(plan), maxStrips);
}

TEST(ColumnPagePlannerTest, RandomGeometriesAlwaysAdvanceInOrder)
{
    // The fixed seed repeats the same 300 geometries in each run. Adding or reordering a draw
    // changes all that follow.
    QRandomGenerator random(40);
    for (int round = 0; round < 300; ++round) {
        Geometry g = body(random.bounded(20000.0));
        g.contentBottom = g.height - random.bounded(50.0);
        // Positions are unsorted and reach 50 beyond either end of the body, so the planner has to
        // cope with both.
        const auto positions = [&](int count) {
            std::vector<double> list;
            for (int i = 0; i < count; ++i)
                list.push_back(random.bounded(g.height + 100) - 50);
            return list;
        };
        g.breaks = positions(int(random.bounded(200)));
        g.lineBreaks = positions(int(random.bounded(400)));
        g.starts = positions(int(random.bounded(100)));
        g.forced = positions(int(random.bounded(5)));
        for (int i = int(random.bounded(100)); i > 0; --i) {
            const double top = random.bounded(g.height);
            g.ink.push_back({top, top + random.bounded(80.0)});
        }
        for (int i = int(random.bounded(6)); i > 0; --i) {
            const double top = random.bounded(g.height);
            const double headBottom = top + random.bounded(60.0);
            g.tables.push_back({top, headBottom + random.bounded(3000.0), top, headBottom});
        }
        // Columns run from -1 to 3 and first can be negative, but later is at least 2, which keeps
        // clear of the case where no band has room.
        const int columns = int(random.bounded(5)) - 1;
        const double first = random.bounded(900.0) - 50;
        const double later = random.bounded(900.0) + 2;
        SCOPED_TRACE(QJsonDocument(g.toJson().toObject()).toJson(QJsonDocument::Compact).toStdString());
        const auto plan = strips(g, columns, first, later);
        ASSERT_LE(plan.size(), size_t(maxStrips));
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_GT(plan[i].bottom - plan[i].top, 0.5);
            EXPECT_LT(plan[i].column, std::max(columns, 1));
            if (i > 0) {
                // Tops may jump ahead of the last bottom where a blank was skipped, but never go
                // back, so nothing prints twice.
                EXPECT_GE(plan[i].top, plan[i - 1].bottom);
                EXPECT_TRUE(plan[i].page > plan[i - 1].page
                            || (plan[i].page == plan[i - 1].page && plan[i].column > plan[i - 1].column));
            }
        }
    }
}

TEST(ColumnPagePlannerTest, GeometryIsReadLeniently)
{
    const auto read = [](const char* json) { return Geometry::fromJson(QJsonDocument::fromJson(json).object()); };
    // One bad element empties the whole breaks list, and a table without headBottom is dropped,
    // while the short ink range [3] is kept. Missing bottoms take the height, and scrollWidth
    // takes the width.
    const auto g = read("{\"height\":500,\"width\":300,\"breaks\":[1,null],\"lineBreaks\":[4,2],"
                        "\"tables\":[{\"top\":1,\"bottom\":2,\"headTop\":1}],\"ink\":[[1,2],[3]],\"forced\":\"x\"}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->contentBottom, 500);
    EXPECT_EQ(g->bodyBottom, 500);
    EXPECT_EQ(g->scrollWidth, 300);
    EXPECT_TRUE(g->breaks.empty());
    EXPECT_EQ(g->lineBreaks, (std::vector<double>{4, 2}));
    EXPECT_TRUE(g->tables.empty());
    EXPECT_EQ(g->ink.size(), 2u);
    EXPECT_TRUE(g->forced.empty());
    EXPECT_EQ(read("{}")->height, 0);
    EXPECT_FALSE(Geometry::fromJson(QJsonValue(4)));

    Geometry full = body(800);
    full.breaks = {1, 2};
    full.ink = {{1, 5}};
    full.tables = {{1, 9, 1, 3}};
    full.forced = {7};
    EXPECT_EQ(Geometry::fromJson(full.toJson()), full);
}

TEST(ColumnPagePlannerTest, TextTopsGroupIntoLines)
{
    // The input is unsorted and holds a NaN, which is dropped. 20, 21.5 and 22 become one line at
    // their smallest top, and 40 and 41 become 40.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Cells of one row a pixel or two apart are one line; the next row is.
    EXPECT_EQ(groupedTops({40, 21.5, 20, 41, 22, nan, 60}), (std::vector<double>{20, 40, 60}));
    EXPECT_TRUE(groupedTops({}).empty());
}

TEST(ColumnPagePlannerTest, GeometryFollowsThePrintedLines)
{
    // Rows measured every 20 px print every 19 px: by the fifth row the
    // print runs 4 px short, and every position moves with it.
    Geometry g;
    g.height = g.contentBottom = g.bodyBottom = 110;
    g.breaks = {10, 30, 50, 70, 90, 110};
    g.starts = {10, 30, 50, 70, 90};
    g.tables = {{0, 110, 0, 10}};
    g.ink = {{10, 110}};
    const std::vector<double> measured{12, 32, 52, 72, 92};
    const std::vector<double> printed{12, 31, 50, 69, 88};
    // Drift is interpolated between neighbouring lines: 30 lies 18/20 of the way from 12 to 32,
    // where the drift goes from 0 to -1, giving 29.1. Before the first line and after the last the
    // nearest drift holds, so 10 stays and 110 becomes 106.
    const Geometry moved = alignedToPrint(g, measured, printed);
    const auto near = [](const std::vector<double>& actual, const std::vector<double>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
    };
    // A boundary 2 px above a line moves by the drift 90 % of the way there.
    near(moved.breaks, {10, 29.1, 48.1, 67.1, 86.1, 106});
    near(moved.starts, {10, 29.1, 48.1, 67.1, 86.1});
    EXPECT_DOUBLE_EQ(moved.contentBottom, 106);
    EXPECT_DOUBLE_EQ(moved.tables[0].bottom, 106);
    EXPECT_DOUBLE_EQ(moved.tables[0].headBottom, 10);
    near(moved.ink[0], {10, 106});
    // Halfway between two lines, halfway between their drifts.
    g.breaks = {42};
    // 42 lies midway between the lines at 32 and 52, whose drifts are -1 and -2, so it moves by
    // -1.5.
    EXPECT_DOUBLE_EQ(alignedToPrint(g, measured, printed).breaks[0], 40.5);

    // Lines that do not pair up leave the geometry as measured.
    EXPECT_EQ(alignedToPrint(g, measured, {12, 31}), g);
    EXPECT_EQ(alignedToPrint(g, {12}, {12}), g);
}
} // namespace column_page_planner_test
