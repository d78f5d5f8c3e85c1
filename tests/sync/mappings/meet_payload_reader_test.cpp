/*
 * Decodes meet payloads, mostly over an item that already holds other values, and checks which
 * members replace, clear or keep what was there. Whole payloads go through decode into
 * MeetPayloadReader::decodeItem, which returns a MeetSyncItem with the meet and its event slots;
 * single events, entries, age groups and scratch markers are handed straight to their own readers.
 * The later tests cover the fields computers add beside the phone's members: these are written
 * first, then one member is altered, and the reader must take the stored values or fall back to
 * the phone's.
 */
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_entry_writer.h"
#include "sync/mappings/meet_payload_reader.h"
#include "sync/mappings/meet_payload_writer.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/wire/wire_text.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>

namespace qvl {
namespace meet_payload_reader_test {

// The tail fills the last two of the twelve digits in the final group, so it must be two hex
// digits: "B1" gives an ID ending in 00B1. Another length would make QUuid::fromString return a
// null ID, and different tails would then compare equal.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

QString key(const char* tail)
{
    return uuidText(id(tail));
}

WireJSON json(const char* text)
{
    return WireJSON::read(QByteArray(text));
}

// A meet payload with the given members added to a name and start date.
WireJSON meetPayload(const QString& members = QString())
{
    // The ID is filled in before the members are appended, so a %1 inside members would stay as it
    // is. Callers fill in their own placeholders first.
    QString text = QStringLiteral(R"({"id":"%1","name":"Dual","startDate":"03/03/2026")").arg(key("B1"));
    // members is bare JSON member text without braces. The comma goes in just when there is some,
    // because a trailing comma would not be valid JSON.
    if (!members.isEmpty())
        text += QLatin1Char(',') + members;
    text += QLatin1Char('}');
    return WireJSON::read(text.toUtf8());
}

// The remote key is B1, the same ID that meetPayload writes. Without an existing item the payload
// is read as a new meet, and the empty database and ID map stand for a computer that knows nothing
// yet.
std::optional<MeetSyncItem> decode(const WireJSON& payload, const std::optional<MeetSyncItem>& existing = std::nullopt,
                                   const TeamDatabase& db = TeamDatabase(), const SyncIDMap& ids = SyncIDMap())
{
    SyncContext context(db, ids, {}, std::nullopt);
    return MeetPayloadReader::decodeItem(payload, key("B1"), existing, context);
}

// The item has a meet but no slots, so each event in a payload decoded over it is new to it.
MeetSyncItem existingItem(const Meet& meet)
{
    MeetSyncItem item;
    item.meet = meet;
    return item;
}

// The result is dereferenced without a check, so the text has to be one that reads as an entry.
// The same holds for hrnEvent below.
HRNEntry hrnEntry(const char* text)
{
    return *HRNEntry::fromJson(json(text).toJsonValue());
}

HRNEvent hrnEvent(const char* text)
{
    return *HRNEvent::fromJson(json(text).toJsonValue());
}

TEST(MeetPayloadReaderTest, OnlyAnObjectReads)
{
    EXPECT_FALSE(decode(json("[1,2]")));
    EXPECT_FALSE(decode(json(R"("meet")")));
    // A name of the wrong type does not make the payload fail; it reads as an empty name. The
    // payload has no ID, so the meet's ID comes from the remote key.
    const auto item = decode(json(R"({"name":12})"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->meet.name, QString());
    EXPECT_EQ(item->meet.id, id("B1"));
    EXPECT_FALSE(item->ledResults);
}

TEST(MeetPayloadReaderTest, NewMeetTakesItsDefaultsAndFallbacks)
{
    TeamDatabase db;
    db.preferences.defaultLanes = 9;
    SyncContext context(db, {}, {}, std::nullopt);
    // The payload has no start or end date, so the import moment, 15:30 UTC on 10 February,
    // becomes both of them as well as the creation time. The remote key is no UUID, so the meet
    // gets some new ID. The phone's notes end up in remarks and leave the meet's own notes empty,
    // and the facility becomes the location.
    const auto item = MeetPayloadReader::decodeItem(
        json(R"({"name":"Invite","importedDate":"2026-02-10T15:30:00Z","notes":"bring caps","facility":"Pool"})"),
        QStringLiteral("not a key"), std::nullopt, context);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->meet.id.isNull());
    EXPECT_NE(item->meet.id, id("B1"));
    EXPECT_EQ(item->meet.lanes, 9);
    const QDateTime imported(QDate(2026, 2, 10), QTime(15, 30), Qt::UTC);
    EXPECT_EQ(item->meet.startDate, imported);
    EXPECT_EQ(item->meet.endDate, imported);
    EXPECT_EQ(item->meet.createdAt, imported);
    EXPECT_EQ(item->meet.remarks, QStringLiteral("bring caps"));
    EXPECT_EQ(item->meet.notes, QString());
    EXPECT_EQ(item->meet.location, QStringLiteral("Pool"));
}

TEST(MeetPayloadReaderTest, DatesOfAnExistingMeet)
{
    Meet meet;
    meet.startDate = *parseWireDay(QStringLiteral("2026-01-05"));
    meet.endDate = *parseWireDay(QStringLiteral("2026-01-06"));
    meet.ageUpDate = *parseWireDay(QStringLiteral("2025-12-31"));
    meet.entryDeadline = *parseWireDay(QStringLiteral("2025-12-20"));
    // Noted before decoding, since no case names a creation time and each one must leave it as it
    // is.
    const QDateTime createdAt = meet.createdAt;

    struct Case {
        const char* title;
        QString members;
        // The start and end are dereferenced in the loop, so each case has to give both. For the
        // other two dates no value means that the date must have been cleared.
        std::optional<QDateTime> start, end, ageUp, deadline;
    };
    // A missing member does not mean the same for each date. Without endDate the old end stays, as
    // in the second case, but without ageUpDate or entryDeadline those dates are cleared, as in
    // the last two. Text that is present but cannot be read keeps the old date in all four.
    const std::vector<Case> cases = {
        {"unreadable texts keep every date",
         QStringLiteral(R"("startDate":"soon","endDate":"later","ageUpDate":"never","entryDeadline":"x")"),
         meet.startDate, meet.endDate, meet.ageUpDate, meet.entryDeadline},
        {"empty optional dates are cleared, missing end keeps",
         QStringLiteral(R"("startDate":" 03/04/2026 ","ageUpDate":"","entryDeadline":"  ")"),
         parseWireDay(QStringLiteral("2026-03-04")), meet.endDate, std::nullopt, std::nullopt},
        {"readable texts are stored",
         QStringLiteral(R"("startDate":"2026-03-03","endDate":"03/05/2026","ageUpDate":"2026-03-03","entryDeadline":"02/20/2026")"),
         parseWireDay(QStringLiteral("2026-03-03")), parseWireDay(QStringLiteral("2026-03-05")),
         parseWireDay(QStringLiteral("2026-03-03")), parseWireDay(QStringLiteral("2026-02-20"))},
        // Another computer's times of day on the days named; a day the phone
        // changed, whose computers' member was carried as it was, is taken
        // at its default time.
        {"another computer's times on the days named are kept",
         QStringLiteral(R"("startDate":"03/07/2026","startDateTime":"2026-03-07T14:00:00Z",)"
                        R"("endDate":"03/08/2026","endDateTime":"2026-03-08T21:30:00Z")"),
         parseIsoDate(u"2026-03-07T14:00:00Z"), parseIsoDate(u"2026-03-08T21:30:00Z"), std::nullopt, std::nullopt},
        {"a time on another day than the one named is not",
         QStringLiteral(R"("startDate":"03/09/2026","startDateTime":"2026-03-07T14:00:00Z",)"
                        R"("endDate":"03/09/2026","endDateTime":"soon")"),
         parseWireDay(QStringLiteral("2026-03-09")), parseWireDay(QStringLiteral("2026-03-09")), std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The comma after the name is fixed, so unlike in meetPayload the members of a case may
        // not be empty.
        const auto item = decode(WireJSON::read((QStringLiteral(R"({"name":"Dual",)") + c.members + QLatin1Char('}')).toUtf8()),
                                 existingItem(meet));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->meet.startDate, *c.start);
        EXPECT_EQ(item->meet.endDate, *c.end);
        EXPECT_EQ(item->meet.ageUpDate, c.ageUp);
        EXPECT_EQ(item->meet.entryDeadline, c.deadline);
        EXPECT_EQ(item->meet.createdAt, createdAt);
    }
}

TEST(MeetPayloadReaderTest, CourseLimitsAndRecords)
{
    struct Case {
        const char* title;
        QString mode;
        QString members;
        QString wantMode;
    };
    // The first letter of the mode decides. SCM is S, and SYL already begins with it, so the whole
    // text stays. Y begins with another course, so SCM replaces all of it with S instead of adding
    // a letter.
    const std::vector<Case> cases = {
        {"SCM over a short-course mode keeps the other courses", QStringLiteral("SYL"), QStringLiteral(R"("course":"SCM")"),
         QStringLiteral("SYL")},
        {"SCM over yards", QStringLiteral("Y"), QStringLiteral(R"("course":"SCM")"), QStringLiteral("S")},
        {"LCM over yards", QStringLiteral("Y"), QStringLiteral(R"("course":" LCM ")"), QStringLiteral("L")},
        {"a blank course keeps the mode", QStringLiteral("L"), QStringLiteral(R"("course":"  ")"), QStringLiteral("L")},
        {"no course keeps the mode", QStringLiteral("S"), QString(), QStringLiteral("S")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Meet meet;
        meet.courseMode.raw = c.mode;
        const auto item = decode(meetPayload(c.members), existingItem(meet));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->meet.courseMode.raw, c.wantMode);
    }

    Meet meet;
    // The limits start at 4, so that a value read, a value cut to 0 and a value left alone can be
    // told apart.
    meet.eligibility.maxRelayEntries = 4;
    meet.eligibility.maxIndividualEntries = 4;
    meet.eligibility.maxCombinedEntries = 4;
    meet.laneConfig = LaneConfig{LaneAssignmentMode::evens, 8, 3};
    meet.ageSettings = MeetAgeSettings();
    meet.bonusRule = BonusEntryRule();
    // The names differ between the two sides: maxIndividualPerAthlete fills the individual limit
    // and maxEventsPerAthlete the combined one. The number given as text, "3", counts as 3.
    auto item = decode(meetPayload(QStringLiteral(
                           R"("maxIndividualPerAthlete":"3","maxEventsPerAthlete":-2,"laneConfig":null,"ageSettings":{"x":1})")),
                       existingItem(meet));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->meet.eligibility.maxIndividualEntries, 3);
    EXPECT_EQ(item->meet.eligibility.maxCombinedEntries, 0) << "negative";
    EXPECT_EQ(item->meet.eligibility.maxRelayEntries, 0) << "absent";
    EXPECT_FALSE(item->meet.laneConfig) << "null clears";
    EXPECT_EQ(item->meet.ageSettings, meet.ageSettings) << "undecodable keeps";
    EXPECT_FALSE(item->meet.bonusRule) << "absent clears";

