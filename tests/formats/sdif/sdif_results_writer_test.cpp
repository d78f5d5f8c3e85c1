// The SD3 results writer: teams, groups and rounds, swim-offs, relays with
// their legs and leg times, split records and the record counts.

#include "formats/hytek/hy3_writer_fixture.h"
#include "formats/hytek/hy3_writer_support.h"
#include "formats/sdif/sdif_file.h"
#include "formats/sdif/sdif_results_writer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::cols;
using test::linesWithCode;
using test::recordCodes;
using test::WriterFixture;

struct SdifResults : ::testing::Test {
    WriterFixture f;

    QStringList write(const QList<SwimResult>& results, bool splits = true) const
    {
        const DatabaseIndex index(f.db);
        const QStringList lines =
            test::writtenLines(writeSDIFResults(f.meet, results, f.db, index, splits, test::writtenAt()));
        for (const QString& line : lines)
            EXPECT_EQ(line.size(), 160) << line.toStdString();
        return lines;
    }
    SwimResult result(const Athlete& a, qint64 event, Round round, double time) const
    {
        SwimResult r = f.swim(a, f.meet, f.back50, Course::scy, time);
        r.eventNumber = event;
        r.round = round;
        return r;
    }
    SwimResult relay(Round round, RelayLegs legs, double time = 120) const
    {
        SwimResult r = f.swim(f.anna, f.meet, f.medleyRelay, Course::scy, time);
        r.athleteID.reset();
        r.teamID = f.club.id;
        r.isRelay = true;
        r.relayLetter = QStringLiteral("A");
        r.round = round;
        r.relayLegs = std::move(legs);
        return r;
    }
    static QStringList events(const QStringList& lines, const QString& code = QStringLiteral("D0"))
    {
        QStringList out;
        const int from = code == QLatin1String("D0") ? 73 : 27;
        for (const QString& line : linesWithCode(lines, code))
            out << cols(line, from, from + 3).trimmed();
        return out;
    }
};

TEST_F(SdifResults, NoResultsGiveTheHeadAndTerminator)
{
    const QStringList lines = write({});
    EXPECT_EQ(recordCodes(lines), QStringList({"A0", "B1", "Z0"}));
    EXPECT_EQ(cols(lines[0], 12, 13), QStringLiteral("02"));
    EXPECT_EQ(cols(lines[0], 74, 105).trimmed(), QString());
    EXPECT_EQ(cols(lines[1], 121, 121), QStringLiteral("9"));
    EXPECT_EQ(cols(lines[2], 12, 13), QStringLiteral("02"));
    EXPECT_EQ(cols(lines[2], 44, 86), QStringLiteral("  1  1   0   0     0     0    0     0     0"));
}

