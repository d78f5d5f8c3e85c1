/*
 * Checks how remote and local identifiers are paired, how fixed identifiers are derived from text
 * parts, and how the map that holds the pairings is written as JSON. The tests share four constant
 * identifiers and the helper that turns pairs into the text form the tables store. A single table
 * is tested first, for linking and then for lookups; the map of tables follows, and its JSON is
 * compared with fixed text as well as read back. The tests change no shared state, so they can run
 * in any order.
 */
#include "sync/state/sync_ids.h"

#include "model/json_coding.h"

#include "common/qstring_printer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace qvl {

namespace sync_ids_test {

// Dereferences the parse result unchecked, so the text must be one that parseUuidText accepts. The
// constants below call this during static initialization, before main runs.
QUuid id(const char* text)
{
    return *parseUuidText(QString::fromLatin1(text));
}

// The four differ only in their last two digits. Those are letters, so the upper case of the text
// form shows in the expected JSON, and they sort in the order r, l, m, q.
const QUuid r = id("00000000-0000-0000-0000-0000000000AA");
const QUuid l = id("00000000-0000-0000-0000-0000000000BB");
const QUuid m = id("00000000-0000-0000-0000-0000000000CC");
const QUuid q = id("00000000-0000-0000-0000-0000000000DD");

// The left id of each pair becomes the key. emplace keeps the first value of a repeated key, so a
// list has to name each left id once.
std::map<QString, QString> pairs(std::initializer_list<std::pair<QUuid, QUuid>> list)
{
    std::map<QString, QString> map;
    for (const auto& [a, b] : list)
        map.emplace(uuidText(a), uuidText(b));
    return map;
}

} // namespace sync_ids_test

using namespace sync_ids_test;

// The expected texts are literals, so a change in how parts are joined, encoded or hashed fails
// here even if the function still agrees with itself.
TEST(StableSyncUUID, KnownPartsGiveThePhoneAppsIDs)
{
    EXPECT_EQ(uuidText(stableSyncUUID({})), u"383F0981-898B-5AF6-909D-8A64FFA4DA35");
    EXPECT_EQ(uuidText(stableSyncUUID({QStringLiteral("standard-set"), QStringLiteral("00000000-0000-0000-0000-000000000001"),
                                       QStringLiteral("Y")})),
              u"37C734F7-B198-5018-8731-156E68ABCD77");
    // Joining does not escape the separator.
    EXPECT_EQ(uuidText(stableSyncUUID({QStringLiteral("a"), QStringLiteral("b")})),
              u"729A6EEA-A131-5E67-AF43-FC6B08C267D6");
    // The parts "a" and "b" are joined to a|b, the same text as this single part, hence the same
    // identifier. Parts that may contain a bar can therefore collide.
    EXPECT_EQ(uuidText(stableSyncUUID({QStringLiteral("a|b")})), u"729A6EEA-A131-5E67-AF43-FC6B08C267D6");
    // The parts are hashed as given: a composed and a decomposed "é" differ.
    EXPECT_NE(stableSyncUUID({QStringLiteral("\u00e9")}), stableSyncUUID({QStringLiteral("e\u0301")}));
}

TEST(StableSyncUUID, IsAVersion5RFC4122UUIDForAnyParts)
{
    // The fixed seed draws the same parts on each run, so a failure can be repeated.
    QRandomGenerator random(77);
    const QString allowed = QStringLiteral("89AB");
    for (int i = 0; i < 200; ++i) {
        QStringList parts;
        // bounded(4) excludes 4, which gives 0 to 3 parts; the empty list is among the inputs.
        const int count = int(random.bounded(4));
        for (int p = 0; p < count; ++p)
            parts.append(QString::number(random.generate64(), 36));
        const QString text = uuidText(stableSyncUUID(parts));
        // In the 36-character text, index 14 opens the third group and holds the version. Index 19
        // opens the fourth group, where the variant bits 10 leave only 8, 9, A or B.
        EXPECT_EQ(text[14], u'5') << text.toStdString();
        EXPECT_TRUE(allowed.contains(text[19])) << text.toStdString();
        EXPECT_EQ(stableSyncUUID(parts), stableSyncUUID(parts));
    }
}

