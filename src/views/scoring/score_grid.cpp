/*
 * Shows the score lines as a read-only table and paints each team cell as two texts in two
 * colours, which the standard delegate cannot do. setLines() passes the data to the model and then
 * sets the column widths. The widths are worked out again at every resize, since the spare room
 * depends on the viewport, and the band colour is renewed whenever the palette changes.
 */
#include "views/scoring/score_grid.h"

#include "ui/kit_style.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace qvl {

namespace {

// Draws a team cell as its points and, 4 points further on, the running
// total in parentheses in the secondary text colour, both at the trailing
// edge.
class TeamCellDelegate : public QStyledItemDelegate {
public:
    TeamCellDelegate(double zoom, QObject* parent) : QStyledItemDelegate(parent), m_zoom(zoom) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Columns before the teams hold a single text, so the standard painting does for them.
        if (index.column() < ScoreGridModel::firstTeamColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        // initStyleOption() has filled in the display text, points and running total together.
        // Clearing it lets the style draw only the cell's background, or that text would show
        // beneath the two drawn below.
        panel.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

        const QString points = index.data(ScoreGridModel::pointsRole).toString();
        const QString running = index.data(ScoreGridModel::runningRole).toString();
        const QFontMetrics metrics(option.font);
        // The margin Qt's common style puts beside item text, so team cells line up with cells
        // painted the standard way.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        QRect area = option.rect.adjusted(margin, 0, -margin, 0);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(kit::secondaryText(option.palette));
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, running);
        // The running total is drawn first because its width decides where the points end. With
        // the right edge at 200, a total 40 pixels wide and a gap of 4, the points end at 156.
        area.setRight(area.right() - metrics.horizontalAdvance(running) - kit::zoomedPixels(4, m_zoom));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, points);
        painter->restore();
    }

private:
    double m_zoom;
};

} // namespace

ScoreGrid::ScoreGrid(double zoom, QWidget* parent) : QTableView(parent), m_zoom(zoom)
{
    setObjectName(QStringLiteral("scoreGrid"));
    setModel(&m_model);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    setItemDelegate(new TeamCellDelegate(zoom, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With the bar always present, it cannot come or go with the number of rows and change the
    // viewport width that applyWidths() shares out.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    const int margin = kit::zoomedPixels(8, zoom);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(margin, margin, margin, margin);

    setFont(kit::font(kit::calloutSize, zoom));
    // Measured from font(), so the font must be set first.
    const int rowHeight = QFontMetrics(font()).height() + kit::zoomedPixels(6, zoom);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setFont(kit::font(kit::captionSize, zoom, QFont::DemiBold));
    // Lets applyWidths() set narrow columns that the style's own minimum would otherwise widen.
    header->setMinimumSectionSize(1);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::ButtonText, kit::secondaryText(headerPalette));
    headerPalette.setColor(QPalette::WindowText, kit::secondaryText(headerPalette));
    header->setPalette(headerPalette);
    applyBand();
}

void ScoreGrid::setLines(std::vector<EventScoreLine> lines, std::vector<QUuid> teamIDs, const TeamDatabase& database,
                         const DatabaseIndex& index)
{
    m_model.setLines(std::move(lines), std::move(teamIDs), database, index);
    // Must follow the model's reset: the number of columns and the longest texts come from the new
    // lines.
    applyWidths();
}

void ScoreGrid::applyWidths()
{
    QHeaderView* header = horizontalHeader();
    const int columns = m_model.columnCount();
    QList<int> widths;
    int total = 0;
    // Starts from the set widths, not the current ones, so columns widened earlier shrink back
    // when the grid narrows.
    for (int column = 0; column < columns; ++column) {
        widths << kit::zoomedPixels(m_model.columnWidth(column), m_zoom);
        total += widths.back();
    }
    // The room beyond the set widths goes to the event's name, then to the
    // winner's, each up to its longest text, so that neither is cut while
    // the grid has room for it.
    int spare = viewport()->width() - total;
    // With 100 pixels spare, an event column wanting 70 more and a winner column wanting 50 more,
    // the event gets 70 and the winner 30. If the set widths already overfill the viewport, spare
    // is negative, nothing is added and the grid scrolls sideways.
    for (int column = 0; column < std::min(columns, 2) && spare > 0; ++column) {
        // Zero when the text already fits, so a column never drops below its set width.
        const int wanted = std::max(0, sizeHintForColumn(column) - widths[column]);
        const int given = std::min(spare, wanted);
        widths[column] += given;
        spare -= given;
    }
    for (int column = 0; column < columns; ++column)
        header->resizeSection(column, widths[column]);
}

void ScoreGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    applyWidths();
}

void ScoreGrid::applyBand()
{
    QColor band = kit::accent(palette());
    band.setAlphaF(0.06f);
    m_model.setBandColor(band);
}

void ScoreGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The band is derived from the palette's accent and stored in the model, so it would keep the
    // old colour without this. applyBand() changes no palette and so cannot set off this event
    // again.
    if (event->type() == QEvent::PaletteChange)
        applyBand();
}

} // namespace qvl
