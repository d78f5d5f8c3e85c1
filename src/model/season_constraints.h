#pragma once

// The training constraints of a season plan: the phases, the limits of each
// phase's practices (with the built-in defaults and their scaling to a
// season's peak weekly yardage), the rest-day rule, the spans of days without
// practice and the spans of time in which equipment cannot be used.

#include "model/json_coding.h"
#include "model/practice.h"
#include "model/record_id.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

enum class SeasonPhase { generalPrep, speedEndurance, racePace, taper, transition };

template <>
struct EnumTraits<SeasonPhase> {
    static constexpr const char* typeName = "SeasonPhase";
    static constexpr std::array<EnumCase<SeasonPhase>, 5> cases{{
        {SeasonPhase::generalPrep, "General Prep"},
        {SeasonPhase::speedEndurance, "Speed Endurance"},
        {SeasonPhase::racePace, "Race Pace"},
        {SeasonPhase::taper, "Taper"},
        {SeasonPhase::transition, "Transition"},
    }};
};

// The limits of the practices of one phase. Every key is required.
struct PhaseBounds {
    qint64 minPracticeMinutes = 0;
    qint64 maxPracticeMinutes = 0;
    qint64 minDailyYards = 0;
    qint64 maxDailyYards = 0;
    qint64 minWeeklyYards = 0;
    qint64 maxWeeklyYards = 0;

    bool operator==(const PhaseBounds&) const = default;

    // The built-in limits, keyed by the phase's raw value. Made once on first
    // use (thread-safe) and never changed.
    static const std::map<QString, PhaseBounds>& defaults();
    // The low and high weekly yardage of each phase as fractions of the peak
    // weekly yards, keyed by the phase's raw value.
    static const std::map<QString, std::pair<double, double>>& volumeFractions();

    // The limits for a phase in a season of `peakWeeklyYards`: the coach's
    // own row from `custom` when it differs from the built-in one, else the
    // built-in fractions of the peak; daily and weekly yards are then capped
    // by the peak. A product beyond the 64-bit range stops at its end.
    static PhaseBounds suggested(SeasonPhase phase, qint64 peakWeeklyYards, const std::map<QString, PhaseBounds>& custom);

    static PhaseBounds fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

enum class RestDaySpacing { none, atLeastOne, noBackToBackHard, both };

template <>
struct EnumTraits<RestDaySpacing> {
    static constexpr const char* typeName = "RestDaySpacing";
    static constexpr std::array<EnumCase<RestDaySpacing>, 4> cases{{
        {RestDaySpacing::none, "No requirement"},
        {RestDaySpacing::atLeastOne, "\u2265" "1 rest day per week"},
        {RestDaySpacing::noBackToBackHard, "No back-to-back hard days"},
        {RestDaySpacing::both, "Both"},
    }};
};

// A span of days without practice. Every key is required. Only the days of
// the two dates count, in the local calendar; the end day is included.
struct DateBlackout {
    // The reasons the planner offers for a new blackout; not stored.
    enum class Preset { winterBreak, thanksgiving, springBreak, examWeek, academicHoliday, teamTravel, facilityClosure, custom };

    QUuid id = newRecordID();
    QDateTime startDate = nowWholeSeconds();
    QDateTime endDate = startDate;
    QString reason;

    bool operator==(const DateBlackout&) const = default;

    // The reason a blackout made from the preset starts with: its title, or
    // "" for `custom`.
    static QString reasonFor(Preset preset);

    // The first blackout in list order whose days contain the day of `date`;
    // none when no span does. A blackout that ends before it starts never
    // matches. (The caller takes its reason.)
    static std::optional<DateBlackout> reasonOn(const QDateTime& date, const std::vector<DateBlackout>& among);

    static DateBlackout fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

template <>
struct EnumTraits<DateBlackout::Preset> {
    static constexpr const char* typeName = "DateBlackout.Preset";
    static constexpr std::array<EnumCase<DateBlackout::Preset>, 8> cases{{
        {DateBlackout::Preset::winterBreak, "Winter Break"},
        {DateBlackout::Preset::thanksgiving, "Thanksgiving"},
        {DateBlackout::Preset::springBreak, "Spring Break"},
        {DateBlackout::Preset::examWeek, "Exam Week"},
        {DateBlackout::Preset::academicHoliday, "Academic Holiday"},
        {DateBlackout::Preset::teamTravel, "Team Travel (no pool)"},
        {DateBlackout::Preset::facilityClosure, "Facility Closure"},
        {DateBlackout::Preset::custom, "Custom"},
    }};
};

// Training equipment that cannot be used for a span of time. Every key is
// required. The span is exact instants, both ends included.
struct EquipmentBlackout {
    QUuid id = newRecordID();
    std::set<EquipmentItem> items;
    QDateTime startDate = nowWholeSeconds();
    QDateTime endDate = startDate;
    QString reason;

    bool operator==(const EquipmentBlackout&) const = default;

    // False when a blackout in `among` lists the item and its span holds the
    // instant.
    static bool isAvailable(EquipmentItem item, const QDateTime& on, const std::vector<EquipmentBlackout>& among);

    static EquipmentBlackout fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// The training constraints of a season. A missing or null key takes its
// default; a present value of the wrong form, an unknown rest-spacing text or
// a blackout or bounds row that cannot be read fails the constraints.
struct SeasonConstraints {
    // The coach's limits per phase, keyed by the phase's raw value. Keys that
    // name no phase stay in the table and are never looked up.
    std::map<QString, PhaseBounds> phaseBounds = PhaseBounds::defaults();
    RestDaySpacing restSpacing = RestDaySpacing::noBackToBackHard;
    std::vector<EquipmentBlackout> equipmentBlackouts;
    std::vector<DateBlackout> dateBlackouts; // the first match wins in lookups

    bool operator==(const SeasonConstraints&) const = default;

    // The limits held for the phase, unscaled: the table's row, else the
    // built-in row, else 60 to 120 minutes and no yardage limits.
    PhaseBounds bounds(SeasonPhase phase) const;

    static SeasonConstraints fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
