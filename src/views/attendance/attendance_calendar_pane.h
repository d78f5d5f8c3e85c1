#pragma once

// The Calendar tab of the Attendance page: on the left the month of the
// team's sessions with its header, legend and season card; on the right the
// selected day with All Present, the add-session buttons, the choice between
// the day's sessions and the chosen session's editor (or an empty state).
// The logic lives in `AttendanceCalendarModel`; this widget lays it out and
// binds it, and redraws whenever the database or the zoom changes.

#include "views/attendance/attendance_calendar_model.h"

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qvl {

class AttendanceDayEditor;
class AttendanceMonthGrid;
class CoalescedCall;
class OptionalDatePicker;

class AttendanceCalendarPane : public QWidget {
    Q_OBJECT
public:
    AttendanceCalendarPane(StoreFace& store, const QUuid& teamID, QWidget* parent = nullptr,
                           AttendanceCalendarModel::Clock clock = {});
    ~AttendanceCalendarPane() override;

    AttendanceCalendarModel& model() { return m_model; }
    void setTeamID(const QUuid& teamID);

    // ----- parts, for tests -----
    AttendanceMonthGrid* grid() const { return m_grid; }
    QLabel* monthTitle() const { return m_monthTitle; }
    QLabel* dayTitle() const { return m_dayTitle; }
    QLabel* daySummary() const { return m_daySummary; }
    QLabel* noteLabel() const { return m_note; }
    QPushButton* allPresentButton() const { return m_allPresent; }
    // "Add AM session" / "Add PM session" while the day lacks that slot.
    QPushButton* addButton(AttendanceSession slot) const;
    QList<QToolButton*> sessionSegments() const;
    QPushButton* seasonStartButton() const { return m_goToSeason; }
    OptionalDatePicker* seasonPicker(AttendanceSeasonEnd which) const;
    AttendanceDayEditor* dayEditor() const { return m_editor; }
    QWidget* sessionArea() const { return m_sessionArea; }
    void refreshNow();

protected:
    bool event(QEvent* event) override;

private:
    void build();
    void refresh();
    void refreshSessionArea();

    StoreFace& m_store;
    AttendanceCalendarModel m_model;
    CoalescedCall* m_refresh = nullptr;
    double m_zoom = 1.0;

    AttendanceMonthGrid* m_grid = nullptr;
    QLabel* m_monthTitle = nullptr;
    OptionalDatePicker* m_seasonStart = nullptr;
    OptionalDatePicker* m_seasonEnd = nullptr;
    QPushButton* m_goToSeason = nullptr;
    QLabel* m_dayTitle = nullptr;
    QLabel* m_daySummary = nullptr;
    QPushButton* m_allPresent = nullptr;
    QPushButton* m_addAM = nullptr;
    QPushButton* m_addPM = nullptr;
    QWidget* m_segmentBox = nullptr;
    QHBoxLayout* m_segmentRow = nullptr;
    QButtonGroup* m_segments = nullptr;
    QLabel* m_note = nullptr;
    QVBoxLayout* m_sessionLayout = nullptr;
    QWidget* m_sessionArea = nullptr;
    AttendanceDayEditor* m_editor = nullptr;
    QWidget* m_empty = nullptr;
};

} // namespace qvl
