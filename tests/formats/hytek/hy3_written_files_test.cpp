// The writers over one fixture database: their texts against checked-in
// golden files, and read back through the HY3 and EV3 readers.
//
// Set QVL_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate
// change of the output, then review the difference before committing it.

#include "common/test_support.h"
#include "formats/hytek/ev3_meet.h"
#include "formats/hytek/ev3_writer.h"
#include "formats/hytek/hy3_entries_writer.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hy3_results_writer.h"
#include "formats/hytek/hy3_roster_writers.h"
#include "formats/hytek/hy3_writer_fixture.h"
#include "formats/hytek/hy3_writer_support.h"
#include "model/dates.h"

#include <QFile>

#include <limits>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::WriterFixture;
using test::writtenAt;

// Turns one in-memory meet database into HY3 and EV3 texts and checks each text in three ways:
// byte for byte against stored copies, line by line for HY3 form, and value by value after parsing
// it again. Every test takes its texts from the fixture's small methods, which pass the same
// fixture data and time stamp to the writers. The index they hand over is built from the database,
// so a test that edits the database has to rebuild the index before it writes. The expected
// numbers in the read-back tests follow from the fixture's data and change with it.
const QString kGoldenFolder = QStringLiteral("hytek/written/");

// Compares one written text with its stored copy as Latin-1 bytes, so line endings and padding
// count too. The fatal assertion needs a void function and leaves only this helper, not the test
// that called it.
void expectGolden(const QString& name, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Whether the variable exists is what counts, not its value: setting it to 0 switches on
    // rewriting as well.
    if (qEnvironmentVariableIsSet("QVL_UPDATE_GOLDEN")) {
        // The file object lives only in this block. Its destructor flushes and closes the file
        // before the comparison below reads it again, so after a rewrite the comparison sees the
        // new bytes.
        QFile file(test::fixturePath(kGoldenFolder + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EXPECT_EQ(bytes, test::readFixture(kGoldenFolder + name)) << name.toStdString();
}

// GoogleTest builds a new instance for each test, so edits to f or index in one test never reach
// another.
struct WrittenFiles : ::testing::Test {
    WriterFixture f;
    // Members are initialised in the order they are declared, so f must stay above index, which is
    // built from f.db.
    DatabaseIndex index{f.db};

    QString entries(bool relays = true, bool times = true) const
    {
        // The writer takes the relays flag before the times flag, in the same order as this
        // method. Both are plain bools, so the compiler would not notice a swap. The golden
        // comparison can only hold while writtenAt() gives the same value on every run.
        return writeHY3MeetEntries(f.meet, f.club, f.db, index, relays, times, writtenAt());
    }
    QString results() const
    {
        return writeHY3MeetResults(&f.meet, f.meetResults(), QStringLiteral("Meet Results"), f.db, index, true,
                                   writtenAt());
    }
    QString bestTimes() const
    {
        return writeHY3BestTimes(f.club, {f.cara, f.anna}, std::nullopt, f.db, index, std::nullopt, writtenAt());
    }
    // Two teams are passed here, while bestTimes() passes one club and two of its swimmers. The
    // roster keeps the order of this list, which BestTimesAndRosterReadBack relies on.
    QString roster() const { return writeHY3Roster({f.club, f.other}, f.db, false, writtenAt()); }
    QString events() const { return writeEV3MeetEvents(f.meet, f.meet.events); }
};

TEST_F(WrittenFiles, MatchGoldenTexts)
{
    expectGolden(QStringLiteral("entries.hy3"), entries());
    expectGolden(QStringLiteral("results.hy3"), results());
    expectGolden(QStringLiteral("best_times.hy3"), bestTimes());
    expectGolden(QStringLiteral("roster.hy3"), roster());
    expectGolden(QStringLiteral("events.ev3"), events());
    // Entries are written a second time without relays and times, a variant that has no golden
    // file and is checked for form only. The EV3 text is left out because this check is for HY3
    // lines.
    for (const QString& text : {entries(), entries(false, false), results(), bestTimes(), roster()})
        test::expectWellFormedHy3(test::writtenLines(text));
}

// Texts with line breaks and characters outside ASCII, numbers too wide for
// their columns and values that are not numbers never move a column.
TEST_F(WrittenFiles, OddValuesStayInTheirColumns)
{
    // The swimmer emoji lies outside the 16-bit range and takes two QString units, so one visible
    // character counts as two when a field is cut or padded by length.
    f.db.name = QStringLiteral("Club\r\nRecords \U0001F3CA");
    f.db.teams[0].code = QStringLiteral("S\u00C9\nWIMMERS");
    // The Å is followed by a separate combining accent, so the name has more code units than
    // visible letters, and the tab is a control character inside a field.
    f.db.athletes[0].lastName = QStringLiteral("\u00C5\u0301ngstr\u00F6m\tBaker");
    f.db.athletes[0].registrationID = QStringLiteral("\U0001F600ID\r1234567890123456");
    for (SwimResult& r : f.db.results) {
        // The extremes of qint64 have 19 digits, and the minimum a sign as well, far more than an
        // event or heat number needs.
        r.eventNumber = std::numeric_limits<qint64>::max();
        r.heat = std::numeric_limits<qint64>::min();
        r.points = std::numeric_limits<double>::infinity();
        // A value that is not a number and a huge one stand before an ordinary split, so the
        // writer has to cope with them and still go on to the 30.0 after them.
        r.splits = {std::numeric_limits<double>::quiet_NaN(), 1e300, 30.0};
        r.dqCode = QStringLiteral("\u00E9\n");
        r.status = ResultStatus::dq;
    }
    // The first result tests a time that is not a number, the second a negative one with some 300
    // digits before the decimal point.
    f.db.results[0].time = std::numeric_limits<double>::quiet_NaN();
    f.db.results[1].time = -1e300;
    // The fixture built the index before these edits. Without a new one the writers would get a
    // changed database together with an index made from the old values.
    index = DatabaseIndex(f.db);
    for (const QString& text : {entries(), results(), bestTimes(), roster()})
        test::expectWellFormedHy3(test::writtenLines(text));
}

TEST_F(WrittenFiles, EntriesReadBack)
{
    const HY3File file = HY3File::parse(entries());
    EXPECT_TRUE(file.isEntriesFile());
    EXPECT_EQ(file.meetName, QLatin1String("Fall Classic"));
    EXPECT_EQ(file.facility, QLatin1String("City Pool"));
    EXPECT_EQ(dateMMDDYYYY(file.ageUpDate), QLatin1String("10122024"));
    EXPECT_EQ(file.courseMode, QLatin1String("Y"));
    // Fatal, because the next line takes the first team by position. The other ASSERT lines on
    // sizes guard indexing in the same way.
    ASSERT_EQ(file.teams.size(), 1u);
    const HY3Team& team = file.teams[0];
    EXPECT_EQ(team.code, QLatin1String("SWIM"));

    // Adams Cara, Adams Eve, Baker, Cole, Diaz: Dee has only a scratched
    // entry and a relay leg, Eve only a relay leg.
    QStringList names;
    for (const HY3Athlete& a : team.athletes)
        names << a.lastName + u' ' + a.firstName + u' ' + QString::number(a.number);
    // The numbers follow the sorted names from 1 to 5. Relay legs name their swimmers by these
    // numbers, so a change in the sort order also changes the leg numbers expected further down.
    EXPECT_EQ(names, QStringList({"Adams Cara 1", "Adams Eve 2", "Baker Anna 3", "Cole Dee 4", "Diaz Fay 5"}));

    const HY3Athlete& cara = team.athletes[0];
    ASSERT_EQ(cara.entries.size(), 2u);
    EXPECT_EQ(cara.entries[0].eventNumber, 1);
    EXPECT_DOUBLE_EQ(cara.entries[0].seedTime, 58.5);
    EXPECT_EQ(cara.entries[0].seedCourse, Course::scy);
    EXPECT_TRUE(cara.entries[0].isExhibition);
    EXPECT_EQ(cara.entries[0].heat, 2);
    EXPECT_EQ(cara.entries[0].lane, 5);
    EXPECT_EQ(cara.entries[1].eventNumber, 5);
    EXPECT_EQ(cara.entries[1].lowAge, 11);
    EXPECT_EQ(cara.entries[1].highAge, 14);

    // Anna's seed is her long-course time as swum, not its conversion.
    const HY3Athlete& anna = team.athletes[2];
    ASSERT_EQ(anna.entries.size(), 1u);
    EXPECT_DOUBLE_EQ(anna.entries[0].seedTime, 60.0);
    EXPECT_EQ(anna.entries[0].seedCourse, Course::lcm);
    EXPECT_EQ(anna.entries[0].heat, 2);
    EXPECT_EQ(anna.entries[0].lane, 4);
    // The ID is six digits, then ANN from Anna, her middle initial L and BAKE from Baker, 14
    // characters in all.
    EXPECT_EQ(anna.registrationID, QLatin1String("050110ANNLBAKE"));
    EXPECT_EQ(anna.middleInitial, QLatin1String("L"));
    EXPECT_EQ(anna.age, 14);

    const HY3Athlete& fay = team.athletes[4];
    // Both entries are dives, told apart by board and number of dives: 6 from board 1 and 11 from
    // board 3.
    ASSERT_EQ(fay.entries.size(), 2u);
    EXPECT_TRUE(fay.entries[0].isDiving);
    EXPECT_EQ(fay.entries[0].eventNumber, 3);
    EXPECT_EQ(fay.entries[0].diveBoard, 1);
    EXPECT_EQ(fay.entries[0].numDives, 6);
    EXPECT_EQ(fay.entries[1].diveBoard, 3);
    EXPECT_EQ(fay.entries[1].numDives, 11);

    ASSERT_EQ(team.relays.size(), 2u);
    const HY3Relay& a = team.relays[0];
    EXPECT_EQ(a.letter, QLatin1String("A"));
    EXPECT_EQ(a.eventNumber, 2);
    EXPECT_EQ(a.stroke, Stroke::im);
    // The club's fastest yards relay of any meet, this one included.
    EXPECT_DOUBLE_EQ(a.seedTime, 110.4);
    EXPECT_EQ(a.seedCourse, Course::scy);
    EXPECT_EQ(a.heat, 1);
    EXPECT_EQ(a.lane, 3);
    // Three legs are filled, in positions 1, 2 and 4. The gap at 3 must survive, so a leg's order
    // is not simply its index plus one. Athlete numbers 3, 1 and 2 are Baker Anna, Adams Cara and
    // Adams Eve in the list above.
    ASSERT_EQ(a.legs.size(), 3u);
    EXPECT_EQ(a.legs[0].order, 1);
    EXPECT_EQ(a.legs[0].athleteNumber, 3);
    EXPECT_EQ(a.legs[1].order, 2);
    EXPECT_EQ(a.legs[1].athleteNumber, 1);
    EXPECT_EQ(a.legs[2].order, 4);
    EXPECT_EQ(a.legs[2].athleteNumber, 2);
    const HY3Relay& b = team.relays[1];
    EXPECT_EQ(b.letter, QLatin1String("B"));
    EXPECT_DOUBLE_EQ(b.seedTime, 130.25);
    // The B relay keeps its own course, short-course metres, although the A relay of the same team
    // is seeded in yards.
    EXPECT_EQ(b.seedCourse, Course::scm);
}

TEST_F(WrittenFiles, ResultsReadBack)
{
    const HY3File file = HY3File::parse(results());
    EXPECT_TRUE(file.isResultsFile());
    ASSERT_EQ(file.teams.size(), 2u);
    // AQUA comes before SWIM, and this order decides the athlete numbers: AQUA's single swimmer
    // takes 1, so SWIM starts at 2.
    EXPECT_EQ(file.teams[0].code, QLatin1String("AQUA"));
    EXPECT_EQ(file.teams[1].code, QLatin1String("SWIM"));
    ASSERT_EQ(file.teams[0].athletes.size(), 1u);
    EXPECT_EQ(file.teams[0].athletes[0].number, 1);
    ASSERT_EQ(file.teams[0].athletes[0].entries.size(), 1u);
    EXPECT_TRUE(file.teams[0].athletes[0].entries[0].isExhibition);

    const HY3Team& club = file.teams[1];
    QStringList names;
    for (const HY3Athlete& a : club.athletes)
        names << a.lastName + u' ' + QString::number(a.number);
    // The numbers run on from the first team's athlete.
    EXPECT_EQ(names, QStringList({"Adams 2", "Adams 3", "Baker 4", "Cole 5", "Diaz 6"}));

    // Cara: the final, the swim-off under its own number, then the prelim.
    const HY3Athlete& cara = club.athletes[0];
    // The three rounds come back as three entries with one result each, not as one entry with
    // three results.
    ASSERT_EQ(cara.entries.size(), 3u);
    EXPECT_EQ(cara.entries[0].eventNumber, 5);
    // The 16 points stand on both the final and the prelim entry, while the swim-off has 0. Adding
    // up points over entries would therefore count this swimmer's 16 twice.
    EXPECT_DOUBLE_EQ(cara.entries[0].points, 16);
    ASSERT_EQ(cara.entries[0].results.size(), 1u);
    // In C++ final is special only in certain places, so it may be used as a variable name here.
    const HY3RoundResult& final = cara.entries[0].results[0];
    EXPECT_EQ(final.round, Round::final);
    EXPECT_DOUBLE_EQ(final.time, 29.5);
    EXPECT_EQ(final.place, 2);
    EXPECT_EQ(dateMMDDYYYY(final.swimDate), QLatin1String("10122024"));
    // A single split gains the final time.
    EXPECT_EQ(final.splits, (std::vector<double>{14.2, 29.5}));
    EXPECT_EQ(cara.entries[1].eventNumber, 10);
    EXPECT_EQ(cara.entries[1].specialRound, Round::swimOff);
    EXPECT_EQ(cara.entries[1].results.at(0).round, Round::swimOff);
    EXPECT_DOUBLE_EQ(cara.entries[1].points, 0);
    EXPECT_EQ(cara.entries[2].results.at(0).round, Round::prelim);
    EXPECT_DOUBLE_EQ(cara.entries[2].points, 16);
    EXPECT_EQ(cara.entries[2].results.at(0).heat, 1);
    EXPECT_EQ(cara.entries[2].results.at(0).lane, 4);
    EXPECT_EQ(cara.entries[2].results.at(0).place, 3);

    const HY3Athlete& anna = club.athletes[2];
    ASSERT_EQ(anna.entries.size(), 1u);
    const HY3RoundResult& free = anna.entries[0].results.at(0);
    EXPECT_DOUBLE_EQ(free.time, 57.1);
    EXPECT_DOUBLE_EQ(anna.entries[0].points, 20);
    EXPECT_EQ(free.splits, (std::vector<double>{27.0, 57.1}));
    // A null QString equals an empty one, so this holds for a time code that is either.
    EXPECT_EQ(free.timeCode, QString());

    // Dee: the disqualified swim-off keeps its code; her valid prelim stays
    // valid.
    const HY3Athlete& dee = club.athletes[3];
    ASSERT_EQ(dee.entries.size(), 2u);
    EXPECT_EQ(dee.entries[0].eventNumber, 10);
    EXPECT_EQ(dee.entries[0].results.at(0).timeCode, QLatin1String("Q"));
    EXPECT_EQ(dee.entries[0].results.at(0).dqCode, QLatin1String("6F"));
    EXPECT_EQ(dee.entries[1].results.at(0).timeCode, QString());

    const HY3Athlete& fay = club.athletes[4];
    ASSERT_EQ(fay.entries.size(), 1u);
    EXPECT_TRUE(fay.entries[0].isDiving);
    EXPECT_EQ(fay.entries[0].numDives, 6);
    // A diving score travels in the time field: 210.55 is points, not seconds.
    EXPECT_DOUBLE_EQ(fay.entries[0].results.at(0).time, 210.55);

    ASSERT_EQ(club.relays.size(), 2u);
    const HY3Relay& a = club.relays[0];
    EXPECT_EQ(a.letter, QLatin1String("A"));
    EXPECT_DOUBLE_EQ(a.points, 40);
    ASSERT_EQ(a.results.size(), 1u);
    EXPECT_DOUBLE_EQ(a.results[0].time, 110.4);
    // The relay was swum on 13 October and Cara's final on the 12th, so the date belongs to each
    // result and is not simply the first day of the meet.
    EXPECT_EQ(dateMMDDYYYY(a.results[0].swimDate), QLatin1String("10132024"));
    // Splits are running totals: the second leg took 57.0 - 28.1 = 28.9 seconds, and the last
    // split equals the relay's time.
    EXPECT_EQ(a.results[0].splits, (std::vector<double>{28.1, 57.0, 84.9, 110.4}));
    ASSERT_EQ(a.legs.size(), 3u);
    EXPECT_EQ(a.legs[2].order, 4);
    // The swimmer in position 4 is number 3 here, the second Adams, but number 2 in the entries
    // file, because the numbers here run on from the other team.
    EXPECT_EQ(a.legs[2].athleteNumber, 3);
    const HY3Relay& b = club.relays[1];
    ASSERT_EQ(b.results.size(), 1u);
    EXPECT_EQ(b.results[0].timeCode, QLatin1String("X"));
    EXPECT_EQ(b.results[0].dqCode, QLatin1String("7B"));
}

TEST_F(WrittenFiles, BestTimesAndRosterReadBack)
{
    const HY3File best = HY3File::parse(bestTimes());
    ASSERT_EQ(best.teams.size(), 1u);
    ASSERT_EQ(best.teams[0].athletes.size(), 2u);
    // Cara's fastest of her prelim, final and swim-off.
    const HY3Athlete& cara = best.teams[0].athletes[0];
    // The three swims of the same event collapse into one entry that holds the fastest.
    ASSERT_EQ(cara.entries.size(), 1u);
    EXPECT_EQ(cara.entries[0].distance, 50);
    EXPECT_EQ(cara.entries[0].stroke, Stroke::back);
    EXPECT_DOUBLE_EQ(cara.entries[0].results.at(0).time, 29.5);
    const HY3Athlete& anna = best.teams[0].athletes[1];
    QStringList written;
    // Each entry becomes one string of distance, course letter and time with two decimals, such as
    // 100Y 57.10, so a single comparison covers values and order: by distance, then yards,
    // short-course metres, long course.
    for (const HY3Entry& e : anna.entries)
        written << QString::number(e.distance) + rawValue(e.seedCourse) + u' '
                       + QString::number(e.results.at(0).time, 'f', 2);
    // 100 free in yards (the meet final), short-course metres and long
    // course; the 400 yards swim under free 400.
    EXPECT_EQ(written, QStringList({"100Y 57.10", "100S 59.30", "100L 60.00", "400Y 280.50"}));
    EXPECT_EQ(anna.entries[2].results.at(0).splits, (std::vector<double>{29.0, 60.0}));

    const HY3File teams = HY3File::parse(roster());
    ASSERT_EQ(teams.teams.size(), 2u);
    EXPECT_EQ(teams.teams[0].athletes.size(), 5u);
    ASSERT_EQ(teams.teams[1].athletes.size(), 1u);
    // Unlike the results file, the roster starts numbering again with each team: the second team's
    // swimmer is 1 although five athletes come before.
    EXPECT_EQ(teams.teams[1].athletes[0].number, 1);
    EXPECT_EQ(teams.teams[1].athletes[0].lastName, QLatin1String("Hall"));
}

TEST_F(WrittenFiles, EventsReadBack)
{
    const auto read = EV3Meet::parse(events());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QLatin1String("Fall Classic"));
    EXPECT_EQ(read->facility, QLatin1String("City Pool"));
    EXPECT_EQ(dateMMDDYYYY(read->startDate), QLatin1String("10122024"));
    EXPECT_EQ(dateMMDDYYYY(read->endDate), QLatin1String("10132024"));
    EXPECT_EQ(dateMMDDYYYY(read->ageUpDate), QLatin1String("10122024"));
    // The three limits differ from each other, so a mix-up of their columns would show. The
    // combined limit of 4 is also less than 3 + 2, so it cannot be a sum of the others.
    EXPECT_EQ(read->maxCombined, 4);
    EXPECT_EQ(read->maxIndividual, 3);
    EXPECT_EQ(read->maxRelay, 2);
    // Fatal, since the loop uses one index for both lists.
    ASSERT_EQ(read->events.size(), f.meet.events.size());
    for (size_t i = 0; i < read->events.size(); ++i) {
        const MeetEvent& in = f.meet.events[i];
        const MeetEvent& out = read->events[i];
        SCOPED_TRACE(in.number);
        EXPECT_EQ(out.number, in.number);
        EXPECT_EQ(out.isRelay, in.isRelay);
        EXPECT_EQ(out.gender, in.gender);
        EXPECT_EQ(out.stroke, in.stroke);
        EXPECT_EQ(out.lowAge, in.lowAge);
        EXPECT_EQ(out.highAge, in.highAge);
        EXPECT_EQ(out.rounds, in.rounds);
        EXPECT_DOUBLE_EQ(out.fee, in.fee);
        EXPECT_EQ(out.session, 1);
        EXPECT_EQ(out.qualifying, in.qualifying);
        // The distance of a diving event does not survive the trip and reads back as 0. Other
        // events keep theirs.
        EXPECT_EQ(out.distance, in.stroke == Stroke::diving ? 0 : in.distance);
        EXPECT_EQ(out.numDives, in.numDives);
        EXPECT_EQ(out.diveBoard, in.diveBoard);
    }
    // The events all read back in session 1, and this one session carries the start time.
    ASSERT_EQ(read->sessions.size(), 1u);
    EXPECT_EQ(read->sessions[0].startTime, QLatin1String("9:00 AM"));
}

} // namespace
} // namespace qvl
