/*
 * Checks how event files and time standard files are brought into a team database, with small
 * built values first and then the real fixture files. Each import test fills a TeamDatabase, runs
 * one import on it and reads both the returned report and the changed lists. Several tests import
 * the same content a second time, because repeating an import must neither double the events nor
 * leave a second standard set. The last test runs an import inside a DatabaseStore mutation, so
 * that the change can be undone as one named action.
 */
#include "io/hytek_file_imports.h"

#include "common/test_support.h"
#include "formats/hytek/hytek_standards.h"
#include "io_fixture.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/document/text_decoding.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::event;
using test::localDay;

// Builds the common input of the hand-made EV3 tests: a two-day meet in yards with three entry
// events and two sessions. Tests adjust single fields afterwards and rely on the order of the
// events given here.
EV3Meet eventsFile(const QString& name, const QDateTime& start)
{
    EV3Meet file;
    file.name = name;
    file.facility = QStringLiteral("Natatorium");
    file.startDate = start;
    file.endDate = start.addDays(1);
    file.courseMode = QStringLiteral("scy");
    // The numbers stand out of order (2, 1, 5A) on purpose for the sorting check: a meet that
    // lists them ascending after the import was sorted, not just appended to.
    file.events = {event(EventKind::entry, 2, Stroke::back, 100, Gender::male),
                   event(EventKind::entry, 1, Stroke::free, 50, Gender::female),
                   event(EventKind::entry, 5, Stroke::fly, 100, Gender::female, QStringLiteral("A"))};
    Session s1;
    // Sessions carry only a number, so a session name seen after an import can't have come from
    // this file.
    s1.number = 1;
    Session s2;
    s2.number = 2;
    file.sessions = {s1, s2};
    return file;
}

// The file as the page reads it for each import: every event a fresh record.
EV3Meet reread(EV3Meet file)
{
    // Works on the by-value copy, so the caller's file keeps its own IDs and can be reread again.
    // With new IDs on each import, a repeated event can be recognized only by its content.
    for (MeetEvent& e : file.events)
        e.id = QUuid::createUuid();
    return file;
}

// Reduces a meet to its (number, letter) pairs in stored order, so that one comparison checks
// count, content and order together. The kind is not part of the pair and has to be checked
// separately.
std::vector<std::pair<qint64, QString>> numbersOf(const Meet& meet)
{
    std::vector<std::pair<qint64, QString>> out;
    for (const MeetEvent& e : meet.events)
        out.emplace_back(e.number, e.letter);
    return out;
}

