/*
 * Checks the wire JSON helpers on small literal payloads: which member names count as known, how
 * unknown members are carried forward, how three versions merge, and how lists are put in normal
 * form. Known names come first because the later behaviour rests on them: the key sets build the
 * nested schemas, and a schema decides what carrying may copy from an earlier payload. Merging and
 * normalizing take no schema, only a set of member names whose lists must keep their positions.
 * Most tests run a table of named rows, parse the texts, call one operation and compare written
 * JSON, so a failure names its row.
 */
#include "sync/wire/wire_json.h"
#include "sync/wire/wire_key_schema.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

namespace qvl::wire_merge_test {

// Parses a literal up to its terminating NUL, so a test text can't contain an embedded zero byte.
// Rows that feed broken JSON go to the byte-level carryUnknownKeys instead of through this helper.
WireJSON J(const char* json)
{
    return WireJSON::read(QByteArrayView(json));
}

// Being a set, the result silently collapses a name typed twice and ignores the order of the list.
// That is why the key set test also compares against literal counts.
QSet<QString> names(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* name : list)
        set.insert(QString::fromLatin1(name));
    return set;
}

// The names handed to threeWayMerge and normalized as lists to be treated by position. The set is
// built on first use and lives until the program ends, so returning a reference is fine.
const QSet<QString>& relayKeys()
{
    static const QSet<QString> keys = names({"relayLegs", "prelimRelayLegs"});
    return keys;
}

// Turns a value into text that gtest can print on failure. Where both sides of a comparison pass
// through here, spacing in the expected literal doesn't matter; where the right side is a raw
// literal, it has to match the writer's output character for character, as in {"a":1,"b":3}
// without blanks.
std::string show(const WireJSON& value)
{
    return value.write().toStdString();
}

} // namespace qvl::wire_merge_test

