/*
 * Finds groups of likely duplicate athletes, hides the ones the user dismisses, merges the others
 * and words it all for display. reload() fills m_groups and m_activity from the store;
 * visibleGroups() then filters m_groups by m_skipped, and the footer count, canMergeAll() and
 * mergeAll() work from that filtered list. A single merge runs from startMerge() to
 * cancelGroupMerge() or finishGroupMerge(), with m_merging set in between. Until loadOnce() or
 * reload() has run there are no groups.
 */
#include "views/roster/duplicate_athletes_pane_model.h"

#include "merge/duplicate_athlete_finder.h"
#include "merge/merge_comparison.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"

namespace qvl {

DuplicateAthletesPaneModel::DuplicateAthletesPaneModel(StoreFace& store, std::optional<QUuid> scopeTeamID,
                                                       Confirm confirm, std::function<void(const QUuid&)> onMerged)
    : m_store(store), m_scopeTeamID(std::move(scopeTeamID)), m_confirm(std::move(confirm)),
      m_onMerged(std::move(onMerged))
{
}

void DuplicateAthletesPaneModel::reload()
{
    const TeamDatabase& db = m_store.db();
    // Groups and activity are refreshed together because rows() and mergeAll() use m_activity for
    // the athletes of these groups. m_skipped is left alone, so a hidden group stays hidden when
    // the new search yields the same id.
    m_groups = findDuplicateAthletes(db, m_scopeTeamID);
    m_activity = athleteActivityByID(db);
}

void DuplicateAthletesPaneModel::loadOnce()
{
    if (m_loaded)
        return;
    reload();
    m_loaded = true;
}

QList<DuplicateAthleteGroup> DuplicateAthletesPaneModel::visibleGroups() const
{
    QList<DuplicateAthleteGroup> visible;
    for (const DuplicateAthleteGroup& group : m_groups) {
        if (!m_skipped.contains(group.id()))
            visible.append(group);
    }
    return visible;
}

void DuplicateAthletesPaneModel::markNotDuplicates(const DuplicateAthleteGroup& group)
{
    // m_groups keeps the group; later visibleGroups() calls leave it out, and marking it twice
    // changes nothing.
    m_skipped.insert(group.id());
}

void DuplicateAthletesPaneModel::startMerge(const DuplicateAthleteGroup& group)
{
    // This is a copy, so the group being merged outlives a reload() that replaces m_groups.
    m_merging = group;
}

void DuplicateAthletesPaneModel::cancelGroupMerge()
{
    m_merging.reset();
}

void DuplicateAthletesPaneModel::finishGroupMerge(const std::optional<QUuid>& survivorID)
{
    m_merging.reset();
    // The callback runs with merging() already empty but groups() still from before the merge, as
    // the search comes after it. Without a survivor the callback is skipped, yet the search still
    // runs.
    if (survivorID && m_onMerged)
        m_onMerged(*survivorID);
    reload();
}

void DuplicateAthletesPaneModel::mergeAll()
{
    QList<AthleteMergePlan> plans;
    qint64 athletes = 0;
    for (const DuplicateAthleteGroup& group : visibleGroups()) {
        // A group without a suggested plan is left out, so the question counts the plans and not
        // the visible groups: three groups, of which two give plans for 2 and 3 athletes, ask
        // about 2 groups and 5 athletes.
        if (std::optional<AthleteMergePlan> plan
            = AthleteMergePlan::suggested(group.athleteIDs, m_store.db(), m_activity)) {
            athletes += plan->athleteIDs.size();
            plans.append(*plan);
        }
    }
    if (plans.isEmpty())
        return;
    const QString message = localized(QStringLiteral("Merge ")) + pluralizedCount(plans.size(), QStringLiteral("group"))
        + QStringLiteral(" (") + pluralizedCount(athletes, QStringLiteral("athlete")) + QStringLiteral(")?");
    const QString informative = QStringLiteral(
        "In each group the record with the most swims and entries is kept; the others are folded into it (blank "
        "fields filled, swims, entries and attendance moved). This is one step \u2014 Edit \u25B8 Undo puts it all "
        "back.");
    // An empty m_confirm counts as a refusal, so nothing is merged without a yes.
    if (!m_confirm || !m_confirm(message, informative, QStringLiteral("Merge All")))
        return;
    QList<StoreMergePlan> storePlans;
    for (const AthleteMergePlan& plan : std::as_const(plans))
        storePlans.append(plan.storePlan());
    // All plans go to the store in one call, as the question promises a single undo step.
    // m_onMerged is not called here; the outcome is left in lastSummary(). The search has to
    // follow, as m_groups still lists the groups from before the merge.
    m_lastSummary = edits::mergeDuplicateAthletes(m_store, storePlans);
    reload();
}

QString DuplicateAthletesPaneModel::title() const
{
    if (!m_scopeTeamID)
        return localized(QStringLiteral("Find Duplicate Athletes"));
    QString code;
    // When the team is not found the code stays empty and the title ends after the dash.
    if (const Team* team = m_store.index().team(*m_scopeTeamID))
        code = team->code;
    return localized(QStringLiteral("Duplicate athletes \u2014 ")) + code;
}

QString DuplicateAthletesPaneModel::explanation()
{
    return localized(QStringLiteral(
        "Listed together: the same Reg ID; or the same last name (accents, punctuation and Jr / Sr ignored) with the "
        "same first or preferred name \u2014 or a nickname (Andy / Andrew) or matching initial \u2014 and the same "
        "birth date (the same gender when one has no birth date), and no conflicting Reg IDs."));
}

QString DuplicateAthletesPaneModel::emptyMessage() const
{
    return m_scopeTeamID ? localized(QStringLiteral("No two athletes on this team look like the same swimmer."))
                         : localized(QStringLiteral("No two athletes look like the same swimmer."));
}

QString DuplicateAthletesPaneModel::footerCount() const
{
    return pluralizedCount(visibleGroups().size(), QStringLiteral("group"));
}

bool DuplicateAthletesPaneModel::canMergeAll() const
{
    return !visibleGroups().isEmpty();
}

QString DuplicateAthletesPaneModel::reasonsText(const DuplicateAthleteGroup& group)
{
    return group.reasons.join(QStringLiteral(" \u00B7 "));
}

QList<DuplicateAthletesPaneModel::Row> DuplicateAthletesPaneModel::rows(const DuplicateAthleteGroup& group) const
{
    const DatabaseIndex& index = m_store.index();
    QList<Row> rows;
    for (const QUuid& id : group.athleteIDs) {
        const Athlete* athlete = index.athlete(id);
        // Athletes gone since the last search are dropped, so a row's position can differ from its
        // place in athleteIDs; row.athleteID is what identifies it.
        if (!athlete)
            continue;
        Row row;
        row.athleteID = id;
        row.name = athlete->displayName();
        row.gender = rawValue(athlete->gender);
        if (athlete->birthDate) {
            row.birthDate = screenDateText(*athlete->birthDate);
        } else {
            row.birthDate = localized(QStringLiteral("no birth date"));
            row.birthDateSecondary = true;
        }
        const Team* team = index.team(athlete->teamID);
        row.team = team && !team->code.isEmpty() ? team->code : localized(QStringLiteral("no team"));
        row.teamSecondary = !athlete->teamID.has_value();
        row.registrationID = athlete->registrationID.isEmpty() ? QStringLiteral("\u2014") : athlete->registrationID;
        // These counts date from the last reload(), while the athlete's other fields are read from
        // the store's index at this moment.
        const AthleteActivity activity = m_activity.value(id);
        row.activity = QString::number(activity.swims) + QStringLiteral(" swims \u00B7 ")
            + QString::number(activity.entries) + QStringLiteral(" entries");
        rows.append(row);
    }
    return rows;
}

} // namespace qvl
