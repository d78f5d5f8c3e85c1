/*
 * Checks which swims swimItems picks for the chosen teams and how it fills their IDs, relay legs,
 * meet, event and date. The tests make results with swim(), put them in a small database with
 * base(), and wrap that in a Built, in some cases with a SyncIDMap. Items are then read by
 * position, so the expected indexes follow the order in which the results were stored. An expected
 * ID is the linked one where the map has a link, and the database's own ID otherwise.
 */
#include "sync/backup/hrn_backup_swims.h"

#include "backup_test_support.h"

#include <cmath>
#include <limits>

namespace qvl {
namespace hrn_backup_swims_test {

using namespace backup_test;
using namespace HRNInterop;

const QUuid TEAM = uuid(1);
const QUuid OTHER = uuid(2);
const QUuid ANN = uuid(10);
const QUuid BEN = uuid(11);
const QUuid MEET = uuid(100);
const QUuid HOLDER = uuid(101);

// A relay carries TEAM itself, while an individual swim has no team ID, so it can be chosen only
// through its athlete.
SwimResult swim(int n, std::optional<QUuid> athleteID, bool relay = false)
{
    SwimResult r;
    r.id = uuid(n);
    r.meetID = MEET;
    r.athleteID = athleteID;
    r.teamID = relay ? std::optional<QUuid>(TEAM) : std::nullopt;
    r.isRelay = relay;
    r.stroke = Stroke::free;
    r.distance = relay ? 200 : 100;
    r.time = 60.0;
    return r;
}

TeamDatabase base(std::vector<SwimResult> results)
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS")), team(2, QStringLiteral("OTH"))};
    // Ann is on TEAM and Ben on OTHER, so exporting TEAM alone makes Ben a known athlete who is
    // not exported. The blanks around his names are deliberate: the relay test expects "Ben Ray",
    // which needs the outer blanks removed.
    db.athletes = {athlete(10, QStringLiteral("Ann"), QStringLiteral("Lee"), TEAM),
                   athlete(11, QStringLiteral(" Ben"), QStringLiteral("Ray\t"), OTHER)};
    Meet meet;
    meet.id = MEET;
    meet.name = QStringLiteral("Winter Open");
    meet.startDate = utc(2025, 3, 1);
    Meet holder = meet;
    holder.id = HOLDER;
    holder.name = QStringLiteral("Best Times (Harnel)");
    holder.startDate = utc(2024, 9, 1);
    db.meets = {meet, holder};
    for (const SwimResult& r : results)
        db.results.append(r);
    return db;
}

TEST(HRNBackupSwims, ChoosesRelaysOfChosenTeamsAndSwimsOfExportedAthletes)
{
    // Of the swims 40 to 44, Ben's 40 drops out with his team, 42 has neither athlete nor relay,
    // and 44 is a relay of OTHER. That leaves 41 and 43, in stored order.
    SwimResult otherTeam = swim(40, BEN);
    SwimResult mine = swim(41, ANN);
    SwimResult noAthlete = swim(42, std::nullopt);
    SwimResult relay = swim(43, std::nullopt, true);
    relay.relayLegs = {BEN}; // no leg swimmer exported: still written
    SwimResult otherRelay = swim(44, std::nullopt, true);
    otherRelay.teamID = OTHER;
    Built built(base({otherTeam, mine, noAthlete, relay, otherRelay}), {TEAM});
    const QJsonArray items = swimItems(built.context, {TEAM}, ExportLinks());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("id")).toString(), idText(uuid(41)));
    EXPECT_EQ(items.at(1).toObject().value(QStringLiteral("id")).toString(), idText(uuid(43)));
    for (const QJsonValue& item : items)
        EXPECT_EQ(item.toObject().value(QStringLiteral("source")).toString(), QStringLiteral("Mac"));

    Built none(base({}), {TEAM});
    EXPECT_TRUE(swimItems(none.context, {TEAM}, ExportLinks()).isEmpty());
}

