/*
 * Checks how StandardsSyncMapping carries time-standard sets to and from the phone, where one
 * local set may be several records, one for each course that has times. Outgoing, localKeys lists
 * the record keys, item picks the set and courses behind a key, and encode writes the payload.
 * Incoming, applyChanges finds, adopts or creates the set, replaces the times of the record's
 * courses, and updates the links in SyncIDMap that tie a key to a set, its courses and its entry
 * IDs. The database and the links change together, so the tests examine both after a change, and
 * often write the record out again to see that it is stable.
 */
#include "sync/mappings/standards_sync_mapping.h"

#include "common/qstring_printer.h"
#include "common/test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace qvl {
namespace standards_sync_mapping_test {

// Row and set IDs are fixed so that derived keys and expected files stay the same from run to run.
const QUuid SET = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000A1"));
const QUuid ROW1 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B1"));
const QUuid ROW2 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B2"));
const QUuid ROW3 = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000B3"));
// Record keys are text, in the upper-case form uuidText writes, because tests compare them with
// its results directly. K sorts before K2, which the test of key order relies on.
const QString K = QStringLiteral("00000000-0000-0000-0000-0000000000E1");
const QString K2 = QStringLiteral("00000000-0000-0000-0000-0000000000E2");

// The number must be a single digit, since the ID has room for one; it also gives the description,
// so designator 2 is "Level 2". Payloads can then name a column by its ID, as the one ending in D2
// does below.
Designator designator(int n, const char* code)
{
    return Designator{QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000D%1").arg(n)),
                      QString::fromUtf8(code), QStringLiteral("Level %1").arg(n)};
}

// The outer list holds one list of times per course, in the order short-course yards, short-course
// metres, long-course metres; each inner list has one time per column, in seconds, where 0 is no
// time. Age limits and slower times are not set here, so a test that needs them adds them
// afterwards.
StandardRow row(const QUuid& id, Stroke stroke, qint64 distance, std::vector<CutTimes> faster)
{
    StandardRow r;
    r.id = id;
    r.gender = Gender::female;
    r.stroke = stroke;
    r.distance = distance;
    r.faster = std::move(faster);
    return r;
}

// Yards and long-course cuts under four levels whose codes need the
// trimming, column and repeat rules; a diving row; a row with an age band.
TimeStandardSet junior()
{
    TimeStandardSet set;
    set.id = SET;
    set.name = QStringLiteral("Junior");
    set.description = QStringLiteral("Junior cuts");
    // The phone's codes must be distinct and not blank, so these four need every rule: the blank
    // second becomes L2, the repeated third A3, and the last is trimmed to B.
    set.designators = {designator(1, "A"), designator(2, ""), designator(3, "A"), designator(4, " B ")};
    // The long-course list has three times for four columns, so reading code must accept a list
    // shorter than the designators. 3725.5 seconds is over an hour, 1:02:05.50, which exercises
    // the hours part of time formatting.
    StandardRow free = row(ROW1, Stroke::free, 50, {{29.99, 0, 0, 0}, {}, {65.4, 0, 3725.5}});
    free.slower = {{31.0}, {}, {}};
    StandardRow dive = row(ROW2, Stroke::diving, 0, {{312.456}, {}, {}});
    dive.gender = Gender::male;
    StandardRow band = row(ROW3, Stroke::back, 100, {{0, 62.5}, {}, {}});
    band.lowAge = 11;
    band.highAge = 12;
    set.rows = {free, dive, band};
    return set;
}

TeamDatabase databaseWith(QList<TimeStandardSet> sets)
{
    TeamDatabase db;
    db.standards = std::move(sets);
    return db;
}

// A file that can't be opened gives an empty string, which makes the comparison with a payload
// fail instead of stopping the run. Trimming removes a final line break, which the written payload
// doesn't have.
QString golden(const QString& name)
{
    QFile f(test::fixturePath(QStringLiteral("sync/standards/") + name + QStringLiteral(".json")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().trimmed()) : QString();
}

// Takes the same route as a send: the key is resolved to an item, then the item is encoded. A key
// that names nothing gives a default WireJSON, so a test that reads fields from it fails on the
// fields.
WireJSON payloadOf(const TeamDatabase& db, const SyncIDMap& ids, const QString& key)
{
    const StandardsSyncMapping mapping;
    SyncContext context(db, ids, {}, std::nullopt);
    const auto item = mapping.item(key, context);
    return item ? mapping.encode(*item, key, nullptr, false, context) : WireJSON();
}

WireJSON json(const char* text)
{
    return WireJSON::read(QByteArray(text));
}

// New sets are stamped with the mapping's clock, so a fixed one lets a test state createdAt
// exactly.
StandardsSyncMapping fixedMapping()
{
    StandardsSyncMapping mapping;
    mapping.clock = fixedSyncClock(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
    return mapping;
}

// Runs one batch of changes and edits db and ids in place. The known keys matter to adoption by
// name: a set whose derived key is already known is not taken over by a new record. Leaving them
// out means that no key is known.
void apply(TeamDatabase& db, SyncIDMap& ids, std::vector<MacSyncChange> changes, std::set<QString> known = {})
{
    fixedMapping().applyChanges(changes, db, ids, known);
}

TEST(StandardsSyncMappingTest, AnUnlinkedSetGoesOutAsOneRecordPerCourseWithTimes)
{
    const TeamDatabase db = databaseWith({junior()});
    const SyncIDMap ids;
    const StandardsSyncMapping mapping;
    SyncContext context(db, ids, {}, std::nullopt);
    const QString yards = StandardsSyncMapping::derivedSetKey(junior(), Course::scy);
    const QString longCourse = StandardsSyncMapping::derivedSetKey(junior(), Course::lcm);
    // Spells out what the yards key is derived from: the kind, the set's ID and the course letter.
    // Phone records are found again by this key, so deriving it from anything else would turn
    // existing records into strangers.
    EXPECT_EQ(yards, uuidText(stableSyncUUID({"standard-set", uuidText(SET), "Y"})));
    EXPECT_EQ(mapping.localKeys(context), (QStringList{yards, longCourse}));
    EXPECT_EQ(QString::fromUtf8(payloadOf(db, ids, yards).write()), golden(QStringLiteral("junior/scy")));
    EXPECT_EQ(QString::fromUtf8(payloadOf(db, ids, longCourse).write()), golden(QStringLiteral("junior/lcm")));
    EXPECT_EQ(mapping.title(payloadOf(db, ids, yards), context), QStringLiteral("Junior SCY"));
    // A name of only white space counts as no name, and the general title takes its place.
    EXPECT_EQ(mapping.title(json(R"({"name":" \n"})"), context), QStringLiteral("Time standards"));

    // A set with one course keeps its plain name.
    TimeStandardSet single = junior();
    // Emptying the long-course list leaves only yards times. The yards key stays the same, because
    // it depends on the set and the course and not on which other courses have times.
    for (StandardRow& r : single.rows)
        r.faster[2].clear();
    const TeamDatabase one = databaseWith({single});
    SyncContext oneContext(one, ids, {}, std::nullopt);
    const auto item = mapping.item(yards, oneContext);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, QStringLiteral("Junior"));
}

TEST(StandardsSyncMappingTest, KeysAndEntriesOfSetsAndLinks)
{
    const StandardsSyncMapping mapping;
    struct Case {
        const char* title;
        TimeStandardSet set;
        SyncIDMap ids;
        std::function<void(const StandardsSyncMapping&, SyncContext&, const TimeStandardSet&)> check;
    };
    // Only faster times make a course count. The slower 31.0 in the first row remains here, and it
    // must not produce a record.
    TimeStandardSet slowerOnly = junior();
    for (StandardRow& r : slowerOnly.rows)
        r.faster = {{}, {}, {}};
    TimeStandardSet noDesignators = junior();
    noDesignators.designators.clear();
    TimeStandardSet shortRow = junior();
    // This row has only the yards list, so code that reads the metres lists by index without
    // checking the size would run past the end.
    shortRow.rows = {row(ROW1, Stroke::free, 50, {{27.5}})}; // one course list, read from an old file
    TimeStandardSet levels = junior();
    levels.designators = {designator(1, "AAA"), designator(2, "AA"), designator(3, "A")};
    levels.rows = {row(ROW1, Stroke::free, 50, {{30.1, 0, 28.2}, {}, {}})};
    TimeStandardSet clash = levels;
    // The third column repeats A and so would become A3, but the second column already has that
    // code. The column number is added once more, giving A33, so that no two levels share a key in
    // levelTimes.
    clash.designators = {designator(1, "A"), designator(2, "A3"), designator(3, "A")};
    clash.rows = {row(ROW1, Stroke::free, 50, {{31, 30, 29}, {}, {}})};
    TimeStandardSet huge = levels;
    // 1e300 seconds can't be held as a whole number of hundredths, so the conversion has to refuse
    // it before it overflows. The 40 beside it must still go out.
    huge.rows = {row(ROW1, Stroke::free, 50, {{1e300, 40}, {}, {}})};

    SyncIDMap twoLinks;
    // K2 is put in first on purpose: the keys must come out in key order and not in order of
    // insertion. K is linked but has no course.
    twoLinks.standardSets[K2] = SyncStandardLink(SET, {Course::lcm});
    twoLinks.standardSets[K] = SyncStandardLink(SET, {});
    twoLinks.standardSets[K2].entries[K] = uuidText(ROW1) + QStringLiteral("|L");
    // An entry ID that is not a UUID must not be sent to the phone, so the item drops it and keeps
    // one of the two.
    twoLinks.standardSets[K2].entries[QStringLiteral("not a uuid")] = uuidText(ROW2) + QStringLiteral("|L");

    const std::vector<Case> cases = {
        {"only slower times: no record", slowerOnly, {},
         [](const StandardsSyncMapping& m, SyncContext& c, const TimeStandardSet&) { EXPECT_TRUE(m.localKeys(c).isEmpty()); }},
        {"no designators: a record with no levels and no entries", noDesignators, {},
         [](const StandardsSyncMapping& m, SyncContext& c, const TimeStandardSet& s) {
             const QString key = StandardsSyncMapping::derivedSetKey(s, Course::scy);
             // The yards key is listed although no column exists to hold a time. That differs from
             // a set that has columns, where a time beyond the last one doesn't make its course
             // count.
             ASSERT_TRUE(m.localKeys(c).contains(key));
             const WireJSON p = m.encode(*m.item(key, c), key, nullptr, false, c);
             EXPECT_TRUE(p.arrayForKey(u"levels").empty());
             EXPECT_TRUE(p.arrayForKey(u"entries").empty());
         }},
        {"a row with one course list has no times in the others", shortRow, {},
         [](const StandardsSyncMapping& m, SyncContext& c, const TimeStandardSet& s) {
             EXPECT_EQ(m.localKeys(c), QStringList{StandardsSyncMapping::derivedSetKey(s, Course::scy)});
         }},
        {"levelTimes only of columns with times; the standard time is the last", levels, {},
         [](const StandardsSyncMapping& m, SyncContext& c, const TimeStandardSet& s) {
             const QString key = StandardsSyncMapping::derivedSetKey(s, Course::scy);
             const WireJSON entry = m.encode(*m.item(key, c), key, nullptr, false, c).arrayForKey(u"entries").at(0);
             // AA has no time and is left out instead of being written as zero. The standard time
             // follows the column order and not the speed: it is 28.20 because A is the last
             // column with a time.
             EXPECT_EQ(entry.valueForKey(u"levelTimes")->write(), QByteArray(R"({"A":"28.20","AAA":"30.10"})"));
             EXPECT_EQ(entry.stringForKey(u"standardTime"), QStringLiteral("28.20"));
             EXPECT_FALSE(entry.valueForKey(u"minAge"));
             EXPECT_FALSE(entry.valueForKey(u"maxAge"));
         }},
        {"codes A, A3, A name three levels", clash, {},
         [](const StandardsSyncMapping& m, SyncContext& c, const TimeStandardSet& s) {
             const QString key = StandardsSyncMapping::derivedSetKey(s, Course::scy);
             const WireJSON p = m.encode(*m.item(key, c), key, nullptr, false, c);
             QStringList codes;
             for (const WireJSON& level : p.arrayForKey(u"levels"))
                 codes << level.stringForKey(u"code").value_or(QString());
             EXPECT_EQ(codes, (QStringList{"A", "A3", "A33"}));
             EXPECT_EQ(p.arrayForKey(u"entries").at(0).valueForKey(u"levelTimes")->write(),
                       QByteArray(R"({"A":"31.00","A3":"30.00","A33":"29.00"})"));
         }},
        {"a time too large to count in hundredths is no time", huge, {},
         [](const StandardsSyncMapping& m, SyncContext& c, const TimeStandardSet& s) {
             const QString key = StandardsSyncMapping::derivedSetKey(s, Course::scy);
             const WireJSON entry = m.encode(*m.item(key, c), key, nullptr, false, c).arrayForKey(u"entries").at(0);
             EXPECT_EQ(entry.valueForKey(u"levelTimes")->write(), QByteArray(R"({"AA":"40.00"})"));
         }},
        {"links in key order, an emptied link kept, then derived keys; stored entry IDs", junior(), twoLinks,
         [](const StandardsSyncMapping& m, SyncContext& c, const TimeStandardSet& s) {
             // Long course is covered by K2, so only yards still needs a derived key. K covers
             // nothing and is listed all the same, because its record still exists and would
             // otherwise look deleted.
             EXPECT_EQ(m.localKeys(c), (QStringList{K, K2, StandardsSyncMapping::derivedSetKey(s, Course::scy)}));
             const auto emptied = m.item(K, c);
             ASSERT_TRUE(emptied);
             EXPECT_TRUE(emptied->courses.isEmpty());
             const WireJSON p = m.encode(*emptied, K, nullptr, false, c);
             // The levels belong to the set as a whole, so all four go out even when the record
             // has no course and therefore no entries.
             EXPECT_EQ(p.arrayForKey(u"levels").size(), 4u);
             EXPECT_TRUE(p.arrayForKey(u"entries").empty());
             const auto linked = m.item(K2, c);
             ASSERT_TRUE(linked);
             // The suffix depends on how many courses the set has and not on the link: the set has
             // yards times too, so the long-course record is named apart.
             EXPECT_EQ(linked->name, QStringLiteral("Junior LCM"));
             EXPECT_EQ(linked->entryIDs.size(), 1u);
             const auto entries = m.encode(*linked, K2, nullptr, false, c).arrayForKey(u"entries");
             ASSERT_EQ(entries.size(), 1u);
             // Of the three rows only the 50 free has long-course times, and the link stores an ID
             // for that row and course. The stored ID is sent in place of a derived one, so the
             // phone recognises its own entry.
             EXPECT_EQ(entries.at(0).stringForKey(u"id"), K);
         }},
    };
    for (const Case& c : cases) {
        // Each case gets its own database and context, so nothing one case resolves can leak into
        // the next.
        SCOPED_TRACE(c.title);
        const TeamDatabase db = databaseWith({c.set});
        SyncContext context(db, c.ids, {}, std::nullopt);
        c.check(mapping, context, c.set);
    }
}

// A record the phone made for long course, with two levels and a second
// entry for the same event and age band in another level.
const char* const phoneRecord = R"({"id":"00000000-0000-0000-0000-0000000000E1","name":"Sectionals LCM","notes":"Spring",
  "category":"other","levels":[{"id":"00000000-0000-0000-0000-0000000000C1","code":"A","name":"Cut A"},
                               {"id":"00000000-0000-0000-0000-0000000000C2","code":" b ","name":"Cut B"}],
  "entries":[{"id":"00000000-0000-0000-0000-0000000000F1","eventName":"100 Free","gender":"female","course":"LCM",
              "levelTimes":{"A":"59.996","b":"1:01.00"},"standardTime":"1:01.00","minAge":-3,"maxAge":99},
             {"id":"00000000-0000-0000-0000-0000000000F2","eventName":"Mystery","gender":"female","course":"LCM",
              "levelTimes":{"A":"59.00"}},
             {"id":"00000000-0000-0000-0000-0000000000F3","eventName":"200 IM","gender":"boys","course":"LCM",
              "levelTimes":{"Z":"2:10.00"},"standardTime":"2:12.50","minAge":13,"maxAge":14}]})";

