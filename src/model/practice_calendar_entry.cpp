/*
 * Converts a calendar entry to and from its JSON object, with the same key names on both sides.
 * Reading starts from a default-constructed entry and passes that entry's own values as fallbacks,
 * so the defaults are kept in one place, the struct.
 */
#include "model/practice_calendar_entry.h"

namespace qvl {

PracticeCalendarEntry PracticeCalendarEntry::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "PracticeCalendarEntry");
    PracticeCalendarEntry e;
    // An entry stored without an id gets the random one made at construction, so reading the same
    // text twice gives two entries that differ.
    e.id = r.valueOr<QUuid>("id", e.id);
    e.date = r.valueOr<QDateTime>("date", e.date);
    e.teamID = r.optional<QUuid>("teamID");
    e.teamNameSnapshot = r.valueOr<QString>("teamNameSnapshot", e.teamNameSnapshot);
    e.source = r.valueOr<Source>("source", e.source);
    e.title = r.valueOr<QString>("title", e.title);
    e.body = r.valueOr<QString>("body", e.body);
    e.structuredPractice = r.optional<Practice>("structuredPractice");
    // The fallback is an empty list, which is also the struct's default.
    e.leaveTimeBlocks = r.valueOr<QStringList>("leaveTimeBlocks", {});
    e.notes = r.valueOr<QString>("notes", e.notes);
    e.createdAt = r.valueOr<QDateTime>("createdAt", e.createdAt);
    e.updatedAt = r.valueOr<QDateTime>("updatedAt", e.updatedAt);
    e.groupID = r.optional<QUuid>("groupID");
    e.session = r.valueOr<DaySession>("session", e.session);
    return e;
}

QJsonValue PracticeCalendarEntry::toJson() const
{
    JsonObjectWriter w("PracticeCalendarEntry");
    w.write("id", id);
    w.write("date", date);
    w.writeOptional("teamID", teamID);
    w.write("teamNameSnapshot", teamNameSnapshot);
    w.write("source", source);
    w.write("title", title);
    w.write("body", body);
    w.writeOptional("structuredPractice", structuredPractice);
    w.write("leaveTimeBlocks", leaveTimeBlocks);
    w.write("notes", notes);
    w.write("createdAt", createdAt);
    w.write("updatedAt", updatedAt);
    w.writeOptional("groupID", groupID);
    w.write("session", session);
    return w;
}

} // namespace qvl
