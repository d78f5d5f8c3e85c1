/*
 * Builds HY3 text from lines with fields placed by column, parses it and checks the resulting tree
 * of teams, athletes, entries, round results, splits and relays. Small helpers give minimal lines
 * that a test extends; columns count from 1. The order of the lines matters, because a record
 * belongs to the latest fitting one above it: an athlete to its team, an entry to its athlete,
 * results and splits to the swim before them. Some tests also pass a tally and check how many
 * lines of a code were used or ignored.
 */
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hy3_result_lines.h"
#include "model/dates.h"
#include "tools/hytek_dump.h"

#include "formats/hytek/hy3_test_lines.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::Hy3Line;
using test::hy3Text;

QString a1(const QString& type = QStringLiteral("07"))
{
    // Converted to plain text on return, so unlike the lines from d1 and e1 it takes no further
    // fields.
    return Hy3Line(QStringLiteral("A1")).put(3, type).put(5, QStringLiteral("Results"));
}

QString c1(const QString& code = QStringLiteral("ABC"), const QString& name = QStringLiteral("Alpha Swim"))
{
    // The name starts at column 8, so a code of more than five characters would run into it.
    return Hy3Line(QStringLiteral("C1")).put(3, code).put(8, name).put(120, QStringLiteral("AGE"));
}

// put sets text that starts at a column, right sets text that ends at one: number 7 lands in
// column 8. The builder itself is returned, so a test can add fields or write over these defaults.
Hy3Line d1(int number = 1, const QString& last = QStringLiteral("Smith"))
{
    return Hy3Line(QStringLiteral("D1")).put(3, QStringLiteral("M")).right(8, QString::number(number)).put(9, last).put(29, QStringLiteral("John"));
}

// Event 1 for ages 0 to 109, the same range the reader gives for blank age columns. Later calls
// replace these values: right(41, "12") turns event 1 into event 12.
Hy3Line e1(int distance = 100, const QString& stroke = QStringLiteral("A"))
{
    return Hy3Line(QStringLiteral("E1"))
        .put(3, QStringLiteral("M"))
        .put(15, QStringLiteral("M"))
        .right(21, QString::number(distance))
        .put(22, stroke)
        .right(25, QStringLiteral("0"))
        .right(28, QStringLiteral("109"))
        .right(41, QStringLiteral("1"));
}

// Uses EXPECT because GoogleTest's ASSERT macros work only in functions returning void. When there
// is no team or no athlete it returns a default athlete instead of indexing past the end of a
// vector.
HY3Athlete onlyAthlete(const HY3File& file)
{
    EXPECT_EQ(file.teams.size(), 1u);
    if (file.teams.empty() || file.teams[0].athletes.empty())
        return {};
    EXPECT_EQ(file.teams[0].athletes.size(), 1u);
    return file.teams[0].athletes[0];
}

// A small results file touching every record the reader handles.
QStringList sampleLines()
{
    // A G1 group is eleven columns wide: the round letter, the length count in two columns and the
    // time in eight. "F 2   30.25" is therefore followed at once by the next group, with no
    // separator.
    return {
        a1(),
        Hy3Line(QStringLiteral("B1")).put(3, QStringLiteral("Winter Meet")).put(93, QStringLiteral("01102025")),
        Hy3Line(QStringLiteral("B2")).put(99, QStringLiteral("S")),
        c1(),
        d1(1),
        e1(),
        Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("F")).right(11, QStringLiteral("65.40")).put(12, QStringLiteral("S")).right(20, QStringLiteral("0")).right(23, QStringLiteral("2")).right(26, QStringLiteral("4")).right(33, QStringLiteral("3")),
        Hy3Line(QStringLiteral("G1")).put(3, QStringLiteral("F 2   30.25F 4   65.40")),
        Hy3Line(QStringLiteral("F1")).put(3, QStringLiteral("ABC")).put(8, QStringLiteral("B")).put(13, QStringLiteral("MMM")).right(21, QStringLiteral("200")).put(22, QStringLiteral("A")),
        Hy3Line(QStringLiteral("F2")).put(3, QStringLiteral("F")).right(11, QStringLiteral("101.50")).put(12, QStringLiteral("S")).right(20, QStringLiteral("0")).right(23, QStringLiteral("1")).right(33, QStringLiteral("1")),
        Hy3Line(QStringLiteral("F3")).put(3, QStringLiteral("M    1SmithF1")),
    };
}

