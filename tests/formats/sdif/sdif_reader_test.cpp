// The SDIF reader over hand-made records: line ends, record codes, teams,
// individual and relay swims, registration lines, relay legs and splits.

#include "formats/sdif/sdif_file.h"
#include "common/test_support.h"
#include "formats/sdif/sdif_test_lines.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <array>

namespace qvl {
namespace {

using test::SdifLine;
using test::sdifText;

// Builds SDIF records column by column, gives the joined text to SDIFFile::parse and checks the
// teams, swims, relay legs and splits that come out. The helpers return lines with usual contents,
// which a test overwrites through further put() calls; columns count from 1. The order of the
// lines matters: a C1 opens the team that later D0 and E0 lines join, and D3, F0 and G0 lines
// belong to the swim before them. Splits of a relay are checked as one flat list, leg after leg.
SdifLine c1(const char* code6)
{
    return SdifLine(QStringLiteral("C11")).put(12, code6).put(18, "Swim Club");
}

// A 50 freestyle for girls of 13-14 with no time in it, so a test sees just the times it puts in.
// Distance fills columns 68-71 and stroke column 72, so a distance must come padded to four
// characters.
SdifLine d0(const char* event = "1", const char* distance = "  50", const char* stroke = "1")
{
    return SdifLine(QStringLiteral("D01"))
        .put(12, "Smith, Anna M")
        .put(40, "123456789012")
        .put(53, "USA")
        .put(56, "05142010")
        .put(64, "14")
        .put(66, "F")
        .put(67, "F")
        .put(68, distance)
        .put(72, stroke)
        .put(73, event)
        .put(77, "1314");
}

// A 200 medley relay, event 3, open to all ages: stroke code 7 in column 26 stands directly before
// the event number. Tests turn it into another relay by overwriting columns 22-26.
SdifLine e0(const char* letter = "A")
{
    return SdifLine(QStringLiteral("E01")).put(12, letter).put(13, "MASWIM").put(21, "F").put(22, " 200").put(26, "7").put(27, "3").put(31, "UNOV");
}

// Column 77 is the leg swum in the prelim and column 79 the leg in the final. "0" means the
// swimmer had no leg in that round.
SdifLine f0(const char* prelimLeg, const char* finalsLeg)
{
    return SdifLine(QStringLiteral("F01")).put(23, "Lee, Cara").put(76, "F").put(77, prelimLeg).put(78, "0").put(79, finalsLeg);
}

// A G0 line with `values` (8 columns each) from column 64.
SdifLine g0(const char* seq, const char* total, const char* code, const QStringList& values, const char* round = "F")
{
    // Ten values fill columns 64-143 exactly, and the round letter follows in 144. An eleventh
    // value would run over it, so longer series need a second record with the next sequence
    // number.
    SdifLine line(QStringLiteral("G01"));
    line.put(56, seq).put(57, total).put(59, "  50").put(63, code).put(144, round);
    for (int k = 0; k < values.size(); ++k)
        line.put(64 + 8 * k, values[k].rightJustified(8, u' '));
    return line;
}

// A copy: the file is usually a temporary.
SDIFSwim onlySwim(const SDIFFile& file)
{
    // ASSERT macros return without a value and so cannot stand in a function that returns a swim.
    // The failure is recorded by hand, and the caller goes on with an empty swim instead of
    // indexing an empty list.
    if (file.teams.size() != 1 || file.teams[0].swims.size() != 1) {
        ADD_FAILURE() << "expected one team with one swim";
        return {};
    }
    return file.teams[0].swims[0];
}

TEST(SdifReader, LineEndsReadAlike)
{
    const QStringList lines{SdifLine(QStringLiteral("A01")).put(12, "02").put(44, "Meet Manager"), c1("MASWIM"), d0()};
    const SDIFFile crlf = SDIFFile::parse(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The CRLF reading is the yardstick. A lone carriage return must end a line too, or the whole
    // file would be read as one A0 record without teams.
    for (const char* end : {"\n", "\r"}) {
        const SDIFFile other = SDIFFile::parse(lines.join(QString::fromLatin1(end)) + QString::fromLatin1(end));
        ASSERT_EQ(other.teams.size(), 1u);
        ASSERT_EQ(other.teams[0].swims.size(), 1u);
        EXPECT_EQ(other.teams[0].swims[0].name, crlf.teams[0].swims[0].name);
        EXPECT_EQ(other.fileCode, QStringLiteral("02"));
        EXPECT_EQ(other.software, QStringLiteral("Meet Manager"));
    }
}

TEST(SdifReader, RecordCodesAreExact)
{
    HytekTally tally;
    // The code is the first two characters, taken as they are. A leading blank makes " D", small
    // letters make "d0", and neither is read as a swim. A line too short to hold a code is counted
    // under the null string.
    const SDIFFile file = SDIFFile::parse(
        sdifText({c1("MASWIM"), QStringLiteral(" ") + d0().text(), SdifLine(QStringLiteral("d01")).put(12, "Lower, Case"),
                  SdifLine(QStringLiteral("Z01")), QStringLiteral("C")}),
        &tally);
    ASSERT_EQ(file.teams.size(), 1u);
    EXPECT_TRUE(file.teams[0].swims.empty());
    EXPECT_EQ(tally.used[QStringLiteral("C1")], 1);
    EXPECT_EQ(tally.ignored[QStringLiteral(" D")], 1);
    EXPECT_EQ(tally.ignored[QStringLiteral("d0")], 1);
    EXPECT_EQ(tally.ignored[QStringLiteral("Z0")], 1);
    EXPECT_EQ(tally.ignored[QString()], 1);
}

TEST(SdifReader, SwimsBeforeAnyTeamGoIntoATeamOfTheirOwn)
{
    // The relay comes first because it is dropped when no team is open, while an individual swim
    // opens a nameless team. Events 1 and 2 share that team; the C1 then starts the second one,
    // which gets event 3.
    const SDIFFile file = SDIFFile::parse(sdifText({e0(), d0("1"), d0("2"), c1("MASWIM"), d0("3")}));
    ASSERT_EQ(file.teams.size(), 2u);
    const SDIFTeam& first = file.teams[0];
    EXPECT_EQ(first.code, QString());
    EXPECT_EQ(first.lsc, QString());
    EXPECT_EQ(first.name, QString());
    ASSERT_EQ(first.swims.size(), 2u);
    EXPECT_EQ(first.swims[0].eventNumber, 1);
    EXPECT_EQ(first.swims[1].eventNumber, 2);
    EXPECT_FALSE(first.swims[0].isRelay);
    EXPECT_EQ(file.teams[1].swims.size(), 1u);
}

TEST(SdifReader, TeamCodes)
{
    // Columns 12-13 are the LSC and 14-17 the team code, with a fifth character of the code far
    // off in column 150. When 14-17 are blank, the first two letters are the code themselves and
    // the LSC is empty.
    const struct {
        const char* columns;
        const char* fifth;
        const char* code;
        const char* lsc;
    } cases[] = {
        {"AB    ", " ", "AB", ""},
        {"ABSWIM", " ", "SWIM", "AB"},
        {"ABSWIM", "X", "SWIMX", "AB"},
    };
    for (const auto& c : cases) {
        const SDIFFile file = SDIFFile::parse(sdifText({c1(c.columns).put(48, "Swim").put(150, c.fifth)}));
        ASSERT_EQ(file.teams.size(), 1u);
        EXPECT_EQ(file.teams[0].code, QString::fromLatin1(c.code)) << c.columns << c.fifth;
        EXPECT_EQ(file.teams[0].lsc, QString::fromLatin1(c.lsc));
        EXPECT_EQ(file.teams[0].name, QStringLiteral("Swim Club"));
        EXPECT_EQ(file.teams[0].shortName, QStringLiteral("Swim"));
    }
    // Two records with one code are two teams.
    EXPECT_EQ(SDIFFile::parse(sdifText({c1("ABSWIM"), c1("ABSWIM")})).teams.size(), 2u);
}

TEST(SdifReader, IndividualSwimFields)
{
    // The fields hold different values so that a slip of one column shows. Four times of eight
    // columns start at 89, 98, 107 and 116, each with its course in the next column. From 125 come
    // prelim heat and lane, then finals heat and lane, two columns each, and two places of three
    // columns: 2, 3, 1, 4, 5, 12.
    const SDIFFile file = SDIFFile::parse(sdifText({
        SdifLine(QStringLiteral("B11")).put(12, "Summer Open").put(86, "Springfield").put(106, "PA").put(122, "06152026").put(130, "06162026").put(150, "L"),
        c1("MASWIM"),
        d0("12A").put(8, "SR").put(81, "06152026").put(89, "   59.10").put(97, "Y").put(98, " 1:02.34").put(106, "X")
            .put(107, "   58.00").put(116, "      NS").put(124, "S").put(125, " 2 3 1 4  5 12").put(139, "16.").put(143, "A ")
            .put(151, "25").put(156, "X"),
    }));
    EXPECT_EQ(file.meetName, QStringLiteral("Summer Open"));
    EXPECT_EQ(file.city, QStringLiteral("Springfield"));
    EXPECT_EQ(file.state, QStringLiteral("PA"));
    // Both dates are optional, so they must be known to be there before the lines below reach
    // through them.
    ASSERT_TRUE(file.startDate && file.endDate);
    EXPECT_EQ(file.startDate->date(), QDate(2026, 6, 15));
    EXPECT_EQ(file.endDate->date(), QDate(2026, 6, 16));
    EXPECT_EQ(file.course, Course::lcm);

    // The reference binds to the returned copy and keeps it alive to the end of the test, though
    // the parsed file may be gone.
    const SDIFSwim& s = onlySwim(file);
    EXPECT_EQ(s.teamCode, QStringLiteral("SWIM"));
    EXPECT_EQ(s.lastName, QStringLiteral("Smith"));
    EXPECT_EQ(s.firstName, QStringLiteral("Anna"));
    EXPECT_EQ(s.middleInitial, QStringLiteral("M"));
    EXPECT_EQ(s.ussNumber, QStringLiteral("123456789012"));
    ASSERT_TRUE(s.birthDate);
    EXPECT_EQ(s.birthDate->date(), QDate(2010, 5, 14));
    EXPECT_EQ(s.ageOrClass, QStringLiteral("14"));
    EXPECT_EQ(s.classYear, QStringLiteral("SR"));
    EXPECT_EQ(s.gender, Gender::female);
    EXPECT_EQ(s.eventGender, Gender::female);
    EXPECT_EQ(s.distance, 50);
    EXPECT_EQ(s.stroke, Stroke::free);
    EXPECT_FALSE(s.diveBoard);
    // The event number is kept twice: as written, with its letter, and as the number in front of
    // it.
    EXPECT_EQ(s.eventNumberText, QStringLiteral("12A"));
    EXPECT_EQ(s.eventNumber, 12);
    EXPECT_EQ(s.lowAge, 13);
    EXPECT_EQ(s.highAge, 14);
    ASSERT_TRUE(s.swimDate);
    EXPECT_DOUBLE_EQ(s.seedTime, 59.10);
    EXPECT_EQ(s.seedCourse, Course::scy);
    EXPECT_DOUBLE_EQ(s.prelimTime, 62.34);
    // The X stands in the course column, so it hides the prelim's course but leaves the time of
    // 62.34. The course is taken from the seed: yards, although the meet is long course.
    EXPECT_EQ(s.prelimStatus, ResultStatus::dq);
    EXPECT_EQ(s.prelimCourse, Course::scy);
    EXPECT_DOUBLE_EQ(s.swimOffTime, 58.0);
    EXPECT_FALSE(s.swimOffCourse); // blank course column
    EXPECT_EQ(s.finalsTime, 0);
    EXPECT_EQ(s.finalsStatus, ResultStatus::ns);
    EXPECT_EQ(s.finalsCourse, Course::scm);
    EXPECT_EQ(s.prelimHeat, 2);
    EXPECT_EQ(s.prelimLane, 3);
    EXPECT_EQ(s.finalsHeat, 1);
    EXPECT_EQ(s.finalsLane, 4);
    EXPECT_EQ(s.prelimPlace, 5);
    EXPECT_EQ(s.finalsPlace, 12);
    // "16." from column 139 and "25" from column 151 together make 16.25.
    EXPECT_DOUBLE_EQ(s.points, 16.25);
    EXPECT_EQ(s.timeClass, QStringLiteral("A"));
    EXPECT_TRUE(s.exhibition);
    EXPECT_FALSE(s.isRelay);

    // Exhibition only from an upper-case X; a swim-off course once written.
    const SDIFSwim& lower = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), d0().put(156, "x").put(115, "L")})));
    EXPECT_FALSE(lower.exhibition);
    EXPECT_EQ(lower.swimOffCourse, Course::lcm);
}

