#pragma once
// The "Browse" mode of the Results page: every swim of the meet in one table
// with a search field ("Name or event") and the count of rows shown, a
// context menu of batch edits, "Delete selected" and the Delete key. The
// table has no sorting (its order is fixed); its columns can be moved,
// resized and hidden, and that layout is kept in the user defaults under
// "results.browse.columns". Double-click and Return do nothing here.
//
// The selection is a set of swim IDs: swims the search hides stay selected,
// are counted and are deleted with the rest. A new meet clears the
// selection and the search. Main thread only.

#include "views/results/results_browser_model.h"
#include "views/results/swim_batch_actions.h"

#include <QAbstractTableModel>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace qvl {

class DatabaseStore;
class SearchField;
class UserDefaults;

class ResultsBrowserTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<ResultsBrowserRow> rows);
    const std::vector<ResultsBrowserRow>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ResultsBrowserRow> m_rows;
};

class ResultsBrowser : public QWidget {
    Q_OBJECT
public:
    ResultsBrowser(DatabaseStore& store, const QUuid& meetID, QWidget* parent = nullptr,
                   UserDefaults* defaults = nullptr, SwimBatchActions::Confirm confirm = {});

    ResultsBrowserModel& model() { return m_model; }
    void setMeetID(const QUuid& meetID);
    void setSearch(const QString& text);
    // Replaces the selection (as clicking rows does).
    void setSelection(const QSet<QUuid>& ids);
    void deleteSelection();
    // The context menu for the IDs a click handed over.
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);

    void refresh();

    // ----- parts, for tests -----
    QTableView* table() const { return m_table; }
    ResultsBrowserTableModel* tableModel() const { return m_tableModel; }
    SearchField* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    QLabel* selectedLabel() const { return m_selected; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    bool event(QEvent* event) override;

private:
    void scheduleRefresh();
    void selectVisibleRows();
    void tableSelectionChanged();
    void applyDefaultLayout();
    bool restoreLayout();
    void saveLayout();
    void enforceMinimum(int logical, int newSize);
    void fitRowHeight();
    void showHeaderMenu(const QPoint& pos);
    void showContextMenu(const QPoint& pos);
    double zoom() const;

    DatabaseStore& m_store;
    UserDefaults& m_defaults;
    ResultsBrowserModel m_model;
    SwimBatchActions m_actions;
    bool m_refreshPending = false;
    bool m_syncingSelection = false;
    bool m_layingOut = false;

    SearchField* m_search;
    QLabel* m_count;
    QTableView* m_table;
    ResultsBrowserTableModel* m_tableModel;
    QPushButton* m_delete;
    QLabel* m_selected;
};

} // namespace qvl
