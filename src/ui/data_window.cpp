/*
 * Turns a window kind into a closed span of whole days and tests meets and results against that
 * span. DataWindow::interval comes first, fed with the season teamSeasonOf picks from the teams;
 * its result then goes to the filters, which read an empty optional as no limit. Day sums pass
 * through the shared calendar's start of day, so spans begin where a day begins and end one second
 * before the next. Meets have a further rule for those running or to come, held in one test that
 * the list, single and counting functions share. The sorts share one comparison in the same way.
 */
#include "ui/data_window.h"

#include "model/database_index.h"
#include "model/dates.h"
#include "model/team_database.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace qvl {

namespace data_window {
namespace {

const GregorianCalendar& calendar()
{
    return sharedGregorianCalendar();
}

QDateTime startOfDay(const QDateTime& moment)
{
    return calendar().startOfDay(moment);
}

// The start of the day `days` days away from the moment's day.
QDateTime daysAway(const QDateTime& moment, qint64 days)
{
    // Adding days keeps the clock time, and a day whose midnight a clock change skips starts
    // later, say at 01:00. Taking the start of day again brings the moved moment back to 00:00 on
    // an ordinary day. Callers test the result with isValid().
    const QDateTime moved = startOfDay(moment).addDays(days);
    return moved.isValid() ? startOfDay(moved) : QDateTime();
}

} // namespace
} // namespace data_window