namespace qvl {

using namespace wire_merge_test;

// Pins the exact names, because membership changes behaviour: a name in the set stays removed when
// the local side drops it, while a name outside it is copied back from the earlier payload. Adding
// or losing a name therefore shows up here before it alters what carrying does.
TEST(WireKeySets, MatchTheAgreedNames)
{
    struct Case {
        const QSet<QString>& keys;
        // Written out by hand rather than derived from the production sets, so a change there has
        // to be repeated here on purpose.
        QSet<QString> expected;
    };
    const Case cases[] = {
        {teamWireKeys(), names({"id", "name", "abbreviation", "athletes", "practiceNotes", "shortName", "coachName",
                                "seasonStartDate", "seasonEndDate", "practiceLogs", "timeStandards", "teamRecords",
                                "relayBestTimes", "lsc"})},
        {athleteWireKeys(), names({"id", "firstName", "middleName", "lastName", "dateOfBirth", "gender", "classYear",
                                   "ussid", "yearOfGraduation", "bestTimes", "birthDateKnown", "manualAge",
                                   "federationID", "nameKana", "isInactive",
                                   // written and read by computers only
                                   "classYearBlank"})},
        {meetWireKeys(), names({"id", "name", "importedDate", "sourceFolderPath", "sourceFiles", "notes", "facility",
                                "startDate", "endDate", "ageUpDate", "course", "entryDeadline", "maxEventsPerAthlete",
                                "maxIndividualPerAthlete", "maxRelayPerAthlete", "scoringFormat", "laneConfig",
                                "ambrelSetup", "bonusRule", "events", "ageSettings",
                                // written and read by computers only
                                "courseMode"})},
        {eventWireKeys(), names({"id", "number", "name", "gender", "distance", "stroke", "eventType", "round",
                                 "ageGroup", "sessionNumber", "eventOrderInSession", "meetDay", "scheduledStartTime",
                                 "relayLegCount", "facility", "startDateText", "endDateText", "course",
                                 "individualEntryLimit", "relayEntryLimit", "rawImportFields", "entries",
                                 // written and read by computers only
                                 "numDives", "resultEvents"})},
        {entryWireKeys(), names({"id", "teamID", "athleteID", "manualAthleteName", "gender", "seedTime", "notes",
                                 "heat", "lane", "relayDesignation", "relayLegs", "prelimRelayLegs", "isExhibition",
                                 "isBonus", "diveList", "diveScores", "prelimDiveScores", "reactionTime",
                                 "strokeRates", "finalTime", "resultType", "timeCode", "placeInHeat", "overallPlace",
                                 "splits", "prelimTime", "prelimTimeCode", "prelimHeat", "prelimLane",
                                 "prelimPlaceInHeat", "prelimOverallPlace", "prelimSplits", "pointsScored",
                                 "prelimPointsScored"})},
        {relayLegWireKeys(), names({"id", "athleteID", "manualAthleteName", "gender", "split"})},
        {recordWireKeys(), names({"id", "eventName", "gender", "recordType", "time", "holderName", "setDate",
                                  "meetName", "notes", "category", "setLabel", "assignedTeamID", "assignedMeetID",
                                  "assignedFacilityID", "course", "minAge", "maxAge", "relayNames"})},
        {standardSetWireKeys(), names({"id", "name", "notes", "entries", "category", "assignedTeamID",
                                       "assignedMeetID", "levels"})},
        {standardLevelWireKeys(), names({"id", "code", "name"})},
        {standardEntryWireKeys(), names({"id", "eventName", "gender", "standardTime", "minAge", "maxAge", "course",
                                         "levelTimes"})},
        {facilityWireKeys(), names({"id", "name", "location", "notes"})},
        {swimWireKeys(), names({"id", "meetID", "eventID", "eventNumber", "athleteID", "teamID", "isRelay",
                                "relayLetter", "relayLegs", "relayLegNames", "gender", "stroke", "distance",
                                "lowAge", "highAge", "round", "course", "time", "status", "dqCode", "isExhibition",
                                "place", "points", "heat", "lane", "reactionTime", "reactionTimes", "splits",
                                "strokeRates", "legType", "ageAtMeet", "isConverted", "swimDate", "judgesDecision",
                                "divePointsTotal", "diveSheet", "isBonus", "placeInHeat", "seedTime",
                                "relayLegSplits", "meetName", "meetEntryID", "source"})},
        {practiceEntryWireKeys(), names({"id", "date", "teamID", "teamNameSnapshot", "source", "title", "body",
                                         "structuredPractice", "leaveTimeBlocks", "notes", "createdAt", "updatedAt",
                                         "groupID", "session"})},
        {practiceGroupWireKeys(), names({"id", "name", "canonicalGroup", "athleteIDs", "splitDays", "teamID"})},
        {attendanceSessionWireKeys(), names({"id", "date", "session", "teamID", "teamNameSnapshot", "title",
                                             "records", "createdAt", "updatedAt", "groupCode", "workoutID"})},
        {attendanceMarkWireKeys(), names({"id", "athleteID", "codeToken", "note", "yardage"})},
        {attendanceCodesWireKeys(), names({"codes"})},
        {attendanceCodeWireKeys(), names({"id", "code", "label", "points", "countsAsAbsence", "countsAsTardy",
                                          "isBuiltIn", "isHidden"})},
    };
    // Expected counts, matched to the rows above purely by index: the first, 14, belongs to the
    // team keys and the last, 8, to the single attendance code. A new row needs its count at the
    // same position.
    const qsizetype sizes[] = {14, 16, 22, 24, 34, 5, 18, 8, 3, 8, 4, 43, 14, 6, 11, 5, 1, 8};
    // An ASSERT, not an EXPECT: the loop indexes both arrays with one counter, so unequal lengths
    // would read past the end of the shorter one.
    ASSERT_EQ(std::size(cases), std::size(sizes));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].keys, cases[i].expected) << "key set " << i;
        // Catches what equality can't: if a name were doubled in place of another both here and in
        // the production set, the two would still be equal, but the team set would hold 13 names
        // instead of 14.
        EXPECT_EQ(cases[i].keys.size(), sizes[i]) << "key set " << i;
    }
}

