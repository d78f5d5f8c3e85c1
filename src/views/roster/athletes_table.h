#pragma once

// The Athletes table: the Qt model over the page's rows (one logical column
// per column of the catalog, Athlete first), and the view, in which a right
// press leaves the selection as it is (the row menu decides what it acts on)
// and which remembers whether the last click or key extended the selection.

#include "views/roster/athletes_row.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace qvl {

class AthletesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QList<AthleteColumn>& columns);
    const QList<AthleteColumn>& columns() const { return m_columns; }
    // Logical index of a column key, -1 when unknown.
    int columnOf(const QString& key) const;
    void setRows(QList<AthleteRow> rows);
    const QList<AthleteRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The role that says the row is an inactive athlete.
    static constexpr int inactiveRole = Qt::UserRole + 1;

private:
    QList<AthleteColumn> m_columns;
    QList<AthleteRow> m_rows;
};

class AthletesCellDelegate;

class AthletesTableView : public QTableView {
    Q_OBJECT
public:
    explicit AthletesTableView(QWidget* parent = nullptr);
    // Sets the model and the delegate that dims inactive athletes and draws
    // their tag.
    void setTableModel(AthletesTableModel* model);
    void setZoom(double zoom);
    // True when the last click or selecting key was held with Ctrl or Shift:
    // such a change adds to or takes from the selection, a plain one
    // replaces it.
    bool lastChangeExtends() const { return m_extends; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AthletesCellDelegate* m_delegate = nullptr;
    double m_zoom = 1.0;
    bool m_extends = false;
};

} // namespace qvl
