/*
 * Checks the stored form of a swim result, the rule for a valid mark, and a fixture that must
 * survive reading and writing. fullResult supplies one valid object with all its keys, and the
 * failure tests replace a single value in it. The key lists and fullResult have to change together
 * when the record gains a member. Swims and dives share this one record, so its fields cover both
 * times and dive points.
 */
#include "model/swim_result.h"

#include "common/test_support.h"
#include "model/record_checks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace swim_result_test {
namespace {

// Serves as the athlete and as a relay leg in fullResult, and as the good element before a bad one
// in the list of legs.
const char* const legA = "3E917F4D-5062-4D8E-AF90-A1B2C3D4E5F6";

// These keys must be there even when there is nothing to tell: a new result writes them with 0,
// false, an empty text or an empty list.
const QStringList resultRequired{
    "id", "meetID", "eventNumber", "isRelay", "relayLetter", "relayLegs", "relayLegNames", "gender", "stroke",
    "distance", "lowAge", "highAge", "round", "course", "time", "status", "dqCode", "isExhibition", "place",
    "points", "heat", "lane", "reactionTime", "reactionTimes", "splits", "strokeRates", "legType", "ageAtMeet",
    "isConverted", "judgesDecision", "divePointsTotal"};
// These may be missing. For diveSheet, a missing list and an empty list are different states.
const QStringList resultOptional{"eventID", "athleteID", "teamID", "swimDate", "diveSheet",
                                 "isBonus", "placeInHeat", "seedTime", "relayLegSplits", "diveBoard"};

// Just the code and the difficulty vary; the three awards and both flags are the same in each
// dive, and the id is new on each call.
QJsonObject diveJson(const char* code, double dd)
{
    return QJsonObject{
        {"id", uuidText(QUuid::createUuid())},
        {"code", code},
        {"dd", dd},
        {"awards", QJsonArray{6.0, 6.5, 7.0}},
        {"isVoluntary", false},
        {"isFailed", false},
    };
}

// The null in relayLegs stands at the same position as "Guest Swimmer" in relayLegNames: a leg
// without an athlete keeps its place, so the two lists stay in step. Members are not checked
// against each other on reading, which is why isRelay may be false here although legs are listed.
QJsonObject fullResult()
{
    return QJsonObject{
        {"id", "0B6E4C1A-2D3F-4A5B-9C6D-7E8F90A1B2C3"},
        {"meetID", "1C7F5D2B-3E40-4B6C-8D7E-8F90A1B2C3D4"},
        {"eventID", "2D806E3C-4F51-4C7D-9E8F-90A1B2C3D4E5"},
        {"eventNumber", 12},
        {"athleteID", legA},
        {"teamID", "5AB39162-7284-4FA0-91B2-C3D4E5F60718"},
        {"isRelay", false},
        {"relayLetter", ""},
        {"relayLegs", QJsonArray{QJsonValue::Null, legA}},
        {"relayLegNames", QJsonArray{"Guest Swimmer", "Ada Park"}},
        {"gender", "F"},
        {"stroke", "F"},
        {"distance", 1},
        {"lowAge", 13},
        {"highAge", 14},
        {"round", "P"},
        {"course", "Y"},
        {"time", 0},
        {"status", "DQ"},
        {"dqCode", "7A"},
        {"isExhibition", true},
        {"place", 4},
        {"points", 11.5},
        {"heat", 1},
        {"lane", 6},
        {"reactionTime", 0.71},
        {"reactionTimes", QJsonArray{0.71, 0.33}},
        {"splits", QJsonArray{28.04, 0, 88.9}},
        {"strokeRates", QJsonArray{41.2, 39.8, 40.0}},
        {"legType", "N"},
        {"ageAtMeet", 14},
        {"isConverted", true},
        {"swimDate", "2024-03-09T17:00:00Z"},
        {"judgesDecision", "Balk on dive 3"},
        {"divePointsTotal", 245.35},
        {"diveSheet", QJsonArray{diveJson("101B", 1.5), diveJson("5132D", 2.2)}},
        {"isBonus", false},
        {"placeInHeat", 2},
        {"seedTime", 230.1},
        {"relayLegSplits", QJsonArray{30.2, 29.9}},
        {"diveBoard", 3},
    };
}

TEST(SwimResult, JsonContract)
{
    test::expectRecordContract<SwimResult>(fullResult(), resultRequired, resultOptional);
    // The expected values are written out as JSON, so a changed default fails here. A meetID that
    // is not set is written as the all-zero UUID, because the key is required. The id is named
    // apart, since it has no fixed value.
    test::expectNewRecord<SwimResult>(
        QJsonObject{
            {"meetID", "00000000-0000-0000-0000-000000000000"},
            {"eventNumber", 0},
            {"isRelay", false},
            {"relayLetter", ""},
            {"relayLegs", QJsonArray{}},
            {"relayLegNames", QJsonArray{}},
            {"gender", "M"},
            {"stroke", "A"},
            {"distance", 0},
            {"lowAge", 0},
            {"highAge", 0},
            {"round", "F"},
            {"course", "Y"},
            {"time", 0},
            {"status", ""},
            {"dqCode", ""},
            {"isExhibition", false},
            {"place", 0},
            {"points", 0},
            {"heat", 0},
            {"lane", 0},
            {"reactionTime", 0},
            {"reactionTimes", QJsonArray{}},
            {"splits", QJsonArray{}},
            {"strokeRates", QJsonArray{}},
            {"legType", ""},
            {"ageAtMeet", 0},
            {"isConverted", false},
            {"judgesDecision", ""},
            {"divePointsTotal", 0},
        },
        {"id"}, resultRequired);
}

TEST(SwimResult, StoredCodesAreReadExactly)
{
    QJsonObject o = fullResult();
    // The empty text is a stored code of its own: it means ok as a status and actual as a leg
    // type.
    o.insert("status", "");
    o.insert("legType", "");
    const SwimResult r = SwimResult::fromJson(o);
    EXPECT_EQ(r.status, ResultStatus::ok);
    EXPECT_EQ(r.legType, LegType::actual);
    // ok has to be written as the empty text again; the text "OK" would be refused at the next
    // read.
    EXPECT_EQ(r.toJson().toObject().value("status"), QJsonValue(""));

    // The codes are case-sensitive: "dq" and "f" fail although "DQ" and "F" are valid.
    struct Case {
        const char* key;
        const char* value;
    };
    // "OK" is the status's code text, not its stored value.
    for (const Case& c : {Case{"status", "OK"}, Case{"status", "XX"}, Case{"status", "dq"}, Case{"legType", "A"},
                          Case{"gender", "W"}, Case{"stroke", "G"}, Case{"round", "f"}, Case{"course", "M"}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        QJsonObject bad = fullResult();
        bad.insert(c.key, c.value);
        EXPECT_THROW(SwimResult::fromJson(bad), JsonReadError);
    }
}

TEST(SwimResult, OneBadListElementFailsTheResult)
{
    // A complete dive that loses one key, so nothing else in it can cause the error.
    QJsonObject noVoluntary = diveJson("201A", 1.8);
    noVoluntary.remove("isVoluntary");
    struct Case {
        const char* what;
        const char* key;
        QJsonValue value;
    };
    // Several lists put a good element before the bad one, as 28.04 before "59.10", which catches
    // a reader that looks at the first element alone. Values are not converted: "30.2" is no
    // number and true is no 1. A null fails in splits, though relayLegs takes it as a leg without
    // an athlete. The swim date needs its time of day, so "2024-03-09" is refused.
    const Case cases[] = {
        {"a dive without isVoluntary", "diveSheet", QJsonArray{diveJson("101B", 1.5), noVoluntary}},
        {"a dive that is not an object", "diveSheet", QJsonArray{"101B"}},
        {"a leg name that is a number", "relayLegNames", QJsonArray{"Ada", 2}},
        {"a leg that is not a UUID", "relayLegs", QJsonArray{legA, "Ada"}},
        {"a split that is a text", "splits", QJsonArray{28.04, "59.10"}},
        {"a null split", "splits", QJsonArray{28.04, QJsonValue::Null}},
        {"a reaction time that is a flag", "reactionTimes", QJsonArray{true}},
        {"a stroke rate that is a list", "strokeRates", QJsonArray{QJsonArray{40}}},
        {"a leg split that is a text", "relayLegSplits", QJsonArray{"30.2"}},
        {"a fractional place", "place", 1.5},
        {"a fractional board", "diveBoard", 7.5},
        {"a swim date that is not ISO 8601", "swimDate", "2024-03-09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject o = fullResult();
        // The value replaces the good one in a new copy of the object, so no case inherits the
        // fault of the case before it.
        o.insert(c.key, c.value);
        EXPECT_THROW(SwimResult::fromJson(o), JsonReadError);
    }
    // An empty list is a list.
    QJsonObject empty = fullResult();
    empty.insert("reactionTimes", QJsonArray{});
    empty.insert("diveSheet", QJsonArray{});
    const SwimResult r = SwimResult::fromJson(empty);
    EXPECT_TRUE(r.reactionTimes.empty());
    // The sheet is present though it has no dives. ASSERT also protects the next line, which must
    // not dereference an empty optional.
    ASSERT_TRUE(r.diveSheet.has_value());
    EXPECT_TRUE(r.diveSheet->empty());
}

TEST(SwimResult, ValidMarkIsTheTimeOrTheDivePointsWithAnOkStatus)
{
    // NaN compares false with any number, so a check that merely rejects marks of 0 or less would
    // let it pass as valid.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Stroke stroke;
        double time;
        double divePoints;
        ResultStatus status;
        bool valid;
    };
    // A swim is judged by its time and a dive by its points, and neither can stand in for the
    // other: 250 points do not help a swim with time 0, nor do 58.31 seconds help a dive with 0
    // points. The mark must be above 0 and the status ok.
    const Case cases[] = {
        {"a swim with a time", Stroke::free, 58.31, 0, ResultStatus::ok, true},
        {"a disqualified swim", Stroke::free, 58.31, 0, ResultStatus::dq, false},
        {"a scratched swim", Stroke::back, 58.31, 0, ResultStatus::scratch, false},
        {"a swim without a time", Stroke::free, 0, 250, ResultStatus::ok, false},
        {"a negative time", Stroke::fly, -1, 0, ResultStatus::ok, false},
        {"a time that is not a number", Stroke::breast, nan, 0, ResultStatus::ok, false},
        {"a dive with points", Stroke::diving, 0, 245.35, ResultStatus::ok, true},
        {"a dive without points but with a time", Stroke::diving, 58.31, 0, ResultStatus::ok, false},
        {"a dive whose points are not a number", Stroke::diving, 58.31, nan, ResultStatus::ok, false},
        {"a dive that did not start", Stroke::diving, 0, 245.35, ResultStatus::ns, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new result for each case, so fields that are not set below hold their defaults.
        SwimResult r;
        r.stroke = c.stroke;
        r.time = c.time;
        r.divePointsTotal = c.divePoints;
        r.status = c.status;
        EXPECT_EQ(r.hasValidMark(), c.valid);
        // The expected value comes from the stroke, so a dive without a valid mark still counts as
        // diving.
        EXPECT_EQ(r.isDiving(), c.stroke == Stroke::diving);
    }
    SwimResult platform;
    platform.stroke = Stroke::diving;
    // The board has no say: a dive from board 10 is diving like any other.
    platform.diveBoard = 10;
    EXPECT_TRUE(platform.isDiving());
}

TEST(SwimResult, FixtureSurvivesReadWriteRead)
{
    const QJsonDocument doc = QJsonDocument::fromJson(test::readFixture("model/results.json"));
    ASSERT_TRUE(doc.isArray());
    const auto results = readJson<std::vector<SwimResult>>(doc.array());
    // Stops the test on a wrong count, as the lines below index up to results[2].
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].hasValidMark());
    EXPECT_EQ(results[1].relayLegs.size(), 4u);
    // The fourth leg has no athlete, yet it is counted in the size of 4 and its name stands at the
    // same index.
    EXPECT_FALSE(results[1].relayLegs[3].has_value());
    EXPECT_EQ(results[1].relayLegNames[3], "Guest Swimmer");
    ASSERT_TRUE(results[2].diveSheet.has_value());
    EXPECT_EQ(results[2].diveSheet->size(), 2u);
    // The total is stored and not derived on reading, so it has to agree with the sum of the two
    // dives. DOUBLE_EQ allows for the last bits that adding binary fractions can change.
    EXPECT_DOUBLE_EQ(results[2].diveSheet->at(0).points() + results[2].diveSheet->at(1).points(), results[2].divePointsTotal);
    EXPECT_DOUBLE_EQ(results[2].divePointsTotal, 58.3);
    const QJsonValue written = writeJson(results);
    // Compared as text, and against the fixture itself, so a key that is lost or added on writing
    // is noticed.
    EXPECT_EQ(test::jsonText(written), test::jsonText(doc.array()));
    // Reading the written form once more shows that it still yields equal records.
    EXPECT_EQ(readJson<std::vector<SwimResult>>(written), results);
}

} // namespace
} // namespace swim_result_test
} // namespace qvl
