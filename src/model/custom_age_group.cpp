/*
 * Turns an age band into a JSON object and back, with its events nested as a list; a field added
 * to the band must be named in both methods, or it would not survive saving and loading.
 */
#include "model/custom_age_group.h"

namespace qvl {

CustomAgeGroup CustomAgeGroup::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "CustomAgeGroup");
    CustomAgeGroup g;
    g.id = r.required<QUuid>("id");
    g.lowAge = r.required<qint64>("lowAge");
    g.highAge = r.required<qint64>("highAge");
    g.events = r.required<std::vector<EventKey>>("events");
    g.order = r.required<qint64>("order");
    return g;
}

QJsonValue CustomAgeGroup::toJson() const
{
    JsonObjectWriter w("CustomAgeGroup");
    w.write("id", id);
    w.write("lowAge", lowAge);
    w.write("highAge", highAge);
    w.write("events", events);
    w.write("order", order);
    return w;
}

} // namespace qvl
