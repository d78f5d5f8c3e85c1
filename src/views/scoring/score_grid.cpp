#include "views/scoring/score_grid.h"

#include "ui/kit_style.h"

#include <QEvent>
#include <QHeaderView>

namespace qvl {

ScoreGrid::ScoreGrid(double zoom, QWidget* parent) : QTableView(parent), m_zoom(zoom)
{
    setObjectName(QStringLiteral("scoreGrid"));
    setModel(&m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    const int margin = kit::zoomedPixels(8, zoom);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(margin, margin, margin, margin);

    setFont(kit::font(kit::calloutSize, zoom));
    const int rowHeight = QFontMetrics(font()).height() + kit::zoomedPixels(6, zoom);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setFont(kit::font(kit::captionSize, zoom, QFont::DemiBold));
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
    applyWidths();
}

void ScoreGrid::applyWidths()
{
    for (int column = 0; column < m_model.columnCount(); ++column)
        horizontalHeader()->resizeSection(column, kit::zoomedPixels(m_model.columnWidth(column), m_zoom));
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
    if (event->type() == QEvent::PaletteChange)
        applyBand();
}

} // namespace qvl
