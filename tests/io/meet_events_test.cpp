/*
 * Checks the path of a meet program from raw bytes into the team database. Loading tests feed
 * bytes or a path to the reader and look at which format or archive member it settles on, or how
 * it refuses. Import tests then build a small program in memory, run MeetEventsImport::apply on a
 * TeamDatabase it changes in place, and compare both the returned counts and the stored meet.
 * Preview and summary text are checked against the same rules. The tests share builder helpers but
 * no state, since each one starts from its own database.
 */
#include "analysis/eligibility_engine.h"
#include "io/import/meet_events_file.h"
#include "io/import/meet_events_import.h"

#include "store/backups/zip_writer.h"
#include "common/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace meet_events_test {
namespace {

const char* const kEV3 = "hytek/Meet Events-2023 Tennessee vs Louisville-12Oct2023-002.ev3";
const char* const kHYV = "hytek/Meet Events-2023 Tennessee vs Louisville-12Oct2023-002.hyv";

// Members go into the archive in the order given, which matters to the tests that ask which member
// wins.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter writer;
    for (const auto& [name, data] : members)
        writer.add(name, data);
    // A fixed date and time keeps the archive independent of the clock.
    return writer.archiveData(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
}

// Sets just the fields given here; kind, stroke, letter, division and the relay flag stay at
// MeetEvent's defaults, so a test that needs others assigns them afterwards. Ages 0 to 109 stand
// for an open event throughout.
MeetEvent fileEvent(qint64 number, Gender gender, qint64 low, qint64 high, qint64 distance = 100)
{
    MeetEvent e;
    e.number = number;
    e.gender = gender;
    e.lowAge = low;
    e.highAge = high;
    e.distance = distance;
    return e;
}

// Without a start time or date the session carries a number alone, which is enough where a test is
// about matching or counting.
Session session(qint64 number, const QString& startTime = {}, std::optional<QDateTime> date = std::nullopt)
{
    Session s;
    s.number = number;
    s.startTime = startTime;
    s.date = date;
    return s;
}

// Runs one table of inputs through the loader. Content outranks the extension in several rows: EV3
// bytes load as program.dat, and LENEX bytes load although the name ends in .ev3.
TEST(MeetEventsFileLoad, ChoosesTheKindByContentAndName)
{
    const QByteArray ev3 = test::readFixture(QString::fromLatin1(kEV3));
    const QByteArray hyv = test::readFixture(QString::fromLatin1(kHYV));
    // The root is in lower case here and in upper case in the next sample, so the two together
    // show that the root's case doesn't matter. One event is the least that counts as a program.
    const QByteArray lenex = "<?xml version=\"1.0\"?>\n<lenex version=\"3.0\"><MEETS><MEET name=\"M\"><EVENTS>"
                             "<EVENT number=\"1\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\"/></EVENT>"
                             "</EVENTS></MEET></MEETS></lenex>";
    // Recognisable as LENEX but without any meet, so there are no events to load.
    const QByteArray noProgram = "<?xml version=\"1.0\"?>\n<LENEX version=\"3.0\"><MEETS/></LENEX>";
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* name;
        bool loads;
        // Expected value of the loader's third, output argument. It stays empty in every row, for
        // refused input as well as for loaded input.
        const char* laterKind;
    };
    // The zip rows fix the choice of member. A LENEX member is taken first and the choice is
    // final: m.xml without events makes the load fail even though a good m.ev3 lies beside it.
    // Folders and upper-case extensions are accepted, as in a/m.LENEX, while .lxf and .txt members
    // and those under __MACOSX are passed over whatever they contain.
    const Case cases[] = {
        {"empty bytes", {}, "x.dat", false, ""},
        {"empty ev3", {}, "x.ev3", false, ""},
        {"ev3 under another name", ev3, "program.dat", true, ""},
        {"text without semicolons", "just some words\nand more", "program.dat", false, ""},
        {"hyv by its name", hyv, "meet.hyv", true, ""},
        {"lenex root in lower case", lenex, "anything.ev3", true, ""},
        {"lenex member of a zip", zipOf({{QStringLiteral("m.lef"), lenex}, {QStringLiteral("m.ev3"), ev3}}), "p.zip",
         true, ""},
        {"lenex member without a program hides the ev3",
         zipOf({{QStringLiteral("m.xml"), noProgram}, {QStringLiteral("m.ev3"), ev3}}), "p.zip", false, ""},
        {"lenex as a .lenex member", zipOf({{QStringLiteral("a/m.LENEX"), lenex}}), "p.zip", true, ""},
        {"lenex only as lxf member", zipOf({{QStringLiteral("m.lxf"), lenex}}), "p.zip", false, ""},
        {"txt member never read", zipOf({{QStringLiteral("m.txt"), ev3}}), "p.zip", false, ""},
        {"macosx member never read", zipOf({{QStringLiteral("__MACOSX/m.ev3"), ev3}}), "p.zip", false, ""},
        {"dsv definition list", test::readFixture(QStringLiteral("formats/dsv/definition.dsv8")), "d.dsv8", true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QString laterKind;
        const std::optional<MeetEventsFile> file = MeetEventsFile::load(c.bytes, QString::fromLatin1(c.name), &laterKind);
        EXPECT_EQ(file.has_value(), c.loads);
        EXPECT_EQ(laterKind, QString::fromLatin1(c.laterKind));
        // A load that succeeds must bring events; an empty program has to come back as no file at
        // all.
        if (file) {
            EXPECT_FALSE(file->events.empty());
        }
    }
}

TEST(MeetEventsFileLoad, ArchiveTakesTheEV3BeforeAnEarlierHYV)
{
    const QByteArray ev3 = test::readFixture(QString::fromLatin1(kEV3));
    const QByteArray otherHYV = test::readFixture(QStringLiteral("hytek/meet.hyv"));
    const auto fromZip = MeetEventsFile::load(zipOf({{QStringLiteral("a.hyv"), otherHYV}, {QStringLiteral("b.EV3"), ev3}}),
                                              QStringLiteral("p.zip"));
    const auto direct = MeetEventsFile::load(ev3, QStringLiteral("b.ev3"));
    // Both optionals are dereferenced below, so the test has to stop here if either load failed.
    ASSERT_TRUE(fromZip && direct);
    // Read from the same member: the same program (ids are made afresh).
    EXPECT_EQ(fromZip->name, direct->name);
    EXPECT_EQ(fromZip->events.size(), direct->events.size());
    EXPECT_EQ(fromZip->sessions.size(), direct->sessions.size());
    EXPECT_EQ(direct->source, QStringLiteral("Hy-Tek EV3/HYV"));
    EXPECT_EQ(direct->name, QStringLiteral("2023 Tennessee vs. Louisville"));
    EXPECT_EQ(direct->location, QStringLiteral("Allan Jones Intercollegiate Aquatic Center"));
    EXPECT_TRUE(direct->city.isEmpty());
    // The comparison is strictly less, so events that share a number pass in either order.
    EXPECT_TRUE(std::is_sorted(direct->events.cbegin(), direct->events.cend(),
                               [](const MeetEvent& a, const MeetEvent& b) { return a.number < b.number; }));
}

// Each event falls into one group: a dive or a relay isn't counted again as a swim event. A count
// of exactly 1 takes the singular, while 0 takes the plural, as in "0 relays".
TEST(MeetEventsFileSummary, CountsSessionsSwimsRelaysAndDiving)
{
    MeetEventsFile file;
    file.sessions = {session(1)};
    MeetEvent dive = fileEvent(2, Gender::female, 0, 109, 0);
    dive.stroke = Stroke::diving;
    // The same dive is listed twice and counts as 2, so the summary counts list items and doesn't
    // merge equal ones.
    file.events = {fileEvent(1, Gender::female, 0, 109), dive, dive};
    EXPECT_EQ(file.summary(), QStringLiteral("1 session \u00b7 1 swim event \u00b7 0 relays \u00b7 2 diving"));
    MeetEvent relay = fileEvent(3, Gender::male, 0, 109);
    relay.isRelay = true;
    file.sessions.push_back(session(2));
    file.events = {relay, fileEvent(4, Gender::male, 0, 109), fileEvent(5, Gender::male, 0, 109)};
    EXPECT_EQ(file.summary(), QStringLiteral("2 sessions \u00b7 2 swim events \u00b7 1 relay \u00b7 0 diving"));
}

// The reader reports trouble by throwing Error. The detail text carries the bare file name and not
// the temporary folder's path.
TEST(ReadMeetEventsFile, RefusalsNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile is closed when the lambda returns, so the bytes are on disk before the returned
    // path is read.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    struct Case {
        QString path;
        QString title;
        QString detail;
    };
    // Building this list also writes the files. gone.ev3 is only named and not written, which
    // gives the read failure; the other two can be read but hold no events, and so get the second
    // title. The .lef row shows that a fitting extension doesn't help an empty program.
    const std::vector<Case> cases = {
        {dir.filePath(QStringLiteral("gone.ev3")), QStringLiteral("Couldn't read the file"), QStringLiteral("gone.ev3")},
        {write(QStringLiteral("notes.txt"), "hello"), QStringLiteral("No meet events found"),
         QStringLiteral("notes.txt isn't a meet events file. Export \"Meet Events\" from Zephane (.lxf / .lef), or use "
                        "the host's Hy-Tek events file (.ev3 / .hyv).")},
        {write(QStringLiteral("m.lef"), "<LENEX version=\"3.0\"/>"), QStringLiteral("No meet events found"),
         QStringLiteral("m.lef isn't a meet events file. Export \"Meet Events\" from Zephane (.lxf / .lef), or use "
                        "the host's Hy-Tek events file (.ev3 / .hyv).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // If the call returns normally, the next statement records the failure; without it a file
        // wrongly accepted would pass unnoticed.
        try {
            readMeetEventsFile(c.path);
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.title(), c.title);
            EXPECT_EQ(e.detail(), c.detail);
        }
    }
    // Guards against a reader that refuses everything: a real program written by the same helper
    // must load.
    const MeetEventsFile file = readMeetEventsFile(write(QStringLiteral("ok.ev3"), test::readFixture(QString::fromLatin1(kEV3))));
    EXPECT_FALSE(file.events.empty());
}

class MeetEventsImportTest : public ::testing::Test {
protected:
    // Both events have number 1 and ages 11 to 12 and differ only in gender, so a match made on
    // the number alone would hit the wrong one.
    void SetUp() override
    {
        meet.name = QStringLiteral("Home Meet");
        MeetEvent boys = fileEvent(1, Gender::male, 11, 12);
        MeetEvent girls = fileEvent(1, Gender::female, 11, 12);
        meet.events = {boys, girls};
        db.meets = {meet};
    }
    // Looks the meet up afresh on each call, because appending to db.meets may move its elements
    // and leave an older reference dangling.
    Meet& stored() { return db.meets[0]; }

