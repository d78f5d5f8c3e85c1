#include "model/database_index.h"

#include "model/database_index_keys.h"
#include "model/team_database.h"
#include "platform/first_frame_hold.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace qvl {

namespace database_index {
namespace {

template <typename T>
const T* lookup(const QHash<QUuid, T>& table, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = table.constFind(*id);
    return it == table.cend() ? nullptr : &it.value();
}

// ----- the tables made from scratch -----

QHash<QUuid, Athlete> athleteTable(const SharedList<Athlete>& list)
{
    QHash<QUuid, Athlete> table;
    table.reserve(list.size());
    for (const Athlete& a : list)
        table.insert(a.id, a);
    return table;
}

QHash<QUuid, Team> teamTable(const QList<Team>& list)
{
    QHash<QUuid, Team> table;
    for (const Team& t : list)
        table.insert(t.id, t);
    return table;
}

// The tables are sized first: made side by side, their growing would
// otherwise leave the memory of every table's smaller form free at once.
QHash<QUuid, Meet> meetTable(const SharedList<Meet>& list)
{
    QHash<QUuid, Meet> table;
    table.reserve(list.size());
    for (const Meet& m : list)
        table.insert(m.id, m);
    return table;
}

// The events of every meet, and how many the meets hold with repeats.
QHash<QUuid, MeetEvent> eventTable(const SharedList<Meet>& list, qsizetype& eventCount)
{
    eventCount = 0;
    for (const Meet& m : list)
        eventCount += qsizetype(m.events.size());
    QHash<QUuid, MeetEvent> table;
    table.reserve(eventCount);
    for (const Meet& m : list) {
        for (const MeetEvent& e : m.events)
            table.insert(e.id, e);
    }
    return table;
}

// The records of `list` grouped by key, each group in list order, sharing
// the list's nodes. Every group is sized first, which spares the large
// groups from growing step by step.
template <typename T>
QHash<QUuid, SharedList<T>> sizedGroups(const SharedList<T>& list, std::optional<QUuid> (*key)(const T&))
{
    QHash<QUuid, qsizetype> sizes;
    for (const T& record : list) {
        if (const std::optional<QUuid> k = key(record))
            ++sizes[*k];
    }
    QHash<QUuid, SharedList<T>> table;
    table.reserve(sizes.size());
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        table[it.key()].reserve(it.value());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (const std::optional<QUuid> k = key(list.at(i)))
            table[*k].appendShared(list, i);
    }
    return table;
}

// Below this many records the tables are made one after another: starting
// threads would cost more than they spare.
constexpr qsizetype sideBySideRecords = 20000;

bool worthBuildingSideBySide(const TeamDatabase& database)
{
    return database.athletes.size() + database.meets.size() + database.results.size() + database.entries.size()
        >= sideBySideRecords && std::thread::hardware_concurrency() > 1;
}

// Runs every task, each on a thread of its own but the first, which runs on
// the calling thread; the first exception a task throws (no memory) is thrown
// again once all have ended.
void runSideBySide(const std::vector<std::function<void()>>& tasks)
{
    std::vector<std::exception_ptr> failures(tasks.size());
    const auto run = [&](std::size_t i) {
        try {
            tasks[i]();
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(tasks.size());
    // While a starting window holds helpers back, the tables are made here,
    // one after another, until it lets them go; the rest side by side.
    std::size_t here = 0;
    while (here < tasks.size() && first_frame_hold::held())
        run(here++);
    std::size_t started = here + 1;
    for (; started < tasks.size(); ++started) {
        try {
            threads.emplace_back(run, started);
        } catch (...) {
            break; // no thread or no memory for one: the rest run here
        }
    }
    if (here < tasks.size())
        run(here);
    for (std::size_t i = started; i < tasks.size(); ++i)
        run(i);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace
} // namespace database_index

DatabaseIndex::DatabaseIndex(const TeamDatabase& database)
{
    using namespace database_index;
    if (!worthBuildingSideBySide(database)) {
        indexAthletes(database);
        indexTeams(database);
        indexMeets(database);
        indexResults(database);
        indexEntries(database);
        return;
    }
    // Each table is made from one list and written by one task alone; the
    // lists are only read, and counting a shared node is atomic.
    m_athletesSource = database.athletes;
    m_teamsSource = database.teams;
    m_meetsSource = database.meets;
    m_resultsSource = database.results;
    m_entriesSource = database.entries;
    runSideBySide({
        [&] { athletes = athleteTable(database.athletes); },
        [&] {
            teams = teamTable(database.teams);
            meets = meetTable(database.meets);
        },
        [&] { events = eventTable(database.meets, m_eventCount); },
        [&] { resultsByAthlete = sizedGroups(database.results, &database_index_keys::athleteKey); },
        [&] { resultsByMeet = sizedGroups(database.results, &database_index_keys::resultMeetKey); },
        [&] { entriesByMeet = sizedGroups(database.entries, &database_index_keys::entryMeetKey); },
    });
}

DatabaseIndex::DatabaseIndex(const TeamDatabase& database, const DatabaseIndex& previous) : DatabaseIndex(previous)
{
    update(database);
}


const AthleteReferenceKeys& DatabaseIndex::athleteReferenceKeys(const TeamDatabase& database)
{
    Q_ASSERT(database.athletes.isSharedWith(m_athletesSource) && database.meets.isSharedWith(m_meetsSource)
             && database.results.isSharedWith(m_resultsSource) && database.entries.isSharedWith(m_entriesSource));
    if (!m_referenceKeys || !database.attendanceSessions.isSharedWith(m_sessionsSource)) {
        m_referenceKeys = std::make_shared<AthleteReferenceKeys>(AthleteReferenceKeys::of(
            m_athletesSource, m_meetsSource, m_resultsSource, m_entriesSource, database.attendanceSessions));
        m_sessionsSource = database.attendanceSessions;
    }
    return *m_referenceKeys;
}

AthleteReferenceKeys& DatabaseIndex::writableReferenceKeys()
{
    Q_ASSERT(m_referenceKeys);
    if (m_referenceKeys.use_count() > 1)
        m_referenceKeys = std::make_shared<AthleteReferenceKeys>(*m_referenceKeys);
    return *m_referenceKeys;
}

void DatabaseIndex::dropReferenceKeys()
{
    m_referenceKeys.reset();
    m_sessionsSource = {};
}

void DatabaseIndex::indexAthletes(const TeamDatabase& database)
{
    dropReferenceKeys();
    m_athletesSource = database.athletes;
    athletes = database_index::athleteTable(database.athletes);
}

void DatabaseIndex::indexTeams(const TeamDatabase& database)
{
    m_teamsSource = database.teams;
    teams = database_index::teamTable(database.teams);
}

void DatabaseIndex::indexMeets(const TeamDatabase& database)
{
    dropReferenceKeys();
    m_meetsSource = database.meets;
    meets = database_index::meetTable(database.meets);
    events = database_index::eventTable(database.meets, m_eventCount);
}

void DatabaseIndex::indexResults(const TeamDatabase& database)
{
    using namespace database_index;
    dropReferenceKeys();
    m_resultsSource = database.results;
    resultsByAthlete = sizedGroups(database.results, &database_index_keys::athleteKey);
    resultsByMeet = sizedGroups(database.results, &database_index_keys::resultMeetKey);
}

void DatabaseIndex::indexEntries(const TeamDatabase& database)
{
    using namespace database_index;
    dropReferenceKeys();
    m_entriesSource = database.entries;
    entriesByMeet = sizedGroups(database.entries, &database_index_keys::entryMeetKey);
}

const Athlete* DatabaseIndex::athlete(const std::optional<QUuid>& id) const
{
    return database_index::lookup(athletes, id);
}

const Team* DatabaseIndex::team(const std::optional<QUuid>& id) const
{
    return database_index::lookup(teams, id);
}

const Meet* DatabaseIndex::meet(const std::optional<QUuid>& id) const
{
    return database_index::lookup(meets, id);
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
