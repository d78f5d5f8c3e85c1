#pragma once

// Two panes side by side with a draggable divider between them. The leading
// pane's width is kept in ColumnWidths under the split's table key, so it
// holds while the application runs (and across launches on a locked page);
// a double click on the divider goes back to the default width. Widths are
// stored at actual size and shown multiplied by the zoom.

#include "ui/column_widths.h"

#include <QWidget>

#include <optional>

class QAction;
class QToolButton;

namespace qvl {

class ResizableSplit : public QWidget {
    Q_OBJECT
public:
    ResizableSplit(const SplitGeometry& geometry, QWidget* leading, QWidget* trailing, QWidget* parent = nullptr,
                   ColumnWidths* widths = nullptr);

    void setZoom(double zoom);
    // The leading pane's width as shown now (zoomed points).
    double shownLeadingWidth() const;

    QWidget* divider() const { return m_divider; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The geometry in force: the trailing minimum raised to what the
    // trailing pane's content needs when the geometry asks for that.
    SplitGeometry effectiveGeometry() const;
    friend class SplitDivider;
    void relayout();
    void dragged(double translation);
    void dragEnded() { m_dragStart.reset(); }
    void resetToDefault();

    SplitGeometry m_geometry;
    QWidget* m_leading;
    QWidget* m_trailing;
    QWidget* m_divider;
    ColumnWidths* m_widths;
    double m_zoom = 1.0;
    std::optional<double> m_dragStart;
};

// The small "Columns" menu a page puts in its header: lock the page's
// column spacing (kept between launches) or reset its widths.
class ColumnLockButton : public QWidget {
    Q_OBJECT
public:
    explicit ColumnLockButton(const QString& page, QWidget* parent = nullptr, ColumnWidths* widths = nullptr);

    QToolButton* button() const { return m_button; }

private:
    void refresh();

    QString m_page;
    ColumnWidths* m_widths;
    QToolButton* m_button;
    QAction* m_lock;
};

} // namespace qvl
