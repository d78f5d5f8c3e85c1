/*
 * A dive's awards and degree of difficulty are turned into points here, and the dive is stored as
 * JSON and read back. The dive() helper fills a DiveScore, and points() drops the extreme awards,
 * adds the rest, multiplies by the difficulty, scales some panels and rounds to hundredths. The
 * points are worked out from the fields on request and leave them unchanged. The later tests cover
 * required keys, unreadable values and equality, and end with a stored sheet that is read, scored,
 * written and read again.
 */
#include "model/dive_score.h"

#include "common/test_support.h"
#include "model/record_checks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

// Only the fields that scoring depends on are set; the id and code keep whatever a new DiveScore
// has.
DiveScore dive(std::vector<double> awards, double dd, bool failed = false)
{
    DiveScore d;
    d.awards = std::move(awards);
    d.dd = dd;
    d.isFailed = failed;
    return d;
}

TEST(DiveScore, PointsOfTheWorkedPanels)
{
    struct Case {
        const char* what;
        std::vector<double> awards;
        double dd;
        double points;
    };
    // With five judges 5.5 and 7.5 go, leaving 19.5, times 2.0 is 39. With four, 6 and 8 go,
    // leaving 14, times 1.6 and 3/2 is 33.6. With six, 25 times 2.2 and 3/4 is 41.25. Equal
    // extremes lose one award each, not every copy: 6, 7, 6, 7, 6 keeps 19. The award 0.125 is
    // exact in binary, so its rounding case is a true tie.
    const Case cases[] = {
        {"five judges drop one each way", {6.0, 7.0, 6.5, 7.5, 5.5}, 2.0, 39.0},
        {"four judges are scaled by 3/2", {6.0, 7.0, 7.0, 8.0}, 1.6, 33.6},
        {"six judges are scaled by 3/4", {5.0, 5.5, 6.0, 6.5, 7.0, 7.5}, 2.2, 41.25},
        {"two judges are added as they stand", {6.0, 7.0}, 2.0, 26.0},
        {"eight judges keep four, unscaled", {4, 5, 6, 6.5, 7, 8, 9, 9.5}, 3.0, 82.5},
        {"one judge", {6.5}, 2.0, 13.0},
        {"three judges keep all", {5.0, 6.0, 9.0}, 1.0, 20.0},
        {"seven judges drop two each way", {7, 1, 6, 2, 5, 3, 4}, 1.0, 12.0},
        {"nine judges keep five, unscaled", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1.0, 25.0},
        {"equal extremes go by position only", {6, 7, 6, 7, 6}, 1.0, 19.0},
        {"equal extremes of four judges", {8, 8, 8, 8}, 1.0, 24.0},
        {"a half hundredth rounds away from zero", {0.125}, 1.0, 0.13},
        {"a negative half hundredth rounds away from zero", {0.125}, -1.0, -0.13},
        {"a zero degree of difficulty", {9, 9, 9}, 0.0, 0.0},
        {"no awards", {}, 3.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(dive(c.awards, c.dd).points(), c.points);
    }
}

TEST(DiveScore, AFailedDiveScoresNothing)
{
    // Without the failed flag these awards would give 27 times 3.0, or 81, so the zero comes from
    // the flag.
    EXPECT_EQ(dive({9, 9, 9}, 3.0, true).points(), 0.0);
    EXPECT_EQ(dive({}, 3.0, true).points(), 0.0);
}

TEST(DiveScore, PointsLeaveTheAwardsInTheirEnteredOrder)
{
    // The awards are deliberately out of order, so a points() that sorted them in place would be
    // caught by the comparison below.
    const DiveScore d = dive({7.5, 5.0, 6.5, 6.0, 5.5, 7.0}, 2.2);
    const std::vector<double> entered = d.awards;
    EXPECT_DOUBLE_EQ(d.points(), 41.25);
    EXPECT_EQ(d.awards, entered);
}

TEST(DiveScore, ValuesThatAreNotFiniteScoreNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(dive({6, nan, 7}, 2.0).points(), 0.0);
    EXPECT_EQ(dive({6, 7, inf, 8, 9}, 2.0).points(), 0.0);
    EXPECT_EQ(dive({6, 7}, nan).points(), 0.0);
    EXPECT_EQ(dive({6, 7}, -inf).points(), 0.0);
    // Finite awards whose points overflow.
    EXPECT_EQ(dive({1e308, 1e308, 1e308}, 10.0).points(), 0.0);
    // Here 1e306 times 10 still fits in a double, but a hundred times that, the size needed to
    // round to hundredths, does not.
    EXPECT_EQ(dive({1e306}, 10.0).points(), 0.0);
}

TEST(DiveScore, JsonKeysAreAllRequired)
{
    const QJsonObject full{
        {"id", "6F1C2E0A-3B4D-4E5F-8A9B-0C1D2E3F4A5B"},
        {"code", "103B"},
        {"dd", 1.6},
        {"awards", QJsonArray{6.0, 7.5}},
        {"isVoluntary", true},
        {"isFailed", false},
    };
    const QStringList required{"id", "code", "dd", "awards", "isVoluntary", "isFailed"};
    test::expectRecordContract<DiveScore>(full, required, {});
    test::expectNewRecord<DiveScore>(
        QJsonObject{{"code", ""}, {"dd", 0}, {"awards", QJsonArray{}}, {"isVoluntary", false}, {"isFailed", false}},
        {"id"}, required);

    // One award given as text fails the whole record; it is neither converted nor skipped.
    QJsonObject textAward = full;
    textAward.insert("awards", QJsonArray{6.0, "7.5"});
    EXPECT_THROW(DiveScore::fromJson(textAward), JsonReadError);
    QJsonObject badId = full;
    badId.insert("id", "not-a-uuid");
    EXPECT_THROW(DiveScore::fromJson(badId), JsonReadError);
}

TEST(DiveScore, EqualityTakesTheAwardsInOrder)
{
    DiveScore a = dive({6, 7}, 2.0);
    // Copying keeps the id equal, so the order of the awards is the only difference in the first
    // comparison.
    DiveScore b = a;
    EXPECT_EQ(a, b);
    b.awards = {7, 6};
    EXPECT_NE(a, b);
    // The awards are restored before the id changes, so that the id alone must make the two
    // unequal.
    b = a;
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

TEST(DiveScore, FixtureSheetSurvivesReadWriteRead)
{
    const QJsonDocument doc = QJsonDocument::fromJson(test::readFixture("model/dive_sheet.json"));
    ASSERT_TRUE(doc.isArray());
    const auto sheet = readJson<std::vector<DiveScore>>(doc.array());
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[0].code, "103B");
    EXPECT_DOUBLE_EQ(sheet[0].points(), 33.6);
    EXPECT_DOUBLE_EQ(sheet[1].points(), 41.25);
    EXPECT_EQ(sheet[2].points(), 0.0);
    const QJsonValue written = writeJson(sheet);
    // Comparing with the source array shows that writing neither adds, drops nor alters a member,
    // which reading back alone might hide.
    EXPECT_EQ(written.toArray(), doc.array());
    EXPECT_EQ(readJson<std::vector<DiveScore>>(written), sheet);
}

} // namespace
} // namespace qvl