TEST(HRNBackupSwims, RelayLegNamesAndIDs)
{
    struct Case {
        const char* name;
        RelayLegs legs;
        QStringList stored;
        // An empty array here switches the check to the names that toJson() encodes for the same
        // relay.
        QJsonArray expectedNames; // empty: the encoded value stays
        QJsonArray expectedLegs;
    };
    // A leg without a swimmer must keep its place as a JSON null, or the later legs would move up.
    const QJsonValue null(QJsonValue::Null);
    // Leg IDs are written for exported and other athletes alike, but a name is filled in just for
    // a known athlete who is not exported. In the first case Ann becomes 510 with an empty name,
    // the open leg is null, and Ben keeps his own ID and gets "Ben Ray". In the third case the
    // stored "B. R." wins over "Ben Ray", and the second stored name survives although there is
    // one leg.
    const std::vector<Case> cases{
        {"exported, none, other team", {ANN, std::nullopt, BEN}, {},
         QJsonArray{QString(), QString(), QStringLiteral("Ben Ray")},
         QJsonArray{idText(uuid(510)), null, idText(BEN)}},
        {"all exported: encoded names stay", {ANN, ANN}, {}, QJsonArray(), QJsonArray{idText(uuid(510)), idText(uuid(510))}},
        {"a stored name stays, a longer list is kept", {BEN}, {QStringLiteral("B. R."), QStringLiteral("Extra")},
         QJsonArray{QStringLiteral("B. R."), QStringLiteral("Extra")}, QJsonArray{idText(BEN)}},
        {"unknown athlete gives an empty name", {uuid(77)}, {}, QJsonArray(), QJsonArray{idText(uuid(77))}},
    };
    SyncIDMap map;
    map.athletes.link(uuid(510), ANN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwimResult relay = swim(43, std::nullopt, true);
        relay.relayLegs = c.legs;
        relay.relayLegNames = c.stored;
        Built built(base({relay}), {TEAM}, map);
        const QJsonObject item = swimItems(built.context, {TEAM}, ExportLinks()).at(0).toObject();
        EXPECT_EQ(item.value(QStringLiteral("relayLegs")).toArray(), c.expectedLegs);
        if (c.expectedNames.isEmpty())
            EXPECT_EQ(item.value(QStringLiteral("relayLegNames")), relay.toJson().toObject().value(QStringLiteral("relayLegNames")));
        else
            EXPECT_EQ(item.value(QStringLiteral("relayLegNames")).toArray(), c.expectedNames);
    }
    SwimResult single = swim(41, ANN);
    single.relayLegNames = {QStringLiteral("kept")};
    Built built(base({single}), {TEAM});
    const QJsonObject item = swimItems(built.context, {TEAM}, ExportLinks()).at(0).toObject();
    EXPECT_EQ(item.value(QStringLiteral("relayLegs")).toArray(), QJsonArray());
    EXPECT_EQ(item.value(QStringLiteral("relayLegNames")).toArray(), QJsonArray{QStringLiteral("kept")});
}

