/*
 * Builds a small swim meet in memory, has ZKMeet::write turn it into JSON bytes, and checks the
 * parsed document key by key. DualMeet supplies the data and a helper that indexes the database,
 * writes and parses; the ZKMeetWriter fixture gives each test a fresh copy, so a test may alter it
 * before writing. The index is built from the database, so changes come first and the index after.
 * Two tests go on through ZKMeet::read to show that dates, dives, ages and relay legs survive the
 * round trip. The remaining tests need no meet and call the age, clock text and relay round
 * functions directly.
 */
#include "formats/sibling/zk_event_codes.h"
#include "formats/sibling/zk_meet.h"
#include "model/database_index.h"
#include "model/team_database.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>
#include <iterator>
#include <limits>

namespace qvl {
namespace {

// The hour defaults to noon, so a date that should be midnight has to pass 0. The value is in the
// zone of the running process, and comparisons with the UTC values of fromNumber still work
// because QDateTime compares instants.
QDateTime local(int y, int m, int d, int h = 12, int mi = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::LocalTime);
}

// Seconds since 2001 of a written date number.
QDateTime fromNumber(const QJsonValue& v)
{
    // The constant is 2001-01-01 00:00 UTC in milliseconds since 1970, so a written 0 gives that
    // moment. Rounding to whole milliseconds keeps the error of a fractional double from spoiling
    // an exact comparison.
    return QDateTime::fromMSecsSinceEpoch(978307200000LL + qint64(std::llround(v.toDouble() * 1000)),
                                          QTimeZone::utc());
}

// Makes an entry event for women; a test that needs another kind, ages, rounds or a session sets
// them on the result.
MeetEvent event(qint64 number, const QString& letter, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent e;
    e.kind = EventKind::entry;
    e.number = number;
    e.letter = letter;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    e.gender = Gender::female;
    return e;
}

// A dual meet of two teams: ABC with entries (individual, diving, two
// relays), XYZ without.
struct DualMeet {
    TeamDatabase db;
    // The database holds a copy of this meet. A test that changes the meet after construction has
    // to store it in db.meets again if the two are to agree.
    Meet meet;
    Team abc;
    Team xyz;
    Athlete ann, bea, cat, dot, eve;
    MeetEvent breastA, breastB, medleyRelay, freeRelay, diving, resultOnly;