TEST_F(SdifResults, TheFixtureMeet)
{
    const QStringList lines = write(f.meetResults());
    EXPECT_EQ(recordCodes(lines),
              QStringList({"A0", "B1",
                           "C1", "C2", "D0", "D3",                                     // AQUA: Gia
                           "C1", "C2", "D0", "D3", "G0", "D0",                         // Cara: prelim+final, swim-off
                           "D0", "D3", "G0",                                           // Anna
                           "D0", "D3", "D0",                                           // Dee: prelim, swim-off
                           "D0", "D3",                                                 // Fay: diving
                           "E0", "F0", "F0", "F0", "G0", "E0", "F0", "Z0"}));
    const QStringList c1 = linesWithCode(lines, QStringLiteral("C1"));
    EXPECT_EQ(cols(c1[0], 12, 17), QStringLiteral("  AQUA"));
    EXPECT_EQ(cols(c1[1], 12, 17), QStringLiteral("MASWIM"));
    // Seven individual swims of four athletes, two relays.
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("C2"))[1], 60, 82), QStringLiteral("     7     4    2     8"));
    const QStringList d0 = linesWithCode(lines, QStringLiteral("D0"));
    // The swim-off Cara did not swim in this record is blank, not "NT".
    EXPECT_EQ(cols(d0[1], 98, 142), QStringLiteral("   30.00Y            29.50Y 1 4 0 0  3  216.0"));
    // The swim-off under the number of the event it decides, its place and
    // lane in the finals columns.
    EXPECT_EQ(cols(d0[2], 73, 76).trimmed(), QStringLiteral("5"));
    EXPECT_EQ(cols(d0[2], 98, 124), QStringLiteral("            29.90Y         "));
    // Dee's disqualified swim-off keeps its time, marked "X".
    EXPECT_EQ(cols(d0[5], 107, 115), QStringLiteral("   30.10X"));
    EXPECT_EQ(cols(d0[6], 68, 72), QStringLiteral("   1H"));
    EXPECT_EQ(cols(d0[6], 116, 124), QStringLiteral("  210.55 "));
    const QString relayG0 = linesWithCode(lines, QStringLiteral("G0"))[2];
    EXPECT_EQ(cols(relayG0, 16, 43).trimmed(), QStringLiteral("SWIM A"));
    EXPECT_EQ(cols(relayG0, 56, 63), QStringLiteral("1 4  50C"));
    EXPECT_EQ(cols(lines.last(), 44, 86), QStringLiteral("  1  1   2   2     7     5    2     4     3"));
}

TEST_F(SdifResults, TeamsByCodeAndSwimsWithoutATeam)
{
    Team abd = f.other;
    abd.code = QStringLiteral("ABD");
    Team abc = f.club;
    abc.code = QStringLiteral("ABC");
    f.db.teams = {abd, abc};
    SwimResult gia = f.swim(f.gia, f.meet, f.free100, Course::scy, 59);
    SwimResult anna = f.swim(f.anna, f.meet, f.free100, Course::scy, 58);
    anna.teamID.reset(); // goes by the athlete's team
    SwimResult nobody = anna;
    nobody.athleteID.reset();
    const QStringList lines = write({gia, anna, nobody});
    const QStringList c1 = linesWithCode(lines, QStringLiteral("C1"));
    ASSERT_EQ(c1.size(), 2);
    EXPECT_EQ(cols(c1[0], 12, 17), QStringLiteral("MAABC "));
    EXPECT_EQ(cols(c1[1], 12, 17), QStringLiteral("  ABD "));
    EXPECT_EQ(linesWithCode(lines, QStringLiteral("D0")).size(), 2);
}

TEST_F(SdifResults, RoundsOfOneEvent)
{
    SwimResult prelim = result(f.anna, 5, Round::prelim, 31);
    prelim.splits = {15.0};
    SwimResult finals = result(f.anna, 5, Round::final, 30);
    finals.splits = {14.5};
    QStringList lines = write({finals, prelim});
    EXPECT_EQ(recordCodes(lines).mid(4), QStringList({"D0", "D3", "G0", "G0", "Z0"}));
    const QStringList g0 = linesWithCode(lines, QStringLiteral("G0"));
    EXPECT_EQ(cols(g0[0], 144, 144), QStringLiteral("P"));
    EXPECT_EQ(cols(g0[1], 144, 144), QStringLiteral("F"));
    EXPECT_EQ(cols(g0[0], 16, 43).trimmed(), QStringLiteral("Baker, Anna")); // no initial
    EXPECT_EQ(cols(g0[0], 64, 79), QStringLiteral("   15.00   31.00"));

    // A time trial takes the finals slot.
    lines = write({result(f.anna, 5, Round::timeTrial, 33)}, false);
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("D0"))[0], 98, 124), QStringLiteral("                     33.00Y"));

    // A swim-off alone: its record and then the D3.
    lines = write({result(f.anna, 5, Round::swimOff, 29)});
    EXPECT_EQ(recordCodes(lines).mid(4), QStringList({"D0", "D3", "Z0"}));
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("D0"))[0], 107, 115), QStringLiteral("   29.00Y"));
}

