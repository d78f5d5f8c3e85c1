/*
 * Tests how a team and its athletes, coach name and relay times become one JSON payload and how
 * such payloads are applied to a database again. The outgoing path is item() and then encode();
 * the incoming one is decodeItem() for a single team or applyChanges() for a batch, which also
 * updates the SyncIDMap and settles which athletes are kept or deleted. After a batch, notice()
 * compares the databases before and after it and words what the user should be told. Most tests
 * start from club(), and the mapping's clock stands still, so ages and dates come out the same on
 * every run.
 */
#include "sync/mappings/teams_sync_mapping.h"

#include "common/qstring_printer.h"
#include "common/test_support.h"
#include "platform/async/task.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qvl {
namespace teams_sync_mapping_test {

// The tail fills the last two places: "C1" gives 00000000-0000-0000-0000-0000000000C1, which is
// how the JSON texts below spell the athletes' IDs.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

// Ages are worked out against this day: someone born on 1 May 2010 is 14, as the birthday is still
// to come. The notice is expected to carry this date as well.
const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(15, 0), Qt::UTC);

// Returns a new mapping on every call, so tests that call it several times also show that nothing
// they rely on is kept in a single mapping object.
TeamsSyncMapping mapping()
{
    TeamsSyncMapping m;
    m.clock = fixedSyncClock(now);
    return m;
}

WireJSON json(const QByteArray& text)
{
    return WireJSON::read(text);
}

// Sets a birth date and the school year "SO". Tests about ages or school years have to clear or
// replace these first, as club() does for Bo.
Athlete athlete(const char* tail, const char* first, const char* last, std::optional<QUuid> team)
{
    Athlete a;
    a.id = id(tail);
    a.firstName = QString::fromUtf8(first);
    a.lastName = QString::fromUtf8(last);
    a.teamID = team;
    a.birthDate = QDateTime(QDate(2010, 5, 1), QTime(12, 0), Qt::UTC);
    a.schoolYear = QStringLiteral("SO");
    return a;
}

RelayBestTime relay(const char* tail, Stroke stroke, qint64 distance, Course course, double time, const char* letter = "A")
{
    RelayBestTime r;
    r.id = id(tail);
    r.teamID = id("C1");
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    r.gender = Gender::female;
    r.letter = QString::fromUtf8(letter);
    return r;
}

// The names are stored as given, blanks included, so that the trimming can be left to the code
// under test.
Coach coach(const char* first, const char* last, bool head, const QUuid& team = id("C1"))
{
    Coach c;
    c.teamID = team;
    c.firstName = QString::fromUtf8(first);
    c.lastName = QString::fromUtf8(last);
    c.isHead = head;
    return c;
}

// One team with traps built in. The assistant is listed before the head coach, whose names have
// stray blanks. Ann is athlete 0 and has a birth date; Bo is athlete 1 and has an age of 12
// instead. The tests reach both by index, so the order must stay. Of the four relays, two are the
// same event with the same time, one is long course and one has a time of 0.
TeamDatabase club()
{
    TeamDatabase db;
    Team team;
    team.id = id("C1");
    team.name = QStringLiteral("Sharks");
    team.code = QStringLiteral("SHRK");
    team.seasonStart = QDateTime(QDate(2024, 9, 1), QTime(12, 0), Qt::UTC);
    db.teams = {team};
    db.coaches = {coach("Sam", "Assistant", false), coach(" Pat", "Head ", true)};
    Athlete ann = athlete("A1", "Ann", "Lee", id("C1"));
    Athlete bo = athlete("A2", "Bo", "Ray", id("C1"));
    bo.birthDate.reset();
    bo.age = 12;
    bo.schoolYear.clear();
    bo.hsGradYear = 2031;
    db.athletes.append(ann);
    db.athletes.append(bo);
    db.relayBestTimes = {relay("R1", Stroke::im, 200, Course::scy, 118.42), relay("R2", Stroke::im, 200, Course::scy, 118.42),
                         relay("R3", Stroke::free, 200, Course::lcm, 100.0), relay("R4", Stroke::free, 200, Course::scy, 0)};
    return db;
}

