#pragma once
// The sheet that shows one meet's entries in the order the Japanese online
// entry system asks for them, with the team, the time format and the
// Shift_JIS switch, the preview, and "Print Sheet" and "Save CSV…". It stays
// open after saving and printing.

#include "ui/export_sheet_frame.h"
#include "views/entries/export/japan_entry_sheet_export_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace qvl {

class FormCard;

class JapanEntrySheetExport : public ExportSheetFrame {
    Q_OBJECT
public:
    JapanEntrySheetExport(StoreFace& store, UserDefaults& defaults, const QUuid& meetID,
                          const std::optional<QUuid>& teamID, double zoom, QWidget* parent = nullptr);

    JapanEntrySheetExportModel& model() { return m_model; }
    void refresh();

    QComboBox* teamPicker() const { return m_team; }
    QComboBox* timePicker() const { return m_time; }
    QCheckBox* shiftJISBox() const { return m_shiftJIS; }
    QWidget* warning() const { return m_warning; }
    QListWidget* preview() const { return m_preview; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* saveButton() const { return m_save; }

private:
    void build();

    StoreFace& m_store;
    JapanEntrySheetExportModel m_model;
    double m_zoom;
    QWidget* m_content = nullptr;
    FormCard* m_card = nullptr;
    QComboBox* m_team = nullptr;
    QComboBox* m_time = nullptr;
    QCheckBox* m_shiftJIS = nullptr;
    QWidget* m_warning = nullptr;
    QListWidget* m_preview = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace qvl
