#include "model/database_index.h"

#include "model/team_database.h"

namespace qvl {

namespace {

template <typename T>
const T* lookup(const QHash<QUuid, T>& table, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = table.constFind(*id);
    return it == table.cend() ? nullptr : &it.value();
}

} // namespace

DatabaseIndex::DatabaseIndex(const TeamDatabase& database)
{
    athletes.reserve(database.athletes.size());
    for (const Athlete& a : database.athletes)
        athletes.insert(a.id, a);
    for (const Team& t : database.teams)
        teams.insert(t.id, t);
    for (const Meet& m : database.meets) {
        meets.insert(m.id, m);
        for (const MeetEvent& e : m.events)
            events.insert(e.id, e);
    }
    // Sizing every group first spares the large result records from being
    // moved again and again while their groups grow.
    QHash<QUuid, qsizetype> athleteGroupSizes;
    QHash<QUuid, qsizetype> meetGroupSizes;
    for (const SwimResult& r : database.results) {
        if (r.athleteID)
            ++athleteGroupSizes[*r.athleteID];
        ++meetGroupSizes[r.meetID];
    }
    resultsByAthlete.reserve(athleteGroupSizes.size());
    for (auto it = athleteGroupSizes.cbegin(); it != athleteGroupSizes.cend(); ++it)
        resultsByAthlete[it.key()].reserve(it.value());
    resultsByMeet.reserve(meetGroupSizes.size());
    for (auto it = meetGroupSizes.cbegin(); it != meetGroupSizes.cend(); ++it)
        resultsByMeet[it.key()].reserve(it.value());
    for (const SwimResult& r : database.results) {
        if (r.athleteID)
            resultsByAthlete[*r.athleteID].append(r);
        resultsByMeet[r.meetID].append(r);
    }
    for (const MeetEntry& e : database.entries)
        entriesByMeet[e.meetID].append(e);
}

const Athlete* DatabaseIndex::athlete(const std::optional<QUuid>& id) const
{
    return lookup(athletes, id);
}

const Team* DatabaseIndex::team(const std::optional<QUuid>& id) const
{
    return lookup(teams, id);
}

const Meet* DatabaseIndex::meet(const std::optional<QUuid>& id) const
{
    return lookup(meets, id);
}

QString DatabaseIndex::athleteName(const std::optional<QUuid>& id) const
{
    const Athlete* a = athlete(id);
    return a ? a->displayName() : QStringLiteral("\u2014");
}

QString DatabaseIndex::teamCode(const std::optional<QUuid>& id) const
{
    const Team* t = team(id);
    return t ? t->code : QString();
}

bool isOnTeam(const Athlete& athlete, const std::optional<QUuid>& teamID)
{
    if (!teamID)
        return true;
    return athlete.teamID == teamID || athlete.team2ID == teamID || athlete.team3ID == teamID;
}

} // namespace qvl
