/*
 * Declares a page that owns its model by value and hands out the model and several pickers to its
 * callers. Setting a combo's index through an accessor changes only what is displayed, because the
 * handlers wait for the user's activation; go through model() to change the choices themselves.
 */
#pragma once

// The "Relay Builder" page: team and relay choices, "Build A/B/C", and one
// card per lineup with its four legs.

#include "views/performance/relay_builder_model.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class UIScale;
struct PageEnvironment;

class RelayBuilderView : public QWidget {
    Q_OBJECT
public:
    explicit RelayBuilderView(const PageEnvironment& environment, QWidget* parent = nullptr);
    RelayBuilderView(StoreFace& store, UIScale* scale, QWidget* parent = nullptr);

    RelayBuilderModel& model() { return m_model; }
    QComboBox* teamPicker() const { return m_team; }
    QComboBox* genderPicker() const { return m_gender; }
    QCheckBox* mixedToggle() const { return m_mixed; }
    QComboBox* ageGroupPicker() const { return m_ages; }
    QComboBox* ageDayPicker() const { return m_ageDay; }
    QLabel* ageDayLine() const { return m_ageDayLine; }
    QPushButton* buildButton() const { return m_build; }

private:
    void refresh();
    void showLineups();

    RelayBuilderModel m_model;
    // Not owned, and may be null, which stands for a zoom of 1.0.
    UIScale* m_scale;
    QComboBox* m_team = nullptr;
    QComboBox* m_gender = nullptr;
    QCheckBox* m_mixed = nullptr;
    QComboBox* m_ages = nullptr;
    QComboBox* m_ageDay = nullptr;
    QDateEdit* m_pickedDay = nullptr;
    QLabel* m_ageDayLine = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_distance = nullptr;
    QComboBox* m_course = nullptr;
    QCheckBox* m_splits = nullptr;
    QPushButton* m_build = nullptr;
    // Parent of the lineup cards or of the empty state. Its layout is emptied and refilled by
    // showLineups(), so nothing lasting belongs in it.
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
};

} // namespace qvl
