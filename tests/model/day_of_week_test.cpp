/*
 * Checks how weekdays are made from raw numbers, moments and JSON, how sets and key/value tables
 * of enumerations are read and written as JSON, and which texts the training enumerations are
 * stored under. JSON cases pass through parseJson into readJson, which throws JsonReadError on a
 * form it refuses; reads is used where only the refusal matters. Written JSON is compared as text,
 * so element order counts.
 */
#include "model/day_of_week.h"
#include "model/json_set_coding.h"
#include "model/practice.h"
#include "model/training_level.h"
#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::parseJson;
using test::reads;

TEST(DayOfWeek, OnlyOneToSevenAreWeekdays)
{
    // Raw numbers start at Sunday, unlike QDate::dayOfWeek(), where 1 is Monday, so Qt's number
    // can't be passed in unchanged.
    EXPECT_FALSE(dayOfWeekFromRaw(0));
    EXPECT_FALSE(dayOfWeekFromRaw(8));
    EXPECT_EQ(dayOfWeekFromRaw(1), DayOfWeek::sunday);
    EXPECT_EQ(dayOfWeekFromRaw(7), DayOfWeek::saturday);
    QStringList names;
    for (DayOfWeek day : allDaysOfWeek())
        names.append(QString::number(dayOfWeekRawValue(day)) + dayOfWeekShortName(day));
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "1Sun 2Mon 3Tue 4Wed 5Thu 6Fri 7Sat");
}

TEST(DayOfWeek, WeekdayOfAMomentFollowsTheLocalCalendar)
{
    // 2025-09-03 is a Wednesday. 02:00 UTC on the 4th is still the 3rd in New York.
    EXPECT_EQ(dayOfWeek(QDateTime(QDate(2025, 9, 3), QTime(12, 0), Qt::LocalTime)), DayOfWeek::wednesday);
    // Needs a process time zone more than two hours behind UTC. New York is four hours behind in
    // September, which makes this 22:00 on the 3rd.
    EXPECT_EQ(dayOfWeek(QDateTime(QDate(2025, 9, 4), QTime(2, 0), Qt::UTC)), DayOfWeek::wednesday);
    EXPECT_EQ(dayOfWeek(QDateTime(QDate(2025, 9, 7), QTime(0, 0), Qt::LocalTime)), DayOfWeek::sunday);
    EXPECT_FALSE(dayOfWeek(QDateTime()));
}

TEST(DayOfWeek, StartOfCurrentDayIsLocalMidnightToday)
{
    const QDateTime start = startOfCurrentDay();
    // The moment is local midnight but is carried in UTC, so it has to be converted back before
    // its time or date is read.
    EXPECT_EQ(start.timeSpec(), Qt::UTC);
    EXPECT_EQ(start.toLocalTime().time(), QTime(0, 0));
    EXPECT_EQ(start.toLocalTime().date(), QDate::currentDate());
}

TEST(DayOfWeek, JsonFormsOfWeekdaysAndSessions)
{
    struct Case {
        const char* json;
        bool weekday;
    };
    // The number must be whole as well as in range, and a quoted "3" is refused although its digit
    // would fit.
    const Case weekdays[] = {{"1", true}, {"7", true}, {"0", false}, {"8", false}, {"4.5", false}, {"\"3\"", false}, {"null", false}};
    for (const Case& c : weekdays) {
        SCOPED_TRACE(c.json);
        // Only JsonReadError counts as a refusal; another exception type would escape the loop and
        // fail the test.
        bool ok = true;
        try {
            (void)readJson<DayOfWeek>(parseJson(c.json));
        } catch (const JsonReadError&) {
            ok = false;
        }
        EXPECT_EQ(ok, c.weekday);
    }
    EXPECT_EQ(test::jsonText(writeJson(DayOfWeek::friday)), "[6]");

    EXPECT_EQ(enumFromRaw<DaySession>(u"am"), DaySession::am);
    EXPECT_FALSE(enumFromRaw<DaySession>(u"AM"));
    EXPECT_EQ(rawValue(DaySession::single), QStringLiteral("single"));
}

