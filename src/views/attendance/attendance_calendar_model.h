#pragma once

// The Calendar pane of the Attendance page without widgets: which month is
// shown, which day and session are chosen, the status line of All Present,
// what each of the 42 day cells draws, the season dates, and the day's
// actions (All Present, adding an AM or PM session).
//
// Only view state is kept; every answer is read again from the store's open
// database, which is changed only through the store: the season dates
// ("Edit Team"), sessions and All Present as undoable edits.
// Calendar arithmetic uses the shared Gregorian calendar. Main thread only.

#include "model/attendance.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
struct Team;

// How a day cell draws; the widget maps these roles to colours.
enum class AttendanceDayNumberRole { selected, otherMonth, inSeason, plain };
enum class AttendanceDayBackground { selected, today, inSeason, none };

struct AttendanceDayCell {
    std::optional<QDateTime> date; // none: an empty cell
    int dayNumber = 0;
    bool inMonth = false;
    bool selected = false;
    bool today = false;
    bool inSeason = false;
    qint64 sessionCount = 0;
    QString tooltip;

    // Bold when today.
    bool bold() const { return today; }
    AttendanceDayNumberRole numberRole() const;
    AttendanceDayBackground background() const;
    // 0 sessions: a placeholder keeps the height; 1 or 2: that many dots;
    // 3 or more: the count as a number.
    int dotCount() const { return sessionCount >= 1 && sessionCount <= 2 ? int(sessionCount) : 0; }
    QString countText() const { return sessionCount >= 3 ? QString::number(sessionCount) : QString(); }
};

struct AttendanceSessionSegment {
    QUuid sessionID;
    QString title; // "AM — 2 of 3 present · 1½ points"
};

enum class AttendanceSeasonEnd { start, end };

class AttendanceCalendarModel {
public:
    using Clock = std::function<QDateTime()>;

    // Starts on the month of now with today selected, no session, no note.
    AttendanceCalendarModel(StoreFace& store, const QUuid& teamID, Clock clock = {});

    const QUuid& teamID() const { return m_teamID; }
    // A team change keeps the month, the day and the note, and chooses the
    // day's session again.
    void setTeamID(const QUuid& teamID);

    const QDateTime& month() const { return m_month; }
    const QDateTime& selectedDate() const { return m_selectedDate; }
    const std::optional<QUuid>& selectedSessionID() const { return m_selectedSessionID; }
    const std::optional<QString>& note() const { return m_note; }

    // ----- operations of the controls -----
    void syncSelectedSession();
    void shiftMonth(int months);
    void goToToday();
    void goToDate(const QDateTime& date);
    void selectDay(const QDateTime& date);
    void selectSession(const QUuid& sessionID) { m_selectedSessionID = sessionID; }
    // "Mark All Present" on the selected day; false when the store refused.
    bool markAllPresent();
    // The selected day's session of the slot, made when missing ("Add AM
    // Session"); false when the store refused.
    bool addSession(AttendanceSession slot);

    // ----- season -----
    const Team* team() const;
    bool isInSeason(const QDateTime& date) const;
    std::optional<QDateTime> seasonDate(AttendanceSeasonEnd which) const;
    // The undoable "Edit Team"; nothing when the team is gone or the date
    // is the stored one.
    void setSeasonDate(AttendanceSeasonEnd which, const std::optional<QDateTime>& date);
    // "Go to season start" is offered.
    bool canGoToSeasonStart() const;
    void goToSeasonStart();

    // ----- what the pane draws -----
    QString monthTitle() const;
    QStringList weekdaySymbols() const;
    std::vector<AttendanceDayCell> cells() const;
    QString dayHelpText(const QDateTime& date, qint64 sessionCount, bool inSeason) const;

    QList<AttendanceSessionEntry> daySessions() const;
    QString dayTitle() const;
    // "1 session recorded", "2 sessions recorded", "No attendance taken".
    QString daySummary() const;
    // The slots the day has no session for, AM first.
    QList<AttendanceSession> missingSlots() const;
    QList<AttendanceSessionSegment> segments() const;
    // The chosen session when it is one of the day's; else the day's first
    // session (an undo or redo took the chosen one away or brought the day's
    // back); none, and the empty state, only for a day without sessions.
    std::optional<QUuid> shownSessionID() const;
    QString emptyMessage() const;

    QDateTime now() const { return m_clock(); }

private:
    StoreFace& m_store;
    QUuid m_teamID;
    Clock m_clock;
    QDateTime m_month;
    QDateTime m_selectedDate;
    std::optional<QUuid> m_selectedSessionID;
    std::optional<QString> m_note;
};

} // namespace qvl
