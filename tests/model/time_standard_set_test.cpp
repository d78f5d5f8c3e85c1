/*
 * Builds JSON records by hand, reads them into designators, rows and whole standard sets, and
 * checks what is accepted, refused and written back. Three helpers supply a complete designator,
 * row and set; a test then replaces or removes one member, so a failed read can be traced to that
 * change. The row tests also call the setters directly, where the outer list is indexed by course
 * and the inner one by column. The last two tests read stored sets from a fixture and sort rows by
 * event.
 */
#include "model/time_standard_set.h"

#include "common/test_support.h"
#include "model/record_checks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <tuple>

namespace qvl {
namespace time_standard_set_test {
namespace {

using Table = std::vector<CutTimes>;

// These lists also name the generated members, id and createdAt, which the new-record checks pass
// separately because their values can't be written down in advance.
const QStringList rowRequired{"id", "gender", "stroke", "distance", "lowAge", "highAge", "isRelay", "faster", "slower"};
const QStringList setRequired{"id", "name", "year", "description", "designators", "rows", "notes", "createdAt"};

// The id is new on each call, so two calls with the same code give unequal objects. Keep the
// returned object if a test has to compare against it.
QJsonObject designatorJson(const char* code)
{
    return QJsonObject{{"id", uuidText(QUuid::createUuid())}, {"code", code}, {"description", "Cut " + QString::fromUtf8(code)}};
}

// A row that reads without error, with a fixed id so that two calls give equal objects. The course
// lists differ in length on purpose: two cuts, none and one in faster.
QJsonObject rowJson()
{
    return QJsonObject{
        {"id", "0B6E4C1A-2D3F-4A5B-9C6D-7E8F90A1B2C3"},
        {"gender", "M"},
        {"stroke", "D"},
        {"distance", 100},
        {"lowAge", 11},
        {"highAge", 12},
        {"isRelay", false},
        {"faster", QJsonArray{QJsonArray{61.09, 64.19}, QJsonArray{}, QJsonArray{70.5}}},
        {"slower", QJsonArray{QJsonArray{0, 64.19}, QJsonArray{}, QJsonArray{}}},
    };
}

QJsonObject setJson()
{
    return QJsonObject{
        {"id", "1C7F5D2B-3E40-4B6C-8D7E-8F90A1B2C3D4"},
        {"name", "Age Group Motivational"},
        {"year", "2024"},
        {"description", "Winter season cuts"},
        {"designators", QJsonArray{designatorJson("AA"), designatorJson("A")}},
        {"rows", QJsonArray{rowJson()}},
        {"notes", "Times in seconds"},
        {"createdAt", "2024-01-02T03:04:05Z"},
    };
}

TEST(TimeStandardSet, JsonContractOfTheThreeRecords)
{
    test::expectRecordContract<Designator>(designatorJson("B"), {"id", "code", "description"}, {});
    test::expectRecordContract<StandardRow>(rowJson(), rowRequired, {});
    test::expectRecordContract<TimeStandardSet>(setJson(), setRequired, {});

    // A new row already holds one empty list per course, whereas a new set starts with no
    // designators and no rows at all.
    const QJsonArray threeEmpty{QJsonArray{}, QJsonArray{}, QJsonArray{}};
    test::expectNewRecord<StandardRow>(
        QJsonObject{{"gender", "F"}, {"stroke", "A"}, {"distance", 50}, {"lowAge", 0}, {"highAge", 109},
                    {"isRelay", false}, {"faster", threeEmpty}, {"slower", threeEmpty}},
        {"id"}, rowRequired);
    test::expectNewRecord<TimeStandardSet>(
        QJsonObject{{"name", ""}, {"year", ""}, {"description", ""}, {"designators", QJsonArray{}},
                    {"rows", QJsonArray{}}, {"notes", ""}},
        {"id", "createdAt"}, setRequired);
}

TEST(TimeStandardSet, OneBadColumnOrRowFailsTheWholeSet)
{
    // The first cut is a good number and only the second is a text, so a reader that looked at the
    // first element alone would let this one through.
    QJsonObject textCut = rowJson();
    textCut.insert("faster", QJsonArray{QJsonArray{61.09, "64.19"}, QJsonArray{}, QJsonArray{}});
    QJsonObject nullCut = rowJson();
    nullCut.insert("slower", QJsonArray{QJsonArray{QJsonValue::Null}, QJsonArray{}, QJsonArray{}});
    QJsonObject flatCuts = rowJson();
    flatCuts.insert("faster", QJsonArray{61.09, 64.19});
    QJsonObject unknownStroke = rowJson();
    unknownStroke.insert("stroke", "G");
    QJsonObject noCode = designatorJson("AA");
    noCode.remove("code");

    struct Case {
        const char* what;
        const char* key;
        QJsonValue value;
    };
    // The text cut and the missing code each come after a good element. The throw therefore shows
    // that a bad element is not skipped while its good neighbours are kept.
    const Case cases[] = {
        {"a cut that is a text", "rows", QJsonArray{rowJson(), textCut}},
        {"a slower bound that is null", "rows", QJsonArray{nullCut}},
        {"cuts that are not lists per course", "rows", QJsonArray{flatCuts}},
        {"a row with an unknown stroke", "rows", QJsonArray{unknownStroke}},
        {"a column without its code", "designators", QJsonArray{designatorJson("A"), noCode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject o = setJson();
        o.insert(c.key, c.value);
        EXPECT_THROW(TimeStandardSet::fromJson(o), JsonReadError);
    }
}

TEST(TimeStandardSet, CourseListsAreTakenAsTheyStand)
{
    // One, zero and four course lists: fewer and more than the three a new row has. Reading
    // neither pads nor cuts them, and the comparison of the written text shows that writing
    // doesn't either.
    for (const QJsonArray& faster : {QJsonArray{QJsonArray{61.09}}, QJsonArray{},
                                     QJsonArray{QJsonArray{}, QJsonArray{}, QJsonArray{}, QJsonArray{1.0}}}) {
        SCOPED_TRACE(test::jsonText(faster));
        QJsonObject o = rowJson();
        o.insert("faster", faster);
        const StandardRow row = StandardRow::fromJson(o);
        EXPECT_EQ(row.faster.size(), size_t(faster.size()));
        EXPECT_EQ(test::jsonText(row.toJson()), test::jsonText(o));
    }
}

TEST(StandardRow, SetFasterPadsTheCourseListUpToTheColumn)
{
    StandardRow row;
    const Table slowerBefore = row.slower;
    // Course scm is the second list. Column 3 of an empty list needs four entries, so columns 0 to
    // 2 are filled with 0 and 62.5 goes last.
    row.setFaster(62.5, Course::scm, 3);
    EXPECT_EQ(row.faster, (Table{{}, {0, 0, 0, 62.5}, {}}));
    EXPECT_EQ(row.slower, slowerBefore);

    // Column 1 already exists as padding, so only its 0 is replaced. The list keeps its length and
    // the 62.5 behind it.
    row.setFaster(59.0, Course::scm, 1);
    EXPECT_EQ(row.faster, (Table{{}, {0, 59.0, 0, 62.5}, {}}));

    row.setSlower(70.25, Course::lcm, 0);
    EXPECT_EQ(row.slower, (Table{{}, {}, {70.25}}));
    EXPECT_EQ(row.faster, (Table{{}, {0, 59.0, 0, 62.5}, {}}));

    row.setFaster(30.0, Course::scy, 0);
    EXPECT_EQ(row.faster, (Table{{30.0}, {0, 59.0, 0, 62.5}, {}}));
}

TEST(StandardRow, SettersOnRowsWithMissingCourseListsOrANegativeColumn)
{
    // Rows read from a document may hold fewer than three course lists; the
    // missing ones are added empty instead of writing past the end.
    StandardRow row = StandardRow::fromJson([] {
        QJsonObject o = rowJson();
        o.insert("faster", QJsonArray{QJsonArray{61.09}});
        o.insert("slower", QJsonArray{});
        return o;
    }());
    // Only the scy list exists here. Reaching lcm, the third, adds an empty scm list and then the
    // lcm list, where column 0 is padded with 0 before 70.5.
    row.setFaster(70.5, Course::lcm, 1);
    EXPECT_EQ(row.faster, (Table{{61.09}, {}, {0, 70.5}}));
    // The outer list grows just as far as the course needs: from no lists to two for scm, with no
    // empty lcm list added behind.
    row.setSlower(66.0, Course::scm, 0);
    EXPECT_EQ(row.slower, (Table{{}, {66.0}}));

    // A negative column must change nothing, the number of course lists included. slower holds two
    // lists at this point, so a setter that added the lcm list before checking the column would
    // fail the comparison.
    const StandardRow before = row;
    row.setFaster(1.0, Course::scy, -1);
    row.setSlower(1.0, Course::lcm, -3);
    EXPECT_EQ(row, before);
}

TEST(TimeStandardSet, FixtureSurvivesReadWriteRead)
{
    const QJsonDocument doc = QJsonDocument::fromJson(test::readFixture("model/standards.json"));
    ASSERT_TRUE(doc.isArray());
    const auto sets = readJson<std::vector<TimeStandardSet>>(doc.array());
    // The size checks are assertions that end the test, since the lines after them index into
    // these lists.
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].designators.size(), 3u);
    ASSERT_EQ(sets[0].rows.size(), 2u);
    // The second row's list for long course is shorter than the columns.
    EXPECT_EQ(sets[0].rows[1].faster.at(2), CutTimes{78.99});
    const QJsonValue written = writeJson(sets);
    EXPECT_EQ(test::jsonText(written), test::jsonText(doc.array()));
    EXPECT_EQ(readJson<std::vector<TimeStandardSet>>(written), sets);
}

TEST(TimeStandardSet, RowsSortByEventStably)
{
    auto row = [](Stroke stroke, qint64 distance, bool relay, qint64 lowAge) {
        StandardRow r;
        r.stroke = stroke;
        r.distance = distance;
        r.isRelay = relay;
        r.lowAge = lowAge;
        return r;
    };
    StandardRows rows{row(Stroke::free, 200, true, 0),   row(Stroke::back, 100, false, 0),
                      row(Stroke::free, 100, false, 13), row(Stroke::free, 50, false, 0),
                      row(Stroke::free, 100, false, 9),  row(Stroke::im, 100, false, 0)};
    // The two 100 free rows are given with low ages 13 and 9 and must stay that way round. Age is
    // no part of the sort key, and rows of the same event keep their given order.
    sortStandardRowsByEvent(rows);
    std::vector<std::tuple<Stroke, qint64, bool, qint64>> order;
    for (const StandardRow& r : rows)
        order.emplace_back(r.stroke, r.distance, r.isRelay, r.lowAge);
    // 50 and 100 free (the two age bands in their given order), back, medley, then the relay.
    const std::vector<std::tuple<Stroke, qint64, bool, qint64>> expected{
        {Stroke::free, 50, false, 0}, {Stroke::free, 100, false, 13}, {Stroke::free, 100, false, 9},
        {Stroke::back, 100, false, 0}, {Stroke::im, 100, false, 0},   {Stroke::free, 200, true, 0}};
    EXPECT_EQ(order, expected);
}

} // namespace
} // namespace time_standard_set_test
} // namespace qvl
