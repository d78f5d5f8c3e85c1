/*
 * Paints a month as rounded day cards and turns left clicks on them into `daySelected`. `setMonth`
 * and `setZoom` replace the state and with it the minimum height, since the number of rows and the
 * zoom both change how tall the grid is. Painting and hit testing both take their rectangles from
 * `cellRect`, so the area that reacts is the area that is drawn. A cell's place in the list
 * decides its row and column, seven to a row.
 */
#include "views/training/practice/practice_month_calendar.h"

#include "ui/kit_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qvl {

namespace practice_month_calendar {
namespace {

// Lengths in unzoomed points; they have to pass through `px` before they are mixed with widget
// coordinates.
constexpr double kPadding = 10;
constexpr double kSpacing = 4;
constexpr double kCellMinHeight = 58;
constexpr double kCellPadding = 5;
// The grid's own minimum width does not follow the zoom.
constexpr int kMinimumWidth = 460;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace
} // namespace practice_month_calendar

PracticeMonthCalendar::PracticeMonthCalendar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("practiceMonthCalendar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The zoom is stored first because `contentHeight` reads it. `updateGeometry` then tells the
// surrounding layout that the size hints have changed, which `update` alone would not do.
void PracticeMonthCalendar::setZoom(double zoom)
{
    m_zoom = zoom;
    setMinimumHeight(contentHeight());
    updateGeometry();
    update();
}

// Months differ in rows: going from 35 cells to 42 adds a sixth row, so the height is set anew
// each time and not only on a zoom. Selection and today arrive inside the cells; a click changes
// nothing here until new cells are handed in.
void PracticeMonthCalendar::setMonth(const QStringList& weekdaySymbols, const QList<PracticeMonthCell>& cells)
{
    m_symbols = weekdaySymbols;
    m_cells = cells;
    setMinimumHeight(contentHeight());
    updateGeometry();
    update();
}

double PracticeMonthCalendar::px(double points) const
{
    return kit::zoomed(points, m_zoom);
}

// Measured with the same font in which `paintEvent` draws the weekday names; the two have to
// change together or the names no longer fit above the cards.
double PracticeMonthCalendar::headerHeight() const
{
    return QFontMetricsF(kit::font(kit::captionSize, m_zoom, QFont::DemiBold)).height();
}

double PracticeMonthCalendar::cellHeight() const
{
    return px(practice_month_calendar::kCellMinHeight);
}

// Five rows at unscaled lengths need 2 * 10 + 4 + 5 * 58 + 4 * 4 = 330 plus the header. An empty
// grid still counts as one row, and rounding up keeps a fraction of the last row from being cut
// off.
int PracticeMonthCalendar::contentHeight() const
{
    const int rows = std::max(1, rowCount());
    return int(std::ceil(2 * px(practice_month_calendar::kPadding) + headerHeight()
                         + px(practice_month_calendar::kSpacing) + rows * cellHeight()
                         + (rows - 1) * px(practice_month_calendar::kSpacing)));
}

// The preferred width follows the zoom but never drops below the fixed minimum width.
QSize PracticeMonthCalendar::sizeHint() const
{
    return {std::max(practice_month_calendar::kMinimumWidth, kit::zoomedPixels(560, m_zoom)), contentHeight()};
}

QSize PracticeMonthCalendar::minimumSizeHint() const
{
    return {practice_month_calendar::kMinimumWidth, contentHeight()};
}

QRectF PracticeMonthCalendar::cellRect(int index) const
{
    if (index < 0 || index >= m_cells.size())
        return {};
    // Seven columns share what is left after both paddings and the six gaps: a width of 460 at
    // unscaled lengths gives (460 - 20 - 24) / 7, about 59.4. The lower bound keeps the width
    // positive when the widget is very narrow; the last columns then run past its right edge.
    const double columnWidth = std::max(px(10), (width() - 2 * px(practice_month_calendar::kPadding) - 6 * px(practice_month_calendar::kSpacing)) / 7);
    // Index 9, for example, lies in row 1, column 2.
    const int row = index / 7;
    const int column = index % 7;
    const double top = px(practice_month_calendar::kPadding) + headerHeight() + px(practice_month_calendar::kSpacing) + row * (cellHeight() + px(practice_month_calendar::kSpacing));
    return {px(practice_month_calendar::kPadding) + column * (columnWidth + px(practice_month_calendar::kSpacing)), top, columnWidth, cellHeight()};
}

// Blank cells are found too, as they hold a place in the grid; callers have to check the cell's
// date themselves.
int PracticeMonthCalendar::cellAt(const QPointF& point) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        if (cellRect(i).contains(point))
            return i;
    }
    return -1;
}

