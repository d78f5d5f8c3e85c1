/*
 * Covers season plans as nested records: a plan holds weeks, a week holds days, and a day may hold
 * a practice, grouped practices, a meet or a blackout reason. Yards add up from days to weeks to
 * the plan, and an unreadable value travels the same way, so one bad day makes the whole plan
 * unreadable. Missing keys are different: they take defaults, some of them computed from a date or
 * from the moment of reading. The fixture helpers dig out single weeks and days, which the tests
 * alter and put back. Weekday and name checks expect New York as the local time zone.
 */
#include "model/season_plan_record.h"
#include "record_checks.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace qvl {
namespace season_plan_record_test {
namespace {

using test::fixtureObject;
using test::jsonText;
using test::parseJson;
using test::reads;
using test::withJson;

QJsonArray fixturePlans()
{
    return fixtureObject(QStringLiteral("model/season_plans.json")).value(QLatin1String("seasonPlans")).toArray();
}

// Looks in the first plan only. An index past the end gives an undefined value and so an empty
// object, which reads as a week of defaults instead of failing.
QJsonObject fixtureWeek(int index)
{
    return fixturePlans().at(0)[QLatin1String("weeks")][index].toObject();
}

QJsonObject fixtureDay(int week, int index)
{
    return fixtureWeek(week).value(QLatin1String("days"))[index].toObject();
}

QDateTime local(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

// Sets the default locale for one scope, so names made with the user's
// locale are predictable.
class ScopedLocale {
public:
    // The initializer runs before the body, so m_saved gets the default that was in force before
    // setDefault() replaces it. QLocale() without arguments is a copy of the current default.
    explicit ScopedLocale(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // the locale does not leak into the tests that run after it.
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST(PlannedDay, EmptyObjectAndNewDay)
{
    // The read is bracketed by two clock readings, so the default date can be checked as a range.
    // The check holds even if a new second starts in between.
    const QDateTime before = nowWholeSeconds();
    const PlannedDay day = PlannedDay::fromJson(QJsonObject{});
    const QDateTime after = nowWholeSeconds();
    EXPECT_FALSE(day.id.isNull());
    EXPECT_GE(day.date, before);
    EXPECT_LE(day.date, after);
    // The free function dayOfWeek() returns something that can be empty, and dereferencing it
    // relies on the date being valid, which the two range checks above need as well.
    EXPECT_EQ(day.dayOfWeek, *dayOfWeek(day.date));
    EXPECT_EQ(day.zone, EnergyZone::off);
    EXPECT_EQ(day.targetYards, 0);
    EXPECT_EQ(day.session, DaySession::single);
    EXPECT_FALSE(day.practice || day.groupedPractices || day.meet || day.blackoutReason || day.linkedDayID);
    EXPECT_FALSE(day.hasMeet());
    // Nothing optional is written.
    EXPECT_EQ(day.toJson().toObject().keys(),
              (QStringList{"date", "dayOfWeek", "id", "session", "targetYards", "zone"}));

    const PlannedDay fresh;
    EXPECT_EQ(fresh.dayOfWeek, *dayOfWeek(fresh.date));

    // Without "dayOfWeek" the weekday comes from the date just read, in the
    // local calendar: 02:00 UTC on Thursday 4 September is Wednesday evening
    // in New York.
    EXPECT_EQ(PlannedDay::fromJson(parseJson(R"({"date": "2025-09-03T16:00:00Z"})")).dayOfWeek, DayOfWeek::wednesday);
    EXPECT_EQ(PlannedDay::fromJson(parseJson(R"({"date": "2025-09-04T02:00:00Z"})")).dayOfWeek, DayOfWeek::wednesday);
    // An invalid date has no weekday, and Monday stands in for it.
    EXPECT_EQ(PlannedDay::weekdayOf(QDateTime()), DayOfWeek::monday);
}

TEST(PlannedDay, Yards)
{
    auto practiceOf = [](qint64 yards) {
        Practice p;
        p.totalYards = yards;
        return p;
    };
    // An absent optional and an empty list are different inputs: the first leaves the day without
    // grouped practices, the second gives it a map with no entries.
    struct Case {
        const char* name;
        std::optional<qint64> practice;
        std::optional<std::vector<qint64>> grouped;
        qint64 yards;
    };
    // Groups train side by side, so their yards are averaged, not added: (3000 + 4001) / 2 is 3500
    // in whole numbers. A present but empty map has to give 0 without dividing by its size. A
    // practice of the day's own takes precedence, and the groups beside it do not count.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, 0},
        {"a practice", 5000, std::nullopt, 5000},
        {"grouped practices average, rounded down", std::nullopt, std::vector<qint64>{3000, 4001}, 3500},
        {"grouped practices present but empty", std::nullopt, std::vector<qint64>{}, 0},
        {"a practice beside grouped practices", 5000, std::vector<qint64>{3000, 4001}, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlannedDay day;
        if (c.practice)
            day.practice = practiceOf(*c.practice);
        if (c.grouped) {
            // Creating the map before the loop matters for the empty list: the loop then does
            // nothing, but the member is present.
            day.groupedPractices.emplace();
            const auto groups = allCases<TrainingGroup>();
            // Each amount gets a group of its own, because a map entry for a group already present
            // would be ignored by emplace() and would change the average.
            for (size_t i = 0; i < c.grouped->size(); ++i)
                day.groupedPractices->emplace(groups.at(i), practiceOf(c.grouped->at(i)));
        }
        EXPECT_EQ(day.yards(), c.yards);
    }
}

TEST(SeasonPlanRecord, FixtureRoundTripsAndTotals)
{
    const QJsonArray plans = fixturePlans();
    // Asserted, not just expected, because the elements are accessed by index below and a shorter
    // array would make those accesses meaningless.
    ASSERT_EQ(plans.size(), 2);
    for (const QJsonValue& plan : plans)
        test::expectRoundTrip<SeasonPlanRecord>(plan);

    const SeasonPlanRecord record = SeasonPlanRecord::fromJson(plans.at(0));
    ASSERT_EQ(record.weeks.size(), 2u);
    const PlannedDay& grouped = record.weeks[0].days[1];
    // Stops the test here if the member is absent, since the next lines dereference it.
    ASSERT_TRUE(grouped.groupedPractices);
    EXPECT_EQ(grouped.groupedPractices->size(), 2u);
    EXPECT_EQ(grouped.groupedPractices->at(TrainingGroup::distance).totalYards, 4001);
    EXPECT_EQ(grouped.session, DaySession::pm);
    EXPECT_TRUE(grouped.linkedDayID);
    EXPECT_TRUE(record.weeks[1].days[0].hasMeet());
    EXPECT_EQ(record.weeks[0].days[2].blackoutReason, QStringLiteral("Facility Closure"));
    // 5000 + (4001 + 3000) / 2 + 0, and a meet week of 0.
    EXPECT_EQ(record.weeks[0].totalYards(), 8500);
    EXPECT_EQ(record.weeks[1].totalYards(), 0);
    EXPECT_EQ(record.totalYards(), 8500);
    EXPECT_EQ(PlannedWeek{}.totalYards(), 0);

    // The working form has the same parts, with "savedAt" in place of the
    // record's team and dates.
    QJsonObject plan = plans.at(0).toObject();
    plan.remove(QStringLiteral("teamID"));
    plan.remove(QStringLiteral("createdAt"));
    plan.remove(QStringLiteral("updatedAt"));
    plan.insert(QStringLiteral("savedAt"), QStringLiteral("2025-08-25T12:00:00Z"));
    test::expectRoundTrip<SeasonPlan>(plan);
    // Without the key the optional stays empty and is not written back, so both forms of the plan
    // have to survive the trip.
    plan.remove(QStringLiteral("savedAt"));
    test::expectRoundTrip<SeasonPlan>(plan);
}

TEST(SeasonPlanRecord, MissingKeysTakeDefaults)
{
    const QJsonObject day = fixtureDay(0, 1);
    // The weekday of the day's date: 3 September 2025 is a Wednesday.
    test::expectMissingKeysTakeDefaults<PlannedDay>(day, {{QStringLiteral("dayOfWeek"), 4}},
                                                    {QStringLiteral("id"), QStringLiteral("date")});
    // Weekdays are numbered from Sunday as 1, so 3 is Tuesday. The keys named in the last argument
    // have no fixed default to compare with: an ID is newly made and a date is the moment of
    // reading.
    test::expectMissingKeysTakeDefaults<PlannedDay>(fixtureDay(0, 0), {{QStringLiteral("dayOfWeek"), 3}},
                                                    {QStringLiteral("id"), QStringLiteral("date")});
    test::expectMissingKeysTakeDefaults<PlannedWeek>(fixtureWeek(0), {}, {QStringLiteral("id"), QStringLiteral("startDate")});
    // The setup joins the keys without a fixed default because its own start is the current day.
    test::expectMissingKeysTakeDefaults<SeasonPlanRecord>(
        fixturePlans().at(0).toObject(), {},
        {QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("updatedAt"), QStringLiteral("setup")});

    // Only an ID and a name: the default setup of the moment of reading, no
    // weeks, no team, created and updated now.
    const QDateTime before = nowWholeSeconds();
    const SeasonPlanRecord record = SeasonPlanRecord::fromJson(
        parseJson(R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": "Spring"})"));
    const QDateTime after = nowWholeSeconds();
    EXPECT_TRUE(record.setup == SeasonSetup{});
    EXPECT_EQ(record.setup.startDate, startOfCurrentDay());
    EXPECT_TRUE(record.weeks.empty());
    EXPECT_FALSE(record.teamID);
    EXPECT_GE(record.createdAt, before);
    EXPECT_LE(record.updatedAt, after);
    EXPECT_EQ(record.totalYards(), 0);

    const PlannedWeek week = PlannedWeek::fromJson(QJsonObject{});
    EXPECT_EQ(week.weekNumber, 1);
    EXPECT_EQ(week.phase, SeasonPhase::generalPrep);
    EXPECT_EQ(week.volumeMultiplier, 1.0);
    EXPECT_TRUE(SeasonPlan::fromJson(QJsonObject{}).setup == SeasonSetup{});
    EXPECT_FALSE(SeasonPlan::fromJson(QJsonObject{}).savedAt);
}

TEST(SeasonPlanRecord, AnUnreadablePartFailsTheWholePlan)
{
    const QJsonObject plan = fixturePlans().at(0).toObject();
    const QJsonObject week = fixtureWeek(0);
    const QJsonObject day = fixtureDay(0, 1);
    // Qt's JSON containers are values: toArray() hands out a copy, so the changed array has to be
    // inserted again or the plan would keep its old week. The captured original stays untouched
    // for the next row.
    auto planWithWeek = [&](const QJsonObject& changedWeek) {
        QJsonObject p = plan;
        QJsonArray weeks = p.value(QLatin1String("weeks")).toArray();
        weeks.replace(0, changedWeek);
        p.insert(QStringLiteral("weeks"), weeks);
        return p;
    };
    // Replaces the day at index 1, the one with grouped practices, and then lets planWithWeek put
    // the changed week into the plan.
    auto planWithDay = [&](const QJsonObject& changedDay) {
        QJsonObject w = week;
        QJsonArray days = w.value(QLatin1String("days")).toArray();
        days.replace(1, changedDay);
        w.insert(QStringLiteral("days"), days);
        return planWithWeek(w);
    };
    // Grouped practices are stored as a flat array that alternates group and practice, so index 3
    // is the practice of the second pair. Its 3000 yards tell it apart from the 1 yard used beside
    // it at the end of the test.
    const QString gp = jsonText(day.value(QLatin1String("groupedPractices"))[3]).c_str();
    struct Case {
        const char* name;
        QJsonObject object;
    };
    // The rows break a value at each depth, from the plan itself down to a practice inside a
    // group. A value of the wrong kind is not replaced by a default, as a missing one would be,
    // and the part holding it is not dropped. Grouped practices need complete pairs in group,
    // practice order, so an odd length, swapped pairs and an object keyed by group are all
    // refused.
    const Case cases[] = {
        {"a phase that is no phase", planWithWeek(withJson(week, "phase", R"("Peak")"))},
        {"a week number as text", planWithWeek(withJson(week, "weekNumber", R"("1")"))},
        {"a volume as text", planWithWeek(withJson(week, "volumeMultiplier", R"("1.0")"))},
        {"a zone without its dash", planWithDay(withJson(day, "zone", R"("EN2")"))},
        {"a session in capitals", planWithDay(withJson(day, "session", R"("PM")"))},
        {"weekday 0", planWithDay(withJson(day, "dayOfWeek", "0"))},
        {"weekday as a name", planWithDay(withJson(day, "dayOfWeek", R"("Wed")"))},
        {"grouped practices of odd length", planWithDay(withJson(day, "groupedPractices", R"(["Sprint"])"))},
        {"grouped practices keyed by an object", planWithDay(withJson(day, "groupedPractices", R"({"Sprint": {}})"))},
        {"a practice where a group belongs", planWithDay(withJson(day, "groupedPractices", "[{}, {}]"))},
        {"a group in lower case", planWithDay(withJson(day, "groupedPractices", R"(["sprint", {}])"))},
        {"a grouped practice with an unknown level",
         planWithDay(withJson(day, "groupedPractices", R"(["Sprint", {"level": "Elite"}])"))},
        {"a practice with equipment in lower case", planWithDay(withJson(day, "practice", R"({"requiredEquipment": ["fins"]})"))},
        {"a meet's date as a number", planWithDay(withJson(day, "meet", R"({"date": 5})"))},
        {"a blackout reason as a number", planWithDay(withJson(day, "blackoutReason", "1"))},
        {"a link that is no UUID", planWithDay(withJson(day, "linkedDayID", R"("next")"))},
        {"a setup with an unknown level", withJson(plan, "setup", R"({"level": "Elite"})")},
        {"a team that is no UUID", withJson(plan, "teamID", R"("Riverside")")},
        {"weeks as an object", withJson(plan, "weeks", "{}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(reads<SeasonPlanRecord>(c.object));
    }
    // Grouped practices repeat a group: the later pair wins.
    const QJsonObject repeated = withJson(day, "groupedPractices",
                                      ("[\"Sprint\", {\"totalYards\": 1}, \"Sprint\", " + gp.toStdString() + "]").c_str());
    EXPECT_EQ(PlannedDay::fromJson(repeated).groupedPractices->at(TrainingGroup::sprint).totalYards, 3000);
}

TEST(SeasonPlanRecord, Names)
{
    // Has to be in place before the first name is made, because the month names and the order of
    // day and month come from the default locale.
    const ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    SeasonSetup setup;
    // Local midnight turned into UTC, so a name made from the stored value has to convert back to
    // local time to show the right day.
    setup.startDate = local(2025, 9, 2).toUTC();
    setup.endDate = local(2025, 12, 23).toUTC();
    EXPECT_EQ(SeasonPlan::defaultName(setup).toStdString(), "Sep 2 – Dec 23");

    SeasonPlanRecord record;
    record.setup = setup;
    EXPECT_EQ(record.displayName().toStdString(), "Sep 2 – Dec 23");
    record.name = QStringLiteral("Fall");
    EXPECT_EQ(record.displayName(), QStringLiteral("Fall"));
    // Only an empty name falls back to the dates. Spaces count as a name and are returned
    // untrimmed.
    record.name = QStringLiteral("  ");
    EXPECT_EQ(record.displayName(), QStringLiteral("  "));

    // The unnamed fixture plan shows its dates in local time: it starts at
    // midnight on 1 September in New York, 04:00 UTC.
    EXPECT_EQ(SeasonPlanRecord::fromJson(fixturePlans().at(1)).displayName().toStdString(), "Sep 1 – Dec 19");
}

} // namespace
} // namespace season_plan_record_test
} // namespace qvl