// Columns count characters: a name written with a combining mark moves
// every later field by one UTF-16 unit but by no column. Blank time fields
// of any kind of blank read as no time.
TEST(SdifReader, FieldsAfterACombiningMarkAndBlankTimes)
{
    // The swim-off time is eight tabs and the finals time eight no-break spaces. Both must read as
    // blank, not as text that is no time.
    const QString plain = d0("12A").put(89, "   59.10").put(98, " 1:02.34").put(107, "\t\t\t\t\t\t\t\t")
                              .put(116, QString(8, QChar(0x00A0))).put(125, " 2 3 1 4  5 12").put(139, "16.")
                              .put(143, "A ").put(151, "25").put(156, "X");
    QString marked = plain;
    // The name field is 28 columns, but the accent takes a UTF-16 unit without taking a column.
    // Padding to 29 units therefore fills 28 columns and pushes the rest of the line one unit to
    // the right.
    marked.replace(11, 28, QStringLiteral("Rene\u0301e, Anna").leftJustified(29, u' '));
    const SDIFSwim a = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), plain})));
    const SDIFSwim b = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), marked})));
    EXPECT_EQ(b.lastName, QStringLiteral("Rene\u0301e"));
    // The registration number directly follows the name, so a reader counting units would already
    // be off by one here.
    EXPECT_EQ(b.ussNumber, a.ussNumber);
    EXPECT_DOUBLE_EQ(b.seedTime, 59.10);
    EXPECT_DOUBLE_EQ(b.prelimTime, 62.34);
    for (const SDIFSwim* s : {&a, &b}) {
        EXPECT_EQ(s->swimOffTime, 0);
        EXPECT_EQ(s->finalsTime, 0);
        EXPECT_EQ(s->finalsStatus, ResultStatus::ok);
        EXPECT_DOUBLE_EQ(s->points, 16.25);
        EXPECT_EQ(s->prelimHeat, 2);
        EXPECT_EQ(s->finalsLane, 4);
        EXPECT_EQ(s->finalsPlace, 12);
        EXPECT_EQ(s->timeClass, QStringLiteral("A"));
        EXPECT_TRUE(s->exhibition);
        EXPECT_EQ(s->eventNumber, 12);
    }
}

