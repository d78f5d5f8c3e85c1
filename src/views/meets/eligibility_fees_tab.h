#pragma once

// The "Eligibility & Fees" tab: the cards "Entry limits", "Qualifying times &
// best-time selection" and "Meet host fees". Every control writes its field
// at once, without an undo step, and follows the database as it changes.

#include "views/meets/eligibility_fees_model.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QLabel;

namespace qvl {

class FeeField;
class MeetEditorModel;
class OptionalDatePicker;
class SelectAllDoubleField;
class StepperControl;

class EligibilityFeesTab : public QWidget {
    Q_OBJECT
public:
    EligibilityFeesTab(MeetEditorModel& editor, double zoom, QWidget* parent = nullptr);

    void refresh();

    StepperControl* limitStepper(EligibilityFeesModel::Limit limit) const { return m_limits.at(limit); }
    QCheckBox* ruleSwitch(EligibilityFeesModel::Rule rule) const { return m_rules.at(rule); }
    FeeField* feeField(EligibilityFeesModel::Fee fee) const { return m_fees.at(fee); }
    QCheckBox* customSwitch() const { return m_custom; }
    QWidget* customRow() const { return m_customRow; }
    OptionalDatePicker* timesSincePicker() const { return m_since; }
    SelectAllDoubleField* fudgeField() const { return m_fudge; }

private:
    QWidget* feeCell(EligibilityFeesModel::Fee fee, double zoom, QWidget* parent);

    EligibilityFeesModel m_model;
    std::map<EligibilityFeesModel::Limit, StepperControl*> m_limits;
    std::map<EligibilityFeesModel::Rule, QCheckBox*> m_rules;
    std::map<EligibilityFeesModel::Fee, FeeField*> m_fees;
    OptionalDatePicker* m_since = nullptr;
    SelectAllDoubleField* m_fudge = nullptr;
    QCheckBox* m_custom = nullptr;
    QWidget* m_customRow = nullptr;
};

} // namespace qvl
