/*
 * Pins how age bands are built, labelled and stored, and what the built-in age group systems
 * contain. Bands come first on their own: made from an event's two ages, then read from JSON and
 * written back. The table test walks the built-in systems by position and compares their rules,
 * flags and bands with expected rows, using labels() to flatten a band list into one string. The
 * last test covers the lookup by id and its fallback.
 */
#include "model/age_group_system.h"

#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::fixtureJson;
using test::jsonText;

// Keeps the stored order, so a band that is moved or dropped shows up in one string comparison. An
// empty list gives an empty string, which is what systems without relay bands expect.
QString labels(const std::vector<AgeRange>& bands)
{
    QStringList out;
    for (const AgeRange& band : bands)
        out.append(band.label());
    return out.join(QStringLiteral(", "));
}

TEST(AgeRange, LabelsAndEventBands)
{
    struct Case {
        qint64 low;
        qint64 high;
        AgeRange range;
        const char* label;
    };
    // A low age of 0 or -3 leaves the lower end open, and a high age of 0 or 109 leaves the upper
    // end open. 108 is still a real limit, so (-3, 108) gives "108 & Under". Ends in the wrong
    // order are swapped: (12, 11) gives 11-12.
    const Case cases[] = {
        {0, 109, {}, ""},
        {0, 10, {std::nullopt, 10}, "10 & Under"},
        {13, 109, {13, std::nullopt}, "13 & Over"},
        {12, 11, {11, 12}, "11-12"},
        {11, 11, {11, 11}, "11"},
        {9, 10, {9, 10}, "9-10"},
        {-3, 108, {std::nullopt, 108}, "108 & Under"},
        {5, 0, {5, std::nullopt}, "5 & Over"},
        {1, 1, {1, 1}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AgeRange range = AgeRange::forEvent(c.low, c.high);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(range.label(), QString::fromUtf8(c.label));
    }
    // The label keeps the stored order even when the ends are reversed.
    EXPECT_EQ((AgeRange{12, 11}.label()), QStringLiteral("12-11"));
}

TEST(AgeRange, FixtureReadsWritesAndReadsBack)
{
    const QJsonArray stored = fixtureJson(QStringLiteral("model/age_range.json")).toArray();
    ASSERT_EQ(stored.size(), 5);
    for (const QJsonValue& value : stored) {
        const AgeRange range = AgeRange::fromJson(value);
        EXPECT_EQ(jsonText(range.toJson()), jsonText(value));
        EXPECT_EQ(AgeRange::fromJson(range.toJson()), range);
    }
    EXPECT_EQ(AgeRange::fromJson(stored.at(0)), (AgeRange{std::nullopt, 8}));
    EXPECT_EQ(AgeRange::fromJson(stored.at(4)), AgeRange{});
    // An explicit null reads like an absent end, while a string, a fraction or an array is
    // refused, not converted.
    EXPECT_EQ(AgeRange::fromJson(test::parseJson(R"({"min":null,"max":null})")), AgeRange{});
    EXPECT_THROW(AgeRange::fromJson(test::parseJson(R"({"min":"8"})")), JsonReadError);
    EXPECT_THROW(AgeRange::fromJson(test::parseJson(R"({"max":8.5})")), JsonReadError);
    EXPECT_THROW(AgeRange::fromJson(test::parseJson("[8]")), JsonReadError);
}

TEST(AgeGroupSystem, BuiltInTable)
{
    struct Case {
        const char* id;
        const char* name;
        AgeUpRule rule;
        bool swimUpIndividual;
        bool swimUpRelays;
        bool usesAgeGroups;
        const char* bands;
        const char* relayBands;
    };
    // The rows must stand in the order of builtIn(), since the loop pairs them by index. Band
    // order counts too: broader or overlapping bands follow the main set in several rows.
    const Case cases[] = {
        {"usa-swimming", "USA Swimming", AgeUpRule::meetStart, false, true, true,
         "8 & Under, 9-10, 11-12, 13-14, 15-16, 17-18, 6 & Under, 7-8, 10 & Under, 12 & Under, 15-18, 13 & Over, 15 & Over", ""},
        {"ymca", "YMCA", AgeUpRule::ymcaDecember1, false, true, true,
         "8 & Under, 9-10, 11-12, 13-14, 15-18, 6 & Under, 7-8, 10 & Under, 12 & Under, 13 & Over, 15 & Over", ""},
        {"summer-league", "Summer / Rec League", AgeUpRule::june1, false, true, true,
         "6 & Under, 7-8, 9-10, 11-12, 13-14, 15-18, 8 & Under, 10 & Under, 13 & Over, 15 & Over", ""},
        {"world-aquatics", "World Aquatics (FINA)", AgeUpRule::december31, false, false, true,
         "10 & Under, 11, 12, 13, 14, 15, 16, 17, 18 & Over, 14-17, 15-18, 12 & Under, 13-14, 15-16, 17-18", ""},
        {"swim-england", "Swim England / British", AgeUpRule::december31, false, false, true,
         "9 & Under, 10, 11, 12, 13, 14, 15, 16, 17 & Over, 10-11, 11-12, 12-13, 16-17, 16 & Over, 18 & Over", ""},
        {"us-masters", "US Masters Swimming", AgeUpRule::mastersByCourse, false, false, true,
         "18-24, 25-29, 30-34, 35-39, 40-44, 45-49, 50-54, 55-59, 60-64, 65-69, 70-74, 75-79, 80-84, 85-89, 90-94, 95-99, "
         "100-104",
         "18 & Over, 25 & Over, 35 & Over, 45 & Over, 55 & Over, 65 & Over, 75 & Over, 85 & Over, 95 & Over, 72-99, 100-119, "
         "120-159, 160-199, 200-239, 240-279, 280-319, 320-359"},
        {"school", "High School / College", AgeUpRule::meetStart, false, false, false, "", ""},
    };
    const auto& systems = AgeGroupSystem::builtIn();
    // Must stop the test on a mismatch, because the loop indexes cases with positions taken from
    // systems.
    ASSERT_EQ(systems.size(), std::size(cases));
    for (size_t i = 0; i < systems.size(); ++i) {
        const Case& c = cases[i];
        const AgeGroupSystem& s = systems[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(s.id, QString::fromUtf8(c.id));
        EXPECT_EQ(s.name, QString::fromUtf8(c.name));
        EXPECT_EQ(s.ageUpRule, c.rule);
        EXPECT_EQ(s.swimUpIndividual, c.swimUpIndividual);
        EXPECT_EQ(s.swimUpRelays, c.swimUpRelays);
        EXPECT_EQ(s.usesAgeGroups, c.usesAgeGroups);
        EXPECT_EQ(labels(s.bands), QString::fromUtf8(c.bands));
        EXPECT_EQ(labels(s.relayBands), QString::fromUtf8(c.relayBands));
    }
    EXPECT_EQ(systems[0].summary,
              QStringLiteral("8 & Under, 9-10, 11-12, 13-14, 15-16, 17-18. Age on the first day of the meet."));
    EXPECT_EQ(systems[6].summary, QStringLiteral("No age groups \u2014 every event is open, so every athlete is shown."));
    // A single-age band has equal ends.
    EXPECT_EQ(systems[3].bands[1], (AgeRange{11, 11}));
    // A second call must hand out the same table, not a fresh copy.
    EXPECT_EQ(&AgeGroupSystem::builtIn(), &systems);
}

TEST(AgeGroupSystem, LookupById)
{
    EXPECT_EQ(AgeGroupSystem::system(QStringLiteral("ymca")).ageUpRule, AgeUpRule::ymcaDecember1);
    EXPECT_EQ(AgeGroupSystem::system(QStringLiteral("school")).id, QStringLiteral("school"));
    // Ids match exactly: a change of case, a leading blank or a shortened id misses, and a miss
    // yields usa-swimming, not an error.
    for (const char* other : {"YMCA", "", "usa-swim", "Ymca", " ymca"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(AgeGroupSystem::system(QString::fromUtf8(other)).id, QStringLiteral("usa-swimming"));
    }
}

} // namespace
} // namespace qvl