TEST(SdifReader, DivingByStrokeAndBoard)
{
    // H in either case is diving at any distance, but only distances 1 and 3 name a board. Stroke
    // 1 at such a distance is diving as well, since no one swims a 1 or 3 freestyle; stroke 2
    // stays backstroke even at 3.
    const struct {
        const char* distance;
        const char* stroke;
        Stroke expected;
        std::optional<qint64> board;
    } cases[] = {
        {"   3", "H", Stroke::diving, 3},
        {"   1", "h", Stroke::diving, 1},
        {"   1", "1", Stroke::diving, 1},
        {"   3", "1", Stroke::diving, 3},
        {"  50", "1", Stroke::free, std::nullopt},
        {"  50", "H", Stroke::diving, std::nullopt},
        {"   3", "2", Stroke::back, std::nullopt},
    };
    for (const auto& c : cases) {
        const SDIFSwim& s = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), d0("1", c.distance, c.stroke)})));
        EXPECT_EQ(s.stroke, c.expected) << c.distance << c.stroke;
        EXPECT_EQ(s.diveBoard, c.board) << c.distance << c.stroke;
    }
}

TEST(SdifReader, RegistrationLinesAndRelayLegsNeedTheirSwim)
{
    // A D3 or F0 line with no fitting swim before it is passed over: the first D3 has no swim at
    // all, and the F0 follows an individual one. Otherwise a D3 changes the last swim, and a
    // number in its columns 3-16 replaces the one from the D0.
    const SDIFFile file = SDIFFile::parse(sdifText({
        SdifLine(QStringLiteral("D3")).put(17, "Annie"), // no swim yet
        c1("MASWIM"),
        d0(),
        SdifLine(QStringLiteral("D3")).put(17, "Annie"),
        f0("1", "1"), // after an individual swim
        d0("2").put(40, "OLD"),
        SdifLine(QStringLiteral("D3")).put(3, "NEW12345678901").put(17, "Nan"),
        d0("3"),
        SdifLine(QStringLiteral("D3")).put(17, "               "),
    }));
    ASSERT_EQ(file.teams.size(), 1u);
    const auto& swims = file.teams[0].swims;
    ASSERT_EQ(swims.size(), 3u);
    EXPECT_EQ(swims[0].preferredName, QStringLiteral("Annie"));
    EXPECT_EQ(swims[0].ussNumber, QStringLiteral("123456789012"));
    // The F0 after the individual swim must leave no leg on it.
    EXPECT_TRUE(swims[0].relayLegs.empty());
    EXPECT_EQ(swims[1].ussNumber, QStringLiteral("NEW12345678901"));
    EXPECT_EQ(swims[1].preferredName, QStringLiteral("Nan"));
    EXPECT_EQ(swims[2].ussNumber, QStringLiteral("123456789012")); // blank 3-16 keep it
    EXPECT_EQ(swims[2].preferredName, QString());
}

// A time marked "X" is a disqualification swum in the seed's course, or
// without a seed in the meet's.
TEST(SdifReader, ADisqualifiedTimeWithoutASeedIsInTheMeetsCourse)
{
    // The meet's course is set to long course so that it differs from the yards of the one seed
    // below.
    const SdifLine b1 = SdifLine(QStringLiteral("B11")).put(12, "Summer Open").put(150, "L");
    const SDIFFile file = SDIFFile::parse(sdifText({
        b1, c1("MASWIM"),
        e0("A").put(73, " 2:30.00").put(81, "X"),
        d0().put(116, "   31.00").put(124, "X"),
        d0().put(89, "   59.10").put(97, "Y").put(116, "   58.00").put(124, "X"),
    }));
    ASSERT_EQ(file.teams.size(), 1u);
    const auto& swims = file.teams[0].swims;
    ASSERT_EQ(swims.size(), 3u);
    // The relay's 2:30.00 is 150 seconds. The first two swims have no seed and take the meet's
    // long course; the third takes yards from its seed.
    const struct {
        double time;
        Course course;
    } expected[] = {{150, Course::lcm}, {31, Course::lcm}, {58, Course::scy}};
    for (size_t i = 0; i < swims.size(); ++i) {
        EXPECT_DOUBLE_EQ(swims[i].finalsTime, expected[i].time) << i;
        EXPECT_EQ(swims[i].finalsStatus, ResultStatus::dq) << i;
        EXPECT_EQ(swims[i].finalsCourse, expected[i].course) << i;
    }
}