    item = decode(meetPayload(QStringLiteral(R"("laneConfig":{"mode":"sideways"})")), existingItem(meet));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->meet.laneConfig, meet.laneConfig) << "undecodable keeps";
    // The JSON is made from the record itself, so this checks the round trip without fixing the
    // record's member names here.
    const auto lanes = WireJSON::fromRecord(LaneConfig{LaneAssignmentMode::odds, 10, 2});
    ASSERT_TRUE(lanes);
    item = decode(meetPayload(QStringLiteral(R"("laneConfig":)") + QString::fromUtf8(lanes->write())), existingItem(meet));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->meet.laneConfig, (LaneConfig{LaneAssignmentMode::odds, 10, 2}));
}

TEST(MeetPayloadReaderTest, BonusRuleNamesTheLocalColumn)
{
    TeamDatabase db;
    TimeStandardSet set;
    set.id = id("51");
    set.designators = {Designator{QUuid::createUuid(), QStringLiteral("A"), QString()},
                       Designator{QUuid::createUuid(), QStringLiteral("B"), QString()}};
    db.standards.append(set);
    BonusEntryRule rule;
    rule.isOn = true;
    // On the wire the column is named by its designator, "#B". Locally it is a position counted
    // from 0, and B is the second designator of the set, so "#1" is expected. The set must be in
    // the database for this step, which is why db is passed to decode.
    rule.cutStandardID = key("51") + QStringLiteral("#B");
    const auto ruleJSON = WireJSON::fromRecord(rule);
    ASSERT_TRUE(ruleJSON);
    auto item = decode(meetPayload(QStringLiteral(R"("bonusRule":)") + QString::fromUtf8(ruleJSON->write())),
                       std::nullopt, db);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->meet.bonusRule);
    EXPECT_EQ(item->meet.bonusRule->cutStandardID, key("51") + QStringLiteral("#1"));
    EXPECT_TRUE(item->meet.bonusRule->isOn);

    Meet meet;
    meet.bonusRule = rule;
    item = decode(meetPayload(QStringLiteral(R"("bonusRule":null)")), existingItem(meet), db);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->meet.bonusRule);
}