// With no link and no set of that name, the record becomes a new set that takes the record's key
// as its ID.
TEST(StandardsSyncMappingTest, AFirstRecordMakesASetAndItsLink)
{
    TeamDatabase db;
    SyncIDMap ids;
    apply(db, ids, {MacSyncChange::upsert(K, json(phoneRecord))});
    ASSERT_EQ(db.standards.size(), 1);
    const TimeStandardSet set = db.standards.at(0);
    EXPECT_EQ(uuidText(set.id), K);
    // The course suffix is removed from the name, as the sending side adds it when it needs to
    // tell records apart. Keeping it would store a course in the name of a set that may later have
    // several.
    EXPECT_EQ(set.name, QStringLiteral("Sectionals"));
    EXPECT_EQ(set.description, QStringLiteral("Spring"));
    EXPECT_EQ(set.createdAt, QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
    ASSERT_EQ(set.designators.size(), 2u);
    EXPECT_EQ(set.designators[1].code, QStringLiteral("b"));
    EXPECT_EQ(set.designators[1].description, QStringLiteral("Cut B"));
    ASSERT_EQ(set.rows.size(), 2u) << "the unreadable event is skipped";
    // Times are kept to hundredths, so "59.996" becomes 60.0, and "1:01.00" is 61.0. The level " b
    // " is trimmed, which lets the key "b" in levelTimes find it.
    EXPECT_EQ(set.rows[0].faster, (std::vector<CutTimes>{{}, {}, {60.0, 61.0}}));
    // Age limits are fitted to the local range: a minimum of -3 is read as 0, and a maximum of 99
    // as 109.
    EXPECT_EQ(set.rows[0].lowAge, 0);
    EXPECT_EQ(set.rows[0].highAge, 109);
    // No level time matched: the standard time goes to the last level.
    EXPECT_EQ(set.rows[1].faster, (std::vector<CutTimes>{{}, {}, {0, 132.5}}));
    EXPECT_EQ(set.rows[1].gender, Gender::male);
    EXPECT_EQ(set.rows[1].highAge, 14);

    const SyncStandardLink& link = ids.standardSets.at(K);
    EXPECT_EQ(link.setID, K);
    EXPECT_EQ(link.courses, QStringList{QStringLiteral("L")});
    // Two IDs are stored for three entries, since the skipped event has no row for an ID to point
    // to.
    EXPECT_EQ(link.entries.size(), 2u);

    // The same record again changes nothing.
    const TeamDatabase once = db;
    const SyncIDMap idsOnce = ids;
    // The key is now linked and known, so this takes the path of an update. Applying the same
    // record twice must leave no extra column, row or stored ID, or each sync would create new
    // changes.
    apply(db, ids, {MacSyncChange::upsert(K, json(phoneRecord))}, {K});
    EXPECT_EQ(db.standards, once.standards);
    EXPECT_EQ(ids, idsOnce);

    // Round trip: what goes back carries the phone's entry IDs.
    const WireJSON back = payloadOf(db, ids, K);
    // The set has long-course times only, so it goes back without a suffix, although it came as
    // "Sectionals LCM".
    EXPECT_EQ(back.stringForKey(u"name"), QStringLiteral("Sectionals"));
    EXPECT_EQ(back.arrayForKey(u"entries").at(0).stringForKey(u"id"),
              QStringLiteral("00000000-0000-0000-0000-0000000000F1"));
}

// Each payload is adopted by a set that has columns but no rows, so every row checked comes from
// the payload. Matching decides which column a time lands in, and a wrong match shows as a time at
// the wrong index.
TEST(StandardsSyncMappingTest, LevelsMatchByIDThenCodeAndAPayloadWithoutLevelsUsesTheCutColumn)
{
    struct Case {
        const char* title;
        std::vector<Designator> designators;
        const char* payload;
        std::function<void(const TimeStandardSet&)> check;
    };
    const std::vector<Case> cases = {
        {"a second level of the same code in another case is skipped", {designator(1, "A")},
         R"({"name":"Junior","levels":[{"code":"A","name":"Renamed"},{"code":"a","name":"Other"}],
             "entries":[{"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"a":"27.00"}}]})",
         [](const TimeStandardSet& s) {
             ASSERT_EQ(s.designators.size(), 1u);
             EXPECT_EQ(s.designators[0].description, QStringLiteral("Renamed"));
             EXPECT_EQ(s.rows[0].faster[0], CutTimes{27.0});
         }},
        {"two columns of one code: the first takes a level of that code", {designator(1, "A"), designator(2, "a")},
         R"({"name":"Junior","levels":[{"code":"A"}],
             "entries":[{"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"A":"27.00"}}]})",
         [](const TimeStandardSet& s) {
             ASSERT_EQ(s.designators.size(), 2u);
             EXPECT_EQ(s.rows[0].faster[0], CutTimes{27.0});
         }},
        {"an ID names its column over the code, and a new column of a level is found again by its code",
         {designator(1, "A"), designator(2, "A")},
         R"({"name":"Junior","levels":[{"id":"00000000-0000-0000-0000-0000000000D2","code":"A"},{"code":"B"},{"code":"b"}],
             "entries":[{"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"A":"27.00","B":"28.00"}}]})",
         [](const TimeStandardSet& s) {
             ASSERT_EQ(s.designators.size(), 3u);
             EXPECT_EQ(s.designators[2].code, QStringLiteral("B"));
             // Both local columns have the code A, and the level's ID ends in D2, so 27.0 goes to
             // the second column; by code alone it would land in the first. B matches nothing and
             // becomes a third column, and b is then a repeat of B and adds none.
             EXPECT_EQ(s.rows[0].faster[0], (CutTimes{0, 27.0, 28.0}));
         }},
        {"no levels: the CUT column", {designator(1, "AA"), designator(2, "cut")},
         R"({"name":"Junior","entries":[{"eventName":"50 Free","gender":"female","course":"SCY","standardTime":"28.00"}]})",
         [](const TimeStandardSet& s) {
             ASSERT_EQ(s.designators.size(), 2u);
             // The code is compared without regard to case, so "cut" is used and no second CUT
             // column appears. 28.0 goes to index 1.
             EXPECT_EQ(s.rows[0].faster[0], (CutTimes{0, 28.0}));
         }},
        {"no levels: the only column", {designator(1, "B")},
         R"({"name":"Junior","entries":[{"eventName":"50 Free","gender":"female","course":"SCY","standardTime":"28.00"}]})",
         [](const TimeStandardSet& s) { EXPECT_EQ(s.rows[0].faster[0], CutTimes{28.0}); }},
        {"no levels: a new CUT column named after the record", {designator(1, "A"), designator(2, "B")},
         R"({"name":"Junior","levels":[],"entries":[{"eventName":"50 Free","gender":"female","course":"SCY","standardTime":"28.00"}]})",
         [](const TimeStandardSet& s) {
             // With two columns and neither of them CUT, there is no telling which one the
             // standard time belongs to, so a column is added and the existing two stay empty.
             ASSERT_EQ(s.designators.size(), 3u);
             EXPECT_EQ(s.designators[2].code, QStringLiteral("CUT"));
             EXPECT_EQ(s.designators[2].description, QStringLiteral("Junior"));
             EXPECT_EQ(s.rows[0].faster[0], (CutTimes{0, 0, 28.0}));
         }},
        {"unreadable and non-finite times are no times", {designator(1, "A"), designator(2, "B")},
         R"({"name":"Junior","levels":[{"code":"A"},{"code":"B"}],
             "entries":[{"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"A":"nan","B":"29.00"}},
                        {"eventName":"100 Free","gender":"female","course":"SCY","levelTimes":{"A":"inf"},"standardTime":"1e999"}]})",
         [](const TimeStandardSet& s) {
             // Number parsers may accept "nan" and "inf", and "1e999" overflows to infinity, so
             // finite values have to be checked for. The 100 free is left with no usable time at
             // all and makes no row.
             ASSERT_EQ(s.rows.size(), 1u);
             EXPECT_EQ(s.rows[0].faster[0], (CutTimes{0, 29.0}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TimeStandardSet local;
        local.id = SET;
        local.name = QStringLiteral("Junior");
        local.designators = c.designators;
        TeamDatabase db = databaseWith({local});
        SyncIDMap ids;
        // Adopted by name: the record is new and the set is not linked.
        apply(db, ids, {MacSyncChange::upsert(K, json(c.payload))});
        ASSERT_EQ(db.standards.size(), 1);
        // Guards the setup: if the set were not adopted, the checks would look at a newly made set
        // and its own columns.
        EXPECT_EQ(db.standards.at(0).id, SET);
        c.check(db.standards.at(0));
    }
}

TEST(StandardsSyncMappingTest, AnUnlinkedSetCarryingTheKeysIDIsNotOverwritten)
{
    // The set was made from record K; its link was dropped since, and K now
    // comes back under another name, so it is neither found nor adopted.
    TimeStandardSet local = junior();
    local.id = QUuid::fromString(K);
    local.year = QStringLiteral("2024");
    local.notes = QStringLiteral("keep me");
    TeamDatabase db = databaseWith({local});
    SyncIDMap ids;
    apply(db, ids,
          {MacSyncChange::upsert(K, json(R"({"name":"Renamed","levels":[{"code":"A"}],
              "entries":[{"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"A":"27.00"}}]})"))});
    ASSERT_EQ(db.standards.size(), 2);
    EXPECT_EQ(db.standards.at(0), local);
    const TimeStandardSet added = db.standards.at(1);
    // A new set normally takes the key as its ID, but that ID is in use here. It needs another
    // one, since two sets with one ID could not be told apart by links or references.
    EXPECT_NE(added.id, local.id);
    EXPECT_EQ(added.name, QStringLiteral("Renamed"));
    // The link is now the only thing that ties K to the new set, so it must store the new ID and
    // not the key.
    EXPECT_EQ(ids.standardSets.at(K).setID, uuidText(added.id));
}

// A course of a set belongs to one link at a time. These steps build on each other: the second
// record is first emptied by an update of the first, then both are removed in turn.
TEST(StandardsSyncMappingTest, CoursesMoveBetweenLinksAndRemovalsTakeOnlyTheirCourses)
{
    // Linked in two records: K for yards, K2 for long course.
    TeamDatabase db = databaseWith({junior()});
    SyncIDMap ids;
    ids.standardSets[K] = SyncStandardLink(SET, {Course::scy});
    ids.standardSets[K2] = SyncStandardLink(SET, {Course::lcm});

    // K now also carries long course: K2 loses it, and stays with no course.
    apply(db, ids,
          {MacSyncChange::upsert(K, json(R"({"name":"Junior SCY","levels":[{"code":"A"}],
              "entries":[{"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"A":"29.00"}},
                         {"eventName":"50 Free","gender":"female","course":"LCM","levelTimes":{"A":"33.00"}}]})"))},
          {K, K2});
    EXPECT_EQ(ids.standardSets.at(K).courses, (QStringList{"Y", "L"}));
    // The link stays although it is empty. If both links kept long course, the same times would go
    // out in two records, and removing either would delete times the other still carries.
    EXPECT_TRUE(ids.standardSets.at(K2).courses.isEmpty());
    TimeStandardSet set = db.standards.at(0);
    // The record replaces its courses completely: 29.99 becomes 29.0, and the long-course time of
    // 3725.5 in the third column goes, because the record has no time for that level.
    EXPECT_EQ(set.rows[0].faster, (std::vector<CutTimes>{{29.0, 0, 0, 0}, {}, {33.0, 0, 0}}));
    EXPECT_EQ(set.rows[0].slower, (std::vector<CutTimes>{{31.0}, {}, {}})) << "slower times stay";
    // The diving row and the age-band row had yards times only, and the record lists neither.
    EXPECT_EQ(set.rows.size(), 1u) << "rows whose only times were in the record's courses go";

    // Removing K2 (no course left) keeps the set; removing K takes its
    // courses, and the slower time keeps the row and the set.
    apply(db, ids, {MacSyncChange::remove(K2)});
    EXPECT_FALSE(ids.standardSets.contains(K2));
    ASSERT_EQ(db.standards.size(), 1);
    apply(db, ids, {MacSyncChange::remove(K)});
    EXPECT_TRUE(ids.standardSets.empty());
    ASSERT_EQ(db.standards.size(), 1);
    // The phone's records carry no slower times, so a removal there says nothing about them, and
    // the row that holds 31.0 has to survive.
    EXPECT_EQ(db.standards.at(0).rows.size(), 1u);

    // A set whose only times were the removed record's is removed.
    TeamDatabase plain = databaseWith({junior()});
    SyncIDMap plainIDs;
    // Leaves yards times as the only content, so removing the yards record empties every row and
    // then the set.
    for (StandardRow& r : plain.standards[0].rows) {
        r.slower = {{}, {}, {}};
        r.faster[2].clear();
    }
    plainIDs.standardSets[K] = SyncStandardLink(SET, {Course::scy});
    apply(plain, plainIDs, {MacSyncChange::remove(K)});
    EXPECT_TRUE(plain.standards.isEmpty());

    // A removal of a key that names no set only drops the link.
    SyncIDMap stray;
    // The link points to a random ID that no set has. The removal must not fall back on another
    // set, so the one in the database has to stay exactly as it was.
    stray.standardSets[K] = SyncStandardLink(QUuid::createUuid(), {Course::scy});
    TeamDatabase untouched = databaseWith({junior()});
    apply(untouched, stray, {MacSyncChange::remove(K)});
    EXPECT_TRUE(stray.standardSets.empty());
    EXPECT_EQ(untouched.standards.at(0), junior());
}

TEST(StandardsSyncMappingTest, AdoptionByNameAndUnreadablePayloads)
{
    TimeStandardSet local = junior();
    // With no times in the set, only its name, its links and the known keys can decide whether it
    // is adopted.
    local.rows.clear();
    const QString derivedYards = StandardsSyncMapping::derivedSetKey(local, Course::scy);
    const char* yards = R"({"name":"Junior SCY","levels":[{"code":"A"}],
        "entries":[{"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"A":"29.00"}}]})";
    struct Case {
        const char* title;
        SyncIDMap ids;
        std::set<QString> known;
        bool adopted;
    };
    SyncIDMap linked;
    linked.standardSets[K2] = SyncStandardLink(SET, {Course::scy});
    // A link that already covers yards, or a known derived yards key, means that the set has a
    // yards record of its own. A second yards record of the same name is then a different set, and
    // merging the two would overwrite times.
    const std::vector<Case> cases = {
        {"a set of the name without the suffix is adopted", {}, {}, true},
        {"not when it has a yards link", linked, {}, false},
        {"not when its derived yards key is known", {}, {derivedYards}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TeamDatabase db = databaseWith({local});
        SyncIDMap ids = c.ids;
        apply(db, ids, {MacSyncChange::upsert(K, json(yards))}, c.known);
        EXPECT_EQ(db.standards.size(), c.adopted ? 1 : 2);
        EXPECT_EQ(db.standards.at(c.adopted ? 0 : 1).name, QStringLiteral("Junior"));
        // An adopted set keeps its ID and the link leads to it; otherwise a second set named
        // Junior is made with the key as its ID.
        EXPECT_EQ(ids.standardSets.at(K).setID, c.adopted ? uuidText(SET) : K);
    }

    TeamDatabase db = databaseWith({local});
    SyncIDMap ids;
    // Each text is valid JSON but not an object. Such a payload must create neither a set nor a
    // link, because a link without content would later be sent as an empty record.
    for (const char* bad : {"[]", "12", "null"}) {
        SCOPED_TRACE(bad);
        apply(db, ids, {MacSyncChange::upsert(K, json(bad))});
        EXPECT_EQ(db.standards.at(0), local);
        EXPECT_TRUE(ids.standardSets.empty());
    }
}

} // namespace standards_sync_mapping_test
} // namespace qvl
namespace qvl {
namespace standards_sync_mapping_test {

TEST(StandardsSyncMappingTest, AnEntryIDNamesOneEntry)
{
    // The phone gives a diving entry the ID this computer derives for the
    // 50 free's yards entry, and two entries one ID: neither may make two
    // entries of one ID in what goes back, which would pull the 50 free's
    // times into the diving row on the next reading.
    TimeStandardSet local = junior();
    // Keeps only the 50 free, the row from which the ID used below is derived.
    local.rows.resize(1);
    const QString stolen = StandardsSyncMapping::derivedEntryID(local.rows[0], Course::scy);
    // The first entry has no ID, so the derived one belongs to it. The diving entry claims that
    // same ID, and the last two entries share another.
    const QByteArray payload = R"({"name":"Junior","levels":[{"code":"A"}],"entries":[
        {"eventName":"50 Free","gender":"female","course":"SCY","levelTimes":{"A":"29.00"}},
        {"id":")" + stolen.toUtf8() + R"(","eventName":"Diving","gender":"male","course":"SCY","levelTimes":{"A":"250.00"}},
        {"id":"00000000-0000-0000-0000-0000000000F7","eventName":"100 Back","gender":"female","course":"SCY","levelTimes":{"A":"1:05.00"}},
        {"id":"00000000-0000-0000-0000-0000000000F7","eventName":"100 Fly","gender":"female","course":"SCY","levelTimes":{"A":"1:04.00"}}]})";
    const TeamDatabase db = databaseWith({local});
    SyncContext context(db, {}, {}, std::nullopt);
    const StandardsSyncMapping m = fixedMapping();
    StandardSyncItem existing;
    // The item is built by hand instead of through a key, so it has no stored entry IDs and the
    // derived ones must be used.
    existing.set = local;
    existing.name = local.name;
    const auto once = roundTrip(m, json(payload), K, existing, context);
    ASSERT_TRUE(once);
    QStringList ids;
    for (const WireJSON& entry : once->arrayForKey(u"entries"))
        ids << entry.stringForKey(u"id").value_or(QString());
    ASSERT_EQ(ids.size(), 4);
    // The count of distinct values catches a repeated ID, and the text added on failure shows
    // which one it was.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 4) << ids.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ids.at(0), stolen) << "the 50 free keeps its own derived ID";
    const auto twice = roundTrip(m, *once, K, existing, context);
    ASSERT_TRUE(twice);
    // A second pass must change nothing. If the IDs were settled differently each time, every sync
    // would find a difference and send the record again.
    EXPECT_EQ(canonicalBytes(m, *twice), canonicalBytes(m, *once));
}

// The record is read field by field from the payload; it must take every
// field exactly as the phone's reader of the whole record does, odd values
// included.
TEST(StandardsSyncMappingTest, TheRecordIsReadAsThePhonesReaderReadsIt)
{
    const char* const payloads[] = {
        R"({"name":"Set","notes":"n","category":"other","id":"00000000-0000-0000-0000-0000000000A1",
            "levels":[{"id":"00000000-0000-0000-0000-0000000000d1","code":"A","name":"Cut A"},
                      {"code":7},{"id":"{00000000-0000-0000-0000-0000000000D2}"},3,null,[],{}],
            "entries":[{"id":"00000000-0000-0000-0000-0000000000F1","eventName":"50 Free","gender":"female",
                        "course":"SCY","minAge":11,"maxAge":12,"standardTime":"30.00","levelTimes":{"A":"29.99"}}]})",
        // Ages of every kind the reader takes or refuses.
        R"({"entries":[{"minAge":"12","maxAge":" 14 "},{"minAge":12.7,"maxAge":-3},{"minAge":1e12,"maxAge":true},
                       {"minAge":null,"maxAge":"abc"},{"minAge":"1e3","maxAge":"0x10"},{"minAge":[],"maxAge":{}}]})",
        // IDs that are not of the plain form, and texts that are not texts.
        R"({"entries":[{"id":"00000000-0000-0000-0000-0000000000f1"},{"id":"00000000-0000-0000-0000-0000000000F1\n"},
                       {"id":"00000000-0000-0000-0000-0000000000F"},{"id":"00000000_0000-0000-0000-0000000000F1"},
                       {"id":12},{"eventName":50,"gender":null,"course":["SCY"],"standardTime":30}]})",
        // Level times: one that is no text spoils the map; an empty map is a map.
        R"({"entries":[{"levelTimes":{"A":"1:02.50","B":61.5}},{"levelTimes":{}},{"levelTimes":"A"},
                       {"levelTimes":{"":"", "a":"x"}}, 5, "entry", null]})",
        // Lists that are not lists.
        R"({"entries":{"a":{}},"levels":"A"})",
        R"({"entries":[],"levels":[]})",
        R"({})",
        R"([{"entries":[]}])",
        R"("text")",
    };
    for (const char* text : payloads) {
        SCOPED_TRACE(text);
        const WireJSON payload = json(text);
        // The expected value comes from the other reader and is not written out, so the two can't
        // drift apart unnoticed. A field or rule changed in one of them has to be changed in the
        // other.
        EXPECT_EQ(StandardsSyncMapping::readRecord(payload), HRNStandardSet::fromJson(payload.toJsonValue()));
    }
}

// Row lists shorter or longer than the set's columns: a time past the last
// column is none, in which courses have times and in what goes out.
TEST(StandardsSyncMappingTest, OnlyTimesWithinTheColumnsCount)
{
    TimeStandardSet set;
    set.id = SET;
    set.name = QStringLiteral("Ragged");
    set.designators = {designator(1, "A"), designator(2, "B")};
    // 50.0 stands at index 2, but the set has two columns, so yards has no time that counts.
    const StandardRow pastTheColumns = row(ROW1, Stroke::free, 50, {{0, 0, 50.0}, {}, {}});
    // The -1 is no time either, so short-course metres doesn't count. In long course 61.5 counts,
    // and 70.0 lies past the columns.
    const StandardRow longCourse = row(ROW2, Stroke::back, 100, {{}, {-1, 0}, {0, 61.5, 70.0}});
    const StandardRow oneList = row(ROW3, Stroke::fly, 100, {{}});
    set.rows = {pastTheColumns, longCourse, oneList};
    EXPECT_EQ(StandardsSyncMapping::coursesWithTimes(set), QList<Course>{Course::lcm});

    const TeamDatabase db = databaseWith({set});
    const SyncIDMap ids;
    const QString key = StandardsSyncMapping::derivedSetKey(set, Course::lcm);
    const WireJSON payload = payloadOf(db, ids, key);
    const WireJSON::Array entries = payload.arrayForKey(u"entries");
    ASSERT_EQ(entries.size(), 1u);
    // Only column B is written, as 61.5 seconds is 1:01.50. If 70.0 were used as well, there would
    // be no level code to write it under.
    EXPECT_EQ(QString::fromUtf8(entries.at(0).valueForKey(u"levelTimes")->write()), QStringLiteral(R"({"B":"1:01.50"})"));

    // Read back over its set, the record keeps the time it carries.
    TeamDatabase back = db;
    SyncIDMap backIDs;
    // There is no link yet: the set is found because the key is the one derived from its own ID
    // and the course.
    apply(back, backIDs, {MacSyncChange::upsert(key, payload)});
    ASSERT_EQ(back.standards.size(), 1);
    const TimeStandardSet& read = back.standards.at(0);
    ASSERT_EQ(read.rows.size(), 1u);
    // The row is matched by its event, so it keeps its ID; a fresh one would change the entry ID
    // derived from it. The other two rows have no time that counts and are gone.
    EXPECT_EQ(read.rows[0].id, ROW2);
    EXPECT_EQ(read.rows[0].faster[2], (CutTimes{0, 61.5, 70.0})) << "the time past the columns stays";
    // backIDs may have changed during the reading, but the payload under the same key must not.
    EXPECT_EQ(QString::fromUtf8(payloadOf(back, backIDs, key).write()), QString::fromUtf8(payload.write()));
}

// A set of thousands of levels where an entry carries one time, at the last
// level: the row keeps its full length in that course, and the set goes back
// to the phone, and into its own document, exactly as a plain list of
// seconds would have written it.
TEST(StandardsSyncMappingTest, OneTimeAtTheLastOfThousandsOfLevelsIsWrittenBackAsItCame)
{
    constexpr int levels = 4000;
    // Keys are in alphabetical order, and empty notes are included, because the text is compared
    // byte for byte with what the mapping writes.
    QByteArray text = R"({"category":"other","entries":[{"course":"SCM","eventName":"50 Freestyle","gender":"female",)"
                      R"("id":"00000000-0000-0000-0000-0000000000F1","levelTimes":{"L4000":"30.00"},)"
                      R"("standardTime":"30.00"}],"id":")" + K.toUtf8() + R"(","levels":[)";
    for (int i = 0; i < levels; ++i) {
        // Each arg call fills the lowest-numbered marker that is left, wherever it occurs, so one
        // call puts the level number into both the code and the name.
        text += QStringLiteral(R"(%1{"code":"L%2","id":"%3","name":"Level %2"})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i + 1)
                    .arg(uuidText(stableSyncUUID({QStringLiteral("level"), QString::number(i)})))
                    .toUtf8();
    }
    text += R"(],"name":"Wide","notes":""})";
    const WireJSON incoming = WireJSON::read(text);
    // If the JSON writer itself changed the text, the later comparison would fail for a reason
    // that has nothing to do with the mapping, so that is ruled out first.
    ASSERT_EQ(incoming.write(), text) << "the payload is written in the form the mapping writes";

    TeamDatabase db;
    SyncIDMap ids;
    apply(db, ids, {MacSyncChange::upsert(K, incoming)});
    ASSERT_EQ(db.standards.size(), 1);
    const TimeStandardSet& set = db.standards.at(0);
    ASSERT_EQ(set.designators.size(), size_t(levels));
    ASSERT_EQ(set.rows.size(), 1u);
    const StandardRow& read = set.rows[0];
    ASSERT_EQ(read.faster.size(), 3u);
    // Courses the record doesn't mention stay as empty lists and are not filled with thousands of
    // zeros.
    EXPECT_TRUE(read.faster[0].empty());
    EXPECT_TRUE(read.faster[2].empty());
    EXPECT_EQ(read.faster[1].size(), size_t(levels));
    // The index is the column, so the one time must stand at 3999 with no time before it. A list
    // that dropped the empty places would give L1 the time of L4000.
    EXPECT_EQ(read.faster[1][levels - 1], 30.0);
    EXPECT_EQ(read.faster[1][levels - 2], 0.0);

    // Covers the IDs as well: the levels keep theirs as column IDs, and the entry gets its own
    // back through the link.
    EXPECT_EQ(payloadOf(db, ids, K).write(), text);

    // The row's document form: every column of the course, 0 where no time.
    QJsonArray scm;
    // Levels 1 to 3999 are written as 0 and the last as 30, so the document has 4000 numbers for
    // this course and empty lists for the other two.
    for (int i = 0; i < levels - 1; ++i)
        scm.append(0);
    scm.append(30.0);
    const QJsonArray faster{QJsonArray{}, scm, QJsonArray{}};
    const QJsonObject written = read.toJson().toObject();
    EXPECT_EQ(QJsonDocument(written.value(QStringLiteral("faster")).toArray()).toJson(QJsonDocument::Compact),
              QJsonDocument(faster).toJson(QJsonDocument::Compact));
    // Reading the document form back must give an equal row, and writing that row again the same
    // text, so that saving and loading doesn't alter the set.
    const StandardRow again = StandardRow::fromJson(written);
    EXPECT_EQ(again, read);
    EXPECT_EQ(QJsonDocument(again.toJson().toObject()).toJson(), QJsonDocument(written).toJson());
}

} // namespace standards_sync_mapping_test
} // namespace qvl