TEST(SdifReader, RelaySwimAndLegs)
{
    // In an E0 line the seed time starts at column 46, the prelim at 55 and the finals at 73, each
    // with its course or mark right behind it. Heats, lanes and places start at 82 in the same
    // order as in a D0.
    const SDIFFile file = SDIFFile::parse(sdifText({
        e0(), // no team open: skipped
        c1("MASWIM"),
        e0("B").put(38, "06152026").put(46, " 2:10.00").put(54, "L").put(55, " 2:05.00").put(63, "L").put(73, " 2:01.00")
            .put(81, "x").put(82, " 1 2 3 4  2  1").put(96, "32.").put(151, "50"),
        f0("1", "4").put(51, "REG1").put(66, "01022012").put(80, "   30.12"),
        f0("2", "0"),
        SdifLine(QStringLiteral("E01")).put(12, "C").put(13, "MA").put(21, "X"),
    }));
    ASSERT_EQ(file.teams.size(), 1u);
    const auto& swims = file.teams[0].swims;
    ASSERT_EQ(swims.size(), 2u);
    const SDIFSwim& r = swims[0];
    EXPECT_TRUE(r.isRelay);
    EXPECT_EQ(r.relayLetter, QStringLiteral("B"));
    EXPECT_EQ(r.teamCode, QStringLiteral("SWIM"));
    EXPECT_EQ(r.gender, Gender::female);
    EXPECT_EQ(r.eventGender, Gender::female);
    EXPECT_EQ(r.distance, 200);
    EXPECT_EQ(r.stroke, Stroke::im);
    EXPECT_EQ(r.eventNumber, 3);
    EXPECT_EQ(r.lowAge, 0);
    EXPECT_EQ(r.highAge, 109);
    EXPECT_DOUBLE_EQ(r.seedTime, 130);
    EXPECT_EQ(r.seedCourse, Course::lcm);
    EXPECT_DOUBLE_EQ(r.prelimTime, 125);
    EXPECT_DOUBLE_EQ(r.finalsTime, 121);
    // The small x in column 81 marks the disqualification and leaves the time of 121 seconds in
    // place.
    EXPECT_EQ(r.finalsStatus, ResultStatus::dq);
    EXPECT_EQ(r.prelimHeat, 1);
    EXPECT_EQ(r.finalsLane, 4);
    EXPECT_EQ(r.prelimPlace, 2);
    EXPECT_EQ(r.finalsPlace, 1);
    // Points start at column 96 here, but their hundredths stand in column 151 as in a D0: "32."
    // and "50" make 32.5.
    EXPECT_DOUBLE_EQ(r.points, 32.5);
    ASSERT_EQ(r.relayLegs.size(), 2u);
    EXPECT_EQ(r.relayLegs[0].name, QStringLiteral("Lee, Cara"));
    EXPECT_EQ(r.relayLegs[0].ussNumber, QStringLiteral("REG1"));
    ASSERT_TRUE(r.relayLegs[0].birthDate);
    EXPECT_EQ(r.relayLegs[0].gender, Gender::female);
    EXPECT_EQ(r.relayLegs[0].prelimLeg, 1);
    EXPECT_EQ(r.relayLegs[0].finalsLeg, 4);
    EXPECT_DOUBLE_EQ(r.relayLegs[0].legTime, 30.12);
    // A swimmer without a leg in the final is still kept, with order 0.
    EXPECT_EQ(r.relayLegs[1].finalsLeg, 0);
    // The team code from columns 13-14 when 15-18 are blank.
    EXPECT_EQ(swims[1].teamCode, QStringLiteral("MA"));
    EXPECT_EQ(swims[1].gender, Gender::mixed);
}

TEST(SdifReader, IndividualSplitsBySequence)
{
    QStringList ten;
    // Gives 130, 160 and so on up to 400, so a value tells its place in the record.
    for (int k = 1; k <= 10; ++k)
        ten << QStringLiteral("%1.00").arg(30 * k + 100);
    // Sequence 2 puts its first value at position 10 x (2 - 1) = 10, although no record 1 came for
    // the final. The prelim record has one value but gives a total of 12: the list is as long as
    // the values read, while the count keeps what the record says.
    const SDIFSwim& s = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), d0(), g0("2", "20", "C", ten), g0("1", "12", "C", {"31.00"}, "P")})));
    ASSERT_EQ(s.finalsSplits.size(), 20u);
    // Positions whose record is absent are filled with 0, which stands for no split.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(s.finalsSplits[size_t(k)], 0);
    EXPECT_DOUBLE_EQ(s.finalsSplits[10], 130);
    EXPECT_DOUBLE_EQ(s.finalsSplits[19], 400);
    EXPECT_EQ(s.finalsSplitCount, 20);
    ASSERT_EQ(s.prelimSplits.size(), 1u);
    EXPECT_DOUBLE_EQ(s.prelimSplits[0], 31);
    EXPECT_EQ(s.prelimSplitCount, 12);
    // Series are counted for relays; an individual swim keeps this map empty.
    EXPECT_TRUE(s.g0Series.empty());
}

// Four splits per leg of a 4 x 50: series n holds 100n+1 ... 100n+4.
QStringList legSeries(int n)
{
    QStringList v;
    for (int k = 1; k <= 4; ++k)
        v << QStringLiteral("%1.00").arg(100 * n + k);
    return v;
}

SdifLine namedF0(const char* name, const char* prelimLeg, const char* finalsLeg)
{
    // The padding to 28 columns wipes the name f0 has put there. Without it "Cole, Cy" would keep
    // the last letter of "Lee, Cara" and become "Cole, Cya", and no series would match it by name.
    return f0(prelimLeg, finalsLeg).put(23, QString::fromLatin1(name).leftJustified(28, u' '));
}

SdifLine seriesOf(int n, const char* name = "", const char* round = "F")
{
    // The total of 16 over four legs gives each leg four places. An empty name becomes 28 blanks,
    // so the series names no one and is placed by its order in the file.
    return g0("1", "16", "C", legSeries(n), round).put(16, QString::fromLatin1(name).leftJustified(28, u' '));
}