TEST(MeetPayloadReaderTest, ScoringFormats)
{
    const auto scoringIn = [](ScoringFormat format) {
        MeetScoringSettings scoring;
        scoring.format = format;
        // These points are a marker: if they are still there after decoding, the settings were
        // kept and just the format was changed, not the whole record made anew.
        scoring.customIndividual = {7, 5, 3};
        return scoring;
    };
    struct Case {
        const char* title;
        std::optional<ScoringFormat> before;
        QString members;
        bool kept;
        std::optional<ScoringFormat> after;
    };
    // A missing scoringFormat has two outcomes. It removes NCAA Dual, which the phone can name,
    // but leaves USA Swimming 8 and custom, so a meet that uses one of these does not lose its
    // scoring when the phone sends it back.
    const std::vector<Case> cases = {
        {"a phone format without the member goes", ScoringFormat::ncaaDual, QString(), false, std::nullopt},
        {"USA Swimming 8 stays without the member", ScoringFormat::usaSwimming8, QString(), true,
         ScoringFormat::usaSwimming8},
        {"custom stays without the member", ScoringFormat::custom, QString(), true, ScoringFormat::custom},
        {"an unknown format counts as none", ScoringFormat::nfhsDual, QStringLiteral(R"("scoringFormat":"Olympic")"),
         false, std::nullopt},
        {"a given format replaces only the format", ScoringFormat::usaSwimming8,
         QStringLiteral(R"("scoringFormat":"NCAA Dual Meet")"), true, ScoringFormat::ncaaDual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Meet meet;
        if (c.before)
            meet.scoring = scoringIn(*c.before);
        const auto item = decode(meetPayload(c.members), existingItem(meet));
        ASSERT_TRUE(item);
        ASSERT_EQ(item->meet.scoring.has_value(), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(item->meet.scoring->format, *c.after);
            EXPECT_EQ(item->meet.scoring->customIndividual, (std::vector<double>{7, 5, 3}));
        }
    }

    // The meet had no scoring before, so here the whole record is made from defaults around the
    // given format.
    const auto item = decode(meetPayload(QStringLiteral(R"("scoringFormat":"NFHS Dual Meet")")), existingItem(Meet()));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->meet.scoring);
    const MeetScoringSettings& made = *item->meet.scoring;
    EXPECT_EQ(made.format, ScoringFormat::nfhsDual);
    EXPECT_EQ(made.customIndividual, (std::vector<double>{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1}));
    // Sixteen places, each worth twice the individual points: 20 becomes 40, 9 becomes 18 and 1
    // becomes 2.
    EXPECT_EQ(made.customRelay, (std::vector<double>{40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2}));
    EXPECT_EQ(made.customMaxIndividualScorers, 0);
    EXPECT_EQ(made.customMaxRelayScorers, 0);
    EXPECT_TRUE(made.scoreDiving);
    EXPECT_FALSE(made.scoreExhibition);
    EXPECT_FALSE(made.combineGenders);
    EXPECT_TRUE(made.teamIDs.empty());
}

TEST(MeetPayloadReaderTest, AgeGroups)
{
    struct Case {
        std::optional<QString> text;
        qint64 low, high;
    };
    // The number of readable figures in the text decides. Two are low and high, one alone is both,
    // and none or three give the open range 0 to 109. An upper age of 99 is raised to 109, so
    // "25-99" reads as 25 and over. The twenty-digit number is too large to read and drops out,
    // which leaves 12 alone and so 12 to 12.
    const std::vector<Case> cases = {
        {QStringLiteral("11-12"), 11, 12},       {QStringLiteral("10 & Under"), 0, 10},
        {QStringLiteral("15 & Over"), 15, 109},  {QStringLiteral("8"), 8, 8},
        {QStringLiteral("25-99"), 25, 109},      {QStringLiteral("Open"), 0, 109},
        {QStringLiteral(""), 0, 109},            {std::nullopt, 0, 109},
        {QStringLiteral("13-14-15"), 0, 109},    {QStringLiteral("Ages 9 - 10"), 9, 10},
        {QStringLiteral("99999999999999999999-12"), 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(MeetPayloadReader::ageRange(c.text), std::make_pair(c.low, c.high));
    }
}

TEST(MeetPayloadReaderTest, EventFields)
{
    struct Case {
        const char* title;
        const char* event;
        QString roundsBefore;
        QString rounds;
    };
    // Prelims turn "F" or nothing into "PF", but a text such as "PSF" stays, because it holds a
    // semifinal that the phone's round cannot express. Finals, or no round, replace whatever was
    // there with "F".
    const std::vector<Case> cases = {
        {"prelims over finals", R"({"round":"Prelims"})", QStringLiteral("F"), QStringLiteral("PF")},
        {"prelims over nothing", R"({"round":"p"})", QString(), QStringLiteral("PF")},
        {"prelims keep a longer text", R"({"round":"Prelims"})", QStringLiteral("PSF"), QStringLiteral("PSF")},
        {"finals in lower case", R"({"round":"finals"})", QStringLiteral("PF"), QStringLiteral("F")},
        {"no round is finals", R"({})", QStringLiteral("PSF"), QStringLiteral("F")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MeetEvent event;
        event.rounds = c.roundsBefore;
        MeetPayloadReader::applyEventFields(hrnEvent(c.event), event, true);
        EXPECT_EQ(event.rounds, c.rounds);
    }

    MeetEvent event;
    // Gender and number start with values of their own, because one must survive the payload and
    // the other must not.
    event.gender = Gender::male;
    event.number = 7;
    // There is no stroke or distance member, so both come out of the name: 200 from the figure and
    // IM from "Medley". The session of -1 is raised to 0.
    MeetPayloadReader::applyEventFields(
        hrnEvent(R"({"name":"200 Medley Relay","eventType":"Relay","gender":"unknown","ageGroup":"11-12",)"
                 R"("sessionNumber":-1,"individualEntryLimit":2,"relayEntryLimit":"3"})"),
        event, true);
    EXPECT_TRUE(event.isRelay);
    EXPECT_EQ(event.stroke, Stroke::im);
    EXPECT_EQ(event.distance, 200);
    EXPECT_EQ(event.gender, Gender::male) << "an unknown gender keeps the event's";
    EXPECT_EQ(event.number, 0) << "absent";
    EXPECT_EQ(event.lowAge, 11);
    EXPECT_EQ(event.highAge, 12);
    EXPECT_EQ(event.session, 0);
    EXPECT_EQ(event.maxEntriesPerTeam, 3) << "the relay limit for a relay";
}

TEST(MeetPayloadReaderTest, DiveCountOfANewDivingEvent)
{
    // %1 is the event and %2 and %3 are its entries. The two lists hold 8 and 11 dives, and the
    // longer one sets the count for the event. The last item is no object and is passed over,
    // which leaves two entries.
    const char* divingEvent = R"({"id":"%1","name":"1 m Diving","stroke":"Diving","distance":1,"entries":[
        {"id":"%2","diveList":["101A","102A","103A","104A","105A","106A","107A","108A"]},
        {"id":"%3","diveList":["1","2","3","4","5","6","7","8","9","10","11"]},
        "not an entry"]})";
    const QString events = QString::fromLatin1(divingEvent).arg(key("E1"), key("A1"), key("A2"));
    auto item = decode(meetPayload(QStringLiteral(R"("events":[)") + events + QLatin1Char(']')));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->slots.size(), 1u);
    EXPECT_EQ(item->slots[0].event.numDives, 11);
    // The payload gives a distance of 1, but a diving event is stored with 0.
    EXPECT_EQ(item->slots[0].event.distance, 0);
    EXPECT_EQ(item->slots[0].entries.size(), 2u);

    item = decode(meetPayload(QStringLiteral(R"("events":[{"id":"%1","stroke":"Diving"}])").arg(key("E1"))));
    ASSERT_TRUE(item);
    // With no dive lists to count from, a new diving event gets 6.
    EXPECT_EQ(item->slots[0].event.numDives, 6);

    // An event that already has an entry event here keeps its dive count.
    MeetSyncItem existing = existingItem(Meet());
    MeetSyncSlot slot;
    // The slot is found by its remote ID, so this must be the ID that the payload gives the event.
    slot.remoteID = id("E1");
    slot.event.stroke = Stroke::diving;
    slot.event.numDives = 0;
    slot.hasEntryEvent = true;
    existing.slots.push_back(slot);
    item = decode(meetPayload(QStringLiteral(R"("events":[)") + events + QLatin1Char(']')), existing);
    ASSERT_TRUE(item);
    // The payload's lists would give 11, so 0 shows that the count was not worked out again.
    EXPECT_EQ(item->slots[0].event.numDives, 0);
}