// A fixture that cannot be opened gives an empty string, so the comparison fails instead of the
// test crashing. Trimming lets the fixture end with a line break, which the written payload does
// not have.
QString golden(const QString& name)
{
    QFile f(test::fixturePath(QStringLiteral("sync/teams/") + name + QStringLiteral(".json")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().trimmed()) : QString();
}

// Takes the whole way out for one key. The base is the payload last synced, or null when there is
// none. A key without a team gives an empty WireJSON.
WireJSON payloadOf(const TeamDatabase& db, const SyncIDMap& ids, const QString& key, const WireJSON* base = nullptr)
{
    SyncContext context(db, ids, {}, std::nullopt);
    const auto item = mapping().item(key, context);
    return item ? mapping().encode(*item, key, base, false, context) : WireJSON();
}

TEST(TeamsSyncMappingTest, ATeamGoesOutWithItsCoachAthletesAndYardsRelays)
{
    const TeamDatabase db = club();
    SyncIDMap ids;
    // The remote ID comes first and the local one second: Ann, A1 here, is B1 to the phone.
    ids.athletes.link(id("B1"), id("A1"));
    SyncContext context(db, ids, {}, std::nullopt);
    EXPECT_EQ(mapping().localKeys(context), QStringList{uuidText(id("C1"))});
    // club() sets no LSC, so one in the outgoing payload can come only from this last payload. The
    // check after the golden file shows the other side: without a base there is none.
    const WireJSON base = json(R"({"lsc":"PV","relayBestTimes":{"200 Medley":{"female":{"A":"1:59.00"}},"Diving":{}}})");
    EXPECT_EQ(QString::fromUtf8(payloadOf(db, ids, uuidText(id("C1")), &base).write()), golden(QStringLiteral("sharks/team")));
    EXPECT_EQ(payloadOf(db, ids, uuidText(id("C1"))).stringForKey(u"lsc"), QString()) << "no last payload: no LSC";

    // Of two relays of one event, gender and letter the faster goes out.
    TeamDatabase faster = db;
    // The first relay stays at 118.42, which is 1:58.42, and the second becomes 117.0, so 1:57.00
    // goes out. The long course relay and the one with a time of 0 are missing from the expected
    // text too.
    faster.relayBestTimes[1].time = 117.0;
    EXPECT_EQ(payloadOf(faster, ids, uuidText(id("C1"))).valueForKey(u"relayBestTimes")->write(),
              QByteArray(R"({"200 Medley Relay":{"female":{"A":"1:57.00"}}})"));

    // Coach names.
    TeamDatabase noHead = db;
    // With no head coach the first one listed gives the name; with no coach the name is empty.
    noHead.coaches = {coach("Sam", "First", false), coach("Al", "Second", false)};
    EXPECT_EQ(TeamsSyncMapping::coachName(id("C1"), noHead), QStringLiteral("Sam First"));
    noHead.coaches.clear();
    EXPECT_EQ(TeamsSyncMapping::coachName(id("C1"), noHead), QString());

    EXPECT_EQ(mapping().title(json(R"({"name":"  "})"), context), QStringLiteral("Team"));
    EXPECT_EQ(mapping().title(json(R"({})"), context), QStringLiteral("Team"));
}

TEST(TeamsSyncMappingTest, ReadingATeam)
{
    const TeamsSyncMapping m = mapping();
    // withExisting decides whether the payload is read over the team of club() or as a team not
    // known here. Several rules differ between the two, above all the one for the code.
    struct Case {
        const char* title;
        QByteArray payload;
        bool withExisting;
        std::function<void(const TeamSyncItem&)> check;
    };
    const TeamDatabase db = club();
    SyncContext context(db, {}, {}, std::nullopt);
    const auto existing = m.item(uuidText(id("C1")), context);
    ASSERT_TRUE(existing);
    // A code is made from the name by dropping blanks and punctuation, changing to capitals and
    // cutting to five letters: "St. Mary's 2" gives STMAR, and "?!" leaves nothing, hence TEAM. A
    // code that exists here is not replaced by a made one. For the LSC the cut counts code points:
    // the first letter of the test takes two UTF-16 units, so a cut after two units would lose the
    // letter after it.
    const std::vector<Case> cases = {
        {"a blank abbreviation makes a code from the name", R"({"name":"St. Mary's 2","abbreviation":" "})", false,
         [](const TeamSyncItem& i) { EXPECT_EQ(i.team.code, QStringLiteral("STMAR")); }},
        {"a name of punctuation gives TEAM", R"({"name":"?!"})", false,
         [](const TeamSyncItem& i) { EXPECT_EQ(i.team.code, QStringLiteral("TEAM")); }},
        {"an existing code stays", R"({"name":"Other"})", true,
         [](const TeamSyncItem& i) { EXPECT_EQ(i.team.code, QStringLiteral("SHRK")); }},
        {"a blank the sending computer marks as its team's own stays blank",
         R"({"name":"Otters & Friends","abbreviation":"","abbreviationBlank":true})", false,
         [](const TeamSyncItem& i) { EXPECT_EQ(i.team.code, QString()); }},
        {"the mark gives way to an abbreviation set since", R"({"name":"Otters","abbreviation":"OTR","abbreviationBlank":true})",
         false, [](const TeamSyncItem& i) { EXPECT_EQ(i.team.code, QStringLiteral("OTR")); }},
        {"a marked blank keeps the code here", R"({"name":"Other","abbreviation":"","abbreviationBlank":true})", true,
         [](const TeamSyncItem& i) { EXPECT_EQ(i.team.code, QStringLiteral("SHRK")); }},
        {"the LSC is cut to two code points", R"({"lsc":" \ud835\udc00bc "})", true,
         [](const TeamSyncItem& i) { EXPECT_EQ(i.team.lsc, QStringLiteral("\U0001D400B")); }},
        {"the existing coach name wins", R"({"coachName":"Someone Else"})", true,
         [](const TeamSyncItem& i) { EXPECT_EQ(i.coachName, QStringLiteral("Pat Head")); }},
        {"relays: hundredths half away from zero, gender words, one per letter",
         R"({"relayBestTimes":{"200 Free Relay":{"girl":{"a":"59.996"},"girls":{"":"1:40.00","A":"1:41.00"},"boys":{"B":"x"},"men":{"C":"0"}},
                                 "Diving":{"female":{"A":"1:00.00"}}}})",
         false,
         [](const TeamSyncItem& i) {
             // Two relays are left of the six entries. 59.996 rounds to 60.0. "girl" is read as
             // male while "girls" is read as female, so the two A relays do not collide. "x" is no
             // time, a time of 0 is no result, and diving is no relay.
             ASSERT_EQ(i.relays.size(), 2u);
             EXPECT_EQ(i.relays[0].gender, Gender::male) << "\"girl\" is no female word";
             EXPECT_EQ(i.relays[0].time, 60.0);
             EXPECT_EQ(i.relays[0].letter, QStringLiteral("A"));
             EXPECT_EQ(i.relays[1].gender, Gender::female);
             EXPECT_EQ(i.relays[1].letter, QStringLiteral("A"));
             EXPECT_EQ(i.relays[1].time, 100.0) << "the blank letter is A, and the later A is skipped";
             EXPECT_EQ(i.relays[1].course, Course::scy);
         }},
        {"an existing relay keeps its ID", R"({"relayBestTimes":{"200 Medley Relay":{"female":{"A":"1:57.00"}}}})", true,
         [](const TeamSyncItem& i) {
             ASSERT_EQ(i.relays.size(), 1u);
             EXPECT_EQ(i.relays[0].id, id("R1"));
             EXPECT_EQ(i.relays[0].time, 117.0);
         }},
        {"athletes: the first of an ID, none without one; FR and the birth-date rule",
         R"({"athletes":[{"id":"00000000-0000-0000-0000-0000000000A1","firstName":"Ann","classYear":"FR","dateOfBirth":"2023-06-01T12:00:00Z"},
                         {"id":"00000000-0000-0000-0000-0000000000A1","firstName":"Dup"},
                         {"firstName":"NoID"},
                         {"id":"00000000-0000-0000-0000-0000000000A2","classYear":"FR","dateOfBirth":"2021-06-01T12:00:00Z","ussid":"  ","isInactive":1,"manualAge":0,"yearOfGraduation":2030},
                         {"id":"00000000-0000-0000-0000-0000000000A3","dateOfBirth":"2023-06-01T12:00:00Z","birthDateKnown":true,"federationID":""}]})",
         true,
         [](const TeamSyncItem& i) {
             // Five records give three athletes: the second A1 and the one without an ID are left
             // out.
             ASSERT_EQ(i.athletes.size(), 3u);
             EXPECT_EQ(i.athletes[0].firstName, QStringLiteral("Ann"));
             // "FR" is also what goes out for an athlete without a school year. It therefore
             // counts as a real change for Ann, who had "SO", but is ignored for Bo, whose year
             // was empty.
             EXPECT_EQ(i.athletes[0].schoolYear, QStringLiteral("FR")) << "was SO";
             // On the day of the clock someone born on 1 June 2023 is 1 year old, so the date is
             // dropped. The third athlete has the same date marked as known and keeps it, and Bo's
             // date, at 3 years, passes without a mark.
             EXPECT_FALSE(i.athletes[0].birthDate) << "under three years, not marked known";
             EXPECT_EQ(i.athletes[1].schoolYear, QString()) << "was empty";
             EXPECT_EQ(i.athletes[1].birthDate, QDateTime(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC));
             EXPECT_TRUE(i.athletes[1].isInactive);
             // A manual age of 0 from the phone means none.
             EXPECT_FALSE(i.athletes[1].manualAge);
             // One member sets two fields: Bo's hsGradYear was 2031 and follows to 2030.
             EXPECT_EQ(i.athletes[1].yearOfGraduation, 2030);
             EXPECT_EQ(i.athletes[1].hsGradYear, 2030);
             EXPECT_EQ(i.athletes[2].birthDate, QDateTime(QDate(2023, 6, 1), QTime(12, 0), Qt::UTC));
             EXPECT_FALSE(i.athletes[2].federationID);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The existing team is an argument of its own, not looked up by the key, so passing none
        // really tests a new team even though the database in the context has C1.
        const auto item = m.decodeItem(json(c.payload), uuidText(id("C1")), c.withExisting ? existing : std::nullopt, context);
        ASSERT_TRUE(item);
        c.check(*item);
    }
    // A payload that is not an object gives no item at all, even with an existing team to fall
    // back on.
    EXPECT_FALSE(m.decodeItem(json("[]"), uuidText(id("C1")), existing, context));

    // Comparing: "isInactive" false or absent are one; 1 is true.
    const auto form = [&m](const char* member) {
        return m.comparable(json(QByteArray(R"({"athletes":[{"id":"x")") + member + "}]}")).write();
    };
    EXPECT_EQ(form(R"(,"isInactive":false)"), form(""));
    EXPECT_EQ(form(R"(,"isInactive":1)"), form(R"(,"isInactive":true)"));
    EXPECT_NE(form(R"(,"isInactive":true)"), form(""));
}

