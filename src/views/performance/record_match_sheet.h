#pragma once

// The record match sheet's window: a window-modal dialog over the records
// page with the meet picker and "Search", the matches as checkable rows, the
// count, "Close" and "Update checked records" (the default button, enabled
// while a row is ticked), and while a search runs its progress with Cancel.
// It binds a `RecordMatchSheetModel` and searches once when made.

#include "views/performance/record_match_sheet_model.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace qvl {

class RecordMatchSheet : public QDialog {
    Q_OBJECT
public:
    RecordMatchSheet(StoreFace& store, const QUuid& setID, QWidget* parent = nullptr);

    RecordMatchSheetModel& model() { return m_model; }
    QComboBox* meetPicker() const { return m_meet; }
    QPushButton* searchButton() const { return m_search; }
    QTableView* list() const { return m_list; }
    QStandardItemModel* items() const { return m_items; }
    QLabel* footer() const { return m_footer; }
    QPushButton* updateButton() const { return m_update; }
    QWidget* searchingLine() const { return m_searching; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void bindItems();
    void showMatches();
    void showChecked();
    void showSearch();

    RecordMatchSheetModel m_model;
    QComboBox* m_meet;
    QPushButton* m_search;
    QTableView* m_list;
    QStandardItemModel* m_items;
    QLabel* m_footer;
    QPushButton* m_update;
    QWidget* m_searching;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    bool m_filling = false;
};

} // namespace qvl
