/*
 * Holds the member names known at each level of a sync payload and uses them to bring unknown
 * members of an earlier payload into an outgoing one. Each level's names sit in a set built once
 * and shared. wireKeySchema arranges copies of those sets into a tree whose children follow the
 * payload's nesting, and withComputersMembers adds further names to such a tree. The caller hands
 * the finished tree to carryUnknownKeys, which parses both payloads, merges them and writes new
 * bytes only if the merge changed something.
 */
#include "sync/wire/wire_key_schema.h"

#include "sync/wire/wire_json.h"

#include <initializer_list>

namespace qvl {

namespace {

// Builds a set from UTF-16 literals. Each pointer is read up to its terminating zero, so a name
// must be a terminated literal with no zero inside. A name listed twice is stored once.
QSet<QString> keySet(std::initializer_list<const char16_t*> names)
{
    QSet<QString> set;
    set.reserve(qsizetype(names.size()));
    for (const char16_t* name : names)
        set.insert(QString::fromUtf16(name));
    return set;
}

// Makes a schema level with no children. The set is a QSet copy that shares its data until one
// side is changed, so inserting into the returned schema's keys detaches it and leaves the shared
// static set as it was.
WireKeySchema leaf(const QSet<QString>& keys)
{
    return WireKeySchema{keys, {}};
}

} // namespace

// A name belongs in one of these sets only if this program writes that member itself. A listed
// name counts as known and is not carried from the earlier payload, so listing one the program
// doesn't write would lose its value when the item is sent back. Leaving out a name the program
// does write has the opposite effect: after the member is removed locally, the old value would
// return.
const QSet<QString>& teamWireKeys()
{
    // The function-local static is initialised under the language's own guard, so first calls from
    // several threads at once still build one set, and the returned reference stays good until
    // static destruction at exit.
    static const QSet<QString> keys = keySet({u"id", u"name", u"abbreviation", u"athletes", u"practiceNotes",
                                              u"shortName", u"coachName", u"seasonStartDate", u"seasonEndDate",
                                              u"practiceLogs", u"timeStandards", u"teamRecords", u"relayBestTimes",
                                              u"lsc"});
    return keys;
}

const QSet<QString>& athleteWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"firstName", u"middleName", u"lastName", u"dateOfBirth",
                                              u"gender", u"classYear", u"ussid", u"yearOfGraduation", u"bestTimes",
                                              u"birthDateKnown", u"manualAge", u"federationID", u"nameKana",
                                              u"isInactive", u"classYearBlank"});
    return keys;
}

const QSet<QString>& meetWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"name", u"importedDate", u"sourceFolderPath", u"sourceFiles",
                                              u"notes", u"facility", u"startDate", u"endDate", u"ageUpDate",
                                              u"course", u"entryDeadline", u"maxEventsPerAthlete",
                                              u"maxIndividualPerAthlete", u"maxRelayPerAthlete", u"scoringFormat",
                                              u"laneConfig", u"ambrelSetup", u"bonusRule", u"events",
                                              u"ageSettings", u"courseMode"});
    return keys;
}

// Of the names here, only "entries" gets a child schema in WireKeySchema::meet(). "resultEvents"
// is known by name alone, with nothing recorded about the names inside it.
const QSet<QString>& eventWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"number", u"name", u"gender", u"distance", u"stroke",
                                              u"eventType", u"round", u"ageGroup", u"sessionNumber",
                                              u"eventOrderInSession", u"meetDay", u"scheduledStartTime",
                                              u"relayLegCount", u"facility", u"startDateText", u"endDateText",
                                              u"course", u"individualEntryLimit", u"relayEntryLimit",
                                              u"rawImportFields", u"entries", u"numDives", u"resultEvents"});
    return keys;
}

const QSet<QString>& entryWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"teamID", u"athleteID", u"manualAthleteName", u"gender",
                                              u"seedTime", u"notes", u"heat", u"lane", u"relayDesignation",
                                              u"relayLegs", u"prelimRelayLegs", u"isExhibition", u"isBonus",
                                              u"diveList", u"diveScores", u"prelimDiveScores", u"reactionTime",
                                              u"strokeRates", u"finalTime", u"resultType", u"timeCode",
                                              u"placeInHeat", u"overallPlace", u"splits", u"prelimTime",
                                              u"prelimTimeCode", u"prelimHeat", u"prelimLane",
                                              u"prelimPlaceInHeat", u"prelimOverallPlace", u"prelimSplits",
                                              u"pointsScored", u"prelimPointsScored"});
    return keys;
}

