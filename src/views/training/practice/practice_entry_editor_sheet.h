#pragma once

// The sheet in which a coach writes or edits one practice of the calendar:
// title, day, session, team and group above the practice text with its live
// yard total and typing tools, the notes, the leave-time blocks and the
// generated sets beside it, and Copy text / Cancel / Save below. It binds
// `PracticeEntryEditorModel`; Cancel (Escape) closes without a question and
// without writing, Save (Return outside the text fields) stores and closes.

#include "views/training/practice/practice_entry_editor_model.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class FormCard;
class PracticeGroupPicker;
class PracticeSessionPicker;
class PracticeTeamPicker;

class PracticeEntryEditorSheet : public QDialog {
    Q_OBJECT
public:
    PracticeEntryEditorSheet(std::unique_ptr<PracticeEntryEditorModel> model, double zoom, QWidget* parent = nullptr);
    ~PracticeEntryEditorSheet() override;

    // Registers the sheet as the practice page's entry editor.
    static void install();

    PracticeEntryEditorModel& model() { return *m_model; }
    QLineEdit* titleField() const { return m_title; }
    QDateEdit* datePicker() const { return m_date; }
    PracticeTeamPicker* teamPicker() const { return m_team; }
    PracticeGroupPicker* groupPicker() const { return m_group; }
    QPlainTextEdit* bodyEditor() const { return m_body; }
    QLabel* liveTotalLabel() const { return m_total; }
    QLabel* liveTotalSourceLabel() const { return m_totalSource; }
    QPlainTextEdit* notesEditor() const { return m_notes; }
    QList<QPlainTextEdit*> leaveTimeEditors() const { return m_blockEditors; }
    FormCard* generatedSetsCard() const { return m_generated; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* copyButton() const { return m_copy; }
    QToolButton* importButton() const { return m_import; }
    QComboBox* setTypePicker() const { return m_setType; }

    // The typing tools, as their buttons run them.
    void appendToBody(const QString& text);
    void appendHeadingLine();
    void countBareYardage();
    // The set generation, as the insert row and the generated sets' rows
    // run it.
    void insertSet();
    void regenerateSegment(const QUuid& segmentID);
    void removeSegment(const QUuid& segmentID);

private:
    void buildHeader(QVBoxLayout* layout);
    QWidget* buildPracticePane();
    QWidget* buildSidePane();
    void rebuildLeaveTimes();
    void rebuildGeneratedSets();
    void rebuildGeneratedSetsLater();
    void refreshTotal();
    // Replaces the editor's text with the model's body as one edit of the
    // text field, so its own undo brings the old text back.
    void showBody(const QString& before);
    void importPhoto();

    std::unique_ptr<PracticeEntryEditorModel> m_model;
    double m_zoom;
    QLineEdit* m_title = nullptr;
    QDateEdit* m_date = nullptr;
    PracticeSessionPicker* m_session = nullptr;
    PracticeTeamPicker* m_team = nullptr;
    PracticeGroupPicker* m_group = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_totalSource = nullptr;
    QToolButton* m_import = nullptr;
    QComboBox* m_setType = nullptr;
    QComboBox* m_setFocus = nullptr;
    QSpinBox* m_setYards = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QWidget* m_blocks = nullptr;
    QVBoxLayout* m_blocksLayout = nullptr;
    QList<QPlainTextEdit*> m_blockEditors;
    FormCard* m_generated = nullptr;
    QVBoxLayout* m_generatedLayout = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_syncing = false;
};

} // namespace qvl