TEST(SdifReader, RelaySplitSeriesGoToTheirLegsWhateverTheInterleaving)
{
    const SdifLine a = namedF0("Ames, Ada", "1", "1");
    const SdifLine b = namedF0("Byrd, Bea", "2", "2");
    const SdifLine c = namedF0("Cole, Cy", "3", "3");
    const SdifLine d = namedF0("Dunn, Di", "4", "4");
    // The same swimmers swimming legs 2, 1, 4 and 3.
    const SdifLine a2 = namedF0("Ames, Ada", "2", "2");
    const SdifLine b1 = namedF0("Byrd, Bea", "1", "1");
    const SdifLine c4 = namedF0("Cole, Cy", "4", "4");
    const SdifLine d3 = namedF0("Dunn, Di", "3", "3");
    // Both arrays are indexed by leg and hold series numbers. Cases that leave prelims out expect
    // no prelim splits, as the array is then filled with zeros.
    struct Case {
        const char* what;
        std::vector<SdifLine> lines; // after C1 and E0
        std::array<int, 4> finals;   // the series each leg holds; 0: none
        std::array<int, 4> prelims{};
    };
    // An unnamed series goes to the next leg record of its round that has none yet. With records
    // for legs 2, 1, 4, 3, series 1 lands in leg 2 and series 2 in leg 1, hence {2, 1, 4, 3}. A
    // name wins over the order and ignores letter case. Prelim and final are counted apart, so
    // series 5 starts again at the first record. A series beyond the fourth leg is dropped.
    const std::vector<Case> cases{
        {"four leg records, then four series", {a, b, c, d, seriesOf(1), seriesOf(2), seriesOf(3), seriesOf(4)},
         {1, 2, 3, 4}},
        {"four leg records in another order, then their series in that order",
         {a2, b1, c4, d3, seriesOf(1), seriesOf(2), seriesOf(3), seriesOf(4)}, {2, 1, 4, 3}},
        {"records and series alternating", {a, seriesOf(1), b, seriesOf(2), c, seriesOf(3), d, seriesOf(4)},
         {1, 2, 3, 4}},
        {"alternating, legs in another order", {a2, seriesOf(1), b1, seriesOf(2), c4, seriesOf(3), d3, seriesOf(4)},
         {2, 1, 4, 3}},
        {"series naming their swimmers, in reverse order",
         {a, b, c, d, seriesOf(4, "Dunn, Di"), seriesOf(3, "COLE, CY"), seriesOf(2, "Byrd, Bea"),
          seriesOf(1, "Ames, Ada")},
         {1, 2, 3, 4}},
        {"five series after four leg records: the fifth has no leg",
         {a, b, c, d, seriesOf(1), seriesOf(2), seriesOf(3), seriesOf(4), seriesOf(5)}, {1, 2, 3, 4}},
        {"five series without leg records", {seriesOf(1), seriesOf(2), seriesOf(3), seriesOf(4), seriesOf(5)},
         {1, 2, 3, 4}},
        {"a fifth series repeating a named swimmer",
         {a, seriesOf(1), b, seriesOf(2), c, seriesOf(3), d, seriesOf(4), seriesOf(5, "Byrd, Bea")}, {1, 2, 3, 4}},
        {"four records, then the prelims' series, then the finals'",
         {a2, b1, c4, d3, seriesOf(1, "", "P"), seriesOf(2, "", "P"), seriesOf(3, "", "P"), seriesOf(4, "", "P"),
          seriesOf(5), seriesOf(6), seriesOf(7), seriesOf(8)},
         {6, 5, 8, 7}, {2, 1, 4, 3}},
        {"series numbered on through the relay, 1 to 4",
         {a, b, c, d, g0("1", "16", "C", legSeries(1)), g0("2", "16", "C", legSeries(2)),
          g0("3", "16", "C", legSeries(3)), g0("4", "16", "C", legSeries(4))},
         {1, 2, 3, 4}},
        {"alternating, numbered on through the relay",
         {a2, g0("1", "16", "C", legSeries(1)), b1, g0("2", "16", "C", legSeries(2)), c4,
          g0("3", "16", "C", legSeries(3)), d3, g0("4", "16", "C", legSeries(4))},
         {2, 1, 4, 3}},
        {"each record with its prelim and final series",
         {a, seriesOf(1, "", "P"), seriesOf(5), b, seriesOf(2, "", "P"), seriesOf(6), c, seriesOf(3, "", "P"),
          seriesOf(7), d, seriesOf(4, "", "P"), seriesOf(8)},
         {5, 6, 7, 8}, {1, 2, 3, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QStringList lines{c1("MASWIM").text(), e0().text()};
        for (const SdifLine& line : k.lines)
            lines << line.text();
        const SDIFSwim r = onlySwim(SDIFFile::parse(lines.join(QLatin1Char('\n'))));
        // The same checks run over both rounds. The pairs hold pointers into r, so r has to be a
        // named object that outlives the loop.
        for (const auto& [round, expected] :
             {std::pair{&r.finalsSplits, k.finals}, std::pair{&r.prelimSplits, k.prelims}}) {
            for (size_t leg = 0; leg < 4; ++leg) {
                SCOPED_TRACE(leg + 1);
                for (size_t i = 0; i < 4; ++i) {
                    const size_t at = 4 * leg + i;
                    // The list ends with the last split placed, so it may be shorter than 16; a
                    // place past its end counts as no split.
                    const double got = at < round->size() ? (*round)[at] : 0;
                    // For leg 1 expected to hold series 6, the second split (i = 1) must be 6 x
                    // 100 + 1 + 1 = 602.
                    EXPECT_DOUBLE_EQ(got, expected[leg] == 0 ? 0 : 100 * expected[leg] + double(i) + 1);
                }
            }
        }
    }
}

TEST(SdifReader, LegSeriesContinuingOverSeveralRecordsStayInTheirLeg)
{
    // A 4 x 400 split every 25: sixteen splits a leg, each leg's series in
    // two records (ten values, then six), numbered leg by leg or on through
    // the relay. Leg n's split k is 1000n + k.
    const auto part = [](int leg, int from, int to) {
        QStringList v;
        for (int k = from; k <= to; ++k)
            v << QStringLiteral("%1.00").arg(1000 * leg + k);
        return v;
    };
    for (const bool throughTheRelay : {false, true}) {
        SCOPED_TRACE(throughTheRelay ? "numbered through the relay" : "numbered leg by leg");
        QStringList lines{c1("MASWIM").text(), e0().text()};
        for (int leg = 1; leg <= 4; ++leg) {
            // Numbered leg by leg, the two records are 1 and 2 every time; numbered through the
            // relay, leg 3 has 5 and 6. Both must end in the same places, so the sequence number
            // alone cannot decide the position.
            const QByteArray first = QByteArray::number(throughTheRelay ? 2 * leg - 1 : 1);
            const QByteArray second = QByteArray::number(throughTheRelay ? 2 * leg : 2);
            const QByteArray order = QByteArray::number(leg);
            lines << f0(order.constData(), order.constData()).text()
                  << g0(first.constData(), "64", "C", part(leg, 1, 10)).text()
                  << g0(second.constData(), "64", "C", part(leg, 11, 16)).text();
        }
        const SDIFSwim r = onlySwim(SDIFFile::parse(lines.join(QLatin1Char('\n'))));
        // Four legs of sixteen splits.
        ASSERT_EQ(r.finalsSplits.size(), 64u);
        for (int leg = 1; leg <= 4; ++leg) {
            // Leg 3's split 11, the first value of its second record, belongs at 16 x 2 + 10 = 42
            // and must be 3011.
            for (int k = 1; k <= 16; ++k)
                EXPECT_DOUBLE_EQ(r.finalsSplits[size_t(16 * (leg - 1) + k - 1)], 1000 * leg + k) << leg << " " << k;
        }
        // Counts series, not records: eight G0 lines make four series.
        EXPECT_EQ(r.g0Series.at(QStringLiteral("F")), 4);
    }
    // The whole relay's series in one run of records keeps its numbering.
    QStringList whole{c1("MASWIM").text(), e0().text()};
    // No leg records this time. Record 2 goes on at position 10 with the value 11, as in an
    // individual swim, and is not taken for the second leg.
    for (int record = 1; record <= 2; ++record) {
        QStringList values;
        for (int k = 1; k <= (record == 1 ? 10 : 6); ++k)
            values << QStringLiteral("%1.00").arg(10 * (record - 1) + k);
        const QByteArray seq = QByteArray::number(record);
        whole << g0(seq.constData(), "16", "C", values).text();
    }
    const SDIFSwim r = onlySwim(SDIFFile::parse(whole.join(QLatin1Char('\n'))));
    ASSERT_EQ(r.finalsSplits.size(), 16u);
    for (int k = 1; k <= 16; ++k)
        EXPECT_DOUBLE_EQ(r.finalsSplits[size_t(k - 1)], k);
}

TEST(SdifReader, RelaySplitSeriesFollowTheLegOrders)
{
    auto series = legSeries;
    // After a leg whose finals order is 3.
    const SDIFSwim& third = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), e0(), f0("1", "3"), g0("1", "16", "C", series(1))})));
    // Four splits a leg put the third leg at positions 8 to 11, and the two legs before it are
    // filled with zeros. The prelim order of 1 has no say in a final's series.
    ASSERT_EQ(third.finalsSplits.size(), 12u);
    EXPECT_EQ(third.finalsSplits[7], 0);
    EXPECT_DOUBLE_EQ(third.finalsSplits[8], 101);
    EXPECT_DOUBLE_EQ(third.finalsSplits[11], 104);

    // A prelim series without a prelim order takes the finals order.
    const SDIFSwim& other = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), e0(), f0("0", "2"), g0("1", "16", "C", series(1), "P")})));
    // Order 2 puts the series at positions 4 to 7, so the list ends at 8.
    ASSERT_EQ(other.prelimSplits.size(), 8u);
    EXPECT_DOUBLE_EQ(other.prelimSplits[4], 101);
    EXPECT_EQ(other.g0Series.at(QStringLiteral("P")), 1);
}