TEST(EV3Import, SameNameInOtherCaseThatDayReceivesTheEvents)
{
    TeamDatabase db;
    Meet held;
    held.name = QStringLiteral("Fall Classic");
    // The held meet starts at 9 and the file names only the day, so finding this meet shows that
    // the calendar day is compared and not the exact time.
    held.startDate = localDay(2025, 10, 4, 9);
    held.events = {event(EventKind::entry, 5, Stroke::free, 50, Gender::male),
                   event(EventKind::result, 1, Stroke::free, 50, Gender::female)};
    Session one;
    one.number = 1;
    // The file's session 1 has no name; this one must survive the import.
    one.name = QStringLiteral("Morning");
    held.sessions = {one};
    held.eligibility.maxIndividualEntries = 4;
    held.eligibility.maxRelayEntries = 2;
    db.meets.append(held);

    EV3Meet file = eventsFile(QStringLiteral("FALL CLASSIC"), localDay(2025, 10, 4));
    file.maxIndividual = 6;
    file.maxRelay = 0;
    const ImportReport report = importEV3Events(file, QStringLiteral("fall.ev3"), db, {});
    EXPECT_EQ(report.kind, QStringLiteral("Meet Events (EV3/HYV)"));
    EXPECT_EQ(report.fileName, QStringLiteral("fall.ev3"));
    EXPECT_EQ(report.meetsAdded, 0);
    // "5A" beside entry event 5 is added; result event 1 does not block
    // entry event 1.
    EXPECT_EQ(report.eventsAdded, 3);
    EXPECT_EQ(report.duplicatesSkipped, 0);
    ASSERT_EQ(db.meets.size(), 1);
    const Meet& m = db.meets.front();
    // The meet held 5 and result 1, and the file brings 2, 1 and 5A. Sorted by number, then
    // letter, that gives 1, 1, 2, 5, 5A, as an empty letter comes before "A".
    EXPECT_EQ(numbersOf(m), (std::vector<std::pair<qint64, QString>>{{1, QString()},
                                                                      {1, QString()},
                                                                      {2, QString()},
                                                                      {5, QString()},
                                                                      {5, QStringLiteral("A")}}));
    // Both events 1 have the same key. The result was held before the file's entry arrived, so a
    // stable sort leaves it in front.
    EXPECT_EQ(m.events[0].kind, EventKind::result); // equal keys keep their order
    EXPECT_EQ(m.eligibility.maxIndividualEntries, 6);
    EXPECT_EQ(m.eligibility.maxRelayEntries, 2); // 0 keeps the meet's
    ASSERT_EQ(m.sessions.size(), 2u);
    // Session 1 is matched by its number and left alone; only session 2 is added.
    EXPECT_EQ(m.sessions[0].name, QStringLiteral("Morning"));
    EXPECT_EQ(m.sessions[1].number, 2);
    EXPECT_EQ(m.name, QStringLiteral("Fall Classic"));
    EXPECT_EQ(m.courseMode.raw, QStringLiteral("Y"));

    // Another start day makes a meet, with the file's values.
    const ImportReport other =
        importEV3Events(reread(eventsFile(QStringLiteral("Fall Classic"), localDay(2025, 10, 5))),
                        QStringLiteral("f.ev3"), db, {});
    EXPECT_EQ(other.meetsAdded, 1);
    EXPECT_EQ(other.eventsAdded, 3);
    ASSERT_EQ(db.meets.size(), 2);
    // Fetched anew from the list: adding a meet may move the stored elements, so the earlier
    // reference m must not be used from here on.
    const Meet& made = db.meets.back();
    EXPECT_EQ(made.courseMode.raw, QStringLiteral("Y")); // "scy" is yards
    EXPECT_EQ(made.location, QStringLiteral("Natatorium"));
    // The end day is the file's own, one day after its start on the 5th.
    EXPECT_EQ(made.endDate, localDay(2025, 10, 6));
}

TEST(EV3Import, SameFileTwiceAddsNothing)
{
    TeamDatabase db;
    // Without a name the meet is stored under a fallback name. The second import must arrive at
    // the same name and day, or it would make another meet.
    const EV3Meet file = eventsFile(QString(), localDay(2025, 1, 1));
    const ImportReport first = importEV3Events(reread(file), QStringLiteral("a.ev3"), db, {});
    EXPECT_EQ(first.meetsAdded, 1);
    EXPECT_EQ(db.meets.front().name, QStringLiteral("Imported Meet"));
    const ImportReport second = importEV3Events(reread(file), QStringLiteral("a.ev3"), db, {});
    EXPECT_EQ(second.meetsAdded, 0);
    EXPECT_EQ(second.eventsAdded, 0);
    EXPECT_EQ(second.duplicatesSkipped, 3);
    EXPECT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets.front().events.size(), 3u);
    // Counts of zero are left out of the summary, so only the skipped events are named.
    EXPECT_EQ(second.summaryText(), QStringLiteral("3 duplicates skipped"));
}

// No event is stored with its lowest age above its highest: a swimmer's
// group takes the open top, a relay's summed ages theirs, and the report
// names each.
TEST(EV3Import, AnAgeGroupWithItsLowestAgeAboveItsHighestIsStoredInOrder)
{
    TeamDatabase db;
    EV3Meet file = eventsFile(QStringLiteral("Fall Classic"), localDay(2025, 10, 4));
    // Indexes follow the order in eventsFile: events[0] is number 2, an individual event, and
    // events[1] is number 1, turned into a relay below.
    file.events[0].lowAge = 12;
    file.events[0].highAge = 10;
    file.events[1].isRelay = true;
    file.events[1].lowAge = 120;
    file.events[1].highAge = 109;
    const ImportReport report = importEV3Events(reread(file), QStringLiteral("fall.ev3"), db, {});
    ASSERT_EQ(db.meets.size(), 1);
    // Looks at the stored events rather than the file's, and includes 5A, whose ages were not
    // touched.
    for (const MeetEvent& e : db.meets.front().events)
        EXPECT_LE(e.lowAge, e.highAge) << e.number;
    EXPECT_TRUE(report.exceptions.contains(
        QStringLiteral("The age group 12-10 has its lowest age above its highest: stored as 12-109.")))
        << report.exceptions.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.exceptions.contains(
        QStringLiteral("The age group 120-109 has its lowest age above its highest: stored as 120-999.")))
        << report.exceptions.join(QLatin1Char('\n')).toStdString();
}