// Builds each expected schema by hand from the key sets and compares it with what wireKeySchema
// returns. Every child hangs under a name that is also in its parent's key set, so the nested list
// is itself a known member and carrying descends into it instead of copying it.
TEST(WireKeySchemas, OnePerDatasetNestedAsThePayloads)
{
    // A schema with known names but no children. Known members of such an object are left exactly
    // as the outgoing payload has them, whatever structure they contain.
    const auto leaf = [](const QSet<QString>& keys) { return WireKeySchema{keys, {}}; };
    // Takes the schema by value, adds one child to that copy and returns it, so calls can be
    // nested and a shared piece such as the entry schema is never altered by its users.
    const auto with = [](WireKeySchema schema, const char* child, WireKeySchema childSchema) {
        schema.children.emplace(QString::fromLatin1(child), std::move(childSchema));
        return schema;
    };
    // An entry has two separate relay lists, and both need a child schema. With only one
    // registered, unknown members inside the legs of the other list would no longer be carried.
    const WireKeySchema entry = with(with(leaf(entryWireKeys()), "relayLegs", leaf(relayLegWireKeys())),
                                     "prelimRelayLegs", leaf(relayLegWireKeys()));
    // Gives the path events, entries, then relayLegs or prelimRelayLegs: four levels of objects,
    // each with its own known names.
    const WireKeySchema meet = with(leaf(meetWireKeys()), "events", with(leaf(eventWireKeys()), "entries", entry));
    const WireKeySchema standards = with(with(leaf(standardSetWireKeys()), "levels", leaf(standardLevelWireKeys())),
                                         "entries", leaf(standardEntryWireKeys()));
    struct Case {
        SyncDataset dataset;
        WireKeySchema expected;
    };
    // Swim results are a leaf even though their key set contains "relayLegs": there the member is
    // known but has no child schema, unlike the same name inside a meet entry.
    const Case cases[] = {
        {SyncDataset::teams, with(leaf(teamWireKeys()), "athletes", leaf(athleteWireKeys()))},
        {SyncDataset::meets, meet},
        {SyncDataset::teamRecords, leaf(recordWireKeys())},
        {SyncDataset::timeStandards, standards},
        {SyncDataset::facilities, leaf(facilityWireKeys())},
        {SyncDataset::swimResults, leaf(swimWireKeys())},
        {SyncDataset::practiceEntries, leaf(practiceEntryWireKeys())},
        {SyncDataset::practiceGroups, leaf(practiceGroupWireKeys())},
        {SyncDataset::attendanceSessions, with(leaf(attendanceSessionWireKeys()), "records",
                                               leaf(attendanceMarkWireKeys()))},
        {SyncDataset::attendanceCodes, with(leaf(attendanceCodesWireKeys()), "codes", leaf(attendanceCodeWireKeys()))},
    };
    // Ties the table to the enum: a dataset added to SyncDataset without a row here fails at once.
    // Only the number is compared, so each row must name a different dataset.
    ASSERT_EQ(std::size(cases), allCases<SyncDataset>().size());
    for (const Case& c : cases)
        EXPECT_EQ(wireKeySchema(c.dataset), c.expected) << rawValue(c.dataset).toStdString();
    // The named accessors must agree with the lookup by dataset, since the carry tests below use
    // WireKeySchema::meet() directly.
    EXPECT_EQ(WireKeySchema::meet(), meet);
    EXPECT_EQ(WireKeySchema::timeStandardSet(), standards);
}

