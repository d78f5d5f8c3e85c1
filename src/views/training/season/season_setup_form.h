/*
 * Declares the widget that edits one season plan, which it reaches only by ID through the model it
 * holds by value. The accessors hand out the built controls and sections, while `refresh` brings
 * the stored values back into view after the store has changed. The form itself keeps no copy of
 * the plan, just its zoom, the level last drawn and pointers to its widgets.
 */
#pragma once

// The Setup tab: seven cards in one scrolling column. The Season card's
// controls write through `SeasonSetupFormModel`; the other six cards hold
// the sections of season_setup_sections.h, bound to the same model.

#include "views/training/season/season_setup_form_model.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QLabel;

namespace qvl {

class DaysOffSection;
class EquipmentBlackoutsSection;
class FormCard;
class PhaseBoundsSection;
class PoolGroupsSection;
class PracticeTeamPicker;
class SeasonMeetsSection;
class TwoADaySection;
class PracticeWeekdayToggles;

class SeasonSetupForm : public QWidget {
    Q_OBJECT
public:
    // The model keeps `store` as a reference, so the store must outlive the form.
    SeasonSetupForm(StoreFace& store, const QUuid& planID, double zoom, QWidget* parent = nullptr);

    SeasonSetupFormModel& model() { return m_model; }
    // Shows the stored values again; a focused field keeps its text while
    // it equals the stored one.
    void refresh();

    const std::vector<FormCard*>& cards() const { return m_cards; }
    QLineEdit* nameField() const { return m_name; }
    PracticeTeamPicker* teamPicker() const { return m_team; }
    QDateEdit* startPicker() const { return m_start; }
    QDateEdit* endPicker() const { return m_end; }
    QComboBox* levelPicker() const { return m_level; }
    QLineEdit* peakField() const { return m_peak; }
    QPushButton* levelDefaultButton() const { return m_levelDefault; }
    PracticeWeekdayToggles* dayToggles() const { return m_days; }
    QSpinBox* practiceStepper() const { return m_practice; }
    QSpinBox* instructionStepper() const { return m_instruction; }
    SeasonMeetsSection* meetsSection() const { return m_meets; }
    TwoADaySection* twoADaySection() const { return m_twoADays; }
    DaysOffSection* daysOffSection() const { return m_daysOff; }
    EquipmentBlackoutsSection* equipmentSection() const { return m_equipment; }
    PhaseBoundsSection* phaseBoundsSection() const { return m_phaseBounds; }
    PoolGroupsSection* poolSection() const { return m_pool; }

private:
    void buildSeasonCard(FormCard* card);

    // Members go before the QWidget base deletes the child widgets still attached, so a section
    // must not reach the model from its destructor.
    SeasonSetupFormModel m_model;
    double m_zoom;
    // Goes with the `drawnLevel` argument of `useLevelDefault`, which stores the default of the
    // level drawn, not of the level stored at that moment.
    TrainingLevel m_drawnLevel = TrainingLevel::college;
    std::vector<FormCard*> m_cards;
    // The pointers start null, and the accessors return them unchecked, so they are of use only
    // once the cards are built.
    QLineEdit* m_name = nullptr;
    PracticeTeamPicker* m_team = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QComboBox* m_level = nullptr;
    QLineEdit* m_peak = nullptr;
    QPushButton* m_levelDefault = nullptr;
    PracticeWeekdayToggles* m_days = nullptr;
    QSpinBox* m_practice = nullptr;
    QSpinBox* m_instruction = nullptr;
    QLabel* m_practiceTitle = nullptr;
    QLabel* m_instructionTitle = nullptr;
    SeasonMeetsSection* m_meets = nullptr;
    TwoADaySection* m_twoADays = nullptr;
    DaysOffSection* m_daysOff = nullptr;
    EquipmentBlackoutsSection* m_equipment = nullptr;
    PhaseBoundsSection* m_phaseBounds = nullptr;
    PoolGroupsSection* m_pool = nullptr;
};

} // namespace qvl