TEST_F(SdifResults, SwimOffNumbers)
{
    // A swim-off keeps the number of the event it decides, as real files
    // file it (a reader finds that event from the line), never a new one
    // past the meet's highest.
    const QStringList lines = write({result(f.anna, 5, Round::final, 30), result(f.cara, 5, Round::final, 30),
                                     result(f.anna, 40, Round::final, 70), result(f.anna, 5, Round::swimOff, 29.5),
                                     result(f.cara, 5, Round::swimOff, 29.7)});
    // Cara, then Anna's groups in text order: 40 before 5.
    EXPECT_EQ(events(lines), QStringList({"5", "5", "40", "5", "5"}));
}

TEST_F(SdifResults, GroupsInTextOrder)
{
    const QStringList lines = write({result(f.anna, 1, Round::final, 30), result(f.anna, 2, Round::final, 30),
                                     result(f.anna, 10, Round::final, 30), result(f.anna, 100, Round::final, 30)});
    EXPECT_EQ(events(lines), QStringList({"100", "10", "1", "2"}));
}

TEST_F(SdifResults, RelayLegsOfBothRounds)
{
    const Athlete a = f.anna, b = f.cara, c = f.dee, d = f.eve, e = f.fay;
    SwimResult prelim = relay(Round::prelim, {a.id, b.id, c.id, d.id}, 124);
    prelim.splits = {30.0, 61.0, 92.5, 124.0};
    SwimResult finals = relay(Round::final, {a.id, b.id, c.id, e.id}, 121);
    finals.relayLegSplits = std::vector<double>{30.12, 0, 0, 0};
    finals.splits = {29.0, 60.0, 90.0, 121.0};
    const QStringList lines = write({prelim, finals}, false);
    EXPECT_EQ(recordCodes(lines).mid(4), QStringList({"E0", "F0", "F0", "F0", "F0", "F0", "Z0"}));
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("E0"))[0], 19, 20), QStringLiteral(" 4"));
    QStringList names, orders, times;
    for (const QString& f0 : linesWithCode(lines, QStringLiteral("F0"))) {
        names << cols(f0, 23, 50).trimmed();
        orders << cols(f0, 77, 79);
        times << cols(f0, 80, 87).trimmed();
    }
    EXPECT_EQ(names, QStringList({"Baker, Anna L", "Adams, Cara", "Cole, Dee", "Diaz, Fay", "Adams, Eve"}));
    // A round a leg did not swim is blank.
    EXPECT_EQ(orders, QStringList({"1 1", "2 2", "3 3", "  4", "4  "}));
    // Leg 1 from the stored leg time, the others from the finals splits; Eve
    // swam only the prelim, leg 4 of its splits.
    EXPECT_EQ(times, QStringList({"30.12", "31.00", "30.00", "31.00", "31.50"}));
}

TEST_F(SdifResults, RelaySplitsOfEachRound)
{
    SwimResult prelim = relay(Round::prelim, {f.anna.id}, 124);
    prelim.splits = {30.0, 61.0, 92.5, 124.0};
    SwimResult finals = relay(Round::final, {f.anna.id}, 121);
    finals.splits = {29.0, 60.0, 90.0, 121.0};
    finals.gender = Gender::mixed;
    const QStringList lines = write({prelim, finals});
    const QStringList g0 = linesWithCode(lines, QStringLiteral("G0"));
    ASSERT_EQ(g0.size(), 2);
    EXPECT_EQ(cols(g0[0], 144, 144), QStringLiteral("P"));
    EXPECT_EQ(cols(g0[0], 64, 71), QStringLiteral("   30.00"));
    EXPECT_EQ(cols(g0[1], 144, 144), QStringLiteral("F"));
    EXPECT_EQ(cols(g0[1], 64, 71), QStringLiteral("   29.00"));
    // The event's sex comes from the group's first swim.
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("E0"))[0], 21, 21), QStringLiteral("F"));
    const QStringList mixed = write({finals});
    EXPECT_EQ(cols(linesWithCode(mixed, QStringLiteral("E0"))[0], 21, 21), QStringLiteral("X"));
}