    TeamDatabase db;
    // The meet as it was before any import. Tests change the copy in db and use this one for the
    // original ids and events.
    Meet meet;
};

// The third argument of apply says whether a matched event takes over the file's values, and the
// fourth whether stored events absent from the file are removed.
TEST_F(MeetEventsImportTest, MatchedEventIsUpdatedOrKeptAndOthersAreNoCandidates)
{
    MeetEventsFile file;
    file.events = {fileEvent(1, Gender::female, 11, 12, 200)};
    // apply writes into the database it is given, so the run without updating gets its own copy
    // and db is still untouched for the second run.
    TeamDatabase keep = db;
    const auto kept = MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), false, false, keep);
    EXPECT_EQ(kept.kept, 1);
    EXPECT_EQ(keep.meets[0].events, meet.events);

    const auto updated = MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), true, false, db);
    EXPECT_EQ(updated.updated, 1);
    EXPECT_EQ(updated.added, 0);
    EXPECT_EQ(stored().events[1].id, meet.events[1].id); // the girls' event keeps its identity
    EXPECT_EQ(stored().events[1].distance, 200);
    EXPECT_EQ(stored().events[0], meet.events[0]); // the boys' event is untouched

    // A file event differing only in letter or division counts as kept.
    MeetEventsFile same;
    // The stored girls' event is at 200 since the update above, so distance agrees and only the
    // two fields set below differ. Even with updating on, that gives kept 1 and updated 0.
    same.events = {fileEvent(1, Gender::female, 11, 12, 200)};
    same.events[0].letter = QStringLiteral("B");
    same.events[0].division = QStringLiteral("X");
    const auto again = MeetEventsImport::apply(same, MeetEventsImport::Destination::existing(meet.id), true, false, db);
    EXPECT_EQ(again.kept, 1);
    EXPECT_EQ(again.updated, 0);
}

