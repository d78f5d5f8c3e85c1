/*
 * Pins down how record rows and record sets read from and write to JSON, and how a row derives its
 * dive board and event name. Two literal builders supply a good row and a good set that holds that
 * row; the contract test runs them through shared checks, and the failure test spoils one key at a
 * time. The last test sends a stored fixture through reading, writing and reading again.
 */
#include "model/record_set.h"

#include "common/test_support.h"
#include "model/record_checks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qvl {
namespace record_set_test {
namespace {

// The row key date is missing here because it is optional; the contract test passes it in a list
// of its own. A key that becomes optional has to move from this list to that one.
const QStringList rowRequired{"id", "gender", "stroke", "distance", "lowAge", "highAge", "isRelay", "time",
                              "holder", "lsc", "team", "legType", "relayNames", "meetName", "isTie"};
const QStringList setRequired{"id", "name", "course", "year", "description", "flag", "rows", "createdAt"};

QJsonObject rowJson()
{
    // Apart from id and date, these values differ from the defaults expected of a new row further
    // down, for example distance 200 against 50 and highAge 18 against 109. A field that the
    // reader skipped would therefore show up in the written JSON.
    return QJsonObject{
        {"id", "0B6E4C1A-2D3F-4A5B-9C6D-7E8F90A1B2C3"},
        {"gender", "X"},
        {"stroke", "E"},
        {"distance", 200},
        {"lowAge", 15},
        {"highAge", 18},
        {"isRelay", true},
        {"time", 101.42},
        {"holder", "Tidewater Aquatics"},
        {"date", "2019-07-27T16:00:00Z"},
        {"lsc", "VA"},
        {"team", "TIDE"},
        {"legType", "L"},
        {"relayNames", "Park, Cole, Dunn, Ruiz"},
        {"meetName", "Summer Champs"},
        {"isTie", true},
    };
}

QJsonObject setJson()
{
    return QJsonObject{
        {"id", "1C7F5D2B-3E40-4B6C-8D7E-8F90A1B2C3D4"},
        {"name", "Team Records"},
        {"course", "L"},
        {"year", "2024"},
        {"description", "All-time"},
        {"flag", "TR"},
        {"rows", QJsonArray{rowJson()}},
        {"createdAt", "2024-01-02T03:04:05Z"},
    };
}

TEST(RecordSet, JsonContractOfBothRecords)
{
    test::expectRecordContract<RecordRow>(rowJson(), rowRequired, {"date"});
    test::expectRecordContract<RecordSet>(setJson(), setRequired, {});

    // The literals hold the defaults of a new record. Its id, and the createdAt of a set, have no
    // fixed value to compare with, so they are named separately. A new row has no date, and the
    // literal therefore has no such key.
    test::expectNewRecord<RecordRow>(
        QJsonObject{{"gender", "F"}, {"stroke", "A"}, {"distance", 50}, {"lowAge", 0}, {"highAge", 109},
                    {"isRelay", false}, {"time", 0}, {"holder", ""}, {"lsc", ""}, {"team", ""}, {"legType", ""},
                    {"relayNames", ""}, {"meetName", ""}, {"isTie", false}},
        {"id"}, rowRequired);
    test::expectNewRecord<RecordSet>(
        QJsonObject{{"name", ""}, {"course", "Y"}, {"year", ""}, {"description", ""}, {"flag", "*"},
                    {"rows", QJsonArray{}}},
        {"id", "createdAt"}, setRequired);
}

TEST(RecordSet, OneBadRowOrAnUnknownCourseFailsTheWholeSet)
{
    // Each bad row differs from the good one in a single key, so a failed read can be put down to
    // that key.
    QJsonObject badDate = rowJson();
    badDate.insert("date", "7/27/2019");
    QJsonObject badLeg = rowJson();
    badLeg.insert("legType", "X");
    QJsonObject noHolder = rowJson();
    noHolder.remove("holder");
    struct Case {
        const char* what;
        const char* key;
        QJsonValue value;
    };
    // Three of the four row cases put a good row first, so a reader that checked just the first
    // element, or dropped bad rows and kept the rest, would not pass. The course in lower case
    // shows that codes are matched with regard to case.
    const Case cases[] = {
        {"an unknown course", "course", "M"},
        {"a course in lower case", "course", "l"},
        {"a row date that is not ISO 8601", "rows", QJsonArray{rowJson(), badDate}},
        {"a row with an unknown leg type", "rows", QJsonArray{badLeg}},
        {"a row without its holder", "rows", QJsonArray{rowJson(), noHolder}},
        {"a row that is not an object", "rows", QJsonArray{rowJson(), "row"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new good set, and insert overwrites the value already under the
        // key, so no case inherits the fault of the one before.
        QJsonObject o = setJson();
        o.insert(c.key, c.value);
        EXPECT_THROW(RecordSet::fromJson(o), JsonReadError);
    }
}

TEST(RecordRow, DiveBoardAndEventName)
{
    struct Case {
        Stroke stroke;
        qint64 distance;
        bool isRelay;
        std::optional<qint64> board;
        const char* name;
    };
    // For diving, the distance is either the board itself or a code for it: 7 and 9997 both give
    // board 7, which is shown as 7.5 m, and 10 and 9910 both give the 10 m platform. Distances 2
    // and 0 match no board, so the name is plain Diving. For other strokes 7 is an ordinary
    // distance, and isRelay decides whether im reads as Medley Relay or Individual Medley.
    const Case cases[] = {
        {Stroke::diving, 9997, false, 7, "7.5 m Diving"},
        {Stroke::diving, 7, false, 7, "7.5 m Diving"},
        {Stroke::diving, 9910, false, 10, "10 m platform Diving"},
        {Stroke::diving, 10, false, 10, "10 m platform Diving"},
        {Stroke::diving, 9995, false, 5, "5 m platform Diving"},
        {Stroke::diving, 3, false, 3, "3 m Diving"},
        {Stroke::diving, 9993, false, 3, "3 m Diving"},
        {Stroke::diving, 9991, false, 1, "1 m Diving"},
        {Stroke::diving, 1, false, 1, "1 m Diving"},
        {Stroke::diving, 2, false, std::nullopt, "Diving"},
        {Stroke::diving, 0, false, std::nullopt, "Diving"},
        {Stroke::free, 7, false, std::nullopt, "7 Freestyle"},
        {Stroke::free, 100, false, std::nullopt, "100 Freestyle"},
        {Stroke::im, 200, true, std::nullopt, "200 Medley Relay"},
        {Stroke::free, 400, true, std::nullopt, "400 Freestyle Relay"},
        {Stroke::im, 400, false, std::nullopt, "400 Individual Medley"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordRow row;
        row.stroke = c.stroke;
        row.distance = c.distance;
        row.isRelay = c.isRelay;
        EXPECT_EQ(row.diveBoard(), c.board);
        EXPECT_EQ(row.eventName(), QString::fromUtf8(c.name));
    }
}

TEST(RecordSet, FixtureSurvivesReadWriteRead)
{
    const QJsonDocument doc = QJsonDocument::fromJson(test::readFixture("model/record_sets.json"));
    ASSERT_TRUE(doc.isArray());
    const auto sets = readJson<std::vector<RecordSet>>(doc.array());
    // The size checks are assertions because the lines after them index into the vectors; a short
    // list ends the test instead of reading past the end.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].course, Course::scy);
    ASSERT_EQ(sets[0].rows.size(), 3u);
    EXPECT_FALSE(sets[0].rows[1].date.has_value());
    EXPECT_EQ(sets[0].rows[2].eventName(), "3 m Diving");
    EXPECT_TRUE(sets[1].rows.empty());
    const QJsonValue written = writeJson(sets);
    // Comparing with the source text catches a key that was added, lost or changed in writing; the
    // reread after it checks that the records themselves compare equal.
    EXPECT_EQ(test::jsonText(written), test::jsonText(doc.array()));
    EXPECT_EQ(readJson<std::vector<RecordSet>>(written), sets);
}

} // namespace
} // namespace record_set_test
} // namespace qvl
