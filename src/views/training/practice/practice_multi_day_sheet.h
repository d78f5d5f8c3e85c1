#pragma once

// The sheet that writes one practice onto every chosen weekday of a span:
// From and Through, the weekday buttons, the title, session, team, group,
// text with its yards and notes, the preview of the matching days and Add.
// It binds `PracticeMultiDayModel`.

#include "views/training/practice/practice_multi_day_model.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;

namespace qvl {

class PracticeGroupPicker;

class PracticeMultiDaySheet : public QDialog {
    Q_OBJECT
public:
    PracticeMultiDaySheet(std::unique_ptr<PracticeMultiDayModel> model, double zoom, QWidget* parent = nullptr);
    ~PracticeMultiDaySheet() override;

    // Registers the sheet as the practice page's add-to-several-days sheet.
    static void install();

    PracticeMultiDayModel& model() { return *m_model; }
    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* throughPicker() const { return m_through; }
    QLabel* previewLabel() const { return m_preview; }
    QLabel* yardsLabel() const { return m_yards; }
    QPushButton* addButton() const { return m_add; }

    void refresh();

private:
    std::unique_ptr<PracticeMultiDayModel> m_model;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_through = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_yards = nullptr;
    QPushButton* m_add = nullptr;
    PracticeGroupPicker* m_group = nullptr;
};

} // namespace qvl
