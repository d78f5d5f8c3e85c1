#include "views/training/season/season_setup_form_model.h"

#include "model/localization.h"
#include "store/database_store.h"

#include <algorithm>

namespace qvl {

namespace season_setup_form_model {
namespace {

QDateTime onDay(const QDateTime& stored, const QDate& day)
{
    QDateTime moved = stored;
    moved.setDate(day);
    return moved.isValid() ? moved : stored;
}

} // namespace
} // namespace season_setup_form_model

SeasonSetupFormModel::SeasonSetupFormModel(DatabaseStore& store, const QUuid& planID)
    : m_store(store), m_planID(planID)
{
}

SeasonPlanRecord SeasonSetupFormModel::plan() const
{
    for (const SeasonPlanRecord& plan : m_store.db().seasonPlans) {
        if (plan.id == m_planID)
            return plan;
    }
    return SeasonPlanRecord();
}

bool SeasonSetupFormModel::planExists() const
{
    const auto& list = m_store.db().seasonPlans;
    return std::any_of(list.begin(), list.end(), [&](const SeasonPlanRecord& p) { return p.id == m_planID; });
}

void SeasonSetupFormModel::editPlan(TeamDatabase& db, const QUuid& id,
                                    const std::function<void(SeasonPlanRecord&)>& change)
{
    for (SeasonPlanRecord& plan : db.seasonPlans) {
        if (plan.id == id) {
            change(plan);
            plan.updatedAt = nowWholeSeconds();
            return;
        }
    }
}

void SeasonSetupFormModel::planBinding(const std::function<void(SeasonPlanRecord&)>& change) const
{
    // A gone plan takes no write at all, so the database is not even
    // stamped as changed.
    if (!planExists())
        return;
    (void)m_store.mutateWithoutUndo([&](TeamDatabase& db) { editPlan(db, m_planID, change); });
}

QString SeasonSetupFormModel::weeksSubtitle(const SeasonSetup& setup)
{
    return QString::number(setup.weekCount()) + localized(QStringLiteral(" week(s)"));
}

std::vector<SeasonSetupFormModel::Card> SeasonSetupFormModel::cards() const
{
    const SeasonSetup setup = plan().setup;
    return {
        {QStringLiteral("Season"), weeksSubtitle(setup)},
        {QStringLiteral("Meets"), localized(QStringLiteral("A championship meet turns the weeks before it into a taper."))},
        {QStringLiteral("Two-a-days"),
         localized(QStringLiteral("Days that run as AM + PM sessions (yardage split across both). Now: "))
             + setup.twoADaySchedule.summary()},
        {QStringLiteral("Days off"),
         localized(QStringLiteral("Holidays, breaks and closures: no practice is planned inside these ranges."))},
        {QStringLiteral("Equipment blackouts"),
         localized(QStringLiteral("Gear that isn't available for a stretch of the season; sets that need it are skipped."))},
        {QStringLiteral("Phase bounds"),
         localized(QStringLiteral(
             "Left at the defaults, bounds scale to the peak weekly yards; any change here is used as written."))},
        {QStringLiteral("Pool & groups"),
         localized(QStringLiteral(
             "Lane density sets interval cushions; group split days write a separate main set per training group."))},
    };
}

void SeasonSetupFormModel::setName(const QString& name) const
{
    planBinding([&](SeasonPlanRecord& p) { p.name = name; });
}

void SeasonSetupFormModel::setTeamID(const std::optional<QUuid>& teamID) const
{
    planBinding([&](SeasonPlanRecord& p) { p.teamID = teamID; });
}

void SeasonSetupFormModel::setStartDay(const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.startDate = season_setup_form_model::onDay(p.setup.startDate, day); });
}

void SeasonSetupFormModel::setEndDay(const QDate& day) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.endDate = season_setup_form_model::onDay(p.setup.endDate, day); });
}

void SeasonSetupFormModel::setLevel(TrainingLevel level) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.level = level; });
}

void SeasonSetupFormModel::setPeakWeeklyYards(qint64 yards) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.peakWeeklyYards = yards; });
}

void SeasonSetupFormModel::setPracticeDays(const std::set<DayOfWeek>& days) const
{
    planBinding([&](SeasonPlanRecord& p) { p.setup.practiceDays = days; });
}

void SeasonSetupFormModel::setDefaultPracticeMinutes(qint64 minutes) const
{
    const qint64 value = std::clamp<qint64>(minutes, practiceMinutesMin, practiceMinutesMax);
    planBinding([&](SeasonPlanRecord& p) { p.setup.defaultPracticeMinutes = value; });
}

void SeasonSetupFormModel::setInstructionMinutes(qint64 minutes) const
{
    const qint64 value = std::clamp<qint64>(minutes, instructionMinutesMin, instructionMinutesMax);
    planBinding([&](SeasonPlanRecord& p) { p.setup.defaultInstructionalTimeMinutes = value; });
}

QString SeasonSetupFormModel::levelDefaultTitle(TrainingLevel level)
{
    return localized(QStringLiteral("Use level default (")) + QString::number(SeasonSetup::defaultPeakWeeklyYards(level))
           + u')';
}

void SeasonSetupFormModel::useLevelDefault(TrainingLevel drawnLevel) const
{
    setPeakWeeklyYards(SeasonSetup::defaultPeakWeeklyYards(drawnLevel));
}

QString SeasonSetupFormModel::practiceStepperTitle(qint64 minutes)
{
    return localized(QStringLiteral("Default practice: ")) + QString::number(minutes) + QStringLiteral(" min");
}

QString SeasonSetupFormModel::instructionStepperTitle(qint64 minutes)
{
    return localized(QStringLiteral("Instruction between sets: ")) + QString::number(minutes)
           + QStringLiteral(" min");
}

} // namespace qvl