QString dataWindowKindMenuText(DataWindowKind kind)
{
    switch (kind) {
    case DataWindowKind::all:
        return QStringLiteral("All time");
    case DataWindowKind::pastYear:
        return QStringLiteral("Past year");
    case DataWindowKind::past3Years:
        return QStringLiteral("Past 3 years");
    case DataWindowKind::season:
        return QStringLiteral("This season");
    case DataWindowKind::custom:
        return QStringLiteral("Custom…");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Going through the next day's start rather than adding 24 hours keeps this right on days of 23 or
// 25 hours.
QDateTime endOfDay(const QDateTime& moment)
{
    const QDateTime start = data_window::startOfDay(moment);
    const QDateTime next = data_window::daysAway(moment, 1);
    return next.isValid() ? next.addSecs(-1) : start;
}

// With a season starting on September 1, the day 2024-10-05 gives 2024-09-01, while 2024-03-10
// comes before that year's start and so gives 2023-09-01.
QDateTime seasonStart(const QDateTime& day, qint64 month, qint64 dayOfMonth)
{
    month = std::clamp<qint64>(month, 1, 12);
    dayOfMonth = std::clamp<qint64>(dayOfMonth, 1, 31);
    const QDateTime dayStart = data_window::startOfDay(day);
    const qint64 year = data_window::calendar().day(day).year();
    const std::optional<QDateTime> thisYear = data_window::calendar().date(year, month, dayOfMonth, 12);
    // When the calendar has no such date this year, the day itself stands in and is returned by
    // the next test.
    const QDateTime candidate = thisYear ? data_window::startOfDay(*thisYear) : dayStart;
    if (candidate <= dayStart)
        return candidate;
    const std::optional<QDateTime> lastYear = data_window::calendar().date(year - 1, month, dayOfMonth, 12);
    return lastYear ? data_window::startOfDay(*lastYear) : candidate;
}

DataWindow DataWindow::makeDefault(const QDateTime& now)
{
    DataWindow window;
    const QDateTime yearAgo = now.addYears(-1);
    // From February 29 the step back lands on February 28, since addYears keeps to the month. The
    // kind and the season's start stay at the values the struct declares.
    window.customStart = data_window::startOfDay(yearAgo.isValid() ? yearAgo : now);
    window.customEnd = data_window::startOfDay(now);
    return window;
}

std::optional<DateInterval> DataWindow::interval(const QDateTime& now,
                                                 const std::optional<DateInterval>& teamSeason) const
{
    const QDateTime today = data_window::startOfDay(now);
    // Both end days count: on 2025-03-10, 365 days back gives 2024-03-10 00:00 to 2025-03-10
    // 23:59:59, which touches 366 calendar days.
    auto daysBack = [&](qint64 days) {
        const QDateTime start = data_window::daysAway(today, -days);
        return DateInterval{start.isValid() ? start : today, endOfDay(today)};
    };
    switch (kind) {
    case DataWindowKind::all:
        return std::nullopt;
    case DataWindowKind::pastYear:
        // 365 days, not one calendar year.
        return daysBack(365);
    case DataWindowKind::past3Years:
        // Three times 365, so a leap day in between moves the start: 2025-03-10 gives 2022-03-11,
        // not March 10.
        return daysBack(1095);
    case DataWindowKind::season: {
        // A season whose start is after its end is passed over here and the computed one below is
        // used.
        if (teamSeason && teamSeason->start <= teamSeason->end)
            return DateInterval{data_window::startOfDay(teamSeason->start), endOfDay(teamSeason->end)};
        // The computed season runs to the day before its next start: 2024-09-01 gives an end of
        // 2025-08-31 23:59:59. That end usually lies ahead of today, which lets meets still to
        // come through the filter.
        const QDateTime start = seasonStart(today, seasonStartMonth, seasonStartDay);
        QDateTime next = start.addYears(1);
        if (!next.isValid())
            next = start;
        QDateTime lastDay = data_window::daysAway(next, -1);
        if (!lastDay.isValid())
            lastDay = next;
        return DateInterval{start, endOfDay(lastDay)};
    }
    case DataWindowKind::custom: {
        // The two dates may be given in either order: May 10 and May 3 give May 3 00:00 to May 10
        // 23:59:59.
        const QDateTime first = std::min(customStart, customEnd);
        const QDateTime last = std::max(customStart, customEnd);
        return DateInterval{data_window::startOfDay(first), endOfDay(last)};
    }
    }
    return std::nullopt;
}

QString DataWindow::label(const QDateTime& now, const std::optional<DateInterval>& teamSeason) const
{
    switch (kind) {
    case DataWindowKind::all:
    case DataWindowKind::pastYear:
    case DataWindowKind::past3Years:
        return dataWindowKindMenuText(kind);
    case DataWindowKind::season:
    case DataWindowKind::custom:
        break;
    }
    // The dates come from the same calculation the filters use, so the text names the span that is
    // shown.
    const std::optional<DateInterval> span = interval(now, teamSeason);
    if (!span)
        return dataWindowKindMenuText(kind);
    return screenDateText(span->start) + QStringLiteral(" – ") + screenDateText(span->end);
}

std::optional<DateInterval> teamSeasonOf(const QList<Team>& teams, const QDateTime& now)
{
    QList<DateInterval> seasons;
    for (const Team& team : teams) {
        if (team.seasonStart && team.seasonEnd && *team.seasonStart <= *team.seasonEnd)
            seasons.append(DateInterval{*team.seasonStart, *team.seasonEnd});
    }
    if (seasons.isEmpty())
        return std::nullopt;
    for (const DateInterval& season : std::as_const(seasons)) {
        if (season.contains(now))
            return season;
    }
    // The pointer refers into `seasons`, which must not change until the copy is returned. The
    // strict comparison below keeps the earlier team when two starts are equal.
    const DateInterval* latest = &seasons.front();
    for (const DateInterval& season : std::as_const(seasons)) {
        if (season.start > latest->start)
            latest = &season;
    }
    return *latest;
}

qint64 seasonsOfSwims(const TeamDatabase& database, qint64 month, qint64 day)
{
    // A meet without results adds no season, so the meets are first narrowed to those some result
    // refers to.
    QSet<QUuid> swumMeets;
    for (const SwimResult& result : database.results)
        swumMeets.insert(result.meetID);
    // The year of seasonStart(meet.startDate): the meet's own year once that
    // year's season has begun (or where that year has no such date), else the
    // year before, where that one has it. Each year's first day of season is
    // worked out once, not once per meet: with thousands of meets, the time
    // zone sums of a start of day per meet were most of the count, and it is
    // made while a database opens.
    month = std::clamp<qint64>(month, 1, 12);
    day = std::clamp<qint64>(day, 1, 31);
    QHash<qint64, std::optional<QDateTime>> seasonBegins;
    // Years without a start date are remembered too, as an empty optional. The returned reference
    // points into the hash, and a later call may insert and make it invalid.
    const auto begins = [&](qint64 year) -> const std::optional<QDateTime>& {
        auto found = seasonBegins.find(year);
        if (found == seasonBegins.end()) {
            std::optional<QDateTime> start = data_window::calendar().date(year, month, day, 12);
            if (start)
                start = data_window::startOfDay(*start);
            found = seasonBegins.insert(year, start);
        }
        return *found;
    };
    QSet<int> years;
    for (const Meet& meet : database.meets) {
        if (!swumMeets.contains(meet.id))
            continue;
        const int year = data_window::calendar().day(meet.startDate).year();
        // A start of day lies at or before a moment exactly when it lies at
        // or before that moment's start of day.
        const std::optional<QDateTime>& thisYear = begins(year);
        // The order of the tests matters: `thisYear` must be read before begins(year - 1), which
        // may insert into the hash. With a September 1 start, meets on 2024-10-05 and 2025-03-02
        // both give 2024 and count as one season.
        years.insert(!thisYear || *thisYear <= meet.startDate || !begins(year - 1) ? year : year - 1);
    }
    return years.size();
}

namespace data_window {
namespace {

// The window's test of a meet, with today worked out once for a whole list.
class MeetWindowTest {
public:
    // The interval is held by reference, so it must outlive the test and its copies. `m_today`
    // stays invalid without an interval, which is harmless because the call operator returns
    // before reading it.
    MeetWindowTest(const std::optional<DateInterval>& interval, const QDateTime& now)
        : m_interval(interval), m_reachesToday(interval && interval->end >= startOfDay(now)),
          m_today(interval ? startOfDay(now) : QDateTime())
    {
    }
    // If today is March 10 and the span ends today, a meet starting on April 5 is shown although
    // it starts after the end. If the span ended on March 9, the same meet is left out.
    bool operator()(const Meet& meet) const
    {
        if (!m_interval)
            return true;
        // `endDate` may lie before `startDate` in stored data: the later of
        // the two is the meet's last day.
        return m_interval->contains(meet.startDate)
            || (m_reachesToday && std::max(meet.startDate, meet.endDate) >= m_today);
    }

private:
    const std::optional<DateInterval>& m_interval;
    bool m_reachesToday;
    QDateTime m_today;
};

// Equal starts give false both ways, as std::stable_sort needs to keep their order.
bool newerStart(const Meet& a, const Meet& b)
{
    return a.startDate > b.startDate;
}

} // namespace
} // namespace data_window

QList<Meet> meetsInDataWindow(const QList<Meet>& meets, const std::optional<DateInterval>& interval,
                              const QDateTime& now)
{
    if (!interval)
        return meets;
    const data_window::MeetWindowTest shows(interval, now);
    QList<Meet> shown;
    for (const Meet& meet : meets) {
        if (shows(meet))
            shown.append(meet);
    }
    return shown;
}

// Today is worked out again on every call, so a whole list is better passed to meetsInDataWindow.
bool meetInDataWindow(const Meet& meet, const std::optional<DateInterval>& interval, const QDateTime& now)
{
    return data_window::MeetWindowTest(interval, now)(meet);
}

qsizetype meetsInDataWindowCount(const SharedList<Meet>& meets, const std::optional<DateInterval>& interval,
                                 const QDateTime& now)
{
    if (!interval)
        return meets.size();
    // Uses the same test as meetsInDataWindow, so the count equals the size of that list for the
    // same arguments.
    return std::count_if(meets.cbegin(), meets.cend(), data_window::MeetWindowTest(interval, now));
}

QList<SwimResult> resultsInDataWindow(const QList<SwimResult>& results, const std::optional<DateInterval>& interval,
                                      const DatabaseIndex& index)
{
    if (!interval)
        return results;
    QList<SwimResult> shown;
    for (const SwimResult& result : results) {
        if (resultInDataWindow(result, interval, index))
            shown.append(result);
    }
    return shown;
}

// Takes no `now`, because results have no rule for what is still to come. A result without a swim
// date whose meet is not in the index has no date left to test and stays shown.
bool resultInDataWindow(const SwimResult& result, const std::optional<DateInterval>& interval,
                        const DatabaseIndex& index)
{
    if (!interval)
        return true;
    std::optional<QDateTime> date = result.swimDate;
    if (!date) {
        if (const Meet* meet = index.meet(result.meetID))
            date = meet->startDate;
    }
    return !date || interval->contains(*date);
}

void sortMeetsNewestFirst(QList<Meet>& meets)
{
    std::stable_sort(meets.begin(), meets.end(), data_window::newerStart);
}

std::vector<const Meet*> meetPointersNewestFirst(const SharedList<Meet>& meets)
{
    // Sorting addresses moves no Meet.
    std::vector<const Meet*> sorted;
    sorted.reserve(size_t(meets.size()));
    for (const Meet& meet : meets)
        sorted.push_back(&meet);
    sortMeetPointersNewestFirst(sorted);
    return sorted;
}

// The pointers are dereferenced while comparing, so none may be null.
void sortMeetPointersNewestFirst(std::vector<const Meet*>& meets)
{
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet* a, const Meet* b) { return data_window::newerStart(*a, *b); });
}

} // namespace qvl
