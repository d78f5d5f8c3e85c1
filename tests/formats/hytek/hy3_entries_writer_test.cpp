/*
 * Runs the meet-entries writer on a small database and checks the records it puts out by their
 * columns. A test may change its own copy of the data first; write() then indexes that data afresh
 * and splits the output into lines. The output begins with six head records, A1 to C3, so tests
 * skip six to reach the athletes and relays. Other tests call the entry filter, the event lookup
 * and the two entry orderings directly.
 */
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/hytek/hy3_writer_fixture.h"
#include "formats/hytek/hy3_writer_support.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::cols;
using test::linesWithCode;
using test::recordCodes;
using test::WriterFixture;

// GoogleTest builds a new object for each test, so changes to f never reach another test.
struct EntriesWriter : ::testing::Test {
    WriterFixture f;

    QStringList write(bool relays = true, bool times = true) const
    {
        // Built on every call, so the index reflects what the test has just changed in f.db.
        const DatabaseIndex index(f.db);
        return test::writtenLines(writeHY3MeetEntries(f.meet, f.club, f.db, index, relays, times, test::writtenAt()));
    }
    // The last names of the D1 lines.
    static QStringList athleteNames(const QStringList& lines)
    {
        // Each item is last name, blank, first name in file order, as in "Adams Cara"; the padding
        // of both columns is trimmed.
        QStringList names;
        for (const QString& d1 : linesWithCode(lines, QStringLiteral("D1")))
            names << cols(d1, 9, 28).trimmed() + u' ' + cols(d1, 29, 48).trimmed();
        return names;
    }
};

TEST_F(EntriesWriter, NoEntriesGiveTheHeadOnly)
{
    f.db.entries.clear();
    const QStringList lines = write();
    EXPECT_EQ(recordCodes(lines), QStringList({"A1", "B1", "B2", "C1", "C2", "C3"}));
    test::expectWellFormedHy3(lines);
}

TEST_F(EntriesWriter, WithoutRelaysTheirSwimmersStillHaveD1Lines)
{
    const QStringList lines = write(false);
    EXPECT_TRUE(linesWithCode(lines, QStringLiteral("F")).isEmpty());
    EXPECT_EQ(athleteNames(lines), QStringList({"Adams Cara", "Adams Eve", "Baker Anna", "Cole Dee", "Diaz Fay"}));
}

TEST_F(EntriesWriter, EntryOfAResultEventWritesNoE1)
{
    f.db.entries = {f.entry(f.anna, f.resultOnly)};
    const QStringList lines = write();
    // mid(6) drops the head records A1 to C3. The athlete is still listed although the only entry
    // writes no line.
    EXPECT_EQ(recordCodes(lines).mid(6), QStringList({"D1"}));
}

TEST_F(EntriesWriter, WithoutEntryTimesSeedsAreZeroInTheirCourse)
{
    const QStringList lines = write(true, false);
    QStringList seeds;
    for (const QString& line : lines) {
        // Columns 51-60 hold the course letter, the time in eight columns and the letter again, so
        // the course survives even when the time is zeroed.
        if (line.startsWith(QLatin1String("E1")) || line.startsWith(QLatin1String("F1")))
            seeds << cols(line, 51, 60);
    }
    // Cara's two entries, Anna's long-course best, Fay's dives, the relays in
    // the meet's course and in their custom course.
    EXPECT_EQ(seeds, QStringList({"Y    0.00Y", "Y    0.00Y", "L    0.00L", "Y    0.00Y", "Y    0.00Y",
                                  "Y    0.00Y", "S    0.00S"}));
}

TEST_F(EntriesWriter, WhichEntriesAreTheTeams)
{
    const DatabaseIndex index(f.db);
    MeetEntry e = f.entry(f.anna, f.free100);
    EXPECT_TRUE(isUnscratched(e, f.club, index)); // through the athlete's team
    e.isScratched = true;
    EXPECT_FALSE(isUnscratched(e, f.club, index));
    e.isScratched = false;
    e.teamID = f.other.id; // naming another team, though Anna swims for the club
    EXPECT_FALSE(isUnscratched(e, f.club, index));
    EXPECT_TRUE(isUnscratched(e, f.other, index));
    e.teamID.reset();
    Athlete second = f.gia;
    second.team2ID = f.club.id; // a second team never counts
    // Slot 5 must be Gia's, since whoever stands there is overwritten. The next check builds a new
    // index because the first one predates this change.
    f.db.athletes[5] = second;
    EXPECT_FALSE(isUnscratched(f.entry(second, f.free100), f.club, DatabaseIndex(f.db)));
    // e now names no team and is not scratched, so only the unknown athlete can make the answer
    // false.
    e.athleteID = QUuid::createUuid();
    EXPECT_FALSE(isUnscratched(e, f.club, index));
}