TEST(MeetPayloadReaderTest, EventsAndEntriesAreReadOneByOne)
{
    // Filled in, the entries of E1 are D1 for A1, one without an ID, D1 again for A2, a number,
    // and D2. The second "%1" event repeats E1 under number 9. A bad or repeated item is dropped
    // alone, and the ones after it are still read.
    const QString events = QStringLiteral(R"("events":[
        {"name":"no id"},
        {"id":"%1","name":"100 Free","number":1,"entries":[
            {"id":"%3","athleteID":"%5"}, {"athleteID":"%5"}, {"id":"%3","athleteID":"%6"}, 7, {"id":"%4"}]},
        {"id":"%1","name":"a repeat","number":9},
        "not an event",
        {"id":"%2","name":"50 Back","number":2,"entries":{"not":"a list"}},
        {"id":"%7","name":"50 Fly","entries":[{"id":"%3"}]}])")
                               .arg(key("E1"), key("E2"), key("D1"), key("D2"), key("A1"), key("A2"), key("E3"));
    const auto item = decode(meetPayload(events));
    ASSERT_TRUE(item);
    // E1, E2 and E3 are left: the event without an ID, the repeat and the plain text make no slot.
    ASSERT_EQ(item->slots.size(), 3u);
    EXPECT_EQ(item->slots[0].remoteID, id("E1"));
    EXPECT_EQ(item->slots[0].event.id, id("E1"));
    EXPECT_EQ(item->slots[0].event.kind, EventKind::entry);
    EXPECT_EQ(item->slots[0].event.number, 1);
    // The two flags are independent. The slot came with the payload, but this computer holds no
    // entry event for it yet.
    EXPECT_TRUE(item->slots[0].fromRemote);
    EXPECT_FALSE(item->slots[0].hasEntryEvent);
    ASSERT_EQ(item->slots[0].entries.size(), 2u);
    EXPECT_EQ(item->slots[0].entries[0].id, id("D1"));
    EXPECT_EQ(item->slots[0].entries[0].athleteID, id("A1")) << "the first of a repeated ID counts";
    EXPECT_EQ(item->slots[0].entries[0].meetID, item->meet.id);
    EXPECT_EQ(item->slots[0].entries[1].id, id("D2"));
    EXPECT_TRUE(item->slots[1].entries.empty()) << "no entries list";
    ASSERT_EQ(item->slots[2].entries.size(), 1u) << "the same entry ID in another event is read again";
    EXPECT_EQ(item->slots[2].entries[0].id, id("D1"));
}

