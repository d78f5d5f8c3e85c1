/*
 * Paints a month of day cells in seven columns and turns clicks and hovering into days.
 * setContent() supplies the symbols and cells, and a cell's index alone fixes its place. Painting,
 * hit testing and tooltips share cellRect(), so what is drawn and what reacts to the mouse stay
 * aligned. Sizes are given in points and scaled by px() with the current zoom. A cell without a
 * date keeps its place but is neither painted nor clickable.
 */
#include "views/attendance/attendance_month_grid.h"

#include "ui/brand_palette.h"
#include "ui/kit_style.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace qvl {

namespace attendance_month_grid {
namespace {

// Points at zoom 1, not pixels.
constexpr double kSpacing = 4;
constexpr double kCellHeight = 40;
constexpr double kDot = 5;

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace
} // namespace attendance_month_grid

using namespace attendance_month_grid;

AttendanceMonthGrid::AttendanceMonthGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("attendanceMonthGrid"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Cells are read row by row: index 9 is the second row, third column. Leading blanks must
// therefore be passed as cells without a date, or the days shift to wrong weekdays.
void AttendanceMonthGrid::setContent(const QStringList& weekdaySymbols, std::vector<AttendanceDayCell> cells)
{
    m_symbols = weekdaySymbols;
    m_cells = std::move(cells);
    update();
}

void AttendanceMonthGrid::setZoom(double zoom)
{
    m_zoom = zoom;
    // The size hints depend on the zoom and the height policy is fixed, so the layout must ask for
    // them again; update() alone would repaint at the old height.
    updateGeometry();
    update();
}

int AttendanceMonthGrid::px(double points) const
{
    return kit::zoomedPixels(points, m_zoom);
}

int AttendanceMonthGrid::headerHeight() const
{
    return QFontMetrics(kit::font(kit::captionSize, m_zoom, QFont::DemiBold)).height() + px(6);
}

int AttendanceMonthGrid::cellHeight() const
{
    return px(kCellHeight);
}

QSize AttendanceMonthGrid::sizeHint() const
{
    // Room for six weeks is reserved whatever the number of cells, so the height does not jump
    // between months. At zoom 1 the rows take 6 x 40 + 5 x 4 = 260 points below the header.
    return {7 * px(44), headerHeight() + 6 * cellHeight() + 5 * px(kSpacing)};
}

QSize AttendanceMonthGrid::minimumSizeHint() const
{
    return {7 * px(10) + 6 * px(kSpacing), sizeHint().height()};
}

QRect AttendanceMonthGrid::cellRect(int index) const
{
    const int spacing = px(kSpacing);
    // Both edges are rounded from the exact position instead of adding up a rounded width, so no
    // error builds up across the row. With width 300 and spacing 4 a cell is 39.43 wide: column 0
    // spans 0 to 39, column 1 spans 43 to 83, and column 6 ends exactly at 300. Widths may differ
    // by a pixel.
    const double cellWidth = (width() - 6.0 * spacing) / 7.0;
    const int column = index % 7;
    const int row = index / 7;
    const int left = int(std::lround(column * (cellWidth + spacing)));
    const int right = int(std::lround(column * (cellWidth + spacing) + cellWidth));
    return {left, headerHeight() + row * (cellHeight() + spacing), right - left, cellHeight()};
}

int AttendanceMonthGrid::cellAt(const QPoint& pos) const
{
    // The gaps between cells, the header and cells without a date give -1, so an index from here
    // can have its date read without a check.
    for (int i = 0; i < int(m_cells.size()); ++i)
        if (m_cells[size_t(i)].date && cellRect(i).contains(pos))
            return i;
    return -1;
}

void AttendanceMonthGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor secondary = kit::secondaryText(pal);
    const QColor accent = brandAccent().resolved(this);
    const QColor bright = brandAqua();

    p.setFont(kit::font(kit::captionSize, m_zoom, QFont::DemiBold));
    p.setPen(secondary);
    for (int i = 0; i < 7 && i < m_symbols.size(); ++i) {
        QRect r = cellRect(i);
        // setTop() moves the top edge and keeps the bottom, which changes the height, so
        // setHeight() has to come after it.
        r.setTop(0);
        r.setHeight(headerHeight());
        p.drawText(r, Qt::AlignCenter, m_symbols.at(i));
    }

    const QFont number = kit::font(kit::calloutSize, m_zoom);
    QFont bold = number;
    bold.setBold(true);
    const QFont countFont = kit::font(8, m_zoom, QFont::Bold);
    for (int i = 0; i < int(m_cells.size()); ++i) {
        const AttendanceDayCell& cell = m_cells[size_t(i)];
        if (!cell.date)
            continue;
        const QRect r = cellRect(i);
        // Stays invalid for a day without shading, and the fill below is then skipped.
        QColor background;
        switch (cell.background()) {
        case AttendanceDayBackground::selected: background = accent; break;
        case AttendanceDayBackground::today: background = withAlpha(accent, 0.22); break;
        case AttendanceDayBackground::inSeason: background = withAlpha(accent, 0.08); break;
        case AttendanceDayBackground::none: break;
        }
        if (background.isValid()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(r), px(7), px(7));
            p.fillPath(path, background);
        }
        QColor numberColour;
        switch (cell.numberRole()) {
        case AttendanceDayNumberRole::selected: numberColour = Qt::white; break;
        case AttendanceDayNumberRole::otherMonth: numberColour = withAlpha(secondary, 0.45); break;
        case AttendanceDayNumberRole::inSeason: numberColour = pal.color(QPalette::WindowText); break;
        case AttendanceDayNumberRole::plain: numberColour = secondary; break;
        }
        // The bright colour is replaced by white on the selected day, whose background is the
        // accent colour.
        const QColor mark = cell.selected ? QColor(Qt::white) : bright;
        const QFont& numberFont = cell.bold() ? bold : number;
        const int numberHeight = QFontMetrics(numberFont).height();
        const int marksHeight = px(8);
        // Centres the number, a gap of 3 and a marks strip of 8 as one block. The strip is counted
        // even when it stays empty, so days with and without sessions have their numbers level. A
        // 40 high cell with a 17 high number starts at (40 - 17 - 3 - 8) / 2 = 6.
        const int top = r.top() + (r.height() - numberHeight - px(3) - marksHeight) / 2;
        p.setFont(numberFont);
        p.setPen(numberColour);
        p.drawText(QRect(r.left(), top, r.width(), numberHeight), Qt::AlignCenter, QString::number(cell.dayNumber));
        const QRect marks(r.left(), top + numberHeight + px(3), r.width(), marksHeight);
        if (cell.dotCount() > 0) {
            const double dot = m_zoom * kDot;
            const double gap = m_zoom * 3;
            // Two dots at zoom 1 take 2 x 5 + 1 x 3 = 13, so the first starts 6.5 left of the
            // middle. The sizes stay fractional, which antialiasing can draw.
            const double total = cell.dotCount() * dot + (cell.dotCount() - 1) * gap;
            // QRect::center() gives a whole pixel; the half moves to the middle of that pixel.
            double x = marks.center().x() + 0.5 - total / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            for (int d = 0; d < cell.dotCount(); ++d, x += dot + gap)
                p.drawEllipse(QRectF(x, marks.center().y() + 0.5 - dot / 2, dot, dot));
            p.setBrush(Qt::NoBrush);
        } else if (!cell.countText().isEmpty()) {
            p.setFont(countFont);
            p.setPen(mark);
            p.drawText(marks, Qt::AlignCenter, cell.countText());
        }
    }
}

void AttendanceMonthGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = cellAt(event->position().toPoint());
        if (index >= 0) {
            // The day is taken where the button is released, wherever it was pressed. Returning
            // here skips the base class, which would ignore the event and let it travel on to the
            // parent.
            Q_EMIT daySelected(*m_cells[size_t(index)].date);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

bool AttendanceMonthGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = cellAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_cells[size_t(index)].tooltip, this, cellRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace qvl