TEST_F(SdifResults, RelayLegTimesFromSplits)
{
    SwimResult finals = relay(Round::final, {f.anna.id, f.cara.id, f.dee.id, f.eve.id}, 124);
    finals.splits = {30.0, 61.0, 92.5};
    const QStringList lines = write({finals}, false);
    EXPECT_EQ(cols(linesWithCode(lines, QStringLiteral("F0"))[1], 80, 87), QStringLiteral("   31.00"));
}

// A disqualified relay or swimmer with the time swum reads back with that
// time, in every round, and no note says it is lost.
TEST_F(SdifResults, DisqualifiedSwimsReadBackWithTheirTimes)
{
    SwimResult relayFinals = relay(Round::final, {f.anna.id, f.cara.id, f.dee.id, f.eve.id}, 150);
    relayFinals.status = ResultStatus::dq;
    SwimResult relayPrelim = relay(Round::prelim, {f.anna.id, f.cara.id, f.dee.id, f.eve.id}, 152.5);
    relayPrelim.status = ResultStatus::dq;
    SwimResult swimmer = result(f.anna, 5, Round::final, 31);
    swimmer.status = ResultStatus::dq;
    const DatabaseIndex index(f.db);
    QStringList notes;
    const SDIFFile file = SDIFFile::parse(writeSDIFResults(f.meet, {relayPrelim, relayFinals, swimmer}, f.db, index,
                                                           false, test::writtenAt(), &notes));
    EXPECT_TRUE(notes.isEmpty()) << notes.join(u'\n').toStdString();
    std::vector<const SDIFSwim*> relays;
    const SDIFSwim* individual = nullptr;
    for (const SDIFTeam& team : file.teams) {
        for (const SDIFSwim& swim : team.swims)
            (swim.isRelay ? relays.push_back(&swim) : void(individual = &swim));
    }
    ASSERT_FALSE(relays.empty());
    double prelim = 0, finals = 0;
    for (const SDIFSwim* r : relays) {
        if (r->prelimTime > 0) {
            prelim = r->prelimTime;
            EXPECT_EQ(r->prelimStatus, ResultStatus::dq);
            EXPECT_EQ(r->prelimCourse, f.meet.course());
        }
        if (r->finalsTime > 0) {
            finals = r->finalsTime;
            EXPECT_EQ(r->finalsStatus, ResultStatus::dq);
            EXPECT_EQ(r->finalsCourse, f.meet.course());
        }
    }
    EXPECT_EQ(prelim, 152.5);
    EXPECT_EQ(finals, 150);
    ASSERT_NE(individual, nullptr);
    EXPECT_EQ(individual->finalsTime, 31);
    EXPECT_EQ(individual->finalsStatus, ResultStatus::dq);
}

