/*
 * Lays out two panes around a thin divider and turns mouse drags on that divider into a stored
 * width. SplitDivider measures how far the pointer has moved since the press and hands the total
 * to ResizableSplit, which writes a width to ColumnWidths. The panes move when ColumnWidths emits
 * changed, since relayout is connected to it; resizing, zooming and new trailing content call
 * relayout directly. ColumnLockButton works on the same ColumnWidths by page, and redraws itself
 * from the same signal.
 */
#include "ui/resizable_split.h"

#include "model/localization.h"
#include "ui/kit_style.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace qvl {

class SplitDivider : public QWidget {
public:
    explicit SplitDivider(ResizableSplit* split) : QWidget(split), m_split(split)
    {
        setCursor(Qt::SplitHCursor);
        setMouseTracking(true);
        setToolTip(localized(QStringLiteral("Drag to resize · double-click for the default width")));
    }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hovering = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovering = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Global coordinates are used because the divider moves under the pointer during a drag,
        // which would shift positions measured inside it.
        m_pressX = event->globalPosition().x();
        m_dragging = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // This tests whether a press was recorded, not its value, so a press at x = 0 still
        // counts. With mouse tracking on, moves without a button also arrive and stop here.
        if (!m_pressX || !(event->buttons() & Qt::LeftButton))
            return;
        const double translation = event->globalPosition().x() - *m_pressX;
        // A drag starts after one point of movement.
        if (!m_dragging && std::abs(translation) < 1)
            return;
        m_dragging = true;
        update();
        m_split->dragged(translation);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_pressX.reset();
        m_dragging = false;
        // Forgets the width the drag began from. Without this the next drag would be measured from
        // the old starting width.
        m_split->dragEnded();
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { m_split->resetToDefault(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const bool active = m_hovering || m_dragging;
        const double w = active ? 2 : 1;
        // Centres the line in the wider grab area: in a divider 8 wide, the idle line starts at
        // 3.5 and the active one at 3.
        p.fillRect(QRectF((width() - w) / 2, 0, w, height()),
                   active ? kit::accent(palette()) : kit::separator(palette()));
    }

private:
    ResizableSplit* m_split;
    std::optional<double> m_pressX;
    bool m_dragging = false;
    bool m_hovering = false;
};

// Both panes become children of the split, so Qt deletes them with it. A null widths selects the
// shared store; the split keeps a plain pointer and does not delete the store.
ResizableSplit::ResizableSplit(const SplitGeometry& geometry, QWidget* leading, QWidget* trailing, QWidget* parent,
                               ColumnWidths* widths)
    : QWidget(parent),
      m_geometry(geometry),
      m_leading(leading),
      m_trailing(trailing),
      m_divider(new SplitDivider(this)),
      m_widths(widths ? widths : &ColumnWidths::shared())
{
    m_leading->setParent(this);
    m_trailing->setParent(this);
    // The filter is needed just for this mode, where the trailing pane's content can change the
    // split's limits.
    if (m_geometry.trailingKeepsContentWidth)
        m_trailing->installEventFilter(this);
    connect(m_widths, &ColumnWidths::changed, this, &ResizableSplit::relayout);
}

SplitGeometry ResizableSplit::effectiveGeometry() const
{
    SplitGeometry geometry = m_geometry;
    if (geometry.trailingKeepsContentWidth) {
        const int needed = m_trailing->minimumSizeHint().width();
        // The size hint is in zoomed pixels while the geometry is at actual size, hence the
        // division: a pane needing 450 at zoom 1.5 gives 300, which replaces a trailingMin of 250
        // but not one of 320. A widget without a hint reports a width of -1 and leaves the minimum
        // alone. The 0.01 floor prevents division by zero.
        if (needed > 0)
            geometry.trailingMin = std::max(geometry.trailingMin, needed / std::max(m_zoom, 0.01));
    }
    return geometry;
}

bool ResizableSplit::eventFilter(QObject* watched, QEvent* event)
{
    // New content in the trailing pane (another athlete, another tab) may
    // need another width.
    if (watched == m_trailing && event->type() == QEvent::LayoutRequest)
        relayout();
    // The event is passed on, so the trailing pane still handles its own layout request.
    return QWidget::eventFilter(watched, event);
}

void ResizableSplit::setZoom(double zoom)
{
    m_zoom = zoom;
    relayout();
}

double ResizableSplit::shownLeadingWidth() const
{
    const double available = width();
    // The default is handed over as the fallback width for this key, then the result is fitted to
    // the space now available. Fitting happens on reading, so nothing is stored here.
    const double fallback = m_geometry.defaultWidthFor(available, m_zoom);
    return effectiveGeometry().shownLeadingWidth(m_widths->width(m_geometry.key, fallback), available, m_zoom);
}

void ResizableSplit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ResizableSplit::relayout()
{
    // The width is rounded once and the divider and trailing pane are placed from that integer, so
    // no gap or overlap appears between them. The trailing width is held at zero when the split is
    // too narrow.
    const int leadingWidth = int(std::lround(shownLeadingWidth()));
    const int divider = int(SplitGeometry::dividerWidth);
    m_leading->setGeometry(0, 0, leadingWidth, height());
    m_divider->setGeometry(leadingWidth, 0, divider, height());
    m_trailing->setGeometry(leadingWidth + divider, 0, std::max(0, width() - leadingWidth - divider), height());
}

void ResizableSplit::dragged(double translation)
{
    const double z = std::max(m_zoom, 0.01);
    // The start is taken on the first move of a drag and kept until dragEnded, because translation
    // is the total since the press; adding it to a freshly read width would count earlier moves
    // again. A pane shown 300 wide at zoom 1.5 starts from 200.
    if (!m_dragStart)
        m_dragStart = shownLeadingWidth() / z;
    m_widths->setWidth(m_geometry.draggedWidth(*m_dragStart, translation, m_zoom), m_geometry.key);
}

void ResizableSplit::resetToDefault()
{
    m_widths->resetWidth(m_geometry.key);
}

ColumnLockButton::ColumnLockButton(const QString& page, QWidget* parent, ColumnWidths* widths)
    : QWidget(parent), m_page(page), m_widths(widths ? widths : &ColumnWidths::shared()), m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_button);
    m_lock = menu->addAction(localized(QStringLiteral("Lock Column Spacing")));
    m_lock->setCheckable(true);
    // triggered fires on user action but not on setChecked, so refresh can update the check mark
    // without writing the lock back.
    connect(m_lock, &QAction::triggered, this, [this](bool on) { m_widths->setLocked(on, m_page); });
    QAction* reset = menu->addAction(localized(QStringLiteral("Reset Column Widths")));
    connect(reset, &QAction::triggered, this, [this] { m_widths->resetPage(m_page); });
    m_button->setMenu(menu);
    connect(m_widths, &ColumnWidths::changed, this, &ColumnLockButton::refresh);
    // Sets the first text, icon and check mark; it needs m_lock, so it comes after the menu is
    // built.
    refresh();
}

void ColumnLockButton::refresh()
{
    const bool locked = m_widths->isLocked(m_page);
    m_lock->setChecked(locked);
    m_button->setText(localized(locked ? QStringLiteral("Columns Locked") : QStringLiteral("Columns")));
    m_button->setIcon(kit::symbol(locked ? QStringLiteral("lock.fill") : QStringLiteral("rectangle.split.3x1"),
                                  palette().color(QPalette::ButtonText), 14));
    m_button->setToolTip(localized(
        locked ? QStringLiteral("Column spacing is locked: these widths are kept between launches.")
               : QStringLiteral("Drag the dividers to resize; the widths hold until you quit. Lock Column Spacing "
                                "keeps them between launches.")));
}

} // namespace qvl
