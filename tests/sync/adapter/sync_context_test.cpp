/*
 * Checks a sync context's answers against a second context over the same records, a plain scan or
 * numbers worked out by hand. Lookups are made one at a time, after a prepared pass, and with
 * positions or tables handed over from another context, and each way must give the same result.
 * Further tests cover the shadow bytes and memo values a context holds, the shared routines that
 * turn payloads into keys, canonical bytes and fingerprints, and a set-like filter for UUIDs.
 * Records made by default need distinct IDs of their own, since many expected positions depend on
 * that.
 */
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_context.h"
#include "sync/mappings/facilities_sync_mapping.h"
#include "sync/wire/payload_packing.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qvl {
namespace sync_context_test {

// Payloads as items: what is needed to check the shared routines alone.
struct PayloadMapping : MacSyncMappingBase {
    using Item = WireJSON;
    // Names the one list whose order counts; the canonical bytes test sets "legs" against "marks",
    // which is not named here.
    QSet<QString> preservedArrayKeys() const { return {QStringLiteral("legs")}; }
    WireKeySchema keySchema() const { return {}; }
    QStringList localKeys(SyncContext&) const { return {}; }
    std::optional<WireJSON> item(const QString&, SyncContext&) const { return std::nullopt; }
    // Hands the payload back untouched, so any difference after a round trip comes from the shared
    // routine. A payload with "unreadable" set to true stands for one that cannot be decoded;
    // without that key the flag falls back to false.
    std::optional<WireJSON> decodeItem(const WireJSON& payload, const QString&, const std::optional<WireJSON>&,
                                       SyncContext&) const
    {
        if (payload.boolForKey(u"unreadable").value_or(false))
            return std::nullopt;
        return payload;
    }
    WireJSON encode(const WireJSON& item, const QString&, const WireJSON*, bool, SyncContext&) const { return item; }
    void applyChanges(const std::vector<MacSyncChange>&, TeamDatabase&, SyncIDMap&, const std::set<QString>&) const {}
    QString title(const WireJSON&, SyncContext&) const { return {}; }
};
// Stops the build here, rather than deep inside a shared template, when the members above no
// longer satisfy the concept.
static_assert(MacSyncMapping<PayloadMapping>);

WireJSON json(const char* text)
{
    return WireJSON::read(QByteArray(text));
}

Athlete athlete(const QUuid& id, const QString& last, std::optional<QUuid> team = std::nullopt)
{
    Athlete a;
    a.id = id;
    a.lastName = last;
    a.teamID = team;
    return a;
}

// A1 and A2 serve as local athlete IDs, R1 as an ID known only through a link, and T1 as a team.
// Being fixed and distinct, they can be compared across assertions.
const QUuid A1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));
const QUuid A2 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A2"));
const QUuid R1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B1"));
const QUuid T1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000C1"));

