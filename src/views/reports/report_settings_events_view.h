/*
 * Declares a widget that keeps a pointer to each of its controls and hands them out through const
 * accessors. It works on a page model given by reference and holds its own section model. The
 * event picker is kept apart from the other controls, in a QPointer, because there may be none at
 * a given moment.
 */
#pragma once

// The controls of the "Events & swims" section.

#include "views/reports/report_settings_events_model.h"

#include <QPointer>
#include <QWidget>

// Pointers are all this header needs, so a file that calls methods on the returned controls must
// include their full headers itself.
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace qvl {

class ReportEventPicker;
class ReportPickerCombo;
class ReportSegmentedPicker;
class ReportSetMenuButton;

class ReportEventsSectionView : public QWidget {
    Q_OBJECT
public:
    ReportEventsSectionView(ReportsPageModel& page, const ReportSpec& spec, ReportOptionGroups groups, double zoom,
                            QWidget* parent = nullptr);

    QLineEdit* eventNumbersField() const { return m_numbers; }
    QPushButton* pickEventsButton() const { return m_pick; }
    ReportSetMenuButton* sessionsMenu() const { return m_sessions; }
    QWidget* sessionsRowLabel() const;
    ReportSetMenuButton* strokesMenu() const { return m_strokes; }
    ReportSetMenuButton* distancesMenu() const { return m_distances; }
    ReportSetMenuButton* roundsMenu() const { return m_rounds; }
    ReportSetMenuButton* coursesMenu() const { return m_courses; }
    ReportSegmentedPicker* swimsPicker() const { return m_swims; }
    ReportSegmentedPicker* heatsPicker() const { return m_heats; }
    ReportPickerCombo* showPicker() const { return m_show; }
    // The open picker, if any.
    ReportEventPicker* eventPicker() const;
    // Opens the event picker under "Pick Events…".
    void openEventPicker();

private:
    void refresh();

    // Held by reference, so the page model must outlive this widget.
    ReportsPageModel& m_page;
    ReportSettingsEventsModel m_model;
    double m_zoom;
    QFormLayout* m_form = nullptr;
    QLineEdit* m_numbers = nullptr;
    QPushButton* m_pick = nullptr;
    ReportSetMenuButton* m_sessions = nullptr;
    ReportSetMenuButton* m_strokes = nullptr;
    ReportSetMenuButton* m_distances = nullptr;
    ReportSetMenuButton* m_rounds = nullptr;
    ReportSetMenuButton* m_courses = nullptr;
    ReportSegmentedPicker* m_swims = nullptr;
    ReportSegmentedPicker* m_heats = nullptr;
    ReportPickerCombo* m_show = nullptr;
    // Becomes null by itself when the picker is destroyed, so no dangling pointer stays behind
    // after it is gone.
    QPointer<ReportEventPicker> m_picker;
};

} // namespace qvl
