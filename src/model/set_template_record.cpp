/*
 * Reads and writes stored set templates as JSON and makes a record from a working main set.
 * Focuses, equipment and zones are held here as plain texts, and reading does not check them
 * against the enumerations; that happens in MainSetTemplate::fromRecord, so unknown texts survive
 * a load and save. fromTemplate goes the opposite way and turns enumeration values back into
 * texts.
 */
#include "model/set_template_record.h"

#include "model/saturating_arithmetic.h"
#include "model/set_template.h"

#include <algorithm>

namespace qvl {

namespace {

// Sorting by text makes the stored order independent of the order in which the enumeration
// declares its cases.
template <typename E>
QStringList sortedRawValues(const std::set<E>& values)
{
    QStringList texts;
    for (E value : values)
        texts.append(rawValue(value));
    // The raw values are ASCII, so comparing UTF-16 units is comparing code points.
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

SetLineRecord SetLineRecord::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "SetLineRecord");
    SetLineRecord l;
    l.reps = r.valueOr<qint64>("reps", l.reps);
    l.distance = r.valueOr<qint64>("distance", l.distance);
    l.stroke = r.valueOr<QString>("stroke", l.stroke);
    l.interval = r.valueOr<QString>("interval", l.interval);
    l.descriptor = r.valueOr<QString>("descriptor", l.descriptor);
    l.intoDescriptor = r.valueOr<QString>("intoDescriptor", l.intoDescriptor);
    return l;
}

QJsonValue SetLineRecord::toJson() const
{
    JsonObjectWriter w("SetLineRecord");
    w.write("reps", reps);
    w.write("distance", distance);
    w.write("stroke", stroke);
    w.write("interval", interval);
    w.write("descriptor", descriptor);
    w.write("intoDescriptor", intoDescriptor);
    return w;
}

qint64 SetTemplateRecord::totalYards() const
{
    // Works like SetTemplate::totalYards but takes rounds exactly as stored, without raising them
    // to at least 1.
    qint64 perRound = 0;
    for (const SetLineRecord& line : lines)
        perRound = saturatingAdd(perRound, saturatingMultiply(line.reps, line.distance));
    return saturatingMultiply(rounds, perRound);
}

SetTemplateRecord SetTemplateRecord::fromTemplate(const MainSetTemplate& source, std::optional<QUuid> id)
{
    SetTemplateRecord r;
    // An id passed in wins over the one the template remembers. With neither, the record keeps the
    // id it was constructed with.
    if (id)
        r.id = *id;
    else if (source.recordID)
        r.id = *source.recordID;
    r.name = source.name;
    r.focuses = sortedRawValues(source.focuses);
    r.rounds = source.base.rounds;
    // Drops any lines a default-constructed record may start with, so that only the source's lines
    // remain.
    r.lines.clear();
    // Filled by position, in the same field order that SetTemplate::fromRecord uses for the way
    // back.
    for (const SetLine& line : source.base.lines)
        r.lines.push_back({line.reps, line.distance, line.stroke, line.interval, line.descriptor, line.intoDescriptor});
    r.extras = source.base.extras;
    // Mirrors fromRecord, where empty notes become none.
    r.notes = source.base.notes.value_or(QString());
    // The range is copied as the working form holds it. A range derived in fromRecord is thus
    // written as a set one: a 1500-yard record with 0 and 0 comes back with 750 and 3000.
    r.minYards = source.minYards;
    r.maxYards = source.maxYards;
    r.requiresEquipment = sortedRawValues(source.requiresEquipment);
    // Unset zones stay unset, so a template for any zone does not turn into one with an empty
    // list.
    if (source.zones)
        r.zones = sortedRawValues(*source.zones);
    // createdAt and updatedAt still hold their defaults here, because the working form carries no
    // times.
    return r;
}

SetTemplateRecord SetTemplateRecord::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "SetTemplateRecord");
    SetTemplateRecord t;
    t.id = r.valueOr<QUuid>("id", t.id);
    t.name = r.valueOr<QString>("name", t.name);
    t.focuses = r.valueOr<QStringList>("focuses", {});
    t.rounds = r.valueOr<qint64>("rounds", t.rounds);
    // A missing key gives an empty list, not the lines a new record may start with; the single
    // values above fall back to the record's own defaults.
    t.lines = r.valueOr<std::vector<SetLineRecord>>("lines", {});
    t.minYards = r.valueOr<qint64>("minYards", t.minYards);
    t.maxYards = r.valueOr<qint64>("maxYards", t.maxYards);
    t.notes = r.valueOr<QString>("notes", t.notes);
    t.extras = r.valueOr<QStringList>("extras", {});
    t.requiresEquipment = r.valueOr<QStringList>("requiresEquipment", {});
    t.zones = r.optional<QStringList>("zones");
    t.createdAt = r.valueOr<QDateTime>("createdAt", t.createdAt);
    t.updatedAt = r.valueOr<QDateTime>("updatedAt", t.updatedAt);
    return t;
}

QJsonValue SetTemplateRecord::toJson() const
{
    JsonObjectWriter w("SetTemplateRecord");
    w.write("id", id);
    w.write("name", name);
    w.write("focuses", focuses);
    w.write("rounds", rounds);
    w.write("lines", lines);
    w.write("minYards", minYards);
    w.write("maxYards", maxYards);
    w.write("notes", notes);
    w.write("extras", extras);
    w.write("requiresEquipment", requiresEquipment);
    w.writeOptional("zones", zones);
    w.write("createdAt", createdAt);
    w.write("updatedAt", updatedAt);
    return w;
}

} // namespace qvl