    // The order of steps matters: teams, athletes, meet and entries go into the database by value,
    // so each is complete before it is stored, and ids are taken from objects that already exist.
    DualMeet()
    {
        abc.code = QStringLiteral("ABC");
        abc.name = QStringLiteral("Alpha Bay Club");
        abc.lsc = QStringLiteral("NE");
        // The team type is what the meetClass check rests on: AgeGroup is expected with this team,
        // HighSchool when no team is passed. ABC gets no short name, so its written one is
        // expected to be the code.
        abc.teamType = TeamType::ageGroup;
        abc.email = QStringLiteral("team@abc.example");
        xyz.code = QStringLiteral("XYZ");
        xyz.name = QStringLiteral("Xylo");
        xyz.shortName = QStringLiteral("Xy");
        db.teams = {abc, xyz};
        Coach head;
        head.teamID = abc.id;
        head.firstName = QStringLiteral("Hal");
        head.lastName = QStringLiteral("Head");
        head.isHead = true;
        // Differs from the team's own address on purpose, so that the test can tell which of the
        // two was written.
        head.email = QStringLiteral("hal@abc.example");
        head.phone = QStringLiteral("555-0100");
        db.coaches = {head};

        auto person = [](const QString& last, const QString& first, const Team& team) {
            Athlete a;
            a.lastName = last;
            a.firstName = first;
            a.gender = Gender::female;
            a.teamID = team.id;
            return a;
        };
        ann = person(QStringLiteral("Adams"), QStringLiteral("Ann"), abc);
        ann.birthDate = local(2013, 5, 1);
        bea = person(QStringLiteral("Baker"), QStringLiteral("Bea"), abc);
        cat = person(QStringLiteral("Cole"), QStringLiteral("Cat"), xyz);
        dot = person(QStringLiteral("Dunn"), QStringLiteral("Dot"), abc);
        eve = person(QStringLiteral("Ezra"), QStringLiteral("Eve"), xyz);
        // Eve is the one inactive athlete. XYZ has no entries and falls back to its roster, which
        // must then hold Cole alone.
        eve.isInactive = true;
        db.athletes = {ann, bea, cat, dot, eve};

        meet.name = QStringLiteral("Dual Meet");
        meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
        meet.startDate = local(2025, 3, 7);
        meet.endDate = local(2025, 3, 9);
        meet.lanes = 6;
        // The first session has no day and no warm-up time, the other no name and no start time,
        // so between them they exercise the fallbacks for missing session fields.
        Session first;
        first.number = 1;
        first.name = QStringLiteral("Friday");
        first.startTime = QStringLiteral("9:30 am");
        Session third;
        third.number = 2;
        // Days count from 1 at the start date: day 3 of a meet starting on 7 March is 9 March.
        third.day = 3;
        third.warmupTime = QStringLiteral("8:00 AM");
        meet.sessions = {first, third};

        breastA = event(12, QStringLiteral("A"), Stroke::breast, 100);
        breastA.lowAge = 11;
        breastA.highAge = 12;
        breastA.session = 1;
        breastB = event(12, QStringLiteral("B"), Stroke::breast, 100);
        // A dive count on a breaststroke event shows up in the board: neither 12A nor 12B sets
        // diveBoard, yet 1M is expected for 12A and 3M for 12B.
        breastB.numDives = 11;
        breastB.session = 1;
        medleyRelay = event(13, QString(), Stroke::im, 200, true);
        medleyRelay.rounds = QStringLiteral("PF");
        medleyRelay.session = 2;
        freeRelay = event(14, QString(), Stroke::free, 200, true);
        diving = event(15, QString(), Stroke::diving, 0);
        // Board 5 is expected to be written as Platform, with fiveMeter in a separate key that
        // keeps the height.
        diving.diveBoard = 5;
        diving.numDives = 6;
        resultOnly = event(16, QString(), Stroke::fly, 50);
        // A result event in the entry meet must not be written: number 16 appears in none of the
        // expected events.
        resultOnly.kind = EventKind::result;
        // Deliberately out of order. The written array has to come out by number and then letter:
        // 12A, 12B, 13, 14, 15.
        meet.events = {diving, freeRelay, breastB, medleyRelay, breastA, resultOnly};
        db.meets = {meet};

        MeetEntry breast;
        breast.meetID = meet.id;
        breast.eventID = breastA.id;
        breast.athleteID = ann.id;
        breast.teamID = abc.id;
        breast.customTime = 75.5;
        breast.customCourse = Course::scy;
        breast.heat = 2;
        breast.lane = 3;
        // The copy keeps the meet, athlete, team, heat and lane of the breaststroke entry, so it
        // needs an id of its own and must drop the custom time, which belongs to a swim.
        MeetEntry dive = breast;
        dive.id = QUuid::createUuid();
        dive.eventID = diving.id;
        dive.customTime.reset();
        // Three cases in one list: a lower-case code that must come out in capitals, an unreadable
        // one that is dropped but still uses up its round, and one with a trailing V that marks a
        // voluntary dive.
        dive.diveList = QStringList{QStringLiteral("101b"), QStringLiteral("bad"), QStringLiteral("203CV")};
        MeetEntry medley;
        medley.meetID = meet.id;
        medley.eventID = medleyRelay.id;
        medley.isRelay = true;
        medley.relayLetter = QStringLiteral("A");
        medley.teamID = abc.id;
        // The position in the list is the leg, so the empty third place leaves Cat on leg 4. She
        // belongs to XYZ but swims for ABC here, which is why ABC must list her.
        medley.relayLegs = {ann.id, bea.id, std::nullopt, cat.id};
        // Ann swims leg 2 in the prelims and leg 1 in the final, so a mix-up of the two line-ups
        // would show in her entries.
        medley.prelimRelayLegs = RelayLegs{bea.id, ann.id, std::nullopt, std::nullopt};
        MeetEntry free = medley;
        free.id = QUuid::createUuid();
        free.eventID = freeRelay.id;
        // Five swimmers for a relay of four legs: Ann in fifth place must get no entry from it,
        // while Dot on leg 3 gets into the ABC list through this relay alone.
        free.relayLegs = {bea.id, cat.id, dot.id, std::nullopt, ann.id};
        // Copied from the medley entry; left in place, it would give the free relay a prelim
        // line-up.
        free.prelimRelayLegs.reset();
        db.entries = {breast, dive, medley, free};

        SwimResult swim;
        swim.meetID = meet.id;
        swim.athleteID = ann.id;
        swim.teamID = abc.id;
        swim.gender = Gender::female;
        swim.stroke = Stroke::breast;
        swim.distance = 100;
        swim.eventNumber = 12;
        swim.time = 74.12;
        swim.splits = {35.5, 74.12};
        // The same race without an event number. It can be placed by gender, stroke and distance,
        // which fit both 12A and 12B, so it tests that just one of them takes it.
        SwimResult anyNumber = swim;
        anyNumber.id = QUuid::createUuid();
        anyNumber.eventNumber = 0;
        anyNumber.time = 76.0;
        SwimResult swimOff = swim;
        swimOff.id = QUuid::createUuid();
        swimOff.round = Round::swimOff;
        SwimResult relay;
        relay.meetID = QUuid::createUuid(); // another meet: only its time counts, as the relay's best
        relay.teamID = abc.id;
        relay.isRelay = true;
        relay.relayLetter = QStringLiteral("A");
        relay.gender = Gender::female;
        relay.stroke = Stroke::free;
        relay.distance = 200;
        relay.time = 110.25;
        db.results = {swim, anyNumber, swimOff, relay};
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. A failed write gives an empty object, so the caller's checks fail
    // instead of reading an empty optional. The index is rebuilt on each call and so sees changes
    // a test made to db.
    QJsonObject write(const std::vector<QUuid>& teams, bool results = true) const
    {
        const DatabaseIndex index(db);
        const std::optional<QByteArray> bytes = ZKMeet::write(meet, teams, results, db, index);
        EXPECT_TRUE(bytes);
        return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
    }
};

// Qt gives an empty array for a value that is not a list and an undefined value for an index out
// of range, so a missing element yields an empty object here, not a crash.
QJsonObject at(const QJsonValue& list, qsizetype i)
{
    return list.toArray().at(i).toObject();
}

// Walks arrays and objects down to any depth. A key that is absent does not count, so this tells
// an omitted value from one written as an explicit null.
bool containsNull(const QJsonValue& v)
{
    if (v.isNull())
        return true;
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            if (containsNull(e))
                return true;
    } else if (v.isObject()) {
        for (const QJsonValue& e : v.toObject())
            if (containsNull(e))
                return true;
    }
    return false;
}

class ZKMeetWriter : public ::testing::Test {
protected:
    DualMeet f;
};

TEST_F(ZKMeetWriter, WritesEveryObjectWithItsKeys)
{
    const QJsonObject root = f.write({f.abc.id, f.xyz.id});
    EXPECT_FALSE(containsNull(root));
    // The exact key counts in this test catch a key that was added or lost without a check of its
    // own; a deliberate change to the written keys has to change these numbers too.
    EXPECT_EQ(root.size(), 24);
    const QJsonArray events = root[QStringLiteral("events")].toArray();
    // The entry events, then the swim-off's event (under 12A, the first
    // event of its race: a swim goes under one event only).
    ASSERT_EQ(events.size(), 6);
    EXPECT_EQ(at(root[QStringLiteral("sessions")], 0).size(), 10);
    EXPECT_EQ(events.at(0).toObject().size(), 28); // 12A: no seeds, no sheets, the swim-off's key, its letter
    EXPECT_EQ(events.at(1).toObject().size(), 27); // 12B: nor the key
    EXPECT_EQ(events.at(0).toObject()[QStringLiteral("eventLetter")].toString(), QStringLiteral("A"));
    EXPECT_EQ(events.at(1).toObject()[QStringLiteral("eventLetter")].toString(), QStringLiteral("B"));
    const QJsonObject result = at(events.at(0).toObject()[QStringLiteral("results")], 0);
    EXPECT_EQ(result.size(), 19); // with its course; no day of its own
    EXPECT_EQ(result[QStringLiteral("course")].toString(), QStringLiteral("SCY"));
    const QJsonObject medley = events.at(2).toObject();
    EXPECT_EQ(at(medley[QStringLiteral("relaySeedEntries")], 0).size(), 14);
    const QJsonObject abc = at(root[QStringLiteral("teams")], 0);
    EXPECT_EQ(abc.size(), 13);
    const QJsonArray abcAthletes = abc[QStringLiteral("athletes")].toArray();
    const QJsonObject ann = abcAthletes.at(0).toObject();
    // Ann is the one ABC athlete with a birth date. Bea, next in the list, has one key fewer
    // because a missing date leaves the key out.
    EXPECT_EQ(ann.size(), 10); // with a birth date
    EXPECT_EQ(abcAthletes.at(1).toObject().size(), 9);
    const QJsonArray annEntries = ann[QStringLiteral("entries")].toArray();
    EXPECT_EQ(annEntries.at(0).toObject().size(), 13);                       // individual
    // The counts are equal but the keys are not: an individual entry has no relayRound, and a
    // relay leg has no isBonus.
    EXPECT_EQ(annEntries.at(annEntries.size() - 1).toObject().size(), 13); // relay leg

    EXPECT_EQ(root[QStringLiteral("meetType")].toString(), QStringLiteral("dual"));
    EXPECT_EQ(root[QStringLiteral("meetClass")].toString(), QStringLiteral("AgeGroup"));
    EXPECT_EQ(root[QStringLiteral("hostLSC")].toString(), QStringLiteral("NE"));
    EXPECT_EQ(root[QStringLiteral("hostTeam")].toString(), QStringLiteral("ABC"));
    EXPECT_EQ(root[QStringLiteral("course")].toString(), QStringLiteral("SCY"));
    // Compares the two stamps with each other, since their actual value depends on when the test
    // runs.
    EXPECT_EQ(root[QStringLiteral("createdAt")], root[QStringLiteral("updatedAt")]);
    // The fixture sets no separate age-up date, and the start of the meet is expected in its
    // place, with its noon hour kept.
    EXPECT_EQ(fromNumber(root[QStringLiteral("ageUpDate")]), f.meet.startDate);
    EXPECT_EQ(abc[QStringLiteral("coach")].toString(), QStringLiteral("Hal Head"));
    // The head coach's address is expected to win over the one set on the team.
    EXPECT_EQ(abc[QStringLiteral("email")].toString(), QStringLiteral("hal@abc.example"));
    EXPECT_EQ(abc[QStringLiteral("shortName")].toString(), QStringLiteral("ABC"));
}

TEST_F(ZKMeetWriter, EventsCarryTheirCodes)
{
    const QJsonArray events = f.write({f.abc.id})[QStringLiteral("events")].toArray();
    struct Expected {
        qint64 order;
        qint64 number;
        const char* stroke;
        qint64 distance;
        const char* category;
        const char* board;
        const char* ageGroup;
        qint64 minAge;
        qint64 maxAge;
        const char* roundFormat;
    };
    // The order number is the place in the sorted list counted from 1, so 12A and 12B share a
    // number but have orders 1 and 2. Open ages are written as 0 and 0, and events without rounds
    // set are expected as TF.
    const Expected expected[] = {
        {1, 12, "C", 100, "individual", "1M", "11-12", 11, 12, "TF"},
        {2, 12, "C", 100, "individual", "3M", "OPEN", 0, 0, "TF"},
        {3, 13, "F", 200, "relay", "1M", "OPEN", 0, 0, "PF"},
        {4, 14, "G", 200, "relay", "1M", "OPEN", 0, 0, "TF"},
        {5, 15, "A", 0, "diving", "Platform", "OPEN", 0, 0, "TF"},
    };
    // At least, not exactly: results are written here as well, so the swim-off's event follows the
    // five in the table. The check also keeps the loop within the array.
    ASSERT_GE(events.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < qsizetype(std::size(expected)); ++i) {
        const QJsonObject e = events.at(i).toObject();
        const Expected& x = expected[i];
        EXPECT_EQ(e[QStringLiteral("orderNumber")].toInteger(), x.order) << i;
        EXPECT_EQ(e[QStringLiteral("eventNumber")].toInteger(), x.number) << i;
        EXPECT_EQ(e[QStringLiteral("stroke")].toString(), QLatin1String(x.stroke)) << i;
        EXPECT_EQ(e[QStringLiteral("distance")].toInteger(), x.distance) << i;
        EXPECT_EQ(e[QStringLiteral("category")].toString(), QLatin1String(x.category)) << i;
        EXPECT_EQ(e[QStringLiteral("divingBoard")].toString(), QLatin1String(x.board)) << i;
        EXPECT_EQ(e[QStringLiteral("ageGroup")].toString(), QLatin1String(x.ageGroup)) << i;
        EXPECT_EQ(e[QStringLiteral("minAge")].toInteger(), x.minAge) << i;
        EXPECT_EQ(e[QStringLiteral("maxAge")].toInteger(), x.maxAge) << i;
        EXPECT_EQ(e[QStringLiteral("roundFormat")].toString(), QLatin1String(x.roundFormat)) << i;
    }
    EXPECT_EQ(events.at(4).toObject()[QStringLiteral("divingDDColumnRaw")].toString(), QStringLiteral("fiveMeter"));
    EXPECT_FALSE(events.at(0).toObject().contains(QStringLiteral("divingDDColumnRaw")));
}

TEST_F(ZKMeetWriter, EachSwimGoesUnderOneEventAndSwimOffsHaveEventsOfTheirOwn)
{
    // Swims of number 12 and number 0 of no event and no age range go under
    // the first event of their race, 12A, and only there (under 12B too they
    // would read back twice); the swim-off under an event of its own after
    // the meet's, which names its race's event.
    const QJsonArray events = f.write({f.abc.id})[QStringLiteral("events")].toArray();
    // Five entry events plus one for the swim-off.
    ASSERT_EQ(events.size(), 6);
    const QJsonObject parent = events.at(0).toObject();
    const QJsonObject swimOff = events.at(5).toObject();
    EXPECT_EQ(swimOff[QStringLiteral("eventType")].toString(), QStringLiteral("SwimOff"));
    // Without this check the next comparison would also pass if both keys were missing.
    EXPECT_FALSE(parent[QStringLiteral("stableID")].toString().isEmpty());
    EXPECT_EQ(swimOff[QStringLiteral("swimOffParentKey")], parent[QStringLiteral("stableID")]);
    EXPECT_EQ(swimOff[QStringLiteral("eventNumber")], parent[QStringLiteral("eventNumber")]);
    EXPECT_EQ(swimOff[QStringLiteral("orderNumber")].toInteger(), 6);
    const QJsonArray swims = swimOff[QStringLiteral("results")].toArray();
    ASSERT_EQ(swims.size(), 1);
    EXPECT_EQ(swims.at(0).toObject()[QStringLiteral("round")].toString(), QStringLiteral("Swim-off"));
    // 12B and the medley relay have no swim-off pointing at them, so they must carry no key.
    for (int i : {1, 2})
        EXPECT_FALSE(events.at(i).toObject().contains(QStringLiteral("stableID"))) << i;
    const QJsonArray results = parent[QStringLiteral("results")].toArray();
    ASSERT_EQ(results.size(), 2);
    // An exact comparison of doubles, so the time must survive being written as text and parsed
    // again without losing a digit.
    EXPECT_EQ(results.at(0).toObject()[QStringLiteral("finishTime")].toDouble(), 74.12);
    EXPECT_EQ(results.at(1).toObject()[QStringLiteral("finishTime")].toDouble(), 76.0);
    EXPECT_EQ(results.at(0).toObject()[QStringLiteral("round")].toString(), QStringLiteral("Timed Final"));
    EXPECT_EQ(results.at(0).toObject()[QStringLiteral("athleteTeamAbbr")].toString(), QStringLiteral("ABC"));
    EXPECT_EQ(results.at(0).toObject()[QStringLiteral("status")].toString(), QStringLiteral("official"));
    EXPECT_TRUE(events.at(1).toObject()[QStringLiteral("results")].toArray().isEmpty());
    // Leaving results out also removes the swim-off's event, which exists just to hold its swim:
    // six events become five.
    const QJsonArray without = f.write({f.abc.id}, false)[QStringLiteral("events")].toArray();
    EXPECT_EQ(without.size(), 5);
    for (const QJsonValue& e : without)
        EXPECT_TRUE(e.toObject()[QStringLiteral("results")].toArray().isEmpty());
}

TEST_F(ZKMeetWriter, TeamsListEntriesLegsAndDiveSheets)
{
    const QJsonObject root = f.write({f.abc.id, f.xyz.id});
    const QJsonArray teams = root[QStringLiteral("teams")].toArray();
    // ABC lists the athletes its entries name, Cat of XYZ included, sorted.
    QStringList abcNames;
    for (const QJsonValue& a : teams.at(0).toObject()[QStringLiteral("athletes")].toArray())
        abcNames << a.toObject()[QStringLiteral("lastName")].toString();
    // Dunn comes in by the free relay and Cole by both relays, while Ezra of XYZ is in no entry.
    EXPECT_EQ(abcNames, (QStringList{"Adams", "Baker", "Cole", "Dunn"}));
    // XYZ has no entries: its active first-team athletes, with no entries.
    const QJsonArray xyzAthletes = teams.at(1).toObject()[QStringLiteral("athletes")].toArray();
    ASSERT_EQ(xyzAthletes.size(), 1);
    EXPECT_EQ(xyzAthletes.at(0).toObject()[QStringLiteral("lastName")].toString(), QStringLiteral("Cole"));
    EXPECT_TRUE(xyzAthletes.at(0).toObject()[QStringLiteral("entries")].toArray().isEmpty());

    const QJsonArray annEntries =
        teams.at(0).toObject()[QStringLiteral("athletes")].toArray().at(0).toObject()[QStringLiteral("entries")].toArray();
    // Breaststroke, diving, medley prelim leg 2 and final leg 1, free relay
    // as its fifth swimmer: nothing.
    ASSERT_EQ(annEntries.size(), 4);
    EXPECT_EQ(annEntries.at(0).toObject()[QStringLiteral("seedTime")].toDouble(), 75.5);
    EXPECT_EQ(annEntries.at(0).toObject()[QStringLiteral("seedCourse")].toString(), QStringLiteral("SCY"));
    EXPECT_EQ(annEntries.at(0).toObject()[QStringLiteral("assignedHeat")].toInteger(), 2);
    EXPECT_FALSE(annEntries.at(0).toObject().contains(QStringLiteral("relayRound")));
    EXPECT_EQ(annEntries.at(2).toObject()[QStringLiteral("relayRound")].toString(), QStringLiteral("Prelim"));
    EXPECT_EQ(annEntries.at(2).toObject()[QStringLiteral("relayLeg")].toInteger(), 2);
    EXPECT_EQ(annEntries.at(3).toObject()[QStringLiteral("relayRound")].toString(), QStringLiteral("Final"));
    EXPECT_EQ(annEntries.at(3).toObject()[QStringLiteral("relayLeg")].toInteger(), 1);
    EXPECT_FALSE(annEntries.at(3).toObject().contains(QStringLiteral("isBonus")));

    const QJsonArray events = root[QStringLiteral("events")].toArray();
    const QJsonObject freeSeed = at(events.at(3).toObject()[QStringLiteral("relaySeedEntries")], 0);
    // The entry has no custom time, so the seed comes from the result of another meet with the
    // same team, race and letter.
    EXPECT_EQ(freeSeed[QStringLiteral("seedTime")].toDouble(), 110.25); // the team's best relay
    EXPECT_EQ(freeSeed[QStringLiteral("relayTeamAbbr")].toString(), QStringLiteral("ABC"));
    const QJsonObject medleySeed = at(events.at(2).toObject()[QStringLiteral("relaySeedEntries")], 0);
    // There is no medley relay result to take a time from, and the seed is then written as 0 and
    // not left out.
    EXPECT_EQ(medleySeed[QStringLiteral("seedTime")].toDouble(), 0.0);

    const QJsonObject sheet = at(events.at(4).toObject()[QStringLiteral("diveSheets")], 0);
    EXPECT_EQ(sheet.size(), 5);
    // The sheet is a JSON document of its own inside a base64 string, so it is decoded and parsed
    // a second time.
    const QJsonObject data =
        QJsonDocument::fromJson(QByteArray::fromBase64(sheet[QStringLiteral("dataBlob")].toString().toLatin1()))
            .object();
    const QJsonArray dives = data[QStringLiteral("dives")].toArray();
    ASSERT_EQ(dives.size(), 2);
    EXPECT_EQ(dives.at(0).toObject()[QStringLiteral("round")].toInteger(), 1);
    EXPECT_EQ(dives.at(0).toObject()[QStringLiteral("code")].toString(), QStringLiteral("101B"));
    // Round 3, not 2: the dropped code in the middle keeps its place, so the remaining dives stay
    // in the rounds they were listed for.
    EXPECT_EQ(dives.at(1).toObject()[QStringLiteral("round")].toInteger(), 3);
    EXPECT_EQ(dives.at(1).toObject()[QStringLiteral("code")].toString(), QStringLiteral("203C"));
    EXPECT_TRUE(dives.at(1).toObject()[QStringLiteral("voluntary")].toBool());
}

TEST_F(ZKMeetWriter, MeetTypeCountsEveryTeamID)
{
    const QUuid unknown = QUuid::createUuid();
    // Ids that no team in the database has still count: ABC and one unknown id make a dual meet.
    // Two ids give dual and three doubleDual, while one or four fall back to standard.
    const std::pair<std::vector<QUuid>, const char*> cases[] = {
        {{f.abc.id}, "standard"},
        {{f.abc.id, unknown}, "dual"},
        {{f.abc.id, f.xyz.id, unknown}, "doubleDual"},
        {{f.abc.id, f.xyz.id, unknown, QUuid::createUuid()}, "standard"},
    };
    for (const auto& [teams, type] : cases)
        EXPECT_EQ(f.write(teams)[QStringLiteral("meetType")].toString(), QLatin1String(type));
    // With no teams there is no host to take a class or a code from, and the document must still
    // be written.
    const QJsonObject none = f.write({});
    EXPECT_EQ(none[QStringLiteral("meetClass")].toString(), QStringLiteral("HighSchool"));
    EXPECT_EQ(none[QStringLiteral("hostTeam")].toString(), QString());
    EXPECT_TRUE(none[QStringLiteral("teams")].toArray().isEmpty());
}

TEST_F(ZKMeetWriter, SessionsAreDatedAndTimed)
{
    const QJsonArray sessions = f.write({f.abc.id})[QStringLiteral("sessions")].toArray();
    const QJsonObject friday = sessions.at(0).toObject();
    // The meet starts at noon, but a session's date is the midnight of its day.
    EXPECT_EQ(fromNumber(friday[QStringLiteral("date")]), local(2025, 3, 7, 0));
    EXPECT_EQ(fromNumber(friday[QStringLiteral("startTime")]), local(2025, 3, 7, 9, 30));
    // A missing warm-up time takes the start time; further down, a missing start time takes the
    // midnight of the session's day.
    EXPECT_EQ(friday[QStringLiteral("warmupTime")], friday[QStringLiteral("startTime")]);
    // Places in the written events array counted from 0, not event numbers: 12A and 12B are 0 and
    // 1, and the medley relay in the other session is 2. The free relay and the diving have no
    // session and appear in neither.
    EXPECT_EQ(friday[QStringLiteral("eventIndices")].toArray(), (QJsonArray{0, 1}));
    const QJsonObject sunday = sessions.at(1).toObject();
    EXPECT_EQ(sunday[QStringLiteral("name")].toString(), QStringLiteral("Session 2"));
    EXPECT_EQ(fromNumber(sunday[QStringLiteral("date")]), local(2025, 3, 9, 0));
    EXPECT_EQ(sunday[QStringLiteral("startTime")], sunday[QStringLiteral("date")]);
    // In New York the clocks go forward on 9 March 2025, so 8:00 is seven hours after midnight.
    // Adding eight hours of seconds to the date would give 9:00.
    EXPECT_EQ(fromNumber(sunday[QStringLiteral("warmupTime")]), local(2025, 3, 9, 8, 0));
    EXPECT_EQ(sunday[QStringLiteral("eventIndices")].toArray(), (QJsonArray{2}));
}

TEST_F(ZKMeetWriter, ANumberJsonCannotHoldWritesNothing)
{
    // JSON has no form for NaN or infinity. The bad points sit in a result, so the write must fail
    // with results and succeed without them, where the value is not used.
    f.db.results[0].points = std::numeric_limits<double>::quiet_NaN();
    const DatabaseIndex index(f.db);
    EXPECT_FALSE(ZKMeet::write(f.meet, {f.abc.id}, true, f.db, index));
    EXPECT_TRUE(ZKMeet::write(f.meet, {f.abc.id}, false, f.db, index));
    // A seed time is written even without results, so an infinite one must fail there too. The
    // index is built anew because the database has changed since the first one.
    f.db.entries[0].customTime = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ZKMeet::write(f.meet, {f.abc.id}, false, f.db, DatabaseIndex(f.db)));
}