TEST(SyncContextTest, LookupsAnswerThroughTheFirstRecordOfAnIDAndNothingForMissingOnes)
{
    TeamDatabase db;
    // Two athletes share A1 and differ only in last name, so the name tells which record a lookup
    // chose. The third has no team, which matters for the grouping by team below.
    db.athletes.append(athlete(A1, QStringLiteral("First"), T1));
    db.athletes.append(athlete(A1, QStringLiteral("Second"), T1));
    db.athletes.append(athlete(A2, QStringLiteral("Linked")));
    Team team;
    team.id = T1;
    db.teams.append(team);
    Meet meet;
    db.meets.append(meet);
    SyncIDMap ids;
    // The link leads from the phone ID R1 to the local A2, so asking for R1 has to reach the
    // athlete "Linked" although no record carries R1.
    ids.athletes.link(R1, A2);
    SyncContext context(db, ids, {}, std::nullopt);

    EXPECT_EQ(context.athlete(std::nullopt), nullptr);
    EXPECT_EQ(context.team(std::nullopt), nullptr);
    EXPECT_EQ(context.meet(std::nullopt), nullptr);
    EXPECT_EQ(context.team(QUuid::createUuid()), nullptr);
    EXPECT_EQ(context.meet(QUuid::createUuid()), nullptr);
    EXPECT_EQ(context.athlete(QUuid::createUuid()), nullptr);

    // A phone ID without a link is taken as the local ID.
    ASSERT_NE(context.athlete(A1), nullptr);
    EXPECT_EQ(context.athlete(A1)->lastName, QStringLiteral("First"));
    ASSERT_NE(context.athlete(R1), nullptr);
    EXPECT_EQ(context.athlete(R1)->lastName, QStringLiteral("Linked"));
    // The local ID of a linked athlete is no phone ID.
    EXPECT_EQ(context.athlete(A2)->lastName, QStringLiteral("Linked"));
    EXPECT_EQ(context.athleteIndex().value(A1), 0);
    EXPECT_EQ(context.team(T1)->id, T1);
    EXPECT_EQ(context.meet(meet.id)->id, meet.id);
    // Grouping keeps repeated IDs: both A1 records count for T1, while a lookup by ID stops at the
    // first.
    ASSERT_EQ(context.athletesByTeam().value(T1).size(), 2u);
    // An athlete without a team is left out of the groups rather than filed under the null UUID.
    EXPECT_FALSE(context.athletesByTeam().contains(QUuid()));
    // The third element repeats A2 and does not overwrite its position, so A2 stays at 0 and A1 is
    // at 1.
    EXPECT_EQ(positionsByUUID({A2, A1, A2}), (QHash<QUuid, qsizetype>{{A2, 0}, {A1, 1}}));
}

TEST(SyncContextTest, EntriesResultsAndRecordRowsAreGroupedInDatabaseOrder)
{
    TeamDatabase db;
    const QUuid m1 = QUuid::createUuid();
    const QUuid m2 = QUuid::createUuid();
    // The order m1, m2, m2, m1 puts m1 at positions 0 and 3 and m2 at 1 and 2. The groups are
    // therefore interleaved, and the second entry of m1 must be record 3.
    for (const QUuid& meet : {m1, m2, m2, m1}) {
        MeetEntry e;
        e.meetID = meet;
        db.entries.append(e);
        SwimResult r;
        r.meetID = meet;
        db.results.append(r);
    }
    RecordSet set;
    RecordRow row;
    // The same row stands at positions 0 and 2 of the set, so its ID is repeated within one list.
    set.rows = {row, RecordRow(), row};
    // An empty set comes first, which makes the set's index differ from the row's: the expected
    // pair (1, 0) is set 1, row 0, the earlier of the two equal rows.
    db.recordSets = {RecordSet(), set};
    SyncContext context(db, {}, {}, std::nullopt);
    ASSERT_EQ(context.entriesByMeet().value(m1).size(), 2u);
    EXPECT_EQ(context.entriesByMeet().value(m2).size(), 2u);
    // The groups point at the context's own records, not at copies.
    EXPECT_EQ(context.entriesByMeet().value(m1)[1], &context.db.entries.at(3));
    EXPECT_EQ(context.resultsByMeet().value(m2).front(), &context.db.results.at(1));
    EXPECT_EQ(context.resultIndex().value(db.results.at(2).id), 2);
    EXPECT_EQ(context.recordRows().value(row.id), (std::pair<qsizetype, qsizetype>(1, 0)));
}

