#pragma once

// The window-modal dialog in which the attendance codes are managed: the
// codes in their "Active Codes" and "Hidden Codes" sections, the action bar,
// the two attendance preferences and "Done". Its context menu edits, hides
// or deletes; Delete and Backspace delete the selection and Return edits a
// single one. The logic lives in `AttendanceCodesSheetModel`; this dialog
// lays it out, binds it and opens the code editor.

#include "views/attendance/attendance_codes_sheet_model.h"
#include "views/attendance/attendance_code_editor_model.h"

#include <QDialog>

class QCheckBox;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace qvl {

class AttendanceCodeEditor;
class CoalescedCall;

class AttendanceCodesSheet : public QDialog {
    Q_OBJECT
public:
    explicit AttendanceCodesSheet(StoreFace& store, QWidget* parent = nullptr);
    ~AttendanceCodesSheet() override;

    AttendanceCodesSheetModel& model() { return m_model; }
    // Replaces the confirmation alerts of the sheet and its editors, and
    // shows the editors without waiting for them (tests).
    void setConfirm(AttendanceCodesSheetModel::Confirm confirm);
    void setModalEditors(bool modal) { m_modalEditors = modal; }

    // ----- parts, for tests -----
    QTreeView* list() const { return m_list; }
    QPushButton* barButton(const QString& objectName) const;
    QCheckBox* markAllPresentToggle() const { return m_markAll; }
    QToolButton* sessionSegment(AttendanceSession slot) const;
    AttendanceCodeEditor* openEditor() const { return m_editor; }
    // The context menu for the given codes, as it would open (caller owns).
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    void selectCodes(const QSet<QUuid>& ids);
    void refreshNow();

private:
    void refresh();
    void syncSelectionFromList();
    void showEditor();
    QSet<QUuid> targetsAt(const QPoint& pos) const;

    StoreFace& m_store;
    AttendanceCodesSheetModel m_model;
    AttendanceCodeEditorModel::Confirm m_confirm;
    CoalescedCall* m_refresh = nullptr;
    bool m_modalEditors = true;
    bool m_syncing = false;
    double m_zoom = 1.0;
    QTreeView* m_list = nullptr;
    QStandardItemModel* m_items = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_hide = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_reset = nullptr;
    QCheckBox* m_markAll = nullptr;
    QToolButton* m_am = nullptr;
    QToolButton* m_pm = nullptr;
    AttendanceCodeEditor* m_editor = nullptr;
};

} // namespace qvl