// Carrying goes one way: the outgoing payload decides every value it has and every list element it
// contains, and the earlier payload only supplies members that the schema doesn't know and the
// outgoing object lacks. List elements are paired by id, not by position.
TEST(CarryUnknownKeys, Cases)
{
    struct Case {
        const char* name;
        const char* outgoing;
        // Source of unknown members only. Its known values are ignored, so "name":"Phone" never
        // replaces "Local".
        const char* earlier;
        const char* expected;
    };
    // In the relay leg row, L2 exists on both sides: split is a known name, so 30 stays over 29,
    // while reactionTime is not a relay leg key and 0.2 is added. L3 is only in the earlier
    // payload and is not revived, and L9 is only in the outgoing one and gains nothing. The leg
    // stays second in its list because the outgoing order is kept.
    const Case cases[] = {
        {"an unknown top-level member arrives in the outgoing payload",
         R"({"id":"M","name":"Local"})", R"({"id":"M","name":"Phone","pool":"East"})",
         R"({"id":"M","name":"Local","pool":"East"})"},
        {"a known member removed locally is not brought back",
         R"({"id":"M"})", R"({"id":"M","notes":"old"})", R"({"id":"M"})"},
        {"an unknown member in both keeps the outgoing value",
         R"({"id":"M","pool":"West"})", R"({"id":"M","pool":"East"})", R"({"id":"M","pool":"West"})"},
        {"the second relay leg of an entry of an event carries by id",
         R"({"id":"M","events":[{"id":"E","entries":[{"id":"N","relayLegs":[{"id":"L1"},{"id":"L2","split":30},{"id":"L9"}]}]}]})",
         R"({"id":"M","events":[{"id":"E","entries":[{"id":"N","relayLegs":[{"id":"L1"},{"id":"L2","split":29,"reactionTime":0.2},{"id":"L3","reactionTime":0.3}]}]}]})",
         R"({"id":"M","events":[{"id":"E","entries":[{"id":"N","relayLegs":[{"id":"L1"},{"id":"L2","split":30,"reactionTime":0.2},{"id":"L9"}]}]}]})"},
        {"an event whose id is not in the earlier payload gets nothing",
         R"({"id":"M","events":[{"id":"E2"}]})", R"({"id":"M","events":[{"id":"E1","color":"red"}]})",
         R"({"id":"M","events":[{"id":"E2"}]})"},
        {"a list against an object under a known member stays as it is; unknown members beside it carry",
         R"({"id":"M","events":[{"id":"E","entries":[{"id":"N","relayLegs":[]}]}]})",
         R"({"id":"M","events":[{"id":"E","entries":[{"id":"N","relayLegs":{"shape":"object"},"heatSheet":3}]}]})",
         R"({"id":"M","events":[{"id":"E","entries":[{"id":"N","relayLegs":[],"heatSheet":3}]}]})"},
        {"a known member without a child schema is left as it is",
         R"({"id":"M","laneConfig":{"lanes":8}})", R"({"id":"M","laneConfig":{"lanes":6,"extra":1}})",
         R"({"id":"M","laneConfig":{"lanes":8}})"},
    };
    // Every row is a meet, so one schema serves the table; a row for another dataset would need
    // its own.
    const WireKeySchema schema = WireKeySchema::meet();
    for (const Case& c : cases) {
        const WireJSON carried = J(c.outgoing).carryingUnknownKeys(J(c.earlier), schema);
        EXPECT_EQ(show(carried), show(J(c.expected))) << c.name;
        // Runs the same row through the byte-level function, so that the parsed and the byte
        // variants can't drift apart.
        const QByteArray bytes = carryUnknownKeys(QByteArray(c.outgoing), QByteArray(c.earlier), schema);
        // The bytes come back as written when nothing was carried.
        EXPECT_EQ(show(WireJSON::read(bytes)), show(J(c.expected))) << c.name;
    }
    // A schema without keys knows nothing: everything the outgoing value
    // lacks is carried.
    EXPECT_EQ(show(J(R"({"a":1})").carryingUnknownKeys(J(R"({"a":2,"b":3})"), WireKeySchema{})), R"({"a":1,"b":3})");
    // Not both objects: the outgoing value unchanged.
    EXPECT_EQ(show(J("[1]").carryingUnknownKeys(J(R"({"b":3})"), schema)), "[1]");
}