TEST_F(EntriesWriter, DivingStrokeLetterByBoard)
{
    MeetEvent platform = WriterFixture::event(6, Stroke::diving, 0);
    platform.numDives = 5;
    platform.diveBoard = 10;
    MeetEvent noBoard = WriterFixture::event(7, Stroke::diving, 0);
    noBoard.numDives = -2;
    f.meet.events = {platform, noBoard};
    // The writer gets the meet both directly and inside the database, so both copies must hold the
    // new events.
    f.db.meets[0] = f.meet;
    f.db.entries = {f.entry(f.fay, platform), f.entry(f.fay, noBoard)};
    const QStringList e1 = linesWithCode(write(), QStringLiteral("E1"));
    ASSERT_EQ(e1.size(), 2);
    // Columns 16-21 carry the number of dives where a swim has its distance, and 22 the board's
    // letter: board 10 gives H, no board gives F. The -2 dives are written as 0.
    EXPECT_EQ(cols(e1[0], 16, 22), QLatin1String("     5H"));
    EXPECT_EQ(cols(e1[1], 16, 22), QLatin1String("     0F"));
}

TEST_F(EntriesWriter, RelayLegs)
{
    MeetEntry six = f.relayEntry(QStringLiteral("C"), f.medleyRelay,
                                 {std::nullopt, f.cara.id, f.dee.id, QUuid::createUuid(), f.anna.id, f.eve.id});
    MeetEntry unknown = f.relayEntry(QStringLiteral("D"), f.medleyRelay, {QUuid::createUuid(), std::nullopt});
    // D is stored before C, yet the relay with the F3 line, which is C, comes out first.
    f.db.entries = {unknown, six};
    const QStringList lines = write();
    // Only the first four slots count: Anna and Eve in slots 5 and 6 are
    // listed athletes but not legs; a relay without a known leg has no F3.
    EXPECT_EQ(recordCodes(lines).mid(6), QStringList({"D1", "D1", "D1", "D1", "F1", "F2", "F3", "F1", "F2"}));
    // Athlete numbers follow the D1 lines: Adams Cara 1, Adams Eve 2, Baker Anna 3, Cole Dee 4. So
    // the two legs carry 1 and 4.
    const QString f3 = linesWithCode(lines, QStringLiteral("F3")).at(0);
    // The known legs one after another, each with its leg number.
    EXPECT_EQ(cols(f3, 3, 15), QLatin1String("F    1AdamsF2"));
    EXPECT_EQ(cols(f3, 16, 28), QLatin1String("F    4Cole F3"));
    EXPECT_EQ(cols(f3, 29, 54), QString(26, u' '));
}

TEST_F(EntriesWriter, ContactCoach)
{
    // The first head coach wins over an earlier assistant...
    EXPECT_EQ(cols(write().at(5), 3, 11), QLatin1String("Hana Head"));
    // ...and without a head coach the first coach stands in.
    f.db.coaches[1].isHead = false;
    EXPECT_EQ(cols(write().at(5), 3, 10), QLatin1String("Al Assis"));
    f.db.coaches.clear();
    // With no coach left, the team's own phone fills the column.
    EXPECT_EQ(cols(write().at(5), 33, 40), QLatin1String("555-0100"));
}

TEST(EntryOrderings, ByEventNumberAndRelayLetter)
{
    MeetEvent one;
    one.number = 1;
    MeetEvent two;
    two.number = 2;
    const std::vector<MeetEvent> events{two, one};
    // The result points into the vector passed in, so it is valid only while that vector lives
    // unchanged.
    EXPECT_EQ(meetEvent(one.id, events), &events[1]);
    EXPECT_EQ(meetEvent(std::nullopt, events), nullptr);
    EXPECT_EQ(meetEvent(QUuid::createUuid(), events), nullptr);

    const auto make = [](const MeetEvent* event, const char* letter) {
        MeetEntry e;
        if (event)
            e.eventID = event->id;
        e.relayLetter = QString::fromUtf8(letter);
        // Letter and event number together make the sorted order readable: "b1" is relay b of
        // event 1.
        e.notes = QString::fromUtf8(letter) + QString::number(event ? event->number : 0);
        return e;
    };
    std::vector<MeetEntry> entries{make(&two, "B"), make(&one, "b"), make(&two, "A"), make(nullptr, "Z"),
                                   make(&one, "B"), make(&two, "A")};
    // A copy, because the second sort must also start from the unsorted order.
    std::vector<MeetEntry> byNumber = entries;
    sortEntries(byNumber, events, entryPrecedesByEventNumber);
    QStringList order;
    for (const MeetEntry& e : byNumber)
        order << e.notes;
    // Unknown events count as 0; equal numbers keep their order.
    EXPECT_EQ(order, QStringList({"Z0", "b1", "B1", "B2", "A2", "A2"}));

    // Number first, then letter with case counted: B (0x42) goes before b (0x62), although b1
    // comes first in the input.
    sortEntries(entries, events, relayEntryPrecedes);
    order.clear();
    for (const MeetEntry& e : entries)
        order << e.notes;
    EXPECT_EQ(order, QStringList({"Z0", "B1", "b1", "A2", "A2", "B2"}));
}

} // namespace
} // namespace qvl
