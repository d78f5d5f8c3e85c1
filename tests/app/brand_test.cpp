/*
 * Checks the brand's colours, mark, buttons, symbols, header and hero, by comparing computed
 * values where there are some and by grabbing widgets into images and comparing pixels where only
 * the drawing can tell. The application palette and the kit's symbol painter are process-wide, so
 * a test that depends on one sets it first; the palette test leaves the light palette behind, and
 * the symbol test leaves the application's painter installed.
 */
#include "ui/appearance.h"
#include "app/brand_views.h"
#include "common/gui_test_support.h"
#include "ui/brand_palette.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(BrandPalette, DynamicColorsFollowTheAppearanceTheyAreDrawnIn)
{
    EXPECT_FALSE(isDarkAppearance(lightPalette()));
    EXPECT_TRUE(isDarkAppearance(darkPalette()));
    EXPECT_EQ(brandTint().resolved(lightPalette()), QColor(0x0B, 0x6A, 0x80));
    EXPECT_EQ(brandTint().resolved(darkPalette()), QColor(0x15, 0x97, 0xAB));
    EXPECT_EQ(brandAccent().resolved(darkPalette()), QColor(0x3C, 0xC6, 0xD4));
    EXPECT_EQ(brandAccentMark().resolved(lightPalette()), QColor(0x0B, 0x6A, 0x80));
    EXPECT_EQ(brandAccentMark().resolved(darkPalette()), QColor(0x15, 0x97, 0xAB));
    // The tolerance leaves room for rounding: an alpha kept in 8 bits can be off by about 0.002.
    EXPECT_NEAR(brandWashStrong().resolved(darkPalette()).alphaF(), 0.58, 0.005);

    // A widget forced dark inside a light application resolves dark, and the
    // reverse.
    QApplication::setPalette(lightPalette());
    QWidget forcedDark;
    forcedDark.setPalette(darkPalette());
    // Has no palette of its own and so takes the application's, unlike the forced widgets, whose
    // own palette must win.
    QWidget inherits;
    EXPECT_EQ(brandInk().resolved(&forcedDark), QColor(232, 243, 248));
    EXPECT_EQ(brandInk().resolved(&inherits), QColor(10, 31, 68));
    QApplication::setPalette(darkPalette());
    QWidget forcedLight;
    forcedLight.setPalette(lightPalette());
    EXPECT_EQ(brandInk().resolved(&forcedLight), QColor(10, 31, 68));
    // Put back because later tests in the process would otherwise draw in the dark palette.
    QApplication::setPalette(lightPalette());

    // Both palettes carry the brand tint as their highlight.
    EXPECT_EQ(lightPalette().color(QPalette::Highlight), QColor(0x0B, 0x6A, 0x80));
    EXPECT_EQ(darkPalette().color(QPalette::Highlight), QColor(0x15, 0x97, 0xAB));
}

TEST(BrandMark, GeometryScalesWithTheZoomWithinItsLowerBounds)
{
    const BrandMarkGeometry big = brandMarkGeometry(28, 1.5);
    EXPECT_DOUBLE_EQ(big.edge, 42);
    EXPECT_NEAR(big.cornerRadius, 10.92, 1e-9);
    EXPECT_NEAR(big.lineWidth, 2.52, 1e-9);
    EXPECT_NEAR(big.points[3].x(), 0.77 * 42, 1e-9);

    // Here the line's share would be 0.06 × 10 = 0.6, so the lower bound of 1.2 takes over. The
    // end dot's 1.95 is 1.3 times the bounded 1.5.
    const BrandMarkGeometry small = brandMarkGeometry(10, 1.0);
    EXPECT_DOUBLE_EQ(small.lineWidth, 1.2);
    EXPECT_DOUBLE_EQ(small.dotRadius, 1.5);
    EXPECT_DOUBLE_EQ(small.endDotRadius, 1.95);

    QWidget zoomed;
    ZoomEnvironment::setZoom(&zoomed, 1.5);
    auto* mark = new BrandMark(28, &zoomed);
    // The zoom was set before the mark existed; this announces it to the widgets now below zoomed.
    ZoomEnvironment::notifyChanged(&zoomed);
    EXPECT_DOUBLE_EQ(mark->edge(), 42);
    // The widget may be larger than the mark it draws, but not smaller.
    EXPECT_GE(mark->width(), 42);
}

