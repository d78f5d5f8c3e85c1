/*
 * Reads and writes one athlete's attendance for one day as a JSON object. The type has no default
 * constructor, so the reader gathers all seven values first and builds the row in its last step.
 */
#include "model/attendance_record.h"

namespace qvl {

AttendanceRecord AttendanceRecord::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "AttendanceRecord");
    // Read in declaration order so the first failing key is the one reported.
    QUuid id = r.required<QUuid>("id");
    QDateTime date = r.required<QDateTime>("date");
    QUuid athleteID = r.required<QUuid>("athleteID");
    const bool present = r.required<bool>("present");
    const qint64 yardage = r.required<qint64>("yardage");
    std::optional<QUuid> workoutID = r.optional<QUuid>("workoutID");
    QString notes = r.required<QString>("notes");
    // C++ leaves the order of evaluating call arguments open, hence the locals above. Both ids are
    // QUuid, so swapping them here would still compile.
    return AttendanceRecord(id, std::move(date), athleteID, present, yardage, workoutID, std::move(notes));
}

QJsonValue AttendanceRecord::toJson() const
{
    JsonObjectWriter w("AttendanceRecord");
    w.write("id", id);
    w.write("date", date);
    w.write("athleteID", athleteID);
    w.write("present", present);
    w.write("yardage", yardage);
    w.writeOptional("workoutID", workoutID);
    w.write("notes", notes);
    return w;
}

} // namespace qvl
