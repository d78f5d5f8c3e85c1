/*
 * Keeps the page state for a list of season plans (selection, tab, chosen day, push flag, build in
 * progress) and carries out the actions on those plans. Plans are read from the store each time
 * they are asked for, and edits go through the store's mutate with a named action. Creating,
 * duplicating and deleting touch the selection only once the mutation has succeeded, then signal
 * the change once. Building is handed to the runner, whose callback ends the busy state and
 * signals again.
 */
#include "views/training/season/season_planner_model.h"

#include "analysis/practice/season_plan_builder.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/practice_calendar.h"
#include "model/text_fields.h"
#include "reports/builders/training_reports.h"
#include "store/store_face.h"
#include "store/edits/training_edits.h"
#include "ui/alerts.h"
#include "views/training/season/season_plan_build_runner.h"

#include <QPointer>

#include <algorithm>

namespace qvl {

SeasonPlannerModel::SeasonPlannerModel(StoreFace& store, SeasonPlanBuildRunner& runner, ReportOpener opener,
                                       Confirm confirm, Prompt prompt)
    : m_store(store), m_runner(runner), m_opener(std::move(opener)), m_confirm(std::move(confirm)),
      m_prompt(std::move(prompt))
{
    // Calling an empty std::function throws, so a missing confirm or prompt falls back to the
    // standard alert here and the methods below call them unchecked. The opener has no fallback,
    // and printPlan tests it instead.
    if (!m_confirm)
        m_confirm = &runConfirmAlert;
    if (!m_prompt)
        m_prompt = &runTextPromptAlert;
}

// Works on a copy, because sorting must not reorder the stored list. The latest start date comes
// first, and the stable sort keeps plans that start on the same day in their stored order.
std::vector<SeasonPlanRecord> SeasonPlannerModel::plans() const
{
    const QList<SeasonPlanRecord>& stored = m_store.db().seasonPlans;
    std::vector<SeasonPlanRecord> list(stored.begin(), stored.end());
    std::stable_sort(list.begin(), list.end(), [](const SeasonPlanRecord& a, const SeasonPlanRecord& b) {
        return a.setup.startDate > b.setup.startDate;
    });
    return list;
}

// The team code is added only when the index finds the plan's team. Twelve weeks totalling 240000
// yards for team code AB read "12 weeks · 240000 yd · AB", and without a team the line ends at
// "yd".
QString SeasonPlannerModel::summaryLine(const SeasonPlanRecord& plan) const
{
    if (plan.weeks.empty())
        return localized(QStringLiteral("Not built"));
    QString line = QString::number(plan.weeks.size()) + localized(QStringLiteral(" weeks · "))
                   + QString::number(plan.totalYards()) + QStringLiteral(" yd");
    if (const Team* team = m_store.index().team(plan.teamID))
        line += QStringLiteral(" · ") + team->code;
    return line;
}

std::vector<SeasonPlannerModel::Row> SeasonPlannerModel::rows() const
{
    std::vector<Row> rows;
    for (const SeasonPlanRecord& plan : plans())
        rows.push_back({plan.id, localized(plan.displayName()), screenDateRangeText(plan.setup.startDate, plan.setup.endDate),
                        summaryLine(plan)});
    return rows;
}

// The first two flags need exactly one id, the last two at least one. Three ids therefore give
// false, false, true, true. Only the count matters here; whether the ids are still stored is not
// checked.
SeasonPlannerModel::MenuState SeasonPlannerModel::menuState(const QSet<QUuid>& ids)
{
    const bool one = ids.size() == 1;
    return {one, one, !ids.isEmpty(), !ids.isEmpty()};
}

// Setting an equal value returns without a signal, here and in the three setters below, so a
// listener that writes the same value back does not start another round of updates.
void SeasonPlannerModel::setSelection(const QSet<QUuid>& ids)
{
    if (ids == m_selection)
        return;
    m_selection = ids;
    Q_EMIT changed();
}

void SeasonPlannerModel::setTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT changed();
}

void SeasonPlannerModel::setShowPush(bool shown)
{
    if (shown == m_showPush)
        return;
    m_showPush = shown;
    Q_EMIT changed();
}

void SeasonPlannerModel::setSelectedDayID(const std::optional<QUuid>& id)
{
    if (id == m_selectedDayID)
        return;
    m_selectedDayID = id;
    Q_EMIT changed();
}

