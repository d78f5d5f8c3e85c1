#pragma once

// The inputs of a season plan: the season's days, level and yardage, its
// practice days, meets, constraints and pool, the weekdays on which each
// training group practises on its own, and the days that run as two
// practices. A setup is stored only inside a season plan.

#include "model/day_of_week.h"
#include "model/facility_setup.h"
#include "model/json_coding.h"
#include "model/record_id.h"
#include "model/season_constraints.h"
#include "model/training_level.h"

#include <set>
#include <variant>
#include <vector>

namespace qvl {

// A meet on the season's calendar. A missing or null key takes its default;
// a present value of the wrong form fails.
struct TrainingMeet {
    QUuid id = newRecordID();
    QString name;
    QDateTime date = nowWholeSeconds();
    // The plan tapers for championship meets.
    bool isChampionshipMeet = false;

    bool operator==(const TrainingMeet&) const = default;

    static TrainingMeet fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// Which days run as two practices (a morning and an afternoon session sharing
// the day's yardage): none, chosen dates, chosen weekdays every week, or
// chosen weekdays within a span of dates.
struct TwoADaySchedule {
    enum class Kind { off, specificDates, recurring, range };

    struct Off {
        bool operator==(const Off&) const = default;
    };
    struct SpecificDates {
        std::set<QDateTime> dates;
        bool operator==(const SpecificDates&) const = default;
    };
    struct Recurring {
        std::set<DayOfWeek> weekdays;
        bool operator==(const Recurring&) const = default;
    };
    struct Range {
        QDateTime start;
        QDateTime end;
        std::set<DayOfWeek> weekdays;
        bool operator==(const Range&) const = default;
    };

    std::variant<Off, SpecificDates, Recurring, Range> value;

    bool operator==(const TwoADaySchedule&) const = default;

    Kind kind() const;

    // "Off"; "1 date" / "3 dates"; the weekdays' short names Sunday first
    // ("Mon Wed Fri", "No days" for none); or a range as
    // "9/1/2025 – 12/19/2025, Tue Thu" ("every day" for no weekdays).
    QString summary() const;

    // The object has a "kind"; missing or null means off. Dates and weekdays
    // are written ascending; a range needs "start" and "end".
    static TwoADaySchedule fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

template <>
struct EnumTraits<TwoADaySchedule::Kind> {
    static constexpr const char* typeName = "TwoADaySchedule.Kind";
    static constexpr std::array<EnumCase<TwoADaySchedule::Kind>, 4> cases{{
        {TwoADaySchedule::Kind::off, "off"},
        {TwoADaySchedule::Kind::specificDates, "specificDates"},
        {TwoADaySchedule::Kind::recurring, "recurring"},
        {TwoADaySchedule::Kind::range, "range"},
    }};
};

// A new setup is the default setup: a 112-day College season from the start
// of today, 55000 yards at the peak, practice Monday to Saturday. Reading
// takes each missing or null key's default; a missing end is 112 days after
// the start just read, and a missing peak comes from the level just read.
// A present value of the wrong form, an unknown level or kind text, a number
// that is no weekday or a nested record that cannot be read fails the setup.
struct SeasonSetup {
    QDateTime startDate = startOfCurrentDay();
    QDateTime endDate = defaultEndDate(startDate);
    TrainingLevel level = TrainingLevel::college;
    qint64 peakWeeklyYards = defaultPeakWeeklyYards(level);
    std::set<DayOfWeek> practiceDays{
        DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday,
        DayOfWeek::thursday, DayOfWeek::friday, DayOfWeek::saturday,
    };
    qint64 defaultPracticeMinutes = 90;
    qint64 defaultInstructionalTimeMinutes = 2; // between sets
    std::vector<TrainingMeet> meets;
    SeasonConstraints constraints;
    PoolSetup poolSetup;
    // Weekdays on which each training group in use gets its own practice.
    std::set<DayOfWeek> groupSplitDays;
    TwoADaySchedule twoADaySchedule;

    bool operator==(const SeasonSetup&) const = default;

    // The weeks the season spans, at least 1: whole calendar days from start
    // to end (local calendar, so a daylight-saving change does not lose a
    // day), divided by 7, plus 1.
    qint64 weekCount() const;

    // 112 calendar days after `start`; `start` itself when that day cannot be
    // formed.
    static QDateTime defaultEndDate(const QDateTime& start);
    // The peak weekly yards a level starts with.
    static qint64 defaultPeakWeeklyYards(TrainingLevel level);

    static SeasonSetup fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