TEST(SyncIDTable, LinkingKeepsOnePairPerID)
{
    struct Case {
        const char* name;
        std::function<void(SyncIDTable&)> steps;
        std::map<QString, QString> toLocal;
    };
    // pairs takes the remote id first, as toLocal does. A new link replaces what either id was
    // paired with: after r to l and r to m, l must be gone from toRemote too, or the mirror check
    // fails. Linking an id to itself stores nothing and drops its pair, whichever side it stood
    // on. Unlinking looks at one side only, so unlinkRemote(l) leaves r to l alone.
    const Case cases[] = {
        {"r to l, then r to m", [](SyncIDTable& t) { t.link(r, l); t.link(r, m); }, pairs({{r, m}})},
        {"r to l, then q to l", [](SyncIDTable& t) { t.link(r, l); t.link(q, l); }, pairs({{q, l}})},
        {"r to l, then r to itself", [](SyncIDTable& t) { t.link(r, l); t.link(r, r); }, {}},
        {"r to l, then l to itself", [](SyncIDTable& t) { t.link(r, l); t.link(l, l); }, {}},
        {"unlink remote", [](SyncIDTable& t) { t.link(r, l); t.link(q, m); t.unlinkRemote(r); }, pairs({{q, m}})},
        {"unlink local", [](SyncIDTable& t) { t.link(r, l); t.link(q, m); t.unlinkLocal(m); }, pairs({{r, l}})},
        {"unlink what is not linked", [](SyncIDTable& t) { t.link(r, l); t.unlinkRemote(l); t.unlinkLocal(r); },
         pairs({{r, l}})},
    };
    for (const Case& c : cases) {
        SyncIDTable table;
        c.steps(table);
        EXPECT_EQ(table.toLocal, c.toLocal) << c.name;
        // The two sides mirror each other.
        std::map<QString, QString> mirrored;
        for (const auto& [remote, local] : table.toLocal)
            mirrored.emplace(local, remote);
        EXPECT_EQ(table.toRemote, mirrored) << c.name;
    }
}

TEST(SyncIDTable, LookupsPassUnlinkedAndUnreadableIDsThrough)
{
    SyncIDTable table;
    table.link(r, l);
    EXPECT_EQ(table.localID(r), l);
    EXPECT_EQ(table.remoteID(l), r);
    // l is a local id and no key of toLocal, so it comes back unchanged although it belongs to a
    // pair.
    EXPECT_EQ(table.localID(l), l);
    EXPECT_EQ(table.remoteID(m), m);
    // The self link removes the pair with l, so the next lookup gets r from the fallback and not
    // from a stored entry.
    table.link(r, r);
    EXPECT_EQ(table.localID(r), r);

    // Filled directly and not through link, because the maps hold plain text and fromJSON accepts
    // values that are no identifiers.
    SyncIDTable odd;
    odd.toLocal[uuidText(r)] = QStringLiteral("not a uuid");
    odd.toRemote[uuidText(l)] = QStringLiteral("{00000000-0000-0000-0000-0000000000CC}"); // braces: not strict
    odd.toLocal[uuidText(q)] = uuidText(m).toLower();                                   // either case parses
    EXPECT_EQ(odd.localID(r), r);
    EXPECT_EQ(odd.remoteID(l), l);
    EXPECT_EQ(odd.localID(q), m);
    // Only the key counts here: r has an entry although its value cannot be read, while l is a key
    // of toRemote alone.
    EXPECT_TRUE(idTableHasEntry(r, odd.toLocal));
    EXPECT_FALSE(idTableHasEntry(l, odd.toLocal));
}