TEST_F(SdifResults, SplitRecords)
{
    std::vector<double> twelve;
    for (int k = 1; k <= 12; ++k)
        twelve.push_back(30.0 * k);
    SwimResult one = result(f.anna, 1, Round::final, 360);
    one.splits = twelve;
    SwimResult two = result(f.cara, 1, Round::final, 360);
    two.splits = twelve;
    const QStringList lines = write({one, two});
    const QStringList g0 = linesWithCode(lines, QStringLiteral("G0"));
    ASSERT_EQ(g0.size(), 4);
    EXPECT_EQ(cols(g0[0], 56, 63), QStringLiteral("112  50C"));
    EXPECT_EQ(cols(g0[1], 56, 63), QStringLiteral("212  50C"));
    EXPECT_EQ(cols(g0[1], 64, 143), QStringLiteral(" 5:30.00 6:00.00") + QString(64, u' '));
    EXPECT_EQ(cols(lines.last(), 81, 86), QStringLiteral("     2"));

    EXPECT_TRUE(linesWithCode(write({one, two}, false), QStringLiteral("G0")).isEmpty());

    // A split of 0 leaves its slot blank; under two splits no record.
    EXPECT_EQ(cols(sdifG0Lines(QStringLiteral("X"), QString(), {30.0, 0, 90.0}, false)[0], 64, 87),
              QStringLiteral("   30.00         1:30.00"));
    EXPECT_TRUE(sdifG0Lines(QStringLiteral("X"), QString(), {30.0}, false).isEmpty());

    // More than 90 splits: nine records of ten, the total keeping its last
    // two digits.
    std::vector<double> many;
    for (int k = 1; k <= 120; ++k)
        many.push_back(10.0 * k);
    const QStringList nine = sdifG0Lines(QStringLiteral("X"), QString(), many, true);
    ASSERT_EQ(nine.size(), 9);
    EXPECT_EQ(cols(nine[8], 56, 58), QStringLiteral("920"));
    EXPECT_EQ(cols(nine[8], 136, 144), QStringLiteral("15:00.00P"));
}

TEST_F(SdifResults, ReadsBack)
{
    const QList<SwimResult> results = f.meetResults();
    const DatabaseIndex index(f.db);
    const SDIFFile file = SDIFFile::parse(writeSDIFResults(f.meet, results, f.db, index, true, test::writtenAt()));
    EXPECT_TRUE(file.isResultsFile());
    ASSERT_EQ(file.teams.size(), 2u);
    const auto& swims = file.teams[1].swims;
    ASSERT_EQ(swims.size(), 8u);
    const SDIFSwim& cara = swims[0];
    EXPECT_EQ(cara.eventNumber, 5);
    EXPECT_EQ(cara.prelimTime, 30.0);
    EXPECT_EQ(cara.finalsTime, 29.5);
    EXPECT_EQ(cara.prelimPlace, 3);
    EXPECT_EQ(cara.finalsPlace, 2);
    EXPECT_EQ(cara.points, 16);
    EXPECT_EQ(cara.finalsSplits, (std::vector<double>{14.2, 29.5}));
    EXPECT_EQ(swims[1].swimOffTime, 29.9);
    const SDIFSwim& anna = swims[2];
    EXPECT_EQ(anna.finalsSplits, (std::vector<double>{27.0, 57.1}));
    EXPECT_EQ(anna.finalsHeat, 2);
    EXPECT_EQ(anna.finalsLane, 4);
    // A disqualification keeps the time it swam, in its course.
    EXPECT_EQ(swims[4].swimOffTime, 30.1);
    EXPECT_EQ(swims[4].swimOffStatus, ResultStatus::dq);
    EXPECT_EQ(swims[4].swimOffCourse, Course::scy);
    const SDIFSwim& fay = swims[5];
    EXPECT_EQ(fay.stroke, Stroke::diving);
    EXPECT_EQ(fay.finalsTime, 210.55); // dive points in the time slot
    const SDIFSwim& relayA = swims[6];
    ASSERT_TRUE(relayA.isRelay);
    EXPECT_EQ(relayA.finalsTime, 110.4);
    EXPECT_EQ(relayA.points, 40);
    ASSERT_EQ(relayA.relayLegs.size(), 3u);
    EXPECT_EQ(relayA.relayLegs[2].finalsLeg, 4);
    EXPECT_EQ(relayA.finalsSplits, (std::vector<double>{28.1, 57.0, 84.9, 110.4}));
    // A declared false start is a disqualification in SDIF.
    EXPECT_EQ(swims[7].finalsStatus, ResultStatus::dq);
}