// Here the exact bytes matter, not just the JSON value. When nothing is added, the caller must get
// its own buffer back, without a pass through the writer.
TEST(CarryUnknownKeys, ReturnsTheInputBytesWhenNothingIsCarried)
{
    const WireKeySchema schema = WireKeySchema::meet();
    // The blanks make this text differ from the compact form the writer produces, so a needless
    // parse and rewrite would show as changed bytes. It already has "pool", which is what makes
    // the second row below a no-op.
    const QByteArray unsorted = R"({ "name" : "Local", "id" : "M", "pool" : "West" })";
    struct Case {
        const char* name;
        // Readable or not: broken and empty earlier payloads must act as if there were nothing to
        // carry, not as an error that loses the outgoing bytes.
        QByteArray earlier;
    };
    const Case cases[] = {
        {"nothing unknown", R"({"id":"M","name":"Phone"})"},
        {"the unknown member is already there", R"({"pool":"East"})"},
        {"the earlier payload is unreadable", "{not json"},
        {"the earlier payload is empty", ""},
    };
    for (const Case& c : cases) {
        const QByteArray result = carryUnknownKeys(unsorted, c.earlier, schema);
        EXPECT_EQ(result, unsorted) << c.name;
        // Stricter than the equality above: a fresh array with identical content would pass that
        // check but fails this one, which requires the same underlying data.
        EXPECT_TRUE(result.isSharedWith(unsorted)) << c.name;
    }
    // The reverse situation: the outgoing text is cut off, while the earlier payload does have an
    // unknown "pool". Since there is no object to add it to, the text comes back untouched.
    const QByteArray unreadable = "{\"id\": ";
    EXPECT_TRUE(carryUnknownKeys(unreadable, R"({"pool":"East"})", schema).isSharedWith(unreadable));
}