TEST(Hy3Reader, LineEndsGiveTheSameTree)
{
    const QStringList lines = sampleLines();
    // Whole trees are compared as JSON text, so the test needs no list of fields of its own.
    const QByteArray expected = tools::canonicalJson(tools::hy3Json(HY3File::parse(hy3Text(lines))));
    QString mixed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        mixed += lines[i] + (i % 3 == 0 ? QStringLiteral("\r\n") : i % 3 == 1 ? QStringLiteral("\n") : QStringLiteral("\r"));
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"LF", hy3Text(lines, QStringLiteral("\n"))},
        {"CR", hy3Text(lines, QStringLiteral("\r"))},
        {"mixed", mixed},
        {"no final line end", lines.join(QStringLiteral("\r\n"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::canonicalJson(tools::hy3Json(HY3File::parse(c.text))), expected);
    }
    // The sample really reached every group.
    const HY3File file = HY3File::parse(hy3Text(lines));
    // Without these checks, a reader that returned an empty tree each time would pass the
    // comparisons above.
    ASSERT_EQ(file.teams.size(), 1u);
    ASSERT_EQ(file.teams[0].athletes.size(), 1u);
    ASSERT_EQ(file.teams[0].relays.size(), 1u);
    EXPECT_EQ(file.teams[0].athletes[0].entries.at(0).results.at(0).splits, (std::vector<double>{30.25, 65.40}));
    EXPECT_EQ(file.teams[0].relays[0].legs.size(), 1u);
    // Comes from the S in column 99 of the B2 line.
    EXPECT_EQ(file.course, Course::scm);
}

TEST(Hy3Reader, ManyG1LinesUnderOneSwimKeepTheirOrderUpToTheCap)
{
    // 100 lines of 11 groups each (1,100 split times, their length counts
    // cut to the last two digits as writers do), then the next swim's own
    // G1 line.
    QStringList lines{a1(), c1(), d1(1), e1(1500),
                      Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("F")).right(11, QStringLiteral("1100.00")).put(12, QStringLiteral("L"))};
    for (int line = 0; line < 100; ++line) {
        QString body;
        for (int k = 1; k <= 11; ++k) {
            // n runs from 1 to 1,100 and is also the time, so every split tells its own place. The
            // count shows only n % 100: group 100 reads "F 0  100.00". The reader must therefore
            // keep the order of the lines and not sort or match by count.
            const int n = line * 11 + k;
            body += QStringLiteral("F") + QString::number(n % 100).rightJustified(2, u' ') +
                    QString::number(double(n), 'f', 2).rightJustified(8, u' ');
        }
        lines.append(Hy3Line(QStringLiteral("G1")).put(3, body));
    }
    // A new entry with its own E2 ends the long swim; its G1 line must not fall under the cap
    // already reached.
    lines.append(e1(50));
    lines.append(Hy3Line(QStringLiteral("E2")).put(3, QStringLiteral("F")).right(11, QStringLiteral("30.00")).put(12, QStringLiteral("L")));
    lines.append(Hy3Line(QStringLiteral("G1")).put(3, QStringLiteral("F 1   14.50F 2   30.00")));
    HytekTally tally;
    const HY3Athlete a = onlyAthlete(HY3File::parse(hy3Text(lines), &tally));
    ASSERT_EQ(a.entries.size(), 2u);
    const HY3RoundResult& mile = a.entries[0].results.at(0);
    ASSERT_EQ(mile.g1Groups.size(), size_t(kHY3MaxSplitGroups));
    // With the cap at 1,000, the remaining 100 groups are counted rather than lost without a
    // trace.
    EXPECT_EQ(mile.droppedSplitGroups, 1100 - kHY3MaxSplitGroups);
    // ASSERT stops at the first wrong place, where EXPECT could report up to a thousand.
    for (size_t i = 0; i < mile.g1Groups.size(); ++i)
        ASSERT_DOUBLE_EQ(mile.g1Groups[i].second, double(i + 1)) << i;
    EXPECT_DOUBLE_EQ(mile.splits.at(0), 1);
    EXPECT_DOUBLE_EQ(mile.splits.back(), 1000);
    // The lines wholly beyond the cap are the ones the reader did not use.
    EXPECT_EQ(tally.used.at(QStringLiteral("G1")), 92);
    // 1,000 groups at 11 a line reach into the 91st line, which holds 991 to 1,001 and still
    // counts as used. With the sprint's own line that makes 92 used, and 100 - 91 leaves 9
    // ignored.
    EXPECT_EQ(tally.ignored.at(QStringLiteral("G1")), 9);
    const HY3RoundResult& sprint = a.entries[1].results.at(0);
    EXPECT_EQ(sprint.splits, (std::vector<double>{14.5, 30.0}));
    EXPECT_EQ(sprint.droppedSplitGroups, 0);
}

