/*
 * Picks the meets, practices and recent files for a home page's lists and writes the texts of
 * their rows, keeping no state between calls. The meet functions filter pointers into the
 * database, sort them stably and let firstMeets() copy the few that are shown. The row texts look
 * up entries and results by meet id in the index, so the index has to belong to the same database
 * value as the meets.
 */
#include "app/home_list_panels.h"

#include "analysis/personal_bests.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace qvl {

namespace home_list_panels {
namespace {

constexpr qsizetype kUpcomingLimit = 6;
constexpr qsizetype kRecentLimit = 5;
constexpr qsizetype kSummaryLines = 3;

QString text(const char* key)
{
    return localized(QString::fromUtf8(key));
}

// The first `limit` meets, copied; the candidates are pointers into the
// database's list, so that only the meets shown are copied.
QList<Meet> firstMeets(const std::vector<const Meet*>& meets, qsizetype limit)
{
    QList<Meet> out;
    // Fewer candidates than the limit are all taken, and none give an empty list.
    const size_t count = std::min(meets.size(), size_t(limit));
    out.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        out.append(*meets[i]);
    return out;
}

} // namespace
} // namespace home_list_panels

QList<Meet> homeUpcomingMeets(const TeamDatabase& db, const QDateTime& now)
{
    // In UTC, as the meets' dates are, so that no comparison goes through
    // the time zone.
    const QDateTime today = sharedGregorianCalendar().startOfDay(now).toUTC();
    // The pointers refer to elements of db.meets, which must not change until firstMeets() has
    // copied the chosen ones.
    std::vector<const Meet*> meets;
    for (const Meet& meet : db.meets) {
        if (meet.endDate >= today)
            meets.push_back(&meet);
    }
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet* a, const Meet* b) { return a->startDate < b->startDate; });
    return home_list_panels::firstMeets(meets, home_list_panels::kUpcomingLimit);
}

QList<Meet> homeRecentResultMeets(const TeamDatabase& db, const DatabaseIndex& index,
                                  const std::optional<DateInterval>& interval, const QDateTime& now)
{
    const QDateTime today = sharedGregorianCalendar().startOfDay(now).toUTC();
    std::optional<DateInterval> window;
    if (interval)
        window = DateInterval{interval->start.toUTC(), interval->end.toUTC()};
    std::vector<const Meet*> meets;
    for (const Meet& meet : db.meets) {
        // The exact opposite of the test in homeUpcomingMeets(), so for the same moment no meet is
        // in both lists.
        if (!(meet.endDate < today))
            continue;
        // Ends before today are all that is left here, so the last part can hold only for a stored
        // end that precedes its start: start 20 June, end 2 June, today 10 June.
        const bool inWindow = !window || window->contains(meet.startDate)
            || (window->end >= today && std::max(meet.startDate, meet.endDate) >= today);
        if (!inWindow)
            continue;
        // A meet may be missing from the index or have an empty list there; both mean no results.
        const auto results = index.resultsByMeet.constFind(meet.id);
        if (results == index.resultsByMeet.cend() || results->isEmpty())
            continue;
        meets.push_back(&meet);
    }
    std::stable_sort(meets.begin(), meets.end(),
                     [](const Meet* a, const Meet* b) { return a->startDate > b->startDate; });
    return home_list_panels::firstMeets(meets, home_list_panels::kRecentLimit);
}

QList<PracticeCalendarEntry> homeTodaysPractices(const TeamDatabase& db, const QDateTime& now)
{
    // The local day as a span of UTC moments, so that each entry costs two
    // plain comparisons instead of a conversion through the time zone. A
    // day is 23 to 25 hours long, so 36 hours after its start always lie in
    // the next one.
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDateTime dayStart = calendar.startOfDay(now).toUTC();
    // 36 hours after midnight is noon of the next day, or 11:00 or 13:00 when the clocks change;
    // startOfDay() then takes it back to that day's midnight.
    const QDateTime nextDayStart = calendar.startOfDay(dayStart.addSecs(36 * 3600)).toUTC();
    QList<PracticeCalendarEntry> entries;
    // An invalid moment has no day, so nothing can be dated on it.
    if (!dayStart.isValid() || !nextDayStart.isValid())
        return entries;
    for (const PracticeCalendarEntry& entry : db.practiceEntries) {
        // The span is half open: an entry at exactly the next midnight belongs to tomorrow.
        if (entry.date.isValid() && entry.date >= dayStart && entry.date < nextDayStart)
            entries.append(entry);
    }
    return entries;
}