// Every team's and the meet's name written in Latin letters or cut is told
// by name, with what the file holds instead.
TEST_F(SdifResults, NotesNameEachTeamAndMeetNameWrittenInLatinLettersOrCut)
{
    Team cyrillic = f.club;
    // Five letters: the team line holds the first four and the last of
    // their Latin form.
    cyrillic.code = QStringLiteral("ЩУКАБ");
    cyrillic.name = QStringLiteral("АНО ДЮК «Касатка»");
    Team longName = f.other;
    longName.code = QStringLiteral("NSAA");
    longName.name = QStringLiteral("North Shore Aquatic Association of Swimmers");
    f.db.teams = {cyrillic, longName};
    f.meet.name = QStringLiteral("Кубок города");
    f.db.athletes[0].teamID = cyrillic.id;
    SwimResult a = f.swim(f.db.athletes[0], f.meet, f.free100, Course::scy, 59);
    a.teamID = cyrillic.id;
    SwimResult b = a;
    b.id = QUuid::createUuid();
    b.teamID = longName.id;
    b.time = 61;
    QStringList notes;
    const SDIFFile file =
        SDIFFile::parse(writeSDIFResults(f.meet, {a, b}, f.db, DatabaseIndex(f.db), false, test::writtenAt(), &notes));
    const QString all = notes.join(u'\n');
    ASSERT_EQ(file.teams.size(), 2u);
    const SDIFTeam& written = file.teams[0].name.contains(QLatin1String("Kasatka")) ? file.teams[0] : file.teams[1];
    const QString latin = QStringLiteral(" is written in Latin letters as \"%1\": an SD3 file holds only the letters of "
                                         "the Windows code page.");
    EXPECT_TRUE(notes.contains(QStringLiteral("Team ЩУКАБ's name \"АНО ДЮК «Касатка»\"") + latin.arg(written.name)))
        << all.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Team ЩУКАБ's code \"ЩУКАБ\"") + latin.arg(written.code)))
        << all.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("The meet's name \"Кубок города\"") + latin.arg(file.meetName)))
        << all.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("Team NSAA's name is cut to its first 30 characters: an SD3 file has no "
                                              "room for more.")))
        << all.toStdString();
}

// A C1 line keeps a code's first four letters and its last: two clubs whose
// codes share those read back as one team. The second is written under a
// code no team of the file reads back, and the notes name the change.
TEST_F(SdifResults, TeamCodesThatWouldReadBackAlikeAreWrittenApart)
{
    Team one = f.club;
    one.code = QStringLiteral("SWIMAB");
    Team two = f.other;
    two.code = QStringLiteral("SWIMXB");
    f.db.teams = {one, two};
    f.db.athletes[0].teamID = one.id;
    SwimResult a = f.swim(f.db.athletes[0], f.meet, f.free100, Course::scy, 59);
    a.teamID = one.id;
    SwimResult b = a;
    b.id = QUuid::createUuid();
    b.teamID = two.id;
    b.time = 61;
    const DatabaseIndex index(f.db);
    QStringList notes;
    const QString text = writeSDIFResults(f.meet, {a, b}, f.db, index, false, test::writtenAt(), &notes);
    const SDIFFile file = SDIFFile::parse(text);
    ASSERT_EQ(file.teams.size(), 2u);
    EXPECT_EQ(file.teams[0].code, QStringLiteral("SWIMB"));
    EXPECT_NE(file.teams[1].code, file.teams[0].code);
    EXPECT_EQ(file.teams[1].name, f.other.name.left(30));
    // The first code is cut as the line cuts every long code, the second
    // made up: each is told.
    ASSERT_EQ(notes.size(), 2) << notes.join(u'\n').toStdString();
    EXPECT_EQ(notes[0], QStringLiteral("Team SWIMAB (%1) is written as SWIMB: an SD3 team line keeps the first four "
                                       "letters of a code and its last.")
                            .arg(one.name));
    EXPECT_TRUE(notes[1].contains(QStringLiteral("SWIMXB"))) << notes[1].toStdString();
    EXPECT_TRUE(notes[1].contains(file.teams[1].code)) << notes[1].toStdString();

    // Codes that read back apart are kept as they are: only their cut is
    // told.
    two.code = QStringLiteral("SWIMXC");
    f.db.teams = {one, two};
    notes.clear();
    const SDIFFile apart =
        SDIFFile::parse(writeSDIFResults(f.meet, {a, b}, f.db, DatabaseIndex(f.db), false, test::writtenAt(), &notes));
    ASSERT_EQ(apart.teams.size(), 2u);
    EXPECT_EQ(apart.teams[1].code, QStringLiteral("SWIMC"));
    ASSERT_EQ(notes.size(), 2) << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes[1].startsWith(QStringLiteral("Team SWIMXC ("))) << notes[1].toStdString();
    EXPECT_TRUE(notes[1].contains(QStringLiteral("is written as SWIMC:"))) << notes[1].toStdString();

    // A code of five letters or fewer goes out whole, without a note.
    one.code = QStringLiteral("SWIMA");
    two.code = QStringLiteral("SWIMB");
    f.db.teams = {one, two};
    notes.clear();
    (void)writeSDIFResults(f.meet, {a, b}, f.db, DatabaseIndex(f.db), false, test::writtenAt(), &notes);
    EXPECT_TRUE(notes.isEmpty()) << notes.join(u'\n').toStdString();
}