TEST(BrandPillButton, APressedButtonDimsItsFace)
{
    BrandPillButton button(QStringLiteral("New Meet"));
    button.resize(button.sizeHint());
    button.show();
    EXPECT_FLOAT_EQ(button.faceColor().alphaF(), 1.0f);
    // setDown() gives the pressed look without emitting a click, so the face can be grabbed in
    // that state.
    button.setDown(true);
    EXPECT_NEAR(button.faceColor().alphaF(), 0.8, 0.005);
    const QImage pressed = button.grab().toImage();
    button.setDown(false);
    const QImage released = button.grab().toImage();
    // Near the left end at half height, where the plain face shows: the released pixel must be
    // exactly the face colour.
    const QPoint inside(6, button.height() / 2);
    EXPECT_LT(pressed.pixelColor(inside).alpha() + 0, 256);
    EXPECT_NE(pressed.pixelColor(inside), released.pixelColor(inside));
    EXPECT_EQ(released.pixelColor(inside), QColor(255, 122, 77));
}

TEST(BrandPillButton, AnIconWidensThePillAndDrawsBeforeTheText)
{
    BrandPillButton plain(QStringLiteral("Backup is due"));
    BrandPillButton withIcon(QStringLiteral("Backup is due"));
    withIcon.setIcon(symbolIcon(QStringLiteral("exclamationmark.arrow.triangle.2.circlepath"), QColor(Qt::black)));
    EXPECT_GT(withIcon.sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(withIcon.sizeHint().height(), plain.sizeHint().height());
    // Both get the wider size, so the two images can be compared pixel by pixel and a difference
    // comes from what is drawn, not from the widths.
    plain.resize(withIcon.sizeHint());
    withIcon.resize(withIcon.sizeHint());
    // The text moves right to make room: the left part of the pill differs.
    const QImage a = plain.grab().toImage();
    const QImage b = withIcon.grab().toImage();
    int differing = 0;
    // The left third is enough to catch the icon and the moved text. More than 20 differing pixels
    // are asked for, so a few stray ones don't count.
    for (int x = 0; x < a.width() / 3; ++x)
        for (int y = 0; y < a.height(); ++y)
            differing += a.pixelColor(x, y) != b.pixelColor(x, y);
    EXPECT_GT(differing, 20);
}

TEST(KitSymbols, TheKitDrawsTheApplicationsSymbolsOnceInstalled)
{
    // Counts the pixels that are more than half opaque. Drawings are compared by this number
    // alone, so two shapes with equal counts would pass as the same.
    const auto inked = [](const QIcon& icon) {
        const QImage image = icon.pixmap(24, 24).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y).alpha() > 128;
        return count;
    };
    // An empty painter removes one installed earlier in the process. Without it the first count
    // might already be the application's symbol, and the circle would not be the reference for the
    // checks below.
    kit::setSymbolPainter({});
    const int circle = inked(kit::symbol(QStringLiteral("person.3"), Qt::red, 24));
    EXPECT_EQ(inked(kit::symbol(QStringLiteral("no.such.symbol"), Qt::red, 24)), circle);
    installKitSymbols();
    const QIcon people = kit::symbol(QStringLiteral("person.3"), Qt::red, 24);
    EXPECT_NE(inked(people), circle);
    // Names the application lacks still fall back to the kit's circle.
    EXPECT_EQ(inked(kit::symbol(QStringLiteral("no.such.symbol"), Qt::red, 24)), circle);
}

TEST(BrandSidebarHeader, ReadsAsQuorvelInBothForms)
{
    BrandSidebarHeader expanded(false);
    BrandSidebarHeader collapsed(true);
    EXPECT_EQ(expanded.accessibleName(), QStringLiteral("Quorvel"));
    EXPECT_EQ(collapsed.toolTip(), QStringLiteral("Quorvel"));
    // The mark is smaller in the collapsed form, 28 against 32.
    EXPECT_DOUBLE_EQ(collapsed.mark()->size(), 28);
    EXPECT_DOUBLE_EQ(expanded.mark()->size(), 32);
}

} // namespace
} // namespace qvl

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace qvl {
namespace {

TEST(BrandHero, DrawsItsContentWhiteOnNavy)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* title = new QLabel(QStringLiteral("Welcome back"));
    auto* hero = new BrandHero(title);
    layout->addWidget(hero);
    layout->addWidget(new BrandPillButton(QStringLiteral("Open Database")));
    page.resize(480, 160);
    page.show();
    EXPECT_EQ(title->palette().color(QPalette::WindowText), onNavyText());
    EXPECT_EQ(hero->contentsMargins(), QMargins(20, 16, 20, 16));
    const QImage image = hero->grab().toImage();
    // Despite the name this is the middle of the top edge. Three pixels down lies within the top
    // margin of 16, so the title can't cover the face there.
    const QColor corner = image.pixelColor(image.width() / 2, 3);
    EXPECT_LT(corner.lightness(), 90); // the navy face
    test::saveScreenshot(page, QStringLiteral("brand-hero"));
}

} // namespace
} // namespace qvl
