#include "ui/data_window.h"

#include "model/database_index.h"
#include "model/team_database.h"

#include <QSet>

#include <gtest/gtest.h>

namespace qvl {
namespace data_window_test {
namespace {

QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

Meet meet(const QString& name, const QDateTime& start, const QDateTime& end)
{
    Meet m;
    m.name = name;
    m.startDate = start;
    m.endDate = end;
    return m;
}

QStringList names(const QList<Meet>& meets)
{
    QStringList list;
    for (const Meet& m : meets)
        list << m.name;
    return list;
}

TEST(DataWindow, SpansOnFixedDays)
{
    DataWindow custom;
    custom.kind = DataWindowKind::custom;
    custom.customStart = local(2024, 5, 20, 12);
    custom.customEnd = local(2024, 1, 10, 12);
    DataWindow february = DataWindow{DataWindowKind::season, {}, {}, 2, 31};
    const DateInterval teamSeason{local(2023, 11, 15, 12), local(2024, 3, 30, 12)};
    const DateInterval unusable{local(2024, 4, 1), local(2024, 3, 1)};

    const struct {
        const char* name;
        DataWindow window;
        QDateTime now;
        std::optional<DateInterval> team;
        std::optional<DateInterval> expected;
    } cases[] = {
        {"all time", DataWindow{}, local(2024, 3, 1, 15), std::nullopt, std::nullopt},
        {"past year: 365 days back across 29 February", DataWindow{DataWindowKind::pastYear, {}, {}, 9, 1},
         local(2024, 3, 1, 15), std::nullopt, DateInterval{local(2023, 3, 2), local(2024, 3, 1, 23, 59, 59)}},
        {"past 3 years: 1095 days", DataWindow{DataWindowKind::past3Years, {}, {}, 9, 1}, local(2024, 3, 1, 15),
         std::nullopt, DateInterval{local(2021, 3, 2), local(2024, 3, 1, 23, 59, 59)}},
        {"season, day before the start", DataWindow{DataWindowKind::season, {}, {}, 9, 1}, local(2024, 8, 31, 22),
         std::nullopt, DateInterval{local(2023, 9, 1), local(2024, 8, 31, 23, 59, 59)}},
        {"season, on the start", DataWindow{DataWindowKind::season, {}, {}, 9, 1}, local(2024, 9, 1, 0, 0, 1),
         std::nullopt, DateInterval{local(2024, 9, 1), local(2025, 8, 31, 23, 59, 59)}},
        {"season of February 31 resolved by the calendar", february, local(2024, 6, 1), std::nullopt,
         DateInterval{local(2024, 3, 2), local(2025, 3, 1, 23, 59, 59)}},
        {"team season replaces the computed one", DataWindow{DataWindowKind::season, {}, {}, 9, 1},
         local(2024, 8, 31), teamSeason, DateInterval{local(2023, 11, 15), local(2024, 3, 30, 23, 59, 59)}},
        {"a reversed team season is not used", DataWindow{DataWindowKind::season, {}, {}, 9, 1}, local(2024, 8, 31),
         unusable, DateInterval{local(2023, 9, 1), local(2024, 8, 31, 23, 59, 59)}},
        {"custom dates in reverse order", custom, local(2030, 1, 1), std::nullopt,
         DateInterval{local(2024, 1, 10), local(2024, 5, 20, 23, 59, 59)}},
        {"a day of the clock change ends at 23:59:59", DataWindow{DataWindowKind::pastYear, {}, {}, 9, 1},
         local(2024, 3, 10, 12), std::nullopt, DateInterval{local(2023, 3, 11), local(2024, 3, 10, 23, 59, 59)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto span = c.window.interval(c.now, c.team);
        ASSERT_EQ(span.has_value(), c.expected.has_value());
        if (span) {
            EXPECT_EQ(span->start, c.expected->start) << span->start.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(span->end, c.expected->end) << span->end.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(DataWindow, LabelsAndDefaults)
{
    const QDateTime now = local(2024, 3, 1, 15);
    DataWindow window = DataWindow::makeDefault(now);
    EXPECT_EQ(window.kind, DataWindowKind::all);
    EXPECT_EQ(window.customStart, local(2023, 3, 1));
    EXPECT_EQ(window.customEnd, local(2024, 3, 1));
    EXPECT_EQ(window.seasonStartMonth, 9);
    EXPECT_EQ(window.seasonStartDay, 1);
    EXPECT_EQ(window.label(now, std::nullopt), QStringLiteral("All time"));
    window.kind = DataWindowKind::past3Years;
    EXPECT_EQ(window.label(now, std::nullopt), QStringLiteral("Past 3 years"));
    window.kind = DataWindowKind::season;
    EXPECT_EQ(window.label(now, std::nullopt), QStringLiteral("9/1/2023 – 8/31/2024"));
    window.kind = DataWindowKind::custom;
    window.customStart = local(2024, 2, 29, 12);
    window.customEnd = local(2023, 12, 5, 12);
    EXPECT_EQ(window.label(now, std::nullopt), QStringLiteral("12/5/2023 – 2/29/2024"));
    EXPECT_EQ(rawValue(DataWindowKind::past3Years), QStringLiteral("past3Years"));
    EXPECT_EQ(enumFromRaw<DataWindowKind>(QStringLiteral("Season")), std::nullopt);
}

TEST(DataWindow, SeasonStartOnOrBeforeADay)
{
    EXPECT_EQ(seasonStart(local(2024, 9, 1, 18), 9, 1), local(2024, 9, 1));
    EXPECT_EQ(seasonStart(local(2024, 8, 31, 18), 9, 1), local(2023, 9, 1));
    EXPECT_EQ(seasonStart(local(2024, 1, 5), 0, 0), local(2024, 1, 1)) << "clamped to January 1";
    EXPECT_EQ(seasonStart(local(2024, 1, 5), 13, 40), local(2023, 12, 31)) << "clamped to December 31";
}

TEST(DataWindow, TeamSeasonPrefersTheOneHoldingNowThenTheLatestStart)
{
    auto team = [](std::optional<QDateTime> start, std::optional<QDateTime> end) {
        Team t;
        t.seasonStart = start;
        t.seasonEnd = end;
        return t;
    };
    const QDateTime now = local(2024, 3, 1, 12);
    const Team old = team(local(2020, 9, 1), local(2021, 6, 1));
    const Team recent = team(local(2022, 9, 1), local(2023, 6, 1));
    const Team recentTwin = team(local(2022, 9, 1), local(2023, 7, 1));
    const Team current = team(local(2023, 9, 1), local(2024, 6, 1));
    const Team currentToo = team(local(2024, 1, 1), local(2024, 12, 1));
    const Team reversed = team(local(2025, 1, 1), local(2024, 1, 1));
    const Team open = team(local(2025, 1, 1), std::nullopt);

    EXPECT_EQ(teamSeasonOf({}, now), std::nullopt);
    EXPECT_EQ(teamSeasonOf({reversed, open}, now), std::nullopt);
    EXPECT_EQ(teamSeasonOf({old, currentToo, current}, now),
              (DateInterval{*currentToo.seasonStart, *currentToo.seasonEnd}));
    EXPECT_EQ(teamSeasonOf({old, recent, recentTwin, reversed}, now),
              (DateInterval{*recent.seasonStart, *recent.seasonEnd}));
}

TEST(DataWindow, MeetsInTheWindowIncludeRunningAndComingMeets)
{
    const QDateTime now = local(2024, 3, 15, 10);
    const QList<Meet> meets{
        meet(QStringLiteral("ended today"), local(2023, 1, 5), local(2024, 3, 15, 9)),
        meet(QStringLiteral("next month"), local(2024, 4, 20), local(2024, 4, 21)),
        meet(QStringLiteral("two years ago"), local(2022, 3, 1), local(2022, 3, 2)),
        meet(QStringLiteral("last summer"), local(2023, 7, 1), local(2023, 7, 2)),
        meet(QStringLiteral("end before start"), local(2023, 1, 1), local(2022, 12, 1)),
    };
    const DataWindow pastYear{DataWindowKind::pastYear, {}, {}, 9, 1};
    EXPECT_EQ(names(meetsInDataWindow(meets, pastYear.interval(now, std::nullopt), now)),
              (QStringList{QStringLiteral("ended today"), QStringLiteral("next month"), QStringLiteral("last summer")}));
    const DataWindow lastMonth{DataWindowKind::custom, local(2023, 1, 1), local(2024, 2, 15), 9, 1};
    EXPECT_EQ(names(meetsInDataWindow(meets, lastMonth.interval(now, std::nullopt), now)),
              (QStringList{QStringLiteral("ended today"), QStringLiteral("last summer"),
                           QStringLiteral("end before start")}));
    EXPECT_EQ(meetsInDataWindow(meets, std::nullopt, now).size(), meets.size());

    // Counting and testing one meet, as the pages do over the database's
    // own list, follow the same rule.
    const SharedList<Meet> stored = meets;
    EXPECT_EQ(meetsInDataWindowCount(stored, pastYear.interval(now, std::nullopt), now), 3);
    EXPECT_EQ(meetsInDataWindowCount(stored, lastMonth.interval(now, std::nullopt), now), 3);
    EXPECT_EQ(meetsInDataWindowCount(stored, std::nullopt, now), 5);
    EXPECT_TRUE(meetInDataWindow(meets[1], pastYear.interval(now, std::nullopt), now));
    EXPECT_FALSE(meetInDataWindow(meets[1], lastMonth.interval(now, std::nullopt), now));
    EXPECT_FALSE(meetInDataWindow(meets[2], pastYear.interval(now, std::nullopt), now));
    EXPECT_TRUE(meetInDataWindow(meets[2], std::nullopt, now));
}

TEST(DataWindow, ResultsInTheWindowUseTheSwimDateElseTheMeetsStart)
{
    TeamDatabase db;
    const Meet inside = meet(QStringLiteral("in"), local(2024, 2, 1), local(2024, 2, 1));
    const Meet outside = meet(QStringLiteral("out"), local(2020, 2, 1), local(2020, 2, 1));
    db.meets = {inside, outside};
    const DatabaseIndex index(db);
    auto result = [](const QUuid& meetID, std::optional<QDateTime> swimDate) {
        SwimResult r;
        r.meetID = meetID;
        r.swimDate = swimDate;
        return r;
    };
    const QList<SwimResult> results{
        result(inside.id, std::nullopt),                    // kept: the meet's start
        result(outside.id, std::nullopt),                   // dropped
        result(outside.id, local(2024, 1, 1)),              // kept: its own date
        result(inside.id, local(2019, 1, 1)),               // dropped: its own date wins
        result(QUuid::createUuid(), std::nullopt),          // kept: no date at all
    };
    const DateInterval span{local(2023, 6, 1), local(2024, 6, 1)};
    const QList<SwimResult> shown = resultsInDataWindow(results, span, index);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].id, results[0].id);
    EXPECT_EQ(shown[1].id, results[2].id);
    EXPECT_EQ(shown[2].id, results[4].id);
    EXPECT_EQ(resultsInDataWindow(results, std::nullopt, index).size(), 5);
}

TEST(DataWindow, NewestFirstIsStableAndSeasonsOfSwimsCountsDistinctSeasons)
{
    QList<Meet> meets{meet(QStringLiteral("a"), local(2023, 1, 1), local(2023, 1, 1)),
                      meet(QStringLiteral("b"), local(2024, 1, 1), local(2024, 1, 1)),
                      meet(QStringLiteral("c"), local(2023, 1, 1), local(2023, 1, 1))};
    const SharedList<Meet> stored = meets;
    sortMeetsNewestFirst(meets);
    EXPECT_EQ(names(meets), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    // The same order over the stored meets, pointing at them rather than
    // at copies.
    const std::vector<const Meet*> sorted = meetPointersNewestFirst(stored);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0], &stored.at(1));
    EXPECT_EQ(sorted[1], &stored.at(0));
    EXPECT_EQ(sorted[2], &stored.at(2));
    EXPECT_TRUE(meetPointersNewestFirst(SharedList<Meet>()).empty());

    TeamDatabase db;
    const QList<QDateTime> starts{local(2020, 10, 1), local(2021, 8, 31), local(2021, 9, 1), local(2022, 12, 1),
                                  local(2023, 3, 1)};
    for (const QDateTime& start : starts)
        db.meets.append(meet(QString(), start, start));
    db.meets.append(meet(QStringLiteral("no swims"), local(2010, 1, 1), local(2010, 1, 1)));
    for (qsizetype i = 0; i < starts.size(); ++i) {
        SwimResult r;
        r.meetID = db.meets[i].id;
        db.results.append(r);
    }
    // Seasons beginning September 1: 2020, 2020, 2021, 2022, 2022.
    EXPECT_EQ(seasonsOfSwims(db, 9, 1), 3);
    EXPECT_EQ(seasonsOfSwims(db, 1, 1), 4);
    EXPECT_EQ(seasonsOfSwims(TeamDatabase{}, 9, 1), 0);
}

// The count takes each season's year from its first day worked out once per
// year; it must name the year seasonStart names for every meet, across the
// moments where the two could part: just before and at the season's first
// day, late on the day before, the days of the clock changes, a first day
// some years lack (February 29) or none has (February 31), a meet with no
// valid start.
TEST(DataWindow, SeasonsOfSwimsNamesTheYearsSeasonStartNames)
{
    const QList<QDateTime> starts{local(2020, 8, 31, 23, 59, 59), local(2020, 9, 1), local(2021, 9, 1, 0, 0, 1),
                                  local(2022, 3, 13, 2, 30), local(2022, 11, 6, 1, 30), local(2023, 2, 28, 23, 59),
                                  local(2023, 3, 1), local(2024, 2, 29, 12), local(2025, 1, 1), local(2019, 12, 31, 23),
                                  QDateTime()};
    struct Case {
        int month;
        int day;
    };
    const Case cases[] = {{9, 1}, {1, 1}, {2, 29}, {2, 31}, {3, 13}, {11, 6}, {12, 31}, {0, 0}, {13, 40}};
    for (const Case& c : cases) {
        // One database per meet: the count is then the number of seasons
        // that meet's year makes, compared meet by meet, and all together.
        QSet<int> expectedYears;
        TeamDatabase all;
        for (const QDateTime& start : starts) {
            TeamDatabase one;
            one.meets.append(meet(QString(), start, start));
            SwimResult r;
            r.meetID = one.meets[0].id;
            one.results.append(r);
            all.meets.append(one.meets[0]);
            all.results.append(r);
            const int year = sharedGregorianCalendar().day(seasonStart(start, c.month, c.day)).year();
            expectedYears.insert(year);
            SCOPED_TRACE(QStringLiteral("%1/%2 from %3").arg(c.month).arg(c.day).arg(start.toString(Qt::ISODate)).toStdString());
            // Two meets of one season count once; a meet a day later in
            // another season shows which year the first was given.
            TeamDatabase pair = one;
            Meet twin = meet(QString(), start, start);
            pair.meets.append(twin);
            SwimResult t;
            t.meetID = twin.id;
            pair.results.append(t);
            EXPECT_EQ(seasonsOfSwims(pair, c.month, c.day), 1);
            for (const QDateTime& other : starts) {
                TeamDatabase two = one;
                Meet second = meet(QString(), other, other);
                two.meets.append(second);
                SwimResult s;
                s.meetID = second.id;
                two.results.append(s);
                const int otherYear = sharedGregorianCalendar().day(seasonStart(other, c.month, c.day)).year();
                EXPECT_EQ(seasonsOfSwims(two, c.month, c.day), year == otherYear ? 1 : 2)
                    << "with " << other.toString(Qt::ISODate).toStdString();
            }
        }
        EXPECT_EQ(seasonsOfSwims(all, c.month, c.day), expectedYears.size()) << c.month << "/" << c.day;
    }
}

} // namespace
} // namespace data_window_test
} // namespace qvl
