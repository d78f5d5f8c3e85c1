/*
 * Converts attendance codes, marks and sessions to JSON objects and back, builds the factory code
 * list once, and decides which of two sessions comes first. Each reader fills a default-built
 * record key by key and returns it whole, and a session reads and writes its marks as the nested
 * list under "records". A writer uses the same key texts as its reader, so a key renamed on one
 * side alone makes stored data unreadable.
 */
#include "model/attendance.h"

namespace qvl {

AttendanceCode AttendanceCode::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "AttendanceCode");
    // Starts with a fresh id from the member's default, which the stored id then replaces. A
    // required key that fails throws, so a half-filled code never reaches the caller.
    AttendanceCode c;
    c.id = r.required<QUuid>("id");
    c.code = r.required<QString>("code");
    c.label = r.required<QString>("label");
    c.points = r.required<double>("points");
    c.countsAsAbsence = r.required<bool>("countsAsAbsence");
    c.countsAsTardy = r.required<bool>("countsAsTardy");
    c.isBuiltIn = r.required<bool>("isBuiltIn");
    c.isHidden = r.required<bool>("isHidden");
    return c;
}

QJsonValue AttendanceCode::toJson() const
{
    JsonObjectWriter w("AttendanceCode");
    w.write("id", id);
    w.write("code", code);
    w.write("label", label);
    w.write("points", points);
    w.write("countsAsAbsence", countsAsAbsence);
    w.write("countsAsTardy", countsAsTardy);
    w.write("isBuiltIn", isBuiltIn);
    w.write("isHidden", isHidden);
    return w;
}

const std::vector<AttendanceCode>& AttendanceCode::factoryDefaults()
{
    // A function-local static is built exactly once; a second thread that
    // asks meanwhile waits for the first.
    static const std::vector<AttendanceCode> list = [] {
        struct Row {
            const char* code;
            const char* label; // UTF-8
            double points;
            bool absence;
            bool tardy;
        };
        // Credit and the two flags are set independently: MED earns 1 and is no absence, while TA
        // earns 0 and counts as both absent and tardy. The thirds are written as divisions because
        // a rounded 0.33 would make three such marks worth 0.99 instead of 1.
        const Row rows[] = {
            {"P", "Present", 1, false, false},
            {"AE", "Absent Excused", 0, true, false},
            {"AU", "Absent Unexcused", 0, true, false},
            {"P1/4", "Present \u00BC", 0.25, false, false},
            {"P1/3", "Present \u2153", 1.0 / 3.0, false, false},
            {"P1/2", "Present \u00BD", 0.5, false, false},
            {"P2/3", "Present \u2154", 2.0 / 3.0, false, false},
            {"P3/4", "Present \u00BE", 0.75, false, false},
            {"TP", "Tardy Present", 1, false, true},
            {"TA", "Tardy Absent", 0, true, true},
            {"MED", "Medical Absence", 1, false, false},
            {"AA", "Academic Absence", 1, false, false},
        };
        std::vector<AttendanceCode> codes;
        codes.reserve(std::size(rows));
        for (const Row& row : rows) {
            // Each pass builds a new code, so every row gets its own id; the table holds none.
            AttendanceCode c;
            c.code = QString::fromUtf8(row.code);
            // The fraction signs take two or three bytes each in UTF-8, so the label has to be
            // decoded as UTF-8; read byte by byte, each sign would turn into several wrong
            // characters.
            c.label = QString::fromUtf8(row.label);
            c.points = row.points;
            c.countsAsAbsence = row.absence;
            c.countsAsTardy = row.tardy;
            c.isBuiltIn = true;
            c.isHidden = false;
            codes.push_back(std::move(c));
        }
        return codes;
    }();
    return list;
}

AttendanceMark AttendanceMark::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "AttendanceMark");
    AttendanceMark m;
    m.id = r.required<QUuid>("id");
    m.athleteID = r.required<QUuid>("athleteID");
    m.codeToken = r.required<QString>("codeToken");
    m.note = r.required<QString>("note");
    // Stays empty when nothing was recorded, which keeps that case apart from a recorded 0.
    m.yardage = r.optional<qint64>("yardage");
    return m;
}

QJsonValue AttendanceMark::toJson() const
{
    JsonObjectWriter w("AttendanceMark");
    w.write("id", id);
    w.write("athleteID", athleteID);
    w.write("codeToken", codeToken);
    w.write("note", note);
    w.writeOptional("yardage", yardage);
    return w;
}

AttendanceSessionEntry AttendanceSessionEntry::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "AttendanceSessionEntry");
    // The defaults take the current time for the date and both stamps; all three are overwritten
    // below, so no clock value survives a read.
    AttendanceSessionEntry e;
    e.id = r.required<QUuid>("id");
    e.date = r.required<QDateTime>("date");
    e.session = r.required<AttendanceSession>("session");
    e.teamID = r.required<QUuid>("teamID");
    e.teamNameSnapshot = r.required<QString>("teamNameSnapshot");
    e.title = r.required<QString>("title");
    e.records = r.required<std::vector<AttendanceMark>>("records");
    e.createdAt = r.required<QDateTime>("createdAt");
    e.updatedAt = r.required<QDateTime>("updatedAt");
    e.groupCode = r.optional<QString>("groupCode");
    e.workoutID = r.optional<QUuid>("workoutID");
    return e;
}

bool AttendanceSessionEntry::comesBefore(const AttendanceSessionEntry& a, const AttendanceSessionEntry& b)
{
    // The whole date-time is compared, so the slot counts only between sessions whose date-times
    // are equal.
    if (a.date != b.date)
        return a.date < b.date;
    // True for morning against afternoon only. Two sessions of the same date and slot give false
    // both ways, as a sort needs from its comparison; they count as equivalent.
    return a.session == AttendanceSession::am && b.session == AttendanceSession::pm;
}

QJsonValue AttendanceSessionEntry::toJson() const
{
    JsonObjectWriter w("AttendanceSessionEntry");
    w.write("id", id);
    w.write("date", date);
    w.write("session", session);
    w.write("teamID", teamID);
    w.write("teamNameSnapshot", teamNameSnapshot);
    w.write("title", title);
    w.write("records", records);
    w.write("createdAt", createdAt);
    w.write("updatedAt", updatedAt);
    w.writeOptional("groupCode", groupCode);
    w.writeOptional("workoutID", workoutID);
    return w;
}

} // namespace qvl
