/*
 * Converts the lane settings to and from a JSON object with the same three keys, and lists the
 * lanes of one parity by their distance from the middle of the pool.
 */
#include "model/lane_config.h"

#include <algorithm>
#include <cmath>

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

std::vector<qint64> laneNumbersCenterOut(qint64 parity, qint64 laneCount)
{
    if (laneCount < 1)
        return {};
    laneCount = std::min(laneCount, maxNumberedLanes);
    std::vector<qint64> lanes;
    for (qint64 lane = 1; lane <= laneCount; ++lane) {
        if ((lane & 1) == parity)
            lanes.push_back(lane);
    }
    // An even count puts the centre between two lanes, hence the double: with 8 lanes it is 4.5,
    // so lanes 1, 3, 5 and 7 lie 3.5, 1.5, 0.5 and 2.5 away.
    const double centre = double(laneCount + 1) / 2.0;
    // Lanes were collected in ascending order, so a stable sort keeps the
    // lower lane first among lanes at equal distance.
    std::stable_sort(lanes.begin(), lanes.end(), [centre](qint64 a, qint64 b) {
        return std::fabs(double(a) - centre) < std::fabs(double(b) - centre);
    });
    return lanes;
}

} // namespace qvl
