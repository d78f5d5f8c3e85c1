#include "app/page_area.h"
#include "common/gui_test_support.h"
#include "ui/page_scroll_area.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

// A child that answers `minimum` at width 0 and the proposed width
// otherwise; its height, when none is proposed, is 60000 / width.
struct RecordingChild {
    double minimum = 0;
    std::vector<ProposedViewSize> asked;

    FitOrGrowLayout::Subview subview()
    {
        return [this](const ProposedViewSize& p) {
            asked.push_back(p);
            const double w = p.width.value_or(100);
            return QSizeF(w == 0 ? minimum : w, p.height ? *p.height : 60000.0 / std::max(w, 1.0));
        };
    }
};

TEST(FitOrGrowLayout, WidthIsTheRoomButNeverLessThanTheRoundedMinimum)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double room;
        double minimum;
        std::optional<double> height;
        QSizeF expected;
    } cases[] = {
        {"narrow column", 500, 612.3, 700.0, {613, 700}},
        {"wide column", 900, 612.3, 700.0, {900, 700}},
        {"column exactly at the minimum", 613, 612.3, 700.0, {613, 700}},
        {"whole minimum", 500, 612, 700.0, {612, 700}},
        {"infinite minimum", 500, inf, 700.0, {500, 700}},
        {"minimum not a number", 500, nan, 700.0, {500, 700}},
        {"zero-width column", 0, 612.3, 700.0, {613, 700}},
        {"no height proposed: the child's height at W", 900, 612.3, std::nullopt, {900, 60000.0 / 900}},
        {"no height proposed, narrow column", 500, 612.3, std::nullopt, {613, 60000.0 / 613}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingChild child{c.minimum, {}};
        const FitOrGrowLayout layout{c.room};
        const QSizeF size = layout.sizeThatFits(ProposedViewSize{123.0, c.height}, {child.subview()});
        EXPECT_DOUBLE_EQ(size.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(size.height(), c.expected.height());
        // Measured twice: at exactly 0 and at W, each with the proposed
        // height; the proposed width (123) is never passed on.
        ASSERT_EQ(child.asked.size(), 2u);
        EXPECT_EQ(child.asked[0], (ProposedViewSize{0.0, c.height}));
        EXPECT_EQ(child.asked[1], (ProposedViewSize{c.expected.width(), c.height}));
    }
}

TEST(FitOrGrowLayout, WithoutChildTheRoomAndOnlyTheFirstChildCounts)
{
    const FitOrGrowLayout layout{480};
    EXPECT_EQ(layout.sizeThatFits(ProposedViewSize{}, {}), QSizeF(480, 0));
    EXPECT_EQ(layout.sizeThatFits(ProposedViewSize{10.0, 300.0}, {}), QSizeF(480, 300));
    EXPECT_FALSE(layout.placeSubviews(QRectF(0, 0, 480, 300), 0).has_value());

    RecordingChild first{700, {}};
    RecordingChild second{5000, {}};
    EXPECT_EQ(layout.sizeThatFits(ProposedViewSize{std::nullopt, 300.0}, {first.subview(), second.subview()}),
              QSizeF(700, 300));
    EXPECT_TRUE(second.asked.empty());

    const auto placement = layout.placeSubviews(QRectF(10, 20, 700, 300), 2);
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->topLeft, QPointF(10, 20));
    EXPECT_EQ(placement->proposal, (ProposedViewSize{700.0, 300.0}));
}

// A page that cannot be narrower than `minimum` points.
QWidget* pageOfMinimumWidth(int minimum)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    auto* block = new QWidget(page);
    block->setMinimumWidth(minimum);
    row->addWidget(block);
    return page;
}

TEST(PageArea, ANarrowColumnScrollsAWidePageAndAWideColumnStretchesIt)
{
    PageArea area(pageOfMinimumWidth(612));
    area.resize(500, 400);
    area.show();
    QApplication::processEvents();
    QWidget* page = area.content();
    EXPECT_EQ(page->width(), 612);
    QScrollBar* bar = area.scrollArea()->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 112);
    // The page fills the column's height above the scroll bar.
    EXPECT_EQ(page->height(), area.scrollArea()->viewport()->height());
    EXPECT_FALSE(area.scrollArea()->verticalScrollBar()->isVisible());

    area.resize(900, 400);
    QApplication::processEvents();
    EXPECT_EQ(page->width(), 900);
    EXPECT_EQ(page->height(), 400);
    EXPECT_FALSE(bar->isVisible());

    area.resize(0, 400);
    QApplication::processEvents();
    EXPECT_EQ(page->width(), 612);
}

TEST(PageArea, APageThatGrowsWiderIsLaidOutAgain)
{
    PageArea area(pageOfMinimumWidth(300));
    area.resize(600, 400);
    area.show();
    QApplication::processEvents();
    QWidget* page = area.content();
    EXPECT_EQ(page->width(), 600);

    auto* wide = new QWidget(page);
    wide->setMinimumWidth(800);
    page->layout()->addWidget(wide);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(page->width(), 800 + 300 + page->layout()->spacing());
    EXPECT_TRUE(area.scrollArea()->horizontalScrollBar()->isVisible());
}

TEST(PageArea, AWidePagesVerticalScrollBarStaysAtTheColumnsEdge)
{
    // A page with its own vertical scroll view (as every page has), wider
    // than the column and taller than it.
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new PageScrollArea(page);
    auto* column = new QWidget;
    column->setMinimumSize(800, 2000);
    scroll->setContent(column);
    layout->addWidget(scroll);

    PageArea area(page);
    area.resize(500, 400);
    area.show();
    ASSERT_TRUE(test::waitUntil([&] { return area.columnScrollBar()->isVisible(); }));
    test::settle(50);
    QScrollBar* columnBar = area.columnScrollBar();
    QScrollBar* pageBar = scroll->verticalScrollBar();
    // At the column's right edge, inside what is on screen; the page's own
    // bar, beyond that edge, is not shown.
    EXPECT_EQ(columnBar->geometry().right(), area.rect().right());
    EXPECT_TRUE(area.rect().contains(columnBar->geometry()));
    EXPECT_FALSE(pageBar->isVisible());
    EXPECT_EQ(columnBar->maximum(), pageBar->maximum());
    EXPECT_GT(columnBar->maximum(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return columnBar->pageStep() == pageBar->pageStep(); }));

    // Both ways: the column's bar scrolls the page, and the page's
    // scrolling (a wheel over it) moves the column's bar.
    columnBar->setValue(300);
    EXPECT_EQ(pageBar->value(), 300);
    pageBar->setValue(120);
    EXPECT_EQ(columnBar->value(), 120);

    // A column wide enough for the page gives the page its own bar back.
    area.resize(1000, 400);
    ASSERT_TRUE(test::waitUntil([&] { return pageBar->isVisible(); }));
    EXPECT_FALSE(columnBar->isVisible());
    EXPECT_EQ(pageBar->value(), 120);
}

} // namespace
} // namespace qvl
