// The columns of the athletes table: their order, shown columns and stored
// widths applied, and the shown ones fitted to the table's width.

#include "views/roster/athletes_view.h"

#include "views/roster/athletes_table.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>
#include <cmath>

namespace qvl {

void AthletesView::applyColumns()
{
    m_applyingColumns = true;
    const QList<AthleteColumn> columns = athleteColumns(m_zoom, m_model.customFieldNames());
    if (columns.size() != m_tableModel->columns().size()) {
        m_tableModel->setColumns(columns);
    } else {
        // Titles of custom columns follow the preferences.
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).header != m_tableModel->columns().at(i).header) {
                m_tableModel->setColumns(columns);
                break;
            }
        }
    }
    QHeaderView* header = m_table->horizontalHeader();
    const QStringList order = m_model.orderedColumnKeys();
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = m_tableModel->columnOf(order.at(visual));
        if (logical < 0)
            continue;
        const int from = header->visualIndex(logical);
        if (from != visual)
            header->moveSection(from, visual);
    }
    for (int logical = 0; logical < columns.size(); ++logical) {
        const AthleteColumn& column = columns.at(logical);
        header->setSectionHidden(logical, !m_model.isColumnShown(column.key));
        const std::optional<double> stored = m_model.columnState().width(column.key);
        const double width = std::max(stored ? *stored * m_zoom : column.idealWidth, column.minWidth);
        header->resizeSection(logical, int(std::lround(width)));
    }
    m_applyingColumns = false;
    fitColumns();
}

// The columns shown give up width together, each down to its least and in
// proportion to what it has above it, so that they fit the table's width
// rather than make it scroll sideways; when even their least widths do not
// fit, they keep their widths and the table scrolls. Nothing is stored: a
// wider table gives each column its width back. `kept` (a column just
// dragged) keeps the width it was given.
void AthletesView::fitColumns(int kept)
{
    if (m_applyingColumns || !m_table || !m_tableModel)
        return;
    QHeaderView* header = m_table->horizontalHeader();
    const QList<AthleteColumn>& columns = m_tableModel->columns();
    QList<int> logicals;
    QList<int> chosen;
    QList<int> least;
    int total = 0;
    int slack = 0;
    for (int logical = 0; logical < std::min(int(columns.size()), header->count()); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const AthleteColumn& column = columns.at(logical);
        const std::optional<double> stored = m_model.columnState().width(column.key);
        const int width = logical == kept ? header->sectionSize(logical)
                                          : int(std::lround(std::max(stored ? *stored * m_zoom : column.idealWidth,
                                                                     column.minWidth)));
        const int floor = logical == kept ? width : std::min(width, int(std::ceil(column.minWidth)));
        logicals << logical;
        chosen << width;
        least << floor;
        total += width;
        slack += width - floor;
    }
    const int over = total - m_table->viewport()->width();
    QList<int> widths = chosen;
    if (over > 0 && over <= slack) {
        // Shares of `over` by slack, the rounding carried along so that the
        // columns end exactly at the table's side.
        qint64 slackSoFar = 0;
        int takenSoFar = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            slackSoFar += chosen[i] - least[i];
            const int taken = int((qint64(over) * slackSoFar + slack - 1) / slack);
            widths[i] -= taken - takenSoFar;
            takenSoFar = taken;
        }
    }
    m_applyingColumns = true;
    for (qsizetype i = 0; i < logicals.size(); ++i) {
        if (header->sectionSize(logicals[i]) != widths[i])
            header->resizeSection(logicals[i], widths[i]);
    }
    m_applyingColumns = false;
}

bool AthletesView::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_table
        && watched == m_table->viewport())
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

} // namespace qvl
