/*
 * Checks which meets MeetsSyncMapping offers for sync, under which keys, and what it works out for
 * them: title, entrants of changed swims and seed times. The tests fill a TeamDatabase and a
 * SyncIDMap, wrap them in a SyncContext and query the mapping's static methods. The context's last
 * argument holds the swim shadows, the payloads as last synced, or std::nullopt if there are none
 * to compare with. Club prepares matching swims and shadows, so a test has to edit its database
 * afterwards to make a swim count as changed.
 */
#include "model/course_conversion.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/meet_fold.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "sync/mappings/swims_sync_mapping.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace meet_sync_items_test {

// The prefix stops two digits short of a full UUID, so tail must be two hex digits; malformed text
// would make fromString return a null UUID, and IDs meant to differ would be equal.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

Meet meetNamed(const char* tail, const QString& name)
{
    Meet meet;
    meet.id = id(tail);
    meet.name = name;
    return meet;
}

TEST(MeetSyncItemsTest, KeysOfTheMeetsThatTakePart)
{
    struct Case {
        const char* title;
        QString name;
        bool container;
        bool cloud;
        bool takesPart;
    };
    const std::vector<Case> cases = {
        {"an ordinary meet", QStringLiteral("Dual"), false, false, true},
        {"a holder name made here", QStringLiteral("Imported Best Times"), false, false, false},
        {"the phone's holder name made here", QStringLiteral("Best Times (Harnel)"), false, false, false},
        {"a holder name from the phone", QStringLiteral("Imported Best Times"), false, true, true},
        {"a holder name with a trailing space", QStringLiteral("Imported Best Times "), false, false, true},
        {"a holder name in other case", QStringLiteral("imported best times"), false, false, true},
        {"a container meet, whatever its name and origin", QStringLiteral("Dual"), true, true, false},
    };
    // Both calls are checked because a meet left out of the key list must not be obtainable by its
    // key either. A holder name keeps a meet out only on an exact match and without a cloudMeets
    // mark; a containerMeets mark does so under an ordinary name too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        db.meets.append(meetNamed("11", c.name));
        SyncIDMap ids;
        if (c.container)
            ids.containerMeets.insert(uuidText(id("11")));
        if (c.cloud)
            ids.cloudMeets.insert(uuidText(id("11")));
        SyncContext context(db, ids, {}, std::nullopt);
        EXPECT_EQ(MeetsSyncMapping::localKeys(context).size(), c.takesPart ? 1 : 0);
        EXPECT_EQ(MeetsSyncMapping::item(uuidText(id("11")), context).has_value(), c.takesPart);
    }

    // Stored order; a linked meet under its phone ID, one whose link is no
    // UUID under its own.
    TeamDatabase db;
    // Neither ascending nor descending, so a list sorted by ID would fail the order check below.
    for (const char* tail : {"13", "11", "12"})
        db.meets.append(meetNamed(tail, QStringLiteral("Dual")));
    SyncIDMap ids;
    ids.meets.link(id("B1"), id("11"));
    // Written straight into the map, as link is given UUIDs and this text is none. The key has to
    // fall back to the meet's own ID 12.
    ids.meets.toRemote[uuidText(id("12"))] = QStringLiteral("not a uuid");
    SyncContext context(db, ids, {}, std::nullopt);
    EXPECT_EQ(MeetsSyncMapping::localKeys(context), (QStringList{uuidText(id("13")), uuidText(id("B1")), uuidText(id("12"))}));
    SyncContext empty(TeamDatabase(), {}, {}, std::nullopt);
    EXPECT_TRUE(MeetsSyncMapping::localKeys(empty).isEmpty());

    EXPECT_FALSE(MeetsSyncMapping::item(QStringLiteral("nope"), context));
    EXPECT_FALSE(MeetsSyncMapping::item(uuidText(id("99")), context));
    // The key is the phone's ID B1, but the meet inside the item keeps this computer's ID 11.
    const auto item = MeetsSyncMapping::item(uuidText(id("B1")), context);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->meet.id, id("11"));
    EXPECT_FALSE(item->ledResults) << "absent, not empty, without swim shadows";

    EXPECT_EQ(MeetsSyncMapping::title(WireJSON::read(R"({"name":"  "})")), QStringLiteral("Meet"));
    EXPECT_EQ(MeetsSyncMapping::title(WireJSON::read(R"({})")), QStringLiteral("Meet"));
    EXPECT_EQ(MeetsSyncMapping::title(WireJSON::read(R"({"name":" Dual\n"})")), QStringLiteral("Dual"));
    EXPECT_TRUE(isBlankText(std::nullopt));
    EXPECT_TRUE(isBlankText(QStringLiteral(" \n\t")));
    EXPECT_FALSE(isBlankText(QStringLiteral(" x")));
}

