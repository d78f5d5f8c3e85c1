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
    indexAthletes(database);
    indexTeams(database);
    indexMeets(database);
    indexResults(database);
    indexEntries(database);
}

DatabaseIndex::DatabaseIndex(const TeamDatabase& database, const DatabaseIndex& previous)
{
    // A list that is still the same storage as the one indexed holds the same
    // records: nothing was written, added or removed since.
    if (database.athletes.isSharedWith(previous.m_athletesSource)) {
        athletes = previous.athletes;
        m_athletesSource = previous.m_athletesSource;
    } else {
        indexAthletes(database);
    }
    if (database.teams.isSharedWith(previous.m_teamsSource)) {
        teams = previous.teams;
        m_teamsSource = previous.m_teamsSource;
    } else {
        indexTeams(database);
    }
    if (database.meets.isSharedWith(previous.m_meetsSource)) {
        meets = previous.meets;
        events = previous.events;
        m_meetsSource = previous.m_meetsSource;
    } else {
        indexMeets(database);
    }
    if (database.results.isSharedWith(previous.m_resultsSource)) {
        resultsByAthlete = previous.resultsByAthlete;
        resultsByMeet = previous.resultsByMeet;
        m_resultsSource = previous.m_resultsSource;
    } else {
        indexResults(database);
    }
    if (database.entries.isSharedWith(previous.m_entriesSource)) {
        entriesByMeet = previous.entriesByMeet;
        m_entriesSource = previous.m_entriesSource;
    } else {
        indexEntries(database);
    }
}

void DatabaseIndex::indexAthletes(const TeamDatabase& database)
{
    m_athletesSource = database.athletes;
    athletes.reserve(database.athletes.size());
    for (const Athlete& a : database.athletes)
        athletes.insert(a.id, a);
}

void DatabaseIndex::indexTeams(const TeamDatabase& database)
{
    m_teamsSource = database.teams;
    for (const Team& t : database.teams)
        teams.insert(t.id, t);
}

void DatabaseIndex::indexMeets(const TeamDatabase& database)
{
    m_meetsSource = database.meets;
    for (const Meet& m : database.meets) {
        meets.insert(m.id, m);
        for (const MeetEvent& e : m.events)
            events.insert(e.id, e);
    }
}

void DatabaseIndex::indexResults(const TeamDatabase& database)
{
    m_resultsSource = database.results;
    // Sizing every group first spares the groups from growing step by step.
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
    const SharedList<SwimResult>& results = database.results;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const SwimResult& r = results.at(i);
        if (r.athleteID)
            resultsByAthlete[*r.athleteID].appendShared(results, i);
        resultsByMeet[r.meetID].appendShared(results, i);
    }
}

void DatabaseIndex::indexEntries(const TeamDatabase& database)
{
    m_entriesSource = database.entries;
    const SharedList<MeetEntry>& entries = database.entries;
    for (qsizetype i = 0; i < entries.size(); ++i)
        entriesByMeet[entries.at(i).meetID].appendShared(entries, i);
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