// The phone needs an age for an athlete without birth date and is shown the
// athlete's age as its manual age; another computer holds the manual age and
// age this one does, into an empty database and over its own athlete, while
// an age the phone changed is the phone's.
TEST(TeamsSyncMappingTest, AManualAgeIsNeitherMadeNorDroppedOnTheWay)
{
    // The fields go to Bo. When born is set the age is left to the birth date, and the stored age
    // of 14 is not compared.
    struct Case {
        const char* title;
        std::optional<qint64> manualAge;
        qint64 age;
        bool born;
    };
    const Case cases[] = {
        {"an age from a file, no manual age", std::nullopt, 13, false},
        {"a manual age of 0", 0, 13, false},
        {"a manual age and a stored age of its own", 12, 13, false},
        {"no age at all", std::nullopt, 0, false},
        {"a birth date", std::nullopt, 14, true},
    };
    const QString key = uuidText(id("C1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase sender = club();
        Athlete& bo = sender.athletes[1];
        bo.manualAge = c.manualAge;
        bo.age = c.age;
        if (c.born)
            bo.birthDate = QDateTime(QDate(2010, 5, 1), QTime(12, 0), Qt::UTC);
        // Copied before anything is sent, as the value to compare the receiver with.
        const Athlete sent = bo;
        const WireJSON payload = payloadOf(sender, {}, key);
        // Runs every case both ways. The receiver's own athlete starts with 9 for both ages, a
        // value no case sends, so a 9 afterwards would mean that nothing arrived. The key is
        // passed as known only when the team is already there.
        for (const bool over : {false, true}) {
            SCOPED_TRACE(over ? "over its own athlete" : "into an empty database");
            TeamDatabase receiver;
            if (over) {
                receiver = club();
                receiver.athletes[1].manualAge = 9;
                receiver.athletes[1].age = 9;
            }
            SyncIDMap ids;
            mapping().applyChanges({MacSyncChange::upsert(key, payload)}, receiver, ids, over ? std::set{key} : std::set<QString>());
            const auto got = std::find_if(receiver.athletes.begin(), receiver.athletes.end(),
                                          [](const Athlete& a) { return a.id == id("A2"); });
            ASSERT_NE(got, receiver.athletes.end());
            // An athlete with a manual age ages by it; with a birth date each
            // computer works the age out.
            EXPECT_EQ(got->manualAge, sent.manualAge);
            // The age itself is compared where nothing else decides it: no birth date, no manual
            // age of 1 or more, and an age to send or an empty receiver. For the manual age 12
            // with a stored age of 13 the check is skipped, while for the manual age 0 the 13 must
            // arrive.
            if (!c.born && !(sent.manualAge && *sent.manualAge >= 1) && (c.age >= 1 || !over))
                EXPECT_EQ(got->age, sent.age);
        }
    }

    // The phone changed the age it was shown: its age is the manual age.
    TeamDatabase sender = club();
    WireJSON payload = payloadOf(sender, {}, key);
    // Index 1 is Bo, whose payload shows his age as manualAge and carries ageAsStored beside it.
    // Changing manualAge alone, as an edit on the phone would, makes the two disagree, and then
    // the changed value wins: 15 becomes both the manual age and the age.
    WireJSON& shown = (*payload.ifObject()->at(QStringLiteral("athletes")).ifArray())[1];
    ASSERT_TRUE(shown.valueForKey(u"ageAsStored"));
    shown.ifObject()->insert_or_assign(QStringLiteral("manualAge"), WireJSON(15));
    TeamDatabase receiver;
    SyncIDMap ids;
    mapping().applyChanges({MacSyncChange::upsert(key, payload)}, receiver, ids, {});
    ASSERT_EQ(receiver.athletes.size(), 2);
    EXPECT_EQ(receiver.athletes.at(1).manualAge, 15);
    EXPECT_EQ(receiver.athletes.at(1).age, 15);
}

// A peer's manual age outside 0-99, as the phone's member or as the one a
// computer stores, is refused: the athlete keeps the one held here, and the
// refusal is told on the diagnostics line and in the batch's notice, once.
// 99 and 0 are taken, and told nowhere.
TEST(TeamsSyncMappingTest, APeersManualAgeOutsideItsBoundsIsRefusedAndTold)
{
    struct Case {
        const char* title;
        // Tells which member gets the value, because both ways into the database have to check the
        // bounds. A 0 differs between them: as a stored age it is a real manual age of 0, while as
        // the phone's member it means none.
        bool stored; // in the stored ages, else the phone's member
        qint64 sent;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {"-999 as the phone's", false, -999, 9},
        {"100 as the phone's", false, 100, 9},
        {"99 as the phone's", false, 99, 99},
        {"-999 as stored", true, -999, 9},
        {"150 as stored", true, 150, 9},
        {"99 as stored", true, 99, 99},
        {"0 as stored", true, 0, 0},
    };
    const QString key = uuidText(id("C1"));
    // The sink is global and its lambda holds a reference to this local list. It is cleared at the
    // end of the test, so that no later message is written to a list that is gone.
    QStringList told;
    setDiagnosticsSink([&told](const QString& message) { told << message; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        told.clear();
        TeamDatabase sender = club();
        Athlete& bo = sender.athletes[1];
        bo.birthDate.reset();
        // For the stored cases the sender has an age of 13 but no manual age, so that its payload
        // carries the ageAsStored object to change. The other cases need a manual age to
        // overwrite.
        bo.manualAge = c.stored ? std::nullopt : std::optional<qint64>(12);
        bo.age = 13;
        WireJSON payload = payloadOf(sender, {}, key);
        WireJSON& athlete = (*payload.ifObject()->at(QStringLiteral("athletes")).ifArray())[1];
        if (c.stored) {
            WireJSON* stored = athlete.ifObject()->contains(QStringLiteral("ageAsStored"))
                ? &athlete.ifObject()->at(QStringLiteral("ageAsStored"))
                : nullptr;
            ASSERT_TRUE(stored && stored->ifObject());
            stored->ifObject()->insert_or_assign(QStringLiteral("manualAge"), WireJSON(c.sent));
        } else {
            athlete.ifObject()->insert_or_assign(QStringLiteral("manualAge"), WireJSON(c.sent));
        }
        // Holds 9 for both ages, which is the value expected back whenever a value is refused.
        TeamDatabase receiver = club();
        receiver.athletes[1].birthDate.reset();
        receiver.athletes[1].manualAge = 9;
        receiver.athletes[1].age = 9;
        SyncIDMap ids;
        mapping().applyChanges({MacSyncChange::upsert(key, payload)}, receiver, ids, std::set{key});
        const auto got = std::find_if(receiver.athletes.begin(), receiver.athletes.end(),
                                      [](const Athlete& a) { return a.id == id("A2"); });
        ASSERT_NE(got, receiver.athletes.end());
        EXPECT_EQ(got->manualAge, c.expected);
        // An accepted value arrives as sent, so a difference between the two columns means a
        // refusal: 9 against -999 is one, 99 against 99 is not.
        const bool refused = c.expected != c.sent;
        EXPECT_EQ(told.filter(QStringLiteral("outside 0-99")).size(), refused ? 1 : 0) << told.join(u'\n').toStdString();
        // The mapping asked here is a new object, not the one that applied the change, so a
        // refusal has to be remembered outside the mapping. Asking for it also uses it up: the
        // second call below, with the same two databases, gives nothing.
        const auto notice = mapping().notice(club(), receiver);
        if (refused) {
            ASSERT_TRUE(notice);
            EXPECT_EQ(notice->title, QStringLiteral("An Athlete's Age Was Not Taken"));
            EXPECT_TRUE(notice->message.contains(QStringLiteral("Bo Ray (%1)").arg(c.sent))) << notice->message.toStdString();
            EXPECT_TRUE(notice->message.contains(QStringLiteral("the age this computer held was kept")))
                << notice->message.toStdString();
        } else {
            EXPECT_FALSE(notice) << notice->message.toStdString();
        }
        EXPECT_FALSE(mapping().notice(club(), receiver)) << "told once";
    }
    setDiagnosticsSink({});
}

TEST(TeamsSyncMappingTest, ASchoolYearWithBlanksIsSentAsItIsReadAndComesBackUnchanged)
{
    const TeamsSyncMapping m = mapping();
    TeamDatabase db = club();
    db.athletes[0].schoolYear = QStringLiteral("0 ");
    db.athletes[1].schoolYear = QStringLiteral("  ");
    SyncContext context(db, {}, {}, std::nullopt);
    const auto item = m.item(uuidText(id("C1")), context);
    ASSERT_TRUE(item);
    const WireJSON payload = m.encode(*item, uuidText(id("C1")), nullptr, false, context);
    const auto athletes = payload.arrayForKey(u"athletes");
    ASSERT_EQ(athletes.size(), 2u);
    EXPECT_EQ(athletes[0].stringForKey(u"classYear"), QStringLiteral("0 ")) << "as it is";
    EXPECT_EQ(athletes[0].boolForKey(u"classYearBlank"), false);
    EXPECT_EQ(athletes[1].stringForKey(u"classYear"), QStringLiteral("FR")) << "blanks are no school year";
    EXPECT_EQ(athletes[1].boolForKey(u"classYearBlank"), true) << "and the stand-in is marked";

    // Read back over the athletes it came from, nothing changes.
    const auto back = m.decodeItem(payload, uuidText(id("C1")), item, context);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->athletes.size(), 2u);
    EXPECT_EQ(back->athletes[0].schoolYear, QStringLiteral("0 "));
    EXPECT_EQ(back->athletes[1].schoolYear, QStringLiteral("  "));

    // Another year does arrive.
    const auto other = m.decodeItem(
        json(R"({"athletes":[{"id":")" + uuidText(id("A1")).toUtf8() + R"(","firstName":"Ann","classYear":"JR"}]})"),
        uuidText(id("C1")), item, context);
    ASSERT_TRUE(other);
    ASSERT_FALSE(other->athletes.empty());
    EXPECT_EQ(other->athletes[0].schoolYear, QStringLiteral("JR"));
}

// A team without a code goes marked as such, and reads back over itself
// without a code made for it: its payload does not change from one diff to
// the next.
TEST(TeamsSyncMappingTest, ATeamWithoutACodeIsSentMarkedAndReadsBackWithout)
{
    const TeamsSyncMapping m = mapping();
    // An empty code and one of two blanks are both sent with the mark, yet each must come back as
    // its own text. With "SHRK" the mark is absent, not false.
    for (const char* code : {"", "  ", "SHRK"}) {
        SCOPED_TRACE(code);
        TeamDatabase db = club();
        db.teams[0].code = QString::fromUtf8(code);
        SyncContext context(db, {}, {}, std::nullopt);
        const auto item = m.item(uuidText(id("C1")), context);
        ASSERT_TRUE(item);
        const WireJSON payload = m.encode(*item, uuidText(id("C1")), nullptr, false, context);
        const bool blank = QString::fromUtf8(code).trimmed().isEmpty();
        EXPECT_EQ(payload.boolForKey(u"abbreviationBlank"), blank ? std::optional<bool>(true) : std::nullopt);
        const auto back = m.decodeItem(payload, uuidText(id("C1")), item, context);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->team.code, QString::fromUtf8(code));
        // Encodes the team that was read back, with the first payload as its base. Equal text
        // means that the next comparison finds nothing to send; a difference would send the team
        // again and again.
        EXPECT_EQ(m.encode(*back, uuidText(id("C1")), &payload, true, context).write(), payload.write());
        // Into a database without the team, the code is the sender's too.
        const auto fresh = m.decodeItem(payload, uuidText(id("C1")), std::nullopt, context);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->team.code, QString::fromUtf8(code));
    }

    // A code given since lifts the mark of the version last synced.
    TeamDatabase db = club();
    SyncContext context(db, {}, {}, std::nullopt);
    const auto item = m.item(uuidText(id("C1")), context);
    ASSERT_TRUE(item);
    // The base has the mark set to true. Now false has to be written out, unlike in the loop
    // above, where no base had a mark and the member could be left out.
    const WireJSON marked = json(R"({"name":"Sharks","abbreviation":"","abbreviationBlank":true})");
    EXPECT_EQ(m.encode(*item, uuidText(id("C1")), &marked, false, context).boolForKey(u"abbreviationBlank"), false);
}