// A meet with one entry event; three swims in it, linked to the phone's
// meet B1; and the swim shadows as the phone last saw them.
struct Club {
    TeamDatabase db;
    SyncIDMap ids;
    MeetEvent event;
    std::map<QString, QByteArray> shadows;
    const SwimsSyncMapping swims;

    // The shadows are encoded last, once the swims and both links are in place: they have to name
    // the phone's meet and team, since a removed swim's entrant can be read only from its shadow.
    Club()
    {
        Meet meet = meetNamed("11", QStringLiteral("Dual"));
        event.id = id("E1");
        event.kind = EventKind::entry;
        event.gender = Gender::female;
        meet.events = {event};
        db.meets.append(meet);
        for (const char* tail : {"01", "02", "03"}) {
            SwimResult s;
            s.id = id(tail);
            s.meetID = meet.id;
            s.eventID = event.id;
            s.gender = Gender::female;
            s.distance = 100;
            s.highAge = 109;
            // QByteArray makes this a comparison of text; two plain char pointers would be
            // compared by address.
            s.athleteID = id(tail == QByteArray("03") ? "A3" : "A1");
            s.time = 60;
            db.results.append(s);
        }
        // Copied from swim 03, so meet, event and time carry over. The athlete is cleared so that
        // team and letter alone name the relay.
        SwimResult relay = db.results.at(2);
        relay.id = id("04");
        relay.athleteID.reset();
        relay.isRelay = true;
        relay.teamID = id("C1");
        relay.relayLetter = QStringLiteral("b");
        db.results.append(relay);
        ids.meets.link(id("B1"), id("11"));
        ids.teams.link(id("D1"), id("C1"));
        SyncContext context(db, ids, {}, std::nullopt);
        for (const SwimResult& s : db.results) {
            const QString key = uuidText(s.id);
            shadows[key] = swims.encode(*swims.item(key, context), key, nullptr, false, context).write();
        }
    }
    // Takes the phone event ID from MeetFold instead of assuming E1, so expected keys follow
    // whatever the fold assigns.
    QString slot() const { return uuidText(MeetFold::buildSlots(std::as_const(db.meets).at(0), ids).at(0).remoteID); }
};

