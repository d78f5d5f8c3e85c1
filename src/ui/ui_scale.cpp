/*
 * Keeps the size factors and the colour scheme in memory and copies each change to the user
 * defaults. Construction migrates old settings, then loads them without emitting anything. Later
 * changes go through setters that assign, emit and then store, so a directly connected slot runs
 * before the new value is in the defaults. The zoom commands, clampToLimits() and setFactor() work
 * out a value first and then use those same setters, which accept any number.
 */
#include "ui/ui_scale.h"

#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/zoom_hud_model.h"

#include <QCoreApplication>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>

namespace qvl {

namespace {

const QString kScaleFactorKey = QStringLiteral("ui_scale_factor");
const QString kSidebarFactorKey = QStringLiteral("ui_scale_sidebar_factor");
const QString kColorSchemeKey = QStringLiteral("ui_color_scheme");
const QString kColorSchemeV2Key = QStringLiteral("ui_color_scheme_v2");
const QString kOldZoomLevelKey = QStringLiteral("ui.zoomLevel");
const QString kPanelFoldedKey = QStringLiteral("ui_scale_panel_folded");

const QString kSystem = QStringLiteral("system");
const QString kLight = QStringLiteral("light");
const QString kDark = QStringLiteral("dark");

// The older setting was a zoom step from 0 to 6.
constexpr std::array<double, 7> kZoomLevelFactors = {0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4};

// A stored whole number, whatever form the settings file gave it back in
// ("4" from an INI file, 4 from native settings); 4.5 or "x" is none.
std::optional<qint64> wholeNumber(const QVariant& v)
{
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    // Parsing the text is stricter than QVariant's own conversion, which would round a stored 4.5
    // to a whole number.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

double storedFactor(const UserDefaults& defaults, const QString& key)
{
    // A missing key reads as 0, which is below the minimum and so becomes neutral. A value out of
    // range is dropped, not clamped: a stored 2.0 gives 1.0, not 1.5.
    const double v = defaults.doubleValue(key, 0);
    return (v >= kMinZoomFactor && v <= kMaxZoomFactor) ? v : kNeutralZoomFactor;
}

} // namespace

UIScale::UIScale(UserDefaults& defaults, ZoomHUDModel* hud, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_hud(hud)
{
    m_sidebarHosted = false;

    // A factor already stored wins over the old zoom level.
    if (!m_defaults.contains(kScaleFactorKey)) {
        if (const auto level = wholeNumber(m_defaults.value(kOldZoomLevelKey))) {
            // Level 4 gives 1.2; a level of 9 is held at 6 and gives 1.4, and -1 gives 0.8, so the
            // index stays inside the table.
            const qint64 index = std::clamp<qint64>(*level, 0, 6);
            m_defaults.setValue(kScaleFactorKey, kZoomLevelFactors[size_t(index)]);
        }
    }
    // Removed even when it was unreadable or not needed, so the migration is tried only once.
    m_defaults.remove(kOldZoomLevelKey);

    m_contentFactor = storedFactor(m_defaults, kScaleFactorKey);
    m_sidebarFactor = storedFactor(m_defaults, kSidebarFactorKey);

    QString scheme = m_defaults.stringValue(kColorSchemeKey);
    if (scheme == kSystem || scheme == kLight || scheme == kDark) {
        // A "system" written before the flag existed meant light.
        if (scheme == kSystem && !m_defaults.boolValue(kColorSchemeV2Key, false)) {
            scheme = kLight;
            m_defaults.setValue(kColorSchemeKey, scheme);
        }
    } else {
        // A missing or unknown scheme follows the system, and that is written back.
        scheme = kSystem;
        m_defaults.setValue(kColorSchemeKey, scheme);
    }
    // Must come after the check above, which needs the flag as the last run left it. An unflagged
    // "system" turns into "light" once; a "system" chosen later is kept because the flag is then
    // set.
    m_defaults.setValue(kColorSchemeV2Key, true);
    m_preferredColorScheme = scheme;

    // Set directly, without the signal, since nothing can be connected to this object yet.
    m_sidebarHosted = isAwayFromNeutral(m_sidebarFactor);
}

UIScale& UIScale::shared()
{
    // Never deleted, so no destructor runs at exit when other static objects may already be gone.
    static UIScale* scale = new UIScale(UserDefaults::standard(), &ZoomHUDModel::shared());
    return *scale;
}

double UIScale::factor(ZoomTarget target) const
{
    return target == ZoomTarget::content ? m_contentFactor : m_sidebarFactor;
}

void UIScale::setContentFactor(double value)
{
    m_contentFactor = value;
    Q_EMIT contentFactorChanged(value);
    m_defaults.setValue(kScaleFactorKey, value);
}

void UIScale::setSidebarFactor(double value)
{
    m_sidebarFactor = value;
    Q_EMIT sidebarFactorChanged(value);
    m_defaults.setValue(kSidebarFactorKey, value);
    // Going back to neutral does not undo this: 1.2 turns hosting on, and a following 1.0 leaves
    // it on. The second test avoids repeating the signal.
    if (isAwayFromNeutral(value) && !m_sidebarHosted)
        setSidebarHosted(true);
}

void UIScale::setSidebarHosted(bool hosted)
{
    m_sidebarHosted = hosted;
    Q_EMIT sidebarHostedChanged(hosted);
}

bool UIScale::panelFolded() const
{
    // Closed until the coach opens it: on a laptop's screen the page list
    // needs the room more than the size controls do.
    return m_defaults.boolValue(kPanelFoldedKey, true);
}

void UIScale::setPanelFolded(bool folded)
{
    m_defaults.setValue(kPanelFoldedKey, folded);
}

void UIScale::setPreferredColorScheme(const QString& scheme)
{
    m_preferredColorScheme = scheme;
    Q_EMIT preferredColorSchemeChanged(scheme);
    m_defaults.setValue(kColorSchemeKey, scheme);
    m_defaults.setValue(kColorSchemeV2Key, true);
    applyAppearance();
}

std::optional<ColorScheme> UIScale::colorScheme() const
{
    if (m_preferredColorScheme == kDark)
        return ColorScheme::dark;
    if (m_preferredColorScheme == kLight)
        return ColorScheme::light;
    return std::nullopt;
}

void UIScale::applyAppearance()
{
    // Without an application there is no event loop to post to, and the request is not remembered.
    if (!QCoreApplication::instance())
        return;
    // The queued call gets its own copy of the text, so it does not touch this object, which may
    // be gone when the call runs.
    const QString scheme = m_preferredColorScheme;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [scheme] { applyAppearanceScheme(scheme); },
        Qt::QueuedConnection);
}

void UIScale::clampToLimits()
{
    setContentFactor(clampZoomFactor(m_contentFactor));
    setSidebarFactor(clampZoomFactor(m_sidebarFactor));
}

void UIScale::zoomIn()
{
    zoomContent(+kZoomStep);
}

void UIScale::zoomOut()
{
    zoomContent(-kZoomStep);
}

void UIScale::zoomContent(double step)
{
    setContentFactor(steppedZoomFactor(m_contentFactor, step));
    // Comes after the setter so that the indicator shows the new factor; it appears even when the
    // factor did not change.
    if (m_hud)
        m_hud->show(ZoomTarget::content, true, m_contentFactor);
}

void UIScale::setFactor(double value, ZoomTarget target)
{
    // The clamped value is what gets compared: at 1.5, a request for 1.7 becomes 1.5, differs by
    // 0, and causes neither a signal nor a write.
    const double clamped = clampZoomFactor(value);
    if (target == ZoomTarget::content) {
        if (std::abs(clamped - m_contentFactor) > kZoomFactorTolerance)
            setContentFactor(clamped);
    } else {
        if (std::abs(clamped - m_sidebarFactor) > kZoomFactorTolerance)
            setSidebarFactor(clamped);
    }
}

} // namespace qvl
