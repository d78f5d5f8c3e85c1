/*
 * Places practices on days of the local calendar and gathers what practice planning needs from the
 * team database. Dates are reduced to the UTC instant at which their local day starts, so two
 * moments of one day compare equal and ranges can be tested with plain comparisons. The functions
 * that add or replace entries edit the caller's list in place and sort it again before returning,
 * while clearing only removes. The remaining functions read the database without changing it.
 */
#include "model/practice_calendar.h"

#include "model/dates.h"

#include <algorithm>

namespace qvl {

namespace {

// The start of the moment's day in the local calendar, in UTC; invalid for
// an invalid moment.
QDateTime dayStart(const QDateTime& moment)
{
    const QDateTime start = sharedGregorianCalendar().startOfDay(moment);
    return start.isValid() ? start.toUTC() : start;
}

// The start of the day after `day`; none past the last day the calendar can
// form. Noon of the next day is formed first, so a zone whose clocks skip
// midnight still gives the day's real first instant.
std::optional<QDateTime> nextDayStart(const QDateTime& day)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDate d = calendar.day(day);
    // The day number may run past the month's end, and the calendar is relied on to carry it: from
    // 31 January this asks for day 32, which has to come out as 1 February.
    const auto next = calendar.date(d.year(), d.month(), qint64(d.day()) + 1);
    if (!next)
        return std::nullopt;
    return dayStart(*next);
}

// Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 before 1 is added:
// Sunday 7 gives 1, Monday 1 gives 2, Saturday 6 gives 7.
int weekdayNumber(const QDateTime& moment)
{
    return sharedGregorianCalendar().day(moment).dayOfWeek() % 7 + 1;
}

} // namespace

void sortPracticeCalendarEntriesByDate(QList<PracticeCalendarEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PracticeCalendarEntry& a, const PracticeCalendarEntry& b) { return a.date < b.date; });
}

void upsertPracticeCalendarEntry(PracticeCalendarEntry entry, QList<PracticeCalendarEntry>& entries)
{
    const QDateTime start = dayStart(entry.date);
    // An invalid date has no day; it is kept as it is rather than lost.
    if (start.isValid())
        entry.date = start;
    entry.updatedAt = nowWholeSeconds();

    // Searching through const iterators keeps a list that shares its data from being copied just
    // to look; the index then carries the position over to the writable access.
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const PracticeCalendarEntry& e) { return e.id == entry.id; });
    if (found != entries.cend()) {
        const qsizetype index = found - entries.cbegin();
        entries[index] = std::move(entry);
    } else {
        entries.append(std::move(entry));
    }

    sortPracticeCalendarEntriesByDate(entries);
}

QList<QDateTime> matchingPracticeDays(const QDateTime& from, const QDateTime& through, const std::set<int>& weekdays)
{
    QList<QDateTime> days;
    const QDateTime last = dayStart(through);
    std::optional<QDateTime> day = dayStart(from);
    if (weekdays.empty() || !day->isValid() || !last.isValid())
        return days;
    // Both ends are day starts, so the last day is included, and a `from` on a later day than
    // `through` gives an empty list.
    while (day && *day <= last) {
        if (weekdays.count(weekdayNumber(*day)))
            days.append(*day);
        day = nextDayStart(*day);
    }
    return days;
}

void addPracticeCalendarEntries(const PracticeCalendarEntry& entry, const QList<QDateTime>& dates,
                                QList<PracticeCalendarEntry>& entries)
{
    for (const QDateTime& date : dates) {
        PracticeCalendarEntry copy = entry;
        copy.id = QUuid::createUuid();
        const QDateTime start = dayStart(date);
        copy.date = start.isValid() ? start : date;
        copy.createdAt = nowWholeSeconds();
        // Copied rather than read from the clock again, so both stamps agree even when a second
        // passes in between.
        copy.updatedAt = copy.createdAt;
        entries.append(std::move(copy));
    }
    sortPracticeCalendarEntriesByDate(entries);
}

void clearPracticeCalendarEntries(const QDateTime& from, const QDateTime& to, const std::optional<QUuid>& teamID,
                                  QList<PracticeCalendarEntry>& entries)
{
    QDateTime first = dayStart(from);
    QDateTime last = dayStart(to);
    if (!first.isValid() || !last.isValid())
        return;
    // Without the swap, reversed bounds would put every day outside the range and nothing would be
    // removed.
    if (last < first)
        std::swap(first, last);
    entries.removeIf([&](const PracticeCalendarEntry& e) {
        const QDateTime day = dayStart(e.date);
        // An entry whose date is invalid lies in no range and stays.
        if (!day.isValid() || day < first || day > last)
            return false;
        return !teamID || e.teamID == teamID;
    });
}

bool PracticeTeamScope::matches(const PracticeCalendarEntry& entry) const
{
    switch (kind) {
    case Kind::all:
        return true;
    case Kind::unassigned:
        return !entry.teamID.has_value();
    case Kind::team:
        // An entry without a team never equals an id, so it does not match here.
        return entry.teamID == teamID;
    }
    return false;
}

std::optional<QUuid> PracticeTeamScope::teamIDIfTeam() const
{
    if (kind == Kind::team)
        return teamID;
    return std::nullopt;
}

PoolSetup practicePoolSetup(const TeamDatabase& db)
{
    const FacilitySetup setup = db.facilitySetup.value_or(FacilitySetup{});
    PoolSetup pool;
    pool.totalLanes = setup.totalLanes;
    pool.laneAssignments = setup.laneAssignments;
    pool.defaultSwimmerCount = setup.defaultSwimmerCount;
    return pool;
}

std::vector<MainSetTemplate> customMainSetTemplates(const TeamDatabase& db)
{
    std::vector<MainSetTemplate> out;
    out.reserve(size_t(db.setTemplates.size()));
    for (const SetTemplateRecord& record : db.setTemplates)
        out.push_back(MainSetTemplate::fromRecord(record));
    return out;
}

QString practiceTeamName(const TeamDatabase& db, const std::optional<QUuid>& teamID)
{
    if (!teamID)
        return {};
    for (const Team& team : db.teams) {
        if (team.id == *teamID)
            return team.name.isEmpty() ? team.code : team.name;
    }
    return {};
}

} // namespace qvl
