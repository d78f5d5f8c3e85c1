#pragma once

// The practice generator sheet: the request form on the left, the review of
// the generated practice (set by set, each with Regenerate) on the right,
// and the calendar fields with Cancel and "Save to calendar" below. It binds
// `PracticeGenerateModel`; Cancel (Escape) discards everything, Save is
// disabled until a practice has been generated.

#include "views/training/practice/practice_generate_model.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace qvl {

class PracticeGroupPicker;

class PracticeGenerateSheet : public QDialog {
    Q_OBJECT
public:
    PracticeGenerateSheet(std::unique_ptr<PracticeGenerateModel> model, double zoom, QWidget* parent = nullptr);
    ~PracticeGenerateSheet() override;

    // Registers the sheet as the practice page's generator.
    static void install();

    PracticeGenerateModel& model() { return *m_model; }
    QPushButton* generateButton() const { return m_generate; }
    QPushButton* saveButton() const { return m_save; }
    QLineEdit* titleField() const { return m_title; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* facilityLabel() const { return m_facility; }
    QLabel* offsetLabel() const { return m_offset; }

    void generate();
    void regenerate(const QUuid& segmentID);

private:
    QWidget* buildForm();
    QWidget* buildFooter();
    void refreshReview();
    void refreshForm();

    std::unique_ptr<PracticeGenerateModel> m_model;
    double m_zoom;
    QLabel* m_offset = nullptr;
    QLabel* m_facility = nullptr;
    QWidget* m_poolSteppers = nullptr;
    QPushButton* m_generate = nullptr;
    QStackedWidget* m_review = nullptr;
    QWidget* m_reviewContent = nullptr;
    QVBoxLayout* m_reviewLayout = nullptr;
    QLabel* m_total = nullptr;
    QLineEdit* m_title = nullptr;
    PracticeGroupPicker* m_group = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace qvl
