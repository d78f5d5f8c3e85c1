/*
 * Pins how text cells become typed values, using static functions of TMDatabaseImporter that work
 * on strings alone and need no open database. Unreadable text gives a neutral result such as zero,
 * false, no value or the full age range, so the cases show both what parses and where each
 * fallback begins. The last tests go from single cells to whole rows, where a column is found by
 * name through the table's index.
 */
#include "formats/teammanager/tm_database_importer.h"

#include "model/dates.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using TM = TMDatabaseImporter;

TEST(TMFieldReaders, NumbersFlagsAndTimes)
{
    struct Case {
        const char* text;
        bool flag;
        qint64 integer;
        double hundredths;
        double tenths;
    };
    // Each text goes through four readers that differ in rounding, sign and limits. The integer
    // drops the fraction (12.9 gives 12, -0.9 gives 0). Hundredths divide by 100 and round to two
    // places (12.9 gives 0.129, then 0.13), and they turn negatives and 100000000 into 0, while
    // 99999999 still reads. Tenths divide by 10 without rounding and keep the sign (-150 gives
    // -15). The flag accepts yes, true and -1 in any case and with outer spaces, but not 2.
    const Case cases[] = {
        {"", false, 0, 0, 0},
        {" Yes ", true, 0, 0, 0},
        {"TRUE", true, 0, 0, 0},
        {"no", false, 0, 0, 0},
        {"-1", true, -1, 0, -0.1},
        {"2", false, 2, 0.02, 0.2},
        {" 7 ", false, 7, 0.07, 0.7},
        {"7 a", false, 0, 0, 0},
        {"-0.9", false, 0, 0, -0.09},
        {"12.9", false, 12, 0.13, 1.29},
        {"1e3", false, 1000, 10, 100},
        {"6512", false, 6512, 65.12, 651.2},
        {"6512.6", false, 6512, 65.13, 651.26},
        {"95", false, 95, 0.95, 9.5},
        {"-150", false, -150, 0, -15},
        {"5999", false, 5999, 59.99, 599.9},
        {"99999999", false, 99999999, 999999.99, 9999999.9},
        {"100000000", false, 100000000, 0, 10000000},
        {"nan", false, 0, 0, 0},
        {"inf", false, 0, 0, 0},
        {"-inf", false, 0, 0, 0},
        {"1e300", false, 0, 0, 1e299},
        {"1e400", false, 0, 0, 0},
        {"0x10", false, 0, 0, 0},
        {"+5", false, 5, 0.05, 0.5},
        {"+-5", false, 0, 0, 0},
        {"letters", false, 0, 0, 0},
        {"1,5", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TM::flagValue(text), c.flag);
        EXPECT_EQ(TM::intValue(text), c.integer);
        EXPECT_DOUBLE_EQ(TM::hundredthsValue(text), c.hundredths);
        EXPECT_DOUBLE_EQ(TM::tenthsValue(text), c.tenths);
    }
}

TEST(TMFieldReaders, Events)
{
    using E = TM::DecodedEvent;
    // A distance of 9993 makes the event diving, sets the distance to 0 and leaves the final 3 in
    // the third field. With 9991 the same happens even though the stroke code is 1. Stroke 7 is
    // diving by itself, so its distance of 100 is dropped.
    EXPECT_EQ(TM::decodeEvent(QStringLiteral("9993"), QStringLiteral("6")), (E{Stroke::diving, 0, 3, 6}));
    EXPECT_EQ(TM::decodeEvent(QStringLiteral("100"), QStringLiteral("7")), (E{Stroke::diving, 0, std::nullopt, 11}));
    EXPECT_EQ(TM::decodeEvent(QStringLiteral("200"), QStringLiteral("5")), (E{Stroke::im, 200, std::nullopt, 0}));
    EXPECT_EQ(TM::decodeEvent(QStringLiteral("9991"), QStringLiteral("1")), (E{Stroke::diving, 0, 1, 0}));
    // An unreadable stroke falls back to freestyle and keeps the distance.
    EXPECT_EQ(TM::decodeEvent(QStringLiteral("50"), QStringLiteral("x")), (E{Stroke::free, 50, std::nullopt, 0}));
}

TEST(TMFieldReaders, AgeGroupsCodesStatusesAndRounds)
{
    // The last two digits are the upper age and the digits before them the lower, so 910 gives 9
    // to 10 and 08 gives 0 to 8. An upper age of 99 means no limit and becomes 109. A longer text
    // uses its first two and last two digits (1234512 gives 12 and 12). Anything but digits inside
    // the outer spaces, such as 9-10, gives the full range.
    const std::pair<const char*, std::pair<qint64, qint64>> ages[] = {
        {"", {0, 109}},     {"10a", {0, 109}},  {"99", {0, 109}},     {"1517", {15, 17}},
        {"1012", {10, 12}}, {"910", {9, 10}},   {"1399", {13, 109}},  {"08", {0, 8}},
        {"9-10", {0, 109}}, {" 1012 ", {10, 12}}, {"1234512", {12, 12}}, {"99999999999999999999999", {99, 109}},
    };
    for (const auto& [text, expected] : ages)
        EXPECT_EQ(TM::decodeLoHi(QString::fromUtf8(text)), expected) << text;

    EXPECT_EQ(TM::codeTypeFromNumber(0), CodeType::group);
    EXPECT_EQ(TM::codeTypeFromNumber(3), CodeType::meetType);
    EXPECT_EQ(TM::codeTypeFromNumber(4), CodeType::teamDivision);
    EXPECT_EQ(TM::codeTypeFromNumber(6), CodeType::wmSubgroup);
    EXPECT_EQ(TM::codeTypeFromNumber(7), std::nullopt);

    // A known code wins over the time: 5 is a disqualification with a time of 30 and with 0. With
    // an empty code the time decides, so 0 gives ns and 30.5 gives ok.
    const std::tuple<const char*, double, ResultStatus> statuses[] = {
        {"1", 30, ResultStatus::scratch}, {"2", 30, ResultStatus::ns},  {"3", 30, ResultStatus::dnf},
        {"4", 30, ResultStatus::scratch}, {"5", 30, ResultStatus::dq},  {"5", 0, ResultStatus::dq},
        {"", 0, ResultStatus::ns},        {"", 30.5, ResultStatus::ok}, {"9", 0, ResultStatus::ns},
    };
    for (const auto& [text, time, expected] : statuses)
        EXPECT_EQ(TM::statusFromNT(QString::fromUtf8(text), time), expected) << text << " " << time;

    EXPECT_EQ(TM::roundFromText(QStringLiteral(" p ")), Round::prelim);
    EXPECT_EQ(TM::roundFromText(QStringLiteral("S")), Round::semi);
    EXPECT_EQ(TM::roundFromText(QStringLiteral("F")), Round::final);
    EXPECT_EQ(TM::roundFromText(QStringLiteral("")), Round::final);
}

