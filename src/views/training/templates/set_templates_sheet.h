#pragma once

// "My Set Templates": the coach's own main sets listed by name beside the
// editor of the selected one, with New, From library, Duplicate and Delete
// under the list and Done (which only closes: every change is stored as it
// is made). It binds `SetTemplatesSheetModel` and `SetTemplateEditorModel`.

#include "views/training/templates/set_template_editor_model.h"
#include "views/training/templates/set_templates_sheet_model.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class CoalescedCall;
class EmptyState;
class SelectAllIntField;

// The editor of one template: the set, its lines, extras and notes, focus,
// zones and equipment, and the preview. Every control writes at once.
class SetTemplateEditor : public QWidget {
    Q_OBJECT
public:
    SetTemplateEditor(StoreFace& store, const QUuid& id, double zoom, QWidget* parent = nullptr);
    ~SetTemplateEditor() override;

    SetTemplateEditorModel& model() { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* asWrittenLabel() const { return m_asWritten; }
    QLabel* previewLabel() const { return m_preview; }
    void refresh();

private:
    void rebuildLines();

    SetTemplateEditorModel m_model;
    double m_zoom;
    QLineEdit* m_name = nullptr;
    QSpinBox* m_rounds = nullptr;
    SelectAllIntField* m_min = nullptr;
    SelectAllIntField* m_max = nullptr;
    QLabel* m_asWritten = nullptr;
    QGridLayout* m_lines = nullptr;
    qsizetype m_lineCount = -1;
    QPlainTextEdit* m_extras = nullptr;
    QLineEdit* m_notes = nullptr;
    QList<QPair<QCheckBox*, QString>> m_focusBoxes;
    QList<QPair<QCheckBox*, QString>> m_zoneBoxes;
    QList<QPair<QCheckBox*, QString>> m_equipmentBoxes;
    QLabel* m_preview = nullptr;
    std::unique_ptr<CoalescedCall> m_refreshLater;
};

class SetTemplatesSheet : public QDialog {
    Q_OBJECT
public:
    SetTemplatesSheet(StoreFace& store, double zoom, QWidget* parent = nullptr);
    ~SetTemplatesSheet() override;

    // Registers the sheet as the practice page's set templates sheet.
    static void install();

    SetTemplatesSheetModel& model() { return m_model; }
    QListWidget* list() const { return m_list; }
    QToolButton* duplicateButton() const { return m_duplicate; }
    QToolButton* deleteButton() const { return m_delete; }
    SetTemplateEditor* editor() const { return m_editor; }
    EmptyState* placeholder() const { return m_placeholder; }
    void refresh();

private:
    void listSelectionChanged();
    void fillContextMenu(class QMenu& menu, const QSet<QUuid>& ids);

    SetTemplatesSheetModel m_model;
    double m_zoom;
    QListWidget* m_list = nullptr;
    QToolButton* m_duplicate = nullptr;
    QToolButton* m_delete = nullptr;
    QStackedWidget* m_detail = nullptr;
    EmptyState* m_placeholder = nullptr;
    QPointer<SetTemplateEditor> m_editor;
    bool m_applying = false;
    std::unique_ptr<CoalescedCall> m_refreshLater;
};

} // namespace qvl
