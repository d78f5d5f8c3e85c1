#pragma once

// The lists of the Home page's lower cards, computed from one database value
// and its index each time the page is drawn: the next meets, the past meets
// with results, today's practices, and the texts of their rows. Pure;
// "today" is the start of `now`'s day in the shared calendar.

#include "model/database_index.h"
#include "model/practice_calendar_entry.h"
#include "ui/data_window.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace qvl {

struct TeamDatabase;

// Meets whose end date is today or later (the data window does not apply),
// earliest start first (equal starts keep their database order), at most 6.
QList<Meet> homeUpcomingMeets(const TeamDatabase& db, const QDateTime& now);

// Meets that ended before today, lie in the window (no interval, a start
// inside it, or, while it reaches today, a later of start and end today or
// later) and have results in the index; newest start first (stable), at
// most 5.
QList<Meet> homeRecentResultMeets(const TeamDatabase& db, const DatabaseIndex& index,
                                  const std::optional<DateInterval>& interval, const QDateTime& now);

// The practice calendar entries dated on `now`'s day, in stored order.
QList<PracticeCalendarEntry> homeTodaysPractices(const TeamDatabase& db, const QDateTime& now);

// "6/1/2025 – 6/3/2025 · SCY · 12 events · entries due 5/25/2025 · bonus on":
// the deadline and bonus parts only when the meet has them (the bonus part
// only while its rule is on).
QString homeMeetDetailLine(const Meet& meet);

// "8 ind · 2 relays": the meet's individual and relay entries.
QString homeMeetEntryCounts(const Meet& meet, const DatabaseIndex& index);

// The two texts of a recent-results row: "6/1/2025 · 14 swims · " and
// "1 lifetime best" / "3 lifetime bests" (also "0 lifetime bests").
struct HomeResultsLine {
    QString swims;
    qint64 lifetimeBests = 0;
    QString bests;
};
HomeResultsLine homeResultsLine(const Meet& meet, const DatabaseIndex& index);

// The practice's title, "Practice" when it has none.
QString homePracticeTitle(const PracticeCalendarEntry& entry);
// The first three non-empty lines of the practice's text, joined by " · ".
QString homePracticeSummary(const PracticeCalendarEntry& entry);

// A recent database's file name without its extension.
QString homeRecentDatabaseTitle(const QString& path);
// The titles of a list of recent databases, in its order: the file name
// without its extension, and where two share it, " — " and the folder it is
// in (its name, or the whole folder where those are alike too), so that
// each entry can be told apart without a tooltip.
QStringList homeRecentDatabaseTitles(const QStringList& paths);

} // namespace qvl