// A pass asking about a few records reads the lists rather than building
// their tables; past a few questions it builds them. Either way the answers
// are the tables': the first of a repeated ID, the groups in list order.
TEST(SyncContextTest, FewQuestionsAnswerAsTheTablesDo)
{
    TeamDatabase db;
    std::vector<QUuid> meets;
    for (int m = 0; m < 12; ++m)
        meets.push_back(QUuid::createUuid());
    for (int i = 0; i < 40; ++i) {
        MeetEntry e;
        // Forty entries over twelve meets give meets 0 to 3 four entries each (meet 0 has 0, 12,
        // 24 and 36) and the others three.
        e.meetID = meets[size_t(i % 12)];
        db.entries.append(e);
        SwimResult r;
        r.meetID = e.meetID;
        db.results.append(r);
    }
    // The twin has the ID of result 5 but another meet, and lands at position 40. Looking up that
    // ID must still give 5.
    SwimResult twin = db.results.at(5);
    twin.meetID = meets[3];
    db.results.append(twin);

    SyncContext fresh(db, {}, {}, std::nullopt);
    SyncContext tables(db, {}, {}, std::nullopt);
    std::vector<QUuid> asked;
    // Even positions 0 to 40 are asked, which takes in the twin at 40; result 5 itself, an unknown
    // ID and the null one follow, making 24 questions.
    for (qsizetype i = 0; i < db.results.size(); i += 2)
        asked.push_back(db.results.at(i).id);
    asked.push_back(db.results.at(5).id);
    asked.push_back(QUuid::createUuid());
    asked.push_back(QUuid());
    // Results found beforehand in one pass, half of those asked (the twin,
    // a missing ID and the null one among them): the others are still
    // answered the usual way.
    SyncContext found(db, {}, {}, std::nullopt);
    QSet<QUuid> foundFirst;
    for (size_t k = 0; k < asked.size(); k += 2)
        foundFirst.insert(asked[k]);
    foundFirst.insert(db.results.at(5).id);
    // This ID is in no list and is never asked about; preparing it must not disturb the other
    // answers.
    foundFirst.insert(QUuid::createUuid());
    foundFirst.insert(QUuid());
    found.findResults(foundFirst);
    for (const QUuid& id : asked) {
        // The full table is the yardstick: a position must be present exactly when the table has
        // the ID, and then be the same number.
        const auto row = tables.resultIndex().constFind(id);
        for (SyncContext* context : {&fresh, &found}) {
            const auto position = context->resultPosition(id);
            ASSERT_EQ(position.has_value(), row != tables.resultIndex().cend()) << id.toString().toStdString();
            if (position)
                EXPECT_EQ(*position, *row);
        }
    }
    EXPECT_EQ(fresh.resultPosition(db.results.at(5).id), 5);
    EXPECT_EQ(found.resultPosition(db.results.at(5).id), 5);

    std::vector<QUuid> meetsAsked = meets;
    meetsAsked.push_back(QUuid::createUuid());
    meetsAsked.push_back(meets[0]); // again, once from the list and once from the table
    for (const QUuid& meet : meetsAsked) {
        // The expected group comes from a plain scan. It takes its addresses from fresh.db because
        // the vectors are compared pointer by pointer, and a context's groups point into its own
        // records.
        std::vector<const MeetEntry*> expected;
        for (qsizetype k = 0; k < fresh.db.entries.size(); ++k)
            if (fresh.db.entries.at(k).meetID == meet)
                expected.push_back(&fresh.db.entries.at(k));
        EXPECT_EQ(fresh.entriesOfMeet(meet), expected);
        EXPECT_EQ(tables.entriesByMeet().value(meet).size(), expected.size());
    }
}

