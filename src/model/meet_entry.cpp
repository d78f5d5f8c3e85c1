/*
 * Reads and writes a meet entry as JSON, including its relay legs, and sums up its flags as
 * letters. Relay legs have their own coder because a leg may be unfilled: it is stored as null and
 * held as an empty optional, so the other legs keep their positions. The entry's reader and writer
 * use that coder for both the final and the preliminary legs.
 */
#include "model/meet_entry.h"

#include <QJsonArray>

namespace qvl {

// An array of an id, null and another id gives three legs with the second empty. Dropping the null
// would move the last swimmer up to the second leg. An empty array gives no legs.
RelayLegs JsonCoder<RelayLegs>::read(const QJsonValue& v)
{
    // Checked first because toArray() turns a value of another type into an empty array, which
    // would pass for a relay without legs.
    if (!v.isArray())
        throw JsonReadError(QStringLiteral("expected an array"));
    const QJsonArray array = v.toArray();
    RelayLegs legs;
    legs.reserve(size_t(array.size()));
    for (const QJsonValue& element : array) {
        if (element.isNull())
            legs.push_back(std::nullopt);
        else
            legs.push_back(JsonCoder<QUuid>::read(element));
    }
    return legs;
}

// Follows the same rules for the other JSON representation. Change both overloads together, or the
// same text could read differently depending on the route taken.
RelayLegs JsonCoder<RelayLegs>::read(JsonTreeValue v)
{
    if (!v.isArray())
        throw JsonReadError(QStringLiteral("expected an array"));
    RelayLegs legs;
    legs.reserve(size_t(v.size())); // elements already read into memory, not a count from the text
    for (const JsonTreeValue element : v.elements()) {
        if (element.isNull())
            legs.push_back(std::nullopt);
        else
            legs.push_back(JsonCoder<QUuid>::read(element));
    }
    return legs;
}

QJsonValue JsonCoder<RelayLegs>::write(const RelayLegs& legs)
{
    QJsonArray array;
    // The explicit null holds the place of an unfilled leg, so reading the array back gives the
    // same number of legs in the same order.
    for (const auto& leg : legs)
        array.append(leg ? JsonCoder<QUuid>::write(*leg) : QJsonValue(QJsonValue::Null));
    return array;
}

// Event, athlete and team are each optional, so an entry loads without them; the meet's id is
// required.
MeetEntry MeetEntry::fromJson(const JsonSource& v)
{
    JsonObjectReader r(v, "MeetEntry");
    MeetEntry e;
    e.id = r.required<QUuid>("id");
    e.meetID = r.required<QUuid>("meetID");
    e.eventID = r.optional<QUuid>("eventID");
    e.athleteID = r.optional<QUuid>("athleteID");
    e.teamID = r.optional<QUuid>("teamID");
    e.isRelay = r.required<bool>("isRelay");
    e.relayLetter = r.required<QString>("relayLetter");
    e.relayLegs = r.required<RelayLegs>("relayLegs");
    e.customTime = r.optional<double>("customTime");
    e.customCourse = r.optional<Course>("customCourse");
    e.isExhibition = r.required<bool>("isExhibition");
    e.isAlternate = r.required<bool>("isAlternate");
    e.isBonus = r.required<bool>("isBonus");
    e.isRelayOnly = r.required<bool>("isRelayOnly");
    e.heat = r.required<qint64>("heat");
    e.lane = r.required<qint64>("lane");
    e.notes = r.required<QString>("notes");
    e.createdAt = r.required<QDateTime>("createdAt");
    e.diveList = r.optional<QStringList>("diveList");
    // Optional, so an entry without preliminary legs stays distinct from one with an empty list.
    e.prelimRelayLegs = r.optional<RelayLegs>("prelimRelayLegs");
    e.relayLegSplits = r.optional<std::vector<double>>("relayLegSplits");
    e.manualAthleteName = r.optional<QString>("manualAthleteName");
    e.prelimHeat = r.optional<qint64>("prelimHeat");
    e.prelimLane = r.optional<qint64>("prelimLane");
    // Holds three states: absent, false and true. Test the value as well as its presence, because
    // a stored false also makes the optional non-empty.
    e.isScratched = r.optional<bool>("isScratched");
    return e;
}

// Writes the same keys as the reader, in the same order; required ones go out even when false,
// zero or empty, since reading fails without them.
QJsonValue MeetEntry::toJson() const
{
    JsonObjectWriter w("MeetEntry");
    w.write("id", id);
    w.write("meetID", meetID);
    w.writeOptional("eventID", eventID);
    w.writeOptional("athleteID", athleteID);
    w.writeOptional("teamID", teamID);
    w.write("isRelay", isRelay);
    w.write("relayLetter", relayLetter);
    w.write("relayLegs", relayLegs);
    w.writeOptional("customTime", customTime);
    w.writeOptional("customCourse", customCourse);
    w.write("isExhibition", isExhibition);
    w.write("isAlternate", isAlternate);
    w.write("isBonus", isBonus);
    w.write("isRelayOnly", isRelayOnly);
    w.write("heat", heat);
    w.write("lane", lane);
    w.write("notes", notes);
    w.write("createdAt", createdAt);
    w.writeOptional("diveList", diveList);
    w.writeOptional("prelimRelayLegs", prelimRelayLegs);
    w.writeOptional("relayLegSplits", relayLegSplits);
    w.writeOptional("manualAthleteName", manualAthleteName);
    w.writeOptional("prelimHeat", prelimHeat);
    w.writeOptional("prelimLane", prelimLane);
    w.writeOptional("isScratched", isScratched);
    return w;
}

} // namespace qvl

namespace qvl {

// The order is fixed as X, B, A whatever combination is set: an exhibition entry that is also an
// alternate gives "XA", and an entry with none of the three gives an empty string.
QString MeetEntry::flagLetters() const
{
    QString letters;
    if (isExhibition)
        letters += QLatin1Char('X');
    if (isBonus)
        letters += QLatin1Char('B');
    if (isAlternate)
        letters += QLatin1Char('A');
    return letters;
}

} // namespace qvl
