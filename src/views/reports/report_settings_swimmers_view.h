/*
 * Declares two form widgets, one for picking the meet and one for choosing the athletes, which a
 * report's settings put together from its spec and option groups. Both reach the filters through a
 * section model built on the same page. Both refer to that page by reference, so it must outlive
 * them.
 */
#pragma once

// The controls of the "Meet" and "Swimmers" sections. They keep no choice of
// their own: each reads the page model on every change and writes through
// the section model.

#include "views/reports/report_settings_swimmers_model.h"

#include <QWidget>

class QCheckBox;
class QFormLayout;
class QSpinBox;
class QToolButton;

namespace qvl {

class ReportPickerCombo;
class ReportSegmentedPicker;
class ReportSetMenuButton;
class WindowedMeetPicker;

class ReportMeetSectionView : public QWidget {
    Q_OBJECT
public:
    ReportMeetSectionView(ReportsPageModel& page, const ReportSpec& spec, double zoom, QWidget* parent = nullptr);
    WindowedMeetPicker* picker() const { return m_picker; }

private:
    void refresh();

    ReportsPageModel& m_page;
    // A copy, unlike the page, so that later signal handlers do not depend on the caller's object.
    ReportSpec m_spec;
    ReportSettingsSwimmersModel m_model;
    WindowedMeetPicker* m_picker;
};

class ReportSwimmersSectionView : public QWidget {
    Q_OBJECT
public:
    ReportSwimmersSectionView(ReportsPageModel& page, ReportOptionGroups groups, double zoom,
                              QWidget* parent = nullptr);

    // This and the accessors below return null for a control the option groups left out;
    // teamPicker and teamsMenu are never both set.
    ReportPickerCombo* teamPicker() const { return m_team; }
    ReportSetMenuButton* teamsMenu() const { return m_teams; }
    ReportSegmentedPicker* genderPicker() const { return m_gender; }
    QSpinBox* lowAgeField() const { return m_low; }
    QSpinBox* highAgeField() const { return m_high; }
    QToolButton* ageGroupMenu() const { return m_ageMenu; }
    ReportPickerCombo* groupPicker() const { return m_group; }
    ReportPickerCombo* sortPicker() const { return m_sort; }
    QCheckBox* inactiveBox() const { return m_inactive; }

private:
    void refresh();
    void rebuildAgeMenu();

    ReportsPageModel& m_page;
    ReportSettingsSwimmersModel m_model;
    // The null defaults matter: the constructor fills in only the controls it makes, and refresh
    // tests these pointers.
    ReportPickerCombo* m_team = nullptr;
    ReportSetMenuButton* m_teams = nullptr;
    ReportSegmentedPicker* m_gender = nullptr;
    QSpinBox* m_low = nullptr;
    QSpinBox* m_high = nullptr;
    QToolButton* m_ageMenu = nullptr;
    ReportPickerCombo* m_group = nullptr;
    ReportPickerCombo* m_sort = nullptr;
    QCheckBox* m_inactive = nullptr;
};

} // namespace qvl
