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

#include "ui/data_table_model.h"
#include "views/common/data_table_browser.h"
#include "views/results/results_browser_model.h"
#include "views/results/swim_batch_actions.h"

class QLabel;

namespace qvl {

class SearchField;

class ResultsBrowserTableModel : public DataTableModel<ResultsBrowserRow> {
    Q_OBJECT
public:
    explicit ResultsBrowserTableModel(QObject* parent = nullptr);
    // Resets the model only when the rows changed.
    void setRows(std::vector<ResultsBrowserRow> rows);

protected:
    QString cellText(const ResultsBrowserRow& row, int column) const override;
};

class ResultsBrowser : public DataTableBrowser {
    Q_OBJECT
public:
    ResultsBrowser(StoreFace& store, const QUuid& meetID, QWidget* parent = nullptr,
                   UserDefaults* defaults = nullptr, SwimBatchActions::Confirm confirm = {});

    ResultsBrowserModel& model() { return m_model; }
    void setMeetID(const QUuid& meetID);
    void setSearch(const QString& text);
    // Replaces the selection (as clicking rows does).
    void setSelection(const QSet<QUuid>& ids);
    void deleteSelection() override;
    // The context menu for the IDs a click handed over.
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);

    void refresh() override;

    // ----- parts, for tests -----
    ResultsBrowserTableModel* tableModel() const { return m_tableModel; }
    SearchField* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    QLabel* selectedLabel() const { return m_selected; }

protected:
    void tableSelectionChanged() override;
    QMenu* contextMenuAt(const QModelIndex& clicked) override;

private:
    void selectVisibleRows();

    StoreFace& m_store;
    UserDefaults& m_defaults;
    ResultsBrowserModel m_model;
    SwimBatchActions m_actions;

    SearchField* m_search;
    QLabel* m_count;
    ResultsBrowserTableModel* m_tableModel;
    QLabel* m_selected;
};

} // namespace qvl
