/*
 * Checks how one team database is merged into another, first in memory and then from a file
 * through the store. The in-memory tests fill an open database from MergeFixture, put chosen
 * records in a second one and hand mergeDatabase a copy of the first, since it changes that
 * argument; the fixture's own database stays as it was and supplies the expected IDs. Both the
 * returned ImportReport and the merged records are compared. The file tests call mergeDatabaseFile
 * with a DatabaseStore and a scripted presenter, and so also cover undo, warnings and the event
 * loop during the read.
 */
#include "io/database_merge.h"

#include "app/scripted_presenter.h"
#include "common/queue_gate.h"
#include "io/io_fixture.h"
#include "model/json_coding.h"
#include "store/files/backup_file_io.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace qvl {
namespace database_merge_test {
namespace {

using test::localDay;

// Copies the race fields from the event as it is at the time of the call, so an event has to be
// fully set up first: a gender or ID changed afterwards does not reach the swim. Passing
// std::nullopt as the athlete gives a swim without an owner, which the relay case uses.
SwimResult swimOf(const Meet& meet, const MeetEvent& event, const std::optional<QUuid>& athlete, double time)
{
    SwimResult swim;
    swim.meetID = meet.id;
    swim.eventID = event.id;
    swim.eventNumber = event.number;
    swim.athleteID = athlete;
    swim.stroke = event.stroke;
    swim.distance = event.distance;
    swim.gender = event.gender;
    swim.time = time;
    return swim;
}

// Fills in just the three IDs; a test that needs a heat, a relay letter or legs sets them on the
// returned entry.
MeetEntry entryOf(const Meet& meet, const MeetEvent& event, const std::optional<QUuid>& athlete)
{
    MeetEntry entry;
    entry.meetID = meet.id;
    entry.eventID = event.id;
    entry.athleteID = athlete;
    return entry;
}

// An open database of one team, two athletes, one meet with two events, a
// swim and an entry each, a standard set, a record set and the starter
// codes.
struct MergeFixture {
    // The starter codes come from newDatabase(), as nothing below adds any. SetsCodesAndTheLog
    // takes codes.front(), so it needs at least one to be there.
    TeamDatabase open = DatabaseStore::newDatabase();
    Team sharks = test::team(QStringLiteral("SHK"), QStringLiteral("Sharks"), QStringLiteral("PV"));
    Athlete anna = test::athlete(QStringLiteral("Baker"), QStringLiteral("Anna"), Gender::female);
    Athlete ben = test::athlete(QStringLiteral("Cole"), QStringLiteral("Ben"), Gender::male);
    Meet spring;
    MeetEvent free50 = test::event(EventKind::entry, 1, Stroke::free, 50, Gender::female);
    MeetEvent back100 = test::event(EventKind::entry, 2, Stroke::back, 100, Gender::male);

