/*
 * Replaces a team's season entries on the calendar in two passes over the plan. The first collects
 * the start of every planned day and takes the team's old season entries off those days. The
 * second walks the same days and appends a meet entry, one practice entry or one entry per
 * training group. Both passes reduce dates through the same day start, which is what lets a
 * repeated push replace its entries instead of doubling them.
 */
#include "analysis/practice/season_plan_push.h"

#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/practice_calendar.h"
#include "model/training_orders.h"

#include <unordered_set>

namespace qvl {

namespace {

// Midnight of the moment's day in the shared calendar, given in UTC. When the calendar yields no
// valid start, the moment itself stands in, so equal moments still give equal keys.
QDateTime dayStart(const QDateTime& moment)
{
    const QDateTime start = sharedGregorianCalendar().startOfDay(moment);
    return start.isValid() ? start.toUTC() : moment;
}

QString sessionPrefix(DaySession session)
{
    switch (session) {
    case DaySession::single: return {};
    case DaySession::am: return QStringLiteral("AM — ");
    case DaySession::pm: return QStringLiteral("PM — ");
    }
    return {};
}

} // namespace

qint64 pushSeasonPlan(const SeasonPlan& plan, const std::optional<QUuid>& teamID, const QString& teamName,
                      const std::map<TrainingGroup, QUuid>& groupMap, QList<PracticeCalendarEntry>& entries)
{
    // Days are keyed by milliseconds since the epoch. Days with nothing to write are included, so
    // an entry left there by an earlier push is still removed.
    std::unordered_set<qint64> planDays;
    for (const PlannedWeek& week : plan.weeks) {
        for (const PlannedDay& day : week.days)
            planDays.insert(dayStart(day.date).toMSecsSinceEpoch());
    }
    // This has to run before anything is written, since the new entries would pass the same test.
    // Without a team ID it matches only entries that have none either. Season entries on days
    // outside the plan stay.
    entries.removeIf([&](const PracticeCalendarEntry& e) {
        return e.source == PracticeCalendarEntry::Source::season && e.teamID == teamID
               && planDays.count(dayStart(e.date).toMSecsSinceEpoch());
    });

    qint64 written = 0;
    auto write = [&](const QDateTime& date, const QString& title, const QString& body,
                     const std::optional<Practice>& practice, const std::optional<QUuid>& group, DaySession session) {
        PracticeCalendarEntry e;
        e.date = date;
        e.teamID = teamID;
        e.teamNameSnapshot = teamName;
        e.source = PracticeCalendarEntry::Source::season;
        e.title = title;
        e.body = body;
        e.structuredPractice = practice;
        e.groupID = group;
        e.session = session;
        // The clock is read once per entry, so both stamps are equal.
        e.createdAt = nowWholeSeconds();
        e.updatedAt = e.createdAt;
        entries.append(std::move(e));
        ++written;
    };

    for (const PlannedWeek& week : plan.weeks) {
        for (const PlannedDay& day : week.days) {
            const QDateTime date = dayStart(day.date);
            // A meet takes the whole day: practices planned for it are not written.
            if (day.meet) {
                if (day.meet->isChampionshipMeet)
                    write(date, QStringLiteral("🏆 CHAMPIONSHIP MEET: ") + day.meet->name,
                          QStringLiteral("Championship meet day — no scheduled practice. Adjust as needed."),
                          std::nullopt, std::nullopt, DaySession::single);
                else
                    write(date, QStringLiteral("MEET: ") + day.meet->name,
                          QStringLiteral("Dual / scheduled meet — no scheduled practice."), std::nullopt, std::nullopt,
                          DaySession::single);
                continue;
            }
            const QString prefix = sessionPrefix(day.session);
            const QString zone = rawValue(day.zone);
            const bool hasGroups = day.groupedPractices && !day.groupedPractices->empty();
            // The day's own practice comes before its groups here, and the entry carries no group.
            if (!hasGroups || groupMap.empty()) {
                std::optional<Practice> practice = day.practice;
                // Without a map a day of groups writes its first group's
                // practice, in the map's own order.
                if (!practice && hasGroups)
                    practice = day.groupedPractices->begin()->second;
                // Neither a practice nor groups: the day gets no entry.
                if (!practice)
                    continue;
                write(date, prefix + zone + QStringLiteral(" · ") + QString::number(practice->totalYards) + QStringLiteral(" yd"),
                      practiceText(*practice), practice, std::nullopt, day.session);
                continue;
            }
            // The groups are copied out because the map's key order is not the order by label
            // wanted here.
            std::vector<TrainingGroup> groups;
            for (const auto& [group, practice] : *day.groupedPractices)
                groups.push_back(group);
            sortTrainingGroupsByLabel(groups);
            for (TrainingGroup group : groups) {
                const Practice& practice = day.groupedPractices->at(group);
                // A group absent from a map that isn't empty still gets its entry, only without a
                // group ID.
                const auto mapped = groupMap.find(group);
                write(date,
                      prefix + rawValue(group) + QStringLiteral(" — ") + zone + QStringLiteral(" · ")
                          + QString::number(practice.totalYards) + QStringLiteral(" yd"),
                      practiceText(practice), practice,
                      mapped != groupMap.end() ? std::optional<QUuid>(mapped->second) : std::nullopt, day.session);
            }
        }
    }
    sortPracticeCalendarEntriesByDate(entries);
    return written;
}

} // namespace qvl
