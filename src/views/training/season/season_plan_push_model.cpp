/*
 * Backs the push dialog: it works out from a stored season plan what a push would write and
 * replace, holds the team and group choices made so far, and runs the push as one store edit. The
 * plan is looked up again by ID whenever it is needed, while teamID and groupMap are kept here
 * between calls. prefill() seeds both from the plan; after that the warning, the group choices and
 * push() follow whatever those two fields currently hold.
 */
#include "views/training/season/season_plan_push_model.h"

#include "analysis/practice/season_plan_push.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/practice_calendar.h"
#include "model/training_orders.h"
#include "store/store_face.h"
#include "views/training/season/season_plan_weeks_model.h"

namespace qvl {

SeasonPlanPushModel::SeasonPlanPushModel(StoreFace& store, const QUuid& planID) : m_store(store), m_planID(planID)
{
}

SeasonPlanRecord SeasonPlanPushModel::plan() const
{
    return seasonPlanOrDefault(m_store, m_planID);
}

// The set drops repeats across days, so a group that trains on forty split days is returned once;
// the label sort then replaces the set's own order. Days without a group table add nothing.
std::vector<TrainingGroup> SeasonPlanPushModel::trainingGroups() const
{
    std::set<TrainingGroup> found;
    for (const PlannedWeek& week : plan().weeks) {
        for (const PlannedDay& day : week.days) {
            if (!day.groupedPractices)
                continue;
            for (const auto& entry : *day.groupedPractices)
                found.insert(entry.first);
        }
    }
    std::vector<TrainingGroup> groups(found.begin(), found.end());
    sortTrainingGroupsByLabel(groups);
    return groups;
}

std::set<QDateTime> SeasonPlanPushModel::planDays() const
{
    std::set<QDateTime> days;
    for (const PlannedWeek& week : plan().weeks) {
        // Dates are cut to the start of their day, so an AM and a PM session on one date give one
        // member and replacedCount() can match entries whatever their time of day.
        for (const PlannedDay& day : week.days)
            days.insert(sharedGregorianCalendar().startOfDay(day.date));
    }
    return days;
}

void SeasonPlanPushModel::prefill()
{
    // The flag keeps a second call from overwriting choices the user has made since.
    if (loaded)
        return;
    loaded = true;
    const SeasonPlanRecord record = plan();
    teamID = record.teamID;
    std::map<TrainingGroup, QUuid> map;
    for (TrainingGroup group : trainingGroups()) {
        for (const PracticeGroup& practiceGroup : m_store.db().practiceGroups) {
            if (practiceGroup.canonicalGroup == group
                && (!practiceGroup.teamID || practiceGroup.teamID == record.teamID)) {
                map[group] = practiceGroup.id;
                // The first match in database order wins; a group without a match stays out of the
                // map and shows as unmapped.
                break;
            }
        }
    }
    groupMap = map;
}

QString SeasonPlanPushModel::descriptionLine() const
{
    return localized(QStringLiteral("Writes every planned practice and meet day of ")) + u'"'
           + localized(plan().displayName()) + u'"' + localized(QStringLiteral(" onto the calendar."));
}

qint64 SeasonPlanPushModel::replacedCount() const
{
    const std::set<QDateTime> days = planDays();
    if (days.empty())
        return 0;
    qint64 count = 0;
    for (const PracticeCalendarEntry& entry : m_store.db().practiceEntries) {
        // Uses the chosen team rather than the plan's, so the warning changes with the team
        // picker.
        if (entry.source == PracticeCalendarEntry::Source::season && entry.teamID == teamID
            && days.count(sharedGregorianCalendar().startOfDay(entry.date)))
            ++count;
    }
    return count;
}

QString SeasonPlanPushModel::warningText() const
{
    const qint64 count = replacedCount();
    if (count < 1)
        return {};
    if (count == 1)
        return localized(QStringLiteral("1 earlier season-planner entry for this team on these dates will be replaced."));
    return QString::number(count)
           + localized(QStringLiteral(" earlier season-planner entries for this team on these dates will be replaced."));
}

std::vector<SeasonPlanPushModel::GroupChoice> SeasonPlanPushModel::groupChoices() const
{
    std::vector<GroupChoice> choices{{localized(QStringLiteral("Not mapped")), std::nullopt}};
    for (const PracticeGroup& group : m_store.db().practiceGroups) {
        // With no team chosen every practice group is offered; otherwise those of other teams are
        // left out.
        if (!group.teamID || !teamID || group.teamID == teamID)
            choices.push_back({group.name, group.id});
    }
    return choices;
}

void SeasonPlanPushModel::setGroup(TrainingGroup group, const std::optional<QUuid>& groupID)
{
    if (groupID)
        groupMap[group] = *groupID;
    else
        groupMap.erase(group);
}

QString SeasonPlanPushModel::toastDetail(qint64 count)
{
    return QString::number(count) + QStringLiteral(" calendar entr") + (count == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
           + QStringLiteral(" written to Practice Calendar.");
}

qint64 SeasonPlanPushModel::push()
{
    const SeasonPlanRecord record = plan();
    SeasonPlan seasonPlan;
    seasonPlan.id = record.id;
    seasonPlan.setup = record.setup;
    seasonPlan.weeks = record.weeks;
    seasonPlan.name = record.name;
    seasonPlan.savedAt = record.updatedAt;
    const std::optional<QUuid> team = teamID;
    const QString teamName = practiceTeamName(m_store.db(), team);
    const std::map<TrainingGroup, QUuid> map = groupMap;
    qint64 written = 0;
    // The count is filled inside the edit through a reference, so it is read after mutate() has
    // returned. If mutate() reports false, the result is 0 and no toast is posted.
    if (!m_store.mutate(QStringLiteral("Push Season Plan"), [&](TeamDatabase& db) {
            written = pushSeasonPlan(seasonPlan, team, teamName, map, db.practiceEntries);
        }))
        return 0;
    m_store.postMessage(QStringLiteral("Season pushed"), toastDetail(written));
    return written;
}

} // namespace qvl