TEST(MeetPayloadReaderTest, ExistingSlotsKeepWhatThePhoneDoesNotCarry)
{
    MeetSyncItem existing = existingItem(Meet());
    const auto slotOf = [](const char* tail) {
        MeetSyncSlot slot;
        slot.remoteID = id(tail);
        slot.event.id = id(tail);
        slot.hasEntryEvent = true;
        return slot;
    };
    MeetEntry mine;
    mine.id = id("D1");
    // The payload below names neither mark, so both can survive only if the entry is matched by
    // its ID and updated in place.
    mine.isAlternate = true;
    mine.isRelayOnly = true;
    MeetEntry gone;
    gone.id = id("D9");
    SwimResult swim;
    swim.id = id("51");

    MeetSyncSlot listed = slotOf("E1");
    listed.event.letter = QStringLiteral("B");
    listed.event.qualifying.fasterY = 60;
    listed.entries = {mine, gone};
    listed.results = {swim};
    MeetEvent resultEvent;
    resultEvent.id = id("E6");
    resultEvent.kind = EventKind::result;
    // Holds entries and a result event but is not in the payload. The entry half has to go and the
    // result half has to stay, now under the result event's own ID.
    MeetSyncSlot resultsOnly = slotOf("E2");
    resultsOnly.entries = {mine};
    resultsOnly.results = {swim};
    resultsOnly.resultEvent = resultEvent;
    MeetEvent pairedResult = resultEvent;
    pairedResult.id = id("E7");
    MeetSyncSlot pairedResultsOnly = slotOf("E3");
    pairedResultsOnly.results = {swim};
    pairedResultsOnly.resultEvent = pairedResult;
    // Nothing but entries, so it goes altogether once the phone no longer lists the event.
    MeetSyncSlot entriesOnly = slotOf("E4");
    entriesOnly.entries = {mine};
    // Four slots go in and three come out: E1 is updated, E2 comes back as E6, E3 as F3, and E4 is
    // gone.
    existing.slots = {listed, resultsOnly, pairedResultsOnly, entriesOnly};

    SyncIDMap ids;
    // The map leads from the phone's ID to the local one, so the reader has to look it up
    // backwards to find F3 for E7. E6 has no pair and keeps its own ID.
    ids.resultEvents[key("F3")] = key("E7");
    const auto item = decode(
        meetPayload(QStringLiteral(R"("events":[{"id":"%1","name":"100 Free","entries":[{"id":"%2"}]}])").arg(key("E1"), key("D1"))),
        existing, TeamDatabase(), ids);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->slots.size(), 3u);
    const MeetSyncSlot& first = item->slots[0];
    EXPECT_EQ(first.event.letter, QStringLiteral("B"));
    EXPECT_EQ(first.event.qualifying.fasterY, 60);
    EXPECT_TRUE(first.hasEntryEvent);
    EXPECT_EQ(first.results.size(), 1u);
    ASSERT_EQ(first.entries.size(), 1u) << "an entry the phone no longer lists leaves the item";
    EXPECT_TRUE(first.entries[0].isAlternate);
    EXPECT_TRUE(first.entries[0].isRelayOnly);

    const MeetSyncSlot& kept = item->slots[1];
    EXPECT_EQ(kept.remoteID, id("E6"));
    EXPECT_EQ(kept.event, resultEvent);
    EXPECT_TRUE(kept.entries.empty());
    EXPECT_FALSE(kept.hasEntryEvent);
    EXPECT_FALSE(kept.fromRemote);
    EXPECT_EQ(kept.results.size(), 1u);
    EXPECT_EQ(item->slots[2].remoteID, id("F3")) << "a paired result event goes under its phone ID";
}

TEST(MeetPayloadReaderTest, EntryNumbersFlagsAndTexts)
{
    // The entry starts with values, so that members that clear can be told from members that leave
    // things alone.
    MeetEntry entry;
    entry.isScratched = true;
    entry.diveList = QStringList{QStringLiteral("101A")};
    entry.manualAthleteName = QStringLiteral("Old");
    // Numbers may come as text, and a fraction is cut off, so 2.9 is lane 2 and not 3. "yes" is a
    // flag and "sure" is not. A preliminary heat of 0 counts as none, and an empty name or dive
    // list removes the old one.
    MeetPayloadReader::applyEntryFields(
        hrnEntry(R"({"heat":"3","lane":2.9,"isBonus":"yes","isExhibition":"sure","prelimHeat":0,"prelimLane":"4",)"
                 R"("manualAthleteName":"","notes":"fast","diveList":[]})"),
        false, entry, nullptr);
    EXPECT_EQ(entry.heat, 3);
    EXPECT_EQ(entry.lane, 2);
    EXPECT_TRUE(entry.isBonus);
    EXPECT_FALSE(entry.isExhibition);
    EXPECT_FALSE(entry.prelimHeat);
    EXPECT_EQ(entry.prelimLane, 4);
    EXPECT_FALSE(entry.manualAthleteName);
    EXPECT_EQ(entry.notes, QStringLiteral("fast"));
    EXPECT_FALSE(entry.diveList);
    EXPECT_FALSE(entry.isScratched) << "no marker takes a scratch away";
    EXPECT_FALSE(entry.isRelay);

    // Applied to the same entry, so the earlier values are still in it: the heat goes from 3 to 0
    // rather than below, and the missing notes clear "fast".
    MeetPayloadReader::applyEntryFields(hrnEntry(R"({"heat":-2,"isBonus":1,"isExhibition":"No"})"), false, entry, nullptr);
    EXPECT_EQ(entry.heat, 0);
    EXPECT_TRUE(entry.isBonus);
    EXPECT_FALSE(entry.isExhibition);
    EXPECT_EQ(entry.notes, QString());
}

