// Importing a sibling meet document: the meet, sessions and events every
// part shares, then the roster with entries or with results.

#include "io/import/zephane_import.h"

#include "analysis/athlete_ages.h"

#include "io_fixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace qvl {
namespace zephane_import_test {
namespace {

using test::localDay;

// Decodes a test document. A failed decode prints the JSON and fails the test without stopping it,
// since an ASSERT cannot be used in a function that returns a value; the caller then goes on with
// an empty ZKMeet.
ZKMeet doc(const QByteArray& json)
{
    const std::optional<ZKMeet> meet = ZKMeet::decode(json);
    EXPECT_TRUE(meet) << json.toStdString();
    return meet.value_or(ZKMeet{});
}

// Seconds since 2001 of a local time, as the sibling program writes dates.
QByteArray number(const QDateTime& moment)
{
    // The constant is the start of 2001 in UTC, in milliseconds since 1970. Fixed notation with
    // three decimals keeps the milliseconds and avoids an exponent: a moment at 978307201500 gives
    // 1.500.
    return QByteArray::number(double(moment.toMSecsSinceEpoch() - 978307200000LL) / 1000.0, 'f', 3);
}

// Expects exactly one meet, but a wrong count does not stop the test, so db must hold at least one
// meet for front() to be valid. The reference points into db.meets.
const Meet& onlyMeet(const TeamDatabase& db)
{
    EXPECT_EQ(db.meets.size(), 1);
    return db.meets.front();
}

// Searches by event number, not by position, and returns the first match, or nullptr when no event
// has the number.
const MeetEvent* eventNumbered(const Meet& meet, qint64 n)
{
    for (const MeetEvent& e : meet.events)
        if (e.number == n)
            return &e;
    return nullptr;
}

// Sessions are numbered 4, 2 and 0 in that order. Session 4 lists events 0 and 1 along with 99 and
// -1, which point at no event; session 2 lists event 1 again; session 0 lists just the swim-off.
// The swim-off carries the same stableID as its parent, so a search by key alone could find
// either.
QByteArray eventsDocument()
{
    // Midnight of the first day; the session dates below are counted from it in whole days, two
    // after it and three before it.
    const QDateTime start = localDay(2025, 3, 7, 0);
    return QByteArray(R"({"name":"Spring Dual","course":"SCM","numLanes":8,"city":"Salem","state":"","startDate":)")
        + number(localDay(2025, 3, 7)) + R"(,"sessions":[)"
        + R"({"sessionNumber":4,"date":)" + number(start.addDays(2)) + R"(,"startTime":)"
        + number(localDay(2025, 3, 9, 17).addSecs(1800)) + R"(,"eventIndices":[0,1,99,-1]},)"
        + R"({"sessionNumber":2,"name":"Early","date":)" + number(start.addDays(-3)) + R"(,"eventIndices":[1,2]},)"
        + R"({"sessionNumber":0,"eventIndices":[3]}],)"
        + R"("events":[)"
        + R"({"eventNumber":1,"gender":"F","category":"individual","stroke":"A","distance":50,"stableID":"e1"},)"
        + R"({"eventNumber":2,"gender":"M","category":"relay","stroke":"F","distance":200,"roundFormat":"PF"},)"
        + R"({"orderNumber":3,"gender":"F","category":"diving","divingBoard":"3M","numDives":11},)"
        + R"({"eventNumber":4,"eventType":"SwimOff","swimOffParentKey":"e1","stableID":"e1"}]})";
}

TEST(ZephaneImport, EventsPartPlacesMeetSessionsAndEvents)
{
    TeamDatabase db;
    const ZKMeet meet = doc(eventsDocument());
    const ImportReport report =
        importZephaneMeet(meet, QStringLiteral("dual.zkx"), ZephaneImportPart::events, db, ImportOptions{});
    EXPECT_EQ(report.kind, QStringLiteral("Zephane (Events)"));
    EXPECT_EQ(report.fileName, QStringLiteral("dual.zkx"));
    EXPECT_EQ(report.meetsAdded, 1);
    EXPECT_EQ(report.eventsAdded, 3); // the swim-off adds no event

    const Meet& m = onlyMeet(db);
    EXPECT_EQ(m.name, QStringLiteral("Spring Dual"));
    // The document's SCM is stored as the one-letter course code.
    EXPECT_EQ(m.courseMode.raw, QStringLiteral("S"));
    EXPECT_EQ(m.lanes, 8);
    EXPECT_EQ(m.city, QStringLiteral("Salem"));
    // Session 0 is left out, and the other two keep the document's order, so 4 comes before 2.
    ASSERT_EQ(m.sessions.size(), 2u);
    EXPECT_EQ(m.sessions[0].number, 4);
    // The document gives this session no name, so one is made from its number.
    EXPECT_EQ(m.sessions[0].name, QStringLiteral("Session 4"));
    // Days count from 1 at the meet's start: March 9 in a meet that starts on March 7 is day 3.
    EXPECT_EQ(m.sessions[0].day, 3);
    // 17:00 plus 1800 seconds, written as a 12-hour clock time.
    EXPECT_EQ(m.sessions[0].startTime, QStringLiteral("5:30 PM"));
    EXPECT_EQ(m.sessions[0].warmupTime, QString());
    EXPECT_EQ(m.sessions[1].name, QStringLiteral("Early"));
    // Dated March 4, three days before the meet starts. Plain counting would give day -2; the day
    // is held at 1.
    EXPECT_EQ(m.sessions[1].day, 1);

    ASSERT_EQ(m.events.size(), 3u);
    // The first session listing an event wins.
    EXPECT_EQ(eventNumbered(m, 1)->session, 4);
    // Event 2 sits at index 1, which both sessions list; session 4 comes first in the document
    // although its number is higher.
    EXPECT_EQ(eventNumbered(m, 2)->session, 4);
    // This event has an orderNumber and no eventNumber, and it is still found under number 3.
    EXPECT_EQ(eventNumbered(m, 3)->session, 2);
    // The letter F on a relay means the medley relay, stored as the im stroke with isRelay set.
    EXPECT_EQ(eventNumbered(m, 2)->stroke, Stroke::im);
    EXPECT_TRUE(eventNumbered(m, 2)->isRelay);
    EXPECT_EQ(eventNumbered(m, 2)->rounds, QStringLiteral("PF"));
    EXPECT_EQ(eventNumbered(m, 3)->stroke, Stroke::diving);
    // The board text 3M is reduced to its height in metres.
    EXPECT_EQ(eventNumbered(m, 3)->diveBoard, 3);
    EXPECT_EQ(eventNumbered(m, 1)->kind, EventKind::entry);

    // A second run finds everything again.
    const ImportReport again =
        importZephaneMeet(meet, QStringLiteral("dual.zkx"), ZephaneImportPart::events, db, ImportOptions{});
    // Neither count can be negative in a sound report, so one sum of zero checks both.
    EXPECT_EQ(again.meetsAdded + again.eventsAdded, 0);
    EXPECT_EQ(onlyMeet(db).events.size(), 3u);
    EXPECT_EQ(onlyMeet(db).sessions.size(), 2u);
}

TEST(ZephaneImport, SwimOffParentAndHelpers)
{
    const ZKMeet meet = doc(eventsDocument());
    // Both event 0 and the swim-off have the stableID e1; the answer is the event that is not
    // itself a swim-off.
    EXPECT_EQ(swimOffParentIndex(*meet.events, QStringLiteral("e1")), 0);
    EXPECT_EQ(swimOffParentIndex(*meet.events, QStringLiteral("nope")), std::nullopt);
    const std::vector<ZKEvent> onlySwimOffs{(*meet.events)[3]};
    // With the swim-off alone in the list its own matching stableID does not count, so a swim-off
    // is not taken as its own parent.
    EXPECT_EQ(swimOffParentIndex(onlySwimOffs, QStringLiteral("e1")), std::nullopt);

    const QUuid a = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const RelayLegs legs = orderedRelayLegs(1, 4, {{1, a}, {3, c}, {6, QUuid::createUuid()}});
    // Leg numbers start at 1 and slots at 0: leg 1 goes to slot 0 and leg 3 to slot 2. Legs 2 and
    // 4 are absent and stay empty, and leg 6 does not fit four slots and is dropped.
    EXPECT_EQ(legs, (RelayLegs{a, std::nullopt, c, std::nullopt}));

    const std::vector<MeetEvent> results = zephaneMeetEvents(*meet.events, ZephaneImportPart::results);
    // The list has one element for each document event, the swim-off included, so its positions
    // match the document's event indices. The imported meet holds one event fewer.
    ASSERT_EQ(results.size(), 4u);
    // The part being imported decides the kind: result for results, entry for the roster.
    EXPECT_EQ(results[0].kind, EventKind::result);
    EXPECT_EQ(zephaneMeetEvents(*meet.events, ZephaneImportPart::rosterAndEntries)[0].kind, EventKind::entry);
}

// Event 0: 50 free; 1: 200 free relay; 2: 1 m diving; 3: swim-off of 0.
QByteArray rosterDocument()
{
    // The cases that matter are spread over the rows: team codes in mixed case, a relay seed for a
    // team without a roster (ZZZ), a dive list stored as base64 JSON with its rounds out of order,
    // relay legs with several spellings of the round, a leg number far out of range, and event
    // indices that are out of bounds or name the swim-off.
    return QByteArray(R"({"name":"Roster Meet","startDate":)") + number(localDay(2025, 1, 10)) + R"(,"events":[)"
        + R"({"eventNumber":1,"gender":"F","category":"individual","stroke":"A","distance":50,"stableID":"k1"},)"
        + R"({"eventNumber":2,"gender":"F","category":"relay","stroke":"G","distance":200,"roundFormat":"PF",)"
        + R"("relaySeedEntries":[{"relayTeamAbbr":"abc","relayTeamLetter":"A","seedTime":101.5,"assignedHeat":3,)"
        + R"("assignedLane":4,"isBonus":true},{"relayTeamAbbr":"ABC","relayTeamLetter":"B","assignedHeat":0,)"
        + R"("scratchStatus":"x","isExhibition":true},{"relayTeamAbbr":"ZZZ"}]},)"
        + R"({"eventNumber":3,"gender":"F","category":"diving","divingBoard":"1M","diveSheets":[{"athleteLastName":"ADAMS",)"
        + R"("athleteFirstName":"ann","athleteTeamAbbr":"abc","dataBlob":")"
        + QByteArray(R"({"dives":[{"round":2,"code":"203b","voluntary":true},{"round":1,"code":"101a"}]})").toBase64()
        + R"("}]},)"
        + R"({"eventNumber":9,"eventType":"SwimOff","swimOffParentKey":"k1","category":"individual","distance":50}],)"
        + R"("teams":[{"abbreviation":"ABC","name":"Alpha","athletes":[)"
        + R"({"firstName":"Ann","lastName":"Adams","gender":"F","entries":[)"
        + R"({"eventIndex":0,"seedTime":31.5,"isExhibition":true,"assignedHeat":1,"assignedLane":2},)"
        + R"({"eventIndex":2,"seedTime":0,"scratchStatus":"SCR"},)"
        + R"({"eventIndex":1,"relayLeg":6,"relayTeamAbbr":"XYZ"},)"
        + R"({"eventIndex":1,"relayLeg":2,"relayRound":"Prelims"},)"
        + R"({"eventIndex":1,"relayLeg":2147483647},)"
        + R"({"eventIndex":99},{"eventIndex":-1},{"eventIndex":3}]},)"
        + R"({"firstName":"Bea","lastName":"Baker","entries":[)"
        + R"({"eventIndex":1,"relayLeg":2,"relayRound":"Finals"},)"
        + R"({"eventIndex":1,"relayLeg":1,"relayRound":"prelim"},)"
        + R"({"eventIndex":0,"seedTime":29.0,"seedCourse":"LCM","isAlternate":true}]}]},)"
        + R"({"abbreviation":"XYZ","name":"Xylo","athletes":[{"firstName":"Cy","lastName":"Cole","gender":"M"}]}]})";
}