TEST(Hy3Reader, EventLetterAfterTheNumber)
{
    // The event number ends at column 41 and its letter stands in 42. A lower-case b is stored as
    // B; a blank or a digit there leaves the letter empty.
    const HY3Athlete a = onlyAthlete(HY3File::parse(hy3Text({a1(), c1(), d1(1), e1().put(42, QStringLiteral("b")),
                                                             e1().right(41, QStringLiteral("12")), e1().put(42, QStringLiteral("7"))})));
    ASSERT_EQ(a.entries.size(), 3u);
    EXPECT_EQ(a.entries[0].eventLetter, QStringLiteral("B"));
    EXPECT_EQ(a.entries[1].eventNumber, 12);
    EXPECT_EQ(a.entries[1].eventLetter, QString());
    EXPECT_EQ(a.entries[2].eventLetter, QString()); // not a letter
}

TEST(Hy3Reader, RecordCodesAndContext)
{
    HytekTally tally;
    // The two-character E1 still becomes an entry of athlete 1, because the ignored lines before
    // it don't close that athlete. The second C1 starts a new team although the code ABC is
    // already there: teams are not merged.
    const HY3File file = HY3File::parse(hy3Text({
                                            d1(7), // before any team: dropped
                                            e1(),
                                            c1(QStringLiteral("ABC"), QString()),
                                            d1(1),
                                            QStringLiteral("e1 lower case is not a record"),
                                            QStringLiteral("E"),
                                            QStringLiteral("E1"),
                                            c1(QStringLiteral("ABC")),
                                            Hy3Line(QStringLiteral("H1")).put(3, QStringLiteral("2A")),
                                        }),
                                        &tally);
    ASSERT_EQ(file.teams.size(), 2u);
    EXPECT_EQ(file.teams[0].name, QLatin1String("ABC")) << "a blank name becomes the code";
    EXPECT_EQ(file.teams[1].code, QLatin1String("ABC"));
    ASSERT_EQ(file.teams[0].athletes.size(), 1u);
    EXPECT_EQ(file.teams[0].athletes[0].number, 1);
    ASSERT_EQ(file.teams[0].athletes[0].entries.size(), 1u);
    // This entry's line has nothing after its code, so the values below are what the reader gives
    // for blank fields.
    const HY3Entry& bare = file.teams[0].athletes[0].entries[0];
    EXPECT_EQ(bare.distance, 0);
    EXPECT_EQ(bare.stroke, Stroke::free);
    EXPECT_EQ(bare.gender, Gender::male);
    EXPECT_EQ(bare.lowAge, 0);
    EXPECT_EQ(bare.highAge, 109);
    EXPECT_TRUE(file.teams[1].athletes.empty());
    EXPECT_EQ(tally.ignored[QStringLiteral("e1")], 1);
    EXPECT_EQ(tally.ignored[QString()], 1);
    EXPECT_EQ(tally.ignored[QStringLiteral("H1")], 1) << "after a C1, H1 waits for the next athlete or relay";
    EXPECT_EQ(tally.used[QStringLiteral("E1")], 2) << "the athlete before the first team is read, then dropped";
}

