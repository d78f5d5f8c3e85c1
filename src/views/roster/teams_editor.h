#pragma once

// The editor of one team in the Teams page's detail pane: a scrolling column
// of three cards, "Team" (code, names, LSC, type, registration, division),
// "Address & contact" (with the season dates and the minimum age) and
// "Coaches". There is no Save button: every change of a control is written
// at once through the TeamEditorModel, and every change of the store is
// shown again without writing back. Main thread only.

#include "views/roster/teams_editor_model.h"

#include <QWidget>

#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qvl {

class CoachesSection;
class OptionalDatePicker;
class StepperControl;

class TeamEditor : public QWidget {
    Q_OBJECT
public:
    TeamEditor(StoreFace& store, const QUuid& teamID, double zoom, QWidget* parent = nullptr);

    TeamEditorModel& model() { return m_model; }
    void refresh();

    // ----- parts, for tests -----
    QLineEdit* codeField() const { return m_code; }
    QLineEdit* field(QString Team::*which) const;
    QLineEdit* stateField() const { return m_state; }
    QComboBox* lscBox() const { return m_lsc; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* registrationBox() const { return m_registration; }
    QComboBox* divisionBox() const { return m_division; }
    OptionalDatePicker* seasonStartPicker() const { return m_seasonStart; }
    OptionalDatePicker* seasonEndPicker() const { return m_seasonEnd; }
    StepperControl* minAgeStepper() const { return m_minAge; }
    QPlainTextEdit* notesEditor() const { return m_notes; }
    CoachesSection* coaches() const { return m_coaches; }

private:
    QLineEdit* addText(QWidget* parent, const QString& placeholder, QString Team::*field);
    QComboBox* addPicker(QWidget* parent, const std::vector<TeamEditorModel::Choice>& choices);
    void codeEdited(const QString& text);

    TeamEditorModel m_model;
    double m_zoom;
    std::vector<std::pair<QLineEdit*, QString Team::*>> m_texts;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_state = nullptr;
    QComboBox* m_lsc = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_registration = nullptr;
    QComboBox* m_division = nullptr;
    std::vector<TeamEditorModel::Choice> m_divisions;
    OptionalDatePicker* m_seasonStart = nullptr;
    OptionalDatePicker* m_seasonEnd = nullptr;
    StepperControl* m_minAge = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    CoachesSection* m_coaches = nullptr;
};

} // namespace qvl
