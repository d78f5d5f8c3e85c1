/*
 * Checks how a zoom factor turns into font sizes, control sizes, paddings, frames and sheet sizes,
 * first as plain calculations and then on real widgets. On widgets the factor travels down the
 * parent chain: a context is set on a holder, `notifyChanged` passes the news on, the page root
 * below applies it, and the modifiers on single widgets recompute from their unzoomed values. A
 * separate live model carries the ratio of a zoom still in progress, which the root shows as a
 * preview. The last test does the same from the app's stored scale settings.
 */
#include "ui/zoom_environment.h"
#include "ui/zoom_live_model.h"
#include "ui/zoom_metrics.h"
#include "ui/zoom_roots.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(ZoomedFont, ZoomedSizesRoundToTheNearestHalfPoint)
{
    // The product is rounded to a multiple of 0.5: 13 × 1.1 = 14.3 gives 14.5, and 12 × 1.05 =
    // 12.6 gives 12.5. A tie goes up, as 13 × 1.25 = 16.25 gives 16.5.
    const struct {
        double size, zoom, expected;
    } cases[] = {
        {13, 1.25, 16.5}, {13, 1.1, 14.5}, {13, 0.85, 11.0}, {13, 1.0, 13.0},
        {10, 1.5, 15.0}, {10, 0.5, 5.0}, {12, 1.05, 12.5}, {26, 1.2, 31.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " at " + std::to_string(c.zoom));
        EXPECT_DOUBLE_EQ(zoomedFontSize(c.size, c.zoom), c.expected);
    }
}

TEST(ZoomedFont, BaseFontIsKeptUntilTheZoomIsScaled)
{
    ZFont font = ZFont::textStyle(TextStyle::body);
    // The marker family shows whether `resolved` returned the base font or built a new one. The
    // size can't show it: 13 × 1.002 = 13.026 rounds back to 13.
    font.base.setFamilies({QStringLiteral("BaseMarker")});
    // A factor this close to 1 counts as unscaled, so the base font comes back as it is.
    EXPECT_EQ(font.resolved(1.0005).families(), QStringList{QStringLiteral("BaseMarker")});
    const QFont rebuilt = font.resolved(1.002);
    EXPECT_NE(rebuilt.families(), QStringList{QStringLiteral("BaseMarker")});
    EXPECT_NEAR(fontPixelSize(rebuilt), 13.0, 1e-6);
    EXPECT_NEAR(fontPixelSize(font.resolved(1.25)), 16.5, 1e-6);

    ZFont styled = ZFont::textStyle(TextStyle::headline);
    styled.isItalic = true;
    styled.isMonospaced = true;
    // The rebuilt font has to carry over each trait by itself: bold from the headline style,
    // italic and fixed pitch from the flags, and the size 13 × 1.5 = 19.5.
    const QFont zoomed = styled.resolved(1.5);
    EXPECT_EQ(zoomed.weight(), QFont::Bold);
    EXPECT_TRUE(zoomed.italic());
    EXPECT_TRUE(zoomed.fixedPitch());
    EXPECT_NEAR(fontPixelSize(zoomed), 19.5, 1e-6);
}

TEST(ZoomedFont, TextStyleMetricsFollowTheTable)
{
    const struct {
        TextStyle style;
        double size;
        // Empty where the style asks for no weight of its own.
        std::optional<QFont::Weight> weight;
    } cases[] = {
        {TextStyle::largeTitle, 26, {}}, {TextStyle::title, 22, {}}, {TextStyle::title2, 17, {}},
        {TextStyle::title3, 15, {}}, {TextStyle::headline, 13, QFont::Bold},
        {TextStyle::subheadline, 11, {}}, {TextStyle::body, 13, {}}, {TextStyle::callout, 12, {}},
        {TextStyle::footnote, 10, {}}, {TextStyle::caption, 10, {}},
        {TextStyle::caption2, 10, QFont::Medium},
    };
    for (const auto& c : cases) {
        const auto m = ZFont::textStyleMetrics(c.style);
        EXPECT_EQ(m.size, c.size);
        EXPECT_EQ(m.weight, c.weight);
    }
}

