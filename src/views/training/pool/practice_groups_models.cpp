/*
 * Supplies the practice groups list and the editor of one group with their texts, and makes their
 * changes to the database. The panel's methods first collect the groups meant by a set of IDs,
 * then make one store edit, and adjust the selection only once that edit has succeeded. The editor
 * holds just a group ID and looks the record up at every call, so it keeps working when the group
 * is deleted under it: reads fall back to an unstored group and writes return false. Field changes
 * share update(), while the two bulk changes of athletes write the member list themselves.
 */
#include "views/training/pool/practice_groups_models.h"

#include "model/database_index.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"
#include "reports/builders/training_reports.h"
#include "store/store_face.h"
#include "store/edits/record_edit.h"
#include "store/edits/training_edits.h"
#include "ui/athlete_filter.h"

#include <algorithm>

namespace qvl {

// ----- the panel ---------------------------------------------------------------------------

PracticeGroupsPanelModel::PracticeGroupsPanelModel(StoreFace& store, QObject* parent)
    : ListPageModel(store, QStringLiteral(" groups selected"), parent)
{
}

// A reference into the open database, not a copy. Code that needs groups across an edit or a
// question to the user takes copies through found().
const QList<PracticeGroup>& PracticeGroupsPanelModel::groups() const
{
    return m_store.db().practiceGroups;
}

QString PracticeGroupsPanelModel::rowDetail(const PracticeGroup& group) const
{
    // Counts the stored athlete IDs. A mixed group of 12 on team ABC reads "Mixed · 12 athletes ·
    // ABC"; the last part is left out when the index finds no team.
    QString detail = localized(rawValue(group.canonicalGroup)) + QStringLiteral(" · ")
                     + pluralizedCount(group.athleteIDs.size(), localized(QStringLiteral("athlete")));
    if (const Team* team = m_store.index().team(group.teamID))
        detail += QStringLiteral(" · ") + team->code;
    return detail;
}

std::optional<QUuid> PracticeGroupsPanelModel::firstStored(const QSet<QUuid>& ids) const
{
    return firstIn(groups(), ids);
}

QString PracticeGroupsPanelModel::emptyTitle()
{
    return localized(QStringLiteral("Practice groups"));
}

QString PracticeGroupsPanelModel::emptyMessage()
{
    return localized(QStringLiteral("Name your training groups (\"Senior 1\", \"AG Gold\"), map each to a planner "
                                    "group, pick its athletes and the days it splits off from the main practice."));
}

QList<PracticeGroup> PracticeGroupsPanelModel::found(const QSet<QUuid>& ids) const
{
    QList<PracticeGroup> result;
    // Walks the stored list instead of the set, because a QSet has no fixed order. The result
    // follows the database's order, and IDs that match no group drop out.
    for (const PracticeGroup& group : groups()) {
        if (ids.contains(group.id))
            result.append(group);
    }
    return result;
}

void PracticeGroupsPanelModel::add()
{
    PracticeGroup group;
    // The number comes from the count of groups, not from their names: with three groups stored,
    // the new one is "Group 4".
    group.name = QStringLiteral("Group ") + QString::number(groups().size() + 1);
    group.canonicalGroup = TrainingGroup::mixed;
    // A failed edit returns before the selection is touched, as the group's ID would then name
    // nothing in the list.
    if (!m_store.mutate(QStringLiteral("Add Practice Group"),
                        [&](TeamDatabase& db) { db.practiceGroups.append(group); }))
        return;
    selectAfterEdit({group.id});
}

void PracticeGroupsPanelModel::duplicate(const QSet<QUuid>& ids)
{
    QList<PracticeGroup> copies = found(ids);
    if (copies.isEmpty())
        return;
    QSet<QUuid> copyIDs;
    for (PracticeGroup& copy : copies) {
        // Each copy needs its own ID, since groups are looked up, selected and deleted by ID.
        // Athletes, team, planner group and split days are carried over unchanged.
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" (copy)");
        copyIDs.insert(copy.id);
    }
    const QString name = copies.size() == 1 ? QStringLiteral("Duplicate Practice Group")
                                            : QStringLiteral("Duplicate Practice Groups");
    // All copies are appended in one edit, so a single undo takes them back together. They go to
    // the end of the list, not beside their originals.
    if (!m_store.mutate(name, [&](TeamDatabase& db) { db.practiceGroups.append(copies); }))
        return;
    selectAfterEdit(copyIDs);
}