TEST(SetJson, RepeatsCollapseAndTheWriterSorts)
{
    const auto days = readJson<SetJson<DayOfWeek>>(parseJson("[2, 2, 4]")).values;
    EXPECT_EQ(days, (std::set<DayOfWeek>{DayOfWeek::monday, DayOfWeek::wednesday}));
    const auto reordered = readJson<SetJson<DayOfWeek>>(parseJson("[6, 2]"));
    // Input order is not kept: 6, 2 comes back as 2, 6.
    EXPECT_EQ(test::jsonText(reordered.toJson()), "[2,6]");
    EXPECT_FALSE(reads<SetJson<DayOfWeek>>(parseJson("{}")));
    // One bad element refuses the whole set, even though 2 is a valid day.
    EXPECT_FALSE(reads<SetJson<DayOfWeek>>(parseJson("[2, 9]")));
}

TEST(EnumTableJson, AlternatingKeysAndValues)
{
    using Table = EnumTableJson<TrainingGroup, qint64>;
    const auto table = readJson<Table>(parseJson(R"(["Sprint", 1, "IM", 2, "Sprint", 3])")).values;
    // The later pair of a repeated key wins.
    EXPECT_EQ(table, (std::map<TrainingGroup, qint64>{{TrainingGroup::sprint, 3}, {TrainingGroup::im, 2}}));
    // Pairs are written in the map's key order, which follows the enumeration and not the
    // alphabet, so Sprint precedes IM.
    EXPECT_EQ(test::jsonText(Table{table}.toJson()), R"(["Sprint",3,"IM",2])");
    const char* bad[] = {
        R"(["Sprint", 1, "IM"])", // odd length
        R"({"Sprint": 1})",       // an object is not the table's form
        R"([1, "Sprint"])",       // a value where a key belongs
        R"(["sprint", 1])",       // not a raw value
        R"(["Sprint", "1"])",     // a value of the wrong form
    };
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(reads<Table>(parseJson(json)));
    }
    // No pairs at all is still a valid table, unlike an odd length.
    EXPECT_TRUE(readJson<Table>(parseJson("[]")).values.empty());
}

// The raw values are file format: every stored text of the practice and
// season enumerations, in declaration order.
TEST(TrainingEnums, RawValuesInListingOrder)
{
    // Joining with a bar that none of the texts contains lets one comparison check spelling, order
    // and count together.
    auto texts = [](auto cases) {
        QStringList out;
        for (auto c : cases)
            out.append(rawValue(c));
        return out.join(QLatin1Char('|')).toStdString();
    };
    EXPECT_EQ(texts(allCases<TrainingLevel>()), "10 & Under|11-12|13-14|High School|College|Masters");
    EXPECT_EQ(texts(allCases<TrainingGroup>()), "Distance|Mid-Distance|Sprint|Stroke|IM|Mixed");
    EXPECT_EQ(texts(allCases<PracticeFocus>()),
              "Random / Auto|Distance|Mid-Distance|Sprint|Stroke / 200s|IM|Drills / Skills|Recovery");
    EXPECT_EQ(texts(allCases<EnergyZone>()), "EN-1|EN-1 Secondary|EN-2|EN-3|Sprint|Recovery|Meet|Off");
    EXPECT_EQ(texts(allCases<EquipmentItem>()),
              "Fins|Paddles|Naked Paddles|Snorkel|Pull Buoy|Kickboard|Chutes|Tennis Balls|Towers / Power Tower|"
              "Resistance Cords|Drag Suit|Drag Bucket|Sticks");
    // Only exact raw values map to a case.
    EXPECT_EQ(enumFromRaw<TrainingLevel>(u"College"), TrainingLevel::college);
    EXPECT_FALSE(enumFromRaw<TrainingLevel>(u"college"));
    EXPECT_FALSE(enumFromRaw<TrainingLevel>(u"10 & under"));
    // The stored text has a hyphen, so even this near match is refused.
    EXPECT_FALSE(enumFromRaw<TrainingGroup>(u"Mid Distance"));
}

} // namespace
} // namespace qvl