    // The member initialisers have run by now, so the body only links the records and then copies
    // them into open. The order matters, because the lists hold copies: team IDs, dates and the
    // age limit must be set before the lists are filled, and a later change to anna or spring does
    // not reach open.
    MergeFixture()
    {
        anna.teamID = sharks.id;
        ben.teamID = sharks.id;
        spring.name = QStringLiteral("Spring Open");
        spring.startDate = localDay(2024, 3, 8, 9);
        spring.endDate = localDay(2024, 3, 10);
        // An upper age limit gives this event a band of its own, against which a test can set the
        // same race for ages 11 to 12.
        free50.highAge = 10;
        spring.events = {free50, back100};
        open.teams = {sharks};
        open.athletes = {anna, ben};
        open.meets = {spring};
        // Tests count on these positions: results[0] is Anna's 30.5, and the first swim a merge
        // appends lands at index 2.
        open.results = {swimOf(spring, free50, anna.id, 30.5), swimOf(spring, back100, ben.id, 70.25)};
        open.entries = {entryOf(spring, free50, anna.id), entryOf(spring, back100, ben.id)};
        TimeStandardSet cuts;
        cuts.name = QStringLiteral("Winter Cuts");
        open.standards = {cuts};
        RecordSet pool;
        pool.name = QStringLiteral("Pool");
        // The course is part of what identifies a record set, so a test can bring in a set of the
        // same name in another course and expect it to be appended.
        pool.course = Course::lcm;
        open.recordSets = {pool};
    }
};

// Files come from elsewhere: a database that shares nothing with the open
// one but what a test puts in.
TeamDatabase emptyOther()
{
    TeamDatabase other;
    // Codes a fresh TeamDatabase might start with would otherwise take part in the merge and blur
    // codesAdded.
    other.codes.clear();
    return other;
}

TEST(DatabaseMerge, ACopyAddsNothing)
{
    MergeFixture f;
    TeamDatabase into = f.open;
    const ImportReport report = mergeDatabase(f.open, into, QStringLiteral("copy.rurozu"));
    // One sum stands for nine counters. As long as no counter goes below zero they can't cancel
    // out, so a sum of zero means that each of them is zero.
    EXPECT_EQ(report.teamsAdded + report.athletesAdded + report.meetsAdded + report.eventsAdded + report.resultsAdded
                  + report.entriesAdded + report.standardsAdded + report.recordsAdded + report.codesAdded,
              0);
    EXPECT_EQ(report.duplicatesSkipped, 2); // the swims; known entries go uncounted
    TeamDatabase expected = f.open;
    // An ASSERT, because the next lines index the log and would read past its end if the merge had
    // written no entry.
    ASSERT_EQ(into.importLog.size(), 1);
    EXPECT_EQ(into.importLog[0].kind, QStringLiteral("Merge"));
    EXPECT_EQ(into.importLog[0].fileName, QStringLiteral("copy.rurozu"));
    EXPECT_EQ(into.importLog[0].summary, QStringLiteral("2 duplicates skipped"));
    // The log entry is the one difference a merge of a copy may leave. With it gone, comparing the
    // encoded forms covers each encoded field and the order of the lists, which the counters above
    // can't show.
    into.importLog.clear();
    EXPECT_EQ(qvl::encodeDatabase(into), qvl::encodeDatabase(expected));
}

TEST(DatabaseMerge, TeamsAreFoundByTrimmedCodeAndAgreeingLSC)
{
    MergeFixture f;
    Team sharksNoLSC = test::team(QStringLiteral("SHK"), QStringLiteral("Sharks B"));
    // The second team shares the code but has no LSC. It is what the SHK/NE row falls to: PV
    // disagrees with NE, while an LSC left blank disagrees with nothing.
    f.open.teams.append(sharksNoLSC);
    const struct {
        const char* code;
        const char* lsc;
        int mapsTo; // index into the open teams, -1: appended
    } cases[] = {
        {" shk ", "PV", 0},
        {"SHK", "NE", 1},  // the first whose LSC does not disagree
        {"shk", "", 0},
        {"   ", "", -1},   // a blank code never matches
        {"ORCA", "PV", -1},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh copy; a team appended for one row would otherwise be there
        // to match in the next.
        TeamDatabase into = f.open;
        TeamDatabase other = emptyOther();
        Team incoming = test::team(QString::fromLatin1(c.code), QStringLiteral("Incoming"), QString::fromLatin1(c.lsc));
        // The report says only how many teams were added. The swimmer shows which team was chosen,
        // as her teamID has to follow the incoming team to the one that stands for it.
        Athlete swimmer = test::athlete(QStringLiteral("New"), QStringLiteral("Nina"), Gender::female);
        swimmer.teamID = incoming.id;
        other.teams = {incoming};
        other.athletes = {swimmer};
        const ImportReport report = mergeDatabase(other, into, QStringLiteral("b.rurozu"));
        // An appended team keeps its own ID, so a row with -1 expects the incoming ID and the
        // others expect that of an open team.
        const QUuid expected = c.mapsTo < 0 ? incoming.id : f.open.teams[c.mapsTo].id;
        EXPECT_EQ(report.teamsAdded, c.mapsTo < 0 ? 1 : 0) << c.code << "/" << c.lsc;
        EXPECT_EQ(into.athletes.last().teamID, expected) << c.code << "/" << c.lsc;
    }

    // With the LSC rule failing for both, the first with the code wins; a
    // team appended earlier in the merge is found by the next one.
    TeamDatabase into = f.open;
    // Leaves out the second Sharks team, so that the final size is one open team plus one appended
    // one.
    into.teams = {f.sharks};
    TeamDatabase other = emptyOther();
    Team orcaA = test::team(QStringLiteral("ORC"), QStringLiteral("Orcas"));
    Team orcaB = test::team(QStringLiteral("ORC"), QStringLiteral("Orcas again"));
    other.teams = {orcaA, orcaB};
    EXPECT_EQ(mergeDatabase(other, into, QStringLiteral("b.rurozu")).teamsAdded, 1);
    EXPECT_EQ(into.teams.size(), 2);
}

TEST(DatabaseMerge, MeetsMatchByNameIgnoringCaseAndLocalDay)
{
    MergeFixture f;
    TeamDatabase other = emptyOther();
    other.teams = {f.sharks};
    other.athletes = {f.anna};
    Meet sameDay = f.spring;
    // With an ID of its own the meet can't be recognised by ID, so a match has to come from its
    // name and day.
    sameDay.id = QUuid::createUuid();
    sameDay.name = QStringLiteral("SPRING open");
    // Nine hours after the open meet's start but on the same local day; the time of day must not
    // keep the two apart.
    sameDay.startDate = localDay(2024, 3, 8, 18);
    MeetEvent bandOnly = f.free50; // same race, other age band
    // The event gets a new ID too. Number, stroke, distance and gender still equal those of
    // free50, and that is enough for it to map there in spite of the other ages.
    bandOnly.id = QUuid::createUuid();
    bandOnly.lowAge = 11;
    bandOnly.highAge = 12;
    MeetEvent fly = test::event(EventKind::entry, 3, Stroke::fly, 50, Gender::female);
    sameDay.events = {bandOnly, fly};
    // Copied after the name was changed, so this meet differs from the first in day and ID. The
    // day alone makes it a meet to append.
    Meet nextDay = sameDay;
    nextDay.id = QUuid::createUuid();
    nextDay.startDate = localDay(2024, 3, 9, 9);
    nextDay.events = {};
    other.meets = {sameDay, nextDay};
    // Both times are new, so neither swim can pass for a duplicate of Anna's 30.5 in the open
    // database.
    other.results = {swimOf(sameDay, bandOnly, f.anna.id, 29.0), swimOf(sameDay, fly, f.anna.id, 33.0)};
    other.entries = {entryOf(sameDay, fly, f.anna.id)};

    TeamDatabase into = f.open;
    const ImportReport report = mergeDatabase(other, into, QStringLiteral("b.rurozu"));
    EXPECT_EQ(report.meetsAdded, 1);
    EXPECT_EQ(report.eventsAdded, 1); // the fly; the band-only event maps
    ASSERT_EQ(into.meets.size(), 2);
    EXPECT_EQ(into.meets[1].id, nextDay.id);
    // The two events of the fixture plus the fly, which keeps its ID since no other event has it.
    ASSERT_EQ(into.meets[0].events.size(), 3u);
    EXPECT_EQ(into.meets[0].events[2].id, fly.id);
    ASSERT_EQ(into.results.size(), 4);
    // Indexes 0 and 1 are the fixture's swims. The first merged swim has to point at the open meet
    // and at free50, not at the IDs it had in its own file.
    EXPECT_EQ(into.results[2].meetID, f.spring.id);
    EXPECT_EQ(into.results[2].eventID, f.free50.id);
    EXPECT_EQ(into.results[3].eventID, fly.id);
    EXPECT_EQ(into.entries.last().meetID, f.spring.id);
    EXPECT_EQ(into.entries.last().eventID, fly.id);
}

TEST(DatabaseMerge, EventIDOfAnotherMeetGetsANewIDThatItsSwimsFollow)
{
    MergeFixture f;
    TeamDatabase other = emptyOther();
    other.athletes = {f.anna};
    Meet summer;
    summer.name = QStringLiteral("Summer");
    MeetEvent clash = f.back100; // an ID the open database uses in another meet
    // The race now differs from back100 while the ID stays the same, so the ID is all the two
    // events share.
    clash.gender = Gender::female;
    summer.events = {clash};
    other.meets = {summer};
    other.results = {swimOf(summer, clash, f.anna.id, 71.0)};
    other.entries = {entryOf(summer, clash, f.anna.id)};

    TeamDatabase into = f.open;
    const ImportReport report = mergeDatabase(other, into, QStringLiteral("b.rurozu"));
    EXPECT_EQ(report.meetsAdded, 1);
    // Events that arrive inside an appended meet are not counted apart; eventsAdded counts those
    // added to a meet that was already there.
    EXPECT_EQ(report.eventsAdded, 0);
    const QUuid newID = into.meets.last().events.front().id;
    EXPECT_NE(newID, f.back100.id);
    EXPECT_EQ(into.results.last().eventID, newID);
    EXPECT_EQ(into.entries.last().eventID, newID);
    // The whole event is compared, to show that the open meet's event was neither renumbered nor
    // overwritten by the one with its ID.
    EXPECT_EQ(into.meets[0].events[1], f.back100);
}

TEST(DatabaseMerge, SwimsAndEntriesWithoutOwnersAndDuplicates)
{
    MergeFixture f;
    TeamDatabase other = emptyOther();
    other.athletes = {f.anna};
    other.meets = {f.spring};
    // Of the four swims only the relay is added. This one names an athlete the file lacks and is
    // dropped without being counted; sameKey counts as a duplicate; otherMeet names a meet the
    // file lacks and is dropped like this one.
    SwimResult lostAthlete = swimOf(f.spring, f.free50, QUuid::createUuid(), 31.0);
    SwimResult relay = swimOf(f.spring, f.free50, std::nullopt, 120.0);
    relay.isRelay = true;
    relay.teamID = QUuid::createUuid(); // a team the file does not hold
    relay.relayLegs = {f.anna.id, QUuid::createUuid()};
    SwimResult sameKey = f.open.results[0]; // new ID, same race and time
    sameKey.id = QUuid::createUuid();
    SwimResult otherMeet = swimOf(f.spring, f.free50, f.anna.id, 28.0);
    otherMeet.meetID = QUuid::createUuid();
    other.results = {lostAthlete, relay, sameKey, otherMeet};
    MeetEntry twice = entryOf(f.spring, f.back100, f.anna.id);
    MeetEntry twiceAgain = twice;
    twiceAgain.id = QUuid::createUuid();
    // A different heat and ID leave it the same entry as the first, so it is skipped and counted.
    twiceAgain.heat = 4;
    MeetEntry noAthlete = entryOf(f.spring, f.back100, QUuid::createUuid());
    MeetEntry relayEntry = entryOf(f.spring, f.free50, std::nullopt);
    relayEntry.isRelay = true;
    relayEntry.relayLetter = QStringLiteral("A");
    relayEntry.prelimRelayLegs = RelayLegs{f.anna.id, QUuid::createUuid()};
    other.entries = {twice, twiceAgain, noAthlete, relayEntry};

    TeamDatabase into = f.open;
    const ImportReport report = mergeDatabase(other, into, QStringLiteral("b.rurozu"));
    EXPECT_EQ(report.resultsAdded, 1);
    EXPECT_EQ(report.entriesAdded, 2);
    EXPECT_EQ(report.duplicatesSkipped, 2); // the same-key swim and the second equal entry
    const SwimResult& kept = into.results.last();
    EXPECT_TRUE(kept.isRelay);
    EXPECT_EQ(kept.teamID, std::nullopt);
    // The leg of an unknown swimmer is emptied and not removed, so the number of legs and the
    // place of each stay as they were.
    EXPECT_EQ(kept.relayLegs, (RelayLegs{f.anna.id, std::nullopt}));
    EXPECT_EQ(into.entries.last().prelimRelayLegs, (RelayLegs{f.anna.id, std::nullopt}));
    EXPECT_TRUE(isSameEntry(twice, twiceAgain));
    MeetEntry otherLetter = relayEntry;
    otherLetter.relayLetter = QStringLiteral("B");
    EXPECT_FALSE(isSameEntry(relayEntry, otherLetter));
}

TEST(DatabaseMerge, SetsCodesAndTheLog)
{
    MergeFixture f;
    TeamDatabase other = emptyOther();
    TimeStandardSet cutsAgain;
    cutsAgain.name = QStringLiteral("WINTER CUTS");
    TimeStandardSet summerCuts;
    summerCuts.name = QStringLiteral("Summer Cuts");
    other.standards = {cutsAgain, summerCuts};
    RecordSet poolYards;
    poolYards.name = QStringLiteral("pool");
    poolYards.course = Course::scy; // same name, other course: appended
    // recordsAdded counts rows and not sets: these twelve give 12, while the set named Empty adds
    // a set and no record.
    poolYards.rows.resize(12);
    RecordSet poolLong;
    poolLong.name = QStringLiteral("POOL");
    poolLong.course = Course::lcm;
    RecordSet empty;
    empty.name = QStringLiteral("Empty");
    other.recordSets = {poolYards, poolLong, empty};
    // Same type and code under a new ID: the ID must not make it a new code.
    Code known = f.open.codes.front();
    known.id = QUuid::createUuid();
    Code fresh{QUuid::createUuid(), known.type, known.code + QStringLiteral("X"), QString()};
    other.codes = {known, fresh};

    TeamDatabase into = f.open;
    // Starting from 200 entries shows that the merge drops none of the older ones, giving 201, and
    // that its own entry goes to the front.
    for (int i = 0; i < 200; ++i)
        into.importLog.append(ImportLogEntry{});
    const ImportReport report = mergeDatabase(other, into, QStringLiteral("b.rurozu"));
    EXPECT_EQ(report.standardsAdded, 1);
    EXPECT_EQ(report.recordsAdded, 12);
    EXPECT_EQ(into.recordSets.size(), 3); // the 12-row set and the empty one
    EXPECT_EQ(report.codesAdded, 1);
    EXPECT_EQ(into.importLog.size(), 201);
    // Counters that stayed at zero have no part in the summary, and a count of one takes the
    // singular.
    EXPECT_EQ(into.importLog.front().summary, QStringLiteral("1 standard set · 12 records · 1 code"));
}

TEST(DatabaseMerge, AppendedMeetsNameTheRecordsThatStandForTheirs)
{
    MergeFixture f;
    TeamDatabase other = emptyOther();
    Athlete annaElsewhere = f.anna; // matched by name: another ID
    annaElsewhere.id = QUuid::createUuid();
    // Without a team on either copy of Anna, the match can't depend on the team's ID.
    annaElsewhere.teamID.reset();
    Athlete annaTwin = annaElsewhere;
    annaTwin.id = QUuid::createUuid();
    Team sharksElsewhere = f.sharks;
    sharksElsewhere.id = QUuid::createUuid();
    TimeStandardSet cutsElsewhere;
    cutsElsewhere.name = QStringLiteral("winter cuts");
    const QUuid unknown = QUuid::createUuid();
    Meet summer;
    summer.name = QStringLiteral("Summer");
    summer.preEnteredAthleteIDs = {annaElsewhere.id, unknown};
    // Both copies of Anna stand for the one in the open database, so their sessions have to end up
    // under one key: {1, 2} and {2, 3} become {1, 2, 3}, with 2 kept once.
    summer.preEnteredSessions = {{uuidText(annaElsewhere.id), {1, 2}}, {uuidText(annaTwin.id), {2, 3}},
                                 {uuidText(unknown), {4}}};
    MeetScoringSettings scoring;
    scoring.teamIDs = {sharksElsewhere.id, unknown};
    summer.scoring = scoring;
    BonusEntryRule bonus;
    // The reference is a standard set's ID followed by a suffix. Only the ID part is to be
    // exchanged; "#2" has to survive.
    bonus.cutStandardID = uuidText(cutsElsewhere.id) + QStringLiteral("#2");
    summer.bonusRule = bonus;
    other.teams = {sharksElsewhere};
    other.athletes = {annaElsewhere, annaTwin};
    other.standards = {cutsElsewhere};
    other.meets = {summer};
    // The message adds the lists up: 2 athletes and 1 result give 3 records.
    other.droppedOnDecode = {{QStringLiteral("athletes"), 2}, {QStringLiteral("results"), 1}};

    TeamDatabase into = f.open;
    const ImportReport report = mergeDatabase(other, into, QStringLiteral("b.rurozu"));
    const Meet& merged = into.meets.last();
    // An ID that no athlete in the file has is carried over as it is, in its old place.
    EXPECT_EQ(merged.preEnteredAthleteIDs, (std::vector<QUuid>{f.anna.id, unknown}));
    const std::map<QString, std::vector<qint64>> sessions{{uuidText(f.anna.id), {1, 2, 3}}, {uuidText(unknown), {4}}};
    EXPECT_EQ(merged.preEnteredSessions, sessions);
    EXPECT_EQ(merged.scoring->teamIDs, (std::vector<QUuid>{f.sharks.id, unknown}));
    EXPECT_EQ(merged.bonusRule->cutStandardID, uuidText(f.open.standards[0].id) + QStringLiteral("#2"));
    EXPECT_EQ(report.exceptions, QStringList{QStringLiteral("3 unreadable records in b.rurozu were left out.")});
    EXPECT_EQ(into.importLog.front().exceptions, report.exceptions);
}

// The members are destroyed in reverse order, so the store goes before the presenter it points to,
// and the temporary directory goes last.
class MergeFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScriptedPresenter presenter;
    DatabaseStore store;
    MergeFixture f;