TEST(MeetPayloadReaderTest, ScratchMarker)
{
    struct Case {
        const char* entry;
        bool scratched;
    };
    // The code must be a lone S, in either case and with blanks around it, and there must be
    // nothing else to show that the swim took place. A time or a preliminary code beside it makes
    // the entry no scratch, while times of blanks alone count as empty.
    const std::vector<Case> cases = {
        {R"({"timeCode":" s "})", true},
        {R"({"timeCode":"S","finalTime":"  ","prelimTime":"\n"})", true},
        {R"({"timeCode":"S","finalTime":"1:02.00"})", false},
        {R"({"timeCode":"S","prelimTimeCode":"Q"})", false},
        {R"({"timeCode":"SCR"})", false},
        {R"({})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(MeetPayloadReader::isScratchMarker(hrnEntry(c.entry)), c.scratched);
        MeetEntry entry;
        MeetPayloadReader::applyEntryFields(hrnEntry(c.entry), false, entry, nullptr);
        // An entry without the marker is left with no value, not with false, so a scratch that is
        // not known stays apart from one that was denied.
        EXPECT_EQ(entry.isScratched, c.scratched ? std::optional<bool>(true) : std::nullopt);
    }
}

TEST(MeetPayloadReaderTest, Seeds)
{
    // The provider stands for the seed this computer would write: its own
    // 65.43 short-course converted to the meet's course.
    const auto provider = [](const MeetEntry&) { return 59.9; };
    struct Case {
        const char* title;
        const char* entry;
        bool provided;
        std::optional<double> time;
        std::optional<Course> course;
    };
    // The first and the fourth case send the same text, "59.90". With the provider it equals the
    // seed this computer would have written, so 65.43 and its course stay; replacing them would
    // lose the original time through the conversion. Without a provider there is nothing to
    // compare with, so 59.9 is taken and the course cleared.
    const std::vector<Case> cases = {
        {"the text this computer would write keeps seed and course", R"({"seedTime":"59.90"})", true, 65.43,
         Course::scm},
        {"another time replaces both", R"({"seedTime":"1:01.25"})", true, 61.25, std::nullopt},
        {"an empty seed clears", R"({"seedTime":""})", true, std::nullopt, std::nullopt},
        {"without a provider the text is taken", R"({"seedTime":"59.90"})", false, 59.9, std::nullopt},
        {"an unreadable seed clears", R"({"seedTime":"fast"})", true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MeetEntry entry;
        // The same start for each case: a time of its own in a course of its own.
        entry.customTime = 65.43;
        entry.customCourse = Course::scm;
        MeetPayloadReader::applyEntryFields(hrnEntry(c.entry), false, entry,
                                            c.provided ? MeetPayloadReader::SeedProvider(provider) : nullptr);
        EXPECT_EQ(entry.customTime, c.time);
        EXPECT_EQ(entry.customCourse, c.course);
    }
}

TEST(MeetPayloadReaderTest, RelayFields)
{
    MeetEntry entry;
    // A mix of a line made from a leg and a line someone typed. The reader has to tell them apart,
    // or leg lines would pile up with each sync.
    entry.notes = QStringLiteral("Leg 1: Old name\nwarm up early");
    entry.prelimRelayLegs = RelayLegs{id("A9")};
    entry.relayLegSplits = std::vector<double>{30};
    // The legs are read by position. The first split is rounded to hundredths, 30.125 to 30.13,
    // and legs without one get 0 to keep the two lists in step. A bad athlete ID empties its leg
    // but not its split. Leg lines in the incoming notes are dropped and made again from the
    // manual names: Sam gives "Leg 2: Sam", while a name with a line break gives none, as it would
    // spill into a second line.
    MeetPayloadReader::applyEntryFields(
        hrnEntry(R"({"relayDesignation":" b ","notes":"Leg 3: Stale\nwarm up early","relayLegs":[
            {"athleteID":"00000000-0000-0000-0000-0000000000A1","split":"30.125"},
            {"manualAthleteName":" Sam "},
            {"manualAthleteName":"Two\nLines"},
            {"athleteID":"not a uuid","split":"29.5"}],
          "prelimRelayLegs":[]})"),
        true, entry, nullptr);
    EXPECT_TRUE(entry.isRelay);
    EXPECT_EQ(entry.relayLetter, QStringLiteral("b"));
    EXPECT_EQ(entry.relayLegs, (RelayLegs{id("A1"), std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(entry.relayLegSplits, (std::vector<double>{30.13, 0, 0, 29.5}));
    EXPECT_FALSE(entry.prelimRelayLegs) << "an empty list clears";
    EXPECT_EQ(entry.notes, QStringLiteral("warm up early\nLeg 2: Sam"));

    // A blank letter falls back to A. "NT" is no time, so no split is left and the whole list is
    // cleared, while the leg itself stays as an empty one.
    MeetPayloadReader::applyEntryFields(
        hrnEntry(R"({"relayDesignation":"  ","relayLegs":[{"split":"NT"}],"prelimRelayLegs":[{"athleteID":"00000000-0000-0000-0000-0000000000A2"},{}]})"),
        true, entry, nullptr);
    EXPECT_EQ(entry.relayLetter, QStringLiteral("A"));
    EXPECT_EQ(entry.relayLegs, (RelayLegs{std::nullopt}));
    EXPECT_FALSE(entry.relayLegSplits) << "no split above 0";
    EXPECT_EQ(entry.prelimRelayLegs, (RelayLegs{id("A2"), std::nullopt}));
    EXPECT_EQ(entry.notes, QString());

    MeetPayloadReader::applyEntryFields(hrnEntry(R"({})"), true, entry, nullptr);
    // A missing leg list empties the legs just as an empty one would; nothing is kept from the
    // call before.
    EXPECT_TRUE(entry.relayLegs.empty());

    // An individual entry keeps its relay fields as they are.
    MeetEntry individual;
    // The payload asks for letter D and no legs, so a reader that ignored the relay argument would
    // change both fields.
    individual.relayLetter = QStringLiteral("C");
    individual.relayLegs = {id("A1")};
    MeetPayloadReader::applyEntryFields(hrnEntry(R"({"relayDesignation":"D","relayLegs":[]})"), false, individual,
                                        nullptr);
    EXPECT_EQ(individual.relayLetter, QStringLiteral("C"));
    EXPECT_EQ(individual.relayLegs, (RelayLegs{id("A1")}));
}


// An entry as another computer stores it travels beside the phone's
// members, and is taken while those are as that computer wrote them: a
// phone that changed the seed or the legs is read as the phone's, and a
// peer's value that does not read leaves every field to the phone's.
TEST(MeetPayloadReaderTest, AnEntryAsAnotherComputerStoresIt)
{
    MeetEntry sent;
    sent.relayLetter = QString(); // as an individual entry of an import
    // This is the next double above 59, which a text in hundredths cannot carry. The seed text in
    // the payload is 52.11, so the value read back shows clearly which of the two it came from.
    sent.customTime = 59.000000000000007;
    sent.customCourse = Course::lcm;
    sent.relayLegs = {id("A1"), std::nullopt};
    sent.prelimRelayLegs = RelayLegs{std::nullopt, id("A2")};
    sent.relayLegSplits = std::vector<double>{30.5, 0};
    sent.notes = QStringLiteral("Leg 2: Sam\nbring cards");
    WireJSON written = json(R"({"id":"00000000-0000-0000-0000-0000000000C1","seedTime":"52.11","notes":"bring cards",
                                "relayLegs":[{"athleteID":"00000000-0000-0000-0000-0000000000A1"},{}]})");
    // Has to come after the phone's members are in place, because the stored fields hold only as
    // long as those members stay as they were at this moment.
    addStoredEntryFields(sent, written);

    struct Case {
        const char* title;
        std::function<void(WireJSON::Object&)> change;
        bool taken;
    };
    const auto stored = [](WireJSON::Object& o) -> WireJSON::Object& {
        return *o.at(QStringLiteral("storedFields")).ifObject();
    };
    // The cases after the first fall into two groups. Three change a member that the phone shows,
    // and the rest put a value into the stored fields that cannot be taken. One bad value is
    // enough to refuse the whole set.
    const std::vector<Case> cases = {
        {"as written", [](WireJSON::Object&) {}, true},
        {"the phone changed the seed",
         [](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("seedTime"), WireJSON(QStringLiteral("50.00"))); },
         false},
        {"the phone changed the notes",
         [](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("notes"), WireJSON(QStringLiteral("new"))); },
         false},
        {"the phone changed a leg",
         [](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("relayLegs"), WireJSON(WireJSON::Array())); },
         false},
        {"no course of ours",
         [&](WireJSON::Object& o) { stored(o).insert_or_assign(QStringLiteral("customCourse"), WireJSON(QStringLiteral("Q"))); },
         false},
        {"a time as text",
         [&](WireJSON::Object& o) { stored(o).insert_or_assign(QStringLiteral("customTime"), WireJSON(QStringLiteral("59"))); },
         false},
        {"more legs than any relay",
         [&](WireJSON::Object& o) { stored(o).insert_or_assign(QStringLiteral("relayLegs"), WireJSON(WireJSON::Array(65))); },
         false},
        {"a letter past its bound",
         [&](WireJSON::Object& o) {
             stored(o).insert_or_assign(QStringLiteral("relayLetter"), WireJSON(QString(17, QLatin1Char('A'))));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A copy, so that the change of one case does not reach the next.
        WireJSON payload = written;
        c.change(*payload.ifObject());
        MeetEntry entry;
        // A letter unlike the empty one that was sent: if the fields are taken it must become
        // empty, which a reader that skips empty texts would miss.
        entry.relayLetter = QStringLiteral("A");
        const MeetEntry before = entry;
        EXPECT_EQ(readStoredEntryFields(payload, entry), c.taken);
        if (!c.taken) {
            // The whole entry is compared, so a reader that wrote some fields before it met the
            // bad one would fail here.
            EXPECT_EQ(entry, before);
            continue;
        }
        EXPECT_EQ(entry.relayLetter, QString());
        EXPECT_EQ(entry.customTime, sent.customTime) << "the very number, not the seed's text";
        EXPECT_EQ(entry.customCourse, Course::lcm);
        EXPECT_EQ(entry.relayLegs, sent.relayLegs);
        EXPECT_EQ(entry.prelimRelayLegs, sent.prelimRelayLegs);
        EXPECT_EQ(entry.relayLegSplits, sent.relayLegSplits);
        // The notes come back with the "Leg 2: Sam" line, which the payload's own notes do not
        // have.
        EXPECT_EQ(entry.notes, sent.notes);
    }
    // A phone's entry carries none.
    MeetEntry entry;
    EXPECT_FALSE(readStoredEntryFields(json(R"({"seedTime":"52.11"})"), entry));
}

// The relay-only mark of an entry with an event goes among the stored
// fields, set or not; a payload without it (an older computer's) leaves the
// mark here as it is.
TEST(MeetPayloadReaderTest, ARelayOnlyMarkAsAnotherComputerStoresIt)
{
    const struct {
        const char* title;
        bool sent;
        bool here;
        std::optional<WireJSON> member; // in place of what is written; null: none
        bool taken;
        bool read;
    } cases[] = {
        {"marked there", true, false, std::nullopt, true, true},
        {"marked on both", true, true, std::nullopt, true, true},
        {"unmarked there clears the mark here", false, true, std::nullopt, true, false},
        {"unmarked on both", false, false, std::nullopt, true, false},
        {"an older payload leaves the mark here", false, true, WireJSON(), true, true},
        {"a mark that is no flag takes nothing", true, false, WireJSON(QStringLiteral("yes")), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MeetEntry sent;
        sent.isRelayOnly = c.sent;
        WireJSON written = json(R"({"id":"00000000-0000-0000-0000-0000000000C1","notes":""})");
        addStoredEntryFields(sent, written);
        WireJSON::Object& stored = *written.ifObject()->at(QStringLiteral("storedFields")).ifObject();
        const auto mark = stored.find(QStringLiteral("isRelayOnly"));
        ASSERT_NE(mark, stored.end()) << "written, set or not";
        // An unset mark has to be written as false. If it were left out, the reader would take the
        // payload for an older one and keep the mark, and it could not be cleared from another
        // computer.
        EXPECT_EQ(mark->second, WireJSON(c.sent));
        // member has three states: no value leaves the payload as written, a JSON null takes the
        // mark out, and another value replaces it.
        if (c.member && c.member->isNull())
            stored.erase(QStringLiteral("isRelayOnly"));
        else if (c.member)
            stored.insert_or_assign(QStringLiteral("isRelayOnly"), *c.member);
        MeetEntry entry;
        entry.isRelayOnly = c.here;
        // In the last case the sender's mark was true and the one here is false, so a mark that
        // slipped through in spite of the refusal would show.
        EXPECT_EQ(readStoredEntryFields(written, entry), c.taken);
        EXPECT_EQ(entry.isRelayOnly, c.read);
    }
}

// An event's letter, ages and rounds as another computer stores them: 10A,
// an upper age of 99 and rounds "pf" hold while the phone's number, age
// group and round are as that computer wrote them; a phone that changed
// one keeps its own values and the letter this computer holds.
TEST(MeetPayloadReaderTest, AnEventsLetterAndAgesAsAnotherComputerStoresThem)
{
    MeetEvent sent;
    sent.number = 10;
    sent.letter = QStringLiteral("A");
    sent.lowAge = 15;
    sent.highAge = 99;
    sent.rounds = QStringLiteral("pf");
    // First come the members the phone knows. By themselves they read as ages 15 to 109 and rounds
    // "PF", which differ from the stored 99 and "pf", so each expectation below tells which source
    // was used.
    WireJSON::Object written;
    written.emplace(QStringLiteral("id"), WireJSON(key("E1")));
    written.emplace(QStringLiteral("number"), WireJSON(10));
    written.emplace(QStringLiteral("name"), WireJSON(QStringLiteral("100 Free")));
    written.emplace(QStringLiteral("ageGroup"), WireJSON(QStringLiteral("15 & Over")));
    written.emplace(QStringLiteral("round"), WireJSON(QStringLiteral("Prelims")));
    {
        WireJSON::Object stored;
        stored.emplace(QStringLiteral("letter"), WireJSON(sent.letter));
        stored.emplace(QStringLiteral("rounds"), WireJSON(sent.rounds));
        stored.emplace(QStringLiteral("lowAge"), WireJSON(sent.lowAge));
        stored.emplace(QStringLiteral("highAge"), WireJSON(sent.highAge));
        // The digest is taken before eventAsStored is added, so it covers the phone's members
        // alone and not itself.
        stored.emplace(QStringLiteral("shown"), WireJSON(shownEventDigest(WireJSON(written))));
        written.emplace(QStringLiteral("eventAsStored"), WireJSON(std::move(stored)));
    }
    const auto stored = [](WireJSON::Object& o) -> WireJSON::Object& {
        return *o.at(QStringLiteral("eventAsStored")).ifObject();
    };
    struct Case {
        const char* title;
        std::function<void(WireJSON::Object&)> change;
        // Number, letter, low and high age, rounds read.
        qint64 number;
        const char* letter;
        qint64 low, high;
        // The default is the stored text, so a case that leaves this out expects the sender's
        // rounds to be taken.
        const char* rounds = "pf";
    };
    // The letter and the two ages are taken or refused together, and the rounds are judged apart
    // from them. A letter of five characters costs the ages too (k, 15, 109) but leaves "pf",
    // while rounds that are too long leave A, 15 and 99 in place and fall back to "PF". A new
    // number or age group refuses everything, but a new round refuses the rounds alone.
    const std::vector<Case> cases = {
        {"as written", [](WireJSON::Object&) {}, 10, "A", 15, 99},
        {"the phone renumbered it",
         [](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("number"), WireJSON(11)); }, 11, "k", 15, 109, "PF"},
        {"the phone changed its ages",
         [](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("ageGroup"), WireJSON(QStringLiteral("13-14"))); },
         10, "k", 13, 14, "PF"},
        // Its letter and ages still hold; the phone's finals stand.
        {"the phone made it finals only",
         [](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("round"), WireJSON(QStringLiteral("Finals"))); }, 10,
         "A", 15, 99, "F"},
        {"an older computer's (none)", [](WireJSON::Object& o) { o.erase(QStringLiteral("eventAsStored")); }, 10, "k", 15,
         109, "PF"},
        {"an older computer's rounds (none)",
         [&](WireJSON::Object& o) { stored(o).erase(QStringLiteral("rounds")); }, 10, "A", 15, 99, "PF"},
        {"rounds past their bound",
         [&](WireJSON::Object& o) { stored(o).insert_or_assign(QStringLiteral("rounds"), WireJSON(QString(17, u'P'))); },
         10, "A", 15, 99, "PF"},
        {"a letter past its bound",
         [&](WireJSON::Object& o) { stored(o).insert_or_assign(QStringLiteral("letter"), WireJSON(QStringLiteral("ABCDE"))); },
         10, "k", 15, 109},
        {"an age that is no whole number",
         [&](WireJSON::Object& o) { stored(o).insert_or_assign(QStringLiteral("highAge"), WireJSON(99.5)); }, 10, "k", 15,
         109},
        {"an age past any",
         [&](WireJSON::Object& o) { stored(o).insert_or_assign(QStringLiteral("lowAge"), WireJSON(1e6)); }, 10, "k", 15, 109},
        {"no object", [](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("eventAsStored"), WireJSON(QStringLiteral("A"))); },
         10, "k", 15, 109, "PF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh copy for each case, since it is changed and then moved into the payload.
        WireJSON::Object event = written;
        c.change(event);
        WireJSON::Array events{WireJSON(std::move(event))};
        WireJSON payload = meetPayload();
        payload.ifObject()->emplace(QStringLiteral("events"), WireJSON(std::move(events)));
        // Over a meet that holds the event with a letter of its own.
        MeetSyncItem existing = existingItem(Meet());
        MeetSyncSlot slot;
        slot.remoteID = id("E1");
        slot.event.id = id("E1");
        // The phone's own members carry no letter, so a refused one must leave this "k" standing
        // and not clear it.
        slot.event.letter = QStringLiteral("k");
        slot.hasEntryEvent = true;
        existing.slots.push_back(slot);
        const auto item = decode(payload, existing);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->slots.size(), 1u);
        const MeetEvent& read = item->slots[0].event;
        EXPECT_EQ(read.number, c.number);
        EXPECT_EQ(read.letter, QString::fromUtf8(c.letter));
        EXPECT_EQ(read.lowAge, c.low);
        EXPECT_EQ(read.highAge, c.high);
        EXPECT_EQ(read.rounds, QString::fromUtf8(c.rounds));
    }
}