// The file's event has the same number, gender and ages as the stored result, yet it is added as a
// new entry event. Removal is on as well, and still the result stays.
TEST_F(MeetEventsImportTest, ResultEventsAreNeverMatchedNorRemoved)
{
    MeetEvent result = fileEvent(7, Gender::female, 0, 109);
    result.kind = EventKind::result;
    stored().events.push_back(result);
    MeetEventsFile file;
    file.events = {fileEvent(7, Gender::female, 0, 109)};
    const auto outcome = MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), true, true, db);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(outcome.removed, 2); // both age-group events of number 1
    // Of four events, two stored under number 1, the result and the new one, the last two remain.
    // Both have number 7, and the result keeps its place ahead of the newcomer.
    ASSERT_EQ(stored().events.size(), 2u);
    EXPECT_EQ(stored().events[0].id, result.id);
    EXPECT_EQ(stored().events[1].kind, EventKind::entry);
}

// An entry goes only if it has both this meet's id and a removed event's id. Each of the three
// others misses one condition: another meet, no event, or an event that stays.
TEST_F(MeetEventsImportTest, RemovalTakesOnlyThisMeetsEntriesForTheRemovedEvents)
{
    const QUuid removedEvent = meet.events[0].id;
    Meet other;
    db.meets.append(other);
    MeetEntry mine;
    mine.meetID = meet.id;
    mine.eventID = removedEvent;
    MeetEntry othersSameEvent;
    othersSameEvent.meetID = other.id;
    othersSameEvent.eventID = removedEvent;
    MeetEntry mineWithoutEvent;
    mineWithoutEvent.meetID = meet.id;
    MeetEntry mineKept;
    mineKept.meetID = meet.id;
    mineKept.eventID = meet.events[1].id;
    db.entries = {mine, othersSameEvent, mineWithoutEvent, mineKept};

    MeetEventsFile file;
    file.events = {fileEvent(1, Gender::female, 11, 12)};
    // Has to run before apply changes the meet and the entries. The file holds just the girls'
    // event: nothing is new, one event matches, the boys' event would go, and one entry hangs on
    // it.
    const auto preview = MeetEventsImport::preview(file, db.meets[0], db.entries);
    EXPECT_EQ(preview, (MeetEventsImport::PreviewCounts{0, 1, 1, 1}));
    const auto outcome = MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), true, true, db);
    EXPECT_EQ(outcome.removed, 1);
    EXPECT_EQ(outcome.entriesRemoved, 1);
    // The remaining entries must also keep their order, since lists are compared item by item.
    EXPECT_EQ(db.entries, (QList<MeetEntry>{othersSameEvent, mineWithoutEvent, mineKept}));
}

