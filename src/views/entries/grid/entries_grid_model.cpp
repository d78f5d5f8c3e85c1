/*
 * Answers a table view's questions from the rows, events and meet handed over in setContent.
 * Display text goes from data() through look(), which first separates the footer from the body and
 * then the name, totals and event columns. The lookups rowAt, cellAt and eventAt answer null
 * outside their range, and their callers test for that instead of checking bounds again. Wording,
 * colours and counts come from helper functions outside the class, so the model itself only
 * decides which helper applies to an index.
 */
#include "views/entries/grid/entries_grid_model.h"

namespace qvl {

EntriesGridModel::EntriesGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes attached views drop their indexes and ask for the sizes again, so all members
// have to change between its begin and end. Events and each row's cells must be in the same order,
// because eventAt and cellAt both look up column - 1. Pointers obtained earlier from rowAt, cellAt
// or eventAt must not be used after this call.
void EntriesGridModel::setContent(std::vector<EntriesGridRowData> rows, std::vector<MeetEvent> events,
                                  const Meet& meet, const Preferences& preferences, QHash<QUuid, QString> teamCodes)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_events = std::move(events);
    m_meet = meet;
    m_preferences = preferences;
    m_teamCodes = std::move(teamCodes);
    endResetModel();
}

QString EntriesGridModel::teamCode(const EntriesGridRowData& row) const
{
    return row.athlete.teamID ? m_teamCodes.value(*row.athlete.teamID) : QString();
}

int EntriesGridModel::rowCount(const QModelIndex& parent) const
{
    // The extra row is the footer, which exists even without athletes. A valid parent gets 0
    // because a table's cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size()) + 1;
}

int EntriesGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_events.size()) + 2;
}

// With three events, column 0 is the name, 1 to 3 are events and 4 is the totals. The range isn't
// checked: column 9 would also count as an event, and the bounds tests in cellAt and eventAt catch
// it.
EntriesGridModel::ColumnKind EntriesGridModel::part(int column) const
{
    if (column == 0)
        return ColumnKind::name;
    if (column == totalsColumn())
        return ColumnKind::totals;
    return ColumnKind::event;
}

const EntriesGridRowData* EntriesGridModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size())
        return nullptr;
    return &m_rows[size_t(index.row())];
}

const EntriesGridCell* EntriesGridModel::cellAt(const QModelIndex& index) const
{
    const EntriesGridRowData* row = rowAt(index);
    if (!row || part(index.column()) != ColumnKind::event)
        return nullptr;
    const size_t column = size_t(index.column() - 1);
    return column < row->cells.size() ? &row->cells[column] : nullptr;
}

const MeetEvent* EntriesGridModel::eventAt(int column) const
{
    if (column < 1 || size_t(column - 1) >= m_events.size())
        return nullptr;
    return &m_events[size_t(column - 1)];
}

GridCellLook EntriesGridModel::look(const QModelIndex& index) const
{
    GridCellLook look;
    if (!index.isValid())
        return look;
    const ColumnKind p = part(index.column());
    // The footer comes before the row lookup because rowAt answers null for it.
    if (isFooter(index.row())) {
        look.semibold = true;
        if (p == ColumnKind::name) {
            look.text = QStringLiteral("Entries");
        } else if (p == ColumnKind::totals) {
            look.text = QString::number(totalsFooter(m_rows));
        } else if (const MeetEvent* event = eventAt(index.column())) {
            // The helper takes a zero-based event position, so column 1 asks for event 0.
            const EventFooter footer = eventFooter(m_rows, index.column() - 1, *event);
            look.text = footer.text;
            look.textColor = footer.overLimit ? GridColor::red : GridColor::primary;
        }
        return look;
    }
    const EntriesGridRowData* row = rowAt(index);
    if (!row)
        return look;
    if (p == ColumnKind::name) {
        look.text = row->athlete.displayName();
        look.textColor = row->athlete.isInactive ? GridColor::secondary : GridColor::primary;
        look.background = nameTint(row->limit);
        return look;
    }
    if (p == ColumnKind::totals)
        return countsLook(*row);
    if (const EntriesGridCell* cell = cellAt(index))
        return cellLook(*cell, row->limit);
    return look;
}

QVariant EntriesGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return look(index).text;
    if (role == Qt::ToolTipRole) {
        // Footer cells leave here without a tooltip; name cells have a row but no event cell, so
        // they fall through to the empty result.
        const EntriesGridRowData* row = rowAt(index);
        if (!row)
            return {};
        if (part(index.column()) == ColumnKind::totals)
            return countsHelp(row->limit);
        if (const EntriesGridCell* cell = cellAt(index))
            return cellHelp(*cell, row->athlete);
    }
    return {};
}

QVariant EntriesGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const ColumnKind p = part(section);
    if (role == Qt::DisplayRole) {
        if (p == ColumnKind::name)
            return athleteHeaderText(qint64(m_rows.size()));
        if (p == ColumnKind::totals)
            return QStringLiteral("Total\n") + totalsLimitText(m_meet);
        if (const MeetEvent* event = eventAt(section))
            return eventHeaderFirstLine(*event) + u'\n' + eventHeaderSecondLine(*event);
    }
    if (role == Qt::ToolTipRole && p == ColumnKind::event) {
        if (const MeetEvent* event = eventAt(section))
            return eventHeaderHelp(*event, m_preferences);
    }
    if (role == Qt::TextAlignmentRole)
        return p == ColumnKind::name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    return {};
}

} // namespace qvl
