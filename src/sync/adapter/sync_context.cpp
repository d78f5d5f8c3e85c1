/*
 * Answers a pass's lookups from the context's own copies of the database and identifier map,
 * building each table the first time it is asked for and keeping it from then on. Position tables
 * hold list indexes that are turned back into records through the same const lists, while group
 * tables hold pointers to records. Questions about single results or one meet's entries go first
 * to what was found before, then to a limited number of plain list reads, and at last to the full
 * table. Walks of known keys prefer a walk handed in over the context's own set.
 */
#include "sync/adapter/sync_context.h"

#include "model/json_coding.h"

namespace qvl {

namespace sync_context {

template <typename List>
std::vector<QUuid> idsOf(const List& list)
{
    std::vector<QUuid> ids;
    ids.reserve(size_t(list.size()));
    for (const auto& record : list)
        ids.push_back(record.id);
    return ids;
}

// A read of a whole list costs a few per cent of building its table.
constexpr int scansBeforeTable = 8;

} // namespace sync_context

// The contains check keeps a later duplicate from replacing the first position: IDs A, B, A give A
// at 0 and B at 1.
QHash<QUuid, qsizetype> positionsByUUID(const std::vector<QUuid>& ids)
{
    QHash<QUuid, qsizetype> positions;
    positions.reserve(qsizetype(ids.size()));
    for (qsizetype i = 0; i < qsizetype(ids.size()); ++i)
        if (!positions.contains(ids[size_t(i)]))
            positions.insert(ids[size_t(i)], i);
    return positions;
}

PeerShadows::PeerShadows(std::map<QString, QByteArray> bytes)
    : m_bytes(std::make_shared<const std::map<QString, QByteArray>>(std::move(bytes)))
{
}

PeerShadows::PeerShadows(std::shared_ptr<const SyncShadowStore::ShadowMap> shadows) : m_shadows(std::move(shadows))
{
}

std::optional<QByteArray> PeerShadows::find(const QString& key) const
{
    if (m_bytes) {
        const auto it = m_bytes->find(key);
        return it == m_bytes->end() ? std::nullopt : std::optional(it->second);
    }
    // A null shadow map acts as an empty one: nothing is found here, and forEachKey visits
    // nothing.
    if (!m_shadows)
        return std::nullopt;
    const auto it = m_shadows->find(key);
    return it == m_shadows->end() ? std::nullopt : it->second.payload();
}

void PeerShadows::forEachKey(const std::function<void(const QString&)>& visit) const
{
    if (m_bytes) {
        for (const auto& pair : *m_bytes)
            visit(pair.first);
    } else if (m_shadows) {
        for (const auto& pair : *m_shadows)
            visit(pair.first);
    }
}

SyncContext::SyncContext(TeamDatabase database, SyncIDMap idMap, std::set<QString> knownKeys,
                         std::optional<PeerShadows> peers)
    : db(std::move(database)), ids(std::move(idMap)), known(std::move(knownKeys)), peerShadows(std::move(peers))
{
}

void SyncContext::forEachKnownKey(const std::function<void(const QString&)>& take) const
{
    if (m_knownKeyWalk) {
        m_knownKeyWalk(take);
        return;
    }
    for (const QString& key : known)
        take(key);
}

// Uses the narrowest source it has: a range walk, else the full walk with keys outside the range
// dropped, else the sorted set. In the second case every key is still read, and keys arrive in the
// order that walk gives them.
void SyncContext::forEachKnownKeyIn(const QString& from, const QString& to,
                                    const std::function<void(const QString&)>& take) const
{
    if (m_knownKeyRangeWalk) {
        m_knownKeyRangeWalk(from, to, take);
        return;
    }
    // Half-open range: from "b" to "d" takes "b" and "c" but not "d", and an empty end takes
    // everything from "b" on.
    const auto inRange = [&from, &to](const QString& key) { return !(key < from) && (to.isEmpty() || key < to); };
    if (m_knownKeyWalk) {
        m_knownKeyWalk([&](const QString& key) {
            if (inRange(key))
                take(key);
        });
        return;
    }
    // The set is sorted, so the loop starts at the first key not below the start and can stop at
    // the first one outside the range.
    for (auto it = known.lower_bound(from); it != known.end() && inRange(*it); ++it)
        take(*it);
}

const Team* SyncContext::team(const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = teamIndex().constFind(*id);
    return it == teamIndex().cend() ? nullptr : &db.teams.at(*it);
}

const Meet* SyncContext::meet(const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const auto it = meetIndex().constFind(*id);
    return it == meetIndex().cend() ? nullptr : &db.meets.at(*it);
}

const Athlete* SyncContext::athlete(const std::optional<QUuid>& remoteID)
{
    if (!remoteID)
        return nullptr;
    // The table is keyed by local IDs, so the remote ID has to be translated before the lookup.
    const QUuid local = ids.athletes.localID(*remoteID);
    const auto it = athleteIndex().constFind(local);
    return it == athleteIndex().cend() ? nullptr : &db.athletes.at(*it);
}

const QHash<QUuid, qsizetype>& SyncContext::athleteIndex()
{
    if (!m_athleteIndex)
        m_athleteIndex = positionsByUUID(sync_context::idsOf(db.athletes));
    return *m_athleteIndex;
}

const QHash<QUuid, qsizetype>& SyncContext::teamIndex()
{
    if (!m_teamIndex)
        m_teamIndex = positionsByUUID(sync_context::idsOf(db.teams));
    return *m_teamIndex;
}

const QHash<QUuid, qsizetype>& SyncContext::meetIndex()
{
    if (!m_meetIndex)
        m_meetIndex = positionsByUUID(sync_context::idsOf(db.meets));
    return *m_meetIndex;
}

const QHash<QUuid, qsizetype>& SyncContext::resultIndex()
{
    if (!m_resultIndex)
        m_resultIndex = positionsByUUID(sync_context::idsOf(db.results));
    return *m_resultIndex;
}

const QHash<QUuid, std::vector<const MeetEntry*>>& SyncContext::entriesByMeet()
{
    if (!m_entriesByMeet) {
        QHash<QUuid, std::vector<const MeetEntry*>> table;
        // A meet's entries mostly lie together: a run of them is added to
        // the group found for its first.
        std::vector<const MeetEntry*>* group = nullptr;
        const QUuid* groupMeet = nullptr;
        for (const MeetEntry& entry : db.entries) {
            // The group pointer is kept only until the next table lookup, since inserting into a
            // QHash may move its values. Entries of meets A, A, B, A cost three lookups, and A's
            // group still holds its entries in list order.
            if (!group || entry.meetID != *groupMeet) {
                group = &table[entry.meetID];
                groupMeet = &entry.meetID;
            }
            group->push_back(&entry);
        }
        m_entriesByMeet = std::move(table);
    }
    return *m_entriesByMeet;
}

void SyncContext::findResults(const QSet<QUuid>& ids)
{
    if (m_resultIndex || ids.isEmpty())
        return;
    // Those found already are not looked for again; with none left, the
    // list is not read.
    QSet<QUuid> wantedIDs;
    for (const QUuid& id : ids) {
        // Each new ID is first noted as absent, so one the scan below does not meet stays recorded
        // as not in the list and is not searched for again.
        if (m_foundResults.try_emplace(id, std::nullopt).second)
            wantedIDs.insert(id);
    }
    if (wantedIDs.isEmpty())
        return;
    // The sieve keeps a reference to this set, which must therefore outlive it and stay unchanged
    // during the scan.
    const UuidSieve wanted(wantedIDs);
    qsizetype at = 0;
    for (const SwimResult& result : db.results) {
        if (wanted.contains(result.id)) {
            std::optional<qsizetype>& found = m_foundResults[result.id];
            // Set only while still empty, so that a repeated ID keeps its first position, as in
            // the full table.
            if (!found)
                found = at;
        }
        ++at;
    }
}

std::optional<std::optional<qsizetype>> SyncContext::knownResultPosition(const QUuid& id) const
{
    if (m_resultIndex) {
        const auto it = m_resultIndex->constFind(id);
        // The inner optional is spelled out because the two levels differ: an empty inner value
        // says the list lacks the ID, whereas a bare nullopt would say that nothing is known about
        // it.
        return it == m_resultIndex->cend() ? std::optional<qsizetype>() : std::optional<qsizetype>(*it);
    }
    if (const auto it = m_foundResults.find(id); it != m_foundResults.end())
        return it->second;
    return std::nullopt;
}

void SyncContext::takeResultPositionsOf(const SyncContext& other)
{
    // Positions are list indexes, so they hold only for a list with the same records in the same
    // order.
    if (&other == this || !(other.db.results == db.results))
        return;
    if (other.m_resultIndex)
        m_resultIndex = other.m_resultIndex;
    else if (!m_resultIndex)
        m_foundResults.insert(other.m_foundResults.begin(), other.m_foundResults.end());
}

std::optional<qsizetype> SyncContext::resultPosition(const QUuid& id)
{
    if (!m_resultIndex) {
        if (const auto it = m_foundResults.find(id); it != m_foundResults.end())
            return it->second;
    }
    // Only questions that read the list count towards the limit: the first eight scan, and the
    // ninth builds the table. A scan's answer is not stored, so asking for the same ID again scans
    // and counts again.
    if (!m_resultIndex && m_resultScans < sync_context::scansBeforeTable) {
        ++m_resultScans;
        qsizetype at = 0;
        for (const SwimResult& result : db.results) {
            if (result.id == id)
                return at;
            ++at;
        }
        return std::nullopt;
    }
    const auto it = resultIndex().constFind(id);
    if (it == resultIndex().cend())
        return std::nullopt;
    return *it;
}

const std::vector<const MeetEntry*>& SyncContext::entriesOfMeet(const QUuid& meetID)
{
    // Returned by reference for a meet without entries, so it has to outlive the call.
    static const std::vector<const MeetEntry*> none;
    if (!m_entriesByMeet) {
        if (const auto it = m_scannedEntries.find(meetID); it != m_scannedEntries.end())
            return it->second;
        // The limit here counts distinct meets, since each gathered group is kept, even an empty
        // one. Asking for one meet ten times reads the list once; the ninth different meet builds
        // the table. Earlier groups stay in place then, so references to them remain valid.
        if (qsizetype(m_scannedEntries.size()) < sync_context::scansBeforeTable) {
            std::vector<const MeetEntry*> group;
            for (const MeetEntry& entry : db.entries)
                if (entry.meetID == meetID)
                    group.push_back(&entry);
            return m_scannedEntries.emplace(meetID, std::move(group)).first->second;
        }
    }
    const auto& table = entriesByMeet();
    const auto it = table.constFind(meetID);
    return it == table.cend() ? none : *it;
}

void SyncContext::buildTablesToShare()
{
    for (size_t table = 0; table < tablesToShare; ++table)
        buildTableToShare(table);
}

// The cases must cover 0 to tablesToShare - 1, the numbers buildTablesToShare goes through; any
// other number builds nothing.
void SyncContext::buildTableToShare(size_t table)
{
    switch (table) {
    case 0:
        (void)athleteIndex();
        break;
    case 1:
        (void)teamIndex();
        break;
    case 2:
        (void)meetIndex();
        break;
    case 3:
        (void)entriesByMeet();
        break;
    default:
        break;
    }
}

void SyncContext::shareTablesOf(const SyncContext& other)
{
    // Lists made from one database share their storage, so this costs
    // nothing then; a table of other lists would answer wrongly.
    if (&other == this || !(other.db.athletes == db.athletes) || !(other.db.teams == db.teams)
        || !(other.db.meets == db.meets) || !(other.db.entries == db.entries))
        return;
    const auto take = [](auto& mine, const auto& theirs) {
        if (!mine && theirs)
            mine = theirs;
    };
    take(m_athleteIndex, other.m_athleteIndex);
    take(m_teamIndex, other.m_teamIndex);
    take(m_meetIndex, other.m_meetIndex);
    take(m_entriesByMeet, other.m_entriesByMeet);
}

const QHash<QUuid, std::vector<const SwimResult*>>& SyncContext::resultsByMeet()
{
    if (!m_resultsByMeet) {
        QHash<QUuid, std::vector<const SwimResult*>> table;
        for (const SwimResult& result : db.results)
            table[result.meetID].push_back(&result);
        m_resultsByMeet = std::move(table);
    }
    return *m_resultsByMeet;
}

// Maps a row's ID to the index of its set and its index within that set: the second row of the
// third set gives {2, 1}. An ID that occurs again, in the same set or a later one, keeps its first
// place.
const QHash<QUuid, std::pair<qsizetype, qsizetype>>& SyncContext::recordRows()
{
    if (!m_recordRows) {
        QHash<QUuid, std::pair<qsizetype, qsizetype>> table;
        for (qsizetype s = 0; s < db.recordSets.size(); ++s) {
            const auto& rows = db.recordSets.at(s).rows;
            for (qsizetype r = 0; r < qsizetype(rows.size()); ++r)
                if (!table.contains(rows[size_t(r)].id))
                    table.insert(rows[size_t(r)].id, {s, r});
        }
        m_recordRows = std::move(table);
    }
    return *m_recordRows;
}

const QHash<QUuid, std::vector<const Athlete*>>& SyncContext::athletesByTeam()
{
    if (!m_athletesByTeam) {
        QHash<QUuid, std::vector<const Athlete*>> table;
        for (const Athlete& athlete : db.athletes) {
            // Athletes without a team are left out, so no group stands for them.
            if (athlete.teamID)
                table[*athlete.teamID].push_back(&athlete);
        }
        m_athletesByTeam = std::move(table);
    }
    return *m_athletesByTeam;
}

} // namespace qvl
