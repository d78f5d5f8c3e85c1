/*
 * The view owns its model by value, while the widget pointers refer to objects owned through Qt's
 * parent tree. Everything shown is derived from the model by refresh().
 */
#pragma once

// The "Course Converter" page: one time converted by the database's set and
// by the standard factors (or adjusted for altitude), and pasted batches,
// binding `CourseConverterModel`.

#include "views/tools/converter/course_converter_model.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace qvl {

class FormCard;
class TimeField;
struct PageEnvironment;

class CourseConverterToolView : public QWidget {
    Q_OBJECT
public:
    explicit CourseConverterToolView(const PageEnvironment& environment, QWidget* parent = nullptr);
    CourseConverterToolView(StoreFace& store, double zoom, QWidget* parent = nullptr);
    ~CourseConverterToolView() override;

    // The reference is valid only as long as the view; changes made through it reach the page
    // through changed().
    CourseConverterModel& model() { return m_model; }
    QPlainTextEdit* batchEditor() const { return m_batch; }

private:
    void refresh();
    // Called by refresh() as its last step.
    void rebuildResult();

    CourseConverterModel m_model;
    // Kept because result cards are built again long after construction.
    double m_zoom;
    FormCard* m_convertCard = nullptr;
    QButtonGroup* m_methods = nullptr;
    TimeField* m_time = nullptr;
    QComboBox* m_stroke = nullptr;
    QComboBox* m_distance = nullptr;
    QComboBox* m_gender = nullptr;
    QButtonGroup* m_from = nullptr;
    QButtonGroup* m_to = nullptr;
    QWidget* m_altitudeNote = nullptr;
    // Layout of the result host; it holds one card, or nothing while there is no time.
    QVBoxLayout* m_resultHost = nullptr;
    QPlainTextEdit* m_batch = nullptr;
    QPushButton* m_convertList = nullptr;
    QPushButton* m_copyResults = nullptr;
    QTableWidget* m_batchTable = nullptr;
};

} // namespace qvl