// The exhibition mark of a line stands for every round on it: a prelim and
// a final of which one is an exhibition swim get lines of their own, the
// mark only on that round's (D0 column 156, E0 column 155, where real files
// write them).
TEST_F(SdifResults, ExhibitionMarksStayOnTheRoundThatWas)
{
    SwimResult prelim = result(f.anna, 5, Round::prelim, 31);
    SwimResult finals = result(f.anna, 5, Round::final, 30);
    finals.isExhibition = true;
    SwimResult relayPrelim = relay(Round::prelim, {f.anna.id, f.cara.id, f.dee.id, f.eve.id}, 124);
    relayPrelim.isExhibition = true;
    SwimResult relayFinals = relay(Round::final, {f.anna.id, f.cara.id, f.dee.id, f.eve.id}, 121);
    const QStringList lines = write({prelim, finals, relayPrelim, relayFinals}, false);
    const QStringList d0 = linesWithCode(lines, QStringLiteral("D0"));
    ASSERT_EQ(d0.size(), 2);
    EXPECT_EQ(cols(d0[0], 98, 106).trimmed(), QStringLiteral("31.00Y"));
    EXPECT_EQ(cols(d0[0], 116, 124).trimmed(), QString());
    EXPECT_EQ(cols(d0[0], 156, 156), QStringLiteral(" "));
    EXPECT_EQ(cols(d0[1], 116, 124).trimmed(), QStringLiteral("30.00Y"));
    EXPECT_EQ(cols(d0[1], 156, 156), QStringLiteral("X"));
    const QStringList e0 = linesWithCode(lines, QStringLiteral("E0"));
    ASSERT_EQ(e0.size(), 2);
    EXPECT_EQ(cols(e0[0], 55, 63).trimmed(), QStringLiteral("2:04.00Y"));
    EXPECT_EQ(cols(e0[0], 155, 155), QStringLiteral("X"));
    EXPECT_EQ(cols(e0[1], 73, 81).trimmed(), QStringLiteral("2:01.00Y"));
    EXPECT_EQ(cols(e0[1], 155, 155), QStringLiteral(" "));

    // Read back, each line's rounds carry its mark.
    const SDIFFile file = SDIFFile::parse(lines.join(QStringLiteral("\r\n")));
    std::vector<std::pair<bool, bool>> marks; // (relay, exhibition) in line order
    for (const SDIFTeam& team : file.teams)
        for (const SDIFSwim& swim : team.swims)
            marks.emplace_back(swim.isRelay, swim.exhibition);
    EXPECT_EQ(marks, (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}, {true, true}, {true, false}}));

    // Both rounds exhibition swims, or neither: one line.
    prelim.isExhibition = true;
    EXPECT_EQ(linesWithCode(write({prelim, finals}, false), QStringLiteral("D0")).size(), 1);
}

