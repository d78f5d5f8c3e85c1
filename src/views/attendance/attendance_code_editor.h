#pragma once

// The small window-modal dialog in which one attendance code is added or
// edited: token, description, points and flags with their captions, Hide or
// Unhide and Delete for an existing code, Cancel (Escape) and Save (Return,
// only while Save is enabled). The logic lives in
// `AttendanceCodeEditorModel`; this dialog lays it out and binds it.

#include "views/attendance/attendance_code_editor_model.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvl {

class AttendanceCodeEditor : public QDialog {
    Q_OBJECT
public:
    AttendanceCodeEditor(AttendanceCodeEditorModel model, QWidget* parent = nullptr);

    AttendanceCodeEditorModel& model() { return m_model; }
    // Asks before Delete; the application's confirmation alert unless
    // replaced (tests answer it themselves).
    void setConfirm(AttendanceCodeEditorModel::Confirm confirm) { m_confirm = std::move(confirm); }

    // ----- parts, for tests -----
    QLineEdit* tokenField() const { return m_token; }
    QLineEdit* labelField() const { return m_label; }
    QLineEdit* pointsField() const { return m_points; }
    QCheckBox* absenceToggle() const { return m_absence; }
    QCheckBox* tardyToggle() const { return m_tardy; }
    QLabel* renameCaption() const { return m_rename; }
    QLabel* duplicateCaption() const { return m_duplicate; }
    QLabel* pointsCaption() const { return m_pointsCaption; }
    QPushButton* hideButton() const { return m_hide; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* saveButton() const { return m_save; }

private:
    void refresh();

    AttendanceCodeEditorModel m_model;
    AttendanceCodeEditorModel::Confirm m_confirm;
    QLineEdit* m_token = nullptr;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_points = nullptr;
    QCheckBox* m_absence = nullptr;
    QCheckBox* m_tardy = nullptr;
    QLabel* m_rename = nullptr;
    QLabel* m_duplicate = nullptr;
    QLabel* m_pointsCaption = nullptr;
    QPushButton* m_hide = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    int m_captionWidth = 0;
};

} // namespace qvl