TEST_F(ZKMeetWriter, ReadsBackThroughTheReader)
{
    const DatabaseIndex index(f.db);
    const std::optional<QByteArray> bytes = ZKMeet::write(f.meet, {f.abc.id, f.xyz.id}, true, f.db, index);
    ASSERT_TRUE(bytes);
    const std::optional<ZKMeet> read = ZKMeet::read(*bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, f.meet.name);
    EXPECT_EQ(read->startDate, f.meet.startDate.toUTC());
    ASSERT_EQ(read->events->size(), 6u);
    // Index 4 is the diving event, after 12A, 12B and the two relays; the sixth is the swim-off.
    EXPECT_EQ((*read->events)[4].divingBoard, QStringLiteral("Platform"));
    EXPECT_EQ(read->teams->size(), 2u);
    EXPECT_EQ((*(*read->teams)[0].athletes)[0].birthDate, f.ann.birthDate->toUTC());
    const std::map<QString, QStringList> dives = read->diveCodesBySheet();
    // The key joins the event's index from 0, the last and first name in lower case and the team
    // code. The V is back on the second code: the sheet stores 203C and a voluntary flag, and
    // reading joins them again.
    EXPECT_EQ(dives.at(QStringLiteral("4|adams|ann|ABC")), (QStringList{"101B", "203CV"}));
}