// A session added from the file is at once a candidate for the file's later ones. The first 2 and
// the 1 are added; the second 2 then finds the first and overwrites its time, date and day, so
// three file sessions give two added. The stored list ends up sorted by number.
TEST_F(MeetEventsImportTest, SessionsAreMatchedByNumberAsTheyAreAdded)
{
    const QDateTime day1(QDate(2024, 3, 1), QTime(12, 0));
    const QDateTime day2(QDate(2024, 3, 2), QTime(12, 0));
    MeetEventsFile file;
    file.sessions = {session(2, QStringLiteral("9:00"), day1), session(1), session(2, QStringLiteral("17:00"), day2)};
    file.sessions[2].day = 2;
    const auto outcome = MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), true, false, db);
    EXPECT_EQ(outcome.sessionsAdded, 2);
    ASSERT_EQ(stored().sessions.size(), 2u);
    EXPECT_EQ(stored().sessions[0].number, 1);
    EXPECT_EQ(stored().sessions[1].number, 2);
    EXPECT_EQ(stored().sessions[1].startTime, QStringLiteral("17:00"));
    EXPECT_EQ(stored().sessions[1].date, day2);
    EXPECT_EQ(stored().sessions[1].day, 2);
}

// Updating is switched on, but that reaches only events and sessions. For the meet's own fields a
// stored value wins: the limit of 5 stays against the file's 3, while the unset relay limit and
// location are taken from the file.
TEST_F(MeetEventsImportTest, ExistingMeetGapsAndLimitsAreFilledNeverOverwritten)
{
    stored().eligibility.maxIndividualEntries = 5;
    stored().city = QStringLiteral("Ours");
    MeetEventsFile file;
    file.maxIndividual = 3;
    file.maxRelay = 3;
    file.location = QStringLiteral("Pool");
    file.city = QStringLiteral("Theirs");
    MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), true, false, db);
    EXPECT_EQ(stored().eligibility.maxIndividualEntries, 5);
    EXPECT_EQ(stored().eligibility.maxRelayEntries, 3);
    EXPECT_EQ(stored().location, QStringLiteral("Pool"));
    EXPECT_EQ(stored().city, QStringLiteral("Ours"));
}

