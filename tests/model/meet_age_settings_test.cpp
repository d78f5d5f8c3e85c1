/*
 * Checks lane numbering, the stored form of lane and age settings, and the date on which swimmers'
 * ages are taken under each rule. Records are read from JSON fixtures, written back and read
 * again. The two record types differ on damaged input: LaneConfig refuses a record with a missing
 * key, while MeetAgeSettings replaces just the unreadable value with its default. The date cases
 * run under a chosen process time zone, set by TimeZoneScope around each call, because the rules
 * work on local calendar days.
 */
#include "model/lane_config.h"
#include "model/meet_age_settings.h"

#include "record_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qvl {
namespace {

using test::fixtureJson;
using test::jsonText;
using test::with;
using test::without;

// Sets the process time zone for one test and restores it afterwards.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid once setenv changes the variable.
        const char* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library takes up the new TZ value here; changing the environment alone need not
        // affect local time conversions already set up.
        tzset();
    }
    ~TimeZoneScope()
    {
        // A variable that was unset is removed again, not set to an empty string, since an empty
        // TZ has a meaning of its own.
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, possibly after another scope has set its own.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_hadOld = false;
    std::string m_old;
};

// A null text stands for a date that is not given, both for the inputs and for an expected result
// of no date.
std::optional<QDateTime> utc(const char* text)
{
    if (!text)
        return std::nullopt;
    return parseIsoDate(QString::fromLatin1(text));
}

TEST(LaneNumbers, CenterOut)
{
    // Parity 1 asks for odd lanes and 0 for even ones. Lanes are ordered by distance from the
    // middle of the pool, (laneCount + 1) / 2, and the lower lane goes first on a tie. With 8
    // lanes the middle is 4.5, so the odd lanes come as 5, 3, 7, 1 (0.5, 1.5, 2.5 and 3.5 away).
    // With 5 lanes the middle is 3, and 1 and 5 tie, so the order is 3, 1, 5. Any other parity, or
    // a count of zero or less, gives an empty list.
    struct Case {
        qint64 parity;
        qint64 laneCount;
        std::vector<qint64> lanes;
    };
    std::vector<qint64> oddFifty;
    for (qint64 lane : {25, 27, 23, 29, 21, 31, 19, 33, 17, 35, 15, 37, 13, 39, 11, 41, 9, 43, 7, 45, 5, 47, 3, 49, 1})
        oddFifty.push_back(lane);
    const Case cases[] = {
        {1, 8, {5, 3, 7, 1}},
        {0, 8, {4, 6, 2, 8}},
        {1, 5, {3, 1, 5}},
        {0, 9, {4, 6, 2, 8}},
        {0, 10, {6, 4, 8, 2, 10}},
        {1, 1, {1}},
        {0, 1, {}},
        {1, 0, {}},
        {1, -4, {}},
        {2, 8, {}},
        {-1, 8, {}},
        {1, 50, oddFifty},
        // A damaged lane count is numbered as the largest pool there is.
        {1, 1'000'000'000'000, oddFifty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parity " << c.parity << ", " << c.laneCount << " lanes");
        EXPECT_EQ(laneNumbersCenterOut(c.parity, c.laneCount), c.lanes);
    }
}

TEST(LaneConfig, FixtureReadsWritesAndReadsBackAndEveryKeyIsRequired)
{
    const QJsonArray stored = fixtureJson(QStringLiteral("model/lane_config.json")).toArray();
    ASSERT_EQ(stored.size(), 3);
    for (const QJsonValue& value : stored) {
        const LaneConfig config = LaneConfig::fromJson(value);
        EXPECT_EQ(jsonText(config.toJson()), jsonText(value));
        EXPECT_EQ(LaneConfig::fromJson(config.toJson()), config);
    }
    // Spelled out because a round trip alone would not notice two number fields swapped in both
    // reading and writing.
    EXPECT_EQ(LaneConfig::fromJson(stored.at(1)), (LaneConfig{LaneAssignmentMode::evens, 10, 4}));
    const QJsonObject good = stored.at(0).toObject();
    test::expectKeysRequired<LaneConfig>(good, {QStringLiteral("mode"), QStringLiteral("laneCount"), QStringLiteral("entriesPerEvent")});
    // Mode names are matched with their letter case, and an unknown one fails the whole record.
    EXPECT_THROW(LaneConfig::fromJson(with(good, QStringLiteral("mode"), QStringLiteral("Odds"))), JsonReadError);
}

TEST(AgeUpRule, RawValuesAreTheCaseNames)
{
    // These texts are the raw values that readJson matches, so renaming one would make records
    // stored with the old name unreadable as that rule. The order must follow allCases, as the two
    // are compared by index.
    const char* names[] = {"meetStart", "meetEnd", "december31", "ymcaDecember1", "june1", "mastersByCourse", "specificDate"};
    const auto cases = allCases<AgeUpRule>();
    // Stops the test on a length mismatch, so the loop cannot index past the end of names.
    ASSERT_EQ(cases.size(), std::size(names));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rawValue(cases[i]), QString::fromLatin1(names[i]));
    EXPECT_EQ(enumFromRaw<AgeUpRule>(u"June1"), std::nullopt);
    EXPECT_THROW(readJson<AgeUpRule>(QJsonValue(QStringLiteral("june 1"))), JsonReadError);
    EXPECT_THROW(readJson<LaneAssignmentMode>(QJsonValue(QStringLiteral("even"))), JsonReadError);
}

