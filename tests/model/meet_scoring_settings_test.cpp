/*
 * Checks the points tables and scorer caps of the scoring formats, the JSON form of
 * MeetScoringSettings, and the short text made from a points table. The settings hold a format
 * along with custom tables and caps; pointsTable and scorerCap use the custom fields only when the
 * format is custom and otherwise take the values of the format. The tests check the format
 * functions first and then the settings that build on them. The JSON tests share one fixture array
 * with three stored settings.
 */
#include "model/meet_scoring_settings.h"

#include "record_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvl {
namespace {

using test::expectKeysRequired;
using test::fixtureJson;
using test::jsonText;

// Each relay table holds twice the points of the individual table of the same size, place by
// place: 20 becomes 40, and 17 becomes 34.
const std::vector<double> individual16{20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1};
const std::vector<double> relay16{40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2};
const std::vector<double> individual20{24, 21, 20, 19, 18, 17, 16, 15, 14, 13, 11, 9, 8, 7, 6, 5, 4, 3, 2, 1};
const std::vector<double> relay20{48, 42, 40, 38, 36, 34, 32, 30, 28, 26, 22, 18, 16, 14, 12, 10, 8, 6, 4, 2};

// Works on its own copy, so the shared tables above stay unchanged. The 24 and 30 place formats
// are the 20 place table with zeros behind it.
std::vector<double> padded(std::vector<double> table, size_t size)
{
    table.resize(size, 0.0);
    return table;
}

TEST(ScoringFormat, TablesAndCapsOfEveryFormat)
{
    struct Case {
        ScoringFormat format;
        // An empty optional says that the format brings no table or cap of its own, which is
        // different from a table without entries or a cap of 0.
        std::optional<std::vector<double>> individual;
        std::optional<std::vector<double>> relay;
        std::optional<qint64> individualCap;
        std::optional<qint64> relayCap;
        bool dual;
    };
    const Case cases[] = {
        {ScoringFormat::ncaaChampionship16, individual16, relay16, std::nullopt, std::nullopt, false},
        {ScoringFormat::ncaaChampionship20, individual20, relay20, std::nullopt, std::nullopt, false},
        {ScoringFormat::ncaaChampionship24, padded(individual20, 24), padded(relay20, 24), std::nullopt, std::nullopt, false},
        {ScoringFormat::ncaaChampionship30, padded(individual20, 30), padded(relay20, 30), std::nullopt, std::nullopt, false},
        {ScoringFormat::ncaaDual, std::vector<double>{9, 4, 3, 2, 1, 0}, std::vector<double>{11, 4, 2, 0}, 3, 2, true},
        {ScoringFormat::nfhsChampionship16, individual16, relay16, std::nullopt, std::nullopt, false},
        {ScoringFormat::nfhsDual, std::vector<double>{6, 4, 3, 2, 1, 0}, std::vector<double>{8, 4, 2, 0}, 3, 2, true},
        {ScoringFormat::usaSwimming16, individual16, relay16, std::nullopt, std::nullopt, false},
        {ScoringFormat::usaSwimming8, std::vector<double>{9, 7, 6, 5, 4, 3, 2, 1},
         std::vector<double>{18, 14, 12, 10, 8, 6, 4, 2}, std::nullopt, std::nullopt, false},
        {ScoringFormat::custom, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    // Ties the table to the enum: a format added to ScoringFormat without a row here fails at this
    // line instead of going untested.
    ASSERT_EQ(std::size(cases), allCases<ScoringFormat>().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.format).toStdString());
        EXPECT_EQ(scoringFormatIndividualPoints(c.format), c.individual);
        EXPECT_EQ(scoringFormatRelayPoints(c.format), c.relay);
        EXPECT_EQ(scoringFormatMaxIndividualScorers(c.format), c.individualCap);
        EXPECT_EQ(scoringFormatMaxRelayScorers(c.format), c.relayCap);
        EXPECT_EQ(scoringFormatIsDual(c.format), c.dual);
    }
}

TEST(ScoringFormat, RawValuesAreTheExactDisplayNames)
{
    // The stored text has an en dash (U+2013). A plain hyphen or the enumerator's name is not
    // accepted, so changing the punctuation of a display name would make stored settings
    // unreadable.
    EXPECT_EQ(enumFromRaw<ScoringFormat>(u"USA Swimming \u2013 8 Place"), ScoringFormat::usaSwimming8);
    EXPECT_EQ(enumFromRaw<ScoringFormat>(u"usaSwimming8"), std::nullopt);
    EXPECT_EQ(enumFromRaw<ScoringFormat>(u"USA Swimming - 8 Place"), std::nullopt);
}

TEST(MeetScoringSettings, NewSettings)
{
    const MeetScoringSettings s;
    EXPECT_EQ(s.format, ScoringFormat::nfhsDual);
    // The custom tables are filled even though the starting format is a dual meet, so switching to
    // custom begins with the 16 place points.
    EXPECT_EQ(s.customIndividual, individual16);
    EXPECT_EQ(s.customRelay, relay16);
    EXPECT_EQ(s.customMaxIndividualScorers, 0);
    EXPECT_EQ(s.customMaxRelayScorers, 0);
    EXPECT_TRUE(s.scoreDiving);
    EXPECT_FALSE(s.scoreExhibition);
    EXPECT_FALSE(s.combineGenders);
    EXPECT_TRUE(s.teamIDs.empty());

    const QJsonObject json = s.toJson().toObject();
    EXPECT_EQ(json.size(), 9);
    EXPECT_EQ(json.value(QStringLiteral("format")).toString(), QStringLiteral("NFHS Dual Meet"));
    EXPECT_EQ(MeetScoringSettings::fromJson(json), s);
}

TEST(MeetScoringSettings, FixtureReadsWritesAndReadsBackUnchanged)
{
    const QJsonArray stored = fixtureJson(QStringLiteral("model/meet_scoring_settings.json")).toArray();
    ASSERT_EQ(stored.size(), 3);
    // The text comparison covers the stored keys and values; the second read then shows that the
    // written form gives back equal settings.
    for (const QJsonValue& value : stored) {
        const MeetScoringSettings s = MeetScoringSettings::fromJson(value);
        const QJsonValue written = s.toJson();
        EXPECT_EQ(jsonText(written), jsonText(value));
        EXPECT_EQ(MeetScoringSettings::fromJson(written), s);
    }
    const MeetScoringSettings dual = MeetScoringSettings::fromJson(stored.at(0));
    EXPECT_EQ(dual.format, ScoringFormat::ncaaDual);
    ASSERT_EQ(dual.teamIDs.size(), 2u);
    EXPECT_EQ(dual.teamIDs[1], QUuid::fromString(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")));
}

TEST(MeetScoringSettings, EveryKeyIsRequired)
{
    const QJsonObject good = fixtureJson(QStringLiteral("model/meet_scoring_settings.json")).toArray().at(0).toObject();
    expectKeysRequired<MeetScoringSettings>(good, good.keys());
    EXPECT_EQ(good.keys().size(), 9);
    // The full raw value is "NFHS Dual Meet"; a shortened form is an error and does not fall back
    // to some format.
    EXPECT_THROW(MeetScoringSettings::fromJson(test::with(good, QStringLiteral("format"), QStringLiteral("NFHS Dual"))),
                 JsonReadError);
    EXPECT_THROW(MeetScoringSettings::fromJson(test::with(good, QStringLiteral("customRelay"), QJsonArray{1, QStringLiteral("2")})),
                 JsonReadError);
    EXPECT_THROW(MeetScoringSettings::fromJson(test::with(good, QStringLiteral("teamIDs"), QJsonArray{QStringLiteral("team")})),
                 JsonReadError);
    EXPECT_THROW(MeetScoringSettings::fromJson(QJsonArray{}), JsonReadError);
}

TEST(MeetScoringSettings, TableAndCapThatApply)
{
    MeetScoringSettings s;
    s.customIndividual = {10, 7.5, 5};
    // Left empty to show further down that an empty custom table is used as it is and does not
    // fall back to the standard relay points.
    s.customRelay = {};
    s.customMaxIndividualScorers = 4;
    s.customMaxRelayScorers = 1;

    s.format = ScoringFormat::ncaaDual; // the custom fields are ignored
    EXPECT_EQ(s.pointsTable(true), (std::vector<double>{11, 4, 2, 0}));
    EXPECT_EQ(s.pointsTable(false), (std::vector<double>{9, 4, 3, 2, 1, 0}));
    EXPECT_EQ(s.scorerCap(true), 2);
    EXPECT_EQ(s.scorerCap(false), 3);

    s.format = ScoringFormat::ncaaChampionship24;
    // The index is the place minus one: place 20 at index 19 scores the last point, and places 21
    // to 24 are present but score 0.
    const auto table = s.pointsTable(false);
    ASSERT_EQ(table.size(), 24u);
    EXPECT_EQ(table[19], 1);
    EXPECT_EQ(table[20], 0);
    EXPECT_EQ(table[23], 0);
    // The format has no cap, which scoringFormatMaxIndividualScorers reports as an empty optional;
    // scorerCap turns that into 0.
    EXPECT_EQ(s.scorerCap(false), 0);
    EXPECT_EQ(s.scorerCap(true), 0);

    s.format = ScoringFormat::custom;
    EXPECT_EQ(s.pointsTable(false), (std::vector<double>{10, 7.5, 5}));
    EXPECT_TRUE(s.pointsTable(true).empty());
    EXPECT_EQ(s.scorerCap(false), 4);
    EXPECT_EQ(s.scorerCap(true), 1);
    s.customMaxIndividualScorers = 0;
    EXPECT_EQ(s.scorerCap(false), 0);
}

TEST(MeetScoringSettings, PointsText)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> table;
        qint64 limit;
        const char* text;
    };
    const Case cases[] = {
        {individual16, 8, "20-17-16-15-14-13-12-11\u2026"},
        {{9, 4, 3, 2, 1, 0}, 6, "9-4-3-2-1-0"},
        {{10, 7.5, 5}, 8, "10-7.5-5"},
        {{}, 8, ""},
        {{1, 0.5}, 1, "1\u2026"},
        {{1, 0.5}, 2, "1-0.5"},
        {{1, 0.5}, 0, "\u2026"},
        {{1, 0.5}, -3, "\u2026"},        // a negative limit counts as 0
        {{-2, 0.25, 2.75}, 3, "-2-0.2-2.8"}, // "%.1f" rounding of the binary value
        {{nan, inf, -inf, 1e300, 3}, 5, "0-0-0-0-3"}, // unwritable points are 0
        {{9007199254740993.0}, 1, "9007199254740992"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scoringPointsText(c.table, c.limit), QString::fromUtf8(c.text));
    }
}

} // namespace
} // namespace qvl