TEST(HRNBackupSwims, MeetEventAndEntryLinks)
{
    SwimResult placed = swim(41, ANN);
    // With no event on the result itself, the expected 520 can come only from resultEventIDs,
    // which is keyed by the result.
    placed.eventID.reset();
    placed.swimDate = utc(2025, 3, 2, 9);
    SwimResult folded = swim(42, ANN);
    folded.eventID = uuid(21);
    SwimResult held = swim(43, ANN);
    held.meetID = HOLDER;
    // Event 22 does have a folded link, yet no eventID is expected, because the meet HOLDER is not
    // among the exported meets.
    held.eventID = uuid(22);
    SwimResult lost = swim(44, ANN);
    lost.meetID = uuid(999);
    SyncIDMap map;
    // link() takes the ID to be written first and the database ID second, so MEET appears as 600
    // in the items.
    map.meets.link(uuid(600), MEET);
    map.swims.link(uuid(641), uuid(41));
    map.athletes.link(uuid(610), ANN);
    Built built(base({placed, folded, held, lost}), {TEAM}, map);
    ExportLinks links;
    links.exportedMeetIDs = {MEET};
    links.resultEventIDs.insert(uuid(41), uuid(520));
    links.resultEntryIDs.insert(uuid(41), uuid(530));
    links.foldedEventIDs.insert(uuid(21), uuid(521));
    links.foldedEventIDs.insert(uuid(22), uuid(522));
    const QJsonArray items = swimItems(built.context, {TEAM}, links);
    ASSERT_EQ(items.size(), 4);

    const QJsonObject a = items.at(0).toObject();
    EXPECT_EQ(a.value(QStringLiteral("id")).toString(), idText(uuid(641)));
    EXPECT_EQ(a.value(QStringLiteral("athleteID")).toString(), idText(uuid(610)));
    EXPECT_EQ(a.value(QStringLiteral("meetID")).toString(), idText(uuid(600)));
    EXPECT_EQ(a.value(QStringLiteral("eventID")).toString(), idText(uuid(520)));
    EXPECT_EQ(a.value(QStringLiteral("meetEntryID")).toString(), idText(uuid(530)));
    // The swim's own date, at 09:00, wins over the meet's start at noon; the next item has no date
    // and falls back to that start.
    EXPECT_EQ(a.value(QStringLiteral("swimDate")).toString(), QStringLiteral("2025-03-02T09:00:00Z"));
    EXPECT_EQ(a.value(QStringLiteral("meetName")).toString(), QStringLiteral("Winter Open"));
    EXPECT_FALSE(a.contains(QStringLiteral("teamID")));

    const QJsonObject b = items.at(1).toObject();
    EXPECT_EQ(b.value(QStringLiteral("eventID")).toString(), idText(uuid(521)));
    EXPECT_FALSE(b.contains(QStringLiteral("meetEntryID")));
    EXPECT_EQ(b.value(QStringLiteral("swimDate")).toString(), QStringLiteral("2025-03-01T12:00:00Z"));

    const QJsonObject c = items.at(2).toObject(); // a holder meet the meets file left out
    EXPECT_FALSE(c.contains(QStringLiteral("meetID")));
    EXPECT_FALSE(c.contains(QStringLiteral("eventID")));
    EXPECT_EQ(c.value(QStringLiteral("meetName")).toString(), QStringLiteral("Best Times (Harnel)"));
    EXPECT_EQ(c.value(QStringLiteral("swimDate")).toString(), QStringLiteral("2024-09-01T12:00:00Z"));

    const QJsonObject d = items.at(3).toObject(); // a meet the database does not hold
    EXPECT_EQ(d.value(QStringLiteral("meetName")).toString(), QString());
    EXPECT_FALSE(d.contains(QStringLiteral("swimDate")));
    EXPECT_FALSE(d.contains(QStringLiteral("meetID")));
}

TEST(HRNBackupSwims, AResultThatCannotBeWrittenIsLeftOutAloneAndNamed)
{
    SwimResult bad = swim(41, ANN);
    // JSON has no way to write NaN, so one bad split costs the whole swim, but not its neighbour
    // 42.
    bad.splits = {30.0, std::numeric_limits<double>::quiet_NaN()};
    SwimResult good = swim(42, ANN);
    Built built(base({bad, good}), {TEAM});
    built.context.unwritableResults.insert(uuid(41), QStringLiteral("named"));
    const QJsonArray items = swimItems(built.context, {TEAM}, ExportLinks());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("id")).toString(), idText(uuid(42)));
    // swimItems reports through the context it is given: the text stored for result 41 must turn
    // up in leftOut exactly once.
    EXPECT_EQ(built.context.leftOut, QStringList{QStringLiteral("named")});
}

} // namespace hrn_backup_swims_test
} // namespace qvl