void PracticeMonthCalendar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = cellAt(event->position());
        // A press on a blank cell, a gap or the header falls through to the base class, which
        // leaves the event unaccepted so that a parent can still receive it.
        if (index >= 0 && m_cells[index].date) {
            Q_EMIT daySelected(*m_cells[index].date);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void PracticeMonthCalendar::changeEvent(QEvent* event)
{
    // Colours are read from the palette during each paint, so a repaint is all it takes to show a
    // new palette.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
}

void PracticeMonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor accent = kit::accent(pal);
    const QColor secondary = kit::secondaryText(pal);
    const QColor primary = pal.color(QPalette::WindowText);

    // Weekday names, centred over their columns.
    const QFont headerFont = kit::font(kit::captionSize, m_zoom, QFont::DemiBold);
    p.setFont(headerFont);
    p.setPen(secondary);
    for (int c = 0; c < 7 && c < m_symbols.size(); ++c) {
        // The first row's cards, blank ones included, give each name its left edge and width, so
        // names stay over their columns at every widget width.
        QRectF column = cellRect(c);
        // Without any cells there is no card to align with, so each name gets a seventh of the
        // padded width.
        if (column.isNull())
            column = QRectF(px(practice_month_calendar::kPadding) + c * ((width() - 2 * px(practice_month_calendar::kPadding)) / 7), 0, (width() - 2 * px(practice_month_calendar::kPadding)) / 7, 0);
        const QRectF label(column.left(), px(practice_month_calendar::kPadding), column.width(), headerHeight());
        p.drawText(label, Qt::AlignCenter, m_symbols[c]);
    }

    const QFont numberFont = kit::font(kit::calloutSize, m_zoom);
    QFont todayFont = numberFont;
    todayFont.setBold(true);
    const QFont badgeFont = kit::font(kit::captionSize, m_zoom, QFont::DemiBold);
    const QFont yardsFont = kit::font(kit::captionSize, m_zoom, QFont::Medium);

    for (int i = 0; i < m_cells.size(); ++i) {
        const PracticeMonthCell& cell = m_cells[i];
        if (!cell.date)
            continue;
        const QRectF card = cellRect(i);
        const double stroke = cell.isSelected ? 1.5 : 0.5;
        // A pen draws half its width to either side of the path. Moving the path inward by half
        // the stroke, 0.75 for a selected card, keeps the border inside the card's rectangle.
        const QRectF outline = card.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        QPainterPath path;
        path.addRoundedRect(outline, px(6), px(6));
        p.fillPath(path, cell.isSelected ? practice_month_calendar::withAlpha(accent, 0.18) : kit::cardBackground(pal));
        p.setPen(QPen(cell.isSelected ? accent : kit::cardBorder(pal), stroke));
        p.drawPath(path);

        const QRectF inner = card.adjusted(px(practice_month_calendar::kCellPadding), px(practice_month_calendar::kCellPadding), -px(practice_month_calendar::kCellPadding), -px(practice_month_calendar::kCellPadding));
        p.setFont(cell.isToday ? todayFont : numberFont);
        p.setPen(cell.isToday ? accent : primary);
        // Taken from the font just set, which is bold for today, because the count badge below is
        // centred on this line's height.
        const QFontMetricsF numberMetrics(p.font());
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), numberMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(cell.dayNumber));

        if (!cell.countText.isEmpty()) {
            p.setFont(badgeFont);
            const QFontMetricsF badgeMetrics(badgeFont);
            // The badge grows with its text and is anchored at the right; a corner radius of half
            // its height makes the ends semicircles.
            const double w = badgeMetrics.horizontalAdvance(cell.countText) + 2 * px(5);
            const double h = badgeMetrics.height() + 2 * px(1);
            const QRectF capsule(inner.right() - w, inner.top() + (numberMetrics.height() - h) / 2, w, h);
            QPainterPath pill;
            pill.addRoundedRect(capsule, h / 2, h / 2);
            p.fillPath(pill, practice_month_calendar::withAlpha(accent, 0.20));
            p.setPen(primary);
            p.drawText(capsule, Qt::AlignCenter, cell.countText);
        }
        if (!cell.yardsText.isEmpty()) {
            p.setFont(yardsFont);
            p.setPen(secondary);
            const QFontMetricsF yardsMetrics(yardsFont);
            // Anchored to the bottom of the card, so the yards of a row line up whether or not a
            // day has a badge. Text too wide for the card ends in an ellipsis.
            const QRectF line(inner.left(), inner.bottom() - yardsMetrics.height(), inner.width(), yardsMetrics.height());
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                       yardsMetrics.elidedText(cell.yardsText, Qt::ElideRight, line.width()));
        }
    }
}

} // namespace qvl