// Serves both leg lists of an entry, "relayLegs" and "prelimRelayLegs", so a name added here
// becomes known in both.
const QSet<QString>& relayLegWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"athleteID", u"manualAthleteName", u"gender", u"split"});
    return keys;
}

const QSet<QString>& recordWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"eventName", u"gender", u"recordType", u"time",
                                              u"holderName", u"setDate", u"meetName", u"notes", u"category",
                                              u"setLabel", u"assignedTeamID", u"assignedMeetID",
                                              u"assignedFacilityID", u"course", u"minAge", u"maxAge",
                                              u"relayNames"});
    return keys;
}

const QSet<QString>& standardSetWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"name", u"notes", u"entries", u"category", u"assignedTeamID",
                                              u"assignedMeetID", u"levels"});
    return keys;
}

const QSet<QString>& standardLevelWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"code", u"name"});
    return keys;
}

const QSet<QString>& standardEntryWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"eventName", u"gender", u"standardTime", u"minAge", u"maxAge",
                                              u"course", u"levelTimes"});
    return keys;
}

const QSet<QString>& facilityWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"name", u"location", u"notes"});
    return keys;
}

// "relayLegs" has no child schema here, unlike the member of the same name in a meet entry: a
// swim's schema is a single level.
const QSet<QString>& swimWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"meetID", u"eventID", u"eventNumber", u"athleteID", u"teamID",
                                              u"isRelay", u"relayLetter", u"relayLegs", u"relayLegNames", u"gender",
                                              u"stroke", u"distance", u"lowAge", u"highAge", u"round", u"course",
                                              u"time", u"status", u"dqCode", u"isExhibition", u"place", u"points",
                                              u"heat", u"lane", u"reactionTime", u"reactionTimes", u"splits",
                                              u"strokeRates", u"legType", u"ageAtMeet", u"isConverted", u"swimDate",
                                              u"judgesDecision", u"divePointsTotal", u"diveSheet", u"isBonus",
                                              u"placeInHeat", u"seedTime", u"relayLegSplits", u"meetName",
                                              u"meetEntryID", u"source"});
    return keys;
}

const QSet<QString>& practiceEntryWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"date", u"teamID", u"teamNameSnapshot", u"source", u"title",
                                              u"body", u"structuredPractice", u"leaveTimeBlocks", u"notes",
                                              u"createdAt", u"updatedAt", u"groupID", u"session"});
    return keys;
}

const QSet<QString>& practiceGroupWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"name", u"canonicalGroup", u"athleteIDs", u"splitDays",
                                              u"teamID"});
    return keys;
}

const QSet<QString>& attendanceSessionWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"date", u"session", u"teamID", u"teamNameSnapshot", u"title",
                                              u"records", u"createdAt", u"updatedAt", u"groupCode",
                                              u"workoutID"});
    return keys;
}

const QSet<QString>& attendanceMarkWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"athleteID", u"codeToken", u"note", u"yardage"});
    return keys;
}

// The payload is an outer object with the one member "codes". The names of a single code are in
// attendanceCodeWireKeys, one level down.
const QSet<QString>& attendanceCodesWireKeys()
{
    static const QSet<QString> keys = keySet({u"codes"});
    return keys;
}

const QSet<QString>& attendanceCodeWireKeys()
{
    static const QSet<QString> keys = keySet({u"id", u"code", u"label", u"points", u"countsAsAbsence",
                                              u"countsAsTardy", u"isBuiltIn", u"isHidden"});
    return keys;
}

// Built from the innermost level outwards, because each level is moved into its parent: entry must
// have both leg children before it goes into event, and event must have its entries before it goes
// into schema. The path to a leg's names is then events, entries, relayLegs.
WireKeySchema WireKeySchema::meet()
{
    WireKeySchema entry = leaf(entryWireKeys());
    entry.children.emplace(QStringLiteral("relayLegs"), leaf(relayLegWireKeys()));
    entry.children.emplace(QStringLiteral("prelimRelayLegs"), leaf(relayLegWireKeys()));
    WireKeySchema event = leaf(eventWireKeys());
    event.children.emplace(QStringLiteral("entries"), std::move(entry));
    WireKeySchema schema = leaf(meetWireKeys());
    schema.children.emplace(QStringLiteral("events"), std::move(event));
    return schema;
}

