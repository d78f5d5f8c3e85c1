// The CL2 entries writer over the writer tests' club database.

#include "formats/hytek/hy3_writer_fixture.h"
#include "formats/hytek/hy3_writer_support.h"
#include "formats/sdif/sdif_entries_writer.h"
#include "formats/sdif/sdif_file.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::cols;
using test::linesWithCode;
using test::recordCodes;
using test::WriterFixture;

// Runs writeSDIFEntries over the fixture's meet, club and database and compares the text it gives
// with expected record codes, counts and columns. A test changes the fixture's data first and then
// calls write(), which indexes the database as it stands at that moment, writes the file and
// checks the line widths. Columns count from 1 with both ends included. The last test skips
// write() and feeds the text to SDIFFile::parse, which holds writer and reader to one layout.
struct SdifEntries : ::testing::Test {
    WriterFixture f;

    QStringList write(bool relays = true, bool times = true) const
    {
        const DatabaseIndex index(f.db);
        const QStringList lines =
            test::writtenLines(writeSDIFEntries(f.meet, f.club, f.db, index, relays, times, test::writtenAt()));
        // A record is 160 characters whatever it holds. EXPECT reports each bad line and goes on;
        // ASSERT would not compile here, since the function returns a value.
        for (const QString& line : lines)
            EXPECT_EQ(line.size(), 160) << line.toStdString();
        return lines;
    }
    static QString c2Counts(const QStringList& lines)
    {
        // value(0) gives an empty string when there is no C2 line, where an index would run past
        // the list. The 29 columns hold five right-aligned counts, 6, 6, 5, 6 and 6 wide.
        return cols(linesWithCode(lines, QStringLiteral("C2")).value(0), 60, 88);
    }
};

TEST_F(SdifEntries, NoEntriesGiveTheTeamWithZeroCounts)
{
    f.db.entries.clear();
    const QStringList lines = write();
    EXPECT_EQ(recordCodes(lines), QStringList({"A0", "B1", "C1", "C2", "Z0"}));
    EXPECT_EQ(c2Counts(lines), QStringLiteral("     0     0    0     0     0"));
    EXPECT_EQ(cols(lines[0], 12, 13), QStringLiteral("01"));
    EXPECT_EQ(cols(lines[0], 74, 93).trimmed(), QStringLiteral("Al Assist")); // the first coach, head or not
    EXPECT_EQ(cols(lines[0], 106, 113), QStringLiteral("11012024"));
    EXPECT_EQ(cols(lines[1], 121, 121), QStringLiteral("9"));
    // Four counts, 3, 3, 4 and 4 wide, stay at 1 without an entry; the five after them have the
    // widths of the C2 counts.
    EXPECT_EQ(cols(lines.last(), 44, 86), QStringLiteral("  1  1   1   1     0     0    0     0     0"));
}

