#pragma once

#include "model/day_of_week.h"
#include "model/json_coding.h"
#include "model/practice.h"
#include "model/record_id.h"

#include <optional>

namespace qvl {

// One practice of one team (or one practice group) on one day and session of
// the practice calendar. A missing or null key takes its default; a present
// value of the wrong form, an unknown source or session text, or a structured
// practice that cannot be read fails the entry. Equality takes every field,
// the structured practice and `updatedAt` included, so it tells whether an
// entry changed.
struct PracticeCalendarEntry {
    // How the entry came about.
    enum class Source { manual, generated, season, imported };

    QUuid id = newRecordID();
    // The practice day; a new entry starts at the beginning of the current
    // local day. A stored date is kept as it is, time of day included.
    QDateTime date = startOfCurrentDay();
    std::optional<QUuid> teamID; // none: not assigned to a team
    QString teamNameSnapshot;    // the team's name when the entry was written
    Source source = Source::manual;
    QString title;
    QString body; // the practice as text, several lines
    std::optional<Practice> structuredPractice;
    QStringList leaveTimeBlocks; // each one text of several lines
    QString notes;
    QDateTime createdAt = nowWholeSeconds();
    QDateTime updatedAt = createdAt;
    std::optional<QUuid> groupID; // the PracticeGroup; none: the whole team
    DaySession session = DaySession::single;

    bool operator==(const PracticeCalendarEntry&) const = default;

    static PracticeCalendarEntry fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

template <>
struct EnumTraits<PracticeCalendarEntry::Source> {
    static constexpr const char* typeName = "PracticeCalendarEntry.Source";
    static constexpr std::array<EnumCase<PracticeCalendarEntry::Source>, 4> cases{{
        {PracticeCalendarEntry::Source::manual, "Manually written"},
        {PracticeCalendarEntry::Source::generated, "Single-practice generator"},
        {PracticeCalendarEntry::Source::season, "Season planner"},
        {PracticeCalendarEntry::Source::imported, "Imported / pasted"},
    }};
};

} // namespace qvl
