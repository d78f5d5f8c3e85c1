#include "model/lane_config.h"

namespace qvl {

LaneConfig LaneConfig::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "LaneConfig");
    LaneConfig c;
    c.mode = r.required<LaneAssignmentMode>("mode");
    c.laneCount = r.required<qint64>("laneCount");
    c.entriesPerEvent = r.required<qint64>("entriesPerEvent");
    return c;
}

QJsonValue LaneConfig::toJson() const
{
    JsonObjectWriter w("LaneConfig");
    w.write("mode", mode);
    w.write("laneCount", laneCount);
    w.write("entriesPerEvent", entriesPerEvent);
    return w;
}

} // namespace qvl
