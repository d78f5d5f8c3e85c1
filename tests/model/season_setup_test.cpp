/*
 * Checks a season setup: its dates, level, weekly peak and practice days, with the meets,
 * constraints, pool and two-a-day schedule nested in it. Some defaults depend on other values, so
 * the end date follows the start and the peak follows the level. Spans are counted in local
 * calendar days although the instants are stored in UTC, and the rows around clock changes show
 * the difference. A schedule is one of four kinds, and writing it keeps just the keys that belong
 * to its kind. Expected days and texts assume New York as the local time zone.
 */
#include "model/season_setup.h"
#include "record_checks.h"

#include <gtest/gtest.h>

namespace qvl {
namespace season_setup_test {
namespace {

using test::fixtureObject;
using test::jsonText;
using test::parseJson;
using test::reads;
using test::withJson;

// The index picks one of the fixture's plans, the first by default. An index out of range gives an
// empty object, which would read as a default setup.
QJsonObject fixtureSetup(int plan = 0)
{
    return fixtureObject(QStringLiteral("model/season_plans.json"))
        .value(QLatin1String("seasonPlans"))[plan][QLatin1String("setup")]
        .toObject();
}

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

TEST(SeasonSetup, DefaultSetup)
{
    const SeasonSetup setup;
    EXPECT_EQ(setup.startDate, startOfCurrentDay());
    // The 112 days are added in local time, so the end stays at midnight even when the clocks
    // change in between. Added to the UTC value, they would land on 23:00 or 01:00 local time in
    // such a season.
    EXPECT_EQ(setup.endDate.toLocalTime(), setup.startDate.toLocalTime().addDays(112));
    EXPECT_EQ(setup.endDate.toLocalTime().time(), QTime(0, 0));
    EXPECT_EQ(setup.level, TrainingLevel::college);
    EXPECT_EQ(setup.peakWeeklyYards, 55000);
    EXPECT_EQ(setup.practiceDays, (std::set<DayOfWeek>{DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday,
                                                       DayOfWeek::thursday, DayOfWeek::friday, DayOfWeek::saturday}));
    EXPECT_EQ(setup.defaultPracticeMinutes, 90);
    EXPECT_EQ(setup.defaultInstructionalTimeMinutes, 2);
    EXPECT_TRUE(setup.meets.empty());
    EXPECT_TRUE(setup.constraints == SeasonConstraints{});
    EXPECT_TRUE(setup.poolSetup == PoolSetup{});
    EXPECT_TRUE(setup.groupSplitDays.empty());
    EXPECT_EQ(setup.twoADaySchedule.kind(), TwoADaySchedule::Kind::off);
    // 112 days are 16 full weeks, and the day after them opens a 17th.
    EXPECT_EQ(setup.weekCount(), 17);
    EXPECT_EQ(setup.toJson()[QLatin1String("constraints")][QLatin1String("phaseBounds")].toObject().size(), 5);

    EXPECT_TRUE(SeasonSetup::fromJson(QJsonObject{}) == SeasonSetup{});
}

TEST(SeasonSetup, FixtureRoundTrips)
{
    // Both plans are checked, and the trace names the plan a failure belongs to.
    for (int plan : {0, 1}) {
        SCOPED_TRACE(plan);
        test::expectRoundTrip<SeasonSetup>(fixtureSetup(plan));
    }
    const SeasonSetup setup = SeasonSetup::fromJson(fixtureSetup());
    EXPECT_EQ(setup.level, TrainingLevel::highSchool);
    // The next line uses the first meet, so a wrong size has to end the test here.
    ASSERT_EQ(setup.meets.size(), 2u);
    EXPECT_TRUE(setup.meets[0].isChampionshipMeet);
    EXPECT_EQ(setup.twoADaySchedule.kind(), TwoADaySchedule::Kind::range);
    // Weekdays in any order read back as the same set.
    EXPECT_TRUE(SeasonSetup::fromJson(withJson(fixtureSetup(), "practiceDays", "[6, 2, 4, 3, 5, 5]")) == setup);
}

TEST(SeasonSetup, MissingKeysTakeDefaults)
{
    const QJsonObject full = fixtureSetup();
    // The end follows the start just read; the peak follows the level just read.
    const QDateTime start = readJson<QDateTime>(full.value(QLatin1String("startDate")));
    // With "endDate" removed, the expected value is computed from the fixture's start, in local
    // time like the default itself. The expected 40000 is the peak for the high school level
    // stored in the fixture. Start and level therefore have to be read before the values derived
    // from them. The start is set apart because its own default is the current day.
    test::expectMissingKeysTakeDefaults<SeasonSetup>(
        full,
        {{QStringLiteral("endDate"), writeJson(start.toLocalTime().addDays(112))},
         {QStringLiteral("peakWeeklyYards"), 40000}},
        {QStringLiteral("startDate")});

    struct Case {
        const char* json;
        TrainingLevel level;
        qint64 peak;
    };
    // A peak given in the JSON wins over the one for the level, as 30000 does for a level whose
    // own peak is 15000. A null counts as a missing key, so the last row ends up with the default
    // level and the peak that goes with it.
    const Case cases[] = {
        {R"({"level": "Masters"})", TrainingLevel::masters, 22000},
        {R"({"level": "10 & Under"})", TrainingLevel::ageGroup10U, 15000},
        {R"({"level": "11-12"})", TrainingLevel::ageGroup11to12, 22000},
        {R"({"level": "13-14"})", TrainingLevel::ageGroup13to14, 30000},
        {R"({"level": "High School"})", TrainingLevel::highSchool, 40000},
        {R"({"level": "10 & Under", "peakWeeklyYards": 30000})", TrainingLevel::ageGroup10U, 30000},
        {R"({"level": null, "peakWeeklyYards": null})", TrainingLevel::college, 55000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const SeasonSetup setup = SeasonSetup::fromJson(parseJson(c.json));
        EXPECT_EQ(setup.level, c.level);
        EXPECT_EQ(setup.peakWeeklyYards, c.peak);
    }

    // A start alone: the end is 112 days later, 17 weeks.
    const SeasonSetup startOnly = SeasonSetup::fromJson(parseJson(R"({"startDate": "2025-09-01T04:00:00Z"})"));
    // 04:00 UTC on 1 September is midnight in New York, and 112 days later it is midnight on 22
    // December. QDateTime compares instants, so it does not matter which zone either side is
    // expressed in.
    EXPECT_EQ(startOnly.endDate, local(2025, 12, 22));
    EXPECT_EQ(startOnly.weekCount(), 17);
    // A start whose 112th day cannot be stored keeps the start as its end.
    const SeasonSetup lastYear = SeasonSetup::fromJson(parseJson(R"({"startDate": "9999-12-01T12:00:00Z"})"));
    // 112 days after 1 December 9999 falls in the year 10000. Start and end being equal, the
    // season still has a valid span.
    EXPECT_EQ(lastYear.endDate, lastYear.startDate);
}

TEST(SeasonSetup, UnreadableValuesFailTheSetup)
{
    const QJsonObject full = fixtureSetup();
    // The lane sits two levels down, inside the pool setup, so this row also shows that a fault
    // there reaches the setup as a whole.
    const char* laneWithoutCount =
        R"({"laneAssignments":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","laneNumber":1,"group":"IM"}]})";
    struct Case {
        const char* name;
        QJsonObject object;
    };
    // A missing key of the setup takes a default, but a value that is present has to be readable.
    // Weekdays run from 1 for Sunday to 7 for Saturday, which rules out both 0 and 9. A range
    // needs both of its ends, and a null end is no better than none. Schedule dates have to carry
    // a time, so a bare "2025-09-01" is refused.
    const Case cases[] = {
        {"level in lower case", withJson(full, "level", R"("college")")},
        {"a practice day that is no weekday", withJson(full, "practiceDays", "[2, 9]")},
        {"group split days as names", withJson(full, "groupSplitDays", R"(["Wed"])")},
        {"peak as text", withJson(full, "peakWeeklyYards", R"("55000")")},
        {"minutes with a fraction", withJson(full, "defaultPracticeMinutes", "90.5")},
        {"a meet's name as a number", withJson(full, "meets", R"([{"name": 5}])")},
        {"a championship flag as text", withJson(full, "meets", R"([{"isChampionshipMeet": "yes"}])")},
        {"constraints with an unknown rest rule", withJson(full, "constraints", R"({"restSpacing": "Never"})")},
        {"a lane without a swimmer count", withJson(full, "poolSetup", laneWithoutCount)},
        {"a schedule kind in capitals", withJson(full, "twoADaySchedule", R"({"kind": "Off"})")},
        {"a range without a start", withJson(full, "twoADaySchedule", R"({"kind": "range", "end": "2025-09-30T04:00:00Z"})")},
        {"a range with a null end",
         withJson(full, "twoADaySchedule", R"({"kind": "range", "start": "2025-09-01T04:00:00Z", "end": null})")},
        {"a recurring weekday 0", withJson(full, "twoADaySchedule", R"({"kind": "recurring", "weekdays": [0]})")},
        {"schedule dates without a time", withJson(full, "twoADaySchedule", R"({"kind": "specificDates", "dates": ["2025-09-01"]})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(reads<SeasonSetup>(c.object));
    }
}

TEST(SeasonSetup, WeekCountCountsCalendarDays)
{
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime end;
        qint64 weeks;
    };
    // The count is the number of full weeks plus one, and at least 1, even for a reversed or
    // invalid span. Time of day matters: 1 September 10:00 to 8 September 09:00 touches dates 7
    // days apart but holds only 6 full days. Dividing hours by 168 would fail around clock
    // changes: 167 hours would give 1 week instead of 2, and 168.5 hours would give 2 instead of
    // 1.
    const Case cases[] = {
        {"same day", local(2025, 9, 1), local(2025, 9, 1), 1},
        {"6 days", local(2025, 9, 1), local(2025, 9, 7), 1},
        {"7 days", local(2025, 9, 1), local(2025, 9, 8), 2},
        {"end before start", local(2025, 9, 8), local(2025, 9, 1), 1},
        {"an hour short of 7 days", local(2025, 9, 1, 10), local(2025, 9, 8, 9), 1},
        {"112 days", local(2025, 9, 1), local(2025, 12, 22), 17},
        // Spring forward on 9 March: 7 calendar days are only 167 hours.
        {"7 days over spring forward", local(2025, 3, 3), local(2025, 3, 10), 2},
        {"14 days over spring forward", local(2025, 3, 3), local(2025, 3, 17), 3},
        // Fall back on 2 November: 6 days 23.5 hours are 168.5 hours.
        {"just under 7 days over fall back", local(2025, 10, 27), local(2025, 11, 2, 23, 30), 1},
        {"7 days over fall back", local(2025, 10, 27), local(2025, 11, 3), 2},
        {"invalid end", local(2025, 9, 1), QDateTime(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeasonSetup setup;
        // The values are stored in UTC, so weekCount() has to go back to local time to find
        // calendar days.
        setup.startDate = c.start.toUTC();
        // An invalid end is passed on as a plain invalid QDateTime, without a conversion that has
        // nothing to convert.
        setup.endDate = c.end.isValid() ? c.end.toUTC() : QDateTime();
        EXPECT_EQ(setup.weekCount(), c.weeks);
    }
}

TEST(TwoADaySchedule, ReadWriteAndSummary)
{
    struct Case {
        const char* json;
        TwoADaySchedule::Kind kind;
        const char* written;
        const char* summary;
    };
    // Weekdays and dates are kept sorted and without repeats: [6, 2, 4, 2] is written as [2,4,6],
    // and four dates with one repeated become three. Keys that do not belong to the kind are
    // dropped, like the weekdays beside a null kind. An empty weekday list means opposite things:
    // a recurring schedule has no days, while a range covers every day.
    const Case cases[] = {
        {"{}", TwoADaySchedule::Kind::off, R"({"kind":"off"})", "Off"},
        {R"({"kind": null, "weekdays": [2]})", TwoADaySchedule::Kind::off, R"({"kind":"off"})", "Off"},
        {R"({"kind": "recurring"})", TwoADaySchedule::Kind::recurring, R"({"kind":"recurring","weekdays":[]})", "No days"},
        {R"({"kind": "recurring", "weekdays": [6, 2, 4, 2]})", TwoADaySchedule::Kind::recurring,
         R"({"kind":"recurring","weekdays":[2,4,6]})", "Mon Wed Fri"},
        {R"({"kind": "recurring", "weekdays": [7, 1]})", TwoADaySchedule::Kind::recurring,
         R"({"kind":"recurring","weekdays":[1,7]})", "Sun Sat"},
        {R"({"kind": "specificDates"})", TwoADaySchedule::Kind::specificDates, R"({"dates":[],"kind":"specificDates"})",
         "0 dates"},
        {R"({"kind": "specificDates", "dates": ["2025-10-02T04:00:00Z"]})", TwoADaySchedule::Kind::specificDates,
         R"({"dates":["2025-10-02T04:00:00Z"],"kind":"specificDates"})", "1 date"},
        {R"({"kind": "specificDates", "dates": ["2025-10-09T04:00:00Z", "2025-10-02T04:00:00Z", "2025-10-09T04:00:00Z", "2025-09-30T04:00:00Z"]})",
         TwoADaySchedule::Kind::specificDates,
         R"({"dates":["2025-09-30T04:00:00Z","2025-10-02T04:00:00Z","2025-10-09T04:00:00Z"],"kind":"specificDates"})", "3 dates"},
        {R"({"kind": "range", "start": "2025-09-01T16:00:00Z", "end": "2025-12-19T17:00:00Z", "weekdays": [5, 3]})",
         TwoADaySchedule::Kind::range,
         R"({"end":"2025-12-19T17:00:00Z","kind":"range","start":"2025-09-01T16:00:00Z","weekdays":[3,5]})",
         "9/1/2025 – 12/19/2025, Tue Thu"},
        // The dates are local days: 02:00 UTC on 2 September is still 1 September in New York.
        {R"({"kind": "range", "start": "2025-09-02T02:00:00Z", "end": "2025-09-30T16:00:00Z"})", TwoADaySchedule::Kind::range,
         R"({"end":"2025-09-30T16:00:00Z","kind":"range","start":"2025-09-02T02:00:00Z","weekdays":[]})",
         "9/1/2025 – 9/30/2025, every day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const TwoADaySchedule schedule = TwoADaySchedule::fromJson(parseJson(c.json));
        EXPECT_EQ(schedule.kind(), c.kind);
        // QJsonObject keeps its keys in alphabetical order, so the written text is predictable:
        // "end" comes before "kind", and "kind" before "start".
        EXPECT_EQ(jsonText(schedule.toJson()), c.written);
        EXPECT_EQ(schedule.summary().toStdString(), c.summary);
        // Reads back what was just written, so the tidied form has to be stable: a second pass may
        // not change the schedule again.
        EXPECT_TRUE(TwoADaySchedule::fromJson(schedule.toJson()) == schedule);
    }

    // Built from the kind's own type without any JSON. Friday is given first, yet the set writes
    // Monday's 2 before Friday's 6.
    const TwoADaySchedule mondayFriday{TwoADaySchedule::Recurring{{DayOfWeek::friday, DayOfWeek::monday}}};
    EXPECT_EQ(jsonText(mondayFriday.toJson()), R"({"kind":"recurring","weekdays":[2,6]})");
    EXPECT_FALSE(mondayFriday == TwoADaySchedule{});
    // A kind alone is enough for a recurring schedule or one of specific dates, which then start
    // out empty, but not for a range.
    EXPECT_FALSE(reads<TwoADaySchedule>(parseJson(R"({"kind": "range"})")));
}

TEST(TrainingMeet, DefaultsAndRoundTrip)
{
    // The default date is the moment of reading, so it is checked against clock readings taken on
    // both sides of the call.
    const QDateTime before = nowWholeSeconds();
    const TrainingMeet meet = TrainingMeet::fromJson(QJsonObject{});
    const QDateTime after = nowWholeSeconds();
    EXPECT_FALSE(meet.id.isNull());
    EXPECT_TRUE(meet.name.isEmpty());
    EXPECT_GE(meet.date, before);
    EXPECT_LE(meet.date, after);
    EXPECT_FALSE(meet.isChampionshipMeet);
    const QJsonObject stored = fixtureSetup().value(QLatin1String("meets"))[0].toObject();
    test::expectRoundTrip<TrainingMeet>(stored);
    // The ID and the date are set apart because their defaults are new with each read; the
    // remaining keys have fixed ones.
    test::expectMissingKeysTakeDefaults<TrainingMeet>(stored, {}, {QStringLiteral("id"), QStringLiteral("date")});
}

} // namespace
} // namespace season_setup_test
} // namespace qvl
