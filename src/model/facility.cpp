/*
 * Reads and writes one venue record as a JSON object. Both directions must use the same key names,
 * and the four required keys are written even when their text is empty, because reading fails
 * without them.
 */
#include "model/facility.h"

namespace qvl {

Facility Facility::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Facility");
    Facility f;
    // Replaces the fresh id that the default construction just made, so links to this venue keep
    // working.
    f.id = r.required<QUuid>("id");
    f.name = r.required<QString>("name");
    f.location = r.required<QString>("location");
    f.notes = r.required<QString>("notes");
    f.lanes = r.optional<qint64>("lanes");
    f.course = r.optional<Course>("course");
    f.address = r.optional<QString>("address");
    f.city = r.optional<QString>("city");
    f.state = r.optional<QString>("state");
    f.zip = r.optional<QString>("zip");
    f.altitude = r.optional<qint64>("altitude");
    return f;
}

QJsonValue Facility::toJson() const
{
    JsonObjectWriter w("Facility");
    w.write("id", id);
    w.write("name", name);
    w.write("location", location);
    w.write("notes", notes);
    w.writeOptional("lanes", lanes);
    w.writeOptional("course", course);
    w.writeOptional("address", address);
    w.writeOptional("city", city);
    w.writeOptional("state", state);
    w.writeOptional("zip", zip);
    w.writeOptional("altitude", altitude);
    return w;
}

} // namespace qvl