// Gives a copy, which stays valid when the store's list changes later. The result is empty for no
// selection, for several, and for a single id that no stored plan has.
std::optional<SeasonPlanRecord> SeasonPlannerModel::selectedPlan() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    const QUuid id = *m_selection.begin();
    for (const SeasonPlanRecord& plan : m_store.db().seasonPlans) {
        if (plan.id == id)
            return plan;
    }
    return std::nullopt;
}

QString SeasonPlannerModel::emptyTitle() const
{
    if (m_selection.size() >= 2)
        return QString::number(m_selection.size()) + localized(QStringLiteral(" plans selected"));
    return localized(QStringLiteral("Season Planner"));
}

// Uses the same threshold of two as emptyTitle, so title and message always describe the same
// case. A lone selected id whose plan is gone gets the general introduction.
QString SeasonPlannerModel::emptyMessage() const
{
    if (m_selection.size() >= 2)
        return localized(QStringLiteral("Delete or duplicate them together, or select one to work on it."));
    return localized(QStringLiteral(
        "Lay out a season: dates, meets, practice days and peak yardage. The planner assigns phases (general prep, "
        "speed endurance, race pace, taper), energy zones per day and generates every practice, then pushes them to "
        "the Practice Calendar."));
}

QString SeasonPlannerModel::buildTitle(const SeasonPlanRecord& plan)
{
    return localized(plan.weeks.empty() ? QStringLiteral("Build plan") : QStringLiteral("Rebuild plan"));
}

SeasonPlanRecord SeasonPlannerModel::newPlanRecord(const TeamDatabase& db)
{
    SeasonSetup setup;
    // Level and peak yardage are set together or not at all: a missing or unrecognised stored
    // level leaves both at the defaults of SeasonSetup.
    if (db.preferences.practiceTrainingLevel) {
        if (const auto level = enumFromRaw<TrainingLevel>(*db.preferences.practiceTrainingLevel)) {
            setup.level = *level;
            setup.peakWeeklyYards = SeasonSetup::defaultPeakWeeklyYards(*level);
        }
    }
    setup.defaultPracticeMinutes = db.preferences.practiceDefaultMinutes.value_or(90);
    setup.poolSetup = practicePoolSetup(db);
    SeasonPlanRecord plan;
    plan.name = QStringLiteral("New Season");
    plan.setup = setup;
    return plan;
}

void SeasonPlannerModel::newPlan()
{
    const SeasonPlanRecord plan = newPlanRecord(m_store.db());
    if (!m_store.mutate(QStringLiteral("New Season Plan"), [&](TeamDatabase& db) { db.seasonPlans.push_back(plan); }))
        return;
    // The fields are written directly rather than through the setters, so listeners get one signal
    // and never see the new selection with the old tab.
    m_selection = {plan.id};
    m_tab = 0;
    Q_EMIT changed();
}

void SeasonPlannerModel::renamePlan(const QUuid& id)
{
    const auto& list = m_store.db().seasonPlans;
    const auto found = std::find_if(list.begin(), list.end(), [&](const SeasonPlanRecord& p) { return p.id == id; });
    if (found == list.end())
        return;
    const std::optional<QString> answer = m_prompt(QStringLiteral("Rename plan"),
                                                   QStringLiteral("Name for this season plan:"), found->displayName());
    if (!answer)
        return;
    // The prompt may have let the store change, so the plan is looked up again by id inside the
    // mutation instead of reusing the iterator found above. If it is gone, nothing is renamed.
    const QString name = trimmedAsciiSpacesAndTabs(*answer);
    (void)m_store.mutate(QStringLiteral("Rename Season Plan"), [&](TeamDatabase& db) {
        for (SeasonPlanRecord& plan : db.seasonPlans) {
            if (plan.id == id) {
                plan.name = name;
                plan.updatedAt = nowWholeSeconds();
                break;
            }
        }
    });
}

void SeasonPlannerModel::duplicatePlans(const QSet<QUuid>& ids)
{
    // The copies are made before the mutation, since appending to the list while looping over it
    // would invalidate the loop. Ids without a stored plan are skipped.
    std::vector<SeasonPlanRecord> copies;
    for (const SeasonPlanRecord& plan : m_store.db().seasonPlans) {
        if (!ids.contains(plan.id))
            continue;
        // The whole record is copied, built weeks included; only the id, name and timestamps are
        // replaced. Duplicating "Sprint" gives "Sprint (copy)", and duplicating that gives "Sprint
        // (copy) (copy)".
        SeasonPlanRecord copy = plan;
        copy.id = QUuid::createUuid();
        copy.name = plan.displayName() + QStringLiteral(" (copy)");
        copy.createdAt = nowWholeSeconds();
        copy.updatedAt = copy.createdAt;
        copies.push_back(std::move(copy));
    }
    if (copies.empty())
        return;
    const QString action =
        copies.size() == 1 ? QStringLiteral("Duplicate Season Plan") : QStringLiteral("Duplicate Season Plans");
    if (!m_store.mutate(action, [&](TeamDatabase& db) {
            for (const SeasonPlanRecord& copy : copies)
                db.seasonPlans.append(copy);
        }))
        return;
    m_selection.clear();
    for (const SeasonPlanRecord& copy : copies)
        m_selection.insert(copy.id);
    Q_EMIT changed();
}