TEST(SdifReader, SplitSeriesWithoutALegRecordGoesToTheNextLeg)
{
    auto series = [](int leg) {
        QStringList v;
        for (int k = 1; k <= 4; ++k)
            v << QStringLiteral("%1.00").arg(100 * leg + k);
        return v;
    };
    // Three named swimmers with their series, then the series of a fourth
    // the file does not name: it is leg 4's, and leg 3 keeps its own.
    const SDIFSwim& r = onlySwim(SDIFFile::parse(sdifText(
        {c1("MASWIM"), e0(), f0("0", "1"), g0("1", "16", "C", series(1)), f0("0", "2"), g0("1", "16", "C", series(2)),
         f0("0", "3"), g0("1", "16", "C", series(3)), g0("1", "16", "C", series(4))})));
    // Sixteen places show that the last series got a leg of its own; written over leg 3, the list
    // would end at 12.
    ASSERT_EQ(r.finalsSplits.size(), 16u);
    for (int leg = 1; leg <= 4; ++leg) {
        SCOPED_TRACE(leg);
        EXPECT_DOUBLE_EQ(r.finalsSplits[size_t(4 * (leg - 1))], 100 * leg + 1);
        EXPECT_DOUBLE_EQ(r.finalsSplits[size_t(4 * (leg - 1) + 3)], 100 * leg + 4);
    }

    // Prelim and final series of one named swimmer, then an unnamed
    // swimmer's final series only: each round counts its own legs.
    const SDIFSwim& both = onlySwim(SDIFFile::parse(sdifText(
        {c1("MASWIM"), e0(), f0("1", "1"), g0("1", "16", "C", series(1), "P"), g0("1", "16", "C", series(5)),
         g0("1", "16", "C", series(6))})));
    // The prelim list ends after one leg: the unnamed swimmer's final series must not add a prelim
    // leg.
    ASSERT_EQ(both.prelimSplits.size(), 4u);
    EXPECT_DOUBLE_EQ(both.prelimSplits[0], 101);
    // Series 5 is the final of leg 1 and series 6 moves on to leg 2, at positions 4 to 7.
    ASSERT_EQ(both.finalsSplits.size(), 8u);
    EXPECT_DOUBLE_EQ(both.finalsSplits[0], 501);
    EXPECT_DOUBLE_EQ(both.finalsSplits[4], 601);
}