// What an SD3 file cannot hold is named in the notes: a disqualified swim's
// time, a declared false start, a time trial. A trial beside the swimmer's
// final of the same event was swum too: it goes on a line of its own.
TEST_F(SdifResults, NotesNameWhatTheFileCannotHold)
{
    // Swum in a course neither a seed nor the meet gives: its time cannot be
    // marked.
    SwimResult dq = result(f.anna, 5, Round::final, 31);
    dq.status = ResultStatus::dq;
    dq.course = Course::lcm;
    SwimResult falseStart = result(f.cara, 5, Round::final, 0);
    falseStart.status = ResultStatus::dfs;
    SwimResult trial = result(f.dee, 6, Round::timeTrial, 33);
    SwimResult trialBesideFinal = result(f.dee, 5, Round::timeTrial, 34);
    SwimResult deeFinal = result(f.dee, 5, Round::final, 32);
    const DatabaseIndex index(f.db);
    QStringList notes;
    (void)writeSDIFResults(f.meet, {dq, falseStart, trial, trialBesideFinal, deeFinal}, f.db, index, false,
                           test::writtenAt(), &notes);
    EXPECT_EQ(notes, (QStringList{
                         "1 disqualified swim is written as DQ without the time swum: an SD3 line marks a "
                         "disqualified time in its course column, which then gives the course of the seed beside it, "
                         "else the meet's, and that is not the swim's.",
                         "1 declared false start is written as a disqualification: SD3 has no code for a declared "
                         "false start.",
                         "2 time trials are written as a final: SD3 has no time-trial round.",
                     }));
    notes.clear();
    (void)writeSDIFResults(f.meet, {deeFinal}, f.db, index, false, test::writtenAt(), &notes);
    EXPECT_TRUE(notes.isEmpty());

    // What else a swim line has no column for: a disqualification's reason,
    // a start's reaction time, a prelim's points (one points column, the
    // final's), a swim-off's own number beside the race it decides, and the
    // age of a swimmer without a birth date whose age column holds a class.
    SwimResult reasoned = dq;
    reasoned.time = 0;
    reasoned.dqCode = QStringLiteral("3D");
    reasoned.reactionTime = 0.71;
    SwimResult prelim = result(f.cara, 7, Round::prelim, 31.5);
    prelim.points = 9;
    SwimResult decided = result(f.cara, 7, Round::final, 31.2);
    SwimResult tie = result(f.cara, 7, Round::swimOff, 31.0);
    Athlete freshman = f.db.athletes.at(f.db.athletes.indexOf(f.dee));
    freshman.birthDate.reset();
    freshman.schoolYear = QStringLiteral("FR");
    TeamDatabase classDb = f.db;
    classDb.athletes[classDb.athletes.indexOf(f.dee)] = freshman;
    SwimResult aged = deeFinal;
    aged.ageAtMeet = 19;
    notes.clear();
    (void)writeSDIFResults(f.meet, {reasoned, prelim, decided, tie, aged}, classDb, DatabaseIndex(classDb), false,
                           test::writtenAt(), &notes);
    EXPECT_EQ(notes, (QStringList{
                         "1 disqualification is written without its reason: an SD3 swim line has no column for it.",
                         "1 reaction time is left out: an SD3 swim line has no column for a start's reaction time.",
                         "1 prelim's or swim-off's points are left out: an SD3 swim line has one points column, the "
                         "final's.",
                         "1 swim-off is written under the number of the event it decides: an SD3 swim line has no "
                         "number of a swim-off's own.",
                         "1 swim's age is left out: for a swimmer without a birth date, the one age-or-class column "
                         "of an SD3 swim line holds the class year.",
                     }))
        << notes.join(u'\n').toStdString();
}

} // namespace
} // namespace qvl
