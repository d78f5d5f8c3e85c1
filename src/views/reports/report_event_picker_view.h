#pragma once

// The event picker of the Reports page: a popup under "Pick Events…" with a
// checkbox per event of the chosen meet, "Select All" and "All Events
// (clear)". Each tick rewrites the event numbers compactly; the popup keeps
// no choice of its own and closes like any popup (a click outside).

#include "views/reports/report_settings_events_model.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qvl {

class ReportEventPicker : public QFrame {
    Q_OBJECT
public:
    ReportEventPicker(ReportsPageModel& page, double zoom, QWidget* parent = nullptr);

    // Shows the popup with its top edge under the anchor.
    void showUnder(QWidget* anchor);

    const std::vector<QCheckBox*>& checkBoxes() const { return m_boxes; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* clearButton() const { return m_clear; }
    QLabel* numbersLabel() const { return m_numbers; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    ReportsPageModel& m_page;
    ReportSettingsEventsModel m_model;
    std::vector<MeetEvent> m_events;
    std::vector<QCheckBox*> m_boxes;
    QLabel* m_numbers;
    QPushButton* m_selectAll;
    QPushButton* m_clear;
    QScrollArea* m_scroll;
};

} // namespace qvl