// Where the prelim's line-up differs from the final's, a series goes to its
// own leg in its own round: by the record it follows when it names no one,
// by its swimmer when it does, never to a leg record of the other round's
// line-up because of where it arrives. Cole swam leg 3 of the prelim only,
// Eyre leg 3 of the final.
TEST(SdifReader, RelaySplitSeriesOfLineUpsThatDiffer)
{
    // Cole and Eyre share leg 3, one in each round; the 0 keeps each out of the round they did not
    // swim.
    const SdifLine a = namedF0("Ames, Ada", "1", "1");
    const SdifLine b = namedF0("Byrd, Bea", "2", "2");
    const SdifLine c = namedF0("Cole, Cy", "3", "0");
    const SdifLine d = namedF0("Dunn, Di", "4", "4");
    const SdifLine e = namedF0("Eyre, Em", "0", "3");
    // Prelim series are numbered from 1 and final series from 11, so a series in the wrong round
    // shows at once: 101 against 1101 for a first split.
    const auto p = [](int n, const char* name = "") { return seriesOf(n, name, "P"); };
    const auto f = [](int n, const char* name = "") { return seriesOf(n, name); };
    // Unlike the struct of the same name above, prelims has no default here, so a case spells out
    // both rounds.
    struct Case {
        const char* what;
        std::vector<SdifLine> lines; // after C1 and E0
        std::array<int, 4> finals;   // the series each leg holds; 0: none
        std::array<int, 4> prelims;
    };
    // Series 19 names Cole in the final, where Cole has no leg. Leg 3 stays empty: the series must
    // neither fall back to Cole's prelim leg nor be given to Eyre, whose place is merely free.
    const std::vector<Case> cases{
        {"each record followed by its rounds' series",
         {a, p(1), f(11), b, p(2), f(12), c, p(3), d, p(4), f(14), e, f(13)},
         {11, 12, 13, 14}, {1, 2, 3, 4}},
        {"all records, then the series naming their swimmers",
         {a, b, c, d, e, p(3, "Cole, Cy"), p(1, "Ames, Ada"), f(13, "Eyre, Em"), f(14, "Dunn, Di"), p(4, "Dunn, Di"),
          p(2, "Byrd, Bea"), f(11, "Ames, Ada"), f(12, "Byrd, Bea")},
         {11, 12, 13, 14}, {1, 2, 3, 4}},
        {"a final's series naming a swimmer of the prelim only has no leg",
         {a, b, c, d, e, f(11, "Ames, Ada"), f(12, "Byrd, Bea"), f(19, "Cole, Cy"), f(14, "Dunn, Di")},
         {11, 12, 0, 14}, {0, 0, 0, 0}},
        // A championship file: the final's leg records with their series,
        // then the prelim's records of the same swimmers (in another
        // order) with theirs.
        {"the final's set, then the prelim's set, each record with its named series",
         {namedF0("Ames, Ada", "0", "1"), f(11, "Ames, Ada"), namedF0("Byrd, Bea", "0", "2"), f(12, "Byrd, Bea"),
          namedF0("Eyre, Em", "0", "3"), f(13, "Eyre, Em"), namedF0("Dunn, Di", "0", "4"), f(14, "Dunn, Di"),
          namedF0("Byrd, Bea", "1", "0"), p(1, "Byrd, Bea"), namedF0("Ames, Ada", "2", "0"), p(2, "Ames, Ada"),
          namedF0("Cole, Cy", "3", "0"), p(3, "Cole, Cy"), namedF0("Dunn, Di", "4", "0"), p(4, "Dunn, Di")},
         {11, 12, 13, 14}, {1, 2, 3, 4}},
        {"both sets first, then the prelim's series before the final's",
         {namedF0("Ames, Ada", "0", "1"), namedF0("Byrd, Bea", "0", "2"), namedF0("Eyre, Em", "0", "3"),
          namedF0("Dunn, Di", "0", "4"), namedF0("Ames, Ada", "1", "0"), namedF0("Byrd, Bea", "2", "0"),
          namedF0("Cole, Cy", "3", "0"), namedF0("Dunn, Di", "4", "0"), p(1, "Ames, Ada"), p(2, "Byrd, Bea"),
          p(3, "Cole, Cy"), p(4, "Dunn, Di"), f(11, "Ames, Ada"), f(12, "Byrd, Bea"), f(13, "Eyre, Em"),
          f(14, "Dunn, Di")},
         {11, 12, 13, 14}, {1, 2, 3, 4}},
        // Sisters on one relay: the full name tells their series apart,
        // whatever order the series come in.
        {"two legs of one last name, their series in reverse order",
         {namedF0("Orth, Alice", "1", "1"), namedF0("Orth, Rosa", "2", "2"), namedF0("Cole, Cy", "3", "3"),
          namedF0("Orth, Ann", "4", "4"), f(14, "Orth, Ann"), f(13, "Cole, Cy"), f(12, "Orth, Rosa"),
          f(11, "Orth, Alice")},
         {11, 12, 13, 14}, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QStringList lines{c1("MASWIM").text(), e0().text()};
        for (const SdifLine& line : k.lines)
            lines << line.text();
        const SDIFSwim r = onlySwim(SDIFFile::parse(lines.join(QLatin1Char('\n'))));
        for (const auto& [round, expected] :
             {std::pair{&r.finalsSplits, k.finals}, std::pair{&r.prelimSplits, k.prelims}}) {
            for (size_t leg = 0; leg < 4; ++leg) {
                SCOPED_TRACE(leg + 1);
                for (size_t i = 0; i < 4; ++i) {
                    const size_t at = 4 * leg + i;
                    const double got = at < round->size() ? (*round)[at] : 0;
                    EXPECT_DOUBLE_EQ(got, expected[leg] == 0 ? 0 : 100 * expected[leg] + double(i) + 1);
                }
            }
        }
        // The flag must be set exactly when the first leg got a final series of its own.
        EXPECT_EQ(r.finalsLeadOffSplit, k.finals[0] != 0);
    }
}

// Legs carrying unequal numbers of splits: each leg's record counts its own
// (2, 1, 2, 2 of a 4 x 100 split every 50), which is no quarter of the
// relay's. Each series goes to its leg by the relay's distance in the split
// distance, a leg short of a split keeping its end where the leg ends.
TEST(SdifReader, RelayLegsWithUnequalNumbersOfSplits)
{
    // The count is that of the one leg, not of the relay, and is passed padded to its two columns.
    const auto legSeriesOf = [](const char* name, const char* count, const QStringList& values) {
        return g0("1", count, "C", values).put(16, QString::fromLatin1(name).leftJustified(28, u' '));
    };
    // Distance 400 split every 50 gives eight places, two a leg. Byrd's single 1:58.00 is the
    // leg's end, so it goes to place 4 as 118 and place 3 stays 0. Sharing out by the record's own
    // count would put the later legs in the wrong places.
    const SDIFSwim r = onlySwim(SDIFFile::parse(sdifText(
        {c1("MASWIM"), e0().put(22, " 400").put(26, "6"), namedF0("Ames, Ada", "0", "1"),
         legSeriesOf("Ames, Ada", " 2", {"28.00", "59.00"}), namedF0("Byrd, Bea", "0", "2"),
         legSeriesOf("Byrd, Bea", " 1", {"1:58.00"}), namedF0("Cole, Cy", "0", "3"),
         legSeriesOf("Cole, Cy", " 2", {"2:27.00", "2:58.00"}), namedF0("Dunn, Di", "0", "4"),
         legSeriesOf("Dunn, Di", " 2", {"3:27.00", "3:58.00"})})));
    EXPECT_EQ(r.finalsSplits, (std::vector<double>{28, 59, 0, 118, 147, 178, 207, 238}));
    EXPECT_TRUE(r.finalsLeadOffSplit);
}

// Each leg's record giving the relay's count of splits, short of the one
// the timing missed (7 of a 4 x 100's 8): a leg's share is still two, the
// last leg's one split is its end, and two legs sharing a last name stay
// apart. With no split distance the share comes from the count.
TEST(SdifReader, RelayLegsGivingTheRelaysShortCountOfSplits)
{
    const QString text = decodeTextFile(test::readFixture(QStringLiteral("sdif/relay_400_last_leg_one_split.sd3")));
    // The 0 is the missed split of the last leg. Its one value, 218.75, is also the relay's final
    // time, which shows that it belongs at the leg's end.
    const std::vector<double> expected{26.28, 54.64, 81.88, 111.84, 137.74, 191.21, 0, 218.75};
    const SDIFSwim relay = onlySwim(SDIFFile::parse(text));
    EXPECT_EQ(relay.finalsTime, 218.75);
    EXPECT_EQ(relay.finalsSplits, expected);
    EXPECT_TRUE(relay.finalsLeadOffSplit);

    // Sets the split distance in columns 59-62 of the G0 lines to 0, leaving the count of 7 as the
    // one guide. Seven over four legs must round up to two a leg; rounding down would give one.
    QString noDistance;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        noDistance += (line.startsWith(QLatin1String("G0")) ? QString(line).replace(58, 4, QStringLiteral("   0")) : line)
            + QStringLiteral("\r\n");
    EXPECT_EQ(onlySwim(SDIFFile::parse(noDistance)).finalsSplits, expected);
}

// A series placed in the first leg only because that leg had none yet is no
// ground for the first leg's lead-off; the whole relay's series is.
TEST(SdifReader, LeadOffSplitsAreTheFirstLegsOwn)
{
    // Byrd's series goes to leg 2 by name. Zane is on no leg record, so that series takes leg 1,
    // where Ames has none. Its splits are kept, but who swam them is not known, so they are no
    // lead-off of Ames.
    const SDIFSwim guessed = onlySwim(SDIFFile::parse(sdifText(
        {c1("MASWIM"), e0(), namedF0("Ames, Ada", "0", "1"), namedF0("Byrd, Bea", "0", "2"),
         seriesOf(2, "Byrd, Bea"), seriesOf(1, "Zane, Zoe")})));
    ASSERT_GE(guessed.finalsSplits.size(), 8u);
    EXPECT_DOUBLE_EQ(guessed.finalsSplits[0], 101);
    EXPECT_FALSE(guessed.finalsLeadOffSplit);

    QStringList whole;
    for (int k = 1; k <= 4; ++k)
        whole << QStringLiteral("%1.00").arg(30 * k);
    // "SWIM A" is no swimmer's name, and the four values match the total of 4. The series is thus
    // the whole relay's, one split a leg, although it follows the record of leg 1.
    const SDIFSwim relay = onlySwim(SDIFFile::parse(sdifText(
        {c1("MASWIM"), e0(), namedF0("Ames, Ada", "0", "1"), g0("1", " 4", "C", whole).put(16, "SWIM A")})));
    EXPECT_EQ(relay.finalsSplits, (std::vector<double>{30, 60, 90, 120}));
    EXPECT_TRUE(relay.finalsLeadOffSplit);
    EXPECT_FALSE(relay.prelimLeadOffSplit);
}

TEST(SdifReader, IntervalSplitsAndPositionLimit)
{
    const SDIFSwim& s = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), d0(), g0("1", "2", "I", {"15.00", "16.00"})})));
    ASSERT_EQ(s.finalsSplits.size(), 2u);
    EXPECT_DOUBLE_EQ(s.finalsSplits[0], 15);
    EXPECT_DOUBLE_EQ(s.finalsSplits[1], 31);

    // At base 10 without a split at position 9 nothing can be placed.
    const SDIFSwim& gap = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), d0(), g0("2", "12", "2", {"15.00", "16.00"})})));
    // Sequence 2 starts at position 10 and needs the running time at position 9, which no record
    // gave. The values are left out, yet the total from the record is still kept.
    EXPECT_TRUE(gap.finalsSplits.empty());
    EXPECT_EQ(gap.finalsSplitCount, 12);

    // Continuing from position 9.
    QStringList nine;
    for (int k = 0; k < 10; ++k)
        nine << QStringLiteral("10.00");
    const SDIFSwim& on = onlySwim(SDIFFile::parse(sdifText({c1("MASWIM"), d0(), g0("1", "12", "I", nine), g0("2", "12", "I", {"10.50"})})));
    // Ten intervals of 10 seconds reach 100 at position 9, and the second record goes on from
    // there with 10.50 to 110.5.
    ASSERT_EQ(on.finalsSplits.size(), 11u);
    EXPECT_DOUBLE_EQ(on.finalsSplits[9], 100);
    EXPECT_DOUBLE_EQ(on.finalsSplits[10], 110.5);
}