// A context made anew over the same results (for another identifier map)
// takes over where the first one found each result, and finds the rest in
// its own pass; one over other results takes nothing.
TEST(SyncContextTest, ResultPositionsTakenOverAnswerAsTheTablesDo)
{
    TeamDatabase db;
    for (int i = 0; i < 30; ++i)
        db.results.append(SwimResult());
    // The twin repeats the ID of result 4 at position 30, so every context over this list must
    // answer 4 for it.
    SwimResult twin = db.results.at(4);
    twin.meetID = QUuid::createUuid();
    db.results.append(twin);
    const QUuid missing = QUuid::createUuid();
    SyncIDMap linked;
    // The new context gets an identifier map unlike that of the earlier ones, which must not stop
    // positions over the same results from being taken over.
    linked.swims.link(QUuid::createUuid(), db.results.at(7).id);

    // The two sets overlap in result 1, and the twin's ID is in both, since results 4 and 30 share
    // it. Result 12, added to the questions further down, is in neither and has to be found
    // without preparation.
    QSet<QUuid> first{db.results.at(1).id, db.results.at(4).id, missing};
    QSet<QUuid> second{db.results.at(1).id, db.results.at(9).id, db.results.at(30).id, QUuid()};
    std::vector<QUuid> asked(first.begin(), first.end());
    asked.insert(asked.end(), second.begin(), second.end());
    asked.push_back(db.results.at(12).id);

    SyncContext tables(db, {}, {}, std::nullopt);
    SyncContext looked(db, {}, {}, std::nullopt);
    // The two sources differ in what they can hand over: this one has looked for three IDs only,
    // while the next has built its whole index.
    looked.findResults(first);
    SyncContext indexed(db, {}, {}, std::nullopt);
    (void)indexed.resultIndex();
    for (SyncContext* before : {&looked, &indexed}) {
        SyncContext remade(db, linked, {}, std::nullopt);
        // Taking over comes before the context's own pass, so that findResults starts with the
        // positions already known.
        remade.takeResultPositionsOf(*before);
        remade.findResults(second);
        for (const QUuid& id : asked) {
            const auto row = tables.resultIndex().constFind(id);
            const auto position = remade.resultPosition(id);
            ASSERT_EQ(position.has_value(), row != tables.resultIndex().cend()) << id.toString().toStdString();
            if (position)
                EXPECT_EQ(*position, *row) << id.toString().toStdString();
        }
        EXPECT_EQ(remade.resultPosition(twin.id), 4);
    }

    // The same IDs in another order: where the first context found them
    // says nothing about this list.
    TeamDatabase reversed;
    // Reversing 31 results moves position p to 30 - p. Result 1 goes to 29; the twin goes to 0 and
    // result 4 to 26, so the first holder of their shared ID is now at 0.
    for (qsizetype i = db.results.size() - 1; i >= 0; --i)
        reversed.results.append(db.results.at(i));
    for (SyncContext* before : {&looked, &indexed}) {
        SyncContext other(reversed, {}, {}, std::nullopt);
        other.takeResultPositionsOf(*before);
        other.findResults(second);
        EXPECT_EQ(other.resultPosition(db.results.at(1).id), 29);
        EXPECT_EQ(other.resultPosition(twin.id), 0);
        EXPECT_EQ(other.resultPosition(missing), std::nullopt);
    }
}

