/*
 * Declares a widget that owns its page model by value and keeps plain pointers to the controls it
 * shows. The accessors hand out the model and the controls themselves, so a caller works on live
 * state, not on a snapshot. Controls and result area start as null until they are made.
 */
#pragma once

// The "Predict Results" page: meet, teams and swims per team, the Predict
// button, and the predicted events as cards under the team totals.

#include "views/performance/predict_page_model.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace qvl {

class DataWindowStore;
class UIScale;
class WindowedMeetPicker;
struct PageEnvironment;

class PredictView : public QWidget {
    Q_OBJECT
public:
    explicit PredictView(const PageEnvironment& environment, QWidget* parent = nullptr);
    PredictView(StoreFace& store, PageNavigation& navigation, DataWindowStore* dataWindow, UIScale* scale,
                QWidget* parent = nullptr);

    PredictPageModel& model() { return m_model; }
    QComboBox* teamAPicker() const { return m_teamA; }
    QComboBox* teamBPicker() const { return m_teamB; }
    QSpinBox* perTeamStepper() const { return m_perTeam; }
    QPushButton* predictButton() const { return m_predict; }

private:
    void refreshControls();
    void showPrediction();

    PredictPageModel m_model;
    // Held by reference, so the navigation object has to outlive this view.
    PageNavigation& m_navigation;
    UIScale* m_scale;
    WindowedMeetPicker* m_meet = nullptr;
    QComboBox* m_teamA = nullptr;
    QComboBox* m_teamB = nullptr;
    QSpinBox* m_perTeam = nullptr;
    QPushButton* m_predict = nullptr;
    QWidget* m_result = nullptr;
    QVBoxLayout* m_resultLayout = nullptr;
    bool m_built = false;
    // Kept by value, so it stays comparable after the model's own events change.
    std::vector<PredictedEvent> m_lastShown;
};

} // namespace qvl