// An exhibition swim is marked in D0 column 156 and an exhibition relay in
// E0 column 155; column 153 of E0 holds another mark, on every relay of a
// real file.
TEST(SdifReader, ExhibitionMarksOfSwimsAndRelays)
{
    // Each marked swim is followed by one without the right mark, so a flag carried over from the
    // line before would show. Relay B has its X in column 153, which must not count.
    const SDIFFile file = SDIFFile::parse(sdifText({c1("MASWIM"), d0().put(156, "X"), d0(), e0().put(155, "X"),
                                                    e0("B").put(153, "X"), e0("C")}));
    ASSERT_EQ(file.teams.size(), 1u);
    std::vector<bool> marks;
    for (const SDIFSwim& swim : file.teams[0].swims)
        marks.push_back(swim.exhibition);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false, false}));
}

// Time fields out of range read as no time and are named with what they
// held, each under its field.
TEST(SdifReader, TimesOutOfRangeAreNamed)
{
    // The fields are out of range in different ways: a negative seed, 99 seconds after a colon, 75
    // seconds in a split and a negative leg time.
    const SDIFFile file = SDIFFile::parse(sdifText(
        {c1("MASWIM"), d0().put(89, "-1:02.03").put(116, "99:99.99"), g0("1", "2", "C", {"15.00", "1:75.00"}),
         e0().put(73, " 2:01.00"), f0("1", "1").put(80, "  -31.00")}));
    ASSERT_EQ(file.teams.size(), 1u);
    const SDIFSwim& swim = file.teams[0].swims[0];
    EXPECT_EQ(swim.seedTime, 0);
    EXPECT_EQ(swim.finalsTime, 0);
    // The refused second split is left out, so the list ends after the first one.
    EXPECT_EQ(swim.finalsSplits, (std::vector<double>{15.0}));
    // Refused times are listed in the order seed, finals, split, which the comparison depends on.
    // Their text is kept without the padding, as "-31.00" for the leg shows.
    EXPECT_EQ(swim.refusedTimes, (std::vector<SDIFRefusedTime>{
                                     {"seed", "-1:02.03"}, {"finals", "99:99.99"}, {"split", "1:75.00"}}));
    const SDIFSwim& relay = file.teams[0].swims[1];
    // A refused leg time leaves the relay's own time as it was read.
    EXPECT_EQ(relay.finalsTime, 121);
    EXPECT_EQ(relay.refusedTimes, (std::vector<SDIFRefusedTime>{{"leg", "-31.00"}}));
}

TEST(SdifReader, ResultsFileTest)
{
    // File code 02 is enough by itself, without a team or a swim.
    EXPECT_TRUE(SDIFFile::parse(sdifText({SdifLine(QStringLiteral("A01")).put(12, "02")})).isResultsFile());
    EXPECT_FALSE(SDIFFile::parse(QString()).isResultsFile());
    // Code 01 says entries, but a swim with a prelim or finals time makes it a results file all
    // the same. A seed time does not, since entries have those too.
    const QString entries = SdifLine(QStringLiteral("A01")).put(12, "01");
    EXPECT_FALSE(SDIFFile::parse(sdifText({entries, c1("MASWIM"), d0().put(89, "   59.10")})).isResultsFile());
    EXPECT_TRUE(SDIFFile::parse(sdifText({entries, c1("MASWIM"), d0().put(116, "   59.10")})).isResultsFile());
    EXPECT_TRUE(SDIFFile::parse(sdifText({entries, c1("MASWIM"), d0().put(98, "   59.10")})).isResultsFile());
}

} // namespace
} // namespace qvl