TEST(AgeUpRule, AgeUpDates)
{
    // meetStart and meetEnd return the given instant unchanged, and meetEnd falls back to the
    // start. december31, june1 and ymcaDecember1 build local noon on a fixed day from the start
    // alone, so without a start there is no date even if an end is given. The YMCA rule takes the
    // previous year's December for a July start and the same year's from August. mastersByCourse
    // acts like meetEnd for scy and like december31 for lcm and scm. specificDate yields nothing
    // here.
    struct Case {
        const char* zone;
        AgeUpRule rule;
        const char* start;
        const char* end;
        Course course;
        const char* expected;
    };
    constexpr const char* ny = "America/New_York";
    constexpr const char* tokyo = "Asia/Tokyo";
    // Noon in New York is 17:00Z in December but 16:00Z in June, because of daylight saving time.
    // 2024-08-01T02:00Z is still 31 July, 22:00, in New York, so the YMCA date falls in 2023; in
    // Tokyo it is already 11:00 on 1 August, so the date falls in 2024, at 03:00Z.
    const Case cases[] = {
        {ny, AgeUpRule::meetStart, "2024-04-05T13:30:00Z", "2024-04-07T22:30:00Z", Course::scy, "2024-04-05T13:30:00Z"},
        {ny, AgeUpRule::meetStart, nullptr, "2024-04-07T22:30:00Z", Course::scy, nullptr},
        {ny, AgeUpRule::meetEnd, "2024-04-05T13:30:00Z", "2024-04-07T22:30:00Z", Course::scy, "2024-04-07T22:30:00Z"},
        {ny, AgeUpRule::meetEnd, "2024-04-05T13:30:00Z", nullptr, Course::scy, "2024-04-05T13:30:00Z"},
        {ny, AgeUpRule::meetEnd, nullptr, nullptr, Course::scy, nullptr},
        {ny, AgeUpRule::december31, "2024-04-05T13:30:00Z", nullptr, Course::scy, "2024-12-31T17:00:00Z"},
        {ny, AgeUpRule::december31, nullptr, "2024-04-07T22:30:00Z", Course::scy, nullptr},
        // 15 July and 1 August 2024, noon in New York.
        {ny, AgeUpRule::ymcaDecember1, "2024-07-15T16:00:00Z", nullptr, Course::scy, "2023-12-01T17:00:00Z"},
        {ny, AgeUpRule::ymcaDecember1, "2024-08-01T16:00:00Z", nullptr, Course::scy, "2024-12-01T17:00:00Z"},
        {ny, AgeUpRule::june1, "2024-04-05T13:30:00Z", nullptr, Course::scy, "2024-06-01T16:00:00Z"},
        {ny, AgeUpRule::june1, nullptr, "2024-04-07T22:30:00Z", Course::scy, nullptr},
        {ny, AgeUpRule::mastersByCourse, "2024-04-05T13:30:00Z", "2024-04-07T22:30:00Z", Course::scy, "2024-04-07T22:30:00Z"},
        {ny, AgeUpRule::mastersByCourse, "2024-04-05T13:30:00Z", nullptr, Course::scy, "2024-04-05T13:30:00Z"},
        {ny, AgeUpRule::mastersByCourse, "2024-04-05T13:30:00Z", "2024-04-07T22:30:00Z", Course::lcm, "2024-12-31T17:00:00Z"},
        {ny, AgeUpRule::mastersByCourse, "2024-04-05T13:30:00Z", "2024-04-07T22:30:00Z", Course::scm, "2024-12-31T17:00:00Z"},
        {ny, AgeUpRule::specificDate, "2024-04-05T13:30:00Z", "2024-04-07T22:30:00Z", Course::scy, nullptr},
        // The same instants fall on other days in Tokyo: the calendar of the
        // machine's zone decides the year and month, and noon is local noon.
        {ny, AgeUpRule::ymcaDecember1, "2024-08-01T02:00:00Z", nullptr, Course::scy, "2023-12-01T17:00:00Z"},
        {tokyo, AgeUpRule::ymcaDecember1, "2024-08-01T02:00:00Z", nullptr, Course::scy, "2024-12-01T03:00:00Z"},
        {ny, AgeUpRule::december31, "2025-01-01T03:00:00Z", nullptr, Course::scy, "2024-12-31T17:00:00Z"},
        {tokyo, AgeUpRule::december31, "2025-01-01T03:00:00Z", nullptr, Course::scy, "2025-12-31T03:00:00Z"},
        {tokyo, AgeUpRule::june1, "2024-05-31T20:00:00Z", nullptr, Course::scy, "2024-06-01T03:00:00Z"},
        {tokyo, AgeUpRule::mastersByCourse, "2024-04-05T13:30:00Z", "2024-04-07T22:30:00Z", Course::scy, "2024-04-07T22:30:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << rawValue(c.rule).toStdString() << " " << (c.start ? c.start : "-")
                                        << " " << rawValue(c.course).toStdString());
        // Must be in place before the rule is evaluated; it ends with each pass, so the next case
        // starts from the original zone.
        const TimeZoneScope zone(c.zone);
        // QDateTime compares instants, so a result in local time equals an expected value written
        // in UTC.
        EXPECT_EQ(ageUpRuleAgeUpDate(c.rule, utc(c.start), utc(c.end), c.course), utc(c.expected));
    }
}

