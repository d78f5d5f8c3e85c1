#pragma once

// The clear-range sheet apart from its widgets: a span of days, a team scope
// and an optional kind of entry, the live count of the entries they cover,
// and Clear ("Clear Practices", one undoable edit, then the toast). The
// page's data window plays no part: every entry of the chosen days counts.
// Main thread only.

#include "model/practice_calendar.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

class PracticeClearRangeModel {
public:
    // From the start of `start`'s day through the last day of that month.
    PracticeClearRangeModel(StoreFace& store, const QDateTime& start, const PracticeTeamScope& scope);

    StoreFace& store() const { return m_store; }

    QDateTime start;
    QDateTime end;
    PracticeTeamScope scope;
    std::optional<PracticeCalendarEntry::Source> source;

    // "All teams", "Unassigned", then the teams by code (code, or name).
    std::vector<std::pair<QString, PracticeTeamScope>> scopeChoices() const;
    // "Every kind of entry", then the four sources.
    static std::vector<std::pair<QString, std::optional<PracticeCalendarEntry::Source>>> sourceChoices();

    bool matches(const PracticeCalendarEntry& entry) const;
    qsizetype matchingCount() const;
    // "1 entry will be removed. Undo restores it."
    static QString countLine(qsizetype count);
    // "12 practice entries removed."
    static QString removedDetail(qsizetype count);

    // Removes the matching entries as one edit and posts the toast; false
    // when nothing matched or the store refused.
    bool clear();

private:
    StoreFace& m_store;
};

} // namespace qvl