TEST(ZoomMetrics, ControlSizesStepWithTheZoom)
{
    using C = ControlSize;
    // Below 0.8 the size goes one step down, from 1.15 one step up and from 1.4 two steps up; the
    // limits themselves belong to the upper range, as 0.8 and 1.15 show. Steps stop at mini and
    // extraLarge, so large at 1.4 gains just one, while mini at 2.0 gets both and becomes regular.
    const struct {
        C base;
        double zoom;
        C expected;
    } cases[] = {
        {C::regular, 0.79, C::small}, {C::regular, 0.8, C::regular}, {C::regular, 1.149, C::regular},
        {C::regular, 1.15, C::large}, {C::regular, 1.4, C::extraLarge}, {C::mini, 0.5, C::mini},
        {C::extraLarge, 1.5, C::extraLarge}, {C::large, 1.4, C::extraLarge},
        {C::small, 1.39, C::regular}, {C::mini, 2.0, C::regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.base)) + " at " + std::to_string(c.zoom));
        EXPECT_EQ(scaledControlSize(c.base, c.zoom), c.expected);
    }
}

TEST(ZoomMetrics, DefaultPaddingAndSheetSizes)
{
    // The extra is 16 × (zoom − 1), added to a default padding of 16: 16 × (0.5 − 1) = −8. Close
    // to 1 it is exactly 0, not a tiny fraction.
    EXPECT_DOUBLE_EQ(zoomedDefaultPaddingExtra(0.5), -8);
    EXPECT_DOUBLE_EQ(zoomedDefaultPaddingExtra(1.5), 8);
    EXPECT_DOUBLE_EQ(zoomedDefaultPaddingExtra(1.0005), 0);

    const QSizeF screen(1440, 875);
    // A sheet isn't made smaller than its own size, so a zoom below 1 leaves it alone.
    EXPECT_EQ(zoomedSheetSize({600, 400}, 0.7, screen), QSizeF(600, 400));
    EXPECT_EQ(zoomedSheetSize({600, 400}, 1.5, screen), QSizeF(900, 600));
    // The screen allows 1440 − 60 = 1380, but the sheet's own width of 1500 wins: the bound limits
    // the growth and doesn't shrink the sheet.
    EXPECT_EQ(zoomedSheetSize({1500, 400}, 1.5, screen).width(), 1500);
    // Bounded by the screen less 60 × 80.
    EXPECT_EQ(zoomedSheetSize({1000, 700}, 1.5, screen), QSizeF(1380, 795));
    // Without a screen there is no bound, and the plain product stands.
    EXPECT_EQ(zoomedSheetSize({1000, 700}, 1.5, std::nullopt), QSizeF(1500, 1050));
}

// A window with an AppContentZoomRoot-like context above a page root.
struct PageFixture {
    QWidget window;
    QWidget* contextHolder;
    PageZoomRoot* root;
    QWidget* page;
    ZoomLiveModel live;

    // No factor means that no context is set, which is the case of a root with nothing to apply.
    explicit PageFixture(std::optional<double> factor)
    {
        auto* layout = new QVBoxLayout(&window);
        contextHolder = new QWidget(&window);
        layout->addWidget(contextHolder);
        auto* inner = new QVBoxLayout(contextHolder);
        if (factor)
            ZoomEnvironment::setPageZoomContext(contextHolder, PageZoomContext{*factor});
        page = new QWidget;
        root = new PageZoomRoot(page, &live, contextHolder);
        inner->addWidget(root);
        // Setting a value and announcing it are two steps. The tests call this after each change
        // they make to the environment, so that widgets already in place below take it up.
        ZoomEnvironment::notifyChanged(contextHolder);
    }
};

