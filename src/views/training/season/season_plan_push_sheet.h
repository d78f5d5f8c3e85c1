#pragma once

// The sheet that writes a saved season plan onto the practice calendar: a
// window-modal dialog 520 points wide over the planner page. Return pushes,
// Escape cancels.

#include "views/training/season/season_plan_push_model.h"

#include <QDialog>

#include <map>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class PracticeTeamPicker;

class SeasonPlanPushSheet : public QDialog {
    Q_OBJECT
public:
    SeasonPlanPushSheet(StoreFace& store, const QUuid& planID, double zoom, QWidget* parent = nullptr);

    SeasonPlanPushModel& model() { return m_model; }
    PracticeTeamPicker* teamPicker() const { return m_team; }
    QComboBox* groupPicker(TrainingGroup group) const;
    QLabel* warningLabel() const { return m_warning; }
    QPushButton* pushButton() const { return m_push; }
    void refresh();

private:
    SeasonPlanPushModel m_model;
    double m_zoom;
    PracticeTeamPicker* m_team = nullptr;
    std::map<TrainingGroup, QComboBox*> m_groups;
    QLabel* m_warning = nullptr;
    QPushButton* m_push = nullptr;
};

} // namespace qvl