TEST(MeetAgeSettings, NewSettingsAndFixtureRoundTrip)
{
    const MeetAgeSettings fresh;
    EXPECT_EQ(fresh.systemID, QStringLiteral("usa-swimming"));
    EXPECT_EQ(fresh.ageUpRule, AgeUpRule::specificDate);
    EXPECT_TRUE(fresh.filterEntries);
    EXPECT_FALSE(fresh.swimUpIndividual);
    EXPECT_TRUE(fresh.swimUpRelays);
    // All five keys are written even when every value is still the default.
    EXPECT_EQ(fresh.toJson().toObject().size(), 5);
    EXPECT_EQ(MeetAgeSettings::fromJson(fresh.toJson()), fresh);

    const QJsonArray stored = fixtureJson(QStringLiteral("model/meet_age_settings.json")).toArray();
    ASSERT_EQ(stored.size(), 2);
    for (const QJsonValue& value : stored) {
        const MeetAgeSettings s = MeetAgeSettings::fromJson(value);
        EXPECT_EQ(jsonText(s.toJson()), jsonText(value));
        EXPECT_EQ(MeetAgeSettings::fromJson(s.toJson()), s);
    }
    EXPECT_EQ(MeetAgeSettings::fromJson(stored.at(0)),
              (MeetAgeSettings{QStringLiteral("ymca"), AgeUpRule::ymcaDecember1, false, true, false}));
}

TEST(MeetAgeSettings, EachUnreadableKeyTakesItsDefaultAndTheOthersStay)
{
    // This record differs from the defaults in all five fields (ymca against usa-swimming, false
    // against true, and so on), so a fallback in any one of them shows up in the comparison.
    const QJsonObject good = fixtureJson(QStringLiteral("model/meet_age_settings.json")).toArray().at(0).toObject();
    const MeetAgeSettings full = MeetAgeSettings::fromJson(good);
    const MeetAgeSettings defaults;
    struct Case {
        const char* key;
        std::function<void(MeetAgeSettings&)> takeDefault;
    };
    const Case cases[] = {
        {"systemID", [&](MeetAgeSettings& s) { s.systemID = defaults.systemID; }},
        {"ageUpRule", [&](MeetAgeSettings& s) { s.ageUpRule = defaults.ageUpRule; }},
        {"filterEntries", [&](MeetAgeSettings& s) { s.filterEntries = defaults.filterEntries; }},
        {"swimUpIndividual", [&](MeetAgeSettings& s) { s.swimUpIndividual = defaults.swimUpIndividual; }},
        {"swimUpRelays", [&](MeetAgeSettings& s) { s.swimUpRelays = defaults.swimUpRelays; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        // Starting from the full record and resetting one field also proves that the other four
        // survive the damaged key.
        MeetAgeSettings expected = full;
        c.takeDefault(expected);
        // The key is tried missing, then null, then holding another JSON type; all three must give
        // the same result.
        EXPECT_EQ(MeetAgeSettings::fromJson(without(good, key)), expected);
        EXPECT_EQ(MeetAgeSettings::fromJson(with(good, key, QJsonValue())), expected);
        EXPECT_EQ(MeetAgeSettings::fromJson(with(good, key, test::otherJsonType(good.value(key)))), expected);
    }
    // A value of the right type but with an unknown name, here wrong only in letter case, also
    // falls back instead of throwing.
    EXPECT_EQ(MeetAgeSettings::fromJson(with(good, QStringLiteral("ageUpRule"), QStringLiteral("meetstart"))).ageUpRule,
              AgeUpRule::specificDate);
    // Leniency stops at the record itself: an empty object reads as all defaults, but a list or a
    // text in its place is an error.
    EXPECT_EQ(MeetAgeSettings::fromJson(QJsonObject{}), defaults);
    EXPECT_THROW(MeetAgeSettings::fromJson(QJsonArray{}), JsonReadError);
    EXPECT_THROW(MeetAgeSettings::fromJson(QJsonValue(QStringLiteral("usa-swimming"))), JsonReadError);
}

} // namespace
} // namespace qvl
