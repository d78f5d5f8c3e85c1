/*
 * Declares a page that owns its model and keeps pointers to the controls it must read or update
 * later. refresh() carries the model's state into the controls and finishes with rebuildResult(),
 * which replaces the result card.
 */
#pragma once

// The "Race Pace Calculator" page: the question, the race's inputs and the
// result card of the question, binding `RacePaceModel`.

#include "views/tools/race_pace/race_pace_model.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QVBoxLayout;

namespace qvl {

class FormCard;
class TimeField;
struct PageEnvironment;

class RacePaceCalculatorView : public QWidget {
    Q_OBJECT
public:
    explicit RacePaceCalculatorView(const PageEnvironment& environment, QWidget* parent = nullptr);
    explicit RacePaceCalculatorView(double zoom, QWidget* parent = nullptr);
    ~RacePaceCalculatorView() override;

    RacePaceModel& model() { return m_model; }

private:
    void refresh();
    void rebuildResult();
    QWidget* tileRow(const QList<RacePaceTile>& tiles, QWidget* parent) const;

    RacePaceModel m_model;
    // Kept after construction because every rebuilt result card is scaled with it.
    double m_zoom;
    QButtonGroup* m_modes = nullptr;
    QComboBox* m_distance = nullptr;
    QComboBox* m_course = nullptr;
    QWidget* m_splitEvery = nullptr;
    QComboBox* m_splitLength = nullptr;
    QWidget* m_goalRow = nullptr;
    QWidget* m_splitRow = nullptr;
    QWidget* m_requiredRow = nullptr;
    TimeField* m_goal = nullptr;
    TimeField* m_split = nullptr;
    // A second field for the same goal as m_goal, shown in the required pace mode; both write to
    // one model value.
    TimeField* m_requiredGoal = nullptr;
    TimeField* m_per100 = nullptr;
    QComboBox* m_strategy = nullptr;
    QWidget* m_percentBox = nullptr;
    QDoubleSpinBox* m_percent = nullptr;
    QLabel* m_percentLabel = nullptr;
    // Holds the current result card and is emptied on each rebuild, so no pointer to the card
    // should be kept.
    QVBoxLayout* m_resultHost = nullptr;
};

} // namespace qvl
