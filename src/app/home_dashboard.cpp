/*
 * Turns a database value into the figures and captions of a home page, keeping no state except one
 * list of actions built on first use. homeWindowCounts() does the date work, and homeStatistics()
 * joins its result with figures that ignore the window. The checklist goes the same way:
 * homeChecklistItems() judges the steps, and the done count and the subtitle are worked out from
 * that list.
 */
#include "app/home_dashboard.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace home_dashboard {
namespace {

// Captions are read as UTF-8, since some hold characters outside Latin-1, such as the dash and
// arrow of the save hint.
QString text(const char* key)
{
    return localized(QString::fromUtf8(key));
}

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace
} // namespace home_dashboard

HomeWindowCounts homeWindowCounts(const TeamDatabase& db, const std::optional<DateInterval>& interval,
                                  const QDateTime& now)
{
    if (!interval) {
        return {qint64(db.meets.size()), qint64(db.results.size()), qint64(db.practiceEntries.size()),
                qint64(db.attendanceSessions.size())};
    }
    // The window's ends are local times and the records' dates UTC: each
    // comparison of the two would convert the local end through the time
    // zone again, so the ends are converted once.
    const QDateTime today = sharedGregorianCalendar().startOfDay(now).toUTC();
    const DateInterval window{interval->start.toUTC(), interval->end.toUTC()};
    // A window that ends exactly at today's midnight still reaches today, because the end belongs
    // to the window.
    const bool reachesToday = window.end >= today;
    // Collected first, so that a result without a swim date costs one lookup.
    QSet<QUuid> meetsInWindow;
    // With a window of 1 to 30 June and today 10 June, a meet from 28 May to 12 June counts
    // because it is still running, and one in August counts because it is to come. A meet from 20
    // May to 2 June does not: it starts before the window and is over.
    for (const Meet& meet : db.meets) {
        // A stored end before the start: the later of the two is the last day.
        if (window.contains(meet.startDate) || (reachesToday && std::max(meet.startDate, meet.endDate) >= today))
            meetsInWindow.insert(meet.id);
    }
    HomeWindowCounts counts;
    // The set holds ids, so meets that share an id count once.
    counts.meets = meetsInWindow.size();
    for (const SwimResult& result : db.results) {
        // A swim date decides alone: a swim dated outside the window is left out even when its
        // meet is in the set. The meet is asked only when the date is missing.
        if (result.swimDate ? window.contains(*result.swimDate) : meetsInWindow.contains(result.meetID))
            ++counts.results;
    }
    for (const PracticeCalendarEntry& entry : db.practiceEntries)
        counts.practices += window.contains(entry.date);
    for (const AttendanceSessionEntry& session : db.attendanceSessions)
        counts.sessions += window.contains(session.date);
    return counts;
}

std::vector<HomeChecklistItem> homeChecklistItems(const TeamDatabase& db)
{
    const Preferences& prefs = db.preferences;
    // One meet with entry events is enough; with no meets at all any_of() gives false and the step
    // stays open.
    const bool hasEntryEvents
        = std::any_of(db.meets.begin(), db.meets.end(), [](const Meet& meet) { return !meet.entryEvents().empty(); });
    using S = SidebarItem;
    // Most steps are judged by whether a list holds anything, so deleting the last record of a
    // kind opens its step again. The preferences step needs just one of its three settings, and
    // the backup step needs a date, however old.
    return {
        {home_dashboard::text("Set preferences (gender designation, defaults, age-up, age-group system)"),
         !prefs.reportHeader1.isEmpty() || !prefs.defaultCity.isEmpty() || prefs.defaultAgeGroupSystemID.has_value(),
         S::preferences},
        {home_dashboard::text("Add your team"), !db.teams.isEmpty(), S::teams},
        {home_dashboard::text("Add athletes (or import a roster, TM database or Harnel backup)"),
         !db.athletes.isEmpty(), S::athletes},
        {home_dashboard::text("Set up a meet with entry events (or a preset template)"), hasEntryEvents, S::meets},
        {home_dashboard::text("Declare entries"), !db.entries.isEmpty(), S::entries},
        {home_dashboard::text("Import or key results"), !db.results.isEmpty(), S::results},
        {home_dashboard::text("Load time standards"), !db.standards.isEmpty(), S::standards},
        {home_dashboard::text("Take attendance"), !db.attendanceSessions.isEmpty() || !db.attendance.isEmpty(),
         S::attendance},
        {home_dashboard::text("Make a backup"), prefs.lastBackup.has_value(), S::database},
    };
}

