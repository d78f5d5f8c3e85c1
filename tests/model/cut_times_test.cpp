/*
 * Holds CutTimes, which keeps only the columns with something other than 0, to the behaviour of a
 * plain vector of doubles. Each change is applied to a list and the result goes through
 * expectReadsAs, which compares every way of reading it with the expected dense values. Further
 * tests cover equality, JSON in both directions, and the bounds of at and back. Length is part of
 * the value throughout, so trailing zeros count although they are not stored.
 */
#include "model/cut_times.h"

#include "model/json_coding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace qvl {
namespace cut_times_test {
namespace {

QByteArray jsonText(const QJsonValue& v)
{
    // QJsonDocument takes an array or an object at its top level, so the value is wrapped in an
    // array to let any kind be turned into text.
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

// Everything a reader can see of the list agrees with the plain list it
// stands for: length, every value (0 past the end), the walk, the values
// held, the dense copy, the JSON text and equality with the list built from
// the plain values.
void expectReadsAs(const CutTimes& times, const std::vector<double>& dense)
{
    // Stops this helper at a wrong length, since the later checks index by the dense size.
    ASSERT_EQ(times.size(), dense.size());
    EXPECT_EQ(times.empty(), dense.empty());
    // Three columns past the end are read as well, where operator[] must give 0 rather than fail.
    for (size_t i = 0; i < dense.size() + 3; ++i) {
        const double want = i < dense.size() ? dense[i] : 0.0;
        EXPECT_EQ(times[i], want) << "column " << i;
        // 0.0 and -0.0 compare equal, so only the sign bit shows whether a -0 was kept.
        EXPECT_EQ(std::signbit(times[i]), std::signbit(want)) << "column " << i;
    }
    EXPECT_EQ(std::vector<double>(times.begin(), times.end()), dense);
    EXPECT_EQ(times.values(), dense);
    size_t held = 0;
    // A -0 counts as held: {0, -3, -0.0} has three columns and two held times.
    for (size_t i = 0; i < dense.size(); ++i)
        held += dense[i] != 0 || std::signbit(dense[i]) ? 1 : 0;
    EXPECT_EQ(times.times().size(), held) << "only the columns with something other than 0 are kept";
    // Strictly rising columns rule out both disorder and a column stored twice. Starting at 1 also
    // keeps k - 1 from wrapping on an empty list.
    for (size_t k = 1; k < times.times().size(); ++k)
        EXPECT_LT(times.times()[k - 1].column, times.times()[k].column);
    EXPECT_EQ(jsonText(times.toJson()), jsonText(writeJson(dense)));
    EXPECT_EQ(times, CutTimes(dense));
}

TEST(CutTimes, ReadsAsThePlainListAfterEachChange)
{
    struct Case {
        const char* title;
        std::function<void(CutTimes&)> change;
        std::vector<double> dense;
    };
    const Case cases[] = {
        {"a new list is empty", [](CutTimes&) {}, {}},
        {"a time past the end pads with no time", [](CutTimes& t) { t.set(3, 62.5); }, {0, 0, 0, 62.5}},
        {"times set out of order land in their columns",
         [](CutTimes& t) {
             t.set(5, 1);
             t.set(2, 3);
             t.set(4, 2);
             t.set(0, 4);
         },
         {4, 0, 3, 0, 2, 1}},
        {"a time set again replaces the first", [](CutTimes& t) {
             t.set(1, 5);
             t.set(1, 6);
         }, {0, 6}},
        {"0 set explicitly clears the column and keeps the length",
         [](CutTimes& t) {
             t.set(3, 62.5);
             t.set(1, 30);
             t.set(3, 0);
         },
         {0, 30, 0, 0}},
        {"0 set past the end still lengthens the list", [](CutTimes& t) { t.set(2, 0); }, {0, 0, 0}},
        {"truncation drops the times past the new end",
         [](CutTimes& t) {
             t = CutTimes{1, 2, 3, 4};
             t.resize(2);
         },
         {1, 2}},
        {"growing again brings no time back",
         [](CutTimes& t) {
             t = CutTimes{1, 2, 3, 4};
             t.resize(2);
             t.resize(4);
         },
         {1, 2, 0, 0}},
        {"negative values and -0 are kept as written",
         [](CutTimes& t) {
             // Setting column 2 first makes the length 3, so the later write to column 1 fills a
             // gap and must land ahead of the held -0.
             t.set(2, -0.0);
             t.set(1, -3);
         },
         {0, -3, -0.0}},
        {"clear empties the list", [](CutTimes& t) {
             t = CutTimes{1, 0, 2};
             t.clear();
         }, {}},
        {"clearIf zeroes what it matches and keeps the length",
         [](CutTimes& t) {
             t = CutTimes{5, -1, 0, 7, 9};
             // Of 5, -1, 0, 7, 9 this matches 5 in column 0 and 7 in column 3. The -1 fails the
             // sign test and the 9 stands in column 4.
             t.clearIf([](const CutTimes::Time& time) { return time.column < 4 && time.seconds > 0; });
         },
         {0, -1, 0, 0, 9}},
        {"a far column alone", [](CutTimes& t) { t.set(3999, 30); }, [] {
             std::vector<double> d(4000, 0.0);
             d[3999] = 30;
             return d;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CutTimes times;
        c.change(times);
        expectReadsAs(times, c.dense);
    }
}

TEST(CutTimes, EqualityIsThePlainListsEquality)
{
    struct Case {
        std::vector<double> a;
        std::vector<double> b;
        bool equal;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{1, 0}, {1}, false}, // a trailing 0 is still a column
        {{0}, {}, false},
        {{0, 0, 5}, {0, 0, 5}, true},
        {{1, 2}, {1, 3}, false},
        {{0, 2}, {2, 0}, false},
        {{-0.0, 1}, {0, 1}, true}, // -0 is held by one side only but reads as 0
        {{0, -0.0}, {0, 0}, true},
        {{-1}, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b));
        // Plain vectors decide what equal means, so a mistaken row is caught before CutTimes is
        // judged by it.
        ASSERT_EQ(c.a == c.b, c.equal) << "the table itself";
        EXPECT_EQ(CutTimes(c.a) == CutTimes(c.b), c.equal);
        // Compared both ways round, because a -0 may be held on one side only and either operand
        // may be the one with more held times.
        EXPECT_EQ(CutTimes(c.b) == CutTimes(c.a), c.equal);
        EXPECT_EQ(CutTimes(c.a) != CutTimes(c.b), !c.equal);
    }
    // Built by different paths, the same list.
    CutTimes set;
    set.set(4, 2);
    set.set(1, 7);
    EXPECT_EQ(set, (CutTimes{0, 7, 0, 0, 2}));
    // Clearing column 4 leaves five columns, so the list equals {0, 7, 0, 0, 0} and differs from
    // {0, 7}.
    set.set(4, 0);
    EXPECT_EQ(set, (CutTimes{0, 7, 0, 0, 0}));
    EXPECT_NE(set, (CutTimes{0, 7}));
}

TEST(CutTimes, JsonReadsEveryNumberAndRefusesTheRest)
{
    const QJsonArray dense{0, 28.5, 0, 0, -4, 61.25, 0};
    const CutTimes read = CutTimes::fromJson(dense);
    EXPECT_EQ(read, (CutTimes{0, 28.5, 0, 0, -4, 61.25, 0}));
    // Only 28.5, -4 and 61.25 are held; the four zeros survive through the length alone.
    EXPECT_EQ(read.times().size(), 3u);
    EXPECT_EQ(jsonText(read.toJson()), jsonText(dense)) << "written back as it came, zeros included";
    EXPECT_EQ(jsonText(writeJson(std::vector<CutTimes>{read, {}, CutTimes{1}})),
              jsonText(writeJson(std::vector<std::vector<double>>{read.values(), {}, {1}})));

    EXPECT_THROW(CutTimes::fromJson(QJsonValue(3.5)), JsonReadError);
    // A number written as a string is refused instead of converted, and the null in the next check
    // is not taken for 0.
    EXPECT_THROW(CutTimes::fromJson(QJsonArray{1, QStringLiteral("2")}), JsonReadError);
    EXPECT_THROW(CutTimes::fromJson(QJsonArray{1, QJsonValue::Null}), JsonReadError);

    CutTimes notFinite;
    // The list itself accepts infinity; the error comes on writing, as JSON has no form for it.
    notFinite.set(1, std::numeric_limits<double>::infinity());
    EXPECT_THROW(notFinite.toJson(), JsonWriteError);
}

TEST(CutTimes, AtAndBackReadAsAPlainListDoes)
{
    const CutTimes times{0, 0, 12.5, 0};
    EXPECT_EQ(times.at(2), 12.5);
    EXPECT_EQ(times.at(3), 0.0);
    // back reads the last column, not the last held time, so it gives 0 and not 12.5.
    EXPECT_EQ(times.back(), 0.0);
    // Column 4 is one past the end: at throws there, while operator[] would read 0.
    EXPECT_THROW((void)times.at(4), std::out_of_range);
    EXPECT_EQ((CutTimes{1, 2}).back(), 2.0);
}

} // namespace
} // namespace cut_times_test
} // namespace qvl
