// The SDIF field readers: names, courses, strokes, age codes, times, the
// disqualification mark, points and interval splits.

#include "formats/sdif/sdif_builders.h"
#include "formats/sdif/sdif_fields.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Pins the small functions that turn SDIF column text into names, courses, strokes, age ranges,
// times, points and running splits. The tests share no state, and those with many inputs run
// through a table that names the failing row. Two of them tie functions together: age codes from
// sdifAgeCode must read back through parseSDIFAgeRange, and parseSDIFTime must agree with
// readSDIFTime.
TEST(SdifFields, SplitPersonName)
{
    // The first comma ends the last name, so "Smith, Jones, Ann" keeps "Jones, Ann" as the first
    // name. A single letter at the end becomes the middle initial after a comma, but "John A
    // Smith" has no comma and keeps "John A". Without a comma the last word is the last name.
    const struct {
        const char* text;
        PersonName name;
    } cases[] = {
        {"Smith, John A", {"Smith", "John", "A"}},
        {"Smith, John", {"Smith", "John", ""}},
        {"Smith, Mary Ann", {"Smith", "Mary Ann", ""}},
        {"Smith,  John   A", {"Smith", "John", "A"}},
        {"Smith, John  Paul", {"Smith", "John  Paul", ""}},
        {"Smith,", {"Smith", "", ""}},
        {"Smith, Jones, Ann", {"Smith", "Jones, Ann", ""}},
        {"John Smith", {"Smith", "John", ""}},
        {"Mary Ann Smith", {"Smith", "Mary Ann", ""}},
        {"John A Smith", {"Smith", "John A", ""}},
        {"Cher", {"Cher", "", ""}},
        {"", {"", "", ""}},
        {" \tSmith, Anna M \t", {"Smith", "Anna", "M"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitPersonName(QString::fromLatin1(c.text)), c.name) << c.text;
}

TEST(SdifFields, CourseAndStrokeCodes)
{
    EXPECT_EQ(parseSDIFCourse(u"1"), Course::scm);
    EXPECT_EQ(parseSDIFCourse(u"S"), Course::scm);
    EXPECT_EQ(parseSDIFCourse(u"3"), Course::lcm);
    EXPECT_EQ(parseSDIFCourse(u"L"), Course::lcm);
    // Course letters are case-sensitive: a small s or l falls back to yards, as a blank or an
    // unknown code does.
    for (const char16_t* yards : {u"2", u"Y", u"X", u" ", u"s", u"l", u""})
        EXPECT_EQ(parseSDIFCourse(yards), Course::scy);

    EXPECT_EQ(parseSDIFStroke(u"7"), std::make_pair(Stroke::im, true));
    EXPECT_EQ(parseSDIFStroke(u"6"), std::make_pair(Stroke::free, true));
    EXPECT_EQ(parseSDIFStroke(u"2"), std::make_pair(Stroke::back, false));
    EXPECT_EQ(parseSDIFStroke(u"3"), std::make_pair(Stroke::breast, false));
    EXPECT_EQ(parseSDIFStroke(u"4"), std::make_pair(Stroke::fly, false));
    EXPECT_EQ(parseSDIFStroke(u"5"), std::make_pair(Stroke::im, false));
    // "H" reads as freestyle at this level; SDIFFile is what turns it into diving.
    for (const char16_t* free : {u"1", u" ", u"9", u"H"})
        EXPECT_EQ(parseSDIFStroke(free), std::make_pair(Stroke::free, false));
}

TEST(SdifFields, AgeCodes)
{
    // 0 and 109 are the open ends. An unreadable half opens its side ("XX12" is 0-12, "10AB" is
    // 10-109), and a lone number is both ends. With a plus, 100 and up is a class of summed ages,
    // 120+ being 120-159, while 99+ and 12+ are plain "and over".
    const struct {
        const char* code;
        qint64 low, high;
    } cases[] = {
        {" unov ", 0, 109}, {"UNOV", 0, 109}, {"", 0, 109}, {"UN", 0, 109}, {"UN10", 0, 10},
        {"1314", 13, 14},   {"1112", 11, 12}, {"XX12", 0, 12}, {"10AB", 10, 109}, {"8", 8, 8},
        {"15OV", 15, 109},  {"11OV", 11, 109},
        // A masters relay's class of summed ages: its lowest sum and a plus.
        {"100+", 100, 119}, {"120+", 120, 159}, {"240+", 240, 279}, {"320+", 320, 359}, {"360+", 360, 999},
        {"99+", 99, 109}, {"12+", 12, 109},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSDIFAgeRange(QString::fromLatin1(c.code)), std::make_pair(c.low, c.high)) << c.code;
}

// Each age group an event of ours holds, written as an age code and read
// back: the group it was, a masters relay's summed ages (120-159, not "12 and
// over") among them.
TEST(SdifFields, AgeGroupsReadBackAsWritten)
{
    const std::pair<qint64, qint64> groups[] = {
        {0, 109}, {0, 10}, {11, 12}, {13, 14}, {15, 109}, {8, 8}, {19, 24},
        {100, 119}, {120, 159}, {160, 199}, {200, 239}, {240, 279}, {280, 319}, {320, 359}, {360, 999},
    };
    for (const auto& [low, high] : groups) {
        const QString code = sdifAgeCode(low, high);
        // The field is four columns wide, so a shorter or longer code would shift what follows it.
        EXPECT_EQ(code.size(), 4) << code.toStdString();
        EXPECT_EQ(parseSDIFAgeRange(code), std::make_pair(low, high)) << low << "-" << high << " as "
                                                                      << code.toStdString();
    }
}

TEST(SdifFields, TimesAndStatusWords)
{
    EXPECT_EQ(parseSDIFTime(QStringLiteral(" dq ")), std::make_pair(0.0, ResultStatus::dq));
    EXPECT_EQ(parseSDIFTime(QStringLiteral("NT")), std::make_pair(0.0, ResultStatus::ok));
    EXPECT_EQ(parseSDIFTime(QStringLiteral("      NS")), std::make_pair(0.0, ResultStatus::ns));
    EXPECT_EQ(parseSDIFTime(QStringLiteral("SCR")), std::make_pair(0.0, ResultStatus::scratch));
    EXPECT_EQ(parseSDIFTime(QStringLiteral("DNF")), std::make_pair(0.0, ResultStatus::dnf));
    EXPECT_EQ(parseSDIFTime(QStringLiteral("dfs")), std::make_pair(0.0, ResultStatus::dfs));
    EXPECT_EQ(parseSDIFTime(QStringLiteral("   1:02.34")), std::make_pair(62.34, ResultStatus::ok));
    EXPECT_EQ(parseSDIFTime(QStringLiteral("abc")), std::make_pair(0.0, ResultStatus::ok));
    EXPECT_EQ(parseSDIFTime(QString()), std::make_pair(0.0, ResultStatus::ok));

    // The mark makes a disqualification in either letter case, but only of a swim with a time and
    // no other status: with time 0 it stays ok, and a no-show stays a no-show.
    EXPECT_EQ(sdifStatus(ResultStatus::ok, u"X", 30.12), ResultStatus::dq);
    EXPECT_EQ(sdifStatus(ResultStatus::ok, u"x", 30.12), ResultStatus::dq);
    EXPECT_EQ(sdifStatus(ResultStatus::ok, u"X", 0), ResultStatus::ok);
    EXPECT_EQ(sdifStatus(ResultStatus::ns, u"X", 30.12), ResultStatus::ns);
    EXPECT_EQ(sdifStatus(ResultStatus::ok, u"Y", 30.12), ResultStatus::ok);
}

// A time no SDIF field can hold is refused, never read as another time:
// "99:99.99" was read as 6,039.99 s, and a negative time as none at all.
TEST(SdifFields, TimesOutOfRangeAreRefused)
{
    // Minutes and seconds after a colon must stay below 60, so 99:59.99 is the largest such time
    // here: 99 x 60 + 59.99 = 5999.99.
    const struct {
        const char* text;
        double seconds;
        ResultStatus status;
        bool outOfRange;
    } cases[] = {
        {"99:99.99", 0, ResultStatus::ok, true},
        {" 1:60.00", 0, ResultStatus::ok, true},
        {"1:60:00.00", 0, ResultStatus::ok, true},
        {"-1:02.03", 0, ResultStatus::ok, true},
        {"  -30.12", 0, ResultStatus::ok, true},
        {"1:2x.00", 0, ResultStatus::ok, true},
        {"99:59.99", 5999.99, ResultStatus::ok, false},
        {" 1:59.99", 119.99, ResultStatus::ok, false},
        {"  125.40", 125.4, ResultStatus::ok, false}, // seconds alone may pass 59
        {"     .00", 0, ResultStatus::ok, false},
        {"      NT", 0, ResultStatus::ok, false},
        {"      DQ", 0, ResultStatus::dq, false},
        {"", 0, ResultStatus::ok, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SDIFTimeReading reading = readSDIFTime(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(reading.seconds, c.seconds);
        EXPECT_EQ(reading.status, c.status);
        EXPECT_EQ(reading.outOfRange, c.outOfRange);
        // parseSDIFTime has no flag for a refused time: it comes back as 0 and ok, just like a
        // blank field.
        const auto [seconds, status] = parseSDIFTime(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(seconds, c.seconds);
        EXPECT_EQ(status, c.status);
    }
}

TEST(SdifFields, PointsTakeHundredthsOnlyAfterAPoint)
{
    QString line(160, u' ');
    // Positions count from 0 here: the points start at 138 and two further digits stand at 150.
    // "16." ends in its point and takes the 25, giving 16.25; "16.5" has a decimal of its own and
    // ignores it.
    line.replace(138, 3, QStringLiteral("16."));
    line.replace(150, 2, QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(parseSDIFPoints(line, 138), 16.25);

    QString half = line;
    half.replace(138, 4, QStringLiteral("16.5"));
    EXPECT_DOUBLE_EQ(parseSDIFPoints(half, 138), 16.5);

    // Cut at 151 characters, the line holds one of the two digits. Half a pair adds nothing, and
    // "2 " counts as half a pair too.
    EXPECT_DOUBLE_EQ(parseSDIFPoints(line.left(151), 138), 16);
    QString digitBlank = line;
    digitBlank.replace(150, 2, QStringLiteral("2 "));
    EXPECT_DOUBLE_EQ(parseSDIFPoints(digitBlank, 138), 16);
    // A line that ends inside the field gives what it holds.
    EXPECT_DOUBLE_EQ(parseSDIFPoints(line.left(140), 138), 16);
    EXPECT_DOUBLE_EQ(parseSDIFPoints(line.left(100), 138), 0);
}

TEST(SdifFields, CumulativeSplitsStopAtTheFirstGap)
{
    std::optional<double> running = 0.0;
    // The running total goes in and comes out: 30.1, then 61.3. The zero loses the total, so 29.0
    // cannot be placed either, and the caller's total is cleared so that a following record does
    // not go on from a wrong sum.
    const std::vector<double> out = cumulativeSplits({30.1, 31.2, 0, 29.0}, running);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_DOUBLE_EQ(out[0], 30.1);
    EXPECT_DOUBLE_EQ(out[1], 61.3);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_FALSE(running.has_value());

    std::optional<double> none;
    EXPECT_EQ(cumulativeSplits({15.0, 16.0}, none), (std::vector<double>{0, 0}));
}

} // namespace
} // namespace qvl