// Makes a batch of one change; longer batches are built by adding to it.
std::vector<MacSyncChange> upsert(const QString& key, const QByteArray& payload)
{
    return {MacSyncChange::upsert(key, json(payload))};
}

TEST(TeamsSyncMappingTest, IncomingTeamsTakeLocalTeamsAndAthletes)
{
    struct Case {
        const char* title;
        SyncIDMap ids;
        std::set<QString> known;
        bool taken;
    };
    // C1 is already linked to the remote team D9, so it must not be taken for a second remote
    // team, even if code and name fit.
    SyncIDMap paired;
    paired.teams.link(id("D9"), id("C1"));
    struct Local {
        const char* code;
        const char* name;
    };
    const struct {
        const char* title;
        Local local;
        SyncIDMap ids;
        std::set<QString> known;
        bool taken;
    } cases[] = {
        {"an unlinked team of that code and name in another case", {"rays", "rays"}, {}, {}, true},
        {"not a team of that code but another name", {"RAYS", "Rays of Reno"}, {}, {}, false},
        {"not a team of that name but another code", {"RAYSX", "Rays"}, {}, {}, false},
        {"not a team already paired", {"RAYS", "Rays"}, paired, {}, false},
        {"not a team whose own ID is known", {"RAYS", "Rays"}, {}, {uuidText(id("C1"))}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        Team rays;
        rays.id = id("C1");
        rays.code = QString::fromUtf8(c.local.code);
        rays.name = QString::fromUtf8(c.local.name);
        db.teams = {rays};
        SyncIDMap ids = c.ids;
        // The arriving code has blanks around it and the local one may be in small letters;
        // neither prevents a match. Code and name must both fit, though, and a team whose own ID
        // is among the known keys is left out.
        mapping().applyChanges(upsert(uuidText(id("D1")), R"({"name":"Rays","abbreviation":" RAYS "})"), db, ids, c.known);
        // When the local team is taken there is still one team, it gets the sender's spelling of
        // the code, and D1 leads to C1. Otherwise D1 comes in as a second team under its own ID.
        EXPECT_EQ(db.teams.size(), c.taken ? 1 : 2);
        EXPECT_EQ(db.teams.at(0).code, c.taken ? QStringLiteral("RAYS") : QString::fromUtf8(c.local.code));
        EXPECT_EQ(ids.teams.localID(id("D1")), c.taken ? id("C1") : id("D1"));
    }

    // A team the sending computer holds without a code is taken by an
    // unlinked team here of its name and no code, and by no other; the
    // phone's blank abbreviation stands for the code made from the name.
    const struct {
        const char* title;
        const char* localCode;
        QByteArray payload;
        bool taken;
        const char* code;
    } blanks[] = {
        {"marked blank: a team of no code", "", R"({"name":"Otters","abbreviation":"","abbreviationBlank":true})", true, ""},
        {"marked blank: not a team with a code", "OTTER", R"({"name":"Otters","abbreviation":"","abbreviationBlank":true})",
         false, "OTTER"},
        {"the phone's blank: the code made from the name", "OTTER", R"({"name":"Otters","abbreviation":""})", true,
         "OTTER"},
    };
    for (const auto& c : blanks) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        Team otters;
        otters.id = id("C1");
        otters.code = QString::fromUtf8(c.localCode);
        otters.name = QStringLiteral("otters");
        db.teams = {otters};
        SyncIDMap ids;
        mapping().applyChanges(upsert(uuidText(id("D1")), c.payload), db, ids, {});
        EXPECT_EQ(db.teams.size(), c.taken ? 1 : 2);
        EXPECT_EQ(ids.teams.localID(id("D1")), c.taken ? id("C1") : id("D1"));
        EXPECT_EQ(db.teams.at(0).code, QString::fromUtf8(c.code));
        if (!c.taken) {
            ASSERT_EQ(db.teams.size(), 2);
            EXPECT_EQ(db.teams.at(1).code, QString()) << "the arriving team keeps its blank";
        }
    }

    // Two clubs of one name (and two of one code) arriving in one batch into
    // an empty database stay four teams, each with its own athletes.
    {
        TeamDatabase db;
        SyncIDMap ids;
        std::vector<MacSyncChange> batch = upsert(uuidText(id("E1")), R"({"name":"Torrey Pines High School","abbreviation":"TOPI","athletes":[{"id":"00000000-0000-0000-0000-0000000000F1","firstName":"Ann","lastName":"Lee"}]})");
        batch.push_back(MacSyncChange::upsert(uuidText(id("E2")), json(R"({"name":"Torrey Pines High School","abbreviation":"TPINE","athletes":[{"id":"00000000-0000-0000-0000-0000000000F2","firstName":"Bo","lastName":"Ray"}]})")));
        batch.push_back(MacSyncChange::upsert(uuidText(id("E3")), json(R"({"name":"Foothill","abbreviation":"FHIL"})")));
        batch.push_back(MacSyncChange::upsert(uuidText(id("E4")), json(R"({"name":"Foothill","abbreviation":"FHIL"})")));
        // E3 and E4 are equal in code and name, so matching must not offer a team that an earlier
        // change of the same batch has just added. If it did, the second would be merged into the
        // first.
        mapping().applyChanges(batch, db, ids, {});
        ASSERT_EQ(db.teams.size(), 4);
        for (const char* tail : {"E1", "E2", "E3", "E4"})
            EXPECT_EQ(ids.teams.localID(id(tail)), id(tail)) << tail;
        ASSERT_EQ(db.athletes.size(), 2);
        EXPECT_EQ(db.athletes.at(0).teamID, id("E1"));
        EXPECT_EQ(db.athletes.at(1).teamID, id("E2"));
    }

    // A new team, then the same key twice in one batch; an unlinked athlete
    // of the team is taken by name only when the team is new to this side.
    TeamDatabase db;
    SyncIDMap ids;
    // The coach's name is split at the first blank and the double blank in the rest is reduced to
    // one: "Mary Ann  Smith" becomes "Mary" and "Ann Smith".
    const QByteArray team = R"({"name":"Sharks","coachName":"Mary Ann  Smith","athletes":[{"id":"00000000-0000-0000-0000-0000000000B1","firstName":"ann","lastName":"LEE","dateOfBirth":"2010-05-01T12:00:00Z","birthDateKnown":true}]})";
    std::vector<MacSyncChange> twice = upsert(uuidText(id("D1")), team);
    twice.push_back(MacSyncChange::upsert(uuidText(id("D1")), json(team)));
    mapping().applyChanges(twice, db, ids, {});
    // The second change has to find the team, coach and athlete the first one made. Otherwise each
    // of them would be there twice.
    ASSERT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.teams.at(0).id, id("D1"));
    ASSERT_EQ(db.coaches.size(), 1);
    EXPECT_EQ(db.coaches.at(0).firstName, QStringLiteral("Mary"));
    EXPECT_EQ(db.coaches.at(0).lastName, QStringLiteral("Ann Smith"));
    EXPECT_TRUE(db.coaches.at(0).isHead);
    ASSERT_EQ(db.athletes.size(), 1);
    // Born on 1 May 2010 and not yet 15 on the clock's day, 14 March 2025.
    EXPECT_EQ(db.athletes.at(0).age, 14) << "to today, the age-up preference's default";

    TeamDatabase local = club();
    SyncIDMap localIDs;
    // Has the name of the phone's athlete B1 but an ID of its own, and is the team's only athlete
    // once Ann and Bo are removed. A match by name would show up as a link from B1 to A5.
    Athlete stray = athlete("A5", "Ann", "Lee", id("C1"));
    local.athletes.removeAt(0);
    local.athletes.removeAt(0);
    local.athletes.append(stray);
    local.teams[0].code = QStringLiteral("SHRK");
    const QList<Coach> coachesBefore = local.coaches;
    // A new record matched by code and name: the team's own athletes are its current
    // item, so none is taken by name; the phone's athlete arrives as a new
    // one and the local namesake, with nothing only this computer holds, goes.
    mapping().applyChanges(upsert(uuidText(id("D2")), R"({"name":"Sharks","abbreviation":"SHRK","coachName":"New Coach","athletes":[{"id":"00000000-0000-0000-0000-0000000000B1","firstName":"Ann","lastName":"Lee"}]})"),
                           local, localIDs, {});
    EXPECT_EQ(localIDs.teams.localID(id("D2")), id("C1"));
    // An empty link table shows that B1 came in under its own ID and was not tied to the namesake.
    EXPECT_TRUE(localIDs.athletes.toLocal.empty());
    ASSERT_EQ(local.athletes.size(), 1);
    EXPECT_EQ(local.athletes.at(0).id, id("B1"));
    EXPECT_EQ(local.coaches, coachesBefore) << "an existing coach is never renamed and none is added";
}