TEST(Hy3Reader, AthleteIdentifierColumns)
{
    struct Case {
        const char* name;
        QString line;
        const char* id;
        const char* initial;
    };
    // Column 83 helps to decide what column 69 is. When 83 is filled, the identifier lies in 70-83
    // and 69 can only be the initial. When 83 is blank, fourteen characters from 69 on are all
    // identifier, but a shorter run gives up its first letter: "L131025787" splits into the
    // initial L and 131025787.
    const Case cases[] = {
        {"14 characters from column 69, 83 blank", d1().put(69, QStringLiteral("ABCDEFGHIJ1234")), "ABCDEFGHIJ1234", ""},
        {"initial Q, identifier in 70-83", d1().put(69, QStringLiteral("Q")).put(70, QStringLiteral("ABCDEFGHIJ1234")), "ABCDEFGHIJ1234", "Q"},
        {"no initial, short identifier right-aligned", d1().right(83, QStringLiteral("123456")), "123456", ""},
        {"initial only", d1().put(69, QStringLiteral("R")), "", "R"},
        // A short identifier left-justified after the initial leaves 83
        // blank: the letter before it is still the initial.
        {"initial L, 9 digits left-justified in 70-78", d1().put(69, QStringLiteral("L131025787")), "131025787", "L"},
        {"initial M, 11 characters left-justified", d1().put(69, QStringLiteral("MID123456789")), "ID123456789", "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HY3Athlete a = onlyAthlete(HY3File::parse(hy3Text({c1(), c.line})));
        EXPECT_EQ(a.registrationID, QLatin1String(c.id));
        EXPECT_EQ(a.middleInitial, QLatin1String(c.initial));
    }
}

TEST(Hy3Reader, AthleteBirthDateAgeAndYear)
{
    // The reader sets dates to noon, so the expected values need the same hour to compare equal.
    const auto noon = [](int y, int m, int d) { return sharedGregorianCalendar().date(y, m, d, 12); };
    struct Case {
        const char* name;
        QString line;
        std::optional<QDateTime> birth;
        qint64 age;
        const char* year;
    };
    // The fixed places are 89-96 for the date, up to 99 for the age and 100-101 for the school
    // year. If no valid date stands there, the reader scans for one and takes age and year from
    // the columns after it, so a line shifted by one column still gives 12 and SO. The 31 April
    // case takes its expected date from parseLenientDate: it checks that this rule is used, not
    // which day comes out.
    const Case cases[] = {
        {"fixed columns", d1().put(89, QStringLiteral("01152009")).right(99, QStringLiteral("12")).put(100, QStringLiteral("SO")), noon(2009, 1, 15), 12, "SO"},
        {"one column right: the scan", d1().put(90, QStringLiteral("01152009")).right(100, QStringLiteral("12")).put(101, QStringLiteral("so")), noon(2009, 1, 15), 12, "SO"},
        {"age and year without a date", d1().right(99, QStringLiteral("9")), std::nullopt, 9, ""},
        {"nothing", d1(), std::nullopt, 0, ""},
        // 31 April is no strict date, so the scan reads the digits leniently.
        {"a day its month lacks", d1().put(89, QStringLiteral("04312009")).right(99, QStringLiteral("12")), parseLenientDate(QStringLiteral("04312009")), 12, ""},
        {"year outside 1901-2099 is not a birth date", d1().put(90, QStringLiteral("01151850")), std::nullopt, 0, ""},
        // Digits where the school year goes (a graduation year) are no part
        // of the age.
        {"digits after the age", d1().put(89, QStringLiteral("09292010")).right(99, QStringLiteral("15")).put(100, QStringLiteral("25")), noon(2010, 9, 29), 15, ""},
        {"digits after an age of 0", d1().put(89, QStringLiteral("01011970")).right(99, QStringLiteral("0")).put(100, QStringLiteral("28")), noon(1970, 1, 1), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HY3Athlete a = onlyAthlete(HY3File::parse(hy3Text({c1(), c.line})));
        // Two optionals are equal only if both are empty or both hold the same time, so the
        // nullopt cases also prove that no date was made up.
        EXPECT_EQ(a.birthDate, c.birth);
        EXPECT_EQ(a.age, c.age);
        EXPECT_EQ(a.schoolYear, QLatin1String(c.year));
    }
}

// D1 lines as a meet program writes them, a graduation year right after the
// age and a number after that.
TEST(Hy3Reader, AthleteAgeOfRealLinesWithColumnsAfterIt)
{
    const struct {
        const char* line;
        qint64 age;
    } cases[] = {
        {"D1M  747Swimmer747          Test                                                     74701011970 1726   0                   N   02", 17},
        {"D1M  750Swimmer750          Test                                                     75001011970 1527   0                   N   61", 15},
        {"D1M  514Swimmer514          Test                                                     51401011970 1825   0                   N   66", 18},
        {"D1M  527Swimmer527          Test                                                     52701011970  028   0                   N   88", 0},
        {"D1F  101Vasquez                                                                         09292010 1525                           00", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const HY3Athlete a = onlyAthlete(HY3File::parse(hy3Text({c1(), QString::fromLatin1(c.line)})));
        EXPECT_EQ(a.age, c.age);
        EXPECT_TRUE(a.birthDate.has_value());
        // The two digits after the age are not taken as a school year; the field stays empty.
        EXPECT_TRUE(a.schoolYear.isEmpty());
    }
}

TEST(Hy3Reader, StrictDate)
{
    // The digits are month, day, year, and blanks around them are allowed. 02292024 passes because
    // 2024 is a leap year, while 02292023 fails. Impossible days and months are refused, not
    // rolled over to a neighbouring date: 04312009 does not become 1 May. Seven digits, or a
    // letter in the last place, fail as well.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"01152009", true}, {" 02292024 ", true}, {"02292023", false}, {"04312009", false},
        {"13012000", false}, {"00012000", false}, {"01001900", false}, {"01011899", false},
        {"01012101", false}, {"0115200", false}, {"0115200a", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = hy3StrictDate(QString::fromLatin1(c.text));
        EXPECT_EQ(date.has_value(), c.valid);
        if (date) {
            // Noon is also the hour of the birth dates expected in the athlete tests.
            EXPECT_EQ(date->time().hour(), 12);
        }
    }
}

TEST(Hy3Reader, EntryStrokeDivingAndSeed)
{
    struct Case {
        const char* name;
        QString line;
        qint64 distance;
        Stroke stroke;
        // Unset for a swim; the dives here have board 1, 3 or 10.
        std::optional<qint64> board;
        qint64 dives;
        // The time ending at column 59, with its course in 60, is preferred over the one ending at
        // 50, with its course in 51: 58.23 L and 61.05 Y give 61.05 in yards. Each part falls back
        // by itself: with a question mark in 60, the time 30.00 stays and the course S comes from
        // 51. The text "3e1" gives 0, not 30.
        double seed;
        Course seedCourse;
    };
    // Either the stroke letter or the distance can mark a dive: F, G and H do so with distances
    // 25, 9993 and 10, and 9991 does so even with the letter A. The distance is then stored as 0,
    // since the columns hold a dive count or a code: 10 with H means ten dives, while 25 with F
    // gives no count.
    const Case cases[] = {
        {"3 m code, letter G", e1(9993, QStringLiteral("G")), 0, Stroke::diving, 3, 11, 0, Course::scy},
        {"distance 10, letter H", e1(10, QStringLiteral("H")), 0, Stroke::diving, 10, 10, 0, Course::scy},
        {"distance 25, letter F", e1(25, QStringLiteral("F")), 0, Stroke::diving, 1, 0, 0, Course::scy},
        {"diving code with a swimming letter", e1(9991, QStringLiteral("A")), 0, Stroke::diving, 1, 0, 0, Course::scy},
        {"first seed only", e1(100, QStringLiteral("B")).right(50, QStringLiteral("58.23")).put(51, QStringLiteral("L")), 100, Stroke::back, std::nullopt, 0, 58.23, Course::lcm},
        {"seed preferred", e1(100, QStringLiteral("B")).right(50, QStringLiteral("58.23")).put(51, QStringLiteral("L")).right(59, QStringLiteral("61.05")).put(60, QStringLiteral("Y")), 100, Stroke::back, std::nullopt, 0, 61.05, Course::scy},
        {"seed course falls back to 51", e1(50, QStringLiteral("C")).put(51, QStringLiteral("S")).right(59, QStringLiteral("30.00")).put(60, QStringLiteral("?")), 50, Stroke::breast, std::nullopt, 0, 30.0, Course::scm},
        {"exponent is no number", e1(50, QStringLiteral("D")).right(59, QStringLiteral("3e1")), 50, Stroke::fly, std::nullopt, 0, 0, Course::scy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HY3Athlete a = onlyAthlete(HY3File::parse(hy3Text({c1(), d1(), c.line})));
        ASSERT_EQ(a.entries.size(), 1u);
        const HY3Entry& e = a.entries[0];
        EXPECT_EQ(e.distance, c.distance);
        EXPECT_EQ(e.stroke, c.stroke);
        // The flag must agree with the stroke also where only the distance tells that it is a
        // dive.
        EXPECT_EQ(e.isDiving, c.stroke == Stroke::diving);
        EXPECT_EQ(e.diveBoard, c.board);
        EXPECT_EQ(e.numDives, c.dives);
        EXPECT_DOUBLE_EQ(e.seedTime, c.seed);
        EXPECT_EQ(e.seedCourse, c.seedCourse);
    }
    // The A lands in column 41, over the helper's event number 1, and the number is still read as
    // 12 from the digits before it. X in 84 and T in 96 are twelve columns apart, the same spacing
    // hy3E1EntryFlags writes.
    const HY3Entry flagged = onlyAthlete(HY3File::parse(hy3Text({c1(), d1(), e1().put(39, QStringLiteral("12A")).put(84, QStringLiteral("X")).put(96, QStringLiteral("T"))}))).entries.at(0);
    EXPECT_EQ(flagged.eventNumber, 12);
    EXPECT_TRUE(flagged.isExhibition);
    EXPECT_EQ(flagged.specialRound, Round::timeTrial);
}

TEST(Hy3Reader, RelayLegs)
{
    // The relay letter is left blank, which the reader turns into A, and the X's give the mixed
    // gender checked for each case.
    const QString f1 = Hy3Line(QStringLiteral("F1")).put(8, QStringLiteral(" ")).put(13, QStringLiteral("XXX")).right(21, QStringLiteral("200"));
    struct Case {
        const char* name;
        QStringList f3;
        std::vector<std::pair<qint64, qint64>> legs; // (order, athlete number)
    };
    // Each F3 slot is 13 columns wide, starting at 3, 16 and 29: sex, athlete number in five
    // columns, five letters of the last name, round letter and leg order. "F    2JonesF2" is
    // athlete 2 swimming leg 2. The order comes from the slot's last digit, not from its position,
    // so a blank first slot doesn't move the later legs up. A line of 13 characters ends before
    // its first slot is complete.
    const Case cases[] = {
        {"blank first slot keeps the later legs",
         {Hy3Line(QStringLiteral("F3")).put(16, QStringLiteral("F    2JonesF2")).put(29, QStringLiteral("M    3BrownF3"))},
         {{2, 2}, {3, 3}}},
        {"order 9 and number 0 are dropped",
         {Hy3Line(QStringLiteral("F3")).put(3, QStringLiteral("M    1SmithF9")).put(16, QStringLiteral("F    0JonesF2")).put(29, QStringLiteral("M    3BrownF3"))},
         {{3, 3}}},
        {"a swimmer of mixed sex keeps the leg",
         {Hy3Line(QStringLiteral("F3")).put(3, QStringLiteral("X    4Doe  F1"))},
         {{1, 4}}},
        {"two lines add up",
         {Hy3Line(QStringLiteral("F3")).put(3, QStringLiteral("M    1SmithF1")), Hy3Line(QStringLiteral("F3")).put(3, QStringLiteral("M    5ClarkF4"))},
         {{1, 1}, {4, 5}}},
        {"a line of 13 characters is ignored", {QStringLiteral("F3M    1Smith")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HY3File file = HY3File::parse(hy3Text(QStringList{c1(), f1} + c.f3));
        ASSERT_EQ(file.teams.at(0).relays.size(), 1u);
        const HY3Relay& relay = file.teams[0].relays[0];
        EXPECT_EQ(relay.letter, QLatin1String("A"));
        EXPECT_EQ(relay.gender, Gender::mixed);
        std::vector<std::pair<qint64, qint64>> legs;
        // Order and number are compared as pairs in the sequence read, so a leg that is lost,
        // doubled or given another's place shows up.
        for (const HY3RelayLeg& leg : relay.legs)
            legs.emplace_back(leg.order, leg.athleteNumber);
        EXPECT_EQ(legs, c.legs);
    }
    const HY3File mixed = HY3File::parse(hy3Text({c1(), f1, Hy3Line(QStringLiteral("F3")).put(3, QStringLiteral("X    4Doe  F1"))}));
    EXPECT_EQ(mixed.teams[0].relays[0].legs.at(0).gender, Gender::mixed);
    // The slot holds "Doe" padded to five columns; the padding is trimmed.
    EXPECT_EQ(mixed.teams[0].relays[0].legs.at(0).last5, QLatin1String("Doe"));
}

TEST(Hy3Reader, MeetCourse)
{
    struct Case {
        const char* name;
        QString b2;
        Course course;
        const char* mode;
    };
    // The mode in 107-108 wins over the letter in 99, so Y with LO gives long course. If the mode
    // doesn't start with a course letter, as with X, or the line was cut before it, column 99
    // decides and its letter becomes the mode. With both blank the result is yards. hy3B2Line
    // fills both places.
    const Case cases[] = {
        {"mode at 107-108", Hy3Line(QStringLiteral("B2")).put(99, QStringLiteral("Y")).put(107, QStringLiteral("LO")), Course::lcm, "LO"},
        {"letter at 99", Hy3Line(QStringLiteral("B2")).put(99, QStringLiteral("S")), Course::scm, "S"},
        {"short line", Hy3Line(QStringLiteral("B2")).put(99, QStringLiteral("S")).cut(100), Course::scm, "S"},
        {"mode not a course letter", Hy3Line(QStringLiteral("B2")).put(99, QStringLiteral("L")).put(107, QStringLiteral("X")), Course::lcm, "L"},
        {"nothing", Hy3Line(QStringLiteral("B2")), Course::scy, "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A B2 line alone is enough: the course needs no A1 or team before it.
        const HY3File file = HY3File::parse(hy3Text({c.b2}));
        EXPECT_EQ(file.course, c.course);
        EXPECT_EQ(file.courseMode, QLatin1String(c.mode));
    }
}

TEST(Hy3Reader, FileKinds)
{
    HY3File f;
    EXPECT_FALSE(f.isResultsFile());
    // Only the title is set here, and capitals don't matter.
    f.title = QStringLiteral("Meet RESULTS");
    EXPECT_TRUE(f.isResultsFile());
    // Assigning the parsed file drops the title set above, so only the type 02 decides.
    f = HY3File::parse(hy3Text({Hy3Line(QStringLiteral("A1")).put(3, QStringLiteral("02"))}));
    EXPECT_TRUE(f.isEntriesFile());
    EXPECT_FALSE(f.isResultsFile());
}

} // namespace
} // namespace qvl