void SeasonPlannerModel::deletePlans(const QSet<QUuid>& ids)
{
    // Counts the plans actually stored, not the ids passed in, so two ids of which one is stale
    // still get the singular wording. The pointers reach into the store's list and must not be
    // used after the question is asked, as the list may change meanwhile.
    std::vector<const SeasonPlanRecord*> doomed;
    for (const SeasonPlanRecord& plan : m_store.db().seasonPlans) {
        if (ids.contains(plan.id))
            doomed.push_back(&plan);
    }
    if (doomed.empty())
        return;
    const bool one = doomed.size() == 1;
    const QString message =
        QStringLiteral("Delete ") + (one ? QStringLiteral("season plan") : QStringLiteral("season plans")) + u'?';
    const QString informative =
        (one ? QStringLiteral("\"") + doomed.front()->displayName() + QStringLiteral("\"")
             : pluralizedCount(qint64(doomed.size()), QStringLiteral("season plan")))
        + QStringLiteral(" will be deleted. Practices already pushed to the calendar stay.");
    if (!m_confirm(message, informative, QStringLiteral("Delete")))
        return;
    const QString action = one ? QStringLiteral("Delete Season Plan") : QStringLiteral("Delete Season Plans");
    if (!m_store.mutate(action, [&](TeamDatabase& db) { removeSeasonPlans(db, ids); }))
        return;
    // Only the deleted ids leave the selection: deleting one of three selected plans keeps the
    // other two selected.
    for (const QUuid& id : ids)
        m_selection.remove(id);
    Q_EMIT changed();
}

void SeasonPlannerModel::buildPlan(const QUuid& id)
{
    if (m_building)
        return;
    const auto& list = m_store.db().seasonPlans;
    const auto found = std::find_if(list.begin(), list.end(), [&](const SeasonPlanRecord& p) { return p.id == id; });
    if (found == list.end())
        return;
    const SeasonSetup setup = found->setup;
    // Equal dates are refused as well, so a season starting and ending on the same day never
    // reaches the runner.
    if (!(setup.endDate > setup.startDate)) {
        m_store.showError(QStringLiteral("Check the season dates"), QStringLiteral("The season must end after it starts."));
        return;
    }
    if (setup.practiceDays.empty()) {
        m_store.showError(QStringLiteral("No practice days"), QStringLiteral("Choose at least one practice day."));
        return;
    }
    // The builder caps its weeks; a longer season would be cut short
    // without a word, so it is refused here.
    if (SeasonPlanBuilder::mondayWeekCount(setup.startDate, setup.endDate) > SeasonPlanBuilder::maxWeeks) {
        m_store.showError(QString::fromUtf8(SeasonPlanBuilder::tooLongTitle),
                          QString::fromUtf8(SeasonPlanBuilder::tooLongDetail));
        return;
    }
    // Set before the runner starts, so further build calls for any plan return at once until the
    // callback clears it. The callback has to run for a dropped build too, or building stays
    // blocked.
    m_building = true;
    Q_EMIT changed();
    QPointer<QObject> self(this);
    m_runner.start(m_store, id, setup, customMainSetTemplates(m_store.db()), self, [this](bool stored) {
        m_building = false;
        // Only new weeks move the page to them; a dropped build leaves the
        // page where the coach was.
        if (stored) {
            // A day chosen in the previous weeks need not exist in the new ones, so the choice is
            // cleared before listeners are told.
            m_selectedDayID.reset();
            m_tab = 1;
        }
        Q_EMIT changed();
    });
}

void SeasonPlannerModel::printPlan(const SeasonPlanRecord& plan, bool includePractices)
{
    if (!m_opener)
        return;
    const TeamDatabase& db = m_store.db();
    m_opener(seasonPlanPrintReport(plan, db, includePractices), db);
}

} // namespace qvl
