/*
 * Converts stopwatch swims and their splits to and from JSON. A swim carries its splits as a
 * nested list, so StopwatchSplit's form is part of StopwatchSwim's. Each fromJson mirrors its
 * toJson key by key, and a key renamed or made optional on one side has to change on the other
 * too.
 */
#include "model/stopwatch_swim.h"

namespace qvl {

StopwatchSplit StopwatchSplit::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "StopwatchSplit");
    StopwatchSplit s;
    // Replaces the fresh id the default member initializer made, so a split keeps its identity
    // across saving and loading.
    s.id = r.required<QUuid>("id");
    s.splitNumber = r.required<qint64>("splitNumber");
    s.splitTime = r.required<double>("splitTime");
    // Taken as stored; it is not checked against the sum of the split times.
    s.cumulativeTime = r.required<double>("cumulativeTime");
    return s;
}

QJsonValue StopwatchSplit::toJson() const
{
    JsonObjectWriter w("StopwatchSplit");
    w.write("id", id);
    w.write("splitNumber", splitNumber);
    w.write("splitTime", splitTime);
    w.write("cumulativeTime", cumulativeTime);
    return w;
}

StopwatchSwim StopwatchSwim::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "StopwatchSwim");
    StopwatchSwim s;
    s.id = r.required<QUuid>("id");
    s.date = r.required<QDateTime>("date");
    s.raceNumber = r.required<qint64>("raceNumber");
    s.finalTime = r.required<double>("finalTime");
    s.splits = r.required<std::vector<StopwatchSplit>>("splits");
    s.label = r.required<QString>("label");
    // These five stay unset for a swim not yet assigned, which is a normal state and not a read
    // error.
    s.athleteID = r.optional<QUuid>("athleteID");
    s.stroke = r.optional<Stroke>("stroke");
    s.distance = r.optional<qint64>("distance");
    s.course = r.optional<Course>("course");
    s.savedResultID = r.optional<QUuid>("savedResultID");
    return s;
}

QJsonValue StopwatchSwim::toJson() const
{
    JsonObjectWriter w("StopwatchSwim");
    w.write("id", id);
    w.write("date", date);
    w.write("raceNumber", raceNumber);
    w.write("finalTime", finalTime);
    w.write("splits", splits);
    w.write("label", label);
    // Unset values leave no key behind, so reading the object back yields unset members again and
    // the two swims compare equal.
    w.writeOptional("athleteID", athleteID);
    w.writeOptional("stroke", stroke);
    w.writeOptional("distance", distance);
    w.writeOptional("course", course);
    w.writeOptional("savedResultID", savedResultID);
    return w;
}

} // namespace qvl
