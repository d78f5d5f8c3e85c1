/*
 * Holds the state of a team merge between the user's choices and the store. prepare() tallies
 * records per team and picks a survivor; keepTeam() and chooseValue() adjust m_survivorID and
 * m_choices, which merge() turns into a plan for the store edit. Teams are looked up from the
 * stored IDs at each use, so one deleted meanwhile drops out of the heading, the checks and the
 * plan. The phase moves from choose to summary to duplicates and never back.
 */
#include "views/roster/team_merge_sheet_model.h"

#include "merge/duplicate_athlete_finder.h"
#include "merge/merge_comparison.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"

namespace qvl {

TeamMergeSheetModel::TeamMergeSheetModel(StoreFace& store, QList<QUuid> teamIDs)
    : m_store(store), m_teamIDs(std::move(teamIDs))
{
}

QList<Team> TeamMergeSheetModel::teams() const
{
    const DatabaseIndex& index = m_store.index();
    QList<Team> found;
    for (const QUuid& id : m_teamIDs) {
        if (const Team* team = index.team(id))
            found.append(*team);
    }
    return found;
}

void TeamMergeSheetModel::prepare()
{
    // A kept team already set makes a later call do nothing, so the user's choices are not
    // overwritten.
    if (m_survivorID)
        return;
    const QList<Team> sheetTeams = teams();
    QHash<QUuid, Counts> counts;
    // Every sheet team gets a row of zeros first, because the lambda below counts only for keys
    // already present and skips records of other teams.
    for (const Team& team : sheetTeams)
        counts.insert(team.id, Counts{});
    const auto add = [&counts](const std::optional<QUuid>& teamID, int position) {
        if (!teamID)
            return;
        const auto it = counts.find(*teamID);
        if (it != counts.end())
            ++(*it)[size_t(position)];
    };
    const TeamDatabase& db = m_store.db();
    for (const Athlete& athlete : db.athletes)
        add(athlete.teamID, 0);
    for (const Coach& coach : db.coaches)
        add(coach.teamID, 1);
    for (const SwimResult& swim : db.results)
        add(swim.teamID, 2);
    for (const MeetEntry& entry : db.entries)
        add(entry.teamID, 3);
    m_teamCounts = counts;

    std::optional<QUuid> pick;
    // Starting below zero lets a team without athletes be picked. With counts 4, 7, 7 the second
    // team wins, since only a strictly larger count replaces the pick.
    qint64 best = -1;
    for (const Team& team : sheetTeams) {
        const qint64 athletes = count(team.id, 0);
        if (athletes > best) {
            best = athletes;
            pick = team.id;
        }
    }
    if (pick) {
        m_survivorID = pick;
        m_choices = defaultTeamChoices(*pick, sheetTeams);
    }
}

void TeamMergeSheetModel::keepTeam(const Team& team)
{
    m_survivorID = team.id;
    // The defaults depend on the kept team, so changing it discards values picked earlier through
    // chooseValue().
    m_choices = defaultTeamChoices(team.id, teams());
}

void TeamMergeSheetModel::chooseValue(TeamMergeField field, const Team& team)
{
    m_choices[field] = team.id;
}

bool TeamMergeSheetModel::isChosen(TeamMergeField field, const Team& team) const
{
    const auto it = m_choices.find(field);
    return it != m_choices.end() && it->second == team.id;
}

QString TeamMergeSheetModel::cellText(const Team& team, TeamMergeField field) const
{
    return teamMergeFieldText(team, field);
}

qint64 TeamMergeSheetModel::count(const QUuid& teamID, int position) const
{
    const auto it = m_teamCounts.constFind(teamID);
    if (it == m_teamCounts.constEnd() || position < 0 || position >= int(it->size()))
        return 0;
    return (*it)[size_t(position)];
}

QString TeamMergeSheetModel::heading() const
{
    return localized(QStringLiteral("Merge ")) + pluralizedCount(teams().size(), QStringLiteral("team"));
}

bool TeamMergeSheetModel::hasSomethingToMerge() const
{
    return teams().size() >= 2;
}

bool TeamMergeSheetModel::canMerge() const
{
    // Once merge() has left the choose phase this stays false, so the same sheet cannot merge
    // twice.
    return m_phase == Phase::choose && m_survivorID && hasSomethingToMerge();
}

void TeamMergeSheetModel::merge()
{
    if (!canMerge())
        return;
    TeamMergePlan plan;
    plan.survivorID = *m_survivorID;
    for (const Team& team : teams())
        plan.teamIDs.append(team.id);
    plan.choices = m_choices;
    std::optional<MergeSummary> summary = edits::mergeTeams(m_store, plan.storePlan());
    // The summary step is reached either way, so m_summary holds a value before the phase changes.
    if (!summary) {
        summary = MergeSummary{};
        summary->title = QStringLiteral("Merge Teams");
    }
    m_summary = std::move(summary);
    // The search reads the database after the edit, when the merged team is already in place.
    m_duplicateCount = m_lookForDuplicates ? findDuplicateAthletes(m_store.db(), *m_survivorID).size() : 0;
    m_phase = Phase::summary;
}

QString TeamMergeSheetModel::duplicatesText() const
{
    if (!m_lookForDuplicates)
        return {};
    if (m_duplicateCount < 1)
        return localized(QStringLiteral("No duplicate athletes found on the merged team."));
    return pluralizedCount(m_duplicateCount, QStringLiteral("group"))
        + localized(QStringLiteral(" of possible duplicate athletes on the merged team."));
}

bool TeamMergeSheetModel::offersDuplicateMerge() const
{
    return m_lookForDuplicates && m_duplicateCount >= 1;
}

void TeamMergeSheetModel::showDuplicates()
{
    if (m_phase == Phase::summary && offersDuplicateMerge())
        m_phase = Phase::duplicates;
}

std::optional<QUuid> TeamMergeSheetModel::finish() const
{
    if (m_survivorID && m_store.index().team(*m_survivorID))
        return m_survivorID;
    return std::nullopt;
}

} // namespace qvl
