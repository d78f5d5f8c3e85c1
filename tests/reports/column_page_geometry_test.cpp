/*
 * Checks column widths, scales and band heights by exact numbers for several papers and requested
 * column counts. One test walks a table of papers, the other follows a two-column Letter page
 * through wider bodies and a header. Widths on paper are points while layout widths and band
 * heights are layout pixels, so a length in points is divided by the drawing scale to get pixels.
 */
#include "reports/columns/column_page_geometry.h"

#include <gtest/gtest.h>

using namespace qvl;

TEST(ColumnPageGeometryTest, LetterAndOtherPapers)
{
    const QSizeF letter(612, 792);
    const struct {
        const char* name;
        int columns;
        bool landscape;
        QSizeF paper;
        int count;
        double scale, columnWidth;
        int bodyLayout, widest;
        double laterBand;
    } cases[] = {
        {"letter, two", 2, false, letter, 2, 0.8, 269, 336, 672, 900},
        {"letter, one asks two", 1, false, letter, 2, 0.8, 269, 336, 672, 900},
        {"letter, three", 3, false, letter, 3, 0.64, 174.0 + 2.0 / 3.0, 272, 436, 1125},
        {"letter, five asks three", 5, false, letter, 3, 0.64, 174.0 + 2.0 / 3.0, 272, 436, 1125},
        {"letter landscape, two", 2, true, letter, 2, 0.8, 359, 448, 897, 675},
        {"landscape paper given portrait", 2, false, QSizeF(792, 612), 2, 0.8, 269, 336, 672, 900},
        {"tiny paper is letter", 2, false, QSizeF(90, 2000), 2, 0.8, 269, 336, 672, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Letter with two columns: (612 - 60 - 14) / 2 = 269 points. 269 / 0.8 = 336.25 gives the
        // layout width 336, and 269 / 0.4 = 672.5 gives the widest, 672.
        const ColumnPageGeometry g(c.columns, c.landscape, c.paper);
        EXPECT_EQ(g.columnCount, c.count);
        EXPECT_DOUBLE_EQ(g.bodyScale, c.scale);
        EXPECT_NEAR(g.columnWidth, c.columnWidth, 1e-9);
        EXPECT_EQ(g.bodyLayoutWidth, c.bodyLayout);
        EXPECT_EQ(g.widestBodyLayout, c.widest);
        EXPECT_NEAR(g.laterBandHeight(g.drawingScale(g.bodyLayoutWidth)), c.laterBand, 1e-9);
    }
}

TEST(ColumnPageGeometryTest, AWiderBodyIsDrawnSmaller)
{
    const ColumnPageGeometry g(2, false, QSizeF(612, 792));
    // 269 / 336 is slightly above 0.8, so the body scale caps it; at 500 the column width decides.
    EXPECT_DOUBLE_EQ(g.drawingScale(336), 0.8);
    EXPECT_DOUBLE_EQ(g.drawingScale(500), 269.0 / 500);
    EXPECT_DOUBLE_EQ(g.drawingScale(672), 269.0 / 672);
    EXPECT_EQ(g.headerLayoutWidth, 552);
    EXPECT_DOUBLE_EQ(g.columnLeft(1), 30 + 283);
    // A 100-point header leaves (792 - 36 - 136) points, in layout pixels.
    EXPECT_DOUBLE_EQ(g.firstBandHeight(100, 0.8), 620 / 0.8);
}
