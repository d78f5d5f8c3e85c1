#pragma once

// A structured practice as the practice generator writes it and the practice
// calendar and the season planner store it, with the enumerations that
// describe practices and sets. Enumerations are stored as their raw values,
// which are also the texts shown; pickers list every case in declaration
// order.

#include "model/json_coding.h"
#include "model/record_id.h"
#include "model/training_level.h"

#include <set>
#include <vector>

namespace qvl {

// `auto_`: "auto" is a C++ keyword.
enum class PracticeFocus { auto_, distance, midD, sprint, stroke, im, drillsSkills, recovery };

enum class EnergyZone { en1Primary, en1Secondary, en2, en3, sprint, recovery, meet, off };

enum class EquipmentItem {
    fins, paddles, nakedPaddles, snorkel, pullBuoy, kickboard, chutes,
    tennisBalls, towers, cords, dragSuit, bucket, sticks,
};

template <>
struct EnumTraits<PracticeFocus> {
    static constexpr const char* typeName = "PracticeFocus";
    static constexpr std::array<EnumCase<PracticeFocus>, 8> cases{{
        {PracticeFocus::auto_, "Random / Auto"},
        {PracticeFocus::distance, "Distance"},
        {PracticeFocus::midD, "Mid-Distance"},
        {PracticeFocus::sprint, "Sprint"},
        {PracticeFocus::stroke, "Stroke / 200s"},
        {PracticeFocus::im, "IM"},
        {PracticeFocus::drillsSkills, "Drills / Skills"},
        {PracticeFocus::recovery, "Recovery"},
    }};
};

template <>
struct EnumTraits<EnergyZone> {
    static constexpr const char* typeName = "EnergyZone";
    static constexpr std::array<EnumCase<EnergyZone>, 8> cases{{
        {EnergyZone::en1Primary, "EN-1"},
        {EnergyZone::en1Secondary, "EN-1 Secondary"},
        {EnergyZone::en2, "EN-2"},
        {EnergyZone::en3, "EN-3"},
        {EnergyZone::sprint, "Sprint"},
        {EnergyZone::recovery, "Recovery"},
        {EnergyZone::meet, "Meet"},
        {EnergyZone::off, "Off"},
    }};
};

template <>
struct EnumTraits<EquipmentItem> {
    static constexpr const char* typeName = "EquipmentItem";
    static constexpr std::array<EnumCase<EquipmentItem>, 13> cases{{
        {EquipmentItem::fins, "Fins"},
        {EquipmentItem::paddles, "Paddles"},
        {EquipmentItem::nakedPaddles, "Naked Paddles"},
        {EquipmentItem::snorkel, "Snorkel"},
        {EquipmentItem::pullBuoy, "Pull Buoy"},
        {EquipmentItem::kickboard, "Kickboard"},
        {EquipmentItem::chutes, "Chutes"},
        {EquipmentItem::tennisBalls, "Tennis Balls"},
        {EquipmentItem::towers, "Towers / Power Tower"},
        {EquipmentItem::cords, "Resistance Cords"},
        {EquipmentItem::dragSuit, "Drag Suit"},
        {EquipmentItem::bucket, "Drag Bucket"},
        {EquipmentItem::sticks, "Sticks"},
    }};
};

// The yards a swimmer of the level covers in a minute of practice, for
// targets from minutes and minute estimates from yards.
double yardsPerMinute(TrainingLevel level);

// The zone's heart-rate, lactate and purpose line ("Zone: EN-2 — ..."); empty
// for `meet` and `off`.
QString zoneDescription(EnergyZone zone);

// One part of a practice: warm-up, a main set, kick, warm-down. A missing or
// null key takes its default; a present value of the wrong form fails.
struct PracticeSegment {
    QUuid id = newRecordID();
    QString label;
    QStringList lines; // as printed, in order
    qint64 yards = 0;
    // Instruction or transition after the segment.
    qint64 instructionalMinutesAfter = 2;

    bool operator==(const PracticeSegment&) const = default;

    static PracticeSegment fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// One structured practice. A missing or null key takes its default; a present
// value of the wrong form, a level, focus or equipment text that is not a raw
// value, or a segment that cannot be read fails the practice.
struct Practice {
    QUuid id = newRecordID();
    QDateTime date = nowWholeSeconds();
    TrainingLevel level = TrainingLevel::college;
    PracticeFocus focus = PracticeFocus::auto_;
    std::vector<PracticeSegment> segments;
    // The two totals are stored values: they change only through the
    // recompute calls, never by themselves when segments change.
    qint64 totalYards = 0;
    qint64 estimatedMinutes = 0;
    QStringList notes;
    std::set<EquipmentItem> requiredEquipment;

    bool operator==(const Practice&) const = default;

    // totalYards = the sum of the segments' yards (stopping at the ends of
    // the 64-bit range).
    void recomputeTotalYards();
    // estimatedMinutes = totalYards at the level's yards per minute, rounded
    // half away from zero, plus the instruction after every segment but the
    // last.
    void recomputeEstimatedMinutes(TrainingLevel forLevel);

    static Practice fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