TEST_F(SdifEntries, TheTeamsLiveSwimEntriesInOrder)
{
    // Left out: Dee's scratched entry and Gia's entry for another team.
    // Fay's two diving entries are there, each board in the distance and no
    // seed.
    const QStringList lines = write();
    // Athletes come by last name, with the D3 after an athlete's first D0: Cara has D0 D3 D0, Anna
    // D0 D3, Fay D0 D3 D0. The relays follow, the first with three legs and the second with one.
    EXPECT_EQ(recordCodes(lines), QStringList({"A0", "B1", "C1", "C2", "D0", "D3", "D0", "D0", "D3", "D0", "D3", "D0",
                                               "E0", "F0", "F0", "F0", "E0", "F0", "Z0"}));
    // Five D0 lines, three athletes and two relays. The fourth count is 8 here but 4 in the Z0
    // line, which has the number of F0 lines written.
    EXPECT_EQ(c2Counts(lines), QStringLiteral("     5     3    2     8     0"));
    const QStringList d0 = linesWithCode(lines, QStringLiteral("D0"));
    EXPECT_EQ(cols(d0[0], 12, 39).trimmed(), QStringLiteral("Adams, Cara"));
    EXPECT_EQ(cols(d0[0], 73, 76), QStringLiteral("  1 "));
    EXPECT_EQ(cols(d0[0], 89, 97), QStringLiteral("   58.50Y")); // the custom time
    EXPECT_EQ(cols(d0[1], 73, 80), QStringLiteral("  5 1114"));
    EXPECT_EQ(cols(d0[2], 12, 39).trimmed(), QStringLiteral("Baker, Anna L"));
    // Anna's best time was swum long course: written as swum.
    EXPECT_EQ(cols(d0[2], 89, 97), QStringLiteral(" 1:00.00L"));
    EXPECT_EQ(cols(d0[3], 12, 39).trimmed(), QStringLiteral("Diaz, Fay"));
    EXPECT_EQ(cols(d0[3], 68, 72), QStringLiteral("   1H"));
    EXPECT_EQ(cols(d0[4], 68, 72), QStringLiteral("   3H"));
    EXPECT_EQ(cols(d0[4], 89, 97), QStringLiteral("      NTY"));
    EXPECT_EQ(cols(lines.last(), 44, 86), QStringLiteral("  1  1   1   1     5     3    2     4     0"));

    const QStringList e0 = linesWithCode(lines, QStringLiteral("E0"));
    // Column 12 is the relay letter, 13-18 the team, 19-20 the number of legs written, and 35-37
    // the sum of their ages: 14 + 12 + 12 = 38.
    EXPECT_EQ(cols(e0[0], 12, 37), QStringLiteral("AMASWIM 3F 2007  2 UNOV 38")); // ages 14, 12 and 12
    EXPECT_EQ(cols(e0[0], 46, 54), QStringLiteral(" 1:50.40Y")); // the team's fastest relay, any meet
    EXPECT_EQ(cols(e0[1], 12, 12), QStringLiteral("B"));
    EXPECT_EQ(cols(e0[1], 46, 54), QStringLiteral(" 2:10.25S")); // custom time and course
    const QStringList f0 = linesWithCode(lines, QStringLiteral("F0"));
    EXPECT_EQ(cols(f0[0], 23, 50).trimmed(), QStringLiteral("Baker, Anna L"));
    // The third F0 line is leg 4, not leg 3: the leg number is the slot in the entry, so an empty
    // slot leaves a gap in the numbers.
    EXPECT_EQ(cols(f0[2], 77, 88), QStringLiteral("404      NTY"));
}

TEST_F(SdifEntries, EventOrderAndOneD3PerAthlete)
{
    MeetEvent e7 = WriterFixture::event(7, Stroke::fly, 50);
    MeetEvent e2 = WriterFixture::event(2, Stroke::breast, 50);
    MeetEvent e12 = WriterFixture::event(12, Stroke::im, 200);
    f.meet.events = {e7, e2, e12};
    // Entries and meet both list 7, 2, 12. The expected 2, 7, 12 needs a sort by number, since a
    // sort by text would put 12 first.
    f.db.entries = {f.entry(f.anna, e7), f.entry(f.anna, e2), f.entry(f.anna, e12)};
    const QStringList lines = write();
    EXPECT_EQ(recordCodes(lines).mid(4), QStringList({"D0", "D3", "D0", "D0", "Z0"}));
    QStringList events;
    for (const QString& d0 : linesWithCode(lines, QStringLiteral("D0")))
        events << cols(d0, 73, 76).trimmed();
    EXPECT_EQ(events, QStringList({"2", "7", "12"}));
    EXPECT_EQ(c2Counts(lines).left(12), QStringLiteral("     3     1"));
}

TEST_F(SdifEntries, RelayLegSlots)
{
    // This athlete is not added to the database, so the index has no one under the id.
    const Athlete stranger = WriterFixture::athlete(QStringLiteral("Nobody"), QStringLiteral("Known"), f.club, std::nullopt);
    // Slot 2 is empty, slot 4 holds the unknown id and slot 5 lies past the four legs. That leaves
    // Anna as leg 1 and Cara as leg 3, and a leg count of 2.
    MeetEntry relay = f.relayEntry(QStringLiteral("A"), f.medleyRelay,
                                   {f.anna.id, std::nullopt, f.cara.id, stranger.id, f.eve.id});
    relay.customTime = 120.0; // no custom course: the meet's course
    f.db.entries = {relay};
    const QStringList lines = write();
    EXPECT_EQ(recordCodes(lines).mid(4), QStringList({"E0", "F0", "F0", "Z0"}));
    const QString e0 = linesWithCode(lines, QStringLiteral("E0"))[0];
    EXPECT_EQ(cols(e0, 19, 20), QStringLiteral(" 2"));
    EXPECT_EQ(cols(e0, 46, 54), QStringLiteral(" 2:00.00Y"));
    const QStringList f0 = linesWithCode(lines, QStringLiteral("F0"));
    EXPECT_EQ(cols(f0[0], 77, 79), QStringLiteral("101"));
    EXPECT_EQ(cols(f0[1], 77, 79), QStringLiteral("303"));
}