// The contexts a split pass makes for its threads take the tables built
// once before the split: they must answer as tables of their own would, and
// never answer for other lists.
TEST(SyncContextTest, TablesTakenOverAnswerAsTheirOwnWould)
{
    TeamDatabase db;
    for (int i = 0; i < 5; ++i) {
        db.teams.append(Team());
        db.athletes.append(Athlete());
        db.meets.append(Meet());
    }
    for (int i = 0; i < 40; ++i) {
        MeetEntry entry;
        // Only the first three meets get entries, 14, 13 and 13 of them; meets 3 and 4 stay empty,
        // so empty groups are compared too.
        entry.meetID = db.meets.at(i % 3).id;
        db.entries.append(entry);
    }
    // Groups are compared by entry ID, as pointers from different contexts need not be equal.
    const auto entryIDs = [](const std::vector<const MeetEntry*>& group) {
        std::vector<QUuid> ids;
        for (const MeetEntry* entry : group)
            ids.push_back(entry->id);
        return ids;
    };
    // The second loop uses the athletes' positions for the teams as well, so the database passed
    // in needs at least as many teams as athletes; here there are five of each.
    const auto sameAnswers = [&](SyncContext& asked, SyncContext& own, const TeamDatabase& of) {
        for (qsizetype i = 0; i < of.meets.size(); ++i) {
            const QUuid meet = of.meets.at(i).id;
            EXPECT_EQ(entryIDs(asked.entriesOfMeet(meet)), entryIDs(own.entriesOfMeet(meet))) << i;
            ASSERT_NE(asked.meet(meet), nullptr);
            EXPECT_EQ(asked.meet(meet)->id, own.meet(meet)->id);
        }
        for (qsizetype i = 0; i < of.athletes.size(); ++i) {
            ASSERT_NE(asked.athlete(of.athletes.at(i).id), nullptr);
            EXPECT_EQ(asked.athlete(of.athletes.at(i).id)->id, of.athletes.at(i).id);
            ASSERT_NE(asked.team(of.teams.at(i).id), nullptr);
            EXPECT_EQ(asked.team(of.teams.at(i).id)->id, of.teams.at(i).id);
        }
        EXPECT_TRUE(asked.entriesOfMeet(QUuid::createUuid()).empty());
        EXPECT_EQ(asked.meet(QUuid::createUuid()), nullptr);
    };

    SyncContext built(db, {}, {}, std::nullopt);
    // The tables have to be built before any other context shares them, and before the threads
    // below start reading.
    built.buildTablesToShare();
    SyncContext taker(db, {}, {}, std::nullopt);
    taker.shareTablesOf(built);
    SyncContext alone(db, {}, {}, std::nullopt);
    sameAnswers(taker, alone, db);

    // Other lists: an entry more for the first meet, and a meet more.
    TeamDatabase grown = db;
    MeetEntry added;
    added.meetID = db.meets.at(0).id;
    grown.entries.append(added);
    grown.meets.append(Meet());
    SyncContext other(grown, {}, {}, std::nullopt);
    other.shareTablesOf(built);
    SyncContext otherAlone(grown, {}, {}, std::nullopt);
    sameAnswers(other, otherAlone, grown);
    EXPECT_EQ(entryIDs(other.entriesOfMeet(db.meets.at(0).id)).back(), added.id);

    // Several takers reading at once, as the threads of a pass do.
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each thread has a context of its own and has only the built one in common with the
            // others.
            SyncContext own(db, {}, {}, std::nullopt);
            own.shareTablesOf(built);
            for (int round = 0; round < 50; ++round) {
                for (qsizetype i = 0; i < db.meets.size(); ++i) {
                    const auto group = own.entriesOfMeet(db.meets.at(i).id);
                    // The formula counts the entries of meet i: (40 - 0 + 2) / 3 is 14, and for 1
                    // and 2 the integer division gives 13. From meet 3 on the group is empty.
                    if (qsizetype(group.size()) != (i < 3 ? (40 - i + 2) / 3 : 0))
                        ++wrong;
                    if (!own.meet(db.meets.at(i).id))
                        ++wrong;
                }
            }
        });
    }
    // The threads hold references to locals of this test, so all of them must end before the count
    // is read and those locals go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

