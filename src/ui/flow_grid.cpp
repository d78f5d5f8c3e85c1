/*
 * Looks up cells in a keyboard flow grid and makes stable ids for numbered rows. The lookups scan
 * the rows in order and keep no index or cache, so a grid's vectors may be changed freely between
 * calls. A lookup that finds nothing yields an empty optional, not a default cell.
 */
#include "ui/flow_grid.h"

#include <QHashFunctions>

namespace qvl {

size_t qHash(const FlowFocus& focus, size_t seed)
{
    return qHashMulti(seed, focus.row, focus.column);
}

namespace {

const FlowRow* findRow(const std::vector<FlowRow>& rows, const QUuid& id)
{
    for (const FlowRow& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

} // namespace

std::optional<FlowCellKind> FlowGrid::cellKind(const FlowFocus& at) const
{
    const FlowRow* row = findRow(rows, at.row);
    if (!row)
        return std::nullopt;
    for (const FlowCell& cell : row->cells) {
        if (cell.column == at.column)
            return cell.kind;
    }
    return std::nullopt;
}

std::optional<FlowFocus> FlowGrid::firstCell() const
{
    for (const FlowRow& row : rows) {
        if (!row.cells.empty())
            return FlowFocus{row.id, row.cells.front().column};
    }
    return std::nullopt;
}

std::optional<FlowFocus> FlowGrid::lastCell() const
{
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!it->cells.empty())
            return FlowFocus{it->id, it->cells.back().column};
    }
    return std::nullopt;
}

std::optional<FlowFocus> FlowGrid::nearestCell(const QUuid& rowID, qint64 column) const
{
    const FlowRow* row = findRow(rows, rowID);
    if (!row || row->cells.empty())
        return std::nullopt;
    for (const FlowCell& cell : row->cells) {
        if (cell.column == column)
            return FlowFocus{rowID, column};
    }
    // Walking from the right relies on the cells standing in ascending column order: with columns
    // 1, 4 and 9, a request for 6 stops at 4. A request for 0 finds nothing smaller and falls
    // through to the front cell, 1.
    for (auto it = row->cells.rbegin(); it != row->cells.rend(); ++it) {
        if (it->column < column)
            return FlowFocus{rowID, it->column};
    }
    return FlowFocus{rowID, row->cells.front().column};
}

QUuid flowRowID(qint64 index)
{
    // Index 255 ends in 0000000000FF; -5 is clamped and so shares the id of index 0.
    const quint64 value = index < 0 ? 0 : static_cast<quint64>(index);
    if (value > 0xFFFFFFFFFFFFull)
        return QUuid::createUuid();
    const QString text = QStringLiteral("F10F0000-0000-0000-0000-%1")
                             .arg(QString::number(value, 16).toUpper(), 12, QLatin1Char('0'));
    const QUuid id(text);
    return id.isNull() ? QUuid::createUuid() : id;
}

} // namespace qvl
