/*
 * Checks that the HRN record types survive the trip to JSON and back, and that damaged JSON costs
 * as little data as possible. Builder functions fill the records and nest them, legs in entries,
 * entries in events and athletes in teams, and expectCoding puts the results through the same set
 * of checks. The last test feeds hand-written JSON with wrong types to fromJson and pins down
 * which values are converted, which fields go absent and which list elements are dropped.
 */
#include "formats/sibling/hrn_records.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>

namespace qvl {
namespace hrn_records_test {
namespace {

// Pads n to twelve decimal digits, so id(12) ends in 000000000012. Giving different fields
// different numbers makes a mix-up of two ids show as a mismatch.
QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The 250 milliseconds make a date format that drops fractions of a second fail the round trip.
const QDateTime when(QDate(2024, 5, 1), QTime(10, 0, 0, 250), QTimeZone::utc());

// Every key the record writes for a full value, the empty value written as
// {}, the full value read back equal, and a non-object refused.
template <typename T>
void expectCoding(const T& full, QStringList keys)
{
    // Unset fields are not written, so a new field needs a value in its builder as well as its key
    // in the expected list; with neither, this check passes without having tested it.
    const QJsonObject json = full.toJson();
    QStringList written = json.keys();
    std::sort(written.begin(), written.end());
    // Both lists are sorted because callers give keys in the order of the record's fields, while
    // QJsonObject returns them by name. Comparing whole lists catches extra keys as well as
    // missing ones.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(written, keys);
    // fromJson returns an optional; comparing it directly with the value makes a refused object
    // fail the check instead of being dereferenced while empty.
    EXPECT_EQ(T::fromJson(json), full);
    // Through the JSON text as well: nothing depends on in-memory values.
    EXPECT_EQ(T::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object()), full);
    // Absent fields must be left out altogether, not written as null.
    EXPECT_TRUE(T{}.toJson().isEmpty());
    EXPECT_EQ(T::fromJson(QJsonObject{}), T{});
    EXPECT_FALSE(T::fromJson(QJsonValue(5)));
    // An empty array is refused although an empty object is accepted, so the reader has to look at
    // the JSON type and not just at whether anything is inside.
    EXPECT_FALSE(T::fromJson(QJsonValue(QJsonArray{})));
    EXPECT_FALSE(T::fromJson(QJsonValue(QJsonValue::Null)));
}

DiveScore dive()
{
    DiveScore d;
    d.code = QStringLiteral("101B");
    d.dd = 1.5;
    d.awards = {6, 6.5};
    return d;
}

// Initialised by position: the values must follow the declaration order of the members, here id,
// athlete id, name, gender and split.
HRNRelayLeg fullLeg()
{
    return HRNRelayLeg{id(1), id(2), QStringLiteral("Ann"), QStringLiteral("female"), QStringLiteral("30.12")};
}

HRNEntry fullEntry()
{
    HRNEntry e;
    e.id = id(3);
    e.teamID = id(4);
    e.athleteID = id(5);
    e.manualAthleteName = QStringLiteral("Bea");
    e.gender = QStringLiteral("female");
    e.seedTime = QStringLiteral("1:02.34");
    // An empty text is still a value: its key must be written and read back as present, unlike a
    // field that was left unset. The empty vectors, the false flag and the zero points below test
    // the same distinction for their types.
    e.notes = QString();
    e.heat = 2;
    e.lane = 4;
    e.relayDesignation = QStringLiteral("A");
    e.relayLegs = std::vector<HRNRelayLeg>{fullLeg()};
    // Present but empty, next to a filled relayLegs, so a list with no legs must not turn into an
    // absent one.
    e.prelimRelayLegs = std::vector<HRNRelayLeg>{};
    e.isExhibition = false;
    e.isBonus = true;
    e.diveList = QStringList{QStringLiteral("101B")};
    e.finalTime = QStringLiteral("1:01.00");
    e.resultType = QStringLiteral("F");
    e.timeCode = QStringLiteral("Q");
    e.placeInHeat = 1;
    e.overallPlace = 3;
    e.splits = std::vector<double>{30.5, 61.0};
    e.prelimTime = QStringLiteral("1:02.00");
    e.prelimTimeCode = QString();
    e.prelimHeat = 5;
    e.prelimLane = 6;
    e.prelimPlaceInHeat = 2;
    e.prelimOverallPlace = 8;
    e.prelimSplits = std::vector<double>{};
    e.pointsScored = 12.5;
    // Zero must be written too; treating it as missing would drop the key that MeetTree expects.
    e.prelimPointsScored = 0;
    e.diveScores = std::vector<DiveScore>{dive()};
    e.prelimDiveScores = std::vector<DiveScore>{};
    e.reactionTime = 0.65;
    e.strokeRates = std::vector<double>{48};
    return e;
}

HRNEvent fullEvent()
{
    HRNEvent e;
    e.id = id(6);
    e.number = 7;
    e.name = QStringLiteral("200 Freestyle Relay");
    e.gender = QStringLiteral("mixed");
    e.distance = 200;
    e.stroke = QStringLiteral("Freestyle");
    e.eventType = QStringLiteral("relay");
    e.round = QStringLiteral("Finals");
    e.ageGroup = QStringLiteral("11-12");
    e.sessionNumber = 1;
    e.eventOrderInSession = 3;
    e.meetDay = 2;
    e.scheduledStartTime = QStringLiteral("9:30 AM");
    e.relayLegCount = 4;
    e.facility = QStringLiteral("Pool");
    e.individualEntryLimit = 3;
    e.relayEntryLimit = 1;
    e.course = QStringLiteral("Y");
    // The empty second string has to stay, since dropping it would change the length of the list.
    e.rawImportFields = QStringList{QStringLiteral("E1"), QString()};
    // Nesting the full entry means the event's round trip also covers legs and dives.
    e.entries = std::vector<HRNEntry>{fullEntry()};
    return e;
}

TEST(HRNRecords, MeetTree)
{
    // The records are checked from the innermost outwards, so a fault in a leg is reported for the
    // leg first and then again for the records that contain it.
    expectCoding(fullLeg(), {"id", "athleteID", "manualAthleteName", "gender", "split"});
    expectCoding(fullEntry(),
                 {"id", "teamID", "athleteID", "manualAthleteName", "gender", "seedTime", "notes", "heat", "lane",
                  "relayDesignation", "relayLegs", "prelimRelayLegs", "isExhibition", "isBonus", "diveList",
                  "finalTime", "resultType", "timeCode", "placeInHeat", "overallPlace", "splits", "prelimTime",
                  "prelimTimeCode", "prelimHeat", "prelimLane", "prelimPlaceInHeat", "prelimOverallPlace",
                  "prelimSplits", "pointsScored", "prelimPointsScored", "diveScores", "prelimDiveScores",
                  "reactionTime", "strokeRates"});
    expectCoding(fullEvent(),
                 {"id", "number", "name", "gender", "distance", "stroke", "eventType", "round", "ageGroup",
                  "sessionNumber", "eventOrderInSession", "meetDay", "scheduledStartTime", "relayLegCount",
                  "facility", "individualEntryLimit", "relayEntryLimit", "course", "rawImportFields", "entries"});
    HRNMeet m;
    m.id = id(8);
    m.name = QStringLiteral("Spring");
    // The import date is a real date and time, whereas startDate, endDate and ageUpDate are plain
    // text. Their two different notations have to come back unchanged.
    m.importedDate = when;
    m.sourceFiles = QStringList{QStringLiteral("a.hy3")};
    m.notes = QStringLiteral("n");
    m.facility = QStringLiteral("Pool");
    m.startDate = QStringLiteral("03/07/2025");
    m.endDate = QStringLiteral("03/09/2025");
    m.ageUpDate = QStringLiteral("2025-03-07");
    m.course = QStringLiteral("Y");
    m.entryDeadline = QStringLiteral("03/01/2025");
    m.maxEventsPerAthlete = 5;
    m.maxIndividualPerAthlete = 3;
    m.maxRelayPerAthlete = 2;
    m.scoringFormat = ScoringFormat::nfhsDual;
    // Default-made settings objects still count as present, so their keys must appear in the
    // output, in contrast to settings that were not set.
    m.laneConfig = LaneConfig{};
    m.ambrelSetup = ZephaneSetup{};
    m.bonusRule = BonusEntryRule{};
    m.ageSettings = MeetAgeSettings{};
    m.events = std::vector<HRNEvent>{fullEvent()};
    expectCoding(m, {"id", "name", "importedDate", "sourceFiles", "notes", "facility", "startDate", "endDate",
                     "ageUpDate", "course", "entryDeadline", "maxEventsPerAthlete", "maxIndividualPerAthlete",
                     "maxRelayPerAthlete", "scoringFormat", "laneConfig", "ambrelSetup", "bonusRule",
                     "ageSettings", "events"});
}

HRNAthlete fullAthlete()
{
    HRNAthlete a;
    a.id = id(9);
    a.firstName = QStringLiteral("Ann");
    a.middleName = QStringLiteral("B");
    a.lastName = QStringLiteral("Adams");
    a.dateOfBirth = when;
    a.gender = QStringLiteral("female");
    a.classYear = QStringLiteral("SR");
    a.ussid = QStringLiteral("ABC123");
    a.yearOfGraduation = 2027;
    // Best times are text keyed by event name, so "59.10" keeps its trailing zero.
    a.bestTimes = std::map<QString, QString>{{QStringLiteral("100 Freestyle"), QStringLiteral("59.10")}};
    a.birthDateKnown = true;
    a.manualAge = 12;
    a.federationID = QStringLiteral("F1");
    // Characters outside Latin-1 check that the name survives the conversion to JSON text and
    // back.
    a.nameKana = QStringLiteral("\u30a2\u30f3");
    a.isInactive = false;
    return a;
}

TEST(HRNRecords, TeamTree)
{
    expectCoding(fullAthlete(), {"id", "firstName", "middleName", "lastName", "dateOfBirth", "gender", "classYear",
                                 "ussid", "yearOfGraduation", "bestTimes", "birthDateKnown", "manualAge",
                                 "federationID", "nameKana", "isInactive"});
    const HRNStandardLevel level{id(10), QStringLiteral("A"), QStringLiteral("A time")};
    expectCoding(level, {"id", "code", "name"});
    // Also filled by position, so inserting a member in the middle of the struct shifts the values
    // that follow; the two ages in a row would even compile when swapped.
    HRNStandardEntry row{id(11), QStringLiteral("100 Freestyle"), QStringLiteral("male"), QStringLiteral("59.99"),
                         10, 12, QStringLiteral("SCY"),
                         std::map<QString, QString>{{QStringLiteral("A"), QStringLiteral("1:00.00")}}};
    expectCoding(row, {"id", "eventName", "gender", "standardTime", "minAge", "maxAge", "course", "levelTimes"});
    HRNStandardSet set{id(12), QStringLiteral("Cuts"), QString(), std::vector<HRNStandardEntry>{row},
                       QStringLiteral("Age Group"), id(13), id(14), std::vector<HRNStandardLevel>{level}};
    expectCoding(set, {"id", "name", "notes", "entries", "category", "assignedTeamID", "assignedMeetID", "levels"});
    HRNRecord record{id(15), QStringLiteral("200 Medley Relay"), QStringLiteral("female"), QStringLiteral("Relay"),
                     QStringLiteral("1:50.12"), QStringLiteral("Team"), QStringLiteral("2024-02-01"),
                     QStringLiteral("Champs"), QStringLiteral("n"), QStringLiteral("Pool"), QStringLiteral("Pool"),
                     id(16), id(17), id(18), QStringLiteral("SCY"), 0, 109, QStringLiteral("A, B, C, D")};
    expectCoding(record, {"id", "eventName", "gender", "recordType", "time", "holderName", "setDate", "meetName",
                          "notes", "setLabel", "category", "assignedTeamID", "assignedMeetID", "assignedFacilityID",
                          "course", "minAge", "maxAge", "relayNames"});
    // The log carries its formatted text as bytes, with a plain text next to it as a separate
    // field.
    const HRNPracticeLog log{id(19), when, QStringLiteral("Monday"), QByteArray("{\\rtf1 hi}"), QStringLiteral("hi")};
    expectCoding(log, {"id", "date", "title", "rtfData", "plainTextFallback"});
    expectCoding(HRNFacility{id(20), QStringLiteral("Pool"), QStringLiteral("Town"), QString()},
                 {"id", "name", "location", "notes"});
    HRNTeam team;
    team.id = id(21);
    team.name = QStringLiteral("Alpha");
    team.abbreviation = QStringLiteral("ABC");
    team.shortName = QStringLiteral("Alp");
    team.coachName = QStringLiteral("Hal");
    team.athletes = std::vector<HRNAthlete>{fullAthlete()};
    team.timeStandards = std::vector<HRNStandardSet>{set};
    team.teamRecords = std::vector<HRNRecord>{record};
    team.seasonStartDate = when;
    // Ninety days on from 1 May 2024 is 30 July 2024 at the same time of day, so start and end
    // differ and an exchange of the two would show.
    team.seasonEndDate = when.addDays(90);
    team.practiceNotes = QStringLiteral("notes");
    team.practiceLogs = std::vector<HRNPracticeLog>{log};
    // Three levels deep: event name, then gender, then relay letter, leading to the time as text.
    team.relayBestTimes =
        HRNRelayTimeMap{{QStringLiteral("200 Freestyle Relay"), {{QStringLiteral("female"), {{QStringLiteral("A"), QStringLiteral("1:45.00")}}}}}};
    team.lsc = QStringLiteral("NE");
    expectCoding(team, {"id", "name", "abbreviation", "shortName", "coachName", "athletes", "timeStandards",
                        "teamRecords", "seasonStartDate", "seasonEndDate", "practiceNotes", "practiceLogs",
                        "relayBestTimes", "lsc"});
}

TEST(HRNRecords, SwimRecord)
{
    HRNSwimRecord s;
    s.id = id(22);
    s.meetID = id(23);
    s.eventID = id(24);
    s.eventNumber = 4;
    s.athleteID = id(25);
    s.teamID = id(26);
    s.isRelay = true;
    s.relayLetter = QStringLiteral("A");
    // The unknown second swimmer keeps its slot, so the third id still belongs to the third leg
    // and to "Cy" in the names below.
    s.relayLegs = RelayLegs{id(27), std::nullopt, id(28)};
    s.relayLegNames = QStringList{QStringLiteral("Ann"), QString(), QStringLiteral("Cy")};
    s.gender = Gender::mixed;
    s.stroke = Stroke::diving;
    s.distance = 200;
    s.lowAge = 11;
    s.highAge = 12;
    s.round = Round::swimOff;
    s.course = Course::lcm;
    // Swim times are numbers here, while an entry keeps its times as text such as "1:02.34". The
    // lenient test relies on that difference.
    s.time = 65.43;
    s.status = ResultStatus::ok;
    s.dqCode = QStringLiteral("7A");
    s.isExhibition = false;
    s.place = 3;
    s.points = 9.5;
    s.heat = 2;
    s.lane = 5;
    s.reactionTime = 0.7;
    s.reactionTimes = std::vector<double>{0.7, 0.2};
    // An empty list of splits must stay distinct from no splits at all, just as in an entry.
    s.splits = std::vector<double>{};
    s.strokeRates = std::vector<double>{50};
    s.legType = LegType::leadOff;
    s.ageAtMeet = 12;
    s.isConverted = true;
    s.swimDate = when;
    s.judgesDecision = QStringLiteral("ok");
    s.divePointsTotal = 245.6;
    s.diveSheet = std::vector<DiveScore>{dive()};
    s.isBonus = false;
    s.placeInHeat = 1;
    s.seedTime = 66.0;
    s.relayLegSplits = std::vector<double>{30.1};
    s.meetName = QStringLiteral("Champs");
    s.meetEntryID = id(29);
    s.source = QStringLiteral("Mac");
    expectCoding(s, {"id", "meetID", "eventID", "eventNumber", "athleteID", "teamID", "isRelay", "relayLetter",
                     "relayLegs", "relayLegNames", "gender", "stroke", "distance", "lowAge", "highAge", "round",
                     "course", "time", "status", "dqCode", "isExhibition", "place", "points", "heat", "lane",
                     "reactionTime", "reactionTimes", "splits", "strokeRates", "legType", "ageAtMeet",
                     "isConverted", "swimDate", "judgesDecision", "divePointsTotal", "diveSheet", "isBonus",
                     "placeInHeat", "seedTime", "relayLegSplits", "meetName", "meetEntryID", "source"});
    // The gap is written as null at index 1; leaving it out would move the third swimmer into
    // second place.
    EXPECT_TRUE(s.toJson().value(QStringLiteral("relayLegs")).toArray().at(1).isNull());
}

// One bad value leaves only its own field absent; arrays of records drop
// only the elements that are no records.
TEST(HRNRecords, LenientFields)
{
    // The values sit on the border between readable and not: numbers as text, fractions in
    // whole-number fields, blanks, a decimal comma, mixed lists and nulls.
    const QByteArray json = R"({
        "id": "not-a-uuid", "teamID": "0000000a-0000-4000-8000-00000000000b",
        "heat": "3", "lane": 3.9, "placeInHeat": "3.5", "overallPlace": true,
        "isBonus": "Yes", "isExhibition": " yes", "pointsScored": "12.5", "prelimPointsScored": "12,5",
        "seedTime": 61.2, "splits": [1, "2"], "prelimSplits": [], "strokeRates": [null],
        "diveList": ["101B", 2], "relayLegs": [{"gender": "f"}, 5, null, {"id": 7}],
        "diveScores": [{"code": "101B"}], "notes": null
    })";
    const std::optional<HRNEntry> e = HRNEntry::fromJson(QJsonDocument::fromJson(json).object());
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->id);
    // The hexadecimal digits may be in either case; the id in the JSON is lower case and still
    // compares equal.
    EXPECT_EQ(e->teamID, QUuid(QStringLiteral("0000000A-0000-4000-8000-00000000000B")));
    EXPECT_EQ(e->heat, 3);
    // A fractional number is cut, not rounded: 3.9 gives lane 3.
    EXPECT_EQ(e->lane, 3);
    // The same leniency does not reach text: "3" is read as 3 for the heat, but "3.5" is rejected,
    // and so is the boolean given for overallPlace.
    EXPECT_FALSE(e->placeInHeat);
    EXPECT_FALSE(e->overallPlace);
    EXPECT_EQ(e->isBonus, true);
    // The leading blank is enough to make " yes" unreadable, whereas "Yes" passes for isBonus.
    EXPECT_FALSE(e->isExhibition);
    EXPECT_EQ(e->pointsScored, 12.5);
    // A decimal comma is not understood, so "12,5" leaves the field absent and does not become 12.
    EXPECT_FALSE(e->prelimPointsScored);
    // A text field does not accept a number, so 61.2 is not turned into a seed time.
    EXPECT_FALSE(e->seedTime);
    // Lists of plain values are all or nothing: one text among the numbers discards the list,
    // since skipping it would shift the later splits. An empty list is kept as empty.
    EXPECT_FALSE(e->splits);
    EXPECT_EQ(e->prelimSplits, std::vector<double>{});
    EXPECT_FALSE(e->strokeRates);
    EXPECT_FALSE(e->diveList);
    ASSERT_TRUE(e->relayLegs);
    EXPECT_EQ(e->relayLegs->size(), 2u); // 5 and null are no legs; a leg with a bad id keeps its place
    // The list itself is present, but its dive has just a code and is dropped, which leaves zero
    // elements and not an absent field.
    EXPECT_EQ(e->diveScores, std::vector<DiveScore>{});
    EXPECT_FALSE(e->notes);
    // Null reads as absent, so writing the entry again leaves the key out.
    EXPECT_FALSE(e->toJson().contains(QStringLiteral("notes")));

    const QByteArray meetJson = R"({"events": {}, "scoringFormat": "Nope", "laneConfig": 5,
        "ambrelSetup": [], "importedDate": "soon"})";
    const std::optional<HRNMeet> m = HRNMeet::fromJson(QJsonDocument::fromJson(meetJson).object());
    ASSERT_TRUE(m);
    // With each of the five values unusable, the meet is still accepted and equals an empty one.
    EXPECT_EQ(*m, HRNMeet{});
    const std::optional<HRNMeet> events =
        HRNMeet::fromJson(QJsonDocument::fromJson(R"({"events": [{"number": 1}, 5, {"number": "2"}]})").object());
    ASSERT_TRUE(events && events->events);
    ASSERT_EQ(events->events->size(), 2u);
    // The 5 in the middle is dropped and the later event moves up to index 1, where its number
    // given as text is read as 2.
    EXPECT_EQ((*events->events)[1].number, 2);

    const QByteArray teamJson = R"({"name": 5, "abbreviation": "ABC",
        "athletes": [{"lastName": "A", "bestTimes": {"100 Free": 59.1}, "isInactive": 1, "manualAge": 12.5}, "x"],
        "relayBestTimes": {"200 Free Relay": {"male": {"A": 101.5}}},
        "practiceLogs": [{"rtfData": "not base64!", "plainTextFallback": "p"}],
        "timeStandards": [{"entries": [{"levelTimes": {"A": "1:00.00", "B": 5}, "minAge": " 7 "}]}]})";
    // These faults sit at several depths, and each should cost no more than the field or list
    // element it belongs to.
    const std::optional<HRNTeam> t = HRNTeam::fromJson(QJsonDocument::fromJson(teamJson).object());
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->name);
    EXPECT_EQ(t->abbreviation, QStringLiteral("ABC"));
    ASSERT_EQ(t->athletes->size(), 1u);
    // Maps follow the rule for plain lists: the number 59.1 among text values makes the whole map
    // absent, while the athlete stays.
    EXPECT_FALSE((*t->athletes)[0].bestTimes);
    // The number 1 is accepted as true.
    EXPECT_EQ((*t->athletes)[0].isInactive, true);
    EXPECT_EQ((*t->athletes)[0].manualAge, 12);
    // A number at the third level discards the complete relay map, not just that one letter.
    EXPECT_FALSE(t->relayBestTimes);
    // Bytes that are not valid base64 leave rtfData absent; the log and its plain text remain
    // usable.
    EXPECT_FALSE((*t->practiceLogs)[0].rtfData);
    EXPECT_EQ((*t->practiceLogs)[0].plainTextFallback, QStringLiteral("p"));
    const HRNStandardEntry& row = (*(*t->timeStandards)[0].entries)[0];
    // The good time for level A goes as well, because B holds a number.
    EXPECT_FALSE(row.levelTimes);
    // Blanks around a number in text are tolerated, unlike those around the yes of a flag.
    EXPECT_EQ(row.minAge, 7);

    const QByteArray swimJson = R"({"time": "1:05.43", "place": 3.0, "isRelay": "TRUE", "stroke": "a",
        "status": "", "gender": "Free", "relayLegs": ["00000000-0000-4000-8000-000000000001", null, 3],
        "diveSheet": [{"id": "00000000-0000-4000-8000-000000000001", "code": "101B", "dd": 1.2, "awards": [5],
                       "isVoluntary": false}], "swimDate": "soon"})";
    const std::optional<HRNSwimRecord> s = HRNSwimRecord::fromJson(QJsonDocument::fromJson(swimJson).object());
    ASSERT_TRUE(s);
    // Clock text is not converted into the numeric time, so "1:05.43" does not become 65.43.
    EXPECT_FALSE(s->time);
    EXPECT_EQ(s->place, 3);
    EXPECT_EQ(s->isRelay, true);
    // The stroke code is sensitive to case: a lower-case "a" is not accepted.
    EXPECT_FALSE(s->stroke);
    EXPECT_EQ(s->status, ResultStatus::ok);
    EXPECT_FALSE(s->gender);
    // A null leg alone would be allowed as a gap, but the 3 is neither an id nor null and makes
    // the whole list absent.
    EXPECT_FALSE(s->relayLegs);
    EXPECT_EQ(s->diveSheet, std::vector<DiveScore>{}); // the dive lacks "isFailed"
    EXPECT_FALSE(s->swimDate);                        // a date nobody can read is not made up
}

} // namespace
} // namespace hrn_records_test
} // namespace qvl
