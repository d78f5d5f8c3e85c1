/*
 * Adds up the distance of a workout and converts workouts and their sets to and from JSON. The
 * total is built from two helpers that clamp at the 64-bit limits, since signed overflow would be
 * undefined behaviour in C++. A workout reads its sets through WorkoutSet::fromJson and writes
 * them through the matching toJson, under the same keys.
 */
#include "model/workout.h"

#include <limits>

namespace qvl {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    // An overflowing product has no zero factor, so the signs decide the limit: 4,000,000,000 ×
    // 4,000,000,000 gives kMax, and with one factor negative kMin.
    return (a < 0) == (b < 0) ? kMax : kMin;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum can overflow only when both terms have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? kMax : kMin;
}

} // namespace

qint64 Workout::totalDistance() const
{
    qint64 total = 0;
    // Each product is clamped before it is added. Sets of 4 × 100 and 8 × 50 give 400, then 800; a
    // product stuck at kMax stays there when 400 more is added.
    for (const WorkoutSet& set : sets)
        total = saturatingAdd(total, saturatingMultiply(set.reps, set.distance));
    return total;
}

WorkoutSet WorkoutSet::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "WorkoutSet");
    WorkoutSet s;
    s.id = r.required<QUuid>("id");
    s.reps = r.required<qint64>("reps");
    s.distance = r.required<qint64>("distance");
    s.stroke = r.required<QString>("stroke");
    s.interval = r.required<QString>("interval");
    s.description = r.required<QString>("description");
    s.energyLevel = r.required<QString>("energyLevel");
    s.workType = r.required<QString>("workType");
    return s;
}

QJsonValue WorkoutSet::toJson() const
{
    JsonObjectWriter w("WorkoutSet");
    w.write("id", id);
    w.write("reps", reps);
    w.write("distance", distance);
    w.write("stroke", stroke);
    w.write("interval", interval);
    w.write("description", description);
    w.write("energyLevel", energyLevel);
    w.write("workType", workType);
    return w;
}

Workout Workout::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Workout");
    Workout o;
    o.id = r.required<QUuid>("id");
    o.date = r.required<QDateTime>("date");
    o.title = r.required<QString>("title");
    o.course = r.required<Course>("course");
    o.group = r.required<QString>("group");
    o.subgroup = r.required<QString>("subgroup");
    o.coach = r.required<QString>("coach");
    o.notes = r.required<QString>("notes");
    o.sets = r.required<std::vector<WorkoutSet>>("sets");
    return o;
}

QJsonValue Workout::toJson() const
{
    JsonObjectWriter w("Workout");
    w.write("id", id);
    w.write("date", date);
    w.write("title", title);
    w.write("course", course);
    w.write("group", group);
    w.write("subgroup", subgroup);
    w.write("coach", coach);
    w.write("notes", notes);
    w.write("sets", sets);
    return w;
}

} // namespace qvl
