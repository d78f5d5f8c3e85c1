#pragma once

// The Course Conversion page: a scrolling column of two cards, "Convert a
// time" (the time, the courses, stroke, distance and gender, then the
// result line) and "Factor table in use" (the note and the published factor
// table). Everything shown comes from ConversionPageModel; the widget lays
// it out and binds it. Main thread only.

#include "ui/table_page_frame.h"
#include "views/tools/conversion_page_model.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;

namespace qvl {

class FormCard;
class PageScrollArea;
class TimeField;

class ConversionView : public TablePageFrame {
    Q_OBJECT
public:
    explicit ConversionView(StoreFace& store, QWidget* parent = nullptr);

    ConversionPageModel& model() { return m_model; }

    // ----- parts, for tests -----
    TimeField* timeField() const { return m_time; }
    QComboBox* fromPicker() const { return m_from; }
    QComboBox* toPicker() const { return m_to; }
    QComboBox* strokePicker() const { return m_stroke; }
    QComboBox* distancePicker() const { return m_distance; }
    QComboBox* genderPicker() const { return m_gender; }
    QLabel* resultLabel() const { return m_result; }
    QTableWidget* factorTable() const { return m_factors; }
    FormCard* convertCard() const { return m_convertCard; }

protected:
    QWidget* buildBody() override;
    void refreshPage() override;

private:
    ConversionPageModel m_model;
    PageScrollArea* m_scroll = nullptr;
    FormCard* m_convertCard = nullptr;
    TimeField* m_time = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QComboBox* m_stroke = nullptr;
    QComboBox* m_distance = nullptr;
    QComboBox* m_gender = nullptr;
    QLabel* m_result = nullptr;
    QTableWidget* m_factors = nullptr;
};

} // namespace qvl