// The rules for object members follow from the base. A member that only one side changed takes
// that side's state, deletion included; if both changed it, remote wins, even when remote's change
// was to delete it. So local {"id":1,"notes":"changed"} against a remote without notes loses them,
// while a local deletion gives way to a remote edit. Without a base nothing can be recognised as
// deleted, so members of both sides are joined and remote wins where they share a name.
TEST(ThreeWayMerge, Cases)
{
    struct Case {
        const char* name;
        const char* local;
        const char* base; // nullptr: no base
        const char* remote;
        const char* expected;
    };
    // In the identified list row, "new" is in neither base nor remote, so it is a local addition
    // and stays. "gone" is in the base but not in remote, so it was deleted there and goes. "kept"
    // merges member by member: local changed v, remote added w, and both survive. "added" is
    // unknown to local and base and goes to the end, after the elements in local order, although
    // remote lists it first.
    const Case cases[] = {
        {"base equals remote: local exactly, though it differs everywhere",
         R"({"name":"L","notes":"l","x":[3,2]})", R"({"name":"B","extra":1})", R"({"extra":1,"name":"B"})",
         R"({"name":"L","notes":"l","x":[3,2]})"},
        {"both change the name: remote wins", R"({"name":"A"})", R"({"name":"C"})", R"({"name":"B"})",
         R"({"name":"B"})"},
        {"local notes and remote name both survive", R"({"name":"C","notes":"local"})",
         R"({"name":"C","notes":"base"})", R"({"name":"remote","notes":"base"})",
         R"({"name":"remote","notes":"local"})"},
        {"remote deletes notes that local changed: absent", R"({"id":1,"notes":"changed"})",
         R"({"id":1,"notes":"base"})", R"({"id":1})", R"({"id":1})"},
        {"local deletes notes, remote left them: absent", R"({"id":1})", R"({"id":1,"notes":"base"})",
         R"({"id":1,"notes":"base","name":"new"})", R"({"id":1,"name":"new"})"},
        {"local deletes notes, remote changed them: remote value", R"({"id":1})", R"({"id":1,"notes":"base"})",
         R"({"id":1,"notes":"remote"})", R"({"id":1,"notes":"remote"})"},
        {"no base: remote members win and are added", R"({"a":1,"b":2})", nullptr, R"({"b":3,"c":4})",
         R"({"a":1,"b":3,"c":4})"},
        {"a base that is no object counts as none", R"({"a":1})", "[]", R"({"b":2})", R"({"a":1,"b":2})"},
        {"local scalar, remote object: remote", R"(5)", R"(4)", R"({"a":1})", R"({"a":1})"},
        {"local object, remote scalar: remote", R"({"a":1})", R"({"a":0})", R"(7)", R"(7)"},
        {"local list, remote no list: remote", R"([1])", R"([0])", R"("x")", R"("x")"},
        {"4 local and 3 remote relay legs merge by position to 3",
         R"({"relayLegs":[{"s":1,"l":"a"},{"s":2},{"s":3},{"s":4}]})",
         R"({"relayLegs":[{"s":1},{"s":2},{"s":3},{"s":4}]})",
         R"({"relayLegs":[{"s":10},{"s":2,"r":"b"},{"s":3}]})",
         R"({"relayLegs":[{"s":10,"l":"a"},{"s":2,"r":"b"},{"s":3}]})"},
        {"relay legs: remote longer, extra elements taken from remote",
         R"({"prelimRelayLegs":[{"s":1}]})", nullptr, R"({"prelimRelayLegs":[{"s":5},{"s":6}]})",
         R"({"prelimRelayLegs":[{"s":5},{"s":6}]})"},
        {"identified lists: local-only stays, deleted remotely goes, remote-only appended",
         R"({"e":[{"id":"new","v":1},{"id":"kept","v":"local"},{"id":"gone","v":0}]})",
         R"({"e":[{"id":"kept","v":"base"},{"id":"gone","v":0}]})",
         R"({"e":[{"id":"added","v":2},{"id":"kept","v":"base","w":"remote"}]})",
         R"({"e":[{"id":"new","v":1},{"id":"kept","v":"local","w":"remote"},{"id":"added","v":2}]})"},
        {"identified lists: deleted locally, unchanged remotely, stays deleted",
         R"({"e":[{"id":"a"}]})", R"({"e":[{"id":"a"},{"id":"b","v":1}]})", R"({"e":[{"id":"a"},{"id":"b","v":1},{"id":"c"}]})",
         R"({"e":[{"id":"a"},{"id":"c"}]})"},
        {"identified lists: deleted locally, changed remotely, comes back",
         R"({"e":[{"id":"a"}]})", R"({"e":[{"id":"a"},{"id":"b","v":1}]})", R"({"e":[{"id":"a"},{"id":"b","v":2}]})",
         R"({"e":[{"id":"a"},{"id":"b","v":2}]})"},
        {"identified lists: a duplicate local id keeps the first",
         R"({"e":[{"id":"a","v":1},{"id":"a","v":2}]})", R"({"e":[]})", R"({"e":[{"id":"z"}]})",
         R"({"e":[{"id":"a","v":1},{"id":"z"}]})"},
        {"one element without id: the remote list whole",
         R"({"e":[{"id":"a","v":1},{"v":"no id"}]})", R"({"e":[{"id":"a"}]})", R"({"e":[{"id":"a"},{"id":"b"}]})",
         R"({"e":[{"id":"a"},{"id":"b"}]})"},
        {"an id that is no text makes the list unidentified",
         R"({"e":[{"id":1}]})", nullptr, R"({"e":[{"id":"b"}]})", R"({"e":[{"id":"b"}]})"},
        {"the second relay leg of an entry of an event merges inside identified lists",
         R"({"events":[{"id":"E","entries":[{"id":"N","relayLegs":[{"id":"L1","split":28},{"id":"L2","split":31,"note":"local"}]}]}]})",
         R"({"events":[{"id":"E","entries":[{"id":"N","relayLegs":[{"id":"L1","split":28},{"id":"L2","split":31}]}]}]})",
         R"({"events":[{"id":"E","entries":[{"id":"N","relayLegs":[{"id":"L1","split":28},{"id":"L2","split":30.5}]}]}]})",
         R"({"events":[{"id":"E","entries":[{"id":"N","relayLegs":[{"id":"L1","split":28},{"id":"L2","note":"local","split":30.5}]}]}]})"},
        {"plain lists are taken from remote", R"({"splits":[1,2,3]})", R"({"splits":[1,2]})",
         R"({"splits":[1,2,4]})", R"({"splits":[1,2,4]})"},
        {"empty lists on every side are identified lists", R"({"e":[]})", nullptr, R"({"e":[]})", R"({"e":[]})"},
    };
    // Rows are checked with EXPECT, so one failing row doesn't hide the ones after it.
    for (const Case& c : cases) {
        const WireJSON local = J(c.local);
        // Owns the parsed base for the whole iteration, because the merge receives only a pointer
        // to it. An empty optional stands for a row without a base and becomes a null pointer in
        // the call.
        const std::optional<WireJSON> base = c.base ? std::optional(J(c.base)) : std::nullopt;
        // The relay names apply to every row, so lists under them pair up by index even where the
        // legs have ids, while lists under "e" or "events" pair up by id. In the row with 4 local
        // and 3 remote legs, index 0 merges {"s":1,"l":"a"}, base {"s":1} and remote {"s":10} to s
        // 10 with l kept. Remote decides the length, so the local leg at index 3 is dropped.
        const WireJSON merged = WireJSON::threeWayMerge(local, base ? &*base : nullptr, J(c.remote), relayKeys());
        EXPECT_EQ(show(merged), show(J(c.expected))) << c.name;
    }
}

