/*
 * Checks the stored form of codes, favorite filters and custom age groups against three lists in
 * one fixture. For each type the tests cover which keys may be missing, which single values are
 * accepted or refused, whether the fixture's records survive reading and writing, and what a new
 * record writes. The contract and value tests start from the first record of a list, which first()
 * fetches; the round-trip tests take the entire list.
 */
#include "model/code.h"
#include "model/custom_age_group.h"
#include "model/dates.h"
#include "model/favorite_filter.h"

#include "model/record_checks.h"

namespace qvl {
namespace code_filter_age_group_test {
namespace {

using namespace qvl::test;

// A misspelt list name raises no error here: QJsonValue's conversions fall back to empty values,
// so the result would be an empty object.
QJsonObject first(const char* list)
{
    return fixtureObject(QStringLiteral("model/codes_filters_age_groups.json")).value(QLatin1String(list)).toArray().at(0).toObject();
}

TEST(Code, EveryKeyIsRequiredAndTheTypeIsAnExactRawValue)
{
    // The required keys come first and the optional ones second; a code has no optional key.
    expectRecordContract<Code>(first("codes"), {"id", "type", "code", "description"}, {});
    // The last column tells whether the read must succeed. The type is matched in full and by
    // case, so "YR" reads while "yr" and "Year" fail.
    expectValueCases<Code>(first("codes"), {
        {"type", R"("YR")", true},
        {"type", R"("WMS")", true},
        {"type", R"("yr")", false},
        {"type", R"("Year")", false},
        {"code", R"("")", true},
    });
}

TEST(Code, FixtureReadsWritesAndReadsAgain)
{
    const auto codes = expectFixtureRoundTrip<Code>(fixtureObject(QStringLiteral("model/codes_filters_age_groups.json")), "codes");
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].type, CodeType::schoolYear);
    EXPECT_EQ(codes[1].type, CodeType::meetDivision);
}

TEST(Code, NewAndMadeWithAllFields)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A new id differs on every run, so newRecordShape puts "<id>" in its place to allow
    // comparison with fixed text. Comparing whole objects also catches a key that should not be
    // written.
    EXPECT_EQ(newRecordShape(Code{}.toJson(), now, now),
              parseJson(R"({"id":"<id>","type":"GRP","code":"","description":""})").toObject());
    const QUuid id = QUuid::createUuid();
    const Code made{id, CodeType::teamDivision, QStringLiteral("D1"), QStringLiteral("Division 1")};
    EXPECT_TRUE(Code::fromJson(made.toJson()) == made);
    // A round trip would pass even if reading and writing shared the same wrong text, so the
    // stored text is pinned as well.
    EXPECT_EQ(made.toJson().toObject().value(QStringLiteral("type")).toString(), QStringLiteral("TDV"));
}

TEST(FavoriteFilter, KeysAreStrictExceptTeamCourseAndDates)
{
    expectRecordContract<FavoriteFilter>(first("favoriteFilters"),
                                     {"id", "name", "teamDivision", "group", "subgroup", "wmGroup", "wmSubgroup",
                                      "schoolYear", "isDefault"},
                                     {"teamID", "course", "sinceDate", "untilDate"});
    // An optional key may be absent, but a value that is present must be right: a course is one
    // exact capital letter, a date and time without a zone mark is refused, and "false" in quotes
    // is text, not a boolean.
    expectValueCases<FavoriteFilter>(first("favoriteFilters"), {
        {"course", R"("S")", true},
        {"course", R"("L")", true},
        {"course", R"("s")", false},
        {"course", R"("SCM")", false},
        {"teamID", R"("")", false},
        {"untilDate", R"("2025-03-15T16:00:00")", false},
        {"isDefault", R"("false")", false},
    });
}

TEST(FavoriteFilter, FixtureReadsWritesAndReadsAgain)
{
    const auto filters = expectFixtureRoundTrip<FavoriteFilter>(fixtureObject(QStringLiteral("model/codes_filters_age_groups.json")),
                                                                "favoriteFilters");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].course, Course::scm);
    EXPECT_TRUE(filters[0].isDefault);
    // This filter covers a round trip with optional fields left empty.
    EXPECT_FALSE(filters[1].course.has_value());
    EXPECT_FALSE(filters[1].teamID.has_value());
}

