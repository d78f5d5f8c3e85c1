/*
 * Merges a backup's practice calendar entries and practice groups into the team database. Both
 * passes drop an item whose team is in the context's skipped teams and translate the team ID of an
 * item they add. A stored entry with the same ID is left as it is, while a stored group with the
 * same ID or name gains the backup's athletes. Group members are looked up in the context's
 * athlete map and the database's athletes, so the athletes have to be in place before the groups.
 */
#include "sync/backup/hrn_import.h"

namespace qvl {

namespace hrn_import_practices {
namespace {

// A snapshot that already has text wins over the stored name. A team with an empty name gives its
// code instead, and an ID the database lacks leaves the snapshot empty.
void fillTeamName(QString& snapshot, const std::optional<QUuid>& team, const TeamDatabase& db)
{
    if (!team || !snapshot.isEmpty())
        return;
    for (const Team& stored : db.teams)
        if (stored.id == *team) {
            snapshot = stored.name.isEmpty() ? stored.code : stored.name;
            return;
        }
}

} // namespace
} // namespace hrn_import_practices

void importHRNPracticeEntries(const std::vector<PracticeCalendarEntry>& entries, TeamDatabase& db,
                              HRNImportContext& context, ImportReport& report)
{
    if (entries.empty())
        return;
    QSet<QUuid> ids;
    for (const PracticeCalendarEntry& stored : std::as_const(db.practiceEntries))
        ids.insert(stored.id);
    for (const PracticeCalendarEntry& entry : entries) {
        if (ids.contains(entry.id)) {
            report.duplicatesSkipped += 1;
            continue;
        }
        if (entry.teamID && context.skippedTeams.contains(*entry.teamID))
            continue;
        PracticeCalendarEntry copy = entry;
        // A practice of a team the database lacks is still a practice.
        copy.teamID = resolveImportedTeamID(entry.teamID, context, db);
        hrn_import_practices::fillTeamName(copy.teamNameSnapshot, copy.teamID, db);
        // Added so that a second entry with the same ID in this backup counts as a duplicate too.
        ids.insert(copy.id);
        db.practiceEntries.append(copy);
        context.practicesAdded += 1;
    }
}

void importHRNPracticeGroups(const std::vector<PracticeGroup>& groups, TeamDatabase& db, HRNImportContext& context)
{
    if (groups.empty())
        return;
    QSet<QUuid> athleteIDs;
    QHash<QUuid, QUuid> athleteTeams;
    for (const Athlete& athlete : std::as_const(db.athletes)) {
        athleteIDs.insert(athlete.id);
        if (athlete.teamID)
            athleteTeams.insert(athlete.id, *athlete.teamID);
        else
            athleteTeams.remove(athlete.id);
    }

    for (const PracticeGroup& group : groups) {
        // A group of a team the filter left out stays out with its team.
        if (group.teamID && context.skippedTeams.contains(*group.teamID))
            continue;
        std::vector<QUuid> members;
        for (const QUuid& id : group.athleteIDs) {
            // A mapped ID is taken as it is; any other is translated and kept only if the database
            // has that athlete, else the member is dropped.
            if (const auto it = context.athleteMap.constFind(id); it != context.athleteMap.cend()) {
                members.push_back(it.value());
                continue;
            }
            const QUuid local = context.syncIDs.athletes.localID(id);
            if (athleteIDs.contains(local))
                members.push_back(local);
        }

        // Two passes, so that an ID match anywhere beats a name match earlier in the list: with
        // "Gold" (ID 1) and "Silver" (ID 2) stored, a group "gold" with ID 2 is merged into
        // "Silver".
        qsizetype found = -1;
        for (qsizetype i = 0; i < db.practiceGroups.size() && found < 0; ++i)
            if (db.practiceGroups.at(i).id == group.id)
                found = i;
        for (qsizetype i = 0; i < db.practiceGroups.size() && found < 0; ++i)
            if (db.practiceGroups.at(i).name.compare(group.name, Qt::CaseInsensitive) == 0)
                found = i;

        if (found >= 0) {
            // A merge only adds: stored members, name and team stay, and split days are taken when
            // the stored group has none.
            PracticeGroup& stored = db.practiceGroups[found];
            for (const QUuid& id : members)
                if (std::find(stored.athleteIDs.begin(), stored.athleteIDs.end(), id) == stored.athleteIDs.end())
                    stored.athleteIDs.push_back(id);
            if (stored.splitDays.empty())
                stored.splitDays = group.splitDays;
            continue;
        }

        PracticeGroup copy = group;
        copy.athleteIDs = members;
        // The backup's team is the phone's ID: translated as a practice's
        // team is, else the one team of the group's athletes.
        copy.teamID = resolveImportedTeamID(group.teamID, context, db);
        if (!copy.teamID) {
            // Members without a team do not count: teams X, X and none give X, while X and Y leave
            // the group without a team.
            QSet<QUuid> teams;
            for (const QUuid& id : members)
                if (const auto team = athleteTeams.constFind(id); team != athleteTeams.cend())
                    teams.insert(team.value());
            if (teams.size() == 1)
                copy.teamID = *teams.cbegin();
        }
        db.practiceGroups.append(copy);
        context.groupsAdded += 1;
    }
}

} // namespace qvl
