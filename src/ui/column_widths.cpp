/*
 * Keeps pane widths in two layers, a hash for the session and the user defaults for locked pages,
 * and computes the sizes of splits. A lookup asks the session first, so a width just dragged wins
 * over a stored one. Each change updates both layers before it emits changed(), so listeners that
 * read back at once see the final state. SplitGeometry keeps no running state and converts between
 * widths at actual size and zoomed points.
 */
#include "ui/column_widths.h"

#include "platform/user_defaults.h"

#include <QStringList>

#include <algorithm>

namespace qvl {

namespace {

const QString lockedPagesKey = QStringLiteral("columns.lockedPages");
const QString widthPrefix = QStringLiteral("columns.width.");

// Keeps the divisions by zoom finite: a zoom of 0 or below counts as 0.01.
double safeZoom(double zoom)
{
    return std::max(zoom, 0.01);
}

} // namespace

// Allocated once and not deleted, so the reference stays valid while the process exits.
ColumnWidths& ColumnWidths::shared()
{
    static ColumnWidths* instance = new ColumnWidths(UserDefaults::standard());
    return *instance;
}

ColumnWidths::ColumnWidths(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    const QStringList locked = m_defaults.stringListValue(lockedPagesKey);
    m_lockedPages = QSet<QString>(locked.begin(), locked.end());
}

QString ColumnWidths::page(const QString& key)
{
    // Empty parts are skipped, so ".table" gives "table", while a key of dots alone comes back
    // unchanged.
    const QStringList parts = key.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? key : parts.front();
}

double ColumnWidths::width(const QString& key, double fallback) const
{
    const auto it = m_session.constFind(key);
    if (it != m_session.cend())
        return it.value();
    if (m_lockedPages.contains(page(key))) {
        // The 0 stands for a missing value, so a stored width of 0 or less also leads to the
        // fallback.
        const double stored = m_defaults.doubleValue(widthPrefix + key, 0);
        if (stored > 0)
            return stored;
    }
    return fallback;
}

void ColumnWidths::setWidth(double width, const QString& key)
{
    m_session.insert(key, width);
    if (m_lockedPages.contains(page(key)))
        m_defaults.setValue(widthPrefix + key, width);
    Q_EMIT changed();
}

void ColumnWidths::resetWidth(const QString& key)
{
    m_session.remove(key);
    m_defaults.remove(widthPrefix + key);
    Q_EMIT changed();
}

void ColumnWidths::setLocked(bool locked, const QString& pageName)
{
    if (locked)
        m_lockedPages.insert(pageName);
    else
        m_lockedPages.remove(pageName);
    // A set has no fixed order; sorting makes the same locked pages always give the same stored
    // list.
    QStringList sorted(m_lockedPages.begin(), m_lockedPages.end());
    sorted.sort();
    m_defaults.setValue(lockedPagesKey, sorted);
    if (locked) {
        // Only widths dragged in this run are stored; the others keep their
        // defaults at the next launch.
        for (auto it = m_session.cbegin(); it != m_session.cend(); ++it) {
            if (page(it.key()) == pageName)
                m_defaults.setValue(widthPrefix + it.key(), it.value());
        }
    } else {
        removeStoredWidths(pageName);
    }
    Q_EMIT changed();
}

void ColumnWidths::resetPage(const QString& pageName)
{
    for (auto it = m_session.begin(); it != m_session.end();) {
        if (page(it.key()) == pageName)
            it = m_session.erase(it);
        else
            ++it;
    }
    removeStoredWidths(pageName);
    Q_EMIT changed();
}

void ColumnWidths::removeStoredWidths(const QString& pageName)
{
    // The closing dot keeps the page "team" from also matching the keys of a page "teams".
    const QString prefix = widthPrefix + pageName + QLatin1Char('.');
    const QStringList keys = m_defaults.allKeys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix))
            m_defaults.remove(key);
    }
}

double SplitGeometry::defaultWidthFor(double available, double zoom) const
{
    // A fraction of 0.3 of 1200 zoomed points is 360, which at zoom 1.5 is 240 at actual size.
    return defaultFraction ? *defaultFraction * available / safeZoom(zoom) : defaultWidth;
}

double SplitGeometry::shownLeadingWidth(double storedWidth, double available, double zoom) const
{
    const double z = zoom;
    const double wanted = std::max(z * storedWidth, z * minWidth);
    // With the default bounds at zoom 1 and 700 points available, the room is 700 - 300 - 7 = 393,
    // so a stored 500 is shown as 393. With 400 available only 93 would remain; the minimum of 200
    // wins and the trailing pane gets less than its own minimum.
    const double room = std::min(std::max(z * minWidth, available - z * trailingMin - dividerWidth), z * maxWidth);
    return std::min(wanted, room);
}

double SplitGeometry::draggedWidth(double startWidth, double translation, double zoom) const
{
    // At zoom 1.5 a drag of 90 points adds 60. The upper bound is raised to the minimum when it
    // lies below it, because std::clamp requires ordered bounds.
    return std::clamp(startWidth + translation / safeZoom(zoom), minWidth, std::max(minWidth, maxWidth));
}

} // namespace qvl
