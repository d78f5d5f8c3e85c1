#pragma once

// The Attendance page: a header with the team picker, the Calendar and
// Statistics segments, the data-window line with how many of the team's
// sessions it covers and the "Attendance Codes" button; below it the team's
// calendar or statistics, or an empty state while no team is chosen. The logic lives in
// `AttendanceHubModel`; this widget lays it out and binds it. Showing the
// page runs the one-time conversion of older attendance rows.

#include "views/attendance/attendance_codes_sheet.h"
#include "views/attendance/attendance_hub_model.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class AttendanceCalendarPane;
class AttendanceStatisticsPane;
class CoalescedCall;
class DataWindowShowingLine;
struct PageEnvironment;

class AttendanceHubView : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceHubView(const PageEnvironment& environment);
    AttendanceHubView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                      QWidget* parent = nullptr);
    ~AttendanceHubView() override;

    AttendanceHubModel& model() { return m_model; }

    // ----- parts, for tests -----
    QComboBox* teamPicker() const { return m_team; }
    QToolButton* tabSegment(AttendanceHubTab tab) const;
    QPushButton* codesButton() const { return m_codes; }
    DataWindowShowingLine* windowLine() const { return m_windowLine; }
    QWidget* content() const { return m_content; }
    AttendanceCalendarPane* calendarPane() const;
    AttendanceStatisticsPane* statisticsPane() const;
    AttendanceCodesSheet* codesSheet() const { return m_codesSheet; }
    void openCodesSheet();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    void refresh();
    void showContent();

    StoreFace& m_store;
    PageNavigation& m_navigation;
    DataWindowStore& m_dataWindow;
    AttendanceHubModel m_model;
    CoalescedCall* m_refresh = nullptr;
    double m_zoom = 1.0;
    QComboBox* m_team = nullptr;
    QButtonGroup* m_tabs = nullptr;
    DataWindowShowingLine* m_windowLine = nullptr;
    QPushButton* m_codes = nullptr;
    QPointer<AttendanceCodesSheet> m_codesSheet;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_content = nullptr;
    // What the content was made for: rebuilt only when this changes.
    std::optional<QUuid> m_contentTeam;
    AttendanceHubTab m_contentTab = AttendanceHubTab::calendar;
};

} // namespace qvl
