#pragma once
// The sheet that writes one meet's entries as a spreadsheet file through a
// template: the meet card with the template, team and nation code, the
// summary line, the preview and the buttons. It lays out and binds its
// model; the template editor opens over it.

#include "ui/export_sheet_frame.h"
#include "views/entries/export/entries_csv_export_sheet_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qvl {

class EntriesCSVExportSheet : public ExportSheetFrame {
    Q_OBJECT
public:
    EntriesCSVExportSheet(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                          const std::optional<QUuid>& teamID, double zoom, QWidget* parent = nullptr);

    EntriesCSVExportSheetModel& model() { return m_model; }
    // The editor shown over the sheet, once "Templates…" was pressed.
    QDialog* openTemplateEditor();
    void refresh();

    QComboBox* templatePicker() const { return m_template; }
    QComboBox* teamPicker() const { return m_team; }
    QLineEdit* nationField() const { return m_nation; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* notesLabel() const { return m_notes; }
    QWidget* nationRow() const { return m_nationRow; }
    QPlainTextEdit* preview() const { return m_preview; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void build();

    StoreFace& m_store;
    UserDefaults& m_defaults;
    EntriesCSVExportSheetModel m_model;
    double m_zoom;
    QWidget* m_card = nullptr;
    QComboBox* m_template = nullptr;
    QComboBox* m_team = nullptr;
    QLabel* m_notes = nullptr;
    QWidget* m_nationRow = nullptr;
    QLineEdit* m_nation = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_previewBlock = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QPushButton* m_templates = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_export = nullptr;
};

} // namespace qvl