TEST(TMFieldReaders, Dates)
{
    const auto midnight = TM::dateValue(QStringLiteral("03/16/2023 00:00:00"));
    ASSERT_TRUE(midnight);
    EXPECT_EQ(midnight->date(), QDate(2023, 3, 16));
    // The midnight in the text is not kept; the date is placed at noon.
    EXPECT_EQ(midnight->time(), QTime(12, 0));
    EXPECT_FALSE(TM::dateValue(QStringLiteral("  <null>  ")));
    EXPECT_FALSE(TM::dateValue(QStringLiteral("")));
    EXPECT_FALSE(TM::dateValue(QStringLiteral("soon")));
    // Read by the lenient reader from the first piece.
    const auto iso = TM::dateValue(QStringLiteral("2024-02-05 10:00:00"));
    ASSERT_TRUE(iso);
    EXPECT_EQ(iso->date(), QDate(2024, 2, 5));
    // Two-digit years that the formats read fall in the hundred years ending
    // twenty years after the current one.
    EXPECT_EQ(TM::windowedYear(45, 2026), 2045);
    // With 2026 as the current year the window runs from 1947 to 2046, so 46 is the last value
    // read into this century and 47 the first one read into the past.
    EXPECT_EQ(TM::windowedYear(46, 2026), 2046);
    EXPECT_EQ(TM::windowedYear(47, 2026), 1947);
    EXPECT_EQ(TM::windowedYear(0, 2026), 2000);
    EXPECT_EQ(TM::windowedYear(99, 2026), 1999);
}

TEST(TMFieldReaders, DayStampsAndMeetKeys)
{
    const QDateTime noon(QDate(2001, 1, 1), QTime(12, 0), Qt::LocalTime);
    // Under America/New_York the day begins five hours after midnight UTC.
    EXPECT_DOUBLE_EQ(TM::dayStamp(noon), 5 * 3600.0);
    // The key joins the lower-cased name and the day stamp with one decimal. The stamp counts
    // seconds from the start of 2001 in UTC to the start of the local day, so the expected number
    // depends on the zone the process runs in.
    EXPECT_EQ(TM::meetKey(QStringLiteral("Spring OPEN"), noon), QStringLiteral("spring open|18000.0"));
    const QDateTime later(QDate(2001, 1, 1), QTime(23, 0), Qt::LocalTime);
    EXPECT_EQ(TM::meetKey(QStringLiteral("spring open"), later), TM::meetKey(QStringLiteral("Spring Open"), noon));
    // The day before begins 86400 seconds earlier: 18000 - 86400 = -68400.
    EXPECT_EQ(TM::meetKey(QStringLiteral("x"), QDateTime(QDate(2000, 12, 31), QTime(12, 0), Qt::LocalTime)),
              QStringLiteral("x|-68400.0"));
}

TEST(TMFieldReaders, NumberedColumnsAndIds)
{
    const QStringList columns{QStringLiteral("REACTION1"), QStringLiteral("reaction2"), QStringLiteral("SESSION1"),
                              QStringLiteral("SESSION2"), QStringLiteral("SESSION3"), QStringLiteral("A"),
                              QStringLiteral("B")};
    const MDBTable table(QStringLiteral("T"), columns,
                         {{QStringLiteral(" 0.65"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral(" 2 "), QStringLiteral("yes"), QStringLiteral("")}});
    const QStringList& row = table.rows[0];
    // Both bounds are included, and the list keeps one place per column number: the unreadable x
    // and the absent REACTION3 each give 0, so positions still match the numbers.
    EXPECT_EQ(TM::reactionTimes(row, table.index, 1, 3), (QList<double>{0.65, 0, 0}));
    // The result holds the numbers of the columns that are set, not their cell values: SESSION3
    // contains 2 but yields 3. The 0 in SESSION2 and the absent SESSION4 are left out.
    EXPECT_EQ(TM::sessionNumbers(row, table.index, 1, 4), (QList<qint64>{1, 3}));
    // Columns are found without regard to case and returned in the caller's spelling, so the
    // column A comes back as a. An unknown name such as C is skipped.
    EXPECT_EQ(TM::trueColumns(row, table.index, {QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("C")}),
              QStringList{QStringLiteral("a")});
    // Only an empty text and exactly 0 are dropped. The comparison does not trim, so a 0 with a
    // leading space stays.
    EXPECT_EQ(TM::meaningfulIDs({QStringLiteral("0"), QStringLiteral(""), QStringLiteral("12"), QStringLiteral(" 0")}),
              (QStringList{QStringLiteral("12"), QStringLiteral(" 0")}));
}

} // namespace
} // namespace qvl
