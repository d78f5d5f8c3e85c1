/*
 * Checks how attendance sessions are synced, one record for each team, time and slot. Small
 * builders make marks and sessions with fixed times, and payloadOf turns a session straight into
 * its wire form without going through the mapping, so the IDs in a payload are exactly those the
 * test put there. The tests take these through keys, items in remote form, decoding over a stored
 * session, the comparison form, merging with and without a base, and changes applied to a
 * database. Where local and remote IDs differ, the test links them in a SyncIDMap first, and the
 * mapping translates in both directions.
 */
#include "sync/mappings/attendance_days_sync_mapping.h"

#include "sync/wire/item_titles.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace attendance_days_sync_mapping_test {

// T1 and RT are one team, under its local and its remote ID, once a test links them; A1 and RA1
// are one athlete in the same way. A2 is never linked.
const QUuid T1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000C1"));
const QUuid RT = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000D1"));
const QUuid A1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));
const QUuid A2 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A2"));
const QUuid RA1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000E1"));

QDateTime utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

AttendanceMark mark(const QUuid& athlete, const char* code, std::optional<qint64> yardage = std::nullopt,
                    const char* note = "")
{
    AttendanceMark m;
    m.athleteID = athlete;
    m.codeToken = QString::fromUtf8(code);
    m.note = QString::fromUtf8(note);
    m.yardage = yardage;
    return m;
}

// Created at 1000 and updated at 2000 seconds unless a test changes them, so that the tests on
// times start from known values.
AttendanceSessionEntry session(qint64 seconds, AttendanceSession slot, std::vector<AttendanceMark> marks = {})
{
    AttendanceSessionEntry s;
    s.date = utc(seconds);
    s.session = slot;
    s.teamID = T1;
    s.teamNameSnapshot = QStringLiteral("Sharks");
    s.title = QStringLiteral("Practice");
    s.records = std::move(marks);
    s.createdAt = utc(1000);
    s.updatedAt = utc(2000);
    return s;
}

// Dereferenced unchecked: the session has to be one that can be written as a record.
WireJSON payloadOf(const AttendanceSessionEntry& s)
{
    return *WireJSON::fromRecord(s);
}

TEST(AttendanceDaysSyncMappingTest, KeysJoinTeamWholeSecondsAndSlot)
{
    const AttendanceDaysSyncMapping mapping;
    struct Case {
        const char* title;
        qint64 msecs;
        AttendanceSession slot;
        QString middle;
    };
    // The key holds whole seconds, rounded down. 1,700,000,000,900 ms gives 1700000000; -1,500 ms
    // is -1.5 s and gives -2, where cutting off the fraction would give -1.
    const Case cases[] = {
        {"the first second of 1970", 0, AttendanceSession::am, QStringLiteral("0-AM")},
        {"a fraction is cut off", 1'700'000'000'900, AttendanceSession::pm, QStringLiteral("1700000000-PM")},
        {"before 1970 the seconds are negative, rounded down", -1'500, AttendanceSession::am,
         QStringLiteral("-2-AM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(AttendanceDaysSyncMapping::recordKey(T1, QDateTime::fromMSecsSinceEpoch(c.msecs, Qt::UTC), c.slot),
                  uuidText(T1) + QLatin1Char('-') + c.middle);
    }

    const WireJSON good = payloadOf(session(0, AttendanceSession::am));
    EXPECT_EQ(mapping.key(good), uuidText(T1) + QStringLiteral("-0-AM"));
    struct Bad {
        const char* member;
        WireJSON value;
    };
    // Each value spoils one member of a payload that is otherwise good. The slot must be spelled
    // exactly, so "am" is refused, and a date given as a number is refused like one that cannot be
    // parsed.
    const Bad bad[] = {
        {"session", WireJSON(QStringLiteral("am"))},
        {"session", WireJSON(QStringLiteral("Noon"))},
        {"teamID", WireJSON(QStringLiteral("x"))},
        {"date", WireJSON(QStringLiteral("yesterday"))},
        {"date", WireJSON(12.0)},
    };
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.member);
        WireJSON p = good;
        p.ifObject()->insert_or_assign(QString::fromUtf8(b.member), b.value);
        // Key and decoding have to refuse the same payloads, so that no session is read that has
        // no key to be stored under.
        EXPECT_FALSE(mapping.key(p));
        EXPECT_FALSE(mapping.decodeItem(p, QString(), std::nullopt, context));
    }
    WireJSON noSession = good;
    noSession.ifObject()->erase(QStringLiteral("session"));
    EXPECT_FALSE(mapping.key(noSession));
    EXPECT_FALSE(mapping.key(WireJSON::read("[1]")));
}

