#pragma once

// The Plan tab's weeks and its day pane apart from their widgets: the three
// summary tiles, one row per planned week with its day chips, and the full
// text of one selected day. Everything is read from the record on each
// redraw; nothing here changes the database.

#include "model/season_plan_record.h"
#include "ui/brand_palette.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

// The plan of `planID`, or a fresh empty record when it is gone.
SeasonPlanRecord seasonPlanOrDefault(const StoreFace& store, const QUuid& planID);

namespace SeasonPlanWeeksModel {

struct Tiles {
    QString weeks;
    QString plannedYards;
    QString practices;
    bool operator==(const Tiles&) const = default;
};
Tiles tiles(const SeasonPlanRecord& plan);
// A day with a practice, or a group table holding at least one practice.
bool hasPractice(const PlannedDay& day);

// Planned yards more than 15 % away from a target of at least 1.
bool isOffTarget(qint64 actual, qint64 target);

struct Chip {
    QUuid dayID;
    QString weekday; // "Wed", "Wed AM"
    QString kind;    // "Meet", "Off*" or the zone's short text
    QString yards;   // a single space below 1 yard
    const BrandColor* color = nullptr;
    QString tooltip; // the zone's purpose
    bool selected = false;
    bool operator==(const Chip&) const = default;
};

struct WeekRow {
    QString weekNumber;
    QString starts;
    QString phase;
    const BrandColor* phaseColor = nullptr;
    bool adaptation = false;
    QString target;
    QString actual;
    bool offTarget = false;
    std::vector<Chip> chips;
    bool operator==(const WeekRow&) const = default;
};
std::vector<WeekRow> rows(const SeasonPlanRecord& plan, const std::optional<QUuid>& selectedDayID);
Chip chip(const PlannedDay& day, bool selected);

// ----- the day pane -----
struct PracticeCard {
    QString title;    // the group's label or "Practice"
    QString subtitle; // "5000 yd · ~95 min"
    QString text;     // what "Copy text" copies
};
struct DayDetail {
    QString title;       // "Wednesday, March 4, 2026 — AM"
    QString zone;
    const BrandColor* zoneColor = nullptr;
    QString purpose;
    QString targetLine;  // empty: not shown
    QString meetLine;
    QString dayOffLine;
    QString description;
    std::vector<PracticeCard> cards;
    QString restText;    // "Rest day — no practice." or empty
};
// None when no day of the plan has the ID ("Pick a day").
std::optional<DayDetail> dayDetail(const SeasonPlanRecord& plan, const std::optional<QUuid>& dayID);

} // namespace SeasonPlanWeeksModel

} // namespace qvl