// The meet's members only computers read: the whole course mode another
// computer holds (any one to three courses), and its lane count and
// even/odd lanes while its lane setup is as it sent it.
TEST(MeetPayloadReaderTest, CourseModeAndLanesOfAnotherComputer)
{
    struct Mode {
        const char* course;
        const char* mode;
        const char* kept;
    };
    // The course alone gives a mode of one letter, and the longer text replaces it only when it
    // begins with that letter. In the refused cases the single letter is what remains: "Y" with
    // "YX" reads as "Y".
    const std::vector<Mode> modes = {
        {"Y", "YS", "YS"}, {"S", "SYL", "SYL"}, {"L", "LO", "LO"}, {"Y", "Y", "Y"},
        // Refused: a course twice, more than three, no course, another first
        // course than the phone's.
        {"Y", "YY", "Y"},  {"Y", "YSLY", "Y"},  {"Y", "YX", "Y"},  {"Y", "SY", "Y"},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        const auto item = decode(meetPayload(
            QStringLiteral(R"("course":"%1","courseMode":"%2")").arg(QLatin1String(m.course), QLatin1String(m.mode))));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->meet.courseMode.raw, QLatin1String(m.kept));
    }

    Meet meet;
    meet.lanes = 8;
    // Differs on purpose of the check from the odd lanes in the lane setup, so the value read back
    // shows whether it was sent as such or worked out.
    meet.evenOrOdd = 0;
    meet.laneConfig = LaneConfig();
    meet.laneConfig->mode = LaneAssignmentMode::odds;
    SyncContext context(TeamDatabase(), SyncIDMap(), {}, std::nullopt);
    MeetSyncItem item;
    item.meet = meet;
    const WireJSON sent = encodeMeetPayload(item, key("B1"), nullptr, false, context);
    // Decoded as a new meet, so the lane values can come from the payload or from defaults, but
    // not from an existing item.
    const auto read = decode(sent);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->lanesAsStored);
    EXPECT_EQ(read->meet.lanes, 8);
    EXPECT_EQ(read->meet.evenOrOdd, 0) << "not worked out from the lane setup";

    // The phone changed the lane setup: it is worked out from that.
    WireJSON changed = sent;
    // Refers into the copy, so sent stays as it was written. Just the setup is changed here; the
    // lane values sent beside it are still in the payload and must now be passed over.
    WireJSON::Object& lanes = *changed.ifObject()->at(QStringLiteral("laneConfig")).ifObject();
    lanes.insert_or_assign(QStringLiteral("mode"), WireJSON(QStringLiteral("evens")));
    const auto phone = decode(changed);
    ASSERT_TRUE(phone);
    EXPECT_FALSE(phone->lanesAsStored);
}

} // namespace meet_payload_reader_test
} // namespace qvl