// Shows that the set of preserved names alone picks the merge strategy: the same three values give
// different lengths.
TEST(ThreeWayMerge, RelayLegsNotPreservedMergeAsIdentifiedLists)
{
    // Without the preserved names the same legs (with ids) merge by "id":
    // the local-only fourth leg stays.
    const WireJSON local = J(R"({"relayLegs":[{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"}]})");
    const WireJSON base = J(R"({"relayLegs":[{"id":"1"},{"id":"2"},{"id":"3"}]})");
    // The extra "s":1 is needed. If remote equalled the base, the merge would return local as it
    // is, and both calls below would give 4 legs whichever strategy applied.
    const WireJSON remote = J(R"({"relayLegs":[{"id":"1"},{"id":"2"},{"id":"3","s":1}]})");
    EXPECT_EQ(WireJSON::threeWayMerge(local, &base, remote, {}).arrayForKey(u"relayLegs").size(), 4u);
    // By position the remote length of 3 holds, so leg "4" disappears although neither base nor
    // remote ever had it.
    EXPECT_EQ(WireJSON::threeWayMerge(local, &base, remote, relayKeys()).arrayForKey(u"relayLegs").size(), 3u);
}

// Covers the two building blocks for lists matched by id. The index tolerates elements it can't
// use, whereas the test for an identified list is all or nothing.
TEST(IdentifiedLists, IndexAndTest)
{
    // Five elements for the separate cases: a first "a", a "b", a repeated "a", an object without
    // id and a bare number.
    const WireJSON list = J(R"([{"id":"a","v":1},{"id":"b"},{"id":"a","v":2},{"v":3},5])");
    const auto index = WireJSON::indexByID(*list.ifArray());
    // Only "a" and "b" remain: the repeated id adds no entry, and the last two elements are
    // skipped.
    EXPECT_EQ(index.size(), 2);
    // The first "a" wins, with v 1 and not 2, which matches the merge row where a duplicate local
    // id keeps the first.
    EXPECT_EQ(show(*index.value(QStringLiteral("a"))), R"({"id":"a","v":1})");
    EXPECT_FALSE(WireJSON::isIdentifiedObjectArray(*list.ifArray()));
    // An empty list has no element that breaks the rule. This lets a side whose list is empty
    // still merge by id, rather than being replaced by the remote list whole.
    EXPECT_TRUE(WireJSON::isIdentifiedObjectArray({}));
    EXPECT_TRUE(WireJSON::isIdentifiedObjectArray(*J(R"([{"id":"x"}])").ifArray()));
    // Having an "id" member is not enough: its value must be text, so null disqualifies the list
    // just as the number 1 does in the merge table.
    EXPECT_FALSE(WireJSON::isIdentifiedObjectArray(*J(R"([{"id":null}])").ifArray()));
}

