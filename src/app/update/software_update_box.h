#pragma once

#include "ui/form_card.h"
#include "update/update_sheet_model.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qvl {

// The "Software Update" card of the Settings & About page: it lays out and
// binds a SoftwareUpdateBoxModel and refreshes on every change the update
// controller announces.
class SoftwareUpdateBox : public FormCard {
    Q_OBJECT
public:
    explicit SoftwareUpdateBox(AppUpdateController& updater, QWidget* parent = nullptr);

    SoftwareUpdateBoxModel& model() const { return *m_model; }

    // ----- parts, for tests -----
    QLabel* versionLabel() const { return m_version; }
    QLabel* lastCheckedLabel() const { return m_lastChecked; }
    QCheckBox* autoSwitch() const { return m_switch; }
    QPushButton* checkButton() const { return m_check; }
    QLabel* explanationLabel() const { return m_explanation; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void updateColors();

    SoftwareUpdateBoxModel* m_model;
    QLabel* m_versionIcon = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_lastChecked = nullptr;
    QCheckBox* m_switch = nullptr;
    QPushButton* m_check = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_explanation = nullptr;
};

} // namespace qvl
