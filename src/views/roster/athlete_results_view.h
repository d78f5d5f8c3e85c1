#pragma once

// One athlete's swims as a table: the data window line with "Show all"
// (unless the window is all time), the rows newest first with the best-time
// star, a context menu and the Delete key to delete the chosen swims, and a
// bar with the delete button and the counts. The rows are recomputed when
// the database or the data window changes. Main thread only.

#include "views/roster/athlete_results_model.h"

#include <QAbstractTableModel>
#include <QWidget>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace qvl {

class DataWindowShowingLine;

class AthleteResultsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { date, meet, event, round, time, place, points, splits, columnTotal };

    explicit AthleteResultsTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(std::vector<AthleteResultRow> rows);
    const std::vector<AthleteResultRow>& rows() const { return m_rows; }
    void setStar(const QIcon& star) { m_star = star; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<AthleteResultRow> m_rows;
    QIcon m_star;
};

class AthleteResultsView : public QWidget {
    Q_OBJECT
public:
    AthleteResultsView(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID, double zoom,
                       QWidget* parent = nullptr);

    AthleteResultsModel& model() { return m_model; }
    void refresh();

    // The context menu for the rows it was opened on.
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);

    // ----- parts, for tests -----
    DataWindowShowingLine* windowLine() const { return m_line; }
    QCheckBox* showAllBox() const { return m_showAll; }
    QTableView* table() const { return m_table; }
    AthleteResultsTableModel* tableModel() const { return m_tableModel; }
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* summaryLabel() const { return m_summary; }

private:
    void takeSelection();
    void showSelection();
    void refreshBar();

    AthleteResultsModel m_model;
    double m_zoom;
    bool m_showingSelection = false;
    DataWindowShowingLine* m_line;
    QCheckBox* m_showAll;
    QTableView* m_table;
    AthleteResultsTableModel* m_tableModel;
    QPushButton* m_delete;
    QLabel* m_summary;
};

} // namespace qvl
