#pragma once
// The template editor sheet: the list of built-in and own templates with
// Duplicate, New and delete; the built-in banner; the Name, Columns, Layout
// and Formats cards, disabled for a built-in; "Done". Every change of an
// own template is stored at once by the model; the widgets only lay out and
// bind it, writing on the user's own actions.

#include "views/entries/export/entries_csv_template_editor_model.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qvl {

class FormCard;

class EntriesCSVTemplateEditor : public QDialog {
    Q_OBJECT
public:
    EntriesCSVTemplateEditor(UserDefaults& defaults, double zoom, QWidget* parent = nullptr,
                             EntriesCSVTemplateEditorModel::Confirm confirm = {});

    EntriesCSVTemplateEditorModel& model() { return m_model; }
    // Shows the model's state again: `columns` rebuilds the column rows too.
    void refresh(bool columns = true);

    QListWidget* templateList() const { return m_list; }
    QListWidget* columnList() const { return m_columns; }
    QWidget* banner() const { return m_banner; }
    QWidget* form() const { return m_form; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* newButton() const { return m_new; }
    QToolButton* addColumnButton() const { return m_addColumn; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* removeColumnButton() const { return m_removeColumn; }
    QComboBox* picker(const QString& name) const;

private:
    void build();
    QWidget* buildListPane();
    QWidget* buildDetailPane();
    FormCard* buildLayoutCard(QWidget* parent);
    FormCard* buildFormatsCard(QWidget* parent);
    void rebuildColumnRows();
    template <typename E>
    QComboBox* enumPicker(const QString& label, double width, E EntriesCSVTemplate::*field, QWidget* parent,
                          QLayout* row);
    QCheckBox* toggle(const QString& label, bool EntriesCSVTemplate::*field, QWidget* parent);

    EntriesCSVTemplateEditorModel m_model;
    double m_zoom;
    QListWidget* m_list = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_form = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    FormCard* m_columnsCard = nullptr;
    QListWidget* m_columns = nullptr;
    QToolButton* m_addColumn = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_removeColumn = nullptr;
    QLineEdit* m_noTime = nullptr;
    std::vector<std::function<void()>> m_showSettings;
    std::vector<QUuid> m_shownColumnIDs;
};

} // namespace qvl
