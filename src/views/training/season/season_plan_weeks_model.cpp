/*
 * Turns a SeasonPlanRecord into display values for the planner: summary tiles, one row per week
 * with a chip per day, and the detail of a picked day. seasonPlanOrDefault() fetches the record
 * and the other functions work without touching the store. rows() calls chip() for each day and
 * isOffTarget() for each week; dayDetail() finds a day by ID on its own. Numbers come out as
 * finished strings, while colours are passed as pointers to be resolved by the widget that paints
 * them.
 */
#include "views/training/season/season_plan_weeks_model.h"

#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/training_orders.h"
#include "store/store_face.h"
#include "views/training/season/season_plan_colors.h"

#include <cmath>

namespace qvl {

namespace season_plan_weeks_model {
namespace {

QString weekdayShort(DayOfWeek day)
{
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Days count from 1 for Sunday, so Wednesday is 4 and reads index 3. A value outside 1 to 7
    // falls back to "Mon" instead of reading past the table.
    const int i = int(day) - 1;
    return QString::fromLatin1(names[i >= 0 && i < 7 ? i : 1]);
}

QString sessionSuffix(DaySession session)
{
    switch (session) {
    case DaySession::am: return QStringLiteral(" AM");
    case DaySession::pm: return QStringLiteral(" PM");
    case DaySession::single: break;
    }
    return {};
}

} // namespace
} // namespace season_plan_weeks_model

// Returns a copy, so callers can hold it while the database changes.
SeasonPlanRecord seasonPlanOrDefault(const StoreFace& store, const QUuid& planID)
{
    for (const SeasonPlanRecord& plan : store.db().seasonPlans) {
        if (plan.id == planID)
            return plan;
    }
    return SeasonPlanRecord();
}

namespace SeasonPlanWeeksModel {

bool hasPractice(const PlannedDay& day)
{
    return day.practice.has_value() || (day.groupedPractices && !day.groupedPractices->empty());
}

Tiles tiles(const SeasonPlanRecord& plan)
{
    qint64 practices = 0;
    for (const PlannedWeek& week : plan.weeks) {
        // A day counts once however many groups its table holds.
        for (const PlannedDay& day : week.days)
            practices += hasPractice(day) ? 1 : 0;
    }
    return {QString::number(plan.weeks.size()), QString::number(plan.totalYards()), QString::number(practices)};
}

// The guard keeps the division from a zero target, so a week without a target is not flagged. With
// a target of 20000, 17000 yards deviate by exactly 0.15 and pass, while 16900 give 0.155 and are
// flagged; being over the target counts the same way.
bool isOffTarget(qint64 actual, qint64 target)
{
    if (target < 1)
        return false;
    const double deviation = std::fabs(double(actual) - double(target)) / double(target);
    return deviation > 0.15;
}

Chip chip(const PlannedDay& day, bool selected)
{
    Chip c;
    c.dayID = day.id;
    c.weekday = season_plan_weeks_model::weekdayShort(day.dayOfWeek)
                + season_plan_weeks_model::sessionSuffix(day.session);
    // A meet wins over a day off, and both win over the zone: a meet day shows "Meet" even if it
    // has a blackout reason.
    if (day.hasMeet())
        c.kind = QStringLiteral("Meet");
    else if (day.blackoutReason)
        c.kind = QStringLiteral("Off*");
    else
        c.kind = rawValue(day.zone);
    const qint64 yards = day.yards();
    c.yards = yards < 1 ? QStringLiteral(" ") : QString::number(yards);
    // The chip keeps the address of the colour, so these functions must return objects that
    // outlive it, not temporaries.
    c.color = day.hasMeet() ? &meetInkColor() : &zoneColor(day.zone);
    c.tooltip = localized(zonePurposeText(day.zone));
    c.selected = selected;
    return c;
}

std::vector<WeekRow> rows(const SeasonPlanRecord& plan, const std::optional<QUuid>& selectedDayID)
{
    std::vector<WeekRow> rows;
    for (const PlannedWeek& week : plan.weeks) {
        WeekRow row;
        row.weekNumber = QString::number(week.weekNumber);
        // Weeks run Monday to Sunday, so a season that starts midweek has a
        // first week whose Monday comes before the season does: that week
        // starts, for the coach, on the season's first day.
        const QDateTime& seasonStart = plan.setup.startDate;
        // For a season starting Wednesday 4 March in the week of Monday 2 March, the row shows 4
        // March. Later weeks fail the first test, and a start on the Monday itself shows the same
        // date either way.
        const bool startsMidweek = week.startDate < seasonStart && seasonStart < week.startDate.addDays(7);
        row.starts = screenDateText(startsMidweek ? seasonStart : week.startDate);
        row.phase = localized(rawValue(week.phase));
        row.phaseColor = &phaseColor(week.phase);
        row.adaptation = week.volumeMultiplier < 1.0;
        row.target = QString::number(week.targetWeeklyYards);
        const qint64 actual = week.totalYards();
        row.actual = QString::number(actual);
        row.offTarget = isOffTarget(actual, week.targetWeeklyYards);
        for (const PlannedDay& day : week.days)
            row.chips.push_back(chip(day, selectedDayID && *selectedDayID == day.id));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<DayDetail> dayDetail(const SeasonPlanRecord& plan, const std::optional<QUuid>& dayID)
{
    if (!dayID)
        return std::nullopt;
    const PlannedDay* found = nullptr;
    for (const PlannedWeek& week : plan.weeks) {
        for (const PlannedDay& day : week.days) {
            if (day.id == *dayID) {
                found = &day;
                break;
            }
        }
        if (found)
            break;
    }
    if (!found)
        return std::nullopt;
    const PlannedDay& day = *found;
    DayDetail d;
    d.title = fullDateText(day.date);
    if (day.session == DaySession::am)
        d.title += QStringLiteral(" — AM");
    else if (day.session == DaySession::pm)
        d.title += QStringLiteral(" — PM");
    d.zone = localized(rawValue(day.zone));
    d.zoneColor = &zoneColor(day.zone);
    d.purpose = localized(zonePurposeText(day.zone));
    if (day.targetYards >= 1)
        d.targetLine = localized(QStringLiteral("Target ")) + QString::number(day.targetYards)
                       + localized(QStringLiteral(" yd · planned ")) + QString::number(day.yards())
                       + QStringLiteral(" yd");
    if (day.meet)
        d.meetLine = localized(QStringLiteral("Meet: ")) + day.meet->name
                     + (day.meet->isChampionshipMeet ? localized(QStringLiteral(" (championship)")) : QString());
    if (day.blackoutReason)
        d.dayOffLine = localized(QStringLiteral("Day off: ")) + *day.blackoutReason;
    d.description = zoneDescription(day.zone);
    const auto card = [](const QString& title, const Practice& practice) {
        return PracticeCard{title,
                            QString::number(practice.totalYards) + QStringLiteral(" yd · ~")
                                + QString::number(practice.estimatedMinutes) + QStringLiteral(" min"),
                            practiceText(practice)};
    };
    // A filled group table takes precedence over a single practice, and the rest text is left for
    // a day that has neither, an off zone and no meet. A day with another zone but no practice
    // gets no card and no rest text.
    if (day.groupedPractices && !day.groupedPractices->empty()) {
        std::vector<TrainingGroup> groups;
        for (const auto& entry : *day.groupedPractices)
            groups.push_back(entry.first);
        sortTrainingGroupsByLabel(groups);
        for (TrainingGroup group : groups)
            d.cards.push_back(card(localized(rawValue(group)), day.groupedPractices->at(group)));
    } else if (day.practice) {
        d.cards.push_back(card(localized(QStringLiteral("Practice")), *day.practice));
    } else if (day.zone == EnergyZone::off && !day.meet) {
        d.restText = localized(QStringLiteral("Rest day — no practice."));
    }
    return d;
}

} // namespace SeasonPlanWeeksModel

} // namespace qvl
