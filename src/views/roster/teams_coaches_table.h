#pragma once

// The "Coaches" card's content: an editable table of the team's coaches
// (First, Last, Title, Phone, Cell, Email, Head, Certifications) tall enough
// for every row, and the "Add Coach" and "Remove Coach" buttons. An empty
// cell shows what it holds in the placeholder colour, and the columns share
// the width so that every title stays whole while there is room. Cells write
// at every keystroke; the certification cell keeps what is being typed and
// shows the stored, normalised line once editing ends. Binds a
// CoachesModel. Main thread only.

#include "views/roster/teams_coaches_model.h"

#include <QAbstractTableModel>
#include <QWidget>

class QPushButton;
class QTableView;

namespace qvl {

// The table's rows: the team's coaches as the store holds them now.
class CoachesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { first, last, title, phone, cell, email, head, certifications };
    static constexpr int columns = 8;
    // What an empty text cell shows in the placeholder colour: the field's
    // name, or for the certifications the form they are typed in.
    static constexpr int placeholderRole = Qt::UserRole + 1;

    explicit CoachesTableModel(CoachesModel& coaches, QObject* parent = nullptr);

    // Rows follow the store: the same coaches are updated in place (an open
    // editor stays), other coaches make the rows anew.
    void refresh();
    QUuid coachID(int row) const { return m_ids.value(row); }
    int rowOf(const QUuid& id) const { return int(m_ids.indexOf(id)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    CoachesModel& m_coaches;
    QList<QUuid> m_ids;
};

class CoachesSection : public QWidget {
    Q_OBJECT
public:
    CoachesSection(StoreFace& store, const QUuid& teamID, double zoom, QWidget* parent = nullptr);

    CoachesModel& model() { return m_model; }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // ----- parts, for tests -----
    QTableView* table() const { return m_table; }
    CoachesTableModel* tableModel() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

private:
    void selectionChanged();
    void showContextMenu(const QPoint& position);
    void fitColumns();

    CoachesModel m_model;
    double m_zoom;
    CoachesTableModel* m_rows;
    QTableView* m_table;
    QPushButton* m_add;
    QPushButton* m_remove;
    bool m_refreshing = false;
};

} // namespace qvl