TEST(TeamsSyncMappingTest, DroppedAthletesAreKeptForWhatOnlyThisComputerHolds)
{
    TeamDatabase db = club();
    Team other;
    other.id = id("C2");
    other.name = QStringLiteral("Rays");
    db.teams.append(other);
    // Each of these leaves C1 for a different reason to be kept: Cy has a swim, Di a medical
    // detail, Ed a second team, and Flo is named by another team's record. Bo, from club(), has
    // none of them and is the one to be deleted.
    Athlete swimmer = athlete("A3", "Cy", "Swims", id("C1"));
    Athlete medical = athlete("A4", "Di", "Medical", id("C1"));
    medical.medical.allergies = QStringLiteral("peanuts");
    Athlete second = athlete("A5", "Ed", "Second", id("C1"));
    second.team2ID = id("C2");
    Athlete mover = athlete("A6", "Flo", "Mover", id("C1"));
    for (const Athlete& a : {swimmer, medical, second, mover})
        db.athletes.append(a);
    SwimResult result;
    result.athleteID = id("A3");
    db.results.append(result);
    // notice() needs the database as it was before the batch, so the copy is taken here.
    const TeamDatabase before = db;
    SyncIDMap ids;
    const QString c1 = uuidText(id("C1"));
    const QString c2 = uuidText(id("C2"));
    // C1 keeps only Ann; Flo moves to C2, which is applied after C1.
    const std::vector<MacSyncChange> batch = {
        MacSyncChange::upsert(c1, json(R"({"name":"Sharks","athletes":[{"id":"00000000-0000-0000-0000-0000000000A1","firstName":"Ann","lastName":"Lee"}]})")),
        MacSyncChange::upsert(c2, json(R"({"name":"Rays","athletes":[{"id":"00000000-0000-0000-0000-0000000000A6","firstName":"Flo","lastName":"Mover"}]})")),
    };
    mapping().applyChanges(batch, db, ids, {c1, c2});
    // Returns a copy, so an athlete fetched earlier keeps its old values and can be compared with
    // the database after a later change.
    const auto find = [&db](const char* tail) -> std::optional<Athlete> {
        for (const Athlete& a : db.athletes) {
            if (a.id == id(tail))
                return a;
        }
        return std::nullopt;
    };
    EXPECT_FALSE(find("A2")) << "no records, no details: deleted";
    // A swim names Cy, and swims travel: Cy stays on the team (which goes
    // up again with Cy) until the swim goes.
    EXPECT_EQ(find("A3")->teamID, id("C1"));
    // Links the athlete's ID to the key of the team it was dropped from.
    // settleAthletesKeptForRecords later works from this list.
    EXPECT_EQ(ids.athletesKeptForRecords, (std::map<QString, QString>{{uuidText(id("A3")), c1}}));
    EXPECT_EQ(find("A4")->teamID, std::nullopt);
    EXPECT_EQ(find("A5")->teamID, std::nullopt);
    // Leaving the first team does not touch the second one.
    EXPECT_EQ(find("A5")->team2ID, id("C2"));
    EXPECT_EQ(find("A6")->teamID, id("C2")) << "claimed by the other team's record";
    // Short-course relays the record did not carry are gone; long course stays.
    ASSERT_EQ(db.relayBestTimes.size(), 1);
    EXPECT_EQ(db.relayBestTimes.at(0).id, id("R3"));

    // Names Di and Ed, who were left without a first team because of details. Cy is still on the
    // team, Flo has moved, and Bo is gone, so none of them is named.
    const auto notice = mapping().notice(before, db);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, QStringLiteral("Kept 2 athletes' computer-only details"));
    EXPECT_EQ(notice->message,
              QStringLiteral("Your iPhone or iPad removed athletes (Di Medical, Ed Second) from a team, or removed the team. "
                             "They have details only this computer keeps (contacts, medical, goals, notes \u2026), so they "
                             "were kept here without a team instead of being deleted. Nothing about them goes back to the "
                             "iPhone. Delete them on this computer if they're no longer needed."));
    EXPECT_EQ(notice->date, now);

    // Removing C2: Ed loses it as second team and is otherwise unchanged;
    // Flo (no details) is deleted; every relay of the team goes.
    const Athlete edBefore = *find("A5");
    // The helper puts every relay on C1, so the team is changed afterwards. Index 1 is right
    // because one relay was left before this one was added. The course is long course, which a
    // team's record leaves alone but a team's removal does not.
    db.relayBestTimes.append(relay("R9", Stroke::free, 400, Course::lcm, 250));
    db.relayBestTimes[1].teamID = id("C2");
    mapping().applyChanges({MacSyncChange::remove(c2)}, db, ids, {c1, c2});
    Athlete edAfter = edBefore;
    edAfter.team2ID.reset();
    EXPECT_EQ(*find("A5"), edAfter);
    EXPECT_FALSE(find("A6"));
    EXPECT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.relayBestTimes.size(), 1);

    // A version that names Cy again ends the keeping; one that leaves Cy out
    // again starts it; once the swim is gone, Cy goes as that version said.
    const auto sharks = [&c1](const char* athletes) {
        return MacSyncChange::upsert(c1, json(QByteArray(R"({"name":"Sharks","athletes":[)") + athletes + "]}"));
    };
    const char* ann = R"({"id":"00000000-0000-0000-0000-0000000000A1","firstName":"Ann","lastName":"Lee"})";
    const char* cy = R"({"id":"00000000-0000-0000-0000-0000000000A3","firstName":"Cy","lastName":"Swims"})";
    mapping().applyChanges({sharks((QByteArray(ann) + "," + cy).constData())}, db, ids, {c1});
    EXPECT_TRUE(ids.athletesKeptForRecords.empty());
    EXPECT_EQ(find("A3")->teamID, id("C1"));
    // Leaves Cy out while his swim is still there, so he stays on the team and is listed as kept
    // again.
    mapping().applyChanges({sharks(ann)}, db, ids, {c1});
    EXPECT_EQ(find("A3")->teamID, id("C1"));
    // Settling may run at any time: with the swim still there nothing changes. After the results
    // are cleared, the next call carries out the removal that was put off and empties the list.
    TeamsSyncMapping::settleAthletesKeptForRecords(db, ids);
    EXPECT_EQ(find("A3")->teamID, id("C1")) << "the swim is still here";
    db.results.clear();
    TeamsSyncMapping::settleAthletesKeptForRecords(db, ids);
    EXPECT_FALSE(find("A3")) << "no records, no details left: deleted";
    EXPECT_TRUE(ids.athletesKeptForRecords.empty());
}