// A masters meet: a relay event of ages 20-99 whose relays score summed age
// groups, one club with an "A" relay in each of three of them (one without
// legs). The event keeps its top age, and each relay its age group and its
// own legs, read back from the document.
TEST_F(ZKMeetWriter, RelaysOfOneEventTeamAndLetterKeepTheirAgeGroupsAndLegs)
{
    MeetEvent masters = event(21, QString(), Stroke::free, 200, true);
    masters.lowAge = 20;
    masters.highAge = 99;
    MeetEvent summed = event(22, QString(), Stroke::im, 200, true);
    summed.lowAge = 100;
    summed.highAge = 119;
    // Replaces the fixture's events and stores the meet in the database again, as the copy there
    // still has the old ones.
    f.meet.events = {masters, summed};
    f.db.meets = {f.meet};
    // With the entries gone, the legs in the document can come from nowhere but the results below.
    f.db.entries.clear();
    const auto relay = [&](qint64 low, qint64 high, RelayLegs legs, double time) {
        SwimResult r;
        r.meetID = f.meet.id;
        r.eventID = masters.id;
        r.eventNumber = 21;
        r.teamID = f.abc.id;
        r.isRelay = true;
        r.relayLetter = QStringLiteral("A");
        r.gender = Gender::female;
        r.stroke = Stroke::free;
        r.distance = 200;
        r.lowAge = low;
        r.highAge = high;
        r.time = time;
        r.relayLegs = std::move(legs);
        return r;
    };
    // The four differ in ages, legs and time but share event, team and letter, so the age group is
    // all that tells them apart. The second leaves leg 2 empty and the third has no legs at all.
    f.db.results = {relay(100, 119, {f.ann.id, f.bea.id, f.dot.id}, 120.5),
                    relay(120, 159, {f.dot.id, std::nullopt, f.ann.id, f.bea.id}, 130.25),
                    relay(160, 199, {}, 140.75), relay(20, 99, {f.bea.id, f.ann.id, std::nullopt, f.dot.id}, 150)};

    const DatabaseIndex index(f.db);
    const std::optional<QByteArray> bytes = ZKMeet::write(f.meet, {f.abc.id, f.xyz.id}, true, f.db, index);
    ASSERT_TRUE(bytes);
    const std::optional<ZKMeet> read = ZKMeet::read(*bytes);
    // Guards the unchecked accesses to the events below.
    ASSERT_TRUE(read && read->events && read->events->size() == 2u);

    const MeetEvent back = meetEventFromZK((*read->events)[0], EventKind::result);
    EXPECT_EQ(std::pair(back.lowAge, back.highAge), std::pair(qint64(20), qint64(99)));
    const MeetEvent summedBack = meetEventFromZK((*read->events)[1], EventKind::result);
    EXPECT_EQ(std::pair(summedBack.lowAge, summedBack.highAge), std::pair(qint64(100), qint64(119)));

    // Each relay result by its age group, and the legs the swimmers' entries
    // give the relay of that age group.
    std::map<std::pair<qint64, qint64>, double> times;
    // Keyed by age group: two relays read back with the same ages would overwrite each other and
    // leave the map one entry short.
    for (const ZKResult& r : *(*read->events)[0].results)
        times[zkSwimAges(r, back)] = r.finishTime.value_or(0);
    const std::map<std::pair<qint64, qint64>, double> expectedTimes{
        {{20, 99}, 150}, {{100, 119}, 120.5}, {{120, 159}, 130.25}, {{160, 199}, 140.75}};
    EXPECT_EQ(times, expectedTimes);

    std::map<std::pair<qint64, qint64>, std::map<qint64, QString>> legs;
    for (const ZKTeam& team : *read->teams)
        for (const ZKAthlete& a : team.athletes.value_or(std::vector<ZKAthlete>{}))
            for (const ZKEntry& e : a.entries.value_or(std::vector<ZKEntry>{}))
                if (e.relayLeg.value_or(0) > 0 && e.eventIndex == 0) {
                    EXPECT_EQ(e.relayTeamLetter, QStringLiteral("A"));
                    auto& slot = legs[zkRelayAges(e, back)][*e.relayLeg];
                    EXPECT_TRUE(slot.isEmpty()) << "two swimmers on one leg";
                    // The check above comes before this assignment because the map would otherwise
                    // hide a second swimmer on the same leg. Legs count from 1, and the test for a
                    // leg above 0 also makes sure the optional holds a value.
                    slot = *a.firstName;
                }
    using Legs = std::map<qint64, QString>;
    // Gaps must stay gaps: the group 20-99 has no leg 3 and 120-159 no leg 2. The group 160-199 is
    // missing since no swimmer's entry can speak for a relay without legs.
    const std::map<std::pair<qint64, qint64>, Legs> expectedLegs{
        {{20, 99}, Legs{{1, "Bea"}, {2, "Ann"}, {4, "Dot"}}},
        {{100, 119}, Legs{{1, "Ann"}, {2, "Bea"}, {3, "Dot"}}},
        {{120, 159}, Legs{{1, "Dot"}, {3, "Ann"}, {4, "Bea"}}},
    };
    EXPECT_EQ(legs, expectedLegs);
}

