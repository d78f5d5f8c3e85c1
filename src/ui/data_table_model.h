#pragma once

// The rows of a data table whose rows each stand for one record (`Row::id`),
// under the titles of its columns. The page's selection is a set of IDs, not
// of rows, so records a filter hides stay selected; the model turns one into
// the other. Main thread only.

#include "ui/data_table.h"

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QSet>
#include <QUuid>

#include <vector>

namespace qvl {

template <typename Row>
class DataTableModel : public QAbstractTableModel {
public:
    DataTableModel(const std::vector<DataTableColumn>& columns, QObject* parent)
        : QAbstractTableModel(parent), m_columns(columns)
    {
    }

    const std::vector<Row>& rows() const { return m_rows; }
    // Replaces every row (a reset of the model).
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const Row& row = m_rows[size_t(index.row())];
        if (role == Qt::DisplayRole)
            return cellText(row, index.column());
        if (role == Qt::ToolTipRole)
            return cellToolTip(row, index.column());
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < int(m_columns.size()))
            return m_columns[size_t(section)].headerTitle();
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Every cell of the rows whose records are in `ids`.
    QItemSelection selectionOf(const QSet<QUuid>& ids) const
    {
        QItemSelection selection;
        const int lastColumn = columnCount() - 1;
        for (int r = 0; r < int(m_rows.size()); ++r) {
            if (ids.contains(m_rows[size_t(r)].id))
                selection.select(index(r, 0), index(r, lastColumn));
        }
        return selection;
    }

    // `before` with its shown records replaced by those of `selectedRows`:
    // records that no row shows keep their place in the selection.
    QSet<QUuid> selectionAfter(QSet<QUuid> before, const QModelIndexList& selectedRows) const
    {
        for (const Row& row : m_rows)
            before.remove(row.id);
        for (const QModelIndex& selected : selectedRows) {
            if (selected.row() >= 0 && selected.row() < int(m_rows.size()))
                before.insert(m_rows[size_t(selected.row())].id);
        }
        return before;
    }

    // What a context menu opened at `clicked` acts on: the whole selection
    // when the row is part of it, else that row alone; nothing off the rows.
    QSet<QUuid> menuTargets(const QModelIndex& clicked, const QSet<QUuid>& selection) const
    {
        if (!clicked.isValid() || clicked.row() >= int(m_rows.size()))
            return {};
        const QUuid id = m_rows[size_t(clicked.row())].id;
        return selection.contains(id) ? selection : QSet<QUuid>{id};
    }

protected:
    virtual QString cellText(const Row& row, int column) const = 0;
    virtual QVariant cellToolTip(const Row& row, int column) const
    {
        Q_UNUSED(row);
        Q_UNUSED(column);
        return {};
    }

private:
    std::vector<DataTableColumn> m_columns;
    std::vector<Row> m_rows;
};

} // namespace qvl