QString homeMeetDetailLine(const Meet& meet)
{
    const QString dot = QStringLiteral(" · ");
    QString line = screenDateRangeText(meet.startDate, meet.endDate) + dot + meet.courseMode.raw + dot
        + pluralizedCount(qint64(meet.entryEvents().size()), home_list_panels::text("event"),
                          home_list_panels::text("events"));
    if (meet.entryDeadline)
        line += home_list_panels::text(" · entries due ") + screenDateText(*meet.entryDeadline);
    if (meet.bonusRule && meet.bonusRule->isOn)
        line += home_list_panels::text(" · bonus on");
    return line;
}

QString homeMeetEntryCounts(const Meet& meet, const DatabaseIndex& index)
{
    qint64 individual = 0;
    qint64 relays = 0;
    const auto entries = index.entriesByMeet.constFind(meet.id);
    if (entries != index.entriesByMeet.cend()) {
        // The conditional picks one of the two counters itself, and the increment applies to it.
        for (const MeetEntry& entry : *entries)
            ++(entry.isRelay ? relays : individual);
    }
    return QString::number(individual) + home_list_panels::text(" ind · ")
        + pluralizedCount(relays, home_list_panels::text("relay"), home_list_panels::text("relays"));
}

HomeResultsLine homeResultsLine(const Meet& meet, const DatabaseIndex& index)
{
    HomeResultsLine line;
    qint64 swims = 0;
    const auto results = index.resultsByMeet.constFind(meet.id);
    if (results != index.resultsByMeet.cend()) {
        // Every result filed under the meet counts as a swim, while only those that
        // isAthleteBest() accepts add to the bests.
        swims = results->size();
        for (const SwimResult& result : *results)
            line.lifetimeBests += isAthleteBest(result, index);
    }
    // Ends with a separator because the page puts the bests text directly behind it, in a label of
    // its own.
    line.swims = screenDateRangeText(meet.startDate, meet.endDate) + QStringLiteral(" · ")
        + pluralizedCount(swims, home_list_panels::text("swim"), home_list_panels::text("swims"))
        + QStringLiteral(" · ");
    line.bests = pluralizedCount(line.lifetimeBests, home_list_panels::text("lifetime best"),
                                 home_list_panels::text("lifetime bests"));
    return line;
}

QString homePracticeTitle(const PracticeCalendarEntry& entry)
{
    return entry.title.isEmpty() ? home_list_panels::text("Practice") : entry.title;
}

QString homePracticeSummary(const PracticeCalendarEntry& entry)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : entry.body.split(lineBreak)) {
        // Blank lines do not use up the limit: "Warm-up", an empty line, "8 x 50", "Kick" and
        // "Cool-down" give "Warm-up · 8 x 50 · Kick". An empty body gives an empty text.
        if (line.trimmed().isEmpty())
            continue;
        lines.append(line);
        if (lines.size() == home_list_panels::kSummaryLines)
            break;
    }
    return lines.join(QStringLiteral(" · "));
}

QString homeRecentDatabaseTitle(const QString& path)
{
    // Drops just the last extension, so "Team.2025.db" becomes "Team.2025".
    return QFileInfo(path).completeBaseName();
}

QStringList homeRecentDatabaseTitles(const QStringList& paths)
{
    // For /a/2024/Team.db, /b/2024/Team.db and /c/2025/Team.db, "Team" is used three times and
    // "Team/2024" twice. The first two therefore get their whole folders, and the third becomes
    // "Team — 2025".
    QStringList titles;
    QHash<QString, int> uses;
    for (const QString& path : paths) {
        titles.append(homeRecentDatabaseTitle(path));
        ++uses[titles.last()];
    }
    // The folder's name first; where that is shared too, the whole folder.
    QHash<QString, int> folderUses;
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (uses.value(titles[i]) > 1)
            ++folderUses[titles[i] + QLatin1Char('/') + QFileInfo(QFileInfo(paths[i]).absolutePath()).fileName()];
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Both lookups use the plain title, so they have to come before titles[i] is extended;
        // other entries' titles are not touched in this pass.
        if (uses.value(titles[i]) < 2)
            continue;
        const QString folder = QFileInfo(paths[i]).absolutePath();
        const QString folderName = QFileInfo(folder).fileName();
        const bool nameShared = folderUses.value(titles[i] + QLatin1Char('/') + folderName) > 1;
        // A file in the root folder has no folder name, so the whole folder stands in for it.
        titles[i] += QStringLiteral(" \u2014 ")
            + (nameShared || folderName.isEmpty() ? QDir::toNativeSeparators(folder) : folderName);
    }
    return titles;
}

} // namespace qvl