    void SetUp() override
    {
        store.setPresenter(&presenter);
        // Filling the store without an undo step leaves the stack empty, so the tests can count
        // exactly one step after a merge.
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db = f.open; }));
    }

    // Each call writes the same b.rurozu and replaces what was in it. The QFile closes when the
    // function returns, so the bytes are written out before a merge opens the path.
    QString fileWith(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("b.rurozu"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

TEST_F(MergeFileTest, OneUndoStepTakesTheMergeBackExactly)
{
    TeamDatabase other = emptyOther();
    Athlete newcomer = test::athlete(QStringLiteral("Diaz"), QStringLiteral("Dora"), Gender::female);
    other.athletes = {newcomer};
    const TeamDatabase before = store.db();
    ASSERT_TRUE(mergeDatabaseFile(store, fileWith(qvl::encodeDatabase(other))));
    ASSERT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Merge b.rurozu"));
    EXPECT_EQ(store.db().athletes.size(), 3);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Merge complete"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("See the import log below."));
    store.undo();
    // Undo stamps the database as changed now, which may be a later second
    // than before the merge; everything else must be as it was.
    TeamDatabase undone = store.db();
    EXPECT_GE(undone.updatedAt, before.updatedAt);
    undone.updatedAt = before.updatedAt;
    EXPECT_EQ(qvl::encodeDatabase(undone), qvl::encodeDatabase(before));
}

TEST_F(MergeFileTest, FilesThatHoldNoDatabaseChangeNothing)
{
    // Three ways to hold no database: an object without its contents, JSON that is no object, and
    // text that is no JSON. They lead to one message.
    const struct {
        QByteArray bytes;
        const char* detail;
    } cases[] = {
        {"{}", "b.rurozu didn't decode as a Quorvel database."},
        {"[1, 2]", "b.rurozu didn't decode as a Quorvel database."},
        {"not json", "b.rurozu didn't decode as a Quorvel database."},
    };
    for (const auto& c : cases) {
        // The presenter collects warnings, so without clearing them the second row would find two.
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        EXPECT_FALSE(mergeDatabaseFile(store, fileWith(c.bytes)));
        EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't read the database")});
        EXPECT_EQ(presenter.warningDetails, QStringList{QString::fromLatin1(c.detail)});
        EXPECT_TRUE(store.undoStack().isEmpty());
    }

    presenter.warningDetails.clear();
    EXPECT_FALSE(mergeDatabaseFile(store, dir.filePath(QStringLiteral("missing.rurozu"))));
    ASSERT_EQ(presenter.warningDetails.size(), 1);
    // Only the start is compared, since the reason in the brackets is not fixed by this test.
    EXPECT_TRUE(presenter.warningDetails[0].startsWith(QStringLiteral("missing.rurozu couldn't be read (")));
    EXPECT_TRUE(store.undoStack().isEmpty());
}

TEST_F(MergeFileTest, TheFileIsReadOffTheMainThreadAndBoundedLikeAnyDatabase)
{
    TeamDatabase other = emptyOther();
    other.athletes = {test::athlete(QStringLiteral("Diaz"), QStringLiteral("Dora"), Gender::female)};
    const QString path = fileWith(qvl::encodeDatabase(other));

    // With the writes queue held shut, the main thread's event loop runs and
    // the store says what it reads; nothing is merged until the read is done.
    bool loopRan = false;
    QString description;
    // No list has this size, so a callback that never ran can't be mistaken for one that saw an
    // empty database.
    qsizetype athletesMeanwhile = -1;
    {
        test::QueueGate gate;
        // The timer fires only if mergeDatabaseFile runs the event loop while it waits, and its
        // callback is what opens the gate. A wait that blocked the loop would leave the gate shut
        // and the read stuck behind it.
        QTimer::singleShot(0, &store, [&] {
            loopRan = true;
            description = store.documentWorkDescription();
            athletesMeanwhile = store.db().athletes.size();
            gate.open();
        });
        ASSERT_TRUE(mergeDatabaseFile(store, path));
    }
    EXPECT_TRUE(loopRan);
    EXPECT_EQ(description, QStringLiteral("Reading \u201cb\u201d\u2026"));
    // Still the fixture's two athletes: the merge had not touched the store while the read was
    // waiting.
    EXPECT_EQ(athletesMeanwhile, 2);
    EXPECT_EQ(store.db().athletes.size(), 3);

    // A file over the size of any database is refused before it is read (a
    // sparse file: no disk space is used).
    presenter.warningDetails.clear();
    {
        // ReadWrite keeps the contents, and resize extends the file to one byte over the limit,
        // the smallest size that must be refused. The block closes the file before the merge opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(maxDatabaseFileBytes + 1));
    }
    // Takes back the first merge, so that two athletes and an empty undo stack at the end show the
    // refused file changed nothing.
    store.undo();
    EXPECT_FALSE(mergeDatabaseFile(store, path));
    ASSERT_EQ(presenter.warningDetails.size(), 1);
    EXPECT_TRUE(presenter.warningDetails[0].startsWith(QStringLiteral("b.rurozu couldn't be read (")));
    EXPECT_TRUE(presenter.warningDetails[0].contains(QStringLiteral("too large"))) << presenter.warningDetails[0].toStdString();
    EXPECT_EQ(store.db().athletes.size(), 2);
    EXPECT_TRUE(store.undoStack().isEmpty());
}

} // namespace
} // namespace database_merge_test
} // namespace qvl