TEST_F(SdifEntries, SwitchesForRelaysAndTimes)
{
    const QStringList noRelays = write(false);
    EXPECT_TRUE(linesWithCode(noRelays, QStringLiteral("E0")).isEmpty());
    EXPECT_TRUE(linesWithCode(noRelays, QStringLiteral("F0")).isEmpty());
    // Leaving out the relays drops their lines but not their counts: C2 still says 2 and 8.
    EXPECT_EQ(c2Counts(noRelays), QStringLiteral("     5     3    2     8     0"));

    const QStringList noTimes = write(true, false);
    for (const QString& line : noTimes) {
        if (line.startsWith(QLatin1String("D0"))) {
            EXPECT_EQ(cols(line, 89, 96), QStringLiteral("      NT"));
        } else if (line.startsWith(QLatin1String("E0"))) {
            EXPECT_EQ(cols(line, 46, 53), QStringLiteral("      NT"));
        }
    }
    // The seed course still follows the entry time.
    EXPECT_EQ(cols(linesWithCode(noTimes, QStringLiteral("D0"))[2], 97, 97), QStringLiteral("L"));
}

TEST_F(SdifEntries, ReadsBack)
{
    const DatabaseIndex index(f.db);
    const SDIFFile file = SDIFFile::parse(writeSDIFEntries(f.meet, f.club, f.db, index, true, true, test::writtenAt()));
    EXPECT_EQ(file.fileCode, QStringLiteral("01"));
    EXPECT_FALSE(file.isResultsFile());
    EXPECT_EQ(file.meetName, QStringLiteral("Fall Classic"));
    ASSERT_EQ(file.teams.size(), 1u);
    EXPECT_EQ(file.teams[0].code, QStringLiteral("SWIM"));
    EXPECT_EQ(file.teams[0].lsc, QStringLiteral("MA"));
    const auto& swims = file.teams[0].swims;
    ASSERT_EQ(swims.size(), 7u);
    EXPECT_EQ(swims[0].seedTime, 58.5);
    EXPECT_EQ(swims[1].eventNumber, 5);
    EXPECT_EQ(swims[1].stroke, Stroke::back);
    EXPECT_EQ(swims[1].lowAge, 11);
    EXPECT_EQ(swims[1].highAge, 14);
    EXPECT_EQ(swims[2].lastName, QStringLiteral("Baker"));
    EXPECT_EQ(swims[2].middleInitial, QStringLiteral("L"));
    // These fourteen characters fill columns 3-16 of the D3 line, whose number replaces the one
    // read from the D0.
    EXPECT_EQ(swims[2].ussNumber, QStringLiteral("050110ANNLBAKE"));
    EXPECT_EQ(swims[2].seedCourse, Course::lcm);
    EXPECT_EQ(swims[3].stroke, Stroke::diving);
    EXPECT_EQ(swims[3].diveBoard, 1);
    EXPECT_EQ(swims[4].stroke, Stroke::diving);
    EXPECT_EQ(swims[4].diveBoard, 3);
    EXPECT_TRUE(swims[5].isRelay);
    EXPECT_EQ(swims[5].stroke, Stroke::im);
    // 110.4 has no exact binary form, so the reader must arrive at the very double the literal
    // gives.
    EXPECT_EQ(swims[5].seedTime, 110.4);
    ASSERT_EQ(swims[5].relayLegs.size(), 3u);
    EXPECT_EQ(swims[5].relayLegs[2].finalsLeg, 4);
    EXPECT_EQ(swims[6].seedCourse, Course::scm);
}

} // namespace
} // namespace qvl
