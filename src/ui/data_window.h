#pragma once

// The data window: the one span of dates that the application's lists show
// (all time, the past year, the past three years, the season, or custom
// dates), and the free functions through which pages filter meets and
// results with it. All date arithmetic uses the shared Gregorian calendar in
// the current time zone; intervals are closed (a span ends at 23:59:59 of its
// last day).

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/meet.h"
#include "model/shared_list.h"
#include "model/swim_result.h"
#include "model/team.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

class DatabaseIndex;
struct TeamDatabase;

enum class DataWindowKind { all, pastYear, past3Years, season, custom };

template <>
struct EnumTraits<DataWindowKind> {
    static constexpr const char* typeName = "DataWindowKind";
    static constexpr std::array<EnumCase<DataWindowKind>, 5> cases{{
        {DataWindowKind::all, "all"},
        {DataWindowKind::pastYear, "pastYear"},
        {DataWindowKind::past3Years, "past3Years"},
        {DataWindowKind::season, "season"},
        {DataWindowKind::custom, "custom"},
    }};
};

// The text of a kind in the window menus and pickers: "All time", "Past
// year", "Past 3 years", "This season", "Custom…".
QString dataWindowKindMenuText(DataWindowKind kind);

// A closed span of moments: both ends are inside.
struct DateInterval {
    QDateTime start;
    QDateTime end;

    bool operator==(const DateInterval&) const = default;
    bool contains(const QDateTime& moment) const { return moment >= start && moment <= end; }
};

// The last second of the moment's day (the start of the next day minus one
// second); the start of the day itself when the calendar gives no next day.
QDateTime endOfDay(const QDateTime& moment);

// The start of the latest season that begins on or before the day `day`,
// for a season beginning on `month`/`dayOfMonth` (clamped to 1-12 and 1-31;
// a day past the month's end carries over as the calendar does).
QDateTime seasonStart(const QDateTime& day, qint64 month, qint64 dayOfMonth);

struct DataWindow {
    DataWindowKind kind = DataWindowKind::all;
    QDateTime customStart; // only the calendar day counts
    QDateTime customEnd;   // only the calendar day counts
    qint64 seasonStartMonth = 9;
    qint64 seasonStartDay = 1;

    bool operator==(const DataWindow&) const = default;

    // The window used when nothing is stored: all time, custom dates from a
    // calendar year before `now` to `now` (both at the start of their day),
    // seasons beginning on September 1.
    static DataWindow makeDefault(const QDateTime& now);

    // The span the window shows as of `now`; none for all time. A usable
    // team season (start not after end) replaces the computed season.
    std::optional<DateInterval> interval(const QDateTime& now, const std::optional<DateInterval>& teamSeason) const;

    // "All time", "Past year", "Past 3 years", or the span's two dates joined
    // by " – " for the season and custom kinds. Not localized.
    QString label(const QDateTime& now, const std::optional<DateInterval>& teamSeason) const;
};

// The team season as of `now`: of the teams with both season dates set and
// the start not after the end, the first (in team order) whose season holds
// `now`; else the one with the latest start (the earlier team on a tie);
// none when no team has usable dates.
std::optional<DateInterval> teamSeasonOf(const QList<Team>& teams, const QDateTime& now);

// The number of distinct seasons (years of season starts) in which the
// database's results' meets began.
qint64 seasonsOfSwims(const TeamDatabase& database, qint64 month, qint64 day);

// The meets the window shows, in their given order: those starting inside
// the span, and, while the span reaches today, those still running or to
// come. No interval: every meet.
QList<Meet> meetsInDataWindow(const QList<Meet>& meets, const std::optional<DateInterval>& interval,
                              const QDateTime& now = QDateTime::currentDateTime());
// Whether the window shows the meet, by the rule above.
bool meetInDataWindow(const Meet& meet, const std::optional<DateInterval>& interval,
                      const QDateTime& now = QDateTime::currentDateTime());
// How many of the meets the window shows, read in place.
qsizetype meetsInDataWindowCount(const SharedList<Meet>& meets, const std::optional<DateInterval>& interval,
                                 const QDateTime& now = QDateTime::currentDateTime());

// The results the window shows, in their given order: those whose swim date
// (else their meet's start date) lies inside the span, and those with no
// date at all. No interval: every result.
QList<SwimResult> resultsInDataWindow(const QList<SwimResult>& results, const std::optional<DateInterval>& interval,
                                      const DatabaseIndex& index);
// Whether the window shows the result, by the rule above.
bool resultInDataWindow(const SwimResult& result, const std::optional<DateInterval>& interval,
                        const DatabaseIndex& index);

// Latest start date first; equal start dates keep their order.
void sortMeetsNewestFirst(QList<Meet>& meets);
// The same order over the meets in place: their addresses, valid while the
// list is unchanged.
std::vector<const Meet*> meetPointersNewestFirst(const SharedList<Meet>& meets);
// The same order over addresses of meets.
void sortMeetPointersNewestFirst(std::vector<const Meet*>& meets);

} // namespace qvl