QString PracticeGroupsPanelModel::deleteQuestion(qsizetype count)
{
    return count == 1 ? localized(QStringLiteral("Delete practice group?"))
                      : localized(QStringLiteral("Delete practice groups?"));
}

QString PracticeGroupsPanelModel::deleteDetail(const QList<PracticeGroup>& doomed)
{
    const bool one = doomed.size() == 1;
    // first() is reached only with exactly one group, so an empty list cannot get there. One group
    // is named in quotes, as in "Senior 1" will be removed; three read as a count, 3 practice
    // groups will be removed.
    const QString subject = one ? QStringLiteral("\"") + doomed.first().name + QStringLiteral("\"")
                                : pluralizedCount(doomed.size(), QStringLiteral("practice group"));
    return subject + QStringLiteral(" will be removed. Calendar entries written for ")
           + (one ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(" become whole-team entries.");
}

void PracticeGroupsPanelModel::remove(const QSet<QUuid>& ids)
{
    const QList<PracticeGroup> doomed = found(ids);
    if (doomed.isEmpty())
        return;
    // The question comes before any change, so declining leaves both the groups and the selection
    // as they were. The texts are made from copies and do not depend on the live list.
    if (!confirm(deleteQuestion(doomed.size()), deleteDetail(doomed)))
        return;
    const QString name = doomed.size() == 1 ? QStringLiteral("Delete Practice Group")
                                            : QStringLiteral("Delete Practice Groups");
    // Goes through removePracticeGroups() instead of erasing from the list here, because the
    // calendar entries written for these groups have to change in the same edit, as the question
    // promised.
    if (!m_store.mutate(name, [&](TeamDatabase& db) { removePracticeGroups(db, ids); }))
        return;
    deselectAfterEdit(ids);
}

void PracticeGroupsPanelModel::print()
{
    // Without an opener there is nowhere to show the report, so it is not built at all.
    if (!m_openReport)
        return;
    const TeamDatabase& db = m_store.db();
    m_openReport(practiceGroupsReport(db, m_store.index(), std::nullopt), db);
}

// ----- the editor --------------------------------------------------------------------------

PracticeGroup PracticeGroupEditorModel::group() const
{
    // The result is a copy, so changing it does not change the stored group; that takes update().
    if (const PracticeGroup* group = recordWithID(m_store.db().practiceGroups, m_groupID))
        return *group;
    PracticeGroup standIn;
    standIn.name = QStringLiteral("New Group");
    return standIn;
}

bool PracticeGroupEditorModel::exists() const
{
    // Writers must ask this and not group(), which returns a usable value even when the record is
    // gone.
    return recordWithID(m_store.db().practiceGroups, m_groupID) != nullptr;
}

bool PracticeGroupEditorModel::update(const std::function<void(PracticeGroup&)>& change)
{
    if (!exists())
        return false;
    return editStoredRecord(
        m_store, localized(QStringLiteral("Edit Practice Group")), m_groupID,
        [&](auto& db) { return recordWithID(db.practiceGroups, m_groupID); }, change);
}

bool PracticeGroupEditorModel::setName(const QString& name)
{
    // The name tells groups apart wherever one is picked: never stored blank.
    if (name.trimmed().isEmpty())
        return false;
    // Trimming serves the test alone. The name is stored as typed, so the space entered after
    // "Senior" survives until the next word follows.
    return update([&](PracticeGroup& g) { g.name = name; });
}

bool PracticeGroupEditorModel::setCanonicalGroup(TrainingGroup group)
{
    return update([&](PracticeGroup& g) { g.canonicalGroup = group; });
}

bool PracticeGroupEditorModel::setTeamID(const std::optional<QUuid>& teamID)
{
    // Only the team changes; athletes picked earlier stay members even if they belong to another
    // team.
    return update([&](PracticeGroup& g) { g.teamID = teamID; });
}

bool PracticeGroupEditorModel::setSplitDays(const std::set<DayOfWeek>& days)
{
    return update([&](PracticeGroup& g) { g.splitDays = days; });
}

bool PracticeGroupEditorModel::setMember(const QUuid& athleteID, bool member)
{
    return update([&](PracticeGroup& g) {
        // Removing first makes both directions repeatable: an ID never ends up in the list twice,
        // and taking out a non-member changes nothing. Adding an athlete who is already a member
        // moves them to the end, so A, B, C with A added becomes B, C, A.
        std::erase(g.athleteIDs, athleteID);
        if (member)
            g.athleteIDs.push_back(athleteID);
    });
}

bool PracticeGroupEditorModel::isMember(const QUuid& athleteID) const
{
    const PracticeGroup g = group();
    return std::find(g.athleteIDs.cbegin(), g.athleteIDs.cend(), athleteID) != g.athleteIDs.cend();
}

QList<Athlete> PracticeGroupEditorModel::visibleAthletes() const
{
    const PracticeGroup g = group();
    AthleteFilter filter;
    filter.teamID = g.teamID;
    filter.lowAge = 0;
    filter.highAge = 109;
    filter.status = AthleteStatusFilter::active;
    filter.search = search;
    // The members' IDs are handed to the filter along with its conditions, and the same set serves
    // the members-only step below.
    filter.keeping = QSet<QUuid>(g.athleteIDs.cbegin(), g.athleteIDs.cend());
    QList<Athlete> athletes = filter.apply(m_store.db().athletes, m_store.index());
    // Runs on the filter's result and only takes rows away: the order stays, and a member the
    // filter left out does not come back.
    if (membersOnly) {
        athletes.removeIf([&](const Athlete& a) { return !filter.keeping.contains(a.id); });
    }
    return athletes;
}

QString PracticeGroupEditorModel::athleteDetail(const Athlete& athlete) const
{
    QString gender;
    switch (athlete.gender) {
    case Gender::male: gender = QStringLiteral("M"); break;
    case Gender::female: gender = QStringLiteral("F"); break;
    case Gender::mixed: gender = QStringLiteral("X"); break;
    }
    const Team* team = m_store.index().team(athlete.teamID);
    return gender + knownAgeSuffix(athlete.age) + QLatin1Char(' ')
           + (team ? team->code : QString()) + QLatin1Char(' ') + athlete.groupCode;
}

QString PracticeGroupEditorModel::athletesHeader() const
{
    // Counts the stored members, not the rows shown, so searching or switching to members only
    // leaves the number alone.
    return localized(QStringLiteral("Athletes (")) + QString::number(group().athleteIDs.size()) + QStringLiteral(")");
}

QList<Code> PracticeGroupEditorModel::rosterGroupCodes() const
{
    return m_store.codes(CodeType::group);
}

QString PracticeGroupEditorModel::rosterGroupItemTitle(const QString& code)
{
    return localized(QStringLiteral("Add roster group ")) + code;
}

bool PracticeGroupEditorModel::addRosterGroup(const QString& code)
{
    if (!exists())
        return false;
    const PracticeGroup g = group();
    QList<Athlete> roster;
    // Only active athletes on the group's team can be added. This limits the newcomers alone;
    // members already in the group stay whatever their status or team.
    for (const Athlete& athlete : m_store.db().athletes) {
        if (!athlete.isInactive && isOnTeam(athlete, g.teamID))
            roster.append(athlete);
    }
    // Sorted before the merge so that newcomers join in name order.
    sortAthletesByLastFirst(roster);
    // Starts from the present members, which keep their places. With member C and a roster group
    // of A, C and D, the list becomes C, A, D; the search in next is what keeps C from appearing
    // twice.
    std::vector<QUuid> next = g.athleteIDs;
    for (const Athlete& athlete : roster) {
        if (athlete.groupCode == code && std::find(next.cbegin(), next.cend(), athlete.id) == next.cend())
            next.push_back(athlete.id);
    }
    return m_store.mutate(QStringLiteral("Edit Group Athletes"), [&](TeamDatabase& db) {
        // The record is found again by ID inside the edit, since g is a copy and assigning to it
        // would store nothing.
        for (PracticeGroup& stored : db.practiceGroups) {
            if (stored.id == m_groupID) {
                stored.athleteIDs = next;
                return;
            }
        }
    });
}

bool PracticeGroupEditorModel::clear()
{
    if (!exists())
        return false;
    return m_store.mutate(QStringLiteral("Edit Group Athletes"), [&](TeamDatabase& db) {
        for (PracticeGroup& stored : db.practiceGroups) {
            if (stored.id == m_groupID) {
                stored.athleteIDs.clear();
                // Ends the edit's lambda after the first match, not clear() itself, whose result
                // is what mutate() returns. The group stays, with its name, team and split days.
                return;
            }
        }
    });
}

} // namespace qvl