// A team's removal: where it may be the phone's, an athlete with details or
// records only this computer keeps stays without a team; where only
// computers share the data, the removal is a computer's that deleted the
// team's athletes, and they go here too, but for those swims name (they
// wait for the swims' removals). A second team is cleared either way.
TEST(TeamsSyncMappingTest, ARemovedTeamsAthletesStayOrGoByWhoMayHaveRemovedIt)
{
    // The two flags give the expected result for the two settings of removalsTakeTheirAthletes.
    // They differ for A4 and A5 alone: a medical note or a journal note protects an athlete from
    // the phone's removal but not from a computer's.
    struct Case {
        const char* tail;
        bool staysAfterThePhone;
        bool staysAfterAComputer;
    };
    // A1 and A2 (club) have neither; A3 a swim; A4 a medical note; A5 a
    // journal note; A6 is on the team only as its second team.
    const std::vector<Case> cases = {
        {"A1", false, false}, {"A2", false, false}, {"A3", true, true},
        {"A4", true, false},  {"A5", true, false},  {"A6", true, true},
    };
    for (const bool byComputer : {false, true}) {
        SCOPED_TRACE(byComputer ? "only computers" : "the phone too");
        TeamDatabase db = club();
        Team other;
        other.id = id("C2");
        other.name = QStringLiteral("Rays");
        db.teams.append(other);
        db.athletes.append(athlete("A3", "Cy", "Swims", id("C1")));
        Athlete medical = athlete("A4", "Di", "Medical", id("C1"));
        medical.medical.allergies = QStringLiteral("peanuts");
        db.athletes.append(medical);
        db.athletes.append(athlete("A5", "Ed", "Journal", id("C1")));
        // On the team that stays, with the removed team as second one. Flo is kept in both runs
        // and has just the second team cleared.
        Athlete second = athlete("A6", "Flo", "Second", id("C2"));
        second.team2ID = id("C1");
        db.athletes.append(second);
        SwimResult swim;
        swim.athleteID = id("A3");
        db.results.append(swim);
        JournalEntry note;
        note.athleteID = id("A5");
        db.journal.append(note);
        const TeamDatabase before = db;
        SyncIDMap ids;
        const QString c1 = uuidText(id("C1"));
        TeamsSyncMapping m = mapping();
        // Has to be set before applyChanges. The same mapping is used for the notice afterwards.
        m.removalsTakeTheirAthletes = byComputer;
        m.applyChanges({MacSyncChange::remove(c1)}, db, ids, {c1});
        ASSERT_EQ(db.teams.size(), 1);
        for (const Case& c : cases) {
            const auto found = std::find_if(db.athletes.begin(), db.athletes.end(),
                                            [&c](const Athlete& a) { return a.id == id(c.tail); });
            const bool stays = found != db.athletes.end();
            EXPECT_EQ(stays, byComputer ? c.staysAfterAComputer : c.staysAfterThePhone) << c.tail;
            // Whoever stays must not point to the deleted team, neither as first nor as second
            // team.
            if (stays)
                EXPECT_TRUE(found->teamID != id("C1") && found->team2ID != id("C1")) << c.tail;
        }
        // The phone's removal names Di, kept for her note (Ed is kept for a
        // record, Cy for a swim); after a computer's nobody is kept for
        // details.
        const auto notice = m.notice(before, db);
        if (byComputer) {
            EXPECT_FALSE(notice) << notice->message.toStdString();
        } else {
            ASSERT_TRUE(notice);
            EXPECT_EQ(notice->title, QStringLiteral("Kept 1 athlete's computer-only details"));
            EXPECT_TRUE(notice->message.contains(QStringLiteral("(Di Medical)"))) << notice->message.toStdString();
        }
    }
}

