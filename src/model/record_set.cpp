/*
 * Names the event of a swimming or diving record and converts record sets, with their rows, to and
 * from JSON. The event name is derived from stroke, distance and relay flag whenever it is asked
 * for and is not stored. Reading is strict: apart from a row's date, every key is required.
 */
#include "model/record_set.h"

#include "model/event_key.h"

namespace qvl {

// For diving rows the distance field stands for the board instead of a length, so it is translated
// only after the stroke has been checked; a swimming distance must not be taken for a board.
std::optional<qint64> RecordRow::diveBoard() const
{
    if (stroke != Stroke::diving)
        return std::nullopt;
    return divingBoardFromEventDistance(distance);
}

QString RecordRow::eventName() const
{
    // A diving row whose distance gives no board also falls through to the general event name.
    if (const auto board = diveBoard())
        return divingBoardLabel(board) + QStringLiteral(" Diving");
    return EventKey{stroke, distance, isRelay}.displayName();
}

RecordRow RecordRow::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "RecordRow");
    RecordRow row;
    row.id = r.required<QUuid>("id");
    row.gender = r.required<Gender>("gender");
    row.stroke = r.required<Stroke>("stroke");
    row.distance = r.required<qint64>("distance");
    row.lowAge = r.required<qint64>("lowAge");
    row.highAge = r.required<qint64>("highAge");
    row.isRelay = r.required<bool>("isRelay");
    row.time = r.required<double>("time");
    row.holder = r.required<QString>("holder");
    // The one optional key of a row: a record may be kept without knowing when it was set.
    row.date = r.optional<QDateTime>("date");
    row.lsc = r.required<QString>("lsc");
    row.team = r.required<QString>("team");
    row.legType = r.required<LegType>("legType");
    row.relayNames = r.required<QString>("relayNames");
    row.meetName = r.required<QString>("meetName");
    row.isTie = r.required<bool>("isTie");
    return row;
}

QJsonValue RecordRow::toJson() const
{
    JsonObjectWriter w("RecordRow");
    w.write("id", id);
    w.write("gender", gender);
    w.write("stroke", stroke);
    w.write("distance", distance);
    w.write("lowAge", lowAge);
    w.write("highAge", highAge);
    w.write("isRelay", isRelay);
    w.write("time", time);
    w.write("holder", holder);
    w.writeOptional("date", date);
    w.write("lsc", lsc);
    w.write("team", team);
    w.write("legType", legType);
    w.write("relayNames", relayNames);
    w.write("meetName", meetName);
    w.write("isTie", isTie);
    return w;
}

RecordSet RecordSet::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "RecordSet");
    RecordSet s;
    s.id = r.required<QUuid>("id");
    s.name = r.required<QString>("name");
    s.course = r.required<Course>("course");
    s.year = r.required<QString>("year");
    s.description = r.required<QString>("description");
    s.flag = r.required<QString>("flag");
    // The key must be there even for a set without rows; the rows keep their stored order.
    s.rows = r.required<std::vector<RecordRow>>("rows");
    s.createdAt = r.required<QDateTime>("createdAt");
    return s;
}

QJsonValue RecordSet::toJson() const
{
    JsonObjectWriter w("RecordSet");
    w.write("id", id);
    w.write("name", name);
    w.write("course", course);
    w.write("year", year);
    w.write("description", description);
    w.write("flag", flag);
    w.write("rows", rows);
    w.write("createdAt", createdAt);
    return w;
}

} // namespace qvl
