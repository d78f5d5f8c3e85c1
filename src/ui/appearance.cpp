/*
 * Builds the application's light, dark and desktop palettes and installs the one chosen by a
 * scheme name. The desktop's own palette is stored once, before anything is replaced, so that a
 * later switch back to it still finds the original colours. Each palette gets its base colours
 * first and the brand tint last, because the tint is resolved against the palette it goes into.
 */
#include "ui/appearance.h"

#include "ui/brand_palette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace qvl {

namespace {

// Captured once, before the application's palette is first replaced.
QPalette& desktopPaletteSlot()
{
    // Set on the first call and not refreshed afterwards, so a desktop theme changed while the
    // program runs is not picked up here.
    static QPalette palette = QGuiApplication::palette();
    return palette;
}

void setAllGroups(QPalette& p, QPalette::ColorRole role, const QColor& color)
{
    p.setColor(QPalette::Active, role, color);
    p.setColor(QPalette::Inactive, role, color);
    p.setColor(QPalette::Disabled, role, color);
}

void applyTint(QPalette& p)
{
    const QColor tint = brandTint().resolved(p);
    // The disabled highlight is left out on purpose of the palettes below: whatever they set for
    // it stays in place.
    p.setColor(QPalette::Active, QPalette::Highlight, tint);
    p.setColor(QPalette::Inactive, QPalette::Highlight, tint);
    setAllGroups(p, QPalette::HighlightedText, Qt::white);
    setAllGroups(p, QPalette::Link, brandAccent().resolved(p));
}

} // namespace

// Light, Midlight, Button, Mid, Dark and Shadow run from brightest to darkest, the order styles
// expect when they draw raised and sunken edges.
QPalette lightPalette()
{
    QPalette p;
    setAllGroups(p, QPalette::Window, QColor(239, 241, 243));
    setAllGroups(p, QPalette::WindowText, QColor(28, 30, 33));
    setAllGroups(p, QPalette::Base, QColor(255, 255, 255));
    setAllGroups(p, QPalette::AlternateBase, QColor(245, 247, 248));
    setAllGroups(p, QPalette::ToolTipBase, QColor(255, 255, 240));
    setAllGroups(p, QPalette::ToolTipText, QColor(28, 30, 33));
    setAllGroups(p, QPalette::PlaceholderText, QColor(120, 124, 130));
    setAllGroups(p, QPalette::Text, QColor(28, 30, 33));
    setAllGroups(p, QPalette::Button, QColor(232, 235, 238));
    setAllGroups(p, QPalette::ButtonText, QColor(28, 30, 33));
    setAllGroups(p, QPalette::BrightText, Qt::white);
    setAllGroups(p, QPalette::Light, QColor(255, 255, 255));
    setAllGroups(p, QPalette::Midlight, QColor(245, 246, 247));
    setAllGroups(p, QPalette::Mid, QColor(184, 188, 193));
    setAllGroups(p, QPalette::Dark, QColor(160, 164, 169));
    setAllGroups(p, QPalette::Shadow, QColor(90, 92, 96));
    const QColor disabledText(150, 153, 158);
    // These must follow the calls above, which write the disabled group too and would overwrite
    // the greyed text.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(190, 194, 198));
    applyTint(p);
    return p;
}

// Keeps the same brightness order from Light down to Shadow as the light palette, only shifted
// towards black.
QPalette darkPalette()
{
    QPalette p;
    setAllGroups(p, QPalette::Window, QColor(32, 35, 40));
    setAllGroups(p, QPalette::WindowText, QColor(230, 233, 236));
    // Fields a little lighter than the window, so that empty radio buttons,
    // check boxes and text fields stand out from it.
    setAllGroups(p, QPalette::Base, QColor(44, 48, 54));
    setAllGroups(p, QPalette::AlternateBase, QColor(50, 54, 61));
    setAllGroups(p, QPalette::ToolTipBase, QColor(45, 48, 54));
    setAllGroups(p, QPalette::ToolTipText, QColor(230, 233, 236));
    setAllGroups(p, QPalette::PlaceholderText, QColor(130, 135, 142));
    setAllGroups(p, QPalette::Text, QColor(230, 233, 236));
    setAllGroups(p, QPalette::Button, QColor(46, 50, 56));
    setAllGroups(p, QPalette::ButtonText, QColor(230, 233, 236));
    setAllGroups(p, QPalette::BrightText, Qt::white);
    setAllGroups(p, QPalette::Light, QColor(70, 74, 80));
    setAllGroups(p, QPalette::Midlight, QColor(58, 62, 68));
    setAllGroups(p, QPalette::Mid, QColor(40, 43, 48));
    setAllGroups(p, QPalette::Dark, QColor(20, 22, 25));
    setAllGroups(p, QPalette::Shadow, QColor(0, 0, 0));
    const QColor disabledText(112, 116, 122);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 74, 80));
    // Last, so that the tint is resolved against the finished dark colours.
    applyTint(p);
    return p;
}

QPalette systemPalette()
{
    // A copy, so the tint never reaches the stored desktop palette. Its disabled highlight stays
    // the desktop's.
    QPalette p = desktopPaletteSlot();
    applyTint(p);
    return p;
}

// No scheme means following the desktop.
QPalette paletteForScheme(std::optional<ColorScheme> scheme)
{
    if (!scheme)
        return systemPalette();
    return *scheme == ColorScheme::dark ? darkPalette() : lightPalette();
}

// Can be called again for each change of scheme. The name is compared exactly: "dark" and "light"
// are known, and anything else, including an empty text or "Dark", gives the desktop colours.
void applyAppearanceScheme(const QString& scheme)
{
    // Null when there is no application object or it is not a widget application; nothing is
    // changed then.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // This also has to precede setStyle, which can change the application palette by itself.
    desktopPaletteSlot(); // capture before the first change

    // The name check avoids building a new style on every call. QApplication takes ownership of
    // the style; if none can be created, the current one stays.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }

    std::optional<ColorScheme> choice;
    if (scheme == QLatin1String("dark"))
        choice = ColorScheme::dark;
    else if (scheme == QLatin1String("light"))
        choice = ColorScheme::light;
    QApplication::setPalette(paletteForScheme(choice));
}

} // namespace qvl