// Matches on the letter alone, not on the team, so it suits a database where one team has relays.
// Returns nullptr when no relay has the letter.
const MeetEntry* relayEntry(const TeamDatabase& db, const QString& letter)
{
    for (const MeetEntry& e : db.entries)
        if (e.isRelay && e.relayLetter == letter)
            return &e;
    return nullptr;
}

// Returns the first athlete with the last name, so namesakes cannot be told apart here. A miss
// fails the test but lets it go on; the fallback is static so that the returned reference stays
// valid.
const Athlete& athleteNamed(const TeamDatabase& db, const QString& last)
{
    for (const Athlete& a : db.athletes)
        if (a.lastName == last)
            return a;
    ADD_FAILURE() << last.toStdString();
    static const Athlete none;
    return none;
}

TEST(ZephaneImport, RosterAndEntries)
{
    TeamDatabase db;
    const ZKMeet meet = doc(rosterDocument());
    ImportOptions options;
    // Lower case on purpose: the filter must still let the team ABC through.
    options.onlyTeamCode = QStringLiteral("abc");
    const ImportReport report =
        importZephaneMeet(meet, QStringLiteral("m.zkx"), ZephaneImportPart::rosterAndEntries, db, options);
    EXPECT_EQ(report.kind, QStringLiteral("Zephane (Roster & Entries)"));
    EXPECT_EQ(report.teamsAdded, 1); // XYZ filtered out
    EXPECT_EQ(report.athletesAdded, 2);
    // Leg 6 is accepted while this one is refused and reported. Comparing the whole list also
    // shows that the entries with a bad event index, or with the swim-off's, are dropped without a
    // message.
    EXPECT_EQ(report.exceptions, QStringList{QStringLiteral("Relay leg 2147483647 of Ann Adams ignored.")});
    const Athlete& ann = athleteNamed(db, QStringLiteral("Adams"));
    const Athlete& bea = athleteNamed(db, QStringLiteral("Baker"));
    EXPECT_EQ(bea.gender, Gender::male); // no gender in the file

    const Meet& m = onlyMeet(db);
    const MeetEvent* fifty = eventNumbered(m, 1);
    const MeetEvent* dive = eventNumbered(m, 3);
    // Both pointers are dereferenced below, so a missing event has to stop the test here.
    ASSERT_TRUE(fifty && dive);
    std::vector<const MeetEntry*> individual;
    for (const MeetEntry& e : db.entries)
        if (!e.isRelay)
            individual.push_back(&e);
    // The checks below rely on document order: Ann's 50, Ann's diving, then Bea's 50.
    ASSERT_EQ(individual.size(), 3u); // index 99, -1 and the swim-off are skipped
    const MeetEntry& annFifty = *individual[0];
    EXPECT_EQ(annFifty.eventID, fifty->id);
    EXPECT_EQ(annFifty.customTime, 31.5);
    // Neither the meet nor this entry names a course, and short course yards is the result. Bea's
    // entry names LCM itself and gets that.
    EXPECT_EQ(annFifty.customCourse, Course::scy);
    EXPECT_TRUE(annFifty.isExhibition);
    EXPECT_EQ(annFifty.heat, 1);
    EXPECT_EQ(annFifty.lane, 2);
    const MeetEntry& annDive = *individual[1];
    EXPECT_EQ(annDive.eventID, dive->id);
    // A seed time of 0 means no time, so the optional stays empty.
    EXPECT_FALSE(annDive.customTime);
    EXPECT_EQ(annDive.isScratched, true);
    // The sheet spells its diver ADAMS, ann, abc and is still matched to Ann Adams of ABC. Dives
    // are put in round order, codes go to upper case and a voluntary dive gets a V: 203b of round
    // 2 becomes 203BV and comes second.
    EXPECT_EQ(annDive.diveList, (QStringList{QStringLiteral("101A"), QStringLiteral("203BV")}));
    EXPECT_EQ(individual[2]->customCourse, Course::lcm);
    EXPECT_TRUE(individual[2]->isAlternate);

    // Legs and the seed make one relay "A" of ABC; "B" comes from its seed.
    const MeetEntry* a = relayEntry(db, QStringLiteral("A"));
    // The legs name no relay letter and land in relay A.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->teamID, ann.teamID);
    // Ann's leg 6 has no round, so it goes in this list, which grows to six slots. Bea's leg 2 is
    // marked Finals. Her leg 1, marked "prelim", shows up both here and in the prelim list.
    EXPECT_EQ(a->relayLegs, (RelayLegs{bea.id, bea.id, std::nullopt, std::nullopt, std::nullopt, ann.id}));
    // Ann's leg 2, marked Prelims, appears here alone, and slot 1 of the other list stays with
    // Bea.
    EXPECT_EQ(a->prelimRelayLegs, (RelayLegs{bea.id, ann.id, std::nullopt, std::nullopt}));
    // Time, heat, lane and bonus come from the seed entry, whose team code is written abc.
    EXPECT_EQ(a->customTime, 101.5);
    EXPECT_EQ(a->heat, 3);
    EXPECT_EQ(a->lane, 4);
    EXPECT_TRUE(a->isBonus);
    const MeetEntry* b = relayEntry(db, QStringLiteral("B"));
    ASSERT_TRUE(b);
    // No swimmer is listed for B, yet it gets four empty slots.
    EXPECT_EQ(b->relayLegs.size(), 4u);
    // The scratch status is "x" here and SCR on Ann's diving entry; both count as scratched.
    EXPECT_EQ(b->isScratched, true);
    EXPECT_TRUE(b->isExhibition);
    // Three individual entries and relays A and B. The seed for ZZZ adds none.
    EXPECT_EQ(report.entriesAdded, 5);

    // Twice: no entry added, the individual ones counted as duplicates.
    const qsizetype before = db.entries.size();
    const ImportReport again =
        importZephaneMeet(meet, QStringLiteral("m.zkx"), ZephaneImportPart::rosterAndEntries, db, options);
    EXPECT_EQ(db.entries.size(), before);
    EXPECT_EQ(again.entriesAdded, 0);
    // Only the individual entries are counted; the two relays found again are not.
    EXPECT_EQ(again.duplicatesSkipped, 3);
    // Looked up afresh, because the second import may have changed db.entries and with it the
    // place the earlier pointer refers to.
    EXPECT_EQ(relayEntry(db, QStringLiteral("A"))->heat, 3);
}

