/*
 * Folds small meets into slots and checks each slot's remote ID, entry event and result events, in
 * order. Names in the case table become UUIDs through idOf, and textOf turns them into the texts
 * the ID maps hold. Further tests look events up in finished slots, keep one ResultEventPairing in
 * step with a changing map and compare it with newly built ones, and check that a SyncContext
 * folds a meet once. In the pairing test order matters: a key's old value is read before the map
 * changes, and noteSet is called after.
 */
#include "sync/mappings/meet_fold.h"
#include "sync/mappings/meet_fold_cache.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <map>

namespace qvl {
namespace meet_fold_test {

// Events are named; each name stands for a fixed UUID.
QUuid idOf(const QString& name)
{
    // The map lives as long as the program, so a name used in several cases keeps one UUID.
    // createUuid runs on each call, but try_emplace stores its value only for a name not seen
    // before. The UUIDs are random, so no expectation may rest on how the IDs of two names sort;
    // the case about the smallest key needs fixed texts and gives them with "raw:".
    static std::map<QString, QUuid> ids;
    auto [it, added] = ids.try_emplace(name, QUuid::createUuid());
    return it->second;
}

// The defaults describe one swim, girls 11-12 100 free, so two rows that give just name, kind and
// number are the same swim. A case that needs events to differ has to say so in the later fields.
struct Ev {
    const char* name;
    EventKind kind;
    qint64 number;
    const char* letter = "";
    Gender gender = Gender::female;
    qint64 lowAge = 11;
    qint64 highAge = 12;
    Stroke stroke = Stroke::free;
    qint64 distance = 100;
};

// "remote name: entry name | result names" per slot, remote "=" for the
// slot's own event ID.
struct Case {
    const char* title;
    std::vector<Ev> events;
    std::vector<std::pair<const char*, const char*>> eventLinks;  // local -> remote name
    std::vector<std::pair<const char*, const char*>> resultPairs; // remote text -> local name
    // A null entry name means the slot must hold no entry event. Both the slots and the result
    // names inside a slot are compared by position, so their order here is part of the
    // expectation.
    std::vector<std::tuple<const char*, const char*, std::vector<const char*>>> slots;
};

// Gives the text form used as key or value in the ID maps: "p1" becomes the text of its UUID,
// while "raw:junk" becomes "junk".
QString textOf(const char* name)
{
    // "raw:" marks a text used as it stands (not a UUID).
    const QString s = QString::fromUtf8(name);
    return s.startsWith(QStringLiteral("raw:")) ? s.mid(4) : uuidText(idOf(s));
}

TEST(MeetFoldTest, SlotsFollowPairingsOwnIDsMatchesAndTheFinalOrder)
{
    const auto E = EventKind::entry;
    const auto R = EventKind::result;
    // The cases show which rule wins when two apply. In the pairing case e1 is linked to p1, so r1
    // joins it through the pair p1 -> r1 although r1 is a boys' 50 fly. r2 is the same swim as e1
    // and would match it, but its pair with p9 comes first and gives it a slot without an entry
    // event. Matching by number, ages and swim is left to result events that no pairing or own ID
    // has placed.
    const std::vector<Case> cases = {
        {"no events", {}, {}, {}, {}},
        {"entry events only, by number and letter",
         {{"e2", E, 2}, {"e1b", E, 1, "B"}, {"e1", E, 1}},
         {},
         {},
         {{"e1", "e1", {}}, {"e1b", "e1b", {}}, {"e2", "e2", {}}}},
        {"an entry event's link, or its own ID when the link is no UUID",
         {{"e1", E, 1}, {"e2", E, 2}},
         {{"e1", "p1"}, {"e2", "raw:junk"}},
         {},
         {{"p1", "e1", {}}, {"e2", "e2", {}}}},
        {"a pairing with an unknown phone event makes a slot; one with an entry slot joins it whatever it is",
         {{"e1", E, 1}, {"r1", R, 9, "", Gender::male, 0, 109, Stroke::fly, 50}, {"r2", R, 2}},
         {{"e1", "p1"}},
         {{"p1", "r1"}, {"p9", "r2"}},
         {{"p1", "e1", {"r1"}}, {"p9", nullptr, {"r2"}}}},
        {"a result event whose own ID is an entry slot's remote ID joins it",
         {{"e1", E, 1}, {"r1", R, 7, "", Gender::male, 0, 109, Stroke::back, 200}},
         {{"e1", "r1"}},
         {},
         {{"r1", "e1", {"r1"}}}},
        {"#5 girls 11-12 takes the unpaired #12 result of the same swim",
         {{"e5", E, 5}, {"r12", R, 12}},
         {},
         {},
         {{"e5", "e5", {"r12"}}}},
        {"#5 takes a #5 result of other ages",
         {{"e5", E, 5}, {"r5", R, 5, "", Gender::female, 13, 14}},
         {},
         {},
         {{"e5", "e5", {"r5"}}}},
        {"one number for several age groups: each result joins the entry event of its ages",
         {{"e1u8", E, 1, "", Gender::female, 0, 8}, {"e1u10", E, 1, "", Gender::female, 9, 10},
          {"r1u10", R, 1, "", Gender::female, 9, 10}, {"r1u8", R, 1, "", Gender::female, 0, 8},
          {"r1u12", R, 1, "", Gender::female, 11, 12}},
         {},
         {},
         {{"e1u8", "e1u8", {"r1u8"}}, {"e1u10", "e1u10", {"r1u10"}}, {"r1u12", nullptr, {"r1u12"}}}},
        {"10A beside 10 of the same swim and ages is a phone event of its own",
         {{"r10", R, 10}, {"r10a", R, 10, "A"}, {"e10", E, 10}},
         {},
         {},
         {{"e10", "e10", {"r10"}}, {"r10a", nullptr, {"r10a"}}}},
        {"a lettered result joins the entry event of its letter",
         {{"e1a", E, 1, "A"}, {"e1b", E, 1, "B", Gender::female, 13, 14}, {"r1b", R, 1, "B", Gender::female, 13, 14}},
         {},
         {},
         {{"e1a", "e1a", {}}, {"e1b", "e1b", {"r1b"}}}},
        {"another gender gets a slot of its own",
         {{"e5", E, 5}, {"r5m", R, 5, "", Gender::male}},
         {},
         {},
         {{"e5", "e5", {}}, {"r5m", nullptr, {"r5m"}}}},
        {"two unpaired result events of one swim share a slot",
         {{"ra", R, 7, "", Gender::male}, {"rb", R, 8, "", Gender::male}},
         {},
         {},
         {{"ra", nullptr, {"ra", "rb"}}}},
        {"a result-only #3 sorts between entry events 2 and 4",
         {{"e4", E, 4}, {"e2", E, 2}, {"r3", R, 3, "", Gender::mixed}},
         {},
         {},
         {{"e2", "e2", {}}, {"r3", nullptr, {"r3"}}, {"e4", "e4", {}}}},
        {"at equal number and letter the entry slot goes first",
         {{"r6", R, 6, "A", Gender::male}, {"e6", E, 6, "A"}},
         {},
         {},
         {{"e6", "e6", {}}, {"r6", nullptr, {"r6"}}}},
        {"a pairing whose phone ID is no UUID is skipped",
         {{"e1", E, 1}, {"r1", R, 1, "", Gender::male}},
         {},
         {{"raw:not-a-uuid", "r1"}},
         {{"e1", "e1", {}}, {"r1", nullptr, {"r1"}}}},
        {"of two phone events naming one result event, the smallest key wins",
         {{"r1", R, 1}},
         {},
         {{"raw:00000000-0000-0000-0000-000000000002", "r1"}, {"raw:00000000-0000-0000-0000-000000000001", "r1"}},
         {{"raw:00000000-0000-0000-0000-000000000001", nullptr, {"r1"}}}},
        {"letters compare by code point after composition",
         {{"eU", E, 1, "\xC3\xBC"}, {"eZ", E, 1, "z"}, {"eD", E, 1, "u\xCC\x88"}},
         {},
         {},
         // Stored order puts "u" + U+0308 first; it stays before the precomposed
         // letter it equals.
         {{"eZ", "eZ", {}}, {"eD", "eD", {}}, {"eU", "eU", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Meet meet;
        // Events go in as the row lists them, and several rows list them out of order on purpose
        // of the check: e2, e1b, e1 must come out as e1, e1b, e2.
        for (const Ev& ev : c.events) {
            MeetEvent event;
            event.id = idOf(QString::fromUtf8(ev.name));
            event.kind = ev.kind;
            event.number = ev.number;
            event.letter = QString::fromUtf8(ev.letter);
            event.gender = ev.gender;
            event.lowAge = ev.lowAge;
            event.highAge = ev.highAge;
            event.stroke = ev.stroke;
            event.distance = ev.distance;
            meet.events.push_back(event);
        }
        // The two maps run in opposite directions. Event links are keyed by the local ID, result
        // pairs by the remote one, which is why the names swap places in the second loop.
        SyncIDMap ids;
        for (const auto& [local, remote] : c.eventLinks)
            ids.events.toRemote[textOf(local)] = textOf(remote);
        for (const auto& [remote, local] : c.resultPairs)
            ids.resultEvents[textOf(remote)] = textOf(local);

        const auto slots = MeetFold::buildSlots(meet, ids);
        // A wrong count has to stop the test here, because the loop indexes the expected slots
        // with the positions of the built ones.
        ASSERT_EQ(slots.size(), c.slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            const auto& [remote, entry, results] = c.slots[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(uuidText(slots[i].remoteID), textOf(remote));
            EXPECT_EQ(slots[i].entryEvent.has_value(), entry != nullptr);
            // When presence differs, the check above has already failed; this guard keeps the test
            // from reading an empty optional.
            if (entry && slots[i].entryEvent) {
                EXPECT_EQ(slots[i].entryEvent->id, idOf(QString::fromUtf8(entry)));
            }
            ASSERT_EQ(slots[i].resultEvents.size(), results.size());
            for (size_t r = 0; r < results.size(); ++r)
                EXPECT_EQ(slots[i].resultEvents[r].id, idOf(QString::fromUtf8(results[r])));
        }
    }
}

TEST(MeetFoldTest, SlotIndexFindsEntryAndResultEventsAndNothingElse)
{
    Meet meet;
    MeetEvent entry;
    entry.number = 1;
    MeetEvent result = entry;
    // The copy needs an ID of its own, or looking up the result would just find the entry event
    // again.
    result.id = QUuid::createUuid();
    result.kind = EventKind::result;
    MeetEvent other;
    other.number = 2;
    other.gender = Gender::male;
    meet.events = {entry, result, other};
    const auto slots = MeetFold::buildSlots(meet, {});
    // entry and result differ in kind and ID alone, so they fold into one slot. other has another
    // gender and a higher number, so it stands apart and sorts second.
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(MeetFold::slotIndex(entry.id, slots), 0);
    EXPECT_EQ(MeetFold::slotIndex(result.id, slots), 0);
    EXPECT_EQ(MeetFold::slotIndex(other.id, slots), 1);
    EXPECT_FALSE(MeetFold::slotIndex(QUuid::createUuid(), slots).has_value());
    // A slot with neither an entry event nor result events still answers leadEvent, with an event
    // whose distance is 100.
    EXPECT_EQ(MeetFoldSlot().leadEvent().distance, 100);
}

// The pairing kept up one assignment at a time answers as one made afresh
// from the map after each step, through new pairs, smaller and larger keys,
// a key that is no ID, and a winning key moved to another result event.
TEST(MeetFoldTest, APairingKeptUpWithTheMapAnswersAsAFreshOne)
{
    // Pads to two digits, so for 0 to 99 the texts sort as the numbers do: key(10) comes before
    // key(20).
    const auto key = [](int n) { return QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The second character decides the order, since '-' sorts before '0'. A pairing that simply
    // took the first key in the map would pick this one.
    const QString bad = QStringLiteral("0-not-an-id"); // sorts before every ID text
    std::map<QString, QString> map = {{key(20), QStringLiteral("L1")}, {key(30), QStringLiteral("L2")},
                                      {key(40), QStringLiteral("L2")}};
    // Built once and from here on changed through noteSet alone, so a missed update in one step
    // would carry on into the later ones.
    ResultEventPairing kept(map);
    const std::vector<std::pair<QString, QString>> steps = {
        {key(50), QStringLiteral("L3")}, // a new result event
        {key(10), QStringLiteral("L1")}, // a smaller key takes the pair
        {key(60), QStringLiteral("L1")}, // a larger one does not
        {bad, QStringLiteral("L3")},     // not an ID: passed over
        {key(30), QStringLiteral("L4")}, // L2's winning key moves: L2 pairs with the next
        {key(40), QStringLiteral("L4")}, // L2 is left with none
        {key(60), QStringLiteral("L1")}, // the same pair again
        {key(10), QStringLiteral("L5")}, // L1 falls back to its next key
    };
    const QStringList locals = {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3"),
                                QStringLiteral("L4"), QStringLiteral("L5")};
    for (const auto& [remote, local] : steps) {
        // The old value must be taken before the map is written, because afterwards it is gone. No
        // value means the key is new. When key(30) moves from L2 to L4, previous is L2, and L2
        // then has to fall back to key(40).
        const auto before = map.find(remote);
        const std::optional<QString> previous =
            before == map.end() ? std::nullopt : std::optional<QString>(before->second);
        map[remote] = local;
        kept.noteSet(map, remote, previous, local);
        const ResultEventPairing fresh(map);
        // Pairing only the events asked about answers as the whole map does,
        // and nothing for the rest.
        const ResultEventPairing onlyL1L2(map, {QStringLiteral("L1"), QStringLiteral("L2")});
        for (const QString& name : locals) {
            EXPECT_EQ(kept.remoteFor(name), fresh.remoteFor(name)) << remote.toStdString() << " -> " << local.toStdString() << ", asked " << name.toStdString();
            // A pairing limited to one event must give the same answer for it as the pairing of
            // the whole map, also when that answer is none.
            const ResultEventPairing only(map, {name});
            EXPECT_EQ(only.remoteFor(name), fresh.remoteFor(name)) << "alone, asked " << name.toStdString();
            const bool named = name == QStringLiteral("L1") || name == QStringLiteral("L2");
            EXPECT_EQ(onlyL1L2.remoteFor(name), named ? fresh.remoteFor(name) : std::nullopt) << "asked " << name.toStdString();
        }
    }
    // Fixed answers, since the kept and the fresh pairing could be wrong in the same way. L1 was
    // named by 10, 20 and 60; once 10 has moved to L5, 20 is the smallest left. L3 has the key
    // that is no ID and 50, so 50 counts.
    EXPECT_EQ(kept.remoteFor(QStringLiteral("L1")), parseUuidText(key(20)));
    EXPECT_FALSE(kept.remoteFor(QStringLiteral("L2")));
    EXPECT_EQ(kept.remoteFor(QStringLiteral("L3")), parseUuidText(key(50)));
    EXPECT_EQ(kept.remoteFor(QStringLiteral("L4")), parseUuidText(key(30)));
}

TEST(MeetFoldCacheTest, AMeetIsFoldedOncePerContext)
{
    TeamDatabase db;
    Meet meet;
    MeetEvent event;
    meet.events.push_back(event);
    db.meets.append(meet);
    SyncContext context(db, {}, {}, std::nullopt);
    // The address is kept, not a copy: an equal address on the second call shows that the stored
    // slots came back, where equal contents could also come from a second fold.
    const auto* first = &meetFoldSlots(context, meet);
    EXPECT_EQ(&meetFoldSlots(context, meet), first);
    EXPECT_EQ(meetFoldCount(context), 1);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->front().remoteID, event.id);
    // The count is read before this context folds anything, so 0 shows that nothing is shared with
    // the first one. The slots it then makes are equal by value.
    SyncContext other(db, {}, {}, std::nullopt);
    EXPECT_EQ(meetFoldCount(other), 0);
    EXPECT_EQ(meetFoldSlots(other, meet), *first);
}

} // namespace meet_fold_test
} // namespace qvl