TEST(SyncIDMap, ResultEventsStandardSetsAndCourses)
{
    SyncIDMap map;
    // resultEventID searches the values and returns the key, so a matching value is no use when
    // its key cannot be parsed.
    map.resultEvents[QStringLiteral("not a uuid")] = uuidText(l);
    EXPECT_EQ(map.resultEventID(l), std::nullopt);
    map.resultEvents[uuidText(r)] = uuidText(l);
    map.resultEvents[uuidText(q)] = uuidText(m);
    EXPECT_EQ(map.resultEventID(l), r);
    EXPECT_EQ(map.resultEventID(m), q);
    EXPECT_EQ(map.resultEventID(r), std::nullopt);

    const SyncStandardLink link(l, {Course::lcm, Course::scm});
    EXPECT_EQ(link.setID, uuidText(l));
    EXPECT_EQ(link.courses, (QStringList{QStringLiteral("L"), QStringLiteral("S")}));
    EXPECT_TRUE(link.entries.empty());
    // Both links name the set l, so the set alone does not settle the key; the course picks
    // between them.
    map.standardSets[QStringLiteral("KEY-LS")] = link;
    map.standardSets[QStringLiteral("KEY-Y")] = SyncStandardLink(l, {Course::scy});
    EXPECT_EQ(map.standardSetKey(l, Course::scm), QStringLiteral("KEY-LS"));
    EXPECT_EQ(map.standardSetKey(l, Course::scy), QStringLiteral("KEY-Y"));
    EXPECT_EQ(map.standardSetKey(m, Course::scy), std::nullopt);

    EXPECT_EQ(coursesFromCodes({QStringLiteral("L"), QStringLiteral("x"), QStringLiteral("Y")}),
              (QList<Course>{Course::lcm, Course::scy}));
    // Codes match exactly: the lower-case l and the S with a trailing blank are skipped like
    // unknown ones.
    EXPECT_EQ(coursesFromCodes({QStringLiteral("l"), QStringLiteral("S "), QStringLiteral("S")}),
              QList<Course>{Course::scm});
}

TEST(SyncIDMapJSON, IsWrittenSortedWithEveryMember)
{
    SyncIDMap map;
    map.athletes.link(r, l);
    // Put in as q, m but expected as CC, DD; likewise unverified gets teams first and is written
    // with meets first.
    map.cloudMeets = {uuidText(q), uuidText(m)};
    SyncStandardLink link(l, {Course::scy});
    link.entries[uuidText(r)] = uuidText(m) + QStringLiteral("|Y");
    map.standardSets[uuidText(q)] = link;
    map.unverified = {QStringLiteral("teams"), QStringLiteral("meets")};
    map.athletesKeptForRecords[uuidText(r)] = uuidText(q);
    const QByteArray expected =
        "{\"athletes\":{\"toLocal\":{\"00000000-0000-0000-0000-0000000000AA\":\"00000000-0000-0000-0000-0000000000BB\"},"
        "\"toRemote\":{\"00000000-0000-0000-0000-0000000000BB\":\"00000000-0000-0000-0000-0000000000AA\"}},"
        "\"athletesKeptForRecords\":{\"00000000-0000-0000-0000-0000000000AA\":\"00000000-0000-0000-0000-0000000000DD\"},"
        "\"cloudMeets\":[\"00000000-0000-0000-0000-0000000000CC\",\"00000000-0000-0000-0000-0000000000DD\"],"
        "\"containerMeets\":[],"
        "\"entries\":{\"toLocal\":{},\"toRemote\":{}},"
        "\"events\":{\"toLocal\":{},\"toRemote\":{}},"
        "\"facilities\":{\"toLocal\":{},\"toRemote\":{}},"
        "\"meets\":{\"toLocal\":{},\"toRemote\":{}},"
        "\"records\":{\"toLocal\":{},\"toRemote\":{}},"
        "\"resultEvents\":{},"
        "\"standardSets\":{\"00000000-0000-0000-0000-0000000000DD\":{\"courses\":[\"Y\"],"
        "\"entries\":{\"00000000-0000-0000-0000-0000000000AA\":\"00000000-0000-0000-0000-0000000000CC|Y\"},"
        "\"setID\":\"00000000-0000-0000-0000-0000000000BB\"}},"
        "\"swims\":{\"toLocal\":{},\"toRemote\":{}},"
        "\"teams\":{\"toLocal\":{},\"toRemote\":{}},"
        "\"unverified\":[\"meets\",\"teams\"]}";
    // The comparison is byte for byte, so empty tables and lists must be written as {} or [] and
    // not left out.
    EXPECT_EQ(map.toJSON(), expected);
    EXPECT_EQ(SyncIDMap::fromJSON(expected), map);
}

