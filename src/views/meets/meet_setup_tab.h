/*
 * Declares the form's widget, which owns its `MeetSetupModel` and keeps pointers to the controls
 * that `refresh` must reach again. The controls are created in the constructor and belong to Qt's
 * parent tree, so the class deletes none of them. The editor is held by reference through the
 * model and must outlive the tab.
 */
#pragma once

// The Setup tab: three cards ("Meet", "Location", "Host & sanction") whose
// controls write their field at once, without an undo step, and follow the
// database as it changes.

#include "views/meets/meet_setup_model.h"

#include <QWidget>

class QComboBox;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace qvl {

class MeetEditorModel;
class OptionalDatePicker;
class SelectAllDoubleField;
class StepperControl;

class MeetSetupTab : public QWidget {
    Q_OBJECT
public:
    MeetSetupTab(MeetEditorModel& editor, double zoom, QWidget* parent = nullptr);

    // Puts the stored values into the controls; it can be called at any time after construction.
    void refresh();

    // The accessors hand out controls that stay owned by the tab; callers must not delete them.
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* stateField() const { return m_state; }
    QComboBox* courseBox() const { return m_course; }
    QComboBox* meetTypeBox() const { return m_meetType; }
    QComboBox* lscBox() const { return m_lsc; }
    StepperControl* lanesStepper() const { return m_lanes; }
    StepperControl* altitudeStepper() const { return m_altitude; }
    SelectAllDoubleField* poolFactorField() const { return m_factor; }

private:
    QLineEdit* addText(QWidget* parent, const QString& placeholder, QString Meet::*field);

    MeetSetupModel m_model;
    // The rows `m_meetType` was last filled with, in the same order. They turn a chosen row into
    // its code and show whether a refill is needed.
    std::vector<MeetSetupModel::Choice> m_meetTypes;
    // Each line edit with the field it shows, added by `addText` and walked by `refresh`.
    std::vector<std::pair<QLineEdit*, QString Meet::*>> m_texts;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_state = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    OptionalDatePicker* m_ageUp = nullptr;
    OptionalDatePicker* m_deadline = nullptr;
    QComboBox* m_course = nullptr;
    QComboBox* m_meetType = nullptr;
    StepperControl* m_lanes = nullptr;
    StepperControl* m_altitude = nullptr;
    SelectAllDoubleField* m_factor = nullptr;
    QComboBox* m_lsc = nullptr;
    QCheckBox* m_masters = nullptr;
    QPlainTextEdit* m_remarks = nullptr;
};

} // namespace qvl