// A meet chosen by ID receives the events although the file's name and start day both differ from
// it. Its name, day, course and lanes must stay as they were.
TEST(EV3Import, TargetMeetKeepsItsOwnFields)
{
    TeamDatabase db;
    Meet target;
    target.name = QStringLiteral("Chosen");
    target.startDate = localDay(2024, 3, 3);
    target.courseMode.raw = QStringLiteral("L");
    target.lanes = 10;
    db.meets.append(target);
    ImportOptions options;
    // The list holds a copy of target with the same ID, so the local value still serves both to
    // choose the meet and to compare with afterwards.
    options.targetMeetID = target.id;
    const ImportReport report =
        importEV3Events(eventsFile(QStringLiteral("Other"), localDay(2025, 1, 1)), QString(), db, options);
    EXPECT_EQ(report.meetsAdded, 0);
    ASSERT_EQ(db.meets.size(), 1);
    const Meet& m = db.meets.front();
    EXPECT_EQ(m.name, QStringLiteral("Chosen"));
    EXPECT_EQ(m.startDate, target.startDate);
    EXPECT_EQ(m.courseMode.raw, QStringLiteral("L"));
    EXPECT_EQ(m.lanes, 10);
    EXPECT_EQ(m.events.size(), 3u);
}

TEST(STDImport, SetOfTheSameNameIsReplacedInPlaceKeepingItsID)
{
    TeamDatabase db;
    TimeStandardSet a, old, c;
    a.name = QStringLiteral("A");
    old.name = QStringLiteral("Junior Cuts");
    old.description = QStringLiteral("old");
    c.name = QStringLiteral("C");
    // The set to be replaced stands in the middle, so that a removal followed by an append would
    // show as a changed position.
    db.standards = {a, old, c};

    TimeStandardSet incoming;
    incoming.name = QStringLiteral("JUNIOR cuts");
    incoming.description = QStringLiteral("new");
    // The old set has no designators, so a count of one proves that the contents were taken over
    // and not only the name and description.
    incoming.designators = {Designator{}};
    const ImportReport report = importHytekStandards(incoming, QStringLiteral("j.std"), db);
    EXPECT_EQ(report.kind, QStringLiteral("Time Standards (STD)"));
    // A replacement counts as one standard added, just like the new set further down.
    EXPECT_EQ(report.standardsAdded, 1);
    ASSERT_EQ(db.standards.size(), 3);
    const TimeStandardSet& replaced = db.standards[1];
    EXPECT_EQ(replaced.id, old.id);
    EXPECT_EQ(replaced.name, QStringLiteral("JUNIOR cuts"));
    EXPECT_EQ(replaced.description, QStringLiteral("new"));
    EXPECT_EQ(replaced.designators.size(), 1u);

    TimeStandardSet other;
    other.name = QStringLiteral("Senior");
    EXPECT_EQ(importHytekStandards(other, QString(), db).standardsAdded, 1);
    ASSERT_EQ(db.standards.size(), 4);
    // A set whose name is not held yet goes to the end and keeps the ID it came with.
    EXPECT_EQ(db.standards.back().id, other.id);
}

const QString kHytek = QStringLiteral("hytek/");

// Decodes the fixture's bytes to text before parsing. The result is empty if the parser rejects
// the text, so a caller has to check it before the first use.
std::optional<EV3Meet> readEventsFixture(const QString& name)
{
    return EV3Meet::parse(decodeTextFile(test::readFixture(kHytek + name)));
}

