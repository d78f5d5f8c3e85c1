#pragma once

// The frame of a page that browses records in one data table: whatever
// the page puts above it, the table (rows selected several at a time, the
// column layout the user arranges, kept under a key of the page), and a
// footer that starts with "Delete selected".
//
// The page builds its parts in order, top to bottom. Its selection is its
// own (a set of IDs that may hold records no row shows); it hands the table
// the rows to select, which never echo back as the user's choice, and hears
// of every selection the user makes. Delete and Backspace in the table, and
// the footer's button, delete the selection. The page is refreshed once
// after any burst of changes of the store. Main thread only.

#include "ui/coalesced_call.h"
#include "ui/data_table.h"

#include <QWidget>

#include <vector>

class QAbstractItemModel;
class QHBoxLayout;
class QItemSelection;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace qvl {

class StoreFace;
class UserDefaults;

class DataTableBrowser : public QWidget {
    Q_OBJECT
public:
    // Shows the page's state again now.
    virtual void refresh() = 0;

    // ----- parts, for tests -----
    QTableView* table() const { return m_table; }
    QPushButton* deleteButton() const { return m_delete; }
    DataTableColumnLayout* columnLayout() const { return m_columns; }

protected:
    explicit DataTableBrowser(const QString& name, QWidget* parent);

    QVBoxLayout* pageLayout() const { return m_layout; }
    // A divider, then the table named `name` over `model` (which it takes),
    // its layout of `columns` kept under `key`.
    void addTable(const QString& name, QAbstractItemModel* model, std::vector<DataTableColumn> columns,
                  const QString& key, UserDefaults& defaults, int minimumSectionSize);
    // A divider, then the footer's row, holding "Delete selected" so far.
    QHBoxLayout* addFooter();
    void refreshOnChangesOf(StoreFace& store);

    // Selects `selection` in the table without telling the page.
    void showSelection(const QItemSelection& selection);

    // The user changed the table's selection.
    virtual void tableSelectionChanged() = 0;
    virtual void deleteSelection() = 0;
    // The menu for a click at `clicked` (invalid below the rows), shown and
    // then deleted by the frame.
    virtual QMenu* contextMenuAt(const QModelIndex& clicked) = 0;

private:
    void showContextMenu(const QPoint& pos);

    QVBoxLayout* m_layout;
    QTableView* m_table = nullptr;
    DataTableColumnLayout* m_columns = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_syncingSelection = false;
    CoalescedCall m_refreshLater{this, [this] { refresh(); }};
};

} // namespace qvl