// What another program may write there is no age group: it falls back to the
// event's, and a top below the lowest age or past 999 to the sibling
// program's own reading.
TEST(ZKMeetAges, OwnAgesOnlyWhenTheyCanBeAnAgeGroup)
{
    ZKEvent e;
    e.minAge = 20;
    e.maxAge = 0;
    // Changes the event's own top age alone. With a lowest age of 20, a top of 19 is one too low
    // and 1000 one too high, and both must read like no value at all.
    const auto highOf = [&](std::optional<qint64> high) {
        e.highAge = high;
        return meetEventFromZK(e, EventKind::result).highAge;
    };
    EXPECT_EQ(highOf(std::nullopt), 109);
    EXPECT_EQ(highOf(99), 99);
    EXPECT_EQ(highOf(119), 119);
    EXPECT_EQ(highOf(19), 109);
    EXPECT_EQ(highOf(1000), 109);

    MeetEvent event;
    event.lowAge = 20;
    event.highAge = 99;
    ZKResult r;
    EXPECT_EQ(zkSwimAges(r, event), std::pair(qint64(20), qint64(99)));
    r.lowAge = 100;
    r.highAge = 119;
    EXPECT_EQ(zkSwimAges(r, event), std::pair(qint64(100), qint64(119)));
    // Ages 100 to 80 are no range, so the pair is dropped as a whole: the result is the event's
    // 20-99, not a mix such as 100-99.
    r.highAge = 80;
    EXPECT_EQ(zkSwimAges(r, event), std::pair(qint64(20), qint64(99)));
    ZKEntry leg;
    // A negative low age discards the pair as well, although the top of 50 would be possible by
    // itself.
    leg.relayLowAge = -1;
    leg.relayHighAge = 50;
    EXPECT_EQ(zkRelayAges(leg, event), std::pair(qint64(20), qint64(99)));
}