TEST(SyncIDMapJSON, ReadsMemberByMemberLeniently)
{
    // A member of the wrong type reads as empty without spoiling its neighbours: athletes keeps
    // toLocal although toRemote is a number. One wrong element empties its whole list, as in
    // containerMeets, and the repeated X in cloudMeets collapses.
    const QByteArray json = "{\"teams\":[1,2],\"athletes\":{\"toLocal\":{\"A\":\"B\"},\"toRemote\":7},"
                            "\"meets\":null,\"cloudMeets\":[\"X\",\"Y\",\"X\"],\"containerMeets\":[\"Z\",3],"
                            "\"resultEvents\":{\"E\":\"F\"},\"standardSets\":{\"K\":{\"setID\":5,\"courses\":[\"L\"]}},"
                            "\"unverified\":\"teams\",\"extra\":true}";
    const auto map = SyncIDMap::fromJSON(json);
    ASSERT_TRUE(map.has_value());
    SyncIDMap expected;
    expected.athletes.toLocal = {{QStringLiteral("A"), QStringLiteral("B")}};
    expected.cloudMeets = {QStringLiteral("X"), QStringLiteral("Y")};
    expected.resultEvents = {{QStringLiteral("E"), QStringLiteral("F")}};
    // The numeric setID leaves the default in place, and the link is still kept with its courses.
    SyncStandardLink link;
    link.courses = {QStringLiteral("L")};
    expected.standardSets[QStringLiteral("K")] = link;
    EXPECT_EQ(*map, expected);

    // Only the outermost level is strict: text that is not JSON, or is not an object, gives no
    // map.
    EXPECT_FALSE(SyncIDMap::fromJSON("[]").has_value());
    EXPECT_FALSE(SyncIDMap::fromJSON("{").has_value());
    EXPECT_EQ(SyncIDMap::fromJSON("{}"), SyncIDMap{});
}

TEST(SyncIDMap, EqualityCoversEveryField)
{
    // Each change touches one member. A member missing from the comparison fails the first check
    // below, and one missing from the JSON fails the second, so a new member needs its own change
    // here.
    const std::function<void(SyncIDMap&)> changes[] = {
        [](SyncIDMap& x) { x.teams.link(r, l); },        [](SyncIDMap& x) { x.athletes.link(r, l); },
        [](SyncIDMap& x) { x.meets.link(r, l); },        [](SyncIDMap& x) { x.facilities.link(r, l); },
        [](SyncIDMap& x) { x.events.link(r, l); },       [](SyncIDMap& x) { x.entries.link(r, l); },
        [](SyncIDMap& x) { x.records.link(r, l); },      [](SyncIDMap& x) { x.resultEvents[uuidText(r)] = uuidText(l); },
        [](SyncIDMap& x) { x.standardSets[QStringLiteral("K")] = {}; },
        [](SyncIDMap& x) { x.containerMeets.insert(uuidText(r)); },
        [](SyncIDMap& x) { x.cloudMeets.insert(uuidText(r)); },
        [](SyncIDMap& x) { x.swims.link(r, l); },        [](SyncIDMap& x) { x.unverified.insert(QStringLiteral("teams")); },
        [](SyncIDMap& x) { x.athletesKeptForRecords[uuidText(r)] = uuidText(l); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SyncIDMap changed;
        changes[i](changed);
        EXPECT_NE(changed, SyncIDMap{}) << i;
        EXPECT_EQ(SyncIDMap::fromJSON(changed.toJSON()), changed) << i;
    }
}

} // namespace qvl