TEST(PageZoomRoot, WithoutAContextItLeavesTheEnvironmentAlone)
{
    PageFixture f(std::nullopt);
    ZoomEnvironment::setZoom(&f.window, 1.3);
    ZoomEnvironment::notifyChanged(&f.window);
    // The zoom set on the window passes through the root unchanged.
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(f.page), 1.3);
    // With a context, 1.3 would have made this large; the root leaves the size alone as well.
    EXPECT_EQ(ZoomEnvironment::controlSize(f.page), ControlSize::regular);
    // Qt sets this attribute when a widget is given its own font, so false means that the root
    // chose none.
    EXPECT_FALSE(f.root->body()->testAttribute(Qt::WA_SetFont));
    f.live.setContentRatio(1.2);
    EXPECT_FALSE(f.root->isPreviewing());
}

TEST(PageZoomRoot, AContextSetsZoomFontAndControlSizeAndIsClearedBelow)
{
    PageFixture f(1.2);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(f.page), 1.2);
    EXPECT_EQ(ZoomEnvironment::controlSize(f.page), ControlSize::large);
    // The page font is the exact product 13 × 1.2 = 15.6; the rounding to half points isn't
    // applied here.
    EXPECT_NEAR(fontPixelSize(f.page->font()), 15.6, 1e-6);
    // The root hides the context from what is below it, so that a second root finds none and
    // doesn't zoom again.
    EXPECT_FALSE(ZoomEnvironment::pageZoomContext(f.page).has_value());

    // A root nested inside the page does nothing of its own.
    auto* nestedContent = new QWidget;
    auto* nested = new PageZoomRoot(nestedContent, &f.live);
    auto* pageLayout = new QVBoxLayout(f.page);
    pageLayout->addWidget(nested);
    // Applied twice, the factor would be 1.2 × 1.2 = 1.44.
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(nestedContent), 1.2);
    EXPECT_NEAR(fontPixelSize(nestedContent->font()), 15.6, 1e-6);

    // A change of the factor reaches everything below.
    ZoomEnvironment::setPageZoomContext(f.contextHolder, PageZoomContext{0.8});
    ZoomEnvironment::notifyChanged(f.contextHolder);
    // The nested root has to let later changes through too, not just the zoom it was built under.
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(nestedContent), 0.8);
    EXPECT_NEAR(fontPixelSize(nestedContent->font()), 10.4, 1e-6);
}

TEST(PageZoomRoot, ALiveRatioPreviewsThePageUntilItIsBackToOne)
{
    PageFixture f(1.0);
    f.window.resize(300, 200);
    f.window.show();
    f.live.setContentRatio(1.15);
    EXPECT_TRUE(f.root->isPreviewing());
    // Exactly 1 ends the preview; the page factor itself hasn't changed during the test.
    f.live.setContentRatio(1.0);
    EXPECT_FALSE(f.root->isPreviewing());
}