// The 50 free has five rows: a timed swim, a DQ without a time, a row with neither time nor
// status, a swimmer of a team the roster lacks, and a status in lower case. Two relays, a diving
// score and a swim-off of the 50 free follow. The relay results name no swimmers; the legs stand
// in the roster's entries.
QByteArray resultsDocument()
{
    return QByteArray(R"({"name":"Results Meet","course":"LCM","startDate":)") + number(localDay(2025, 2, 1))
        + R"(,"events":[)"
        + R"({"eventNumber":1,"gender":"F","category":"individual","stroke":"A","distance":50,"stableID":"k1","results":[)"
        + R"({"athleteLastName":"Adams","athleteFirstName":"Ann","athleteTeamAbbr":"ABC","finishTime":30.125,"place":1,)"
        + R"("points":9,"splits":[14.5,30.125]},)"
        + R"({"athleteLastName":"Baker","athleteFirstName":"Bea","athleteTeamAbbr":"ABC","status":"DQ","dqCode":"7A"},)"
        + R"({"athleteLastName":"Cole","athleteFirstName":"Cy","athleteTeamAbbr":"ABC"},)"
        + R"({"athleteLastName":"New","athleteFirstName":"Nia","athleteTeamAbbr":"NEW","finishTime":30.124},)"
        + R"({"athleteLastName":"Odd","athleteFirstName":"Oz","athleteTeamAbbr":"ABC","status":"dq"}]},)"
        + R"({"eventNumber":2,"gender":"F","category":"relay","stroke":"G","distance":200,"results":[)"
        + R"({"relayTeamAbbr":"ABC","relayTeamLetter":"A","round":"Prelims","finishTime":120},)"
        + R"({"relayTeamAbbr":"ABC","relayTeamLetter":"B","finishTime":121}]},)"
        + R"({"eventNumber":3,"gender":"F","category":"diving","results":[)"
        + R"({"athleteLastName":"Adams","athleteFirstName":"Ann","athleteTeamAbbr":"ABC","finishTime":245.6}]},)"
        + R"({"eventNumber":9,"eventType":"SwimOff","swimOffParentKey":"k1","category":"individual","distance":50,)"
        + R"("results":[{"athleteLastName":"Adams","athleteFirstName":"Ann","athleteTeamAbbr":"ABC","finishTime":30.5,"points":5}]}],)"
        + R"("teams":[{"abbreviation":"ABC","athletes":[)"
        + R"({"firstName":"Ann","lastName":"Adams","gender":"F","entries":[{"eventIndex":1,"relayLeg":1,"relayRound":"prelims"},)"
        + R"({"eventIndex":1,"relayLeg":1,"relayTeamLetter":"B"},{"eventIndex":1,"relayLeg":5,"relayTeamLetter":"B"}]},)"
        + R"({"firstName":"Bea","lastName":"Baker","gender":"F","entries":[{"eventIndex":1,"relayLeg":3,"relayRound":"Prelims"}]}]}]})";
}

