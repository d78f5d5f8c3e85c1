// The columns of the athletes table: their order, shown columns and stored
// widths applied, and the shown ones fitted to the table's width.

#include "views/roster/athletes_view.h"

#include "ui/kit_style.h"
#include "views/roster/athletes_row.h"
#include "views/roster/athletes_table.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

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
// proportion to what it has above it (the Athlete column, as wide as its
// longest name asks, only once the others are at their least), so that they
// fit the table's width rather than make it scroll sideways; when even their
// least widths do not fit, the last ones are left out. Nothing is stored: a
// wider table gives each column its width back. `kept` (a column just
// dragged) keeps the width it was given.
void AthletesView::fitColumns(int kept)
{
    if (m_applyingColumns || !m_table || !m_tableModel)
        return;
    QHeaderView* header = m_table->horizontalHeader();
    const QList<AthleteColumn>& columns = m_tableModel->columns();
    // Columns left out for want of room last time are tried again: the
    // table may be wider now.
    m_applyingColumns = true;
    for (const int logical : std::as_const(m_foldedColumns)) {
        if (logical < header->count())
            header->setSectionHidden(logical, false);
    }
    m_foldedColumns.clear();
    m_applyingColumns = false;
    QList<int> logicals;
    QList<int> chosen;
    QList<int> least;
    int total = 0;
    int slack = 0;
    // The names are what a coach reads: the Athlete column asks for its
    // longest name, keeps a common name's width (180 points, at most half
    // the table) before columns are left out, so that one very long name
    // does not push the others away, and gives up the rest only once the
    // other columns are down to their widest values.
    const int nameLogical = m_tableModel->columnOf(kAthleteNameColumn);
    int nameWanted = 0;
    if (nameLogical >= 0) {
        const QFontMetrics metrics(m_table->font());
        int widest = 0;
        for (int row = 0; row < m_tableModel->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(
                                          m_tableModel->data(m_tableModel->index(row, nameLogical), Qt::DisplayRole).toString()));
        // The cell's margins on either side of the text.
        nameWanted = widest + 2 * m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table)
            + kit::zoomedPixels(8, m_zoom);
    }
    for (int logical = 0; logical < std::min(int(columns.size()), header->count()); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const AthleteColumn& column = columns.at(logical);
        const std::optional<double> stored = m_model.columnState().width(column.key);
        int width = logical == kept ? header->sectionSize(logical)
                                    : int(std::lround(std::max(stored ? *stored * m_zoom : column.idealWidth,
                                                               column.minWidth)));
        // A short column (a date, a code) gives way no further than its
        // widest value: shortened, a date says nothing. The Athlete column
        // may shorten the longest names.
        int floor = std::min(width, int(std::ceil(column.minWidth)));
        if (logical == kept) {
            floor = width;
        } else if (logical == nameLogical) {
            width = std::max(width, nameWanted);
            floor = std::max(floor, std::min({nameWanted, m_table->viewport()->width() / 2,
                                              kit::zoomedPixels(180, m_zoom)}));
        } else {
            floor = std::min(width, std::max(floor, widestText(logical)));
        }
        logicals << logical;
        chosen << width;
        least << floor;
        total += width;
        slack += width - floor;
    }
    // Even at their least the columns are wider than the table (an athlete
    // open beside it in a small window): the last ones in the header's order
    // are left out until the rest fit, rather than make the table scroll
    // sideways. The Athlete column always stays. Nothing is stored.
    int leastTotal = 0;
    for (const int width : least)
        leastTotal += width;
    while (leastTotal > m_table->viewport()->width() && logicals.size() > 1) {
        qsizetype last = -1;
        for (qsizetype i = 0; i < logicals.size(); ++i) {
            if (logicals[i] != nameLogical && logicals[i] != kept
                && (last < 0 || header->visualIndex(logicals[i]) > header->visualIndex(logicals[last])))
                last = i;
        }
        if (last < 0)
            break;
        m_foldedColumns.insert(logicals[last]);
        leastTotal -= least[last];
        total -= chosen[last];
        slack -= chosen[last] - least[last];
        logicals.removeAt(last);
        chosen.removeAt(last);
        least.removeAt(last);
    }
    if (!m_foldedColumns.isEmpty()) {
        m_applyingColumns = true;
        for (const int logical : std::as_const(m_foldedColumns))
            header->setSectionHidden(logical, true);
        m_applyingColumns = false;
    }
    const qsizetype nameAt = logicals.indexOf(nameLogical);
    const int over = total - m_table->viewport()->width();
    QList<int> widths = chosen;
    if (over > 0 && over <= slack) {
        // Shares of each part go by slack, the rounding carried along so
        // that the columns end exactly at the table's side.
        const int nameSlack = nameAt >= 0 ? chosen[nameAt] - least[nameAt] : 0;
        const int otherSlack = slack - nameSlack;
        const int fromOthers = std::min(over, otherSlack);
        if (fromOthers > 0) {
            qint64 slackSoFar = 0;
            int takenSoFar = 0;
            for (qsizetype i = 0; i < widths.size(); ++i) {
                if (i == nameAt)
                    continue;
                slackSoFar += chosen[i] - least[i];
                const int taken = int((qint64(fromOthers) * slackSoFar + otherSlack - 1) / otherSlack);
                widths[i] -= taken - takenSoFar;
                takenSoFar = taken;
            }
        }
        if (nameAt >= 0)
            widths[nameAt] -= over - fromOthers;
    }
    m_applyingColumns = true;
    for (qsizetype i = 0; i < logicals.size(); ++i) {
        if (header->sectionSize(logicals[i]) != widths[i])
            header->resizeSection(logicals[i], widths[i]);
    }
    m_applyingColumns = false;
}

int AthletesView::widestText(int logical) const
{
    const QFontMetrics cells(m_table->font());
    const QFontMetrics titles(m_table->horizontalHeader()->font());
    int widest = titles.horizontalAdvance(m_tableModel->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
    for (int row = 0; row < m_tableModel->rowCount(); ++row)
        widest = std::max(widest,
                          cells.horizontalAdvance(m_tableModel->data(m_tableModel->index(row, logical), Qt::DisplayRole).toString()));
    // The cell's margins on either side of the text.
    return widest + kit::zoomedPixels(12, m_zoom);
}

bool AthletesView::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_table
        && watched == m_table->viewport())
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

} // namespace qvl