TEST(ZKMeetTimeOfDay, ReadsClockTextsOntoTheDay)
{
    const QDateTime day = local(2025, 6, 2, 0);
    struct Case {
        const char* text;
        std::optional<QTime> expected;
    };
    // Outer blanks and the space before am or pm are optional, and 12 am is midnight while 12:15
    // PM stays 12:15. 13:00 PM is refused although 13:00 alone would fit a 24-hour clock, and
    // minutes need two digits.
    const Case cases[] = {
        {"9:30 am", QTime(9, 30)}, {" 9:30AM\t", QTime(9, 30)}, {"17:30", QTime(17, 30)}, {"12 am", QTime(0, 0)},
        {"12:15 PM", QTime(12, 15)}, {"9 pm", QTime(21, 0)},   {"", std::nullopt},       {"25:00", std::nullopt},
        {"13:00 PM", std::nullopt},  {"noon", std::nullopt},   {"9:5 am", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> t = ZKMeet::timeOfDay(QString::fromLatin1(c.text), day);
        // Stops unless both sides agree on having a value, so the expected time is read below only
        // when it is there.
        ASSERT_EQ(t.has_value(), c.expected.has_value()) << c.text;
        if (t) {
            EXPECT_EQ(*t, QDateTime(day.date(), *c.expected, Qt::LocalTime)) << c.text;
        }
    }
}

// The tests run in America/New_York.
TEST(ZKMeetTimeOfDay, GapsAndOverlapsOfDaylightSaving)
{
    // 2:30 does not exist on this day, as the clock jumps from 2:00 to 3:00. The expected instant
    // is the end of the gap, not 3:30.
    const std::optional<QDateTime> spring = ZKMeet::timeOfDay(QStringLiteral("2:30 AM"), local(2025, 3, 9, 0));
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->toUTC(), QDateTime(QDate(2025, 3, 9), QTime(7, 0), QTimeZone::utc())); // 03:00 EDT
    // 1:30 happens twice on this day, and the first one, still on summer time, is expected; the
    // second would be 6:30 UTC. Comparing in UTC tells them apart, where the local clock time
    // would not.
    const std::optional<QDateTime> autumn = ZKMeet::timeOfDay(QStringLiteral("1:30 AM"), local(2025, 11, 2, 0));
    ASSERT_TRUE(autumn);
    EXPECT_EQ(autumn->toUTC(), QDateTime(QDate(2025, 11, 2), QTime(5, 30), QTimeZone::utc())); // UTC-4
}

TEST(ZKMeetRelayLegRounds, ByEventRoundsAndPrelimLegs)
{
    MeetEntry entry;
    entry.relayLegs = {QUuid::createUuid()};
    EXPECT_EQ(ZKMeet::relayLegRounds(entry, QStringLiteral("F")).front().second, QStringLiteral("Timed Final"));
    // Without prelim legs the one line-up of an event with prelims and finals counts as the
    // prelim's.
    EXPECT_EQ(ZKMeet::relayLegRounds(entry, QStringLiteral("PF")).front().second, QStringLiteral("Prelim"));
    // Set but empty: that prelim legs are present is what splits the entry into two rounds, prelim
    // first, even when they name no swimmer.
    entry.prelimRelayLegs = RelayLegs{};
    const auto both = ZKMeet::relayLegRounds(entry, QStringLiteral("PF"));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].second, QStringLiteral("Prelim"));
    EXPECT_TRUE(both[0].first.empty());
    EXPECT_EQ(both[1].second, QStringLiteral("Final"));
}

} // namespace
} // namespace qvl
