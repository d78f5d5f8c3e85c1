/*
 * Checks how the rows of record sets travel as separate sync payloads and return to the right set.
 * A payload carries its row together with the set's label, course, category and pool, so
 * applyChanges can find or make the set on arrival. The tests start from one club with a relay and
 * a diving row in a single set, encode those rows, alter members and decode or apply the result.
 * They also cover the values filled in on reading, the adoption of an equal row that is not yet
 * linked, and the titles.
 */
#include "sync/mappings/records_sync_mapping.h"

#include "formats/sibling/hrn_interop.h"
#include "model/dates.h"

#include "common/qstring_printer.h"
#include "common/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qvl {
namespace records_sync_mapping_test {

// TEAM is the local side and RTEAM the remote side of the one link used here. R9 belongs to no row
// of the club, so a payload under it arrives as a record not yet known.
const QUuid TEAM = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000C1"));
const QUuid RTEAM = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000D1"));
const QUuid POOL = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000F1"));
const QUuid RELAY = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
const QUuid DIVE = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000002"));
const QUuid R9 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000009"));

// The time is in seconds: 118.42 is 1:58.42 in the payloads. The holder is left empty because the
// swimmers are in relayNames.
RecordRow relayRow()
{
    RecordRow r;
    r.id = RELAY;
    r.gender = Gender::female;
    r.stroke = Stroke::im;
    r.distance = 200;
    r.isRelay = true;
    r.time = 118.42;
    r.relayNames = QStringLiteral("Ames, Baker, Cole, Diaz");
    // Spaces and lower case are deliberate. The text must still be matched to the team whose code
    // is SHRK.
    r.team = QStringLiteral(" shrk ");
    r.lowAge = 13;
    r.highAge = 14;
    // Noon in local time is what the day in a payload must read back as. Another hour, or UTC,
    // would make the round trip's date comparison fail wherever the two differ.
    r.date = QDateTime(QDate(2025, 7, 4), QTime(12, 0), Qt::LocalTime);
    r.meetName = QStringLiteral("Summer Champs");
    return r;
}

// For diving, distance holds the board, here 3, and time holds the score. The payload does not
// carry the board, so a reader without the existing row cannot restore it. The team text matches
// no team in the club.
RecordRow divingRow()
{
    RecordRow r;
    r.id = DIVE;
    r.gender = Gender::male;
    r.stroke = Stroke::diving;
    r.distance = 3;
    r.time = 312.46;
    r.holder = QStringLiteral("Evans");
    r.highAge = 99;
    r.team = QStringLiteral("NOPE");
    return r;
}

TeamDatabase club()
{
    TeamDatabase db;
    Team team;
    team.id = TEAM;
    team.code = QStringLiteral("SHRK");
    db.teams = {team};
    Facility pool;
    pool.id = POOL;
    pool.name = QStringLiteral("Aquatic Center");
    db.facilities = {pool};
    RecordSet set;
    set.name = QStringLiteral("Pool");
    set.course = Course::scy;
    // The description joins the category's wording and the pool's name with the shared separator.
    // The tests read this set back as category "pool" at "Aquatic Center", so both parts must keep
    // their form.
    set.description = QStringLiteral("Pool Records") + HRNInterop::recordCategorySeparator() + QStringLiteral("Aquatic Center");
    set.rows = {relayRow(), divingRow()};
    db.recordSets = {set};
    return db;
}

SyncIDMap links()
{
    SyncIDMap ids;
    ids.teams.link(RTEAM, TEAM);
    return ids;
}

// An unreadable file gives an empty string, so the comparison with the written payload fails
// instead of passing unnoticed.
QString golden(const QString& name)
{
    QFile f(test::fixturePath(QStringLiteral("sync/records/pool_set/") + name + QStringLiteral(".json")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().trimmed()) : QString();
}

// Encodes the row as the database holds it at the time of the call, with a context made for that
// purpose. A key without a row gives a null value, which is not an object, so callers that change
// members must name an existing row.
WireJSON payloadOf(const TeamDatabase& db, const SyncIDMap& ids, const QUuid& key)
{
    const RecordsSyncMapping mapping;
    SyncContext context(db, ids, {}, std::nullopt);
    const auto item = mapping.item(uuidText(key), context);
    return item ? mapping.encode(*item, uuidText(key), nullptr, false, context) : WireJSON();
}

TEST(RecordsSyncMappingTest, RowsTravelWithTheirSetsLabelCourseCategoryAndPool)
{
    const TeamDatabase db = club();
    const SyncIDMap ids = links();
    const RecordsSyncMapping mapping;
    SyncContext context(db, ids, {}, std::nullopt);
    // The keys follow the order of the rows in the set, and the comparison depends on that order.
    EXPECT_EQ(mapping.localKeys(context), (QStringList{uuidText(RELAY), uuidText(DIVE)}));
    EXPECT_EQ(QString::fromUtf8(payloadOf(db, ids, RELAY).write()), golden(QStringLiteral("relay")));
    EXPECT_EQ(QString::fromUtf8(payloadOf(db, ids, DIVE).write()), golden(QStringLiteral("diving")));
    SyncContext empty(TeamDatabase(), {}, {}, std::nullopt);
    EXPECT_TRUE(mapping.localKeys(empty).isEmpty());

    // Read back: the relay's holder stays empty and its team text becomes
    // the team's code; the diving row keeps its board and the team text that
    // names no team; an open upper age reads as 109.
    for (const QUuid& id : {RELAY, DIVE}) {
        // The item is also passed as the existing record. That is what lets the diving row keep
        // its board of 3 and its NOPE text, which would otherwise be lost.
        const auto item = mapping.item(uuidText(id), context);
        const auto back = mapping.decodeItem(payloadOf(db, ids, id), uuidText(id), item, context);
        ASSERT_TRUE(back);
        // The expected row starts from the stored one and changes just the two values that do not
        // return as they were: " shrk " comes back as SHRK, and an upper age of 99 comes back as
        // 109.
        RecordRow expected = item->row;
        expected.team = id == RELAY ? QStringLiteral("SHRK") : QStringLiteral("NOPE");
        expected.highAge = id == RELAY ? 14 : 109;
        EXPECT_EQ(back->row.team, expected.team);
        EXPECT_EQ(back->row.highAge, expected.highAge);
        EXPECT_EQ(back->row.date, expected.date);
        EXPECT_EQ(back->row.holder, expected.holder);
        EXPECT_EQ(back->row.distance, expected.distance);
        // The checks before this one name the field that differs; comparing the whole row then
        // covers the fields they leave out.
        EXPECT_EQ(back->row, expected);
        EXPECT_EQ(back->label, QStringLiteral("Pool"));
        EXPECT_EQ(back->category, QStringLiteral("pool"));
        EXPECT_EQ(back->facilityName, QStringLiteral("Aquatic Center"));
    }
}

// The payloads derive from the diving row, usually with one member changed, and are decoded with
// or without that row as the existing record. The cases show which values are normalised, which
// are cleared and which fall back to a default.
TEST(RecordsSyncMappingTest, ReadingFillsWhatThePayloadLeavesOut)
{
    const TeamDatabase db = club();
    const SyncIDMap ids = links();
    const RecordsSyncMapping mapping;
    SyncContext context(db, ids, {}, std::nullopt);
    const auto existing = mapping.item(uuidText(DIVE), context);
    // A new payload is built on each call, so changes for one case do not reach another. Captures
    // are by reference, and the cases are built while db and ids are still alive.
    const auto withMember = [&](const char* member, std::optional<WireJSON> value) {
        WireJSON p = payloadOf(db, ids, DIVE);
        if (value)
            p.ifObject()->insert_or_assign(QString::fromUtf8(member), *value);
        else
            p.ifObject()->erase(QString::fromUtf8(member));
        return p;
    };
    // Each case brings its own check because the cases look at different fields of the decoded
    // item.
    struct Case {
        const char* title;
        WireJSON payload;
        bool withExisting;
        std::function<void(const RecordSyncItem&)> check;
    };
    const std::vector<Case> cases = {
        {"an unknown team clears the team text", withMember("assignedTeamID", WireJSON(uuidText(QUuid::createUuid()))), true,
         [](const RecordSyncItem& i) { EXPECT_EQ(i.row.team, QString()); }},
        {"a linked team gives its code", withMember("assignedTeamID", WireJSON(uuidText(RTEAM))), true,
         [](const RecordSyncItem& i) { EXPECT_EQ(i.row.team, QStringLiteral("SHRK")); }},
        {"no maximum age is 109, a minimum below 0 is 0", withMember("minAge", WireJSON(-3)), true,
         [](const RecordSyncItem& i) {
             // The stored upper age is 99, so 109 shows that a missing maximum is not filled from
             // the existing row. The minimum of -3 is raised to 0. The next case sends 0 as the
             // maximum, which is a real limit and must not be mistaken for none.
             EXPECT_EQ(i.row.highAge, 109);
             EXPECT_EQ(i.row.lowAge, 0);
         }},
        {"a maximum age of 0 is kept", withMember("maxAge", WireJSON(0)), true,
         [](const RecordSyncItem& i) { EXPECT_EQ(i.row.highAge, 0); }},
        {"a new diving row has distance 0", payloadOf(db, ids, DIVE), false,
         [](const RecordSyncItem& i) {
             // Without the existing row there is no board to keep, so the distance is 0, while the
             // score of 312.46 still comes from the payload.
             EXPECT_EQ(i.row.distance, 0);
             EXPECT_EQ(i.row.time, 312.46);
         }},
        {"a slashed two-digit year reads as this century", withMember("setDate", WireJSON(QStringLiteral("7/4/25"))), true,
         [](const RecordSyncItem& i) { EXPECT_EQ(isoDayString(i.row.date), QStringLiteral("2025-07-04")); }},
        {"a day the wire form cannot carry back is no date", withMember("setDate", WireJSON(QStringLiteral("7/4/0625"))),
         true, [](const RecordSyncItem& i) { EXPECT_FALSE(i.row.date); }},
        {"a blank label lands in Records", withMember("setLabel", WireJSON(QStringLiteral("  \t"))), false,
         [](const RecordSyncItem& i) { EXPECT_EQ(i.label, QStringLiteral("Records")); }},
        {"a record type of relay makes a relay", withMember("recordType", WireJSON(QStringLiteral("RELAY team"))), true,
         [](const RecordSyncItem& i) { EXPECT_TRUE(i.row.isRelay); }},
        {"without a set the payload's category and pool count",
         [&] {
             // The club has no set labelled Meet, so there is no set to take the category from.
             // The payload's own "MEET" is used, brought to lower case, and so is its pool.
             WireJSON p = withMember("setLabel", WireJSON(QStringLiteral("Meet")));
             p.ifObject()->insert_or_assign(QStringLiteral("category"), WireJSON(QStringLiteral("MEET")));
             return p;
         }(),
         false,
         [](const RecordSyncItem& i) {
             EXPECT_EQ(i.category, QStringLiteral("meet"));
             EXPECT_EQ(i.facilityName, QStringLiteral("Aquatic Center"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The existing row is passed for the cases about keeping or overriding it, and left out
        // where the item should rest on the payload alone.
        const auto item = mapping.decodeItem(c.payload, uuidText(DIVE), c.withExisting ? existing : std::nullopt, context);
        ASSERT_TRUE(item);
        c.check(*item);
    }
    // An event name of a stroke without a distance refuses the payload, even though the existing
    // row has a distance.
    EXPECT_FALSE(mapping.decodeItem(withMember("eventName", WireJSON(QStringLiteral("Freestyle"))), uuidText(DIVE),
                                    existing, context));
    EXPECT_FALSE(mapping.decodeItem(WireJSON::read("[]"), uuidText(DIVE), existing, context));
    EXPECT_FALSE(mapping.decodeItem(payloadOf(db, ids, DIVE), QStringLiteral("x"), existing, context));
}

// One database passes through three stages, each building on the one before: a row moves to a new
// set, a new row joins the old set, and then the rows are removed. The order of these stages
// matters for the counts expected along the way.
TEST(RecordsSyncMappingTest, UpsertsFindOrMakeTheSetAndMoveRows)
{
    const RecordsSyncMapping mapping;
    TeamDatabase db = club();
    SyncIDMap ids = links();
    // The same label for long course makes a set named with the course code.
    WireJSON lcm = payloadOf(db, ids, RELAY);
    // A set is matched by label and course together. The label stays Pool, but the existing set is
    // for scy, so LCM cannot go into it.
    lcm.ifObject()->insert_or_assign(QStringLiteral("course"), WireJSON(QStringLiteral("LCM")));
    lcm.ifObject()->insert_or_assign(QStringLiteral("category"), WireJSON(QStringLiteral("ncaa")));
    mapping.applyChanges({MacSyncChange::upsert(uuidText(RELAY), lcm)}, db, ids, {});
    ASSERT_EQ(db.recordSets.size(), 2);
    // The row left its first set instead of being copied, so only the diving row remains there.
    EXPECT_EQ(db.recordSets.at(0).rows.size(), 1u) << "the row moved";
    // The bare name Pool is taken by the scy set, so the course code is added to keep the two
    // names apart.
    EXPECT_EQ(db.recordSets.at(1).name, QStringLiteral("Pool LCM"));
    EXPECT_EQ(db.recordSets.at(1).course, Course::lcm);
    EXPECT_EQ(db.recordSets.at(1).description, QStringLiteral("NCAA Records — Aquatic Center"))
        << "the category and pool of the moved row's payload";
    ASSERT_EQ(db.recordSets.at(1).rows.size(), 1u);
    EXPECT_EQ(db.recordSets.at(1).rows[0].id, RELAY);
    {
        SyncContext context(db, ids, {}, std::nullopt);
        // The added course code is not part of the label. It is taken off again when the row is
        // sent, so the payload still says Pool and finds the same set next time.
        EXPECT_EQ(mapping.item(uuidText(RELAY), context)->label, QStringLiteral("Pool"));
    }
    // A new record for an existing set: added at its end, description kept.
    WireJSON fresh = payloadOf(db, ids, DIVE);
    fresh.ifObject()->insert_or_assign(QStringLiteral("id"), WireJSON(uuidText(R9)));
    fresh.ifObject()->insert_or_assign(QStringLiteral("category"), WireJSON(QStringLiteral("meet")));
    // The time must differ from the diving row's 312.46. That row is neither linked nor known
    // here, so an equal record would be adopted as its twin instead of being added.
    fresh.ifObject()->insert_or_assign(QStringLiteral("time"), WireJSON(QStringLiteral("400.00")));
    mapping.applyChanges({MacSyncChange::upsert(uuidText(R9), fresh)}, db, ids, {});
    ASSERT_EQ(db.recordSets.at(0).rows.size(), 2u);
    EXPECT_EQ(db.recordSets.at(0).rows[1].id, R9);
    // The payload said meet, but a set that already exists keeps its own description; category and
    // pool shape a set only when it is made.
    EXPECT_EQ(db.recordSets.at(0).description, club().recordSets.at(0).description);
    // Removing every row leaves the sets.
    mapping.applyChanges({MacSyncChange::remove(uuidText(DIVE)), MacSyncChange::remove(uuidText(R9)),
                          MacSyncChange::remove(uuidText(RELAY))},
                         db, ids, {});
    // Both sets remain although their rows are gone, so removing the last record does not delete
    // the set around it.
    ASSERT_EQ(db.recordSets.size(), 2);
    EXPECT_TRUE(db.recordSets.at(0).rows.empty());
    EXPECT_TRUE(db.recordSets.at(1).rows.empty());
}

// A row entered on both sides before syncing should become one record. An incoming record adopts
// an equal local row if that row has no link and its own key is not among the known ones;
// otherwise it is added as a third row.
TEST(RecordsSyncMappingTest, AnUnsyncedTwinRowIsAdoptedInsteadOfDuplicated)
{
    const RecordsSyncMapping mapping;
    struct Case {
        const char* title;
        const char* time;
        bool paired;
        bool known;
        bool adopted;
    };
    // Times are compared to the hundredth. 1:58.424 is 118.424 seconds, which rounds to the stored
    // 118.42 and matches, while 1:58.43 does not. The last two cases have an equal time but a row
    // that already belongs to another record.
    const Case cases[] = {
        {"the same record", "1:58.424", false, false, true},
        {"a time off by a hundredth", "1:58.43", false, false, false},
        {"a row already paired", "1:58.42", true, false, false},
        {"a row whose own key is known", "1:58.42", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db = club();
        SyncIDMap ids = links();
        // The payload is made from the relay row itself before any link is added, so apart from
        // its ID and time it agrees with the local row.
        WireJSON incoming = payloadOf(db, ids, RELAY);
        incoming.ifObject()->insert_or_assign(QStringLiteral("id"), WireJSON(uuidText(R9)));
        incoming.ifObject()->insert_or_assign(QStringLiteral("time"), WireJSON(QString::fromUtf8(c.time)));
        // The relay row is linked to some other remote record, which makes it unavailable for R9.
        if (c.paired)
            ids.records.link(QUuid::createUuid(), RELAY);
        std::set<QString> known;
        // A known key marks the row as one the sync has already dealt with under its own ID, so it
        // may not be taken over either.
        if (c.known)
            known.insert(uuidText(RELAY));
        mapping.applyChanges({MacSyncChange::upsert(uuidText(R9), incoming)}, db, ids, known);
        // Adoption keeps the club's two rows; a refusal adds the incoming one and gives three.
        EXPECT_EQ(db.recordSets.at(0).rows.size(), c.adopted ? 2u : 3u);
        // The adopted row keeps its local ID. The link from R9 to it is what later changes under
        // R9 will follow.
        EXPECT_EQ(ids.records.localID(R9) == RELAY, c.adopted);
    }
}

TEST(RecordsSyncMappingTest, Titles)
{
    const RecordsSyncMapping mapping;
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    // Without an event name the title is just "Record", even when a gender is given. Otherwise the
    // name is trimmed and the gender is read regardless of case, so "FEMALE" works, but the short
    // form "f" counts as Unknown, as does a missing gender.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"gender":"female"})", "Record"},
        {R"({"eventName":"  200 Medley Relay ","gender":"FEMALE"})", "200 Medley Relay (Women / Girls) record"},
        {R"({"eventName":"50 Freestyle","gender":"f"})", "50 Freestyle (Unknown) record"},
        {R"({"eventName":"Diving","gender":"Male"})", "Diving (Men / Boys) record"},
        {R"({"eventName":"Diving"})", "Diving (Unknown) record"},
    };
    for (const auto& [payload, title] : cases) {
        SCOPED_TRACE(payload);
        EXPECT_EQ(mapping.title(WireJSON::read(QByteArray(payload)), context), QString::fromUtf8(title));
    }
}

} // namespace records_sync_mapping_test
} // namespace qvl
