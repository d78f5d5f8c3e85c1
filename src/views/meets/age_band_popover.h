#pragma once

// The age band popover: a small popup with "Open (no age limit)", the
// system's bands and a custom lowest/highest range. It hands the chosen
// range to `onPick` and leaves closing to its host.

#include "views/meets/age_band_popover_model.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qvl {

class StepperControl;

class AgeBandPopover : public QFrame {
    Q_OBJECT
public:
    AgeBandPopover(
        AgeBandPopoverModel model, std::function<void(const AgeRange&)> onPick, double zoom, QWidget* parent = nullptr);

    AgeBandPopoverModel& model() { return m_model; }
    void refresh();
    // Shows the popup under `anchor`, its left edge on the anchor's.
    void showBelow(QWidget* anchor);

    QLabel* preview() const { return m_preview; }
    QPushButton* applyButton() const { return m_apply; }
    StepperControl* lowestStepper() const { return m_lowest; }
    StepperControl* highestStepper() const { return m_highest; }
    QCheckBox* lowestSwitch() const { return m_hasMin; }
    QCheckBox* highestSwitch() const { return m_hasMax; }

private:
    AgeBandPopoverModel m_model;
    std::function<void(const AgeRange&)> m_onPick;
    QCheckBox* m_hasMin;
    QCheckBox* m_hasMax;
    StepperControl* m_lowest;
    StepperControl* m_highest;
    QLabel* m_preview;
    QPushButton* m_apply;
};

} // namespace qvl
