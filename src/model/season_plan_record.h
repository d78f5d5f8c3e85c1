#pragma once

// Season plans: the week-by-week result of planning a season from a setup
// (`SeasonPlan`, the working form) and the saved plans the database holds
// (`SeasonPlanRecord`). Every record takes the default of a missing or null
// key; a present value of the wrong form, an unknown enumeration text, a
// number that is no weekday or a nested record that cannot be read fails the
// record and every record that holds it.

#include "model/day_of_week.h"
#include "model/json_coding.h"
#include "model/practice.h"
#include "model/record_id.h"
#include "model/season_constraints.h"
#include "model/season_setup.h"
#include "model/training_level.h"

#include <map>
#include <optional>
#include <vector>

namespace qvl {

// One practice day, or one session of a two-practice day.
struct PlannedDay {
    QUuid id = newRecordID();
    QDateTime date = nowWholeSeconds();
    // Read without the key: the weekday of the date just read.
    DayOfWeek dayOfWeek = weekdayOf(date);
    EnergyZone zone = EnergyZone::off;
    qint64 targetYards = 0; // what the builder aimed at
    std::optional<Practice> practice; // for the whole team
    // One practice per training group, on the setup's group split days.
    // Stored as an array alternating group and practice.
    std::optional<std::map<TrainingGroup, Practice>> groupedPractices;
    std::optional<TrainingMeet> meet;
    std::optional<QString> blackoutReason;
    DaySession session = DaySession::single;
    // Another planned day this one is linked to; kept and written back as is.
    std::optional<QUuid> linkedDayID;

    bool operator==(const PlannedDay&) const = default;

    // The practice's yards; else the average (rounded down) of the grouped
    // practices' yards; else 0.
    qint64 yards() const;
    bool hasMeet() const { return meet.has_value(); }

    // The weekday of `date` in the local calendar; Monday when there is none.
    static DayOfWeek weekdayOf(const QDateTime& date);

    static PlannedDay fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

struct PlannedWeek {
    QUuid id = newRecordID();
    qint64 weekNumber = 1; // counted from 1
    QDateTime startDate = nowWholeSeconds();
    SeasonPhase phase = SeasonPhase::generalPrep;
    std::vector<PlannedDay> days;
    qint64 targetWeeklyYards = 0;
    double volumeMultiplier = 1.0; // 1.0 = unscaled

    bool operator==(const PlannedWeek&) const = default;

    // The sum of the days' yards.
    qint64 totalYards() const;

    static PlannedWeek fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// The working form of a plan, as the builder returns it.
struct SeasonPlan {
    QUuid id = newRecordID();
    SeasonSetup setup;
    std::vector<PlannedWeek> weeks;
    QString name; // empty: unnamed
    std::optional<QDateTime> savedAt;

    bool operator==(const SeasonPlan&) const = default;

    // The season's first and last day as "MMM d" in the user's locale and
    // local time, joined by an en dash: "Sep 2 – Dec 23".
    static QString defaultName(const SeasonSetup& setup);
    QString defaultName() const { return defaultName(setup); }

    static SeasonPlan fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// A saved plan.
struct SeasonPlanRecord {
    QUuid id = newRecordID();
    QString name; // empty: unnamed
    std::optional<QUuid> teamID;
    SeasonSetup setup;
    std::vector<PlannedWeek> weeks;
    QDateTime createdAt = nowWholeSeconds();
    QDateTime updatedAt = createdAt;

    bool operator==(const SeasonPlanRecord&) const = default;

    qint64 totalYards() const;
    // The name, or the season's dates when the name is empty (a name of
    // spaces counts as a name).
    QString displayName() const;

    static SeasonPlanRecord fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