// Returns the first result the test accepts, in stored order, or nullptr. The condition has to be
// narrow enough to fit one swim, as a second match would go unnoticed.
const SwimResult* swimOf(const TeamDatabase& db, const std::function<bool(const SwimResult&)>& test)
{
    for (const SwimResult& r : db.results)
        if (test(r))
            return &r;
    return nullptr;
}

TEST(ZephaneImport, Results)
{
    TeamDatabase db;
    const ZKMeet meet = doc(resultsDocument());
    const ImportReport report =
        importZephaneMeet(meet, QStringLiteral("r.zkx"), ZephaneImportPart::results, db, ImportOptions{});
    EXPECT_EQ(report.kind, QStringLiteral("Zephane (Results)"));
    const Meet& m = onlyMeet(db);
    const Athlete& ann = athleteNamed(db, QStringLiteral("Adams"));
    const Athlete& bea = athleteNamed(db, QStringLiteral("Baker"));
    const MeetEvent* fifty = eventNumbered(m, 1);
    ASSERT_TRUE(fifty);
    EXPECT_EQ(fifty->kind, EventKind::result);

    // Ann also has a swim-off over the same distance and stroke, so the round is needed to pick
    // the right swim.
    const SwimResult* annFifty = swimOf(db, [&](const SwimResult& r) {
        return r.athleteID == ann.id && r.stroke == Stroke::free && r.round == Round::final;
    });
    ASSERT_TRUE(annFifty);
    // Times are rounded to hundredths with the half going up: 30.125 becomes 30.13, while Nia's
    // 30.124 becomes 30.12.
    EXPECT_EQ(annFifty->time, 30.13);
    EXPECT_EQ(annFifty->course, Course::lcm);
    EXPECT_EQ(annFifty->status, ResultStatus::ok);
    EXPECT_EQ(annFifty->points, 9);
    EXPECT_EQ(annFifty->splits.size(), 2u);
    // The row has no date of its own, so the swim gets the meet's start date.
    EXPECT_EQ(annFifty->swimDate, m.startDate);
    EXPECT_EQ(annFifty->eventID, fifty->id);

    // Bea is on a relay leg as well, so relays are excluded.
    const SwimResult* dq = swimOf(db, [&](const SwimResult& r) { return r.athleteID == bea.id && !r.isRelay; });
    ASSERT_TRUE(dq);
    EXPECT_EQ(dq->time, 0);
    EXPECT_EQ(dq->status, ResultStatus::dq);
    EXPECT_EQ(dq->dqCode, QStringLiteral("7A"));
    // No status and no time: skipped; "dq" in lower case: not a status, no
    // time, so no swim.
    for (const Athlete& a : db.athletes)
        EXPECT_NE(a.lastName, QStringLiteral("Cole"));
    const SwimResult* odd = swimOf(db, [&](const SwimResult& r) {
        return r.athleteID == athleteNamed(db, QStringLiteral("Odd")).id;
    });
    ASSERT_TRUE(odd);
    // The row still makes a result, but with status ns and not dq.
    EXPECT_EQ(odd->status, ResultStatus::ns);
    const SwimResult* nia = swimOf(db, [](const SwimResult& r) { return r.time == 30.12; });
    ASSERT_TRUE(nia); // a team found nowhere is created for the result
    // ABC, which has a roster, and NEW, which is known from Nia's result alone.
    EXPECT_EQ(report.teamsAdded, 2);

    const SwimResult* dive = swimOf(db, [](const SwimResult& r) { return r.isDiving(); });
    ASSERT_TRUE(dive);
    // For diving, finishTime in the document is the score. It goes to divePointsTotal, and time
    // and distance stay 0.
    EXPECT_EQ(dive->divePointsTotal, 245.6);
    EXPECT_EQ(dive->time, 0);
    EXPECT_EQ(dive->distance, 0);
    EXPECT_EQ(dive->status, ResultStatus::ok);

    const SwimResult* swimOff = swimOf(db, [](const SwimResult& r) { return r.round == Round::swimOff; });
    ASSERT_TRUE(swimOff);
    // The swim-off has number 9 in the document, but its swim is stored under the parent, event 1,
    // found through the key k1.
    EXPECT_EQ(swimOff->eventID, fifty->id);
    EXPECT_EQ(swimOff->eventNumber, 1);
    // The document gives this swim 5 points; a swim-off scores none.
    EXPECT_EQ(swimOff->points, 0);

    // Legs by round key; legs without a round by the second key, six legs
    // cut to four (leg 5 ignored from the result).
    const SwimResult* prelim = swimOf(db, [](const SwimResult& r) { return r.isRelay && r.relayLetter == u"A"; });
    ASSERT_TRUE(prelim);
    EXPECT_EQ(prelim->round, Round::prelim);
    // The result's round is Prelims and Ann's leg says prelims, so case does not matter in the
    // match. Legs 2 and 4 are listed for nobody and stay empty.
    EXPECT_EQ(prelim->relayLegs, (RelayLegs{ann.id, std::nullopt, bea.id, std::nullopt}));
    const SwimResult* b = swimOf(db, [](const SwimResult& r) { return r.isRelay && r.relayLetter == u"B"; });
    ASSERT_TRUE(b);
    EXPECT_EQ(b->relayLegs, (RelayLegs{ann.id, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(report.relaysAdded, 2);
    // Ann's 50, Bea's DQ, Nia's swim, Odd's row, the diving and the swim-off. Relays are counted
    // apart.
    EXPECT_EQ(report.resultsAdded, 6);

    // Twice: nothing new.
    const qsizetype count = db.results.size();
    const ImportReport again =
        importZephaneMeet(meet, QStringLiteral("r.zkx"), ZephaneImportPart::results, db, ImportOptions{});
    EXPECT_EQ(db.results.size(), count);
    EXPECT_EQ(again.resultsAdded + again.relaysAdded, 0);
}

TEST(ZephaneImport, ResultOptions)
{
    TeamDatabase db;
    ImportOptions options;
    options.includeSplits = false;
    options.markImportedAsExhibition = true;
    options.onlyTeamCode = QStringLiteral("ABC");
    importZephaneMeet(doc(resultsDocument()), QStringLiteral("r.zkx"), ZephaneImportPart::results, db, options);
    // Without this check an empty database would pass, as the loop below would test nothing.
    ASSERT_FALSE(db.results.isEmpty());
    for (const SwimResult& r : db.results) {
        EXPECT_TRUE(r.isExhibition);
        EXPECT_TRUE(r.splits.empty());
        EXPECT_NE(r.time, 30.12); // team NEW filtered out
    }
}

// Two swimmers of one name, sex and team, told apart by their birth dates in
// the roster only; event 0 is a 50 free, event 1 a mixed 100 back.
QByteArray namesakesDocument(const QByteArray& results50, const QByteArray& results100)
{
    // Each argument is the inside of a JSON array, with result objects joined by commas; an empty
    // one leaves an event without results. Result rows carry no birth date, so a row for Maja
    // Ludwig fits both swimmers.
    return QByteArray(R"({"name":"Namesake Meet","course":"LCM","startDate":)") + number(localDay(2025, 4, 5))
        + R"(,"events":[)"
        + R"({"eventNumber":1,"gender":"F","category":"individual","stroke":"A","distance":50,"results":[)" + results50
        + R"(]},{"eventNumber":2,"gender":"X","category":"individual","stroke":"B","distance":100,"results":[)"
        + results100 + R"(]}],"teams":[{"abbreviation":"ABC","name":"Alpha","athletes":[)"
        + R"({"firstName":"Maja","lastName":"Ludwig","gender":"F","birthDate":)" + number(localDay(2012, 3, 1)) + "},"
        + R"({"firstName":"Maja","lastName":"Ludwig","gender":"F","birthDate":)" + number(localDay(2014, 9, 9)) + "},"
        + R"({"firstName":"Ida","lastName":"Ott","gender":"F"}]}]})";
}

// The time is passed as text and pasted in unquoted, so it must be a valid JSON number such as
// 44.5.
QByteArray resultOf(const char* last, const char* first, const char* time)
{
    return QByteArray(R"({"athleteLastName":")") + last + R"(","athleteFirstName":")" + first
        + R"(","athleteTeamAbbr":"ABC","finishTime":)" + time + "}";
}

TEST(ZephaneImport, NamesakesTheDocumentCannotTellApartKeepTheirOwnTimes)
{
    // The meet, its events and both swimmers first, then each one's own
    // 50 free, as an earlier import of the meet left them.
    TeamDatabase db;
    // With no results this still creates the meet, its events and, from the roster, the athletes.
    importZephaneMeet(doc(namesakesDocument({}, {})), QStringLiteral("n.zkx"), ZephaneImportPart::results, db,
                      ImportOptions{});
    // IDs are kept instead of pointers, since the later imports may add to db.athletes.
    std::vector<QUuid> majas;
    for (const Athlete& a : db.athletes)
        if (a.lastName == u"Ludwig")
            majas.push_back(a.id);
    // The differing birth dates must have made two athletes of the one name; the indices below
    // depend on it.
    ASSERT_EQ(majas.size(), 2u);
    const MeetEvent* fifty = eventNumbered(onlyMeet(db), 1);
    ASSERT_TRUE(fifty);
    // Stores a swim with the fields an import would fill in, so that reading the same swim again
    // finds it and has nothing to update.
    const auto swum = [&](const QUuid& athlete, double time) {
        SwimResult r;
        r.id = QUuid::createUuid();
        r.meetID = onlyMeet(db).id;
        r.eventID = fifty->id;
        r.eventNumber = 1;
        r.athleteID = athlete;
        // Both namesakes are on the same team, so the first one found gives the right team for
        // either.
        r.teamID = athleteNamed(db, QStringLiteral("Ludwig")).teamID;
        r.gender = Gender::female;
        r.stroke = Stroke::free;
        r.distance = 50;
        r.round = Round::final;
        r.course = Course::lcm;
        r.time = time;
        r.status = ResultStatus::ok;
        r.swimDate = onlyMeet(db).startDate;
        // The two were born in 2012 and 2014, so the age has to come from the athlete with this ID
        // and not from the name.
        for (const Athlete& a : db.athletes)
            if (a.id == athlete)
                r.ageAtMeet = ageAtMeet(a, onlyMeet(db));
        db.results.append(r);
    };
    swum(majas[0], 46.01);
    swum(majas[1], 43.63);

    // Read back in either order, each result is the swim it already is; a
    // time neither has (and the mixed event, where sex cannot help) goes to
    // neither and is named; a swimmer of her own name is imported as ever.
    for (const bool swapped : {false, true}) {
        // Both passes use the same db, so the second one also sees what the first one added.
        SCOPED_TRACE(swapped);
        const QByteArray first = resultOf("Ludwig", "Maja", "46.01");
        const QByteArray second = resultOf("Ludwig", "Maja", "43.63");
        const ImportReport report = importZephaneMeet(
            doc(namesakesDocument((swapped ? second + "," + first : first + "," + second) + ","
                                      + resultOf("Ludwig", "Maja", "44.5") + "," + resultOf("Ott", "Ida", "40.2"),
                                  resultOf("Ludwig", "Maja", "88.07"))),
            QStringLiteral("n.zkx"), ZephaneImportPart::results, db, ImportOptions{});
        // Collects every time stored for each swimmer, so a swim given to the wrong Maja shows up
        // as an extra element and a lost one as a missing element.
        QHash<QUuid, QList<double>> times;
        for (const SwimResult& r : db.results)
            if (r.athleteID)
                times[*r.athleteID].append(r.time);
        EXPECT_EQ(times.value(majas[0]), QList<double>{46.01});
        EXPECT_EQ(times.value(majas[1]), QList<double>{43.63});
        EXPECT_EQ(times.value(athleteNamed(db, QStringLiteral("Ott")).id), QList<double>{40.2});
        EXPECT_EQ(report.resultsUpdated, 0);
        // The first pass adds Ida Ott's 40.2; the second finds it again.
        EXPECT_EQ(report.resultsAdded, swapped ? 0 : 1);
        // Skipped rows leave nothing in the database, so both passes report the same two, in event
        // order. Times are written out for the reader: 44.5 as 44.50, and 88.07 seconds as
        // 1:28.07.
        EXPECT_EQ(report.exceptions,
                  (QStringList{QStringLiteral("Skipped: Ludwig, Maja \u00b7 event 1, 50 Freestyle, final \u00b7 time "
                                              "44.50 \u00b7 two swimmers named Maja Ludwig of ABC cannot be told apart"),
                               QStringLiteral("Skipped: Ludwig, Maja \u00b7 event 2, 100 Backstroke, final \u00b7 time "
                                              "1:28.07 \u00b7 two swimmers named Maja Ludwig of ABC cannot be told "
                                              "apart")}));
    }
}

} // namespace
} // namespace zephane_import_test
} // namespace qvl
