/*
 * Checks the batch converter, which turns pasted text into one row per non-blank line and writes
 * rows out again as tab-separated text. Words in a line override the stroke, distance and course
 * set on the page, and whatever the line leaves out comes from those defaults. The time found is
 * then converted by the chosen method, and the row records the result, the target distance and a
 * note. Rows from the parser feed the text, equality and hash checks as well.
 */
#include "analysis/tools/converter_batch.h"

#include "common/qstring_printer.h"
#include "model/preferences.h"

#include <gtest/gtest.h>

namespace qvl {
namespace converter_batch_test {

// What a parsed row should hold, leaving out its input text, its target course and its id, which
// are checked elsewhere.
struct Expected {
    Stroke stroke;
    qint64 distance;
    Course from;
    double time;
    std::optional<double> converted;
    // Differs from distance only for paired freestyle events that cross between yards and metres,
    // such as 500 yards to 400 metres.
    qint64 toDistance;
    const char* note;
};

// Returns void because the fatal assertion inside requires it. When that assertion fails, only
// this helper is left, and the calling test goes on.
void expectRow(const ConverterBatchRow& row, const Expected& e, Course to)
{
    // The key keeps the distance that was read from the line. The converted event's distance is in
    // toDistance.
    EXPECT_EQ(row.key, (EventKey{e.stroke, e.distance, false}));
    EXPECT_EQ(row.from, e.from);
    EXPECT_EQ(row.to, to);
    EXPECT_DOUBLE_EQ(row.time, e.time);
    ASSERT_EQ(row.converted.has_value(), e.converted.has_value());
    if (row.converted) {
        EXPECT_DOUBLE_EQ(*row.converted, *e.converted);
    }
    EXPECT_EQ(row.toDistance, e.toDistance);
    EXPECT_EQ(row.note, QString::fromUtf8(e.note));
}

// The page is set to 200 breaststroke in LCM, converted to SCM by the coach
// factors, unless a case says otherwise.
ConverterBatchDefaults page(Course to = Course::scm, ConverterMethod method = ConverterMethod::coachFactors)
{
    ConverterBatchDefaults d;
    d.stroke = Stroke::breast;
    d.distance = 200;
    d.from = Course::lcm;
    d.to = to;
    d.method = method;
    return d;
}

// Later words win: "50 100" reads as 100 and "1:00.00 59.00" as 59 s. Words that fit nothing leave
// the earlier value or the page's setting in place, as with 150, which is no listed distance, a
// zero time, "-50", a number too large for an integer, or the letter X in "52.34X".
TEST(ConverterBatch, Lines)
{
    const Preferences prefs;
    const auto coach = page();
    const auto database = page(Course::scm, ConverterMethod::database);
    const auto toYards = page(Course::scy);
    // Expected times follow the factors. 52.34 s in yards is 52.34 × 1.11 = 58.0974, rounded to
    // 58.1, and 245 s for 400 long course metres is 245 ÷ 1.02 ÷ 0.875 = 274.51 for 500 yards.
    // Between the two metre courses a 400 stays a 400, so 245 ÷ 1.02 = 240.2 carries no note.
    const struct {
        // A time needs a decimal mark or a colon, so a bare "59" is neither a time nor a listed
        // distance. A comma may serve as the decimal mark, as in "1:05,32" for 65.32 s. A course
        // letter may be glued to the time, as in "52.34S".
        const char* line;
        // The method changes what can be converted: 25 free has no coach factor, while the
        // database method gives 12 × 1.11 = 13.32.
        ConverterBatchDefaults defaults;
        // Without a time the row is still produced, with time 0, no converted value and a note, so
        // no pasted line disappears. Times are kept to hundredths: "52.344" is read as 52.34.
        Expected row;
    } cases[] = {
        {"100 Free 52.34 Y", coach, {Stroke::free, 100, Course::scy, 52.34, 58.1, 100, ""}},
        {"200 IM, 2:05.11 L", coach, {Stroke::im, 200, Course::lcm, 125.11, 122.66, 200, ""}},
        {"1:05,32", coach, {Stroke::breast, 200, Course::lcm, 65.32, 64.04, 200, ""}},
        // A comma between two numbers glued together is no decimal mark.
        {"100,59,32", coach, {Stroke::breast, 100, Course::lcm, 0, std::nullopt, 100, "No time found"}},
        {"100, 59,32", coach, {Stroke::breast, 100, Course::lcm, 59.32, 58.16, 100, ""}},
        {"52.34S", coach, {Stroke::breast, 200, Course::scm, 52.34, 52.34, 200, "Same course"}},
        {"52.34X", coach, {Stroke::breast, 200, Course::lcm, 52.34, 51.31, 200, ""}},
        {"52.344 s", database, {Stroke::breast, 200, Course::scm, 52.34, 52.34, 200, "Same course"}},
        {"59", coach, {Stroke::breast, 200, Course::lcm, 0, std::nullopt, 200, "No time found"}},
        {"100 free NT", coach, {Stroke::free, 100, Course::lcm, 0, std::nullopt, 100, "No time found"}},
        {"150 free 1:00.00", coach, {Stroke::free, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"50 100 1:00.00", coach, {Stroke::breast, 100, Course::lcm, 60, 58.82, 100, ""}},
        {"1:00.00 59.00", coach, {Stroke::breast, 200, Course::lcm, 59, 57.84, 200, ""}},
        {"1:00.00 0.00 0:00", coach, {Stroke::breast, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"+100 -50 1:00.00", coach, {Stroke::breast, 100, Course::lcm, 60, 58.82, 100, ""}},
        {"99999999999999999999 1:00.00", coach, {Stroke::breast, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"backstroke 1:00.00", coach, {Stroke::back, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"Back 1:00.00", coach, {Stroke::back, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"bk 1:00.00", coach, {Stroke::back, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"butterfly 1:00.00", coach, {Stroke::fly, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"FLY 1:00.00", coach, {Stroke::fly, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"Medley 1:00.00", coach, {Stroke::im, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"free IM 1:00.00", coach, {Stroke::im, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"fr 1:00.00", coach, {Stroke::free, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"ba 1:00.00", coach, {Stroke::breast, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"YARDS 1:00.00", coach, {Stroke::breast, 200, Course::scy, 60, 66.6, 200, ""}},
        {"yd 1:00.00 lcm", coach, {Stroke::breast, 200, Course::lcm, 60, 58.82, 200, ""}},
        {"scm 1:00.00", coach, {Stroke::breast, 200, Course::scm, 60, 60, 200, "Same course"}},
        {"1:00.00 y m", coach, {Stroke::breast, 200, Course::scy, 60, 66.6, 200, ""}},
        {"25 free 12.00 Y", coach, {Stroke::free, 25, Course::scy, 12, std::nullopt, 25, "Conversion not available"}},
        {"50 IM 30.00 Y", coach, {Stroke::im, 50, Course::scy, 30, std::nullopt, 50, "Conversion not available"}},
        {"500 free 4:40.00 Y", coach, {Stroke::free, 500, Course::scy, 280, 245, 400, "400M/500Y conversion applied."}},
        {"1000 free 9:00.00 yd", coach,
         {Stroke::free, 1000, Course::scy, 540, 472.5, 800, "800M/1000Y conversion applied."}},
        {"1650 free 15:00.00 scy", coach,
         {Stroke::free, 1650, Course::scy, 900, 897.3, 1500, "1500M/1650Y conversion applied."}},
        {"400 free 4:05.00", toYards, {Stroke::free, 400, Course::lcm, 245, 274.51, 500, "400M/500Y conversion applied."}},
        {"1500 free 15:00.00 S", toYards,
         {Stroke::free, 1500, Course::scm, 900, 902.71, 1650, "1500M/1650Y conversion applied."}},
        {"400 free 4:05.00", coach, {Stroke::free, 400, Course::lcm, 245, 240.2, 400, ""}},
        {"500 back 4:40.00 Y", coach, {Stroke::back, 500, Course::scy, 280, std::nullopt, 500, "Conversion not available"}},
        // The database's conversion set writes no note but pairs the distance.
        {"500 free 4:40.00 Y", database, {Stroke::free, 500, Course::scy, 280, 245, 400, ""}},
        {"25 free 12.00 Y", database, {Stroke::free, 25, Course::scy, 12, 13.32, 25, ""}},
        {"100 free 1:00.00", database, {Stroke::free, 100, Course::lcm, 60, 58.82, 100, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto rows = parseConverterBatch(QString::fromUtf8(c.line), c.defaults, prefs);
        // Fatal, because the lines below index the first row.
        ASSERT_EQ(rows.size(), 1u);
        // The input is kept exactly as typed, commas and letter case included, even where parts of
        // it were ignored.
        EXPECT_EQ(rows[0].input, QString::fromUtf8(c.line));
        expectRow(rows[0], c.row, c.defaults.to);
    }
}

TEST(ConverterBatch, SplitsAtEveryLineBreakAndSkipsBlankLines)
{
    const Preferences prefs;
    EXPECT_TRUE(parseConverterBatch(QString(), page(), prefs).empty());
    // U+2028 is a line separator, so this text is several lines, all of them blank.
    EXPECT_TRUE(parseConverterBatch(QStringLiteral(" \n\t\r\n  \u2028"), page(), prefs).empty());

    const QString text = QStringLiteral("  52.00 \r\n53.00\v54.00\f55.00\u008556.00\u202857.00\u2029\t58.00\t\n\n"
                                        "100\tfree\t59.00\tY\n");
    const auto rows = parseConverterBatch(text, page(), prefs);
    ASSERT_EQ(rows.size(), 8u);
    // The seconds rise by one per line, so a lost, doubled or swapped line shows up as a wrong
    // time.
    for (int i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(rows[size_t(i)].time, 52 + i);
    // Spaces and tabs around a line are trimmed from the stored input.
    EXPECT_EQ(rows[0].input, QStringLiteral("52.00"));
    EXPECT_EQ(rows[6].input, QStringLiteral("58.00"));
    // A line pasted from a spreadsheet keeps its inner tabs and still parses.
    EXPECT_EQ(rows[7].input, QStringLiteral("100\tfree\t59.00\tY"));
    expectRow(rows[7], {Stroke::free, 100, Course::scy, 59, 65.49, 100, ""}, Course::scm);
    // Rows get ids of their own, so they can be told apart even when their content is alike.
    EXPECT_NE(rows[0].id, rows[1].id);
}

TEST(ConverterBatch, Text)
{
    const Preferences prefs;
    // The method is left at its default. The distance note expected below comes with the coach
    // factors, as the database method writes none.
    ConverterBatchDefaults d;
    d.stroke = Stroke::free;
    d.distance = 100;
    d.from = Course::scy;
    d.to = Course::lcm;
    // The lines cover a full entry, a missing time, inner tabs, a paired distance, a leading
    // equals sign, a minus sign before the time and a decimal comma.
    const QString pasted = QStringLiteral("100 Free 52.34 Y\nNT\n200\tback\t2:00.00\n500 free 4:40.00\n"
                                          "=SUM(A1) 1:00.00\n-1:00.00\n1:02,34");
    const auto rows = parseConverterBatch(pasted, d, prefs);
    // Tabs inside an input become spaces, since a tab would start a new column. An input that
    // begins with an equals sign gets an apostrophe in front, which spreadsheets take as the mark
    // of plain text. A row without a time shows NT and an empty Converted field, so the columns
    // still line up. For 500 free, 280 × 0.875 × 1.02 = 249.9 is written as 4:09.90.
    EXPECT_EQ(converterBatchText(rows),
              QStringLiteral("Input\tEvent\tFrom\tTime\tTo\tConverted\tNote\n"
                             "100 Free 52.34 Y\t100 Free\tSCY\t52.34\tLCM\t59.26\t\n"
                             "NT\t100 Free\tSCY\tNT\tLCM\t\tNo time found\n"
                             "200 back 2:00.00\t200 Back\tSCY\t2:00.00\tLCM\t2:15.86\t\n"
                             "500 free 4:40.00\t500 Free\tSCY\t4:40.00\tLCM\t4:09.90\t400M/500Y conversion applied.\n"
                             "'=SUM(A1) 1:00.00\t100 Free\tSCY\t1:00.00\tLCM\t1:07.93\t\n"
                             "-1:00.00\t100 Free\tSCY\tNT\tLCM\t\tNo time found\n"
                             "1:02,34\t100 Free\tSCY\t1:02.34\tLCM\t1:10.58\t\n"));
    // No rows still gives the heading line.
    EXPECT_EQ(converterBatchText({}), QStringLiteral("Input\tEvent\tFrom\tTime\tTo\tConverted\tNote\n"));

    // Rows made elsewhere with breaks in the input keep seven columns too.
    ConverterBatchRow row = rows[0];
    // The carriage return and U+2028 would otherwise split the row in two. Each break becomes one
    // space.
    row.input = QStringLiteral("a\tb\rc\u2028d");
    EXPECT_TRUE(converterBatchText({row}).endsWith(QStringLiteral("\na b c d\t100 Free\tSCY\t52.34\tLCM\t59.26\t\n")));
}

TEST(ConverterBatch, RowEqualityAndHash)
{
    const auto rows = parseConverterBatch(QStringLiteral("100 free 1:00.00"), page(), Preferences{});
    ConverterBatchRow a = rows.at(0);
    // A copy carries the same id, so the rows start out equal whether or not the id is compared.
    ConverterBatchRow b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // 0.0 and -0.0 compare equal but differ in their bits. Equal values must hash alike, so the
    // hash cannot be taken from the raw bytes of the time.
    a.time = 0.0;
    b.time = -0.0;
    EXPECT_EQ(qHash(a), qHash(b));
    // The row had a converted time of 58.82, so clearing it must make the rows differ.
    b.converted.reset();
    EXPECT_NE(a, b);
    // The distances a line may name. The list is wider than the coach factors: 25 is read as a
    // distance even though that method cannot convert it.
    EXPECT_EQ(converterBatchDistances(), (std::vector<qint64>{25, 50, 100, 200, 400, 500, 800, 1000, 1500, 1650}));
}

} // namespace converter_batch_test
} // namespace qvl