// An existing meet is sorted by number after the import, whereas a new meet keeps the order 3, 1,
// 2 of the file.
TEST_F(MeetEventsImportTest, ExistingMeetEventsEndSortedNewMeetKeepsFileOrder)
{
    MeetEventsFile file;
    file.events = {fileEvent(3, Gender::female, 0, 109), fileEvent(1, Gender::female, 0, 109),
                   fileEvent(2, Gender::female, 0, 109)};
    MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), true, false, db);
    std::vector<qint64> numbers;
    for (const MeetEvent& e : stored().events)
        numbers.push_back(e.number);
    // The three 1s are the two stored events and the file's own. That one is for ages 0 to 109 and
    // so doesn't match the stored girls' event for 11 to 12: the age range is part of the match.
    EXPECT_EQ(numbers, (std::vector<qint64>{1, 1, 1, 2, 3}));

    TeamDatabase fresh;
    const auto outcome = MeetEventsImport::apply(file, MeetEventsImport::Destination::newMeet(), true, false, fresh);
    ASSERT_EQ(fresh.meets.size(), 1);
    numbers.clear();
    for (const MeetEvent& e : fresh.meets[0].events)
        numbers.push_back(e.number);
    EXPECT_EQ(numbers, (std::vector<qint64>{3, 1, 2}));
    EXPECT_EQ(outcome.meetID, fresh.meets[0].id);
    EXPECT_TRUE(outcome.meetCreated);
    EXPECT_EQ(outcome.added, 3);
}

