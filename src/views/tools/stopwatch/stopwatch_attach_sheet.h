/*
 * Declares the dialog that owns both the attach model and the widgets showing it. The widgets'
 * handlers write to the model, and `refresh` copies the model back into them.
 */
#pragma once

// "Attach swim to results": the window-modal sheet that binds
// `StopwatchAttachModel` (meet, event fields, team filter and athlete).

#include "views/tools/stopwatch/stopwatch_attach_model.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace qvl {

class AthletePicker;

class StopwatchAttachSheet : public QDialog {
    Q_OBJECT
public:
    StopwatchAttachSheet(StoreFace& store, const QUuid& swimID, double zoom, QWidget* parent = nullptr);
    ~StopwatchAttachSheet() override;

    StopwatchAttachModel& model() { return m_model; }
    QComboBox* meetPicker() const { return m_meet; }
    QComboBox* strokePicker() const { return m_stroke; }
    QComboBox* coursePicker() const { return m_course; }
    QPushButton* attachButton() const { return m_attach; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    // Held by value, so it dies before the base class deletes the remaining child widgets; the
    // destructor therefore removes them first.
    StopwatchAttachModel m_model;
    // The widget pointers do not own anything: the sheet is the parent and deletes them.
    QLabel* m_summary = nullptr;
    QComboBox* m_meet = nullptr;
    QComboBox* m_stroke = nullptr;
    QComboBox* m_distance = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_round = nullptr;
    QComboBox* m_team = nullptr;
    QLabel* m_athleteText = nullptr;
    AthletePicker* m_athletes = nullptr;
    QPushButton* m_attach = nullptr;
};

} // namespace qvl
