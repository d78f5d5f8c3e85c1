/*
 * Checks the JSON form of a stopwatch swim and of the splits inside it. Two builders supply valid
 * objects, and the failure tests change one value at a time, so an error can be put down to that
 * value. The key lists say which members must be there and which may be missing, and they feed the
 * shared contract helpers. At the end a fixture of past swims is read, written and read again.
 */
#include "model/stopwatch_swim.h"

#include "common/test_support.h"
#include "model/record_checks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Each call makes a new id, so two splits built from the same numbers are still not equal.
QJsonObject splitJson(qint64 number, double splitTime, double cumulative)
{
    return QJsonObject{
        {"id", uuidText(QUuid::createUuid())},
        {"splitNumber", number},
        {"splitTime", splitTime},
        {"cumulativeTime", cumulative},
    };
}

// Holds each required and optional key once. The splits keep four decimals, 29.8314 + 31.4392 =
// 61.2706, while finalTime holds the rounded 61.27.
QJsonObject fullSwim()
{
    return QJsonObject{
        {"id", "0B6E4C1A-2D3F-4A5B-9C6D-7E8F90A1B2C3"},
        {"date", "2024-03-09T17:05:42Z"},
        {"raceNumber", 3},
        {"finalTime", 61.27},
        {"splits", QJsonArray{splitJson(1, 29.8314, 29.8314), splitJson(2, 31.4392, 61.2706)}},
        {"label", "Lane 4"},
        {"athleteID", "3E917F4D-5062-4D8E-AF90-A1B2C3D4E5F6"},
        {"stroke", "C"},
        {"distance", 100},
        {"course", "L"},
        {"savedResultID", "4FA28051-6173-4E9F-80A1-B2C3D4E5F607"},
    };
}

// Together the two lists name exactly the keys of fullSwim; a new member belongs in one of them
// and in fullSwim.
const QStringList swimRequired{"id", "date", "raceNumber", "finalTime", "splits", "label"};
const QStringList swimOptional{"athleteID", "stroke", "distance", "course", "savedResultID"};

TEST(StopwatchSwim, JsonContractOfBothRecords)
{
    const QStringList splitRequired{"id", "splitNumber", "splitTime", "cumulativeTime"};
    test::expectRecordContract<StopwatchSplit>(splitJson(1, 30.1234, 30.1234), splitRequired, {});
    // The id is named apart from the expected values, because a new record has no fixed id to
    // compare with.
    test::expectNewRecord<StopwatchSplit>(
        QJsonObject{{"splitNumber", 0}, {"splitTime", 0}, {"cumulativeTime", 0}}, {"id"}, splitRequired);

    test::expectRecordContract<StopwatchSwim>(fullSwim(), swimRequired, swimOptional);
    // A freshly saved swim: empty label, empty splits, the five optional
    // fields absent.
    test::expectNewRecord<StopwatchSwim>(
        QJsonObject{{"raceNumber", 0}, {"finalTime", 0}, {"splits", QJsonArray{}}, {"label", ""}},
        {"id", "date"}, swimRequired);
}

TEST(StopwatchSwim, ValuesThatFailTheSwim)
{
    struct Case {
        const char* what;
        const char* key;
        QJsonValue value;
    };
    // Built complete and then stripped of one key, so the missing cumulativeTime is the sole cause
    // of the error.
    QJsonObject noCumulative = splitJson(2, 31.0, 61.0);
    noCumulative.remove("cumulativeTime");
    const Case cases[] = {
        {"an unknown stroke", "stroke", "G"},
        {"a stroke in lower case", "stroke", "a"},
        {"an unknown course", "course", "M"},
        {"a fractional distance", "distance", 100.5},
        {"a fractional race number", "raceNumber", 3.5},
        {"a date that is not ISO 8601", "date", "3/9/2024"},
        {"a split without its cumulative time", "splits", QJsonArray{splitJson(1, 30.0, 30.0), noCumulative}},
        {"a split that is not an object", "splits", QJsonArray{splitJson(1, 30.0, 30.0), 31.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject o = fullSwim();
        // insert replaces the value of an existing key, so the object differs from a good swim in
        // this one place.
        o.insert(c.key, c.value);
        EXPECT_THROW(StopwatchSwim::fromJson(o), JsonReadError);
    }
}

TEST(StopwatchSwim, EqualityTakesTheSplitsInOrder)
{
    const StopwatchSwim a = StopwatchSwim::fromJson(fullSwim());
    // Copied and not built again, since a second fullSwim would carry other split ids and be
    // unequal from the start.
    StopwatchSwim b = a;
    EXPECT_EQ(a, b);
    // Both swims still hold the same two splits; the order alone makes them differ.
    std::swap(b.splits[0], b.splits[1]);
    EXPECT_NE(a, b);
}

TEST(StopwatchSwim, FixtureSurvivesReadWriteRead)
{
    const QJsonDocument doc = QJsonDocument::fromJson(test::readFixture("model/past_swims.json"));
    ASSERT_TRUE(doc.isArray());
    const auto swims = readJson<std::vector<StopwatchSwim>>(doc.array());
    // ASSERT leaves the test on a wrong count, before the indexing below could reach past the end.
    ASSERT_EQ(swims.size(), 2u);
    EXPECT_EQ(swims[0].stroke, Stroke::free);
    EXPECT_EQ(swims[0].course, Course::scm);
    // Compared exactly, since reading must not round the stopwatch's 61.2706 to hundredths.
    EXPECT_EQ(swims[0].splits.at(1).cumulativeTime, 61.2706);
    EXPECT_EQ(swims[0].label, QStringLiteral("Lane 4 \u2013 100 free"));
    EXPECT_EQ(swims[0].date, QDateTime(QDate(2024, 3, 9), QTime(17, 5, 42), Qt::UTC));
    EXPECT_TRUE(swims[1].splits.empty());
    // One field that is present makes the whole expression true, so all five must be absent.
    EXPECT_FALSE(swims[1].athleteID || swims[1].stroke || swims[1].distance || swims[1].course || swims[1].savedResultID);
    const QJsonValue written = writeJson(swims);
    // Comparing the JSON also catches an absent field that comes back as null, which would be an
    // extra key.
    EXPECT_EQ(written.toArray(), doc.array());
    EXPECT_EQ(readJson<std::vector<StopwatchSwim>>(written), swims);
}

} // namespace
} // namespace qvl