qint64 homeChecklistDoneCount(const std::vector<HomeChecklistItem>& items)
{
    return std::count_if(items.begin(), items.end(), [](const HomeChecklistItem& item) { return item.done; });
}

QString homeChecklistSubtitle(const std::vector<HomeChecklistItem>& items)
{
    return home_dashboard::number(homeChecklistDoneCount(items)) + home_dashboard::text(" of ")
        + home_dashboard::number(qint64(items.size())) + home_dashboard::text(" complete");
}

std::vector<HomeStatistic> homeStatistics(const TeamDatabase& db, const HomeWindowCounts& counts,
                                          DataWindowKind kind)
{
    // The suffix carries its own leading space, so that a title without it ends cleanly.
    const QString suffix = kind == DataWindowKind::all ? QString() : home_dashboard::text(" (in window)");
    // Athletes are counted over the whole database, whatever the window, which is why this tile's
    // title gets no suffix.
    const qint64 active = std::count_if(db.athletes.begin(), db.athletes.end(),
                                        [](const Athlete& athlete) { return !athlete.isInactive; });
    const QString slash = QStringLiteral(" / ");
    return {
        {home_dashboard::text("Teams"), home_dashboard::number(db.teams.size()), QStringLiteral("person.3"), false},
        {home_dashboard::text("Active athletes"), home_dashboard::number(active),
         QStringLiteral("person.crop.rectangle.stack"), false},
        {home_dashboard::text("Meets") + suffix, home_dashboard::number(counts.meets), QStringLiteral("calendar"),
         false},
        {home_dashboard::text("Results") + suffix, home_dashboard::number(counts.results), QStringLiteral("stopwatch"),
         true},
        {home_dashboard::text("Practices / Sessions") + suffix,
         home_dashboard::number(counts.practices) + slash + home_dashboard::number(counts.sessions),
         QStringLiteral("figure.pool.swim"), false},
        {home_dashboard::text("Standards / Records"),
         home_dashboard::number(db.standards.size()) + slash + home_dashboard::number(db.recordSets.size()),
         QStringLiteral("flag.checkered"), false},
    };
}

QString homeDataWindowDetail(const TeamDatabase& db, DataWindowKind kind)
{
    if (kind == DataWindowKind::all)
        return home_dashboard::text("· everything in the database");
    // These are the sizes of the full lists, not the window's counts, so the reader can compare
    // the tiles with all there is.
    return home_dashboard::text("· ")
        + pluralizedCount(db.meets.size(), home_dashboard::text("meet"), home_dashboard::text("meets"))
        + home_dashboard::text(" and ")
        + pluralizedCount(db.results.size(), home_dashboard::text("swim"), home_dashboard::text("swims"))
        + home_dashboard::text(" in the database");
}

const std::vector<HomeQuickAction>& homeQuickActions()
{
    using S = SidebarItem;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The titles are translated at that moment and not again.
    static const std::vector<HomeQuickAction> actions = [] {
        const auto action = [](const char* title, const char* symbol, S page) {
            // Symbol names are plain ASCII identifiers and are not translated, unlike the title.
            return HomeQuickAction{home_dashboard::text(title), QString::fromLatin1(symbol), page};
        };
        return std::vector<HomeQuickAction>{
            action("Add athlete", "person.badge.plus", S::athletes),
            action("New meet", "calendar.badge.plus", S::meets),
            action("Declare entries", "list.bullet.clipboard", S::entries),
            action("Entries grid (athletes × events)", "tablecells", S::entriesGrid),
            action("Build relays (in Entries)", "person.2.wave.2", S::entries),
            action("Key / import results", "stopwatch", S::results),
            action("Score the meet", "number.square", S::scoring),
            action("Take attendance", "checkmark.circle", S::attendance),
            action("Plan a practice", "figure.pool.swim", S::practice),
            action("Top times", "chart.bar", S::topTimes),
            action("Import a TM database, Hy-Tek file or iPhone backup", "square.and.arrow.down", S::importData),
            action("Export entries to a meet host", "square.and.arrow.up", S::exportData),
            action("Run a report", "doc.text", S::reports),
        };
    }();
    return actions;
}

QString homeUndoButtonTitle(const std::optional<QString>& undoActionName)
{
    // Presence of the name decides, not its text: an empty name still gives the "Undo " caption.
    return undoActionName ? home_dashboard::text("Undo ") + *undoActionName : home_dashboard::text("Nothing to undo");
}

QString homeFileLine(const QString& currentPath)
{
    return currentPath.isEmpty() ? home_dashboard::text("Not saved yet — use File ▸ Save to choose a location.")
                                 : currentPath;
}

} // namespace qvl