TEST(FavoriteFilter, NewFilterWritesItsNineRequiredKeys)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const FavoriteFilter filter;
    // The four optional fields are empty, so their keys must be left out altogether; a key written
    // as null would make the objects unequal.
    EXPECT_EQ(newRecordShape(filter.toJson(), now, now),
              parseJson(R"({"id":"<id>","name":"","teamDivision":"","group":"","subgroup":"","wmGroup":"",
                  "wmSubgroup":"","schoolYear":"","isDefault":false})").toObject());
    // The copy keeps the id, so the date alone makes the two unequal.
    FavoriteFilter dated = filter;
    dated.sinceDate = QDateTime(QDate(2024, 9, 1), QTime(16, 0), Qt::UTC);
    EXPECT_FALSE(dated == filter);
}

TEST(CustomAgeGroup, EveryKeyIsRequiredAndOneBadEventFailsTheBand)
{
    expectRecordContract<CustomAgeGroup>(first("customAgeGroups"),
                                     {"id", "lowAge", "highAge", "events", "order"}, {});
    // A good first event does not rescue a list whose second has the stroke "Z": the band fails,
    // and the bad event is not dropped. Ages must be whole numbers, so 8.5 fails, while a negative
    // order is accepted.
    expectValueCases<CustomAgeGroup>(first("customAgeGroups"), {
        {"events", "[]", true},
        {"events", R"([{"stroke":"F","distance":1,"isRelay":false}])", true},
        {"events", R"([{"stroke":"A","distance":50,"isRelay":false},{"stroke":"Z","distance":50,"isRelay":false}])", false},
        {"events", R"([{"stroke":"A","distance":50}])", false},
        {"events", R"(["A50I"])", false},
        {"lowAge", "8.5", false},
        {"order", "-4", true},
    });
    const QJsonObject bad = with(first("customAgeGroups"), "events",
                                 parseJson(R"([{"stroke":"A","distance":50,"isRelay":"no"}])"));
    // The error has to name the inner record and its key, not just the band's events list, so that
    // it leads to the bad value.
    EXPECT_EQ(failureWhere<CustomAgeGroup>(bad), QStringLiteral("EventKey.isRelay"));
}

TEST(CustomAgeGroup, FixtureReadsWritesAndReadsAgainKeepingEventOrder)
{
    const auto bands = expectFixtureRoundTrip<CustomAgeGroup>(fixtureObject(QStringLiteral("model/codes_filters_age_groups.json")),
                                                              "customAgeGroups");
    ASSERT_EQ(bands.size(), 2u);
    ASSERT_EQ(bands[0].events.size(), 3u);
    EXPECT_EQ(bands[0].events[1], (EventKey{Stroke::im, 200, false}));
    EXPECT_TRUE(bands[0].events[2].isRelay);
    EXPECT_EQ(ageRangeLabel(bands[0].lowAge, bands[0].highAge), QStringLiteral("11-12"));
    // This band's low age is above its high age and it still reads and writes back, so ages are
    // kept as stored.
    EXPECT_GT(bands[1].lowAge, bands[1].highAge) << "nothing is checked";

    CustomAgeGroup reordered = bands[0];
    // The id stays the same, so the order of events alone breaks equality.
    std::swap(reordered.events[0], reordered.events[1]);
    EXPECT_FALSE(reordered == bands[0]);
}

TEST(CustomAgeGroup, NewBandIsOpen)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const CustomAgeGroup band;
    EXPECT_EQ(newRecordShape(band.toJson(), now, now),
              parseJson(R"({"id":"<id>","lowAge":0,"highAge":109,"events":[],"order":0})").toObject());
    // The default range of 0 to 109 gets a word of its own, not "0-109" in the style of "11-12".
    EXPECT_EQ(ageRangeLabel(band.lowAge, band.highAge), QStringLiteral("Open"));
}

} // namespace
} // namespace code_filter_age_group_test
} // namespace qvl