// Covers what a new meet gets when the file leaves something out: a stock name, city, lanes and
// scoring from the preferences, and an end date equal to the start date.
TEST(MeetEventsImportNewMeet, TakesTheFileWithPreferenceDefaults)
{
    TeamDatabase db;
    db.preferences.defaultCity = QStringLiteral("Springfield");
    db.preferences.defaultLanes = 8;
    db.preferences.defaultScoringFormat = ScoringFormat::usaSwimming16;
    MeetEventsFile file;
    file.courseMode = QStringLiteral("lo");
    // Zero counts as no limit given, so the new meet keeps its default for individual entries,
    // while the 4 for combined entries is taken over.
    file.maxIndividual = 0;
    file.maxCombined = 4;
    file.sessions = {session(1)};
    file.events = {fileEvent(1, Gender::male, 0, 109)};
    // Set to result on purpose: imported events must become entry events whatever kind they carry.
    file.events[0].kind = EventKind::result;

    const auto outcome = MeetEventsImport::apply(file, MeetEventsImport::Destination::newMeet(), false, false, db);
    // This reference is good only until the next meet is appended, so every check through it comes
    // before the loop below.
    const Meet& m = db.meets[0];
    EXPECT_EQ(m.name, QStringLiteral("Imported Meet"));
    EXPECT_EQ(m.courseMode.raw, QStringLiteral("LO"));
    EXPECT_EQ(m.city, QStringLiteral("Springfield"));
    EXPECT_EQ(m.lanes, 8);
    EXPECT_EQ(m.endDate, m.startDate);
    EXPECT_EQ(m.eligibility.maxCombinedEntries, 4);
    EXPECT_EQ(m.eligibility.maxIndividualEntries, Meet().eligibility.maxIndividualEntries);
    ASSERT_TRUE(m.scoring);
    EXPECT_EQ(m.scoring->format, ScoringFormat::usaSwimming16);
    EXPECT_EQ(m.scoring->customRelay.front(), 40);
    EXPECT_EQ(m.events[0].kind, EventKind::entry);
    // Events and sessions get new ids, so importing one file into several meets doesn't leave them
    // sharing identities.
    EXPECT_NE(m.events[0].id, file.events[0].id);
    EXPECT_NE(m.sessions[0].id, file.sessions[0].id);
    EXPECT_EQ(outcome.sessionsAdded, 1);

    struct Course {
        const char* text;
        const char* code;
    };
    // "SCM" and "lcm" shorten to their first letter, an empty text becomes "Y", and "ysl" is
    // merely put in upper case, as "lo" was above.
    for (const Course& c : {Course{"SCM", "S"}, Course{"", "Y"}, Course{"lcm", "L"}, Course{"ysl", "YSL"}}) {
        SCOPED_TRACE(c.text);
        file.courseMode = QString::fromLatin1(c.text);
        // Each pass adds another meet to the same database, hence the look at the last one.
        MeetEventsImport::apply(file, MeetEventsImport::Destination::newMeet(), false, false, db);
        EXPECT_EQ(db.meets.last().courseMode.raw, QString::fromLatin1(c.code));
    }
}

// Where the coach's system leaves every event open, a file's age bands are
// the meet's age groups: a 17-year-old is no longer offered for its 9-10
// events. A meet that already held bands, or follows a system of its own,
// keeps what it was set to.
TEST(MeetEventsImportApply, AFilesBandsAreTheAgeGroupsOfAMeetWithoutAny)
{
    const auto settings = [](const char* system, bool filter) {
        MeetAgeSettings s;
        s.systemID = QString::fromLatin1(system);
        s.filterEntries = filter;
        return s;
    };
    // The filter is expected to come on only when three things hold together: the system is
    // "school", the meet held no age bands, and the file brings one. Each row that expects false
    // breaks one of them.
    const struct {
        const char* name;
        bool newMeet;
        std::optional<MeetAgeSettings> before; // the existing meet's
        bool heldBands;
        qint64 fileLow, fileHigh;
        bool filters;
    } cases[] = {
        {"a new meet of a school club", true, std::nullopt, false, 9, 10, true},
        {"a new meet of a school club, open events", true, std::nullopt, false, 0, 109, false},
        {"an open meet", false, settings("school", false), false, 9, 10, true},
        {"an open meet given open events", false, settings("school", false), false, 0, 109, false},
        {"an open meet that held bands", false, settings("school", false), true, 9, 10, false},
        {"a league meet whose filter was turned off", false, settings("summer-league", false), false, 9, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db;
        // A new meet takes its system from this preference; an existing meet brings its own in
        // ageSettings.
        db.preferences.defaultAgeGroupSystemID = QStringLiteral("school");
        Meet meet;
        meet.ageSettings = c.before;
        // Number 1 keeps this event from matching the file's number 2, so the file's event is
        // added. Its ages are 11 to 12 if the meet is to hold bands already, and otherwise 0 to
        // 109.
        meet.events = {fileEvent(1, Gender::female, c.heldBands ? 11 : 0, c.heldBands ? 12 : 109, 50)};
        db.meets = {meet};
        MeetEventsFile file;
        file.events = {fileEvent(2, Gender::female, c.fileLow, c.fileHigh)};
        const auto outcome = MeetEventsImport::apply(
            file, c.newMeet ? MeetEventsImport::Destination::newMeet() : MeetEventsImport::Destination::existing(meet.id),
            false, false, db);
        // A new meet is appended behind the one already there, so it is found at the end.
        const Meet& stored = c.newMeet ? db.meets.last() : db.meets.first();
        ASSERT_EQ(stored.id, outcome.meetID);
        ASSERT_TRUE(stored.ageSettings);
        EXPECT_EQ(stored.ageSettings->filterEntries, c.filters);
        if (!c.newMeet)
            EXPECT_EQ(stored.ageSettings->systemID, c.before->systemID);
        // What the entry lists offer of the file's event.
        Athlete seventeen;
        seventeen.gender = Gender::female;
        seventeen.age = 17;
        const MeetEvent& added = *std::find_if(stored.events.cbegin(), stored.events.cend(),
                                               [](const MeetEvent& e) { return e.number == 2; });
        // With the filter on, a 17-year-old is refused for ages 9 to 10 but accepted for 0 to 109.
        // With it off the band has no effect, so 9 to 10 is offered too.
        EXPECT_EQ(EligibilityEngine::isAgeEligible(seventeen, added, stored, false), c.fileHigh > 17 || !c.filters);
    }
}

// An id that no meet has must not fall back to creating one. Updating and removal are both on, so
// a stray change would show in the comparison with the copy taken beforehand.
TEST(MeetEventsImportApply, MissingExistingMeetChangesNothing)
{
    TeamDatabase db;
    db.meets.append(Meet());
    const TeamDatabase before = db;
    MeetEventsFile file;
    file.events = {fileEvent(1, Gender::male, 0, 109)};
    const auto outcome = MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(QUuid::createUuid()),
                                                 true, true, db);
    EXPECT_EQ(outcome, MeetEventsImport::Outcome{});
    EXPECT_EQ(db.meets, before.meets);
    // The added count is written even when it is zero, so the text isn't empty.
    EXPECT_EQ(MeetEventsImport::summaryText(outcome), QStringLiteral("0 events added"));
}

