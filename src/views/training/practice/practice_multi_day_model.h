#pragma once

// The add-to-several-days sheet apart from its widgets: a span of days, the
// weekdays to fill, and the practice written onto each matching day (from
// the selected practice, or blank), added as one undoable edit beside the
// practices already there. Main thread only.
//
// The dates have no limits, so the matching days are counted from whole
// weeks and found at the ends with walks of at most six days; the list is
// built only when adding, which is allowed for at most 400 days.

#include "model/practice_calendar_entry.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <set>

namespace qvl {

class StoreFace;

class PracticeMultiDayModel {
public:
    static constexpr qint64 maximumDays = 400;

    // From the day through 27 days later, its weekday ticked; the texts,
    // session, group and team from the template when there is one.
    PracticeMultiDayModel(StoreFace& store, const QDateTime& day, const std::optional<QUuid>& teamID,
                          const std::optional<PracticeCalendarEntry>& templatePractice);

    StoreFace& store() const { return m_store; }
    const std::optional<PracticeCalendarEntry>& templatePractice() const { return m_template; }

    QDate start;
    QDate end;
    std::set<DayOfWeek> weekdays;
    QString title;
    QString bodyText;
    QString notes;
    DaySession session = DaySession::single;
    std::optional<QUuid> groupID;
    std::optional<QUuid> teamID;

    qint64 matchingCount() const;
    std::optional<QDate> firstMatchingDay() const;
    std::optional<QDate> lastMatchingDay() const;
    // The matching days' starts, ascending; empty beyond the maximum.
    QList<QDateTime> matchingDays() const;
    bool canAdd() const;

    // "4 day(s): 3/4/2026 – 3/25/2026", or "No matching days".
    QString previewText() const;
    bool previewIsWarning() const { return matchingCount() > maximumDays; }
    // "Add 4".
    QString addButtonTitle() const;
    // "Copies the selected practice onto every matching day." with a
    // template, else "".
    QString subtitle() const;
    // "1200 yd".
    QString yardsText() const;

    // One edit "Add Practices to N Days" and the toast; false when the days
    // cannot be added or the store refused.
    bool addPractices();

private:
    bool isTicked(const QDate& day) const;

    StoreFace& m_store;
    std::optional<PracticeCalendarEntry> m_template;
};

} // namespace qvl