WireKeySchema WireKeySchema::timeStandardSet()
{
    WireKeySchema schema = leaf(standardSetWireKeys());
    schema.children.emplace(QStringLiteral("levels"), leaf(standardLevelWireKeys()));
    schema.children.emplace(QStringLiteral("entries"), leaf(standardEntryWireKeys()));
    return schema;
}

WireKeySchema wireKeySchema(SyncDataset dataset)
{
    switch (dataset) {
    case SyncDataset::teams: {
        WireKeySchema schema = leaf(teamWireKeys());
        schema.children.emplace(QStringLiteral("athletes"), leaf(athleteWireKeys()));
        return schema;
    }
    case SyncDataset::meets:
        return WireKeySchema::meet();
    case SyncDataset::teamRecords:
        return leaf(recordWireKeys());
    case SyncDataset::timeStandards:
        return WireKeySchema::timeStandardSet();
    case SyncDataset::facilities:
        return leaf(facilityWireKeys());
    case SyncDataset::swimResults:
        return leaf(swimWireKeys());
    case SyncDataset::practiceEntries:
        return leaf(practiceEntryWireKeys());
    case SyncDataset::practiceGroups:
        return leaf(practiceGroupWireKeys());
    case SyncDataset::attendanceSessions: {
        WireKeySchema schema = leaf(attendanceSessionWireKeys());
        schema.children.emplace(QStringLiteral("records"), leaf(attendanceMarkWireKeys()));
        return schema;
    }
    case SyncDataset::attendanceCodes: {
        WireKeySchema schema = leaf(attendanceCodesWireKeys());
        schema.children.emplace(QStringLiteral("codes"), leaf(attendanceCodeWireKeys()));
        return schema;
    }
    }
    // Reached only for a value that no case names. The empty schema knows no members, so
    // everything in an earlier payload would count as unknown.
    return {};
}

// Takes the schema by value, so the names go into the caller's copy. It expects the tree
// wireKeySchema returns for the same dataset: indexing children creates a missing child, which
// would then know only the names added here and treat ordinary ones such as "id" as unknown.
WireKeySchema withComputersMembers(WireKeySchema schema, SyncDataset dataset)
{
    const auto add = [](WireKeySchema& level, std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names)
            level.keys.insert(QString::fromUtf16(name));
    };
    switch (dataset) {
    case SyncDataset::teams:
        add(schema, {u"abbreviationBlank"});
        add(schema.children[QStringLiteral("athletes")], {u"ageAsStored"});
        break;
    case SyncDataset::meets: {
        add(schema, {u"eventOrder", u"lanesAsStored", u"startDateTime", u"endDateTime", u"ageUpDateTime",
                     u"entryDeadlineTime"});
        // The reference stays valid while entries is looked up below, since that lookup touches
        // the event's own children map and not the one holding the event.
        WireKeySchema& event = schema.children[QStringLiteral("events")];
        add(event, {u"diveBoard", u"diveDistance", u"hasEntryEvent", u"genderDesignation", u"eventAsStored"});
        add(event.children[QStringLiteral("entries")], {u"storedFields"});
        break;
    }
    case SyncDataset::swimResults:
        add(schema, {u"diveBoard", u"eventAsStored"});
        break;
    // The remaining datasets have no additional names, and their schema is returned as it came.
    default:
        break;
    }
    return schema;
}

// With "id" and "name" known, payload {"id":"1","name":"A"} and earlier
// {"id":"1","name":"B","x":2} give {"id":"1","name":"A","x":2}: x is unknown and carried, while
// the outgoing name stands. A known member found only in the earlier payload stays absent, so a
// local removal holds.
QByteArray carryUnknownKeys(const QByteArray& payload, QByteArrayView earlier, const WireKeySchema& schema)
{
    const auto outgoing = WireJSON::tryRead(payload);
    if (!outgoing)
        return payload;
    const auto previous = WireJSON::tryRead(earlier);
    if (!previous)
        return payload;
    const WireJSON carried = outgoing->carryingUnknownKeys(*previous, schema);
    // Compares the parsed values, not the text, so a payload whose members are in another order
    // still counts as unchanged and goes back byte for byte.
    if (carried == *outgoing)
        return payload;
    // Here the whole payload is rewritten, not just extended: names come out sorted, spacing is
    // dropped and "/" is written as "\/". The bytes can therefore differ from the input in places
    // no carried member touched.
    return carried.write();
}

} // namespace qvl