// Normal form sorts lists by id so that order alone doesn't make two payloads differ, but leaves
// lists under the preserved names alone, since their order carries meaning.
TEST(NormalForm, SortsIdentifiedListsExceptPreservedOnes)
{
    const WireJSON meet = WireJSON::read(test::readFixture(QStringLiteral("sync/wire/meet_payload.json")));
    // Returns a new value and leaves meet as read, which the copy made further down depends on.
    const WireJSON normal = meet.normalized(relayKeys());
    const auto& events = normal.arrayForKey(u"events");
    // Stops the test before the indexing below if the fixture doesn't have exactly two events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].idText(), QStringLiteral("E1"));
    EXPECT_EQ(events[1].idText(), QStringLiteral("E2"));
    // The relay legs keep their order, though "L1" < "L2" < ... happens to
    // be sorted: reverse them first to see it.
    WireJSON reversed = meet;
    // Must be a reference: it reaches into the copy so that the reversal changes reversed itself.
    // The path goes through the first event in the fixture's own order, whereas legIds looks for
    // "E2", so both mean the same legs only while the fixture lists E2 first.
    auto& legs = *(*(*reversed.ifObject()->at(QStringLiteral("events")).ifArray())[0]
                        .ifObject()->at(QStringLiteral("entries")).ifArray())[0]
                      .ifObject()->at(QStringLiteral("relayLegs")).ifArray();
    std::reverse(legs.begin(), legs.end());
    // Finds the event by id rather than by index, because normalizing moves E2 from the first to
    // the second place. It expects two events, and every leg must have a text id since the result
    // is dereferenced unchecked.
    const auto legIds = [](const WireJSON& value) {
        QStringList ids;
        const WireJSON& event = value.arrayForKey(u"events")[0].idText() == QStringLiteral("E2")
            ? value.arrayForKey(u"events")[0]
            : value.arrayForKey(u"events")[1];
        for (const WireJSON& leg : event.arrayForKey(u"entries")[0].arrayForKey(u"relayLegs"))
            ids << *leg.idText();
        return ids;
    };
    const QStringList reversedIds{QStringLiteral("L4"), QStringLiteral("L3"), QStringLiteral("L2"), QStringLiteral("L1")};
    // With the names preserved, the reversed order L4 to L1 comes through, so the lack of sorting
    // is really visible.
    EXPECT_EQ(legIds(reversed.normalized(relayKeys())), reversedIds);
    // Without preserved names the same legs are an ordinary identified list and get sorted. The
    // parentheses around the expected list keep the macro from splitting it at its commas.
    EXPECT_EQ(legIds(reversed.normalized({})),
              (QStringList{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3"), QStringLiteral("L4")}));

    // Idempotent; lists of numbers and lists with an element without id keep
    // their order; equal ids keep their relative order.
    EXPECT_EQ(normal.normalized(relayKeys()).write(), normal.write());
    EXPECT_EQ(show(J(R"([3,1,2])").normalized({})), "[3,1,2]");
    EXPECT_EQ(show(J(R"([{"id":"b"},{"v":1},{"id":"a"}])").normalized({})), R"([{"id":"b"},{"v":1},{"id":"a"}])");
    // The sort has to be stable: "a" moves to the front, and the two "b" elements follow with n 1
    // before n 2. Otherwise the same input could yield different normal forms.
    EXPECT_EQ(show(J(R"([{"id":"b","n":1},{"id":"a"},{"id":"b","n":2}])").normalized({})),
              R"([{"id":"a"},{"id":"b","n":1},{"id":"b","n":2}])");
    // Nested identified lists inside list elements are sorted too.
    EXPECT_EQ(show(J(R"([[{"id":"z"},{"id":"y"}]])").normalized({})), R"([[{"id":"y"},{"id":"z"}]])");
}

} // namespace qvl