TEST(MeetSyncItemsTest, LedResultsNameTheEntrantsOfSwimsChangedHere)
{
    Club club;
    const QString meetKey = uuidText(id("B1"));
    const QString slot = club.slot();
    // 01 is settled; 02 moved from athlete A1 to A2 (leading both); 03 was
    // removed here; the relay changed its time.
    club.db.results[1].athleteID = id("A2");
    // Index 3 is the relay only until removeAt(2) below shifts it to index 2.
    club.db.results[3].time = 100;
    const QByteArray removedShadow = club.shadows.at(uuidText(id("03")));
    club.db.results.removeAt(2);
    SyncContext context(club.db, club.ids, {}, club.shadows);
    EXPECT_TRUE(MeetsSyncMapping::isSwimSettled(uuidText(id("01")), context));
    EXPECT_FALSE(MeetsSyncMapping::isSwimSettled(uuidText(id("02")), context));
    EXPECT_FALSE(MeetsSyncMapping::isSwimSettled(uuidText(id("99")), context)) << "no shadow";
    // 03 alone has a shadow but no swim in the database; 02 and the relay changed but still exist.
    ASSERT_EQ(MeetsSyncMapping::removedSwimShadows(context).size(), 1u);
    EXPECT_EQ(MeetsSyncMapping::removedSwimShadows(context).front().write(), removedShadow);

    const auto item = MeetsSyncMapping::item(meetKey, context);
    ASSERT_TRUE(item && item->ledResults);
    // A1 comes from 02's shadow and A2 from its present state; A3 is known only from the removed
    // swim's shadow. The relay's old and new states share one key, with the team under its linked
    // phone ID D1. The athletes have no link and keep their own IDs.
    const std::set<QString> expected = {slot + "|A|" + uuidText(id("A1")), slot + "|A|" + uuidText(id("A2")),
                                        slot + "|A|" + uuidText(id("A3")), slot + "|R|" + uuidText(id("D1")) + "|B"};
    EXPECT_EQ(*item->ledResults, expected);

    // Entrant keys of swim payloads.
    const auto payload = [](const char* text) { return WireJSON::read(QByteArray(text)); };
    const QString b1 = uuidText(id("B1"));
    const QString e = uuidText(id("E9"));
    struct Case {
        const char* title;
        WireJSON swim;
        std::optional<QString> key;
    };
    // The first payload spells the meet's ID with a lower-case b1 and must still match. Where no
    // key is expected, the result is empty rather than a key with a part left blank.
    const std::vector<Case> cases = {
        {"an individual swim", payload(R"({"meetID":"00000000-0000-0000-0000-0000000000b1","eventID":"00000000-0000-0000-0000-0000000000E9","athleteID":"00000000-0000-0000-0000-0000000000A1"})"),
         e + "|A|" + uuidText(id("A1"))},
        {"a relay, letter upper-cased", payload(R"({"meetID":"00000000-0000-0000-0000-0000000000B1","eventID":"00000000-0000-0000-0000-0000000000E9","isRelay":true,"teamID":"00000000-0000-0000-0000-0000000000D1","relayLetter":"b"})"),
         e + "|R|" + uuidText(id("D1")) + "|B"},
        {"a relay split", payload(R"({"meetID":"00000000-0000-0000-0000-0000000000B1","eventID":"00000000-0000-0000-0000-0000000000E9","athleteID":"00000000-0000-0000-0000-0000000000A1","legType":"L"})"),
         std::nullopt},
        {"another meet", payload(R"({"meetID":"00000000-0000-0000-0000-0000000000B2","eventID":"00000000-0000-0000-0000-0000000000E9","athleteID":"00000000-0000-0000-0000-0000000000A1"})"),
         std::nullopt},
        {"no event", payload(R"({"meetID":"00000000-0000-0000-0000-0000000000B1","athleteID":"00000000-0000-0000-0000-0000000000A1"})"), std::nullopt},
        {"a relay without team", payload(R"({"meetID":"00000000-0000-0000-0000-0000000000B1","eventID":"00000000-0000-0000-0000-0000000000E9","isRelay":true})"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(MeetsSyncMapping::ledKey(c.swim, b1), c.key);
    }
}

TEST(MeetSyncItemsTest, SeedTimesInTheMeetsCourse)
{
    TeamDatabase db;
    Meet meet = meetNamed("11", QStringLiteral("Dual"));
    meet.courseMode.raw = QStringLiteral("YL");
    MeetEvent event;
    event.stroke = Stroke::free;
    event.distance = 100;
    event.gender = Gender::male;
    SyncContext context(db, {}, {}, std::nullopt);
    struct Case {
        std::optional<double> time;
        std::optional<Course> course;
        double seed;
    };
    // A time without a course is taken as being in the meet's course already. 30.125 is exact in
    // binary, so times 100 it is 3012.5, which rounds to 3013 and gives 30.13; 30.124 gives 3012
    // and 30.12. A missing or negative time becomes 0.
    for (const Case& c : std::vector<Case>{{30.124, std::nullopt, 30.12},
                                           {30.125, Course::scy, 30.13},
                                           {std::nullopt, std::nullopt, 0},
                                           {-1, std::nullopt, 0}}) {
        MeetEntry entry;
        entry.customTime = c.time;
        entry.customCourse = c.course;
        EXPECT_EQ(MeetsSyncMapping::meetCourseSeedTime(entry, event, meet, context), c.seed);
    }
    MeetEntry longCourse;
    longCourse.customTime = 55.0;
    longCourse.customCourse = Course::lcm;
    const double converted = MeetsSyncMapping::meetCourseSeedTime(longCourse, event, meet, context);
    // Shows that the meet's course mode leads to Course::scy as the target, and that the converted
    // time is rounded to hundredths.
    EXPECT_EQ(converted, std::round(convertSwimTime(55.0, Course::lcm, Course::scy, Stroke::free, 100, false, Gender::male,
                                                    db.preferences).time * 100) / 100);
    // Without this, the check above would also pass if the conversion returned its input
    // unchanged.
    EXPECT_NE(converted, 55.0);
}

} // namespace meet_sync_items_test
} // namespace qvl
