/*
 * Decides whether a result has a usable mark, stores results as JSON, and works out a relay's
 * lead-off time from its splits. The JSON pair shares one set of keys, with required and optional
 * ones treated alike on both sides. The other two methods only read the members and change
 * nothing, so their answers follow the current values and are not cached.
 */
#include "model/swim_result.h"

#include "model/swim_time.h"

namespace qvl {

bool SwimResult::hasValidMark() const
{
    // Diving is judged by points alone: a diving result with a time but no points has no valid
    // mark.
    const double mark = isDiving() ? divePointsTotal : time;
    // Written so that NaN fails the test too.
    if (!(mark > 0))
        return false;
    // A positive time is not enough; a swim with any other status keeps its time but does not
    // count.
    return status == ResultStatus::ok;
}

// Values are taken over as read, with no range checks, so a highAge of 0 or a place below 1 gets
// through and users of the result must handle it. A new member needs a line here and in toJson, or
// it is lost on saving.
SwimResult SwimResult::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "SwimResult");
    SwimResult s;
    s.id = r.required<QUuid>("id");
    s.meetID = r.required<QUuid>("meetID");
    s.eventID = r.optional<QUuid>("eventID");
    s.eventNumber = r.required<qint64>("eventNumber");
    s.athleteID = r.optional<QUuid>("athleteID");
    s.teamID = r.optional<QUuid>("teamID");
    s.isRelay = r.required<bool>("isRelay");
    s.relayLetter = r.required<QString>("relayLetter");
    s.relayLegs = r.required<RelayLegs>("relayLegs");
    s.relayLegNames = r.required<QStringList>("relayLegNames");
    s.gender = r.required<Gender>("gender");
    s.stroke = r.required<Stroke>("stroke");
    s.distance = r.required<qint64>("distance");
    s.lowAge = r.required<qint64>("lowAge");
    s.highAge = r.required<qint64>("highAge");
    s.round = r.required<Round>("round");
    s.course = r.required<Course>("course");
    s.time = r.required<double>("time");
    s.status = r.required<ResultStatus>("status");
    s.dqCode = r.required<QString>("dqCode");
    s.isExhibition = r.required<bool>("isExhibition");
    s.place = r.required<qint64>("place");
    s.points = r.required<double>("points");
    s.heat = r.required<qint64>("heat");
    s.lane = r.required<qint64>("lane");
    s.reactionTime = r.required<double>("reactionTime");
    s.reactionTimes = r.required<std::vector<double>>("reactionTimes");
    s.splits = r.required<std::vector<double>>("splits");
    s.strokeRates = r.required<std::vector<double>>("strokeRates");
    s.legType = r.required<LegType>("legType");
    s.ageAtMeet = r.required<qint64>("ageAtMeet");
    s.isConverted = r.required<bool>("isConverted");
    s.swimDate = r.optional<QDateTime>("swimDate");
    s.judgesDecision = r.required<QString>("judgesDecision");
    s.divePointsTotal = r.required<double>("divePointsTotal");
    // An empty list that is present differs from an absent one, and isBonus false differs from
    // unset; both distinctions survive a round trip and count in the comparison.
    s.diveSheet = r.optional<std::vector<DiveScore>>("diveSheet");
    s.isBonus = r.optional<bool>("isBonus");
    s.placeInHeat = r.optional<qint64>("placeInHeat");
    s.seedTime = r.optional<double>("seedTime");
    s.relayLegSplits = r.optional<std::vector<double>>("relayLegSplits");
    s.diveBoard = r.optional<qint64>("diveBoard");
    return s;
}

QJsonValue SwimResult::toJson() const
{
    JsonObjectWriter w("SwimResult");
    w.write("id", id);
    w.write("meetID", meetID);
    w.writeOptional("eventID", eventID);
    w.write("eventNumber", eventNumber);
    w.writeOptional("athleteID", athleteID);
    w.writeOptional("teamID", teamID);
    w.write("isRelay", isRelay);
    w.write("relayLetter", relayLetter);
    w.write("relayLegs", relayLegs);
    w.write("relayLegNames", relayLegNames);
    w.write("gender", gender);
    w.write("stroke", stroke);
    w.write("distance", distance);
    w.write("lowAge", lowAge);
    w.write("highAge", highAge);
    w.write("round", round);
    w.write("course", course);
    w.write("time", time);
    w.write("status", status);
    w.write("dqCode", dqCode);
    w.write("isExhibition", isExhibition);
    w.write("place", place);
    w.write("points", points);
    w.write("heat", heat);
    w.write("lane", lane);
    w.write("reactionTime", reactionTime);
    w.write("reactionTimes", reactionTimes);
    w.write("splits", splits);
    w.write("strokeRates", strokeRates);
    w.write("legType", legType);
    w.write("ageAtMeet", ageAtMeet);
    w.write("isConverted", isConverted);
    w.writeOptional("swimDate", swimDate);
    w.write("judgesDecision", judgesDecision);
    w.write("divePointsTotal", divePointsTotal);
    w.writeOptional("diveSheet", diveSheet);
    w.writeOptional("isBonus", isBonus);
    w.writeOptional("placeInHeat", placeInHeat);
    w.writeOptional("seedTime", seedTime);
    w.writeOptional("relayLegSplits", relayLegSplits);
    w.writeOptional("diveBoard", diveBoard);
    return w;
}

std::optional<double> SwimResult::leadOffTimeFromSplits() const
{
    // From 100 up, a quarter of the distance is at least 25, the smallest interval tried below.
    if (!isRelay || splits.empty() || distance < 100)
        return std::nullopt;
    const qint64 d = distance;
    const qint64 n = qint64(splits.size());
    const qint64 q = d / 4;
    std::optional<qint64> splitNumber;
    // The smallest matching interval wins. A 400 relay with 8 splits fails at 25, which needs 16
    // or 15, and fits 50, which needs 8 or 7; its quarter is 100, so the lead-off ends at split
    // 100 / 50 = 2. With 7 splits, the finish left out, the answer is the same.
    for (const qint64 k : {25, 50, 100, 200}) {
        if (d % k == 0 && q % k == 0 && (n == d / k || n == d / k - 1)) {
            splitNumber = q / k;
            break;
        }
    }
    // Three or four splits that fit no interval are taken as one per leg, with or without the
    // finish. A 1600 relay with 4 splits lands here, since even the 200 interval would need 8 or
    // 7.
    if (!splitNumber && (n == 3 || n == 4))
        splitNumber = 1;
    if (!splitNumber || *splitNumber < 1 || *splitNumber > n)
        return std::nullopt;
    // Split numbers count from 1 and the vector from 0.
    const double time = splits[size_t(*splitNumber - 1)];
    // A split stored as 0 gives no time at all, and the neighbouring splits are not tried instead.
    if (!isValidSwimTime(time))
        return std::nullopt;
    return time;
}

} // namespace qvl