// What the mapping reads from a payload and writes again reads and writes
// the same a second time, with the stored team and without it.
TEST(TeamsSyncMappingTest, TheLSCReadOnceWritesTheSameAgain)
{
    const TeamsSyncMapping m = mapping();
    const TeamDatabase db = club();
    SyncContext context(db, {}, {}, std::nullopt);
    const QString key = uuidText(id("C1"));
    const auto stored = m.item(key, context);
    ASSERT_TRUE(stored);
    // The text is trimmed, cut to two code points and trimmed again, then put in capitals. "p Ann
    // Smith" is cut to "p " and becomes "P"; the tab after "n" goes the same way. Without the
    // second trim the first pass would write "P" with a blank, and reading that again would give
    // another text.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {R"({"lsc":"p Ann  Smith"})", QStringLiteral("P")},
        {R"({"lsc":" \tn\tE "})", QStringLiteral("N")},
        {R"({"lsc":" pv "})", QStringLiteral("PV")},
        {R"({"lsc":" \ud835\udc00 c"})", QStringLiteral("\U0001D400")},
    };
    for (const auto& [payload, lsc] : cases) {
        SCOPED_TRACE(payload.constData());
        // Both ways are needed, because an existing team could otherwise supply a value that hides
        // a difference.
        for (const auto& existing : {stored, std::optional<TeamSyncItem>()}) {
            const auto once = roundTrip(m, json(payload), key, existing, context);
            ASSERT_TRUE(once);
            EXPECT_EQ(once->stringForKey(u"lsc"), lsc);
            // Feeds the first result in again. The comparison uses the canonical form, so the
            // order of members plays no part.
            const auto twice = roundTrip(m, *once, key, existing, context);
            ASSERT_TRUE(twice);
            const auto text = [&m](const WireJSON& p) { return QString::fromUtf8(canonicalBytes(m, p).value_or("none")); };
            EXPECT_EQ(text(*twice), text(*once));
        }
    }
}

// A team payload written as "name|id first last|...": each athlete with the
// members the merge has to tell apart.
WireJSON teamPayload(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    WireJSON::Array athletes;
    for (const QString& part : parts.mid(1)) {
        const QStringList words = part.split(QLatin1Char(' '));
        WireJSON::Object a;
        a.emplace(QStringLiteral("id"), WireJSON(words.value(0)));
        a.emplace(QStringLiteral("firstName"), WireJSON(words.value(1)));
        a.emplace(QStringLiteral("lastName"), WireJSON(words.value(2)));
        a.emplace(QStringLiteral("classYear"), WireJSON(QStringLiteral("FR")));
        athletes.push_back(WireJSON(std::move(a)));
    }
    WireJSON::Object team;
    team.emplace(QStringLiteral("id"), WireJSON(QStringLiteral("T")));
    team.emplace(QStringLiteral("name"), WireJSON(parts.value(0)));
    team.emplace(QStringLiteral("athletes"), WireJSON(std::move(athletes)));
    return WireJSON(std::move(team));
}