TEST(EV3Import, EveryRealEventsFileTwice)
{
    const QStringList names = QDir(test::fixturePath(kHytek))
                                  .entryList({QStringLiteral("*.ev3"), QStringLiteral("*.hyv")}, QDir::Files,
                                             QDir::Name);
    // Guards the loop: if no fixtures were found it would run zero times and the test would pass
    // without checking anything.
    ASSERT_EQ(names.size(), 4);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // A new database for each file keeps one file's meet from being matched by the next.
        TeamDatabase db;
        const auto parsed = readEventsFixture(name);
        ASSERT_TRUE(parsed.has_value());
        const qint64 events = qint64(parsed->events.size());
        ASSERT_GT(events, 0);
        const ImportReport first = importEV3Events(*parsed, name, db, {});
        EXPECT_EQ(first.meetsAdded, 1);
        // A file may repeat an event within itself, so the first import may already skip some;
        // added and skipped together must account for the whole file.
        EXPECT_EQ(first.eventsAdded + first.duplicatesSkipped, events);
        EXPECT_TRUE(first.exceptions.isEmpty());

        // Parsed again from disk, as when the same file is opened twice. Dereferencing without a
        // check relies on the successful parse of the same fixture above.
        const ImportReport second = importEV3Events(*readEventsFixture(name), name, db, {});
        EXPECT_EQ(second.meetsAdded, 0);
        EXPECT_EQ(second.eventsAdded, 0);
        EXPECT_EQ(second.duplicatesSkipped, events);
        ASSERT_EQ(db.meets.size(), 1);
        // The meet was made by the first import, so it holds exactly what that import added.
        EXPECT_EQ(qint64(db.meets.front().events.size()), first.eventsAdded);
        const auto& list = db.meets.front().events;
        // The comparison is strict, so events with equal number and letter, such as an entry and a
        // result, count as sorted in either order.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const MeetEvent& x, const MeetEvent& y) {
            return x.number != y.number ? x.number < y.number : x.letter < y.letter;
        }));
    }
}

TEST(STDImport, RealStandardsFileTwiceLeavesOneSet)
{
    const auto set = parseHytekStandards(test::readFixture(kHytek + QStringLiteral("standards.std")),
                                         QStringLiteral("standards.std"));
    ASSERT_TRUE(set.has_value());
    TeamDatabase db;
    importHytekStandards(*set, QStringLiteral("standards.std"), db);
    // Copied by value before the second import, which overwrites the set in this place.
    const QUuid firstID = db.standards.front().id;
    auto again = parseHytekStandards(test::readFixture(kHytek + QStringLiteral("standards.std")),
                                     QStringLiteral("standards.std"));
    importHytekStandards(*again, QStringLiteral("standards.std"), db);
    ASSERT_EQ(db.standards.size(), 1);
    EXPECT_EQ(db.standards.front().id, firstID);
    // After the second import the set has the first one's ID but the rows of the second parse.
    EXPECT_EQ(db.standards.front().rows, again->rows);
}

TEST(ImportThroughTheStore, UndoGivesTheDatabaseBack)
{
    DatabaseStore store;
    EXPECT_TRUE(store.mutate(QStringLiteral("Set Up"), [](TeamDatabase& db) {
        Meet m;
        m.name = QStringLiteral("Meet Events-2023");
        db.meets.append(m);
    }));
    // A full copy, not a reference into the store, so it still holds the state before the import
    // when compared at the end.
    const TeamDatabase original = store.db();
    // Comparing encoded bytes covers whatever the encoding writes, without listing fields one by
    // one.
    const QByteArray before = qvl::encodeDatabase(original);
    const auto parsed = readEventsFixture(QStringLiteral("Meet Events-2023 Tennessee vs Louisville-12Oct2023-002.ev3"));
    ASSERT_TRUE(parsed.has_value());
    ImportReport report;
    // The report is carried out of the mutation through the captured reference and read once
    // mutate has returned.
    EXPECT_TRUE(store.mutate(QStringLiteral("Import x.ev3"),
                 [&](TeamDatabase& db) { report = importEV3Events(*parsed, QStringLiteral("x.ev3"), db, {}); }));
    // Together with the changed encoding below, this makes sure that there is something to undo;
    // otherwise the final comparison would prove nothing.
    EXPECT_GT(report.eventsAdded, 0);
    EXPECT_NE(qvl::encodeDatabase(store.db()), before);
    EXPECT_EQ(store.undoActionName(), std::optional<QString>(QStringLiteral("Import x.ev3")));
    store.undo();
    // Undo stamps the database as changed now, which may be a later second
    // than before the import; everything else must be as it was.
    TeamDatabase undone = store.db();
    EXPECT_GE(undone.updatedAt, original.updatedAt);
    undone.updatedAt = original.updatedAt;
    EXPECT_EQ(qvl::encodeDatabase(undone), before);
}

} // namespace
} // namespace qvl
