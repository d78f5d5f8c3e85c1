/*
 * Reads and writes a relay best time as a JSON object. fromJson and toJson have to agree on keys
 * and types, and both pass the legs through LegIDList, which turns an empty optional into a JSON
 * null and back.
 */
#include "model/relay_best_time.h"

namespace qvl {

namespace {

// A list of athlete ids whose elements may be null. Local to this record so
// that the null-element form stays a choice of this record's JSON.
struct LegIDList {
    std::vector<std::optional<QUuid>> ids;

    static LegIDList fromJson(const QJsonValue& v)
    {
        // toArray() gives an empty array for a value of another type, so without this check a
        // wrong value would read as a relay without legs.
        if (!v.isArray())
            throw JsonReadError(QStringLiteral("expected an array"));
        const QJsonArray array = v.toArray();
        LegIDList out;
        out.ids.reserve(size_t(array.size()));
        for (const QJsonValue& element : array) {
            // Only null becomes an empty place. Any other element goes to the UUID reader, since
            // skipping one would move the later legs forward.
            if (element.isNull())
                out.ids.push_back(std::nullopt);
            else
                out.ids.push_back(readJson<QUuid>(element));
        }
        return out;
    }

    QJsonValue toJson() const
    {
        QJsonArray array;
        // Both branches append, so three legs with the second unlinked give three elements, the
        // middle one null.
        for (const auto& id : ids)
            array.append(id ? writeJson(*id) : QJsonValue(QJsonValue::Null));
        return array;
    }
};

} // namespace

RelayBestTime RelayBestTime::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "RelayBestTime");
    RelayBestTime t;
    t.id = r.required<QUuid>("id");
    t.teamID = r.optional<QUuid>("teamID");
    t.stroke = r.required<Stroke>("stroke");
    t.distance = r.required<qint64>("distance");
    t.gender = r.required<Gender>("gender");
    t.letter = r.required<QString>("letter");
    t.time = r.required<double>("time");
    t.course = r.required<Course>("course");
    t.date = r.optional<QDateTime>("date");
    t.meetName = r.required<QString>("meetName");
    t.legNames = r.required<QString>("legNames");
    t.legIDs = r.required<LegIDList>("legIDs").ids;
    return t;
}

QJsonValue RelayBestTime::toJson() const
{
    JsonObjectWriter w("RelayBestTime");
    w.write("id", id);
    w.writeOptional("teamID", teamID);
    w.write("stroke", stroke);
    w.write("distance", distance);
    w.write("gender", gender);
    w.write("letter", letter);
    w.write("time", time);
    w.write("course", course);
    w.writeOptional("date", date);
    w.write("meetName", meetName);
    w.write("legNames", legNames);
    w.write("legIDs", LegIDList{legIDs});
    return w;
}

} // namespace qvl