// Preview compares each file event with the meet as it stands, which is empty, and counts 2 new.
// apply compares with the list as it grows: the first 4 is added and the second matches it, giving
// 1 added and 1 kept.
TEST(MeetEventsImportApply, PreviewCountsMutualMatchesTwiceWhileApplyAddsOne)
{
    TeamDatabase db;
    Meet meet;
    db.meets.append(meet);
    MeetEventsFile file;
    file.events = {fileEvent(4, Gender::male, 0, 109), fileEvent(4, Gender::male, 0, 109)};
    EXPECT_EQ(MeetEventsImport::preview(file, meet, db.entries).newEvents, 2);
    const auto outcome = MeetEventsImport::apply(file, MeetEventsImport::Destination::existing(meet.id), false, false, db);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(outcome.kept, 1);
}

// Apart from the added count, a part appears only when its count isn't zero or its flag is set.
// Each count picks its own singular or plural: "1 entry removed" but "2 entries removed".
TEST(MeetEventsImportSummary, ListsTheCountsThatAreThere)
{
    MeetEventsImport::Outcome o;
    o.added = 1;
    o.kept = 2;
    o.removed = 3;
    o.entriesRemoved = 1;
    EXPECT_EQ(MeetEventsImport::summaryText(o),
              QStringLiteral("1 event added \u00b7 2 already there \u00b7 3 removed \u00b7 1 entry removed"));
    // Entries removed is set without any removed event, which shows that the parts are written
    // independently of each other.
    MeetEventsImport::Outcome n;
    n.meetCreated = true;
    n.added = 24;
    n.updated = 2;
    n.entriesRemoved = 2;
    n.sessionsAdded = 3;
    EXPECT_EQ(MeetEventsImport::summaryText(n), QStringLiteral("new meet \u00b7 24 events added \u00b7 2 updated \u00b7 2 "
                                                               "entries removed \u00b7 3 sessions added"));
}

} // namespace
} // namespace meet_events_test
} // namespace qvl
