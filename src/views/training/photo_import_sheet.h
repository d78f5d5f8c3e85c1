#pragma once

// "Import from a Photo": choose photos or scans of a practice sheet, or
// paste an image; the text read appears in an editor with the reader's note,
// tidied when the switch is on, with the yards counted below. "Use text"
// hands the text back; Cancel (Escape) hands back nothing. Window-modal.
// Lays out and binds `PhotoImportSheetModel`.

#include "views/training/photo_import_sheet_model.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qvl {

class PhotoImportSheet : public QDialog {
    Q_OBJECT
public:
    PhotoImportSheet(StorePresenter& presenter, TextRecognizerFactory recognizers,
                     std::function<void(const QString& text)> onUse, QWidget* parent = nullptr);

    PhotoImportSheetModel& model() { return m_model; }

    // Registers the sheet as the practice pages' photo import, reading with
    // Tesseract; the store's presenter shows its panels and alerts.
    static void install();
    QPushButton* useButton() const { return m_use; }
    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* readingLabel() const { return m_readingText; }

private:
    void refresh();

    PhotoImportSheetModel m_model;
    QCheckBox* m_tidy = nullptr;
    QLabel* m_error = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_yards = nullptr;
    QWidget* m_reading = nullptr;
    QLabel* m_readingText = nullptr;
    QPushButton* m_use = nullptr;
};

} // namespace qvl