TEST(AttendanceDaysSyncMappingTest, ItemsAreInRemoteFormAndOnlyTheFirstOfAKeyCounts)
{
    const AttendanceDaysSyncMapping mapping;
    TeamDatabase db;
    AttendanceSessionEntry first = session(86'400, AttendanceSession::pm, {mark(A1, "P"), mark(A2, "AE")});
    // Same team, time and slot as the first, hence the same key, but another mark to tell the two
    // apart.
    AttendanceSessionEntry twin = session(86'400, AttendanceSession::pm, {mark(A1, "TA")});
    db.attendanceSessions = {first, twin};
    SyncIDMap ids;
    // The remote ID comes first, the local one second. A2 is left without a link on purpose.
    ids.teams.link(RT, T1);
    ids.athletes.link(RA1, A1);
    SyncContext context(db, ids, {}, std::nullopt);
    const QString key = uuidText(RT) + QStringLiteral("-86400-PM");
    // Both sessions are listed, so a key may appear twice here; it is the lookup by key that
    // settles on the first.
    EXPECT_EQ(mapping.localKeys(context), (QStringList{key, key}));
    const auto item = mapping.item(key, context);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, first.id);
    EXPECT_EQ(item->teamID, RT);
    EXPECT_EQ(item->records[0].athleteID, RA1);
    // An athlete without a link keeps the local ID in the remote form.
    EXPECT_EQ(item->records[1].athleteID, A2);
    // Once the team is linked, the key is made of the remote ID only, and the one with the local
    // ID finds nothing.
    EXPECT_FALSE(mapping.item(uuidText(T1) + QStringLiteral("-86400-PM"), context));
    using Index = std::map<QString, qsizetype>;
    // Looking up an item leaves an index from key to position in the context's memo. The type
    // asked for here has to match the one the mapping stores.
    ASSERT_NE(context.memoValue<Index>(QStringLiteral("attendance")), nullptr);

    // An upsert and a removal reach only the first session of the key.
    AttendanceSessionEntry incoming = *item;
    // The mark names the athlete by the remote ID; after the change is applied it must stand under
    // A1 again.
    incoming.records = {mark(RA1, "MED")};
    TeamDatabase changed = db;
    mapping.applyChanges({MacSyncChange::upsert(key, payloadOf(incoming))}, changed, ids, {});
    ASSERT_EQ(changed.attendanceSessions.size(), 2);
    EXPECT_EQ(changed.attendanceSessions.at(0).id, first.id);
    EXPECT_EQ(changed.attendanceSessions.at(0).teamID, T1);
    ASSERT_EQ(changed.attendanceSessions.at(0).records.size(), 1u);
    EXPECT_EQ(changed.attendanceSessions.at(0).records[0].athleteID, A1);
    EXPECT_EQ(changed.attendanceSessions.at(0).records[0].codeToken, QStringLiteral("MED"));
    EXPECT_EQ(changed.attendanceSessions.at(1), twin);
    // The first session goes and its twin moves to the front, unchanged, although it has the same
    // key.
    mapping.applyChanges({MacSyncChange::remove(key)}, changed, ids, {});
    ASSERT_EQ(changed.attendanceSessions.size(), 1);
    EXPECT_EQ(changed.attendanceSessions.at(0), twin);
    // A removal of a key that no session has is passed over.
    mapping.applyChanges({MacSyncChange::remove(QStringLiteral("none"))}, changed, ids, {});
    EXPECT_EQ(changed.attendanceSessions.size(), 1);
}

TEST(AttendanceDaysSyncMappingTest, DecodingOverASessionKeepsItsIDsGroupAndUngivenYardage)
{
    const AttendanceDaysSyncMapping mapping;
    // Both marks have a yardage, so the test can tell one kept from one replaced.
    AttendanceSessionEntry existing = session(0, AttendanceSession::am, {mark(A1, "P", 3000), mark(A2, "P", 2000)});
    existing.groupCode = QStringLiteral("Senior");
    existing.workoutID = QUuid::createUuid();
    AttendanceSessionEntry incoming = session(0, AttendanceSession::am);
    const QUuid newcomer = QUuid::createUuid();
    incoming.records = {mark(A1, "AE"), mark(A2, "P", 2500), mark(newcomer, "P")};
    WireJSON payload = payloadOf(incoming);
    // An empty value in place of the workout must not clear the one stored.
    payload.ifObject()->insert_or_assign(QStringLiteral("workoutID"), WireJSON());
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    const auto decoded = mapping.decodeItem(payload, QString(), existing, context);
    ASSERT_TRUE(decoded);
    // The stored session's own ID wins over the one in the payload, so whatever refers to it
    // locally still finds it.
    EXPECT_EQ(decoded->id, existing.id);
    EXPECT_EQ(decoded->groupCode, existing.groupCode);
    EXPECT_EQ(decoded->workoutID, existing.workoutID);
    ASSERT_EQ(decoded->records.size(), 3u);
    // Marks are matched by athlete: A1 keeps the stored mark's ID while its code changes from P to
    // AE.
    EXPECT_EQ(decoded->records[0].id, existing.records[0].id);
    EXPECT_EQ(decoded->records[0].codeToken, QStringLiteral("AE"));
    // A1's incoming mark gives no yardage, so the stored 3000 stays; A2's gives 2500, which
    // replaces 2000.
    EXPECT_EQ(decoded->records[0].yardage, 3000);
    EXPECT_EQ(decoded->records[1].yardage, 2500);
    // The newcomer has no stored mark to match, so the ID from the payload stands.
    EXPECT_EQ(decoded->records[2].id, incoming.records[2].id);
    // Without an existing session the payload stands as it is.
    EXPECT_EQ(mapping.decodeItem(payloadOf(incoming), QString(), std::nullopt, context), incoming);
}

TEST(AttendanceDaysSyncMappingTest, TheComparisonFormIgnoresIDsTimesAndMarkOrder)
{
    const AttendanceDaysSyncMapping mapping;
    const AttendanceSessionEntry a = session(0, AttendanceSession::am, {mark(A1, "P"), mark(A2, "AE")});
    AttendanceSessionEntry b = a;
    b.id = QUuid::createUuid();
    b.updatedAt = utc(99'999);
    b.createdAt = utc(5);
    // The same marks the other way round: their order must not make two sessions differ.
    b.records = {mark(A2, "AE"), mark(A1, "P")};
    EXPECT_EQ(mapping.comparable(payloadOf(a)), mapping.comparable(payloadOf(b)));
    // A note is content, unlike IDs, times and order, so one changed note is enough to make a
    // difference.
    b.records[0].note = QStringLiteral("late");
    EXPECT_NE(mapping.comparable(payloadOf(a)), mapping.comparable(payloadOf(b)));
    // A payload that is no object comes back untouched, its elements not even sorted. An object
    // loses its ID and gains an empty list of marks if it has none, so that a missing list and an
    // empty one compare equal.
    EXPECT_EQ(mapping.comparable(WireJSON::read("[2,1]")), WireJSON::read("[2,1]"));
    EXPECT_EQ(mapping.comparable(WireJSON::read(R"({"id":"x"})")), WireJSON::read(R"({"records":[]})"));
}

TEST(AttendanceDaysSyncMappingTest, MarksMergeAthleteByAthlete)
{
    const AttendanceDaysSyncMapping mapping;
    // The flags at the end say whose mark was lost to a conflict. They stay false when a side is
    // overruled without one, as when it had not changed since the base.
    struct Case {
        const char* title;
        std::optional<std::vector<AttendanceMark>> base;
        std::vector<AttendanceMark> local;
        std::vector<AttendanceMark> remote;
        bool localNewer;
        std::vector<std::pair<QUuid, const char*>> merged;
        bool droppedLocal;
        bool droppedRemote;
    };
    // Without a base nobody can tell which side changed. P against AE gives AE though the local
    // side is newer, and no loss is told; AU against AE are both absences, so the newer side wins
    // and the other is told as dropped. With a base, the side that differs from it wins, and only
    // when both differ does the newer one decide.
    const std::vector<Case> cases = {
        {"no base: an absence beats present whatever is newer", std::nullopt, {mark(A1, "P")}, {mark(A1, "AE")}, true,
         {{A1, "AE"}}, false, false},
        {"no base: two absences, the newer local side wins", std::nullopt, {mark(A1, "AU")}, {mark(A1, "AE")}, true,
         {{A1, "AU"}}, false, true},
        {"no base: two absences, the newer remote side wins", std::nullopt, {mark(A1, "AU")}, {mark(A1, "AE")}, false,
         {{A1, "AE"}}, true, false},
        {"no base: a mark on one side only is kept", std::nullopt, {mark(A1, "P")}, {mark(A2, "TP")}, false,
         {{A1, "P"}, {A2, "TP"}}, false, false},
        {"base: only the remote side changed", std::vector{mark(A1, "P"), mark(A2, "P")},
         {mark(A1, "P"), mark(A2, "P")}, {mark(A1, "MED"), mark(A2, "P")}, true, {{A1, "MED"}, {A2, "P"}}, false,
         false},
        {"base: a local removal the remote side left alone stays removed", std::vector{mark(A1, "P"), mark(A2, "P")},
         {mark(A1, "P")}, {mark(A1, "P"), mark(A2, "P")}, false, {{A1, "P"}}, false, false},
        {"base: both changed, remote newer", std::vector{mark(A1, "P")}, {mark(A1, "AU")}, {mark(A1, "AE")}, false,
         {{A1, "AE"}}, true, false},
        {"yardage alone is no difference", std::nullopt, {mark(A1, "P", 4000)}, {mark(A1, "P", 3000)}, false,
         {{A1, "P"}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Held in a variable of its own, because the merge takes a pointer to it; a null pointer
        // means there is no base.
        const auto base = c.base ? std::optional(payloadOf(session(0, AttendanceSession::am, *c.base))) : std::nullopt;
        const auto result = mapping.customMerge(base ? &*base : nullptr, payloadOf(session(0, AttendanceSession::am, c.local)),
                                                payloadOf(session(0, AttendanceSession::am, c.remote)), c.localNewer);
        ASSERT_TRUE(result);
        const auto merged = decodePayloadRecord<AttendanceSessionEntry>(result->merged);
        ASSERT_TRUE(merged);
        ASSERT_EQ(merged->records.size(), c.merged.size());
        // Compared by position, so the order of the merged marks is checked as well.
        for (size_t i = 0; i < c.merged.size(); ++i) {
            EXPECT_EQ(merged->records[i].athleteID, c.merged[i].first);
            EXPECT_EQ(merged->records[i].codeToken, QString::fromUtf8(c.merged[i].second));
        }
        EXPECT_EQ(result->droppedLocal, c.droppedLocal);
        EXPECT_EQ(result->droppedRemote, c.droppedRemote);
    }
    // The yardage kept is the local mark's.
    const auto kept = mapping.customMerge(nullptr, payloadOf(session(0, AttendanceSession::am, {mark(A1, "P", 4000)})),
                                          payloadOf(session(0, AttendanceSession::am, {mark(A1, "P", 3000)})), false);
    // 4000 is kept although the remote side is the newer one here.
    EXPECT_EQ(decodePayloadRecord<AttendanceSessionEntry>(kept->merged)->records[0].yardage, 4000);
    // An object that cannot be read as a session gives no merge at all.
    EXPECT_FALSE(mapping.customMerge(nullptr, WireJSON::read("{}"), payloadOf(session(0, AttendanceSession::am)), true));
}

TEST(AttendanceDaysSyncMappingTest, TitlesAndTimesOfAMergedSession)
{
    const AttendanceDaysSyncMapping mapping;
    AttendanceSessionEntry local = session(0, AttendanceSession::am);
    AttendanceSessionEntry remote = local;
    remote.title = QStringLiteral("Remote title");
    // Earlier than the local 1000, so the merged session must take it: the earlier creation time
    // wins.
    remote.createdAt = utc(10);
    remote.updatedAt = utc(2000);
    const auto merged = mapping.customMerge(nullptr, payloadOf(local), payloadOf(remote), true);
    const auto mergedSession = decodePayloadRecord<AttendanceSessionEntry>(merged->merged);
    // Without a base the newer side's title stands, here the local one. The remote title is lost,
    // yet this does not count as something dropped.
    EXPECT_EQ(mergedSession->title, QStringLiteral("Practice"));
    EXPECT_EQ(mergedSession->createdAt, utc(10));
    EXPECT_EQ(mergedSession->updatedAt, utc(2000));
    EXPECT_FALSE(merged->droppedLocal || merged->droppedRemote);
    // The base equals the local side, so only the remote title has changed. It is taken even
    // though the local side is newer.
    const WireJSON base = payloadOf(local);
    const auto withBase = mapping.customMerge(&base, payloadOf(local), payloadOf(remote), true);
    EXPECT_EQ(decodePayloadRecord<AttendanceSessionEntry>(withBase->merged)->title, QStringLiteral("Remote title"));

    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    const QDateTime day = utc(1'700'000'000);
    EXPECT_EQ(mapping.title(payloadOf(session(1'700'000'000, AttendanceSession::pm)), context),
              QStringLiteral("Sharks attendance, ") + syncItemDateTitle(day) + QStringLiteral(" PM"));
    // A blank team name is left out and the title starts with a capital. A date that cannot be
    // read leaves its place empty, hence the two spaces before the slot.
    EXPECT_EQ(mapping.title(WireJSON::read(R"({"session":"AM","date":"soon","teamNameSnapshot":" "})"), context),
              QStringLiteral("Attendance,  AM"));
}

TEST(AttendanceDaysSyncMappingTest, ANewSessionWhoseIDIsTakenIsAppendedUnderAFreshID)
{
    const AttendanceDaysSyncMapping mapping;
    TeamDatabase db;
    const AttendanceSessionEntry stored = session(0, AttendanceSession::am);
    db.attendanceSessions = {stored};
    AttendanceSessionEntry incoming = session(0, AttendanceSession::pm, {mark(A1, "P")});
    // The ID is that of the stored session, but the slot is PM and not AM, so the key differs and
    // this is a new session, not an update.
    incoming.id = stored.id;
    SyncIDMap ids;
    // The second change cannot be read as a session and is skipped without holding up the first,
    // so two sessions remain and not three.
    mapping.applyChanges({MacSyncChange::upsert(*mapping.key(payloadOf(incoming)), payloadOf(incoming)),
                          MacSyncChange::upsert(QStringLiteral("k"), WireJSON::read(R"({"id":1})"))},
                         db, ids, {});
    ASSERT_EQ(db.attendanceSessions.size(), 2);
    EXPECT_NE(db.attendanceSessions.at(1).id, stored.id);
    EXPECT_EQ(db.attendanceSessions.at(1).session, AttendanceSession::pm);
    // The fresh ID is not recorded as a link: sessions are found by their key, and the map stays
    // empty.
    EXPECT_EQ(ids, SyncIDMap());
}

} // namespace attendance_days_sync_mapping_test
} // namespace qvl
