/*
 * Gives the season plan its colors and zone descriptions through plain switches over zone and
 * phase. The colors are function-local statics, so the returned references stay valid until the
 * program's static objects are destroyed. Zones and phases draw on one palette, so changing a
 * shade here affects both.
 */
#include "views/training/season/season_plan_colors.h"

namespace qvl {

namespace season_plan_colors {
namespace {

// In these pairs the second color is the lighter one, except in gray, where both are equal.
const BrandColor& blue()
{
    static const BrandColor c{QColor(0x0F, 0x7F, 0xA8), QColor(0x19, 0xC2, 0xCF)};
    return c;
}
const BrandColor& deepTeal()
{
    static const BrandColor c{QColor(0x0B, 0x6A, 0x80), QColor(0x3C, 0xC6, 0xD4)};
    return c;
}
const BrandColor& green()
{
    static const BrandColor c{QColor(0x13, 0x74, 0x3F), QColor(0x4E, 0xD3, 0x9A)};
    return c;
}
const BrandColor& amber()
{
    static const BrandColor c{QColor(0x8A, 0x51, 0x00), QColor(0xF2, 0xB5, 0x44)};
    return c;
}
const BrandColor& coral()
{
    static const BrandColor c{QColor(0xB8, 0x3F, 0x1C), QColor(0xFF, 0x7A, 0x4D)};
    return c;
}
const BrandColor& aqua()
{
    static const BrandColor c{QColor(0x0A, 0x8A, 0x96), QColor(0x5C, 0xF2, 0xE3)};
    return c;
}
const BrandColor& ink()
{
    static const BrandColor c{QColor(0x0A, 0x1F, 0x44), QColor(0xE8, 0xF3, 0xF8)};
    return c;
}
// The platform's system gray, the same in both appearances.
const BrandColor& gray()
{
    static const BrandColor c{QColor(0x8E, 0x8E, 0x93), QColor(0x8E, 0x8E, 0x93)};
    return c;
}

} // namespace
} // namespace season_plan_colors

const BrandColor& zoneColor(EnergyZone zone)
{
    using namespace season_plan_colors;
    // Without a default label, compilers can warn when a new zone has no case; the gray after the
    // switch catches values outside the list.
    switch (zone) {
    case EnergyZone::en1Primary: return blue();
    case EnergyZone::en1Secondary: return deepTeal();
    case EnergyZone::en2: return green();
    case EnergyZone::en3: return amber();
    case EnergyZone::sprint: return coral();
    case EnergyZone::recovery: return aqua();
    case EnergyZone::meet: return ink();
    case EnergyZone::off: return gray();
    }
    return gray();
}

QString zonePurposeText(EnergyZone zone)
{
    switch (zone) {
    case EnergyZone::en1Primary: return QStringLiteral("Moderate aerobic");
    case EnergyZone::en1Secondary: return QStringLiteral("Low aerobic (volume)");
    case EnergyZone::en2: return QStringLiteral("Threshold");
    case EnergyZone::en3: return QStringLiteral("High intensity");
    case EnergyZone::sprint: return QStringLiteral("Max power / neuromuscular");
    case EnergyZone::recovery: return QStringLiteral("Active recovery");
    case EnergyZone::meet: return QStringLiteral("Competition");
    case EnergyZone::off: return QStringLiteral("Rest");
    }
    // A value outside the list gives a null string, which isEmpty() reports as empty.
    return {};
}

// Phases reuse zone colors: speedEndurance has the green of en2, and taper the ink of meet.
const BrandColor& phaseColor(SeasonPhase phase)
{
    using namespace season_plan_colors;
    switch (phase) {
    case SeasonPhase::generalPrep: return blue();
    case SeasonPhase::speedEndurance: return green();
    case SeasonPhase::racePace: return coral();
    case SeasonPhase::taper: return ink();
    case SeasonPhase::transition: return gray();
    }
    return gray();
}

// The same object as the en3 zone color, so the two cannot be told apart by color.
const BrandColor& offTargetColor()
{
    return season_plan_colors::amber();
}

const BrandColor& meetInkColor()
{
    return season_plan_colors::ink();
}

} // namespace qvl
