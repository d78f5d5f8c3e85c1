#pragma once

// The editor of one attendance session: the AM/PM badge, the totals, Mark
// All and Delete Session; the title, the linked workout and the athlete
// search; a table with one row per athlete (name, code badge, code picker,
// note and yards); and the yardage bar. The logic lives in
// `AttendanceDayEditorModel`; this widget lays it out and binds it.
//
// The rows' editors stay in place while the database changes under them and
// are updated with their signals blocked, so typing a note keeps the focus
// and the cursor; only the user's own edits write. The row's context menu
// sets a code or clears the mark; the Delete key clears it too.

#include "views/attendance/attendance_day_editor_model.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace qvl {

class CoalescedCall;
class SearchField;
class SelectAllOptionalIntField;

class AttendanceDayEditor : public QWidget {
    Q_OBJECT
public:
    AttendanceDayEditor(StoreFace& store, const QUuid& entryID, QWidget* parent = nullptr);
    ~AttendanceDayEditor() override;

    AttendanceDayEditorModel& model() { return m_model; }
    void setEntryID(const QUuid& entryID);
    // Asks before Delete Session; the application's confirmation alert
    // unless replaced (tests answer it themselves).
    void setConfirm(AttendanceDayEditorModel::Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- parts, for tests -----
    bool showsSession() const;
    QTableView* table() const { return m_table; }
    QLabel* totalsLabel() const { return m_totals; }
    QToolButton* markAllButton() const { return m_markAll; }
    QPushButton* deleteButton() const { return m_delete; }
    QLineEdit* titleField() const { return m_title; }
    QComboBox* workoutPicker() const { return m_workout; }
    SearchField* searchField() const { return m_search; }
    SelectAllOptionalIntField* bulkField() const { return m_bulk; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* workoutTotalButton() const { return m_workoutTotal; }
    QLabel* updatedLabel() const { return m_updated; }
    int rowCount() const { return int(m_rows.size()); }
    QLabel* badge(int row) const;
    QComboBox* codePicker(int row) const;
    QLineEdit* noteField(int row) const;
    SelectAllOptionalIntField* yardsField(int row) const;
    // The row's context menu as it would open (the caller owns it).
    QMenu* makeContextMenu(int row, QWidget* parent);
    void refreshNow();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets;

    QWidget* buildEditor();
    void refresh();
    void rebuildRows(const QList<AttendanceEditorRow>& rows);
    void updateRow(RowWidgets& widgets, const AttendanceEditorRow& row);
    void fillMarkAllMenu();
    void layoutColumns();
    void openContextMenu(const QPoint& pos);

    StoreFace& m_store;
    AttendanceDayEditorModel m_model;
    AttendanceDayEditorModel::Confirm m_confirm;
    CoalescedCall* m_refresh = nullptr;
    bool m_appeared = false;
    bool m_forceRebuild = false;
    double m_zoom = 1.0;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_slot = nullptr;
    QLabel* m_totals = nullptr;
    QToolButton* m_markAll = nullptr;
    QMenu* m_markAllMenu = nullptr;
    QPushButton* m_delete = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_workout = nullptr;
    SearchField* m_search = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_tableModel = nullptr;
    SelectAllOptionalIntField* m_bulk = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_workoutTotal = nullptr;
    QLabel* m_updated = nullptr;
    std::vector<std::unique_ptr<RowWidgets>> m_rows;
};

} // namespace qvl
