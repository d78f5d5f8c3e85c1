/*
 * Checks how practice calendar entries and practice groups become sync payloads, come back from
 * them, and land in a team database. Small builders make one fully filled entry and one group. The
 * tests then take records out through item and encode, bring payloads in through decodeItem or
 * applyChanges, and compare the results with stored files or expected values. Local and remote IDs
 * are exchanged through a SyncIDMap: item already gives remote IDs and applyChanges turns them
 * back into local ones. The later tests pin batch order, comparison of payloads and the titles
 * shown for items.
 */
#include "sync/mappings/practice_sync_mappings.h"

#include "sync/wire/item_titles.h"

#include "common/qstring_printer.h"
#include "common/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qvl {
namespace practice_sync_mappings_test {

// P1 serves as the ID of both the entry and the group, so one key text fits both mappings. T1
// pairs with RT and A1 with RA1 in links(); A2 and G1 are left without a link there, which lets
// the tests see what happens to an ID that has no counterpart.
const QUuid P1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
const QUuid T1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000C1"));
const QUuid RT = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000D1"));
const QUuid G1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000E1"));
const QUuid A1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));
const QUuid A2 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A2"));
const QUuid RA1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B1"));
const QDateTime DAY = QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC);

// The figures agree with each other: 8x100 is 800 yards, which is both the segment's and the
// practice's total. The tests recognise this practice by its 800, so a change here must be carried
// into the expected totals and the stored payload.
Practice practice()
{
    Practice p;
    p.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000091"));
    p.date = DAY;
    PracticeSegment s;
    s.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000092"));
    s.label = QStringLiteral("Main set");
    s.lines = {QStringLiteral("8x100 free @1:30")};
    s.yards = 800;
    p.segments = {s};
    p.totalYards = 800;
    p.estimatedMinutes = 20;
    p.requiredEquipment = {EquipmentItem::snorkel, EquipmentItem::chutes, EquipmentItem::pullBuoy, EquipmentItem::fins};
    return p;
}

// The team, practice and group are filled in because the tests take them away again one by one.
// The ID is fixed to P1 so that the entry matches uuidText(P1).
PracticeCalendarEntry entry()
{
    PracticeCalendarEntry e;
    e.id = P1;
    e.date = DAY;
    e.teamID = T1;
    e.teamNameSnapshot = QStringLiteral("Sharks");
    e.title = QStringLiteral("Aerobic");
    e.body = QStringLiteral("8x100");
    e.structuredPractice = practice();
    e.leaveTimeBlocks = {QStringLiteral("1:30")};
    e.createdAt = DAY;
    e.updatedAt = DAY;
    e.groupID = G1;
    e.session = DaySession::am;
    return e;
}

// The athletes stand as A2, A1 and the days as Saturday, Monday, Wednesday, out of their natural
// order on purpose. The tests expect the athletes in this same order after translation, so sorting
// them in the mapping would be noticed.
PracticeGroup group()
{
    PracticeGroup g;
    g.id = P1;
    g.name = QStringLiteral("Seniors");
    g.canonicalGroup = TrainingGroup::distance;
    g.athleteIDs = {A2, A1};
    g.splitDays = {DayOfWeek::saturday, DayOfWeek::monday, DayOfWeek::wednesday};
    g.teamID = T1;
    return g;
}

// link takes the remote ID first and the local one second. Swapping them would make the lookups in
// both directions miss.
SyncIDMap links()
{
    SyncIDMap ids;
    ids.teams.link(RT, T1);
    ids.athletes.link(RA1, A1);
    return ids;
}