// The companion dataset's shadows read the same whether given as bytes or
// as the store's map, whose shadows may be kept packed only; a key without
// one, or with a packed form that does not unpack, reads as none, and every
// key is walked in order.
TEST(SyncContextTest, PeerShadowsReadTheirBytesHoweverTheyAreKept)
{
    const QByteArray a = R"({"id":"A"})";
    const QByteArray b = R"({"id":"B"})";
    // The three shadows cover the cases: A has plain bytes, B has only its packed form, and C has
    // no plain bytes and a packed form that cannot be unpacked.
    auto map = std::make_shared<SyncShadowStore::ShadowMap>();
    (*map)[QStringLiteral("A")] = SyncShadowStore::Shadow{a, {}, {}};
    (*map)[QStringLiteral("B")] = SyncShadowStore::Shadow{QByteArray(), {}, packSyncPayload(b)};
    (*map)[QStringLiteral("C")] = SyncShadowStore::Shadow{QByteArray(), {}, QByteArray("not packed")};
    const PeerShadows fromStore{std::shared_ptr<const SyncShadowStore::ShadowMap>(map)};
    const PeerShadows fromBytes(std::map<QString, QByteArray>{{QStringLiteral("A"), a}, {QStringLiteral("B"), b}});
    for (const PeerShadows* peers : {&fromStore, &fromBytes}) {
        EXPECT_EQ(peers->find(QStringLiteral("A")), std::optional(a));
        EXPECT_EQ(peers->find(QStringLiteral("B")), std::optional(b));
        EXPECT_FALSE(peers->find(QStringLiteral("C")));
        EXPECT_FALSE(peers->find(QStringLiteral("D")));
    }
    // C is walked although find gives nothing for it: the walk goes by the keys present, not by
    // whether their bytes can be read.
    QStringList walked;
    fromStore.forEachKey([&](const QString& key) { walked << key; });
    EXPECT_EQ(walked, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // A context's copy shares them.
    SyncContext context(TeamDatabase(), {}, {}, fromStore);
    ASSERT_TRUE(context.peerShadows);
    EXPECT_EQ(context.peerShadows->find(QStringLiteral("B")), std::optional(b));
}

TEST(SyncContextTest, MemoValuesOfAnotherTypeCountAsAbsent)
{
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    EXPECT_EQ(context.memoValue<int>(QStringLiteral("k")), nullptr);
    context.setMemo(QStringLiteral("k"), 7);
    ASSERT_NE(context.memoValue<int>(QStringLiteral("k")), nullptr);
    EXPECT_EQ(*context.memoValue<int>(QStringLiteral("k")), 7);
    // Asking with the wrong type gives null instead of converting the stored int, so a caller has
    // to ask with the type it stored.
    EXPECT_EQ(context.memoValue<QString>(QStringLiteral("k")), nullptr);
}

TEST(MacSyncMappingTest, TheDefaultKeyIsTheUpperCaseUUIDOfId)
{
    const FacilitiesSyncMapping mapping;
    struct Case {
        const char* payload;
        std::optional<QString> key;
    };
    // Only a string holding a plain UUID makes a key, and it comes out in upper case. Braces are
    // refused although QUuid itself can parse them, and so are other text, a number, a missing
    // "id" and a payload that is no object.
    const Case cases[] = {
        {R"({"id":"0000000a-0000-0000-0000-0000000000b1"})", QStringLiteral("0000000A-0000-0000-0000-0000000000B1")},
        {R"({"id":"{0000000a-0000-0000-0000-0000000000b1}"})", std::nullopt},
        {R"({"id":"not a uuid"})", std::nullopt},
        {R"({"id":7})", std::nullopt},
        {R"({"name":"x"})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(mapping.key(json(c.payload)), c.key);
    }
}

TEST(MacSyncMappingTest, CanonicalBytesIgnoreTheOrderOfIdentifiedListsButNotOfPreservedOnes)
{
    const PayloadMapping mapping;
    // The two payloads differ both in the order of their object keys and in the order of "marks",
    // whose elements carry an "id"; neither difference may reach the bytes.
    const WireJSON a = json(R"({"marks":[{"id":"1","v":1},{"id":"2","v":2}],"b":1})");
    const WireJSON b = json(R"({"b":1,"marks":[{"id":"2","v":2},{"id":"1","v":1}]})");
    EXPECT_EQ(canonicalBytes(mapping, a), canonicalBytes(mapping, b));
    EXPECT_TRUE(sameCanonicalPayload(mapping, a, b));
    const WireJSON c = json(R"({"legs":[{"id":"1"},{"id":"2"}]})");
    const WireJSON d = json(R"({"legs":[{"id":"2"},{"id":"1"}]})");
    EXPECT_NE(canonicalBytes(mapping, c), canonicalBytes(mapping, d));
    EXPECT_FALSE(sameCanonicalPayload(mapping, c, d));
    // A number JSON cannot hold makes no bytes.
    WireJSON::Object object;
    object.emplace(QStringLiteral("t"), WireJSON(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(canonicalBytes(mapping, WireJSON(object)).has_value());
    // With no bytes to compare, a payload does not even count as the same as itself, so two
    // failures are never taken for a match.
    EXPECT_FALSE(sameCanonicalPayload(mapping, WireJSON(object), WireJSON(object)));
    // The fingerprint leaves out the top-level "id" only.
    EXPECT_EQ(contentFingerprint(mapping, json(R"({"id":"x","n":{"id":"1"}})")),
              contentFingerprint(mapping, json(R"({"id":"y","n":{"id":"1"}})")));
    EXPECT_NE(contentFingerprint(mapping, json(R"({"id":"x","n":{"id":"1"}})")),
              contentFingerprint(mapping, json(R"({"id":"x","n":{"id":"2"}})")));
}

TEST(MacSyncMappingTest, ARoundTripOfAnUnreadablePayloadGivesNothing)
{
    const PayloadMapping mapping;
    SyncContext context(TeamDatabase(), {}, {}, std::nullopt);
    EXPECT_FALSE(roundTrip(mapping, json(R"({"unreadable":true})"), QStringLiteral("k"), std::nullopt, context));
    // The mapping's decoding and encoding both pass the payload through, so a readable one must
    // come back equal.
    EXPECT_EQ(roundTrip(mapping, json(R"({"a":1})"), QStringLiteral("k"), std::nullopt, context), json(R"({"a":1})"));
    const FacilitiesSyncMapping facilities;
    // A mapping with real decoding also gives nothing for a payload whose top level is an array,
    // even with a well-formed key.
    EXPECT_FALSE(roundTrip(facilities, json("[1]"), QStringLiteral("00000000-0000-0000-0000-0000000000B1"),
                           std::nullopt, context));
}

// The sieve answers as its set does, for random IDs and for IDs that differ
// from a held one in a single byte (local IDs made in order, say).
TEST(UuidSieveTest, AnswersExactlyAsItsSet)
{
    QSet<QUuid> held;
    std::vector<QUuid> asked;
    for (int i = 0; i < 600; ++i) {
        const QUuid id = QUuid::createUuid();
        held.insert(id);
        asked.push_back(id);
    }
    for (int i = 0; i < 20000; ++i)
        asked.push_back(QUuid::createUuid());
    // Every third ordered ID is held, so each held one has neighbours that are not and that differ
    // only in the first field.
    for (uint i = 0; i < 2000; ++i) {
        const QUuid ordered(0x5000 + i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        if (i % 3 == 0)
            held.insert(ordered);
        asked.push_back(ordered);
        // The same counter is put in the last two bytes instead: 300 becomes 1 and 44. For i = 0
        // this equals the first ordered ID, which is held, so the comparison goes by the set and
        // not by how the ID was made.
        asked.push_back(QUuid(0x5000, 0, 0, 0, 0, 0, 0, 0, 0, uchar(i >> 8), uchar(i)));
    }
    // The null UUID is an ordinary member here and must be found; the empty sieve at the end must
    // not report it.
    held.insert(QUuid());
    asked.push_back(QUuid());
    const UuidSieve sieve(held);
    for (const QUuid& id : asked)
        ASSERT_EQ(sieve.contains(id), held.contains(id)) << id.toString().toStdString();
    for (const QUuid& id : held)
        ASSERT_TRUE(sieve.contains(id)) << id.toString().toStdString();
    EXPECT_FALSE(UuidSieve(QSet<QUuid>()).contains(QUuid()));
}

} // namespace sync_context_test
} // namespace qvl