TEST(TeamsSyncMappingTest, ConcurrentEditsMergeMemberByMemberAndAthleteByAthlete)
{
    // The names show who changed what: "a" and "l" endings stand for the common version, so Xb, Xc
    // or Ym in a case is an edit.
    const QString base = QStringLiteral("Club|X Xa Xl|Y Ya Yl");
    struct Case {
        const char* name;
        const char* local;
        const char* remote;
        bool localNewer;
        const char* merged;
        // The side given up, if any: 'L' this computer's, 'R' the incoming.
        char dropped;
        // The kept copy put back over the merged version.
        const char* restored;
    };
    // A worked collision: X is renamed Xb here and Xc there, and the incoming side is newer. The
    // result has Xc, but also Yb from this side and the team name "Team" from the other, because
    // those changes do not meet. This computer's side lost a value, hence 'L'.
    const Case cases[] = {
        {"different athletes renamed", "Club|X Xa Xl|Y Yb Yl", "Club|X Xb Xl|Y Ya Yl", false,
         "Club|X Xb Xl|Y Yb Yl", 0, nullptr},
        {"two members of one athlete", "Club|X Xb Xl|Y Ya Yl", "Club|X Xa Xm|Y Ya Yl", true, "Club|X Xb Xm|Y Ya Yl", 0,
         nullptr},
        {"the team here, an athlete there", "Team|X Xa Xl|Y Ya Yl", "Club|X Xa Xl|Y Ya Ym", false,
         "Team|X Xa Xl|Y Ya Ym", 0, nullptr},
        {"the same change on both", "Club|X Xb Xl|Y Ya Yl", "Club|X Xb Xl|Y Ya Yl", false, "Club|X Xb Xl|Y Ya Yl", 0,
         nullptr},
        {"added here, renamed there", "Club|X Xa Xl|Y Ya Yl|W Wa Wl", "Club|X Xb Xl|Y Ya Yl", false,
         "Club|X Xb Xl|Y Ya Yl|W Wa Wl", 0, nullptr},
        {"removed there, another renamed here", "Club|X Xb Xl|Y Ya Yl", "Club|X Xa Xl", false, "Club|X Xb Xl", 0,
         nullptr},
        // Collisions: the newer side's value, the rest of both kept; the
        // copy put back brings back only the value it lost.
        {"one member on both, the incoming newer", "Club|X Xb Xl|Y Yb Yl", "Team|X Xc Xl|Y Ya Yl", false,
         "Team|X Xc Xl|Y Yb Yl", 'L', "Team|X Xb Xl|Y Yb Yl"},
        {"one member on both, this computer's newer", "Club|X Xb Xl|Y Yb Yl", "Team|X Xc Xl|Y Ya Yl", true,
         "Team|X Xb Xl|Y Yb Yl", 'R', "Team|X Xc Xl|Y Yb Yl"},
        {"removed here, changed there", "Club|Y Yb Yl", "Club|X Xc Xl|Y Ya Yl", false, "Club|X Xc Xl|Y Yb Yl", 'L',
         "Club|Y Yb Yl"},
        {"changed here, removed there, this computer's newer", "Club|X Xb Xl|Y Ya Yl", "Club|Y Ya Ym", true,
         "Club|X Xb Xl|Y Ya Ym", 'R', "Club|Y Ya Ym"},
    };
    const TeamsSyncMapping m = mapping();
    const WireJSON common = teamPayload(base);
    const auto text = [&m](const WireJSON& p) { return QString::fromUtf8(canonicalBytes(m, p).value_or("none")); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WireJSON local = teamPayload(QString::fromLatin1(c.local));
        const WireJSON remote = teamPayload(QString::fromLatin1(c.remote));
        // Gets the common version, both sides and which side is newer. The last of these matters
        // just where both changed the same member, or where one removed an athlete the other
        // changed.
        const auto result = m.customMerge(&common, local, remote, c.localNewer);
        ASSERT_TRUE(result);
        EXPECT_EQ(text(result->merged), text(teamPayload(QString::fromLatin1(c.merged))));
        EXPECT_EQ(result->droppedLocal, c.dropped == 'L');
        EXPECT_EQ(result->droppedRemote, c.dropped == 'R');
        // A base for the kept copy is needed exactly when one side lost something.
        EXPECT_EQ(result->copyBase.has_value(), c.dropped != 0);
        if (!c.restored || !result->copyBase)
            continue;
        // The copy kept for the user is the whole payload of the side that lost, not just the lost
        // value.
        const WireJSON& copy = c.dropped == 'L' ? local : remote;
        // Merges the copy into the result as if it were a later edit, with copyBase as the common
        // version. For the case where 'L' lost Xb, only the first name of X comes back, and the
        // team name "Team" from the other side stays. With a plain overwrite that name would be
        // lost.
        const WireJSON restored = WireJSON::threeWayMerge(result->merged, &*result->copyBase, copy, {});
        EXPECT_EQ(text(restored), text(teamPayload(QString::fromLatin1(c.restored))));
    }
    // Without a common version nothing tells who changed what.
    EXPECT_FALSE(m.customMerge(nullptr, teamPayload(base), teamPayload(QStringLiteral("Club|X Xb Xl")), false));
}

TEST(TeamsSyncMappingTest, NoticeWording)
{
    TeamDatabase before;
    // Stores N6 down to N1 and then an athlete with an empty first name and a blank last name. The
    // stored order is the reverse of the expected one, so the test shows that the message sorts
    // the names.
    for (int i = 0; i < 7; ++i) {
        Athlete a;
        a.teamID = id("C1");
        a.firstName = i == 6 ? QString() : QStringLiteral("N%1").arg(6 - i);
        a.lastName = i == 6 ? QStringLiteral(" ") : QStringLiteral("<b>x</b>");
        a.notes = QStringLiteral("note");
        before.athletes.append(a);
    }
    TeamDatabase after = before;
    // Takes the athletes off the team while their notes stay, which is what the notice is about.
    for (Athlete& a : after.athletes)
        a.teamID.reset();
    const auto many = mapping().notice(before, after);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->title, QStringLiteral("Kept 7 athletes' computer-only details"));
    // Five names are written out. The sixth and the athlete without a name are behind the
    // ellipsis, though the title counts all 7. The markup in a name is kept as plain text.
    EXPECT_TRUE(many->message.contains(QStringLiteral(
        "(N1 <b>x</b>, N2 <b>x</b>, N3 <b>x</b>, N4 <b>x</b>, N5 <b>x</b>, \u2026) from a team")));

    TeamDatabase oneBefore;
    // The athlete without a name, alone this time: the brackets stay empty and the wording changes
    // to the singular.
    oneBefore.athletes.append(before.athletes.at(6));
    TeamDatabase oneAfter;
    oneAfter.athletes.append(after.athletes.at(6));
    const auto one = mapping().notice(oneBefore, oneAfter);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, QStringLiteral("Kept 1 athlete's computer-only details"));
    EXPECT_TRUE(one->message.startsWith(QStringLiteral("Your iPhone or iPad removed an athlete () from a team")));
    EXPECT_TRUE(one->message.contains(QStringLiteral("This athlete has details only this computer keeps")));
    // The same database on both sides means that nobody lost a team, so there is no notice, even
    // though the athlete has notes.
    EXPECT_FALSE(mapping().notice(oneBefore, oneBefore));
}

} // namespace teams_sync_mapping_test
} // namespace qvl