TEST(ZoomedModifiers, ControlSizeFontFollowsThePageFontButNotAChosenOne)
{
    PageFixture f(1.2);
    auto* layout = new QVBoxLayout(f.page);
    auto* mini = new QLabel(QStringLiteral("mini"));
    auto* chosen = new QLabel(QStringLiteral("chosen"));
    layout->addWidget(mini);
    layout->addWidget(chosen);
    QFont own = systemFont(20);
    // Set before the modifier is applied, which is how the modifier can tell a chosen font from
    // one it may replace.
    chosen->setFont(own);
    ZoomedControlSize::apply(mini, ControlSize::mini);
    ZoomedControlSize::apply(chosen, ControlSize::small);

    EXPECT_NEAR(fontPixelSize(mini->font()), 10.8, 1e-6); // 9 × 1.2
    // The control size is stepped by the zoom as well: at 1.2 mini becomes small, and small
    // becomes regular below. A chosen font keeps its 20 pixels but doesn't stop the control size
    // from following.
    EXPECT_EQ(ZoomEnvironment::controlSize(mini), ControlSize::small);
    EXPECT_NEAR(fontPixelSize(chosen->font()), 20.0, 1e-6);
    EXPECT_EQ(ZoomEnvironment::controlSize(chosen), ControlSize::regular);

    // Back at 100 % the font the modifier chose is given back.
    ZoomEnvironment::setPageZoomContext(f.contextHolder, PageZoomContext{1.0});
    ZoomEnvironment::notifyChanged(f.contextHolder);
    // The modifier has to remove its font, not set it to the unzoomed size, or the label would
    // stop following the font of the page.
    EXPECT_FALSE(mini->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(ZoomEnvironment::controlSize(mini), ControlSize::mini);
}

TEST(ZoomedModifiers, PaddingsFramesAndFontsFollowTheZoom)
{
    PageFixture f(1.5);
    auto* layout = new QVBoxLayout(f.page);
    auto* padded = new QWidget;
    auto* framed = new QWidget;
    auto* text = new QLabel(QStringLiteral("text"));
    layout->addWidget(padded);
    layout->addWidget(framed);
    layout->addWidget(text);

    // Two paddings on one widget add up by edge: 12 × 1.5 = 18 at the sides and 8 × 1.5 = 12 at
    // top and bottom. QMargins lists left, top, right, bottom.
    ZoomedPadding::apply(padded, Edges(Edge::leading) | Edge::trailing, 12);
    ZoomedPadding::apply(padded, Edges(Edge::top) | Edge::bottom, 8);
    EXPECT_EQ(padded->contentsMargins(), QMargins(18, 12, 18, 12));
    ZoomedDefaultPadding::apply(framed, Edges(Edge::top));
    EXPECT_EQ(framed->contentsMargins().top(), 24); // 16 + 8
    // A fixed width sets minimum and maximum alike, 100 × 1.5 = 150; the height is left open.
    ZoomedFrame::apply(framed, 100.0, std::nullopt);
    EXPECT_EQ(framed->minimumWidth(), 150);
    EXPECT_EQ(framed->maximumWidth(), 150);
    ZoomedFlexibleFrame::Bounds bounds;
    bounds.minWidth = 10.0;
    bounds.idealWidth = 40.0;
    // Infinity stands for no upper limit and has to end up as Qt's own maximum, since it can't be
    // scaled into a pixel width.
    bounds.maxWidth = std::numeric_limits<double>::infinity();
    auto* flexible = ZoomedFlexibleFrame::apply(text, bounds);
    // QWidget has no property for an ideal width, so it is read from the modifier: 40 × 1.5 = 60.
    EXPECT_EQ(flexible->idealSize().first, 60.0);
    EXPECT_EQ(text->minimumWidth(), 15);
    EXPECT_EQ(text->maximumWidth(), QWIDGETSIZE_MAX);
    ZoomedFont::apply(text, ZFont::textStyle(TextStyle::caption));
    EXPECT_NEAR(fontPixelSize(text->font()), 15.0, 1e-6);

    ZoomEnvironment::setPageZoomContext(f.contextHolder, PageZoomContext{0.5});
    ZoomEnvironment::notifyChanged(f.contextHolder);
    // Computed from the original 12 and 8, not from the margins zoomed before: 12 × 0.5 = 6, 8 ×
    // 0.5 = 4.
    EXPECT_EQ(padded->contentsMargins(), QMargins(6, 4, 6, 4));
    EXPECT_EQ(framed->contentsMargins().top(), 8); // 16 − 8
    EXPECT_EQ(framed->maximumWidth(), 50);
    EXPECT_NEAR(fontPixelSize(text->font()), 5.0, 1e-6);
}

TEST(ZoomedModifiers, AWidgetBuiltOutsideTakesTheZoomWhereItIsShown)
{
    PageFixture f(1.5);
    f.window.show();
    auto* layout = new QVBoxLayout(f.page);
    // Built bottom-up, away from the page, as pages often are.
    auto* row = new QWidget;
    auto* rowLayout = new QVBoxLayout(row);
    auto* label = new QLabel(QStringLiteral("late"));
    rowLayout->addWidget(label);
    ZoomedFont::apply(label, ZFont::textStyle(TextStyle::body));
    // Outside the page there is no zoom to find, so the label starts at its unzoomed size.
    EXPECT_NEAR(fontPixelSize(label->font()), 13.0, 1e-6);
    layout->addWidget(row);
    // Qt doesn't show a child at once when it is added to a visible parent, so the row is shown
    // here; no event loop runs in between.
    row->show();
    EXPECT_NEAR(fontPixelSize(label->font()), 19.5, 1e-6);
}

TEST(ZoomLiveModel, PublishesOnlyVisibleChanges)
{
    ZoomLiveModel live;
    std::vector<double> published;
    QObject::connect(&live, &ZoomLiveModel::contentRatioChanged,
                     [&](double r) { published.push_back(r); });
    live.setContentRatio(1.0);     // already 1
    // Changes are measured against the last published ratio: 1.0004 is too close to 1, and 1.0012
    // further down is too close to 1.001.
    live.setContentRatio(1.0004);  // below the threshold
    live.setContentRatio(1.001);
    live.setContentRatio(1.0012);
    live.setContentRatio(1.0);     // exactly 1 always goes through
    ASSERT_EQ(published.size(), 2u);
    EXPECT_DOUBLE_EQ(published[0], 1.001);
    EXPECT_DOUBLE_EQ(published[1], 1.0);
}

} // namespace
} // namespace qvl

