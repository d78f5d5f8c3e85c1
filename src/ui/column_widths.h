#pragma once

// The widths of the leading panes of resizable splits, by table key
// ("athletes.table": the page "athletes", its table "table").
//
// Widths hold for the running application only, unless the page's column
// spacing is locked: then the page's widths are also kept in the user
// defaults ("columns.width." + table key) and come back at the next launch.
// The locked pages are kept under "columns.lockedPages". Widths are points at
// actual size (before zoom). Main thread only.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace qvl {

class UserDefaults;

class ColumnWidths : public QObject {
    Q_OBJECT
public:
    // The instance of the process, over the standard user defaults.
    static ColumnWidths& shared();

    explicit ColumnWidths(UserDefaults& defaults, QObject* parent = nullptr);

    // The first non-empty part of the key split at "." (the whole key when
    // there is none).
    static QString page(const QString& key);

    // The session width, else the stored one of a locked page when above 0,
    // else `fallback`. Writes nothing.
    double width(const QString& key, double fallback) const;
    // Sets the session width; a locked page also stores it.
    void setWidth(double width, const QString& key);
    // Forgets the session width and the stored one, locked or not.
    void resetWidth(const QString& key);
    // Locking stores the page's session widths; unlocking removes its stored
    // ones (the session widths stay until quit).
    void setLocked(bool locked, const QString& page);
    bool isLocked(const QString& page) const { return m_lockedPages.contains(page); }
    // Forgets every session and stored width of the page; the lock stays.
    void resetPage(const QString& page);

    const QHash<QString, double>& session() const { return m_session; }
    const QSet<QString>& lockedPages() const { return m_lockedPages; }

Q_SIGNALS:
    // A width or a lock changed; every split and lock button re-reads.
    void changed();

private:
    void removeStoredWidths(const QString& page);

    UserDefaults& m_defaults;
    QHash<QString, double> m_session;
    QSet<QString> m_lockedPages;
};

// The geometry of one resizable split: the table key, the default width (or
// fraction of the available width), the bounds of the leading pane and what
// the trailing pane keeps, all at actual size.
struct SplitGeometry {
    QString key;
    double defaultWidth = 300;
    std::optional<double> defaultFraction;
    double minWidth = 200;
    double maxWidth = 600;
    double trailingMin = 300;
    // Whether the trailing pane also keeps the width its content needs (its
    // minimum size hint), so that an editor beside a list is never cut off
    // or scrolled sideways while the leading pane can still give way (down
    // to its own minimum).
    bool trailingKeepsContentWidth = false;

    // The width of the divider between the panes, in points.
    static constexpr double dividerWidth = 7;

    // The default at actual size for an available width `available` (zoomed
    // points) at `zoom`.
    double defaultWidthFor(double available, double zoom) const;
    // The leading pane's shown (zoomed) width: the stored width zoomed, never
    // below the zoomed minimum nor above the zoomed maximum, and otherwise
    // shrunk so that the trailing pane keeps its zoomed minimum beside the
    // divider.
    double shownLeadingWidth(double storedWidth, double available, double zoom) const;
    // The width at actual size a drag sets: the width at the drag's start
    // plus the horizontal travel (zoomed points) unzoomed, within the bounds.
    double draggedWidth(double startWidth, double translation, double zoom) const;
};

} // namespace qvl
