/*
 * Converts a practice group to and from its JSON object, using a default-constructed group as the
 * source of most fallbacks.
 */
#include "model/practice_group.h"

#include "model/json_set_coding.h"

namespace qvl {

PracticeGroup PracticeGroup::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "PracticeGroup");
    PracticeGroup g;
    g.id = r.valueOr<QUuid>("id", g.id);
    g.name = r.valueOr<QString>("name", g.name);
    g.canonicalGroup = r.valueOr<TrainingGroup>("canonicalGroup", g.canonicalGroup);
    g.athleteIDs = r.valueOr<std::vector<QUuid>>("athleteIDs", {});
    // The weekdays go through the SetJson wrapper here and in toJson; both sides must keep using
    // it so that the stored form stays readable.
    g.splitDays = r.valueOr<SetJson<DayOfWeek>>("splitDays", {}).values;
    g.teamID = r.optional<QUuid>("teamID");
    return g;
}

QJsonValue PracticeGroup::toJson() const
{
    JsonObjectWriter w("PracticeGroup");
    w.write("id", id);
    w.write("name", name);
    w.write("canonicalGroup", canonicalGroup);
    w.write("athleteIDs", athleteIDs);
    w.write("splitDays", SetJson<DayOfWeek>{splitDays});
    w.writeOptional("teamID", teamID);
    return w;
}

} // namespace qvl
