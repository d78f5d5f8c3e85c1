#pragma once
// The entries grid as a table model over rows built beforehand: column 0 is
// the athlete's name, then one column per event, then the totals; the last
// row is the footer ("Entries", the per-event counts, the sum of the
// individual counts). The model only reads the rows it is given, so that
// painting never rebuilds them.

#include "views/entries/grid/entries_grid_rows.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

namespace qvl {

class EntriesGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class ColumnKind { name, event, totals };

    explicit EntriesGridModel(QObject* parent = nullptr);

    void setContent(std::vector<EntriesGridRowData> rows, std::vector<MeetEvent> events, const Meet& meet,
                    const Preferences& preferences, QHash<QUuid, QString> teamCodes = {});
    // The code of the row athlete's team; "" when the team is unknown.
    QString teamCode(const EntriesGridRowData& row) const;
    const std::vector<EntriesGridRowData>& rows() const { return m_rows; }
    const std::vector<MeetEvent>& events() const { return m_events; }
    const Meet& meet() const { return m_meet; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    ColumnKind part(int column) const;
    bool isFooter(int row) const { return row == int(m_rows.size()); }
    int totalsColumn() const { return int(m_events.size()) + 1; }
    // The look of a body or footer cell.
    GridCellLook look(const QModelIndex& index) const;
    // The row and event cell behind an index; null for the name, totals and
    // footer.
    const EntriesGridRowData* rowAt(const QModelIndex& index) const;
    const EntriesGridCell* cellAt(const QModelIndex& index) const;
    const MeetEvent* eventAt(int column) const;

private:
    std::vector<EntriesGridRowData> m_rows;
    std::vector<MeetEvent> m_events;
    Meet m_meet;
    Preferences m_preferences;
    QHash<QUuid, QString> m_teamCodes;
};

} // namespace qvl