// A file that cannot be opened gives an empty array, which differs from any written object, so a
// lost fixture appears as a failed comparison. Trimming removes the newline an editor leaves at
// the end of the file, which write() is not expected to produce.
QByteArray golden(const QString& name)
{
    QFile f(test::fixturePath(QStringLiteral("sync/practice/") + name + QStringLiteral("/payload.json")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

TEST(PracticeSyncMappingsTest, PayloadsMatchTheirGoldens)
{
    TeamDatabase db;
    db.practiceEntries = {entry()};
    db.practiceGroups = {group()};
    SyncContext context(db, links(), {}, std::nullopt);
    const QString key = uuidText(P1);

    const PracticeEntriesSyncMapping entries;
    const auto item = entries.item(key, context);
    // The item is dereferenced below, so the test has to stop here when the key finds no entry.
    ASSERT_TRUE(item);
    // The item holds RT although the database holds T1: the exchange of IDs happens in item,
    // before encode sees the entry.
    EXPECT_EQ(item->teamID, RT);
    const QByteArray entryPayload = entries.encode(*item, key, nullptr, false, context).write();
    EXPECT_EQ(QString::fromUtf8(entryPayload), QString::fromUtf8(golden(QStringLiteral("entry_with_equipment"))));

    const PracticeGroupsSyncMapping groups;
    const auto groupItem = groups.item(key, context);
    ASSERT_TRUE(groupItem);
    // A1 goes out as RA1 through its link. A2 has none and goes out as it is, keeping its first
    // place; an unlinked athlete is not dropped.
    EXPECT_EQ(groupItem->athleteIDs, (std::vector<QUuid>{A2, RA1}));
    const QByteArray groupPayload = groups.encode(*groupItem, key, nullptr, false, context).write();
    EXPECT_EQ(QString::fromUtf8(groupPayload), QString::fromUtf8(golden(QStringLiteral("group_split_days"))));

    // A bare entry leaves out its team, practice and group only.
    PracticeCalendarEntry bare = entry();
    // The bare entry goes straight to encode without passing through item, so no lookup in the
    // database or the links plays a part in which members are written.
    bare.teamID.reset();
    bare.structuredPractice.reset();
    bare.groupID.reset();
    const WireJSON barePayload = entries.encode(bare, key, nullptr, false, context);
    // The exact count catches a member dropped by mistake as well as one newly added; the loop
    // after it only shows that the three cleared ones are absent.
    EXPECT_EQ(barePayload.ifObject()->size(), 11u);
    for (const char* member : {"teamID", "structuredPractice", "groupID"})
        EXPECT_FALSE(barePayload.valueForKey(QString::fromUtf8(member)));
    // A payload's "id" is the key's.
    EXPECT_EQ(entries.encode(bare, QStringLiteral("KEY"), nullptr, false, context).idText(), QStringLiteral("KEY"));
}

// Decoding merges a payload with the entry already held. What the payload lacks, or states in a
// way that cannot be read, comes from the existing entry if there is one and otherwise falls back
// to none or a default. Some faults are not bridged this way and make the whole payload
// unreadable.
TEST(PracticeSyncMappingsTest, EntriesKeepWhatThePayloadLeavesOutOrCannotSay)
{
    const PracticeEntriesSyncMapping mapping;
    // With no links and no records in the context, the IDs in the payload are expected back
    // unchanged, for example G1 as the group.
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    const QString key = uuidText(P1);
    const WireJSON full = *WireJSON::fromRecord(entry());
    // Takes full by reference but changes a copy, so one variant does not leak into the next.
    const auto variant = [&full](auto change) {
        WireJSON p = full;
        change(*p.ifObject());
        return p;
    };
    // The practice is copied out, changed and put back, because the unknown equipment must sit
    // inside it while the rest of the entry stays readable. The new title shows later that the
    // other members are still taken from such a payload.
    const WireJSON unknownEquipment = variant([](WireJSON::Object& o) {
        WireJSON::Object practice = *o.at(QStringLiteral("structuredPractice")).ifObject();
        practice.insert_or_assign(QStringLiteral("requiredEquipment"),
                                  WireJSON(WireJSON::Array{WireJSON(QStringLiteral("Jetpack"))}));
        o.insert_or_assign(QStringLiteral("structuredPractice"), WireJSON(std::move(practice)));
        o.insert_or_assign(QStringLiteral("title"), WireJSON(QStringLiteral("Changed")));
    });
    const WireJSON withoutGroup = variant([](WireJSON::Object& o) { o.erase(QStringLiteral("groupID")); });
    // An explicit null is a different payload from a missing member, yet it has to give the same
    // result: the existing group stays.
    const WireJSON nullGroup = variant([](WireJSON::Object& o) { o.insert_or_assign(QStringLiteral("groupID"), WireJSON()); });
    const WireJSON withoutSession = variant([](WireJSON::Object& o) { o.erase(QStringLiteral("session")); });
    const WireJSON otherID = variant([](WireJSON::Object& o) {
        o.insert_or_assign(QStringLiteral("id"), WireJSON(uuidText(QUuid::createUuid())));
    });

    // The existing entry differs from the payload in two visible places, 5000 yards against 800
    // and pm against am. Each result therefore tells which side a value came from.
    PracticeCalendarEntry existing = entry();
    existing.structuredPractice->totalYards = 5000;
    existing.session = DaySession::pm;
    struct Case {
        const char* title;
        WireJSON payload;
        bool withExisting;
        std::optional<qint64> totalYards; // of the structured practice, none for none
        std::optional<QUuid> groupID;
        DaySession session;
    };
    // Take the unreadable practice on an existing entry: the total is 5000, from the old practice,
    // while the session is am, from the payload. On a new entry there is nothing to fall back on,
    // so the practice is none. A missing session gives pm from the existing entry, or single when
    // there is none.
    const std::vector<Case> cases = {
        {"an unreadable practice on a new entry", unknownEquipment, false, std::nullopt, G1, DaySession::am},
        {"an unreadable practice on an existing entry", unknownEquipment, true, 5000, G1, DaySession::am},
        {"no group keeps the existing one", withoutGroup, true, 800, G1, DaySession::am},
        {"no group on a new entry", withoutGroup, false, 800, std::nullopt, DaySession::am},
        {"a null group keeps the existing one", nullGroup, true, 800, G1, DaySession::am},
        {"no session keeps the existing one", withoutSession, true, 800, G1, DaySession::pm},
        {"no session on a new entry", withoutSession, false, 800, G1, DaySession::single},
        {"another id in the payload", otherID, false, 800, G1, DaySession::am},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto decoded = mapping.decodeItem(c.payload, key, c.withExisting ? std::optional(existing) : std::nullopt,
                                                context);
        ASSERT_TRUE(decoded);
        // The ID comes from the key, not from the payload; the last case carries a random "id" and
        // must still give P1.
        EXPECT_EQ(decoded->id, P1);
        // Both sides are optionals, so an absent practice compares equal to nullopt and is kept
        // apart from a practice of 0 yards.
        EXPECT_EQ(decoded->structuredPractice ? std::optional(decoded->structuredPractice->totalYards) : std::nullopt,
                  c.totalYards);
        EXPECT_EQ(decoded->groupID, c.groupID);
        EXPECT_EQ(decoded->session, c.session);
    }
    EXPECT_EQ(mapping.decodeItem(unknownEquipment, key, std::nullopt, context)->title, QStringLiteral("Changed"));

    // Texts outside their lists cannot be read even without the practice.
    for (const char* member : {"source", "session"}) {
        SCOPED_TRACE(member);
        // A fresh copy per member keeps the two faults apart, so each one is refused for its own
        // sake.
        WireJSON bad = full;
        bad.ifObject()->insert_or_assign(QString::fromUtf8(member), WireJSON(QStringLiteral("Sometimes")));
        // An existing entry does not help here: unlike an unknown equipment item, an unknown
        // source or session refuses the payload.
        EXPECT_FALSE(mapping.decodeItem(bad, key, existing, context));
        TeamDatabase db;
        db.practiceEntries = {existing};
        SyncIDMap ids;
        // An upsert that cannot be decoded is skipped. The entry in the database stays as it was,
        // neither half updated nor removed.
        mapping.applyChanges({MacSyncChange::upsert(key, bad)}, db, ids, {});
        EXPECT_EQ(db.practiceEntries, QList<PracticeCalendarEntry>{existing});
    }
    // The key must be a UUID because the entry's ID is made from it. The payload must be an
    // object; an array is refused even under a good key.
    EXPECT_FALSE(mapping.decodeItem(full, QStringLiteral("not a key"), std::nullopt, context));
    EXPECT_FALSE(mapping.decodeItem(WireJSON::read("[]"), key, std::nullopt, context));
}

// A group without a team in its payload keeps the one it had, whether the member is missing or
// null. An unknown canonical group refuses the whole payload, since it is not replaced by the
// existing value.
TEST(PracticeSyncMappingsTest, GroupsKeepTheirTeamAndRefuseUnknownGroups)
{
    const PracticeGroupsSyncMapping mapping;
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    const QString key = uuidText(P1);
    const PracticeGroup existing = group();
    WireJSON payload = *WireJSON::fromRecord(group());
    payload.ifObject()->erase(QStringLiteral("teamID"));
    EXPECT_EQ(mapping.decodeItem(payload, key, existing, context)->teamID, T1);
    payload.ifObject()->insert_or_assign(QStringLiteral("teamID"), WireJSON());
    EXPECT_EQ(mapping.decodeItem(payload, key, existing, context)->teamID, T1);
    // The same null team on a new group has no earlier value to keep, so the group ends up without
    // one.
    EXPECT_FALSE(mapping.decodeItem(payload, key, std::nullopt, context)->teamID);
    payload.ifObject()->insert_or_assign(QStringLiteral("canonicalGroup"), WireJSON(QStringLiteral("Relay")));
    EXPECT_FALSE(mapping.decodeItem(payload, key, existing, context));

    // Athlete links whose text is no UUID pass the ID unchanged both ways.
    SyncIDMap ids = links();
    // Both directions get the broken text, because going out reads toRemote and coming in reads
    // toLocal.
    ids.athletes.toRemote[uuidText(A2)] = QStringLiteral("junk");
    ids.athletes.toLocal[uuidText(A2)] = QStringLiteral("junk");
    EXPECT_EQ(PracticeGroupsSyncMapping::remoteGroup(existing, ids).athleteIDs, (std::vector<QUuid>{A2, RA1}));
    TeamDatabase db;
    PracticeGroup remote = PracticeGroupsSyncMapping::remoteGroup(existing, ids);
    // The group now looks as the remote side would send it, with RT as its team and RA1 among its
    // athletes. Applying it has to undo both.
    remote.teamID = RT;
    mapping.applyChanges({MacSyncChange::upsert(key, *WireJSON::fromRecord(remote))}, db, ids, {});
    ASSERT_EQ(db.practiceGroups.size(), 1);
    // RA1 is back to A1 and the unusable link left A2 alone, so the round trip gives the local
    // list in its first order.
    EXPECT_EQ(db.practiceGroups.at(0).athleteIDs, (std::vector<QUuid>{A2, A1}));
    EXPECT_EQ(db.practiceGroups.at(0).teamID, T1);
}

// The changes of a batch take effect in the order given. The starting list holds two entries with
// the same ID, First and Twin, to show that an upsert and a removal treat duplicates differently.
TEST(PracticeSyncMappingsTest, BatchesReplaceInPlaceAppendAndRemoveEveryRecordOfAKey)
{
    const PracticeEntriesSyncMapping mapping;
    const QUuid other = QUuid::createUuid();
    const auto entryWith = [](const QUuid& id, const char* title) {
        PracticeCalendarEntry e = entry();
        e.id = id;
        e.title = QString::fromUtf8(title);
        return e;
    };
    // The entry is taken by value, so its team can be set to the remote ID without touching the
    // caller's copy.
    const auto payloadOf = [](PracticeCalendarEntry e) {
        e.teamID = RT;
        return *WireJSON::fromRecord(e);
    };
    const auto titles = [](const TeamDatabase& db) {
        QStringList list;
        for (const PracticeCalendarEntry& e : db.practiceEntries)
            list.append(e.title);
        return list;
    };
    struct Case {
        const char* title;
        std::vector<MacSyncChange> changes;
        QStringList after;
    };
    const QString key = uuidText(P1);
    // From First, Other, Twin an upsert of P1 replaces First and leaves Twin. A removal takes
    // both, leaving Other. Removing and then upserting gives Other, Back, because no place is left
    // to replace; the opposite order leaves Other alone.
    const std::vector<Case> cases = {
        {"an upsert replaces in place", {MacSyncChange::upsert(key, payloadOf(entryWith(P1, "New")))},
         {QStringLiteral("New"), QStringLiteral("Other"), QStringLiteral("Twin")}},
        {"a new entry goes to the end", {MacSyncChange::upsert(uuidText(G1), payloadOf(entryWith(G1, "Added")))},
         {QStringLiteral("First"), QStringLiteral("Other"), QStringLiteral("Twin"), QStringLiteral("Added")}},
        {"a removal takes every record of the key", {MacSyncChange::remove(key)}, {QStringLiteral("Other")}},
        {"removal then upsert puts the entry at the end",
         {MacSyncChange::remove(key), MacSyncChange::upsert(key, payloadOf(entryWith(P1, "Back")))},
         {QStringLiteral("Other"), QStringLiteral("Back")}},
        {"upsert then removal leaves none",
         {MacSyncChange::upsert(key, payloadOf(entryWith(P1, "Gone"))), MacSyncChange::remove(key)},
         {QStringLiteral("Other")}},
        {"a key that is no UUID changes nothing", {MacSyncChange::remove(QStringLiteral("x"))},
         {QStringLiteral("First"), QStringLiteral("Other"), QStringLiteral("Twin")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db;
        // The database and links are built anew for each case, so that one batch does not start
        // from the result of another.
        db.practiceEntries = {entryWith(P1, "First"), entryWith(other, "Other"), entryWith(P1, "Twin")};
        SyncIDMap ids = links();
        mapping.applyChanges(c.changes, db, ids, {});
        EXPECT_EQ(titles(db), c.after);
        // Payloads carry RT and untouched entries carry T1, so this holds only if incoming teams
        // were translated to local IDs.
        for (const PracticeCalendarEntry& e : db.practiceEntries)
            EXPECT_EQ(e.teamID, T1);
        // Applying these batches must leave the ID map as it was, including when entries are added
        // or removed.
        EXPECT_EQ(ids, links());
    }
}

TEST(PracticeSyncMappingsTest, ComparisonAndTitles)
{
    const PracticeEntriesSyncMapping entries;
    const PracticeGroupsSyncMapping groups;
    WireJSON a = *WireJSON::fromRecord(entry());
    WireJSON b = a;
    // A changed updatedAt does not count as a difference between entries, so a newer stamp alone
    // is no change.
    b.ifObject()->insert_or_assign(QStringLiteral("updatedAt"), WireJSON(QStringLiteral("2030-01-01T00:00:00Z")));
    EXPECT_TRUE(sameCanonicalPayload(entries, a, b));
    // The creation time does count. The changed updatedAt is still in b, but the step before
    // showed that it makes no difference.
    b.ifObject()->insert_or_assign(QStringLiteral("createdAt"), WireJSON(QStringLiteral("2030-01-01T00:00:00Z")));
    EXPECT_FALSE(sameCanonicalPayload(entries, a, b));
    WireJSON g = *WireJSON::fromRecord(group());
    WireJSON h = g;
    // Groups do not share the entries' exception: an added updatedAt makes their payloads differ.
    h.ifObject()->insert_or_assign(QStringLiteral("updatedAt"), WireJSON(1.0));
    EXPECT_FALSE(sameCanonicalPayload(groups, g, h));

    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    // The expected day is taken from the shared formatter, so the cases do not fix its wording
    // themselves.
    const QString day = syncItemDateTitle(DAY);
    struct Case {
        const char* payload;
        QString title;
    };
    // Titles are trimmed before they are judged, so three spaces count as no title and give
    // "Practice, " and the day. A missing or unreadable date leaves the day empty but keeps the
    // punctuation around it, as in "Aerobic ()".
    const Case cases[] = {
        {R"({"title":"  Aerobic ","date":"2026-01-05T12:00:00Z"})", QStringLiteral("Aerobic (") + day + QLatin1Char(')')},
        {R"({"title":"   ","date":"2026-01-05T12:00:00Z"})", QStringLiteral("Practice, ") + day},
        {R"({"title":" "})", QStringLiteral("Practice, ")},
        {R"({"title":"Aerobic","date":"soon"})", QStringLiteral("Aerobic ()")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(entries.title(WireJSON::read(QByteArray(c.payload)), context), c.title);
    }
    // A blank name and a missing one both give the general title; a real name is shown trimmed.
    EXPECT_EQ(groups.title(WireJSON::read(R"({"name":"  "})"), context), QStringLiteral("Practice group"));
    EXPECT_EQ(groups.title(WireJSON::read(R"({})"), context), QStringLiteral("Practice group"));
    EXPECT_EQ(groups.title(WireJSON::read(R"({"name":" Seniors"})"), context), QStringLiteral("Seniors"));
}

} // namespace practice_sync_mappings_test
} // namespace qvl