#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/brand_palette.h"
#include "ui/ui_scale.h"

#include <QTemporaryDir>

namespace qvl {
namespace {

TEST(AppRoots, ContentRootFollowsTheContentFactorAndSchemeRootTheScheme)
{
    QTemporaryDir dir;
    // The settings live in a temporary directory that goes away with the test, so it starts from
    // the defaults and leaves the user's own settings alone.
    UserDefaults defaults(dir.filePath(QStringLiteral("d.ini")));
    UIScale scale(defaults, nullptr);
    ZoomLiveModel live;
    auto* page = new QLabel(QStringLiteral("page"));
    AppContentZoomRoot contentRoot(scale, page, &live);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(page), 1.0);
    EXPECT_FALSE(page->testAttribute(Qt::WA_SetFont));

    // No `notifyChanged` is needed here: the root listens to the scale and updates the page
    // itself.
    scale.setContentFactor(1.25);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::zoom(page), 1.25);
    EXPECT_DOUBLE_EQ(ZoomEnvironment::uiScaleFactor(page), 1.25);
    // Again the exact product, 13 × 1.25 = 16.25, where a zoomed font style would be rounded to
    // 16.5.
    EXPECT_NEAR(fontPixelSize(page->font()), 16.25, 1e-6);
    EXPECT_FALSE(ZoomEnvironment::pageZoomContext(page).has_value());

    auto* inner = new QLabel(QStringLiteral("inner"));
    AppColorSchemeRoot schemeRoot(scale, inner);
    scale.setPreferredColorScheme(QStringLiteral("dark"));
    EXPECT_TRUE(isDarkAppearance(inner->palette()));
    scale.setPreferredColorScheme(QStringLiteral("light"));
    EXPECT_FALSE(isDarkAppearance(inner->palette()));
    scale.setPreferredColorScheme(QStringLiteral("system"));
    // For "system" the root gives up its own palette instead of setting a matching one, which Qt
    // shows by clearing this attribute.
    EXPECT_FALSE(schemeRoot.testAttribute(Qt::WA_SetPalette));
}

} // namespace
} // namespace qvl
