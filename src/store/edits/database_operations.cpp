#include "store/edits/database_operations.h"

#include "model/text_fields.h"

#include <QHash>

#include <algorithm>
#include <bitset>
#include <future>
#include <system_error>
#include <optional>
#include <vector>

namespace qvl {

namespace database_operations {
namespace {

// Membership in the set of IDs a delete names. A delete names a few IDs and
// asks about every record of the large lists: a short set is compared in
// place, which costs less than hashing the ID of each record.
class IDMatcher {
public:
    explicit IDMatcher(const QSet<QUuid>& ids) : m_ids(ids)
    {
        if (ids.size() <= linearLimit)
            m_few.assign(ids.cbegin(), ids.cend());
    }

    bool contains(const QUuid& id) const
    {
        if (m_ids.size() <= linearLimit)
            return std::find(m_few.cbegin(), m_few.cend(), id) != m_few.cend();
        return m_ids.contains(id);
    }
    bool contains(const std::optional<QUuid>& id) const { return id && contains(*id); }
    // Relay legs and leg-ID lists: one optional athlete per leg position.
    bool containsAny(const std::vector<std::optional<QUuid>>& slots) const
    {
        return std::any_of(slots.cbegin(), slots.cend(), [&](const std::optional<QUuid>& id) { return contains(id); });
    }
    // Empties the slots that hold one of the IDs; the number of slots stays.
    void emptySlots(std::vector<std::optional<QUuid>>& slots) const
    {
        for (std::optional<QUuid>& slot : slots) {
            if (contains(slot))
                slot.reset();
        }
    }

private:
    static constexpr qsizetype linearLimit = 8;
    const QSet<QUuid>& m_ids;
    std::vector<QUuid> m_few;
};

// Positions in a list, ascending.
using Positions = std::vector<qsizetype>;

// Asks for the cache lines of `bytes` bytes from `start`, read soon.
void prefetchBytes(const void* start, std::size_t bytes)
{
    if (bytes == 0)
        return;
    const char* first = static_cast<const char*>(start);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(first + offset);
    __builtin_prefetch(first + bytes - 1);
}

// A walk that reads nothing beyond the record's own first lines.
struct NothingFollowed {
    template <typename T>
    void operator()(const T&) const
    {
    }
};

// Walks a record list read-only, `visit(position, record)` for each in order.
// The records sit in nodes of their own, spread over the heap between their
// texts and lists, and a walk through a large list waits for memory at
// nearly every record: the records a few steps ahead are asked for early,
// and `follow(record)`, halfway there, asks for what the visit will reach
// through the record (the legs of a relay).
template <typename T, typename Visit, typename Follow = NothingFollowed>
void walkRecords(const SharedList<T>& list, Visit visit, Follow follow = {})
{
    constexpr qsizetype ahead = 32;
    // The fields a delete asks about are at the start of the record.
    constexpr std::size_t span = std::min<std::size_t>(sizeof(T), 192);
    const qsizetype n = list.size();
    qsizetype i = 0;
    for (const T& record : list) {
        if (i + ahead < n)
            prefetchBytes(&list.at(i + ahead), span);
        if (i + ahead / 2 < n)
            follow(list.at(i + ahead / 2));
        visit(i, record);
        ++i;
    }
}

void prefetchLegs(const std::vector<std::optional<QUuid>>& legs)
{
    if (!legs.empty())
        prefetchBytes(legs.data(), std::min<std::size_t>(legs.size(), 8) * sizeof(legs.front()));
}

// The positions of the records `pick` chooses, found in one read-only walk.
template <typename T, typename Pick>
Positions positionsWhere(const SharedList<T>& list, Pick pick)
{
    Positions picked;
    walkRecords(list, [&](qsizetype i, const T& record) {
        if (pick(record))
            picked.push_back(i);
    });
    return picked;
}

// Removes the records at `positions`, rewriting only the chunks that held
// them; the others keep their order and their nodes.
template <typename T>
void removeAtPositions(SharedList<T>& list, const Positions& positions)
{
    list.removeAtPositions(positions);
}

// Where the records at `positions` stand once the records at `removed` are
// gone (both ascending); a position that is itself removed is left out.
Positions positionsAfterRemoval(const Positions& positions, const Positions& removed)
{
    Positions after;
    std::size_t gone = 0;
    for (const qsizetype p : positions) {
        while (gone < removed.size() && removed[gone] < p)
            ++gone;
        if (gone < removed.size() && removed[gone] == p)
            continue;
        after.push_back(p - qsizetype(gone));
    }
    return after;
}

// Writes the records at `positions`, and only those: every other record
// keeps its node, shared with the undo step.
template <typename T, typename Change>
void changeAtPositions(SharedList<T>& list, const Positions& positions, Change change)
{
    for (const qsizetype p : positions)
        change(list[p]);
}

// Removes every record of a large list whose ID is one of `ids`.
template <typename T>
void removeWithIDs(SharedList<T>& list, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    const IDMatcher matcher(ids);
    removeAtPositions(list, positionsWhere(list, [&](const T& r) { return matcher.contains(r.id); }));
}

// The positions among `candidates` (ascending) of the records `pick` chooses.
template <typename T, typename Pick>
Positions positionsAmong(const SharedList<T>& list, const Positions& candidates, Pick pick)
{
    Positions picked;
    for (const qsizetype i : candidates) {
        if (pick(list.at(i)))
            picked.push_back(i);
    }
    return picked;
}

// The positions of the records whose ID is one of `ids`, given every
// record's folded ID in list order: only records whose folded ID matches
// one of theirs are read.
Positions positionsWithIDs(const SharedList<SwimResult>& list, const std::vector<quint32>& idKeys,
                           const QSet<QUuid>& ids)
{
    const IDMatcher matcher(ids);
    std::vector<quint32> wanted;
    std::bitset<65536> wantedLow;
    for (const QUuid& id : ids) {
        const quint32 key = AthleteReferenceKeys::idKey(id);
        wanted.push_back(key);
        wantedLow.set(key & 0xFFFFu);
    }
    std::sort(wanted.begin(), wanted.end());
    Positions found;
    for (std::size_t k = 0; k < idKeys.size(); ++k) {
        const quint32 key = idKeys[k];
        if (wantedLow.test(key & 0xFFFFu) && std::binary_search(wanted.cbegin(), wanted.cend(), key)
            && matcher.contains(list.at(qsizetype(k)).id))
            found.push_back(qsizetype(k));
    }
    return found;
}

// The primary team of an athlete, looked up for a record that referred to a
// deleted team; none when the record has no athlete or the athlete has no
// primary team.
std::optional<QUuid> primaryTeamOf(const QHash<QUuid, QUuid>& primaryTeams, const std::optional<QUuid>& athleteID)
{
    if (!athleteID)
        return std::nullopt;
    const auto found = primaryTeams.constFind(*athleteID);
    if (found == primaryTeams.cend())
        return std::nullopt;
    return *found;
}

} // namespace
} // namespace database_operations

// ----- saving one record -----------------------------------------------------------

void upsertAthlete(TeamDatabase& db, Athlete athlete)
{
    athlete.lastUpdated = nowWholeSeconds();
    upsertRecord(db.athletes, std::move(athlete));
}

void upsertTeam(TeamDatabase& db, Team team)
{
    upsertRecord(db.teams, std::move(team));
}

void upsertMeet(TeamDatabase& db, Meet meet)
{
    upsertRecord(db.meets, std::move(meet));
}

void upsertEntry(TeamDatabase& db, MeetEntry entry)
{
    upsertRecord(db.entries, std::move(entry));
}

void upsertStandardSet(TeamDatabase& db, TimeStandardSet set)
{
    upsertRecord(db.standards, std::move(set));
}

void upsertRecordSet(TeamDatabase& db, RecordSet set)
{
    upsertRecord(db.recordSets, std::move(set));
}

void upsertFacility(TeamDatabase& db, Facility facility)
{
    upsertRecord(db.facilities, std::move(facility));
}

// ----- removing records by ID ------------------------------------------------------

void removeEntries(TeamDatabase& db, const QSet<QUuid>& ids)
{
    database_operations::removeWithIDs(db.entries, ids);
}

void removeStandardSets(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.standards, ids);
}

void removeRecordSets(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.recordSets, ids);
}

void removeCodes(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.codes, ids);
}

void removeFavoriteFilters(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.favoriteFilters, ids);
}

void removeCustomAgeGroups(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.customAgeGroups, ids);
}

void removeJournalEntries(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.journal, ids);
}

void removeWorkouts(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.workouts, ids);
}

void removeFacilities(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    const database_operations::IDMatcher deleted(ids);
    removeRecordsWithIDs(db.facilities, ids);
    changeWhere(
        db.meets, [&](const Meet& m) { return deleted.contains(m.facilityID); }, [](Meet& m) { m.facilityID.reset(); });
    changeWhere(
        db.teams, [&](const Team& t) { return deleted.contains(t.facilityID); }, [](Team& t) { t.facilityID.reset(); });
    if (db.facilitySetup && deleted.contains(db.facilitySetup->facilityID))
        db.facilitySetup->facilityID.reset();
}

// ----- changing records in place ---------------------------------------------------

void updateEntries(TeamDatabase& db, const QSet<QUuid>& ids, const std::function<void(MeetEntry&)>& change)
{
    changeRecordsWithIDs(db.entries, ids, change);
}

void updateResults(TeamDatabase& db, const QSet<QUuid>& ids, const std::function<void(SwimResult&)>& change)
{
    changeRecordsWithIDs(db.results, ids, change);
}

// ----- swims and meets ---------------------------------------------------------------

void unlinkStopwatchSwims(TeamDatabase& db, const QSet<QUuid>& resultIDs)
{
    if (resultIDs.isEmpty() || db.pastSwims.isEmpty())
        return;
    const database_operations::IDMatcher unlinked(resultIDs);
    changeWhere(
        db.pastSwims, [&](const StopwatchSwim& s) { return unlinked.contains(s.savedResultID); },
        [](StopwatchSwim& s) { s.savedResultID.reset(); });
}

void removeResults(TeamDatabase& db, const QSet<QUuid>& ids)
{
    database_operations::removeWithIDs(db.results, ids);
    // The whole set, so that a link to a result that is already gone is
    // cleared as well.
    unlinkStopwatchSwims(db, ids);
}

void removeMeets(TeamDatabase& db, const QSet<QUuid>& ids)
{
    using namespace database_operations;
    if (ids.isEmpty())
        return;
    const IDMatcher deleted(ids);
    removeWhere(db.meets, [&](const Meet& m) { return deleted.contains(m.id); });
    removeAtPositions(db.entries,
                      positionsWhere(db.entries, [&](const MeetEntry& e) { return deleted.contains(e.meetID); }));
    QSet<QUuid> removedResults;
    const Positions resultsGone = positionsWhere(db.results, [&](const SwimResult& r) {
        if (!deleted.contains(r.meetID))
            return false;
        removedResults.insert(r.id);
        return true;
    });
    removeAtPositions(db.results, resultsGone);
    unlinkStopwatchSwims(db, removedResults);
}

// ----- athletes and teams --------------------------------------------------------------

QString deletedAthleteLegName(const Athlete& athlete)
{
    // Emptiness is judged before trimming: a preferred name of one blank
    // still stands in for the first name.
    const QString& given = athlete.preferredName.isEmpty() ? athlete.firstName : athlete.preferredName;
    return trimmedSpacesAndTabs(given + QLatin1Char(' ') + athlete.lastName);
}

// Each large list is walked once, read-only, for the positions to remove and
// to change; then only those records are removed or written, so that every
// other record keeps its node (shared with the undo step, and what tells the
// index that it did not change).
void removeAthletes(TeamDatabase& db, const QSet<QUuid>& ids, const AthleteReferenceKeys* keys)
{
    using namespace database_operations;
    if (ids.isEmpty())
        return;
    const IDMatcher deleted(ids);
    if (keys && !keys->describes(db.athletes, db.meets, db.results, db.entries, db.attendanceSessions))
        keys = nullptr;

    // The names relay results keep for the legs of deleted athletes; the
    // first record with an ID wins.
    QHash<QUuid, QString> legNames;
    const auto isDeletedAthlete = [&](const Athlete& a) {
        if (!deleted.contains(a.id))
            return false;
        if (!legNames.contains(a.id))
            legNames.insert(a.id, deletedAthleteLegName(a));
        return true;
    };
    removeAtPositions(db.athletes, keys ? positionsAmong(db.athletes, keys->athletes.positionsOf(db.athletes, ids),
                                                         isDeletedAthlete)
                                        : positionsWhere(db.athletes, isDeletedAthlete));

    // The entries are settled beside the results: neither reads the other's
    // list, and in a large database each walk is mostly waiting for records
    // scattered over the heap (and for the counts of the nodes a removal
    // shifts), so two walks at once take the time of the longer one.
    const auto settleEntries = [&] {
        Positions entriesGone;
        Positions relayEntriesWithLegs;
        const auto visitEntry = [&](qsizetype i, const MeetEntry& e) {
            if (!e.isRelay) {
                if (deleted.contains(e.athleteID))
                    entriesGone.push_back(i);
            } else if (deleted.containsAny(e.relayLegs)
                       || (e.prelimRelayLegs && deleted.containsAny(*e.prelimRelayLegs))) {
                relayEntriesWithLegs.push_back(i);
            }
        };
        if (keys) {
            for (const qsizetype i : keys->entries.positionsOf(db.entries, ids))
                visitEntry(i, db.entries.at(i));
        } else {
            walkRecords(db.entries, visitEntry, [](const MeetEntry& e) {
                if (e.isRelay) {
                    prefetchLegs(e.relayLegs);
                    prefetchBytes(&e.prelimRelayLegs, sizeof(e.prelimRelayLegs));
                }
            });
        }
        removeAtPositions(db.entries, entriesGone);
        changeAtPositions(db.entries, positionsAfterRemoval(relayEntriesWithLegs, entriesGone), [&](MeetEntry& e) {
            deleted.emptySlots(e.relayLegs);
            if (e.prelimRelayLegs)
                deleted.emptySlots(*e.prelimRelayLegs);
        });
    };
    // With the keys, each side reads a few contiguous columns and the few
    // records they point at, less than a thread takes to start (and, on a
    // busy machine, to be given a core): both are settled here.
    std::future<void> entriesSettled;
    if (!keys && db.results.size() >= concurrentDeleteWalkSize && db.entries.size() >= concurrentDeleteWalkSize) {
        try {
            entriesSettled = std::async(std::launch::async, settleEntries);
        } catch (const std::system_error&) {
            // No thread to be had: the entries are settled after the results.
        }
    }

    // Individual results go; relay results only lose the leg. Results go by
    // ID: a record that shares the ID of a removed result goes with it.
    QSet<QUuid> removedResults;
    Positions relaysWithLegs;
    Positions individualsGone;
    const auto visitResult = [&](qsizetype i, const SwimResult& r) {
        if (!r.isRelay && deleted.contains(r.athleteID)) {
            removedResults.insert(r.id);
            individualsGone.push_back(i);
        } else if (deleted.containsAny(r.relayLegs)) {
            relaysWithLegs.push_back(i);
        }
    };
    Positions resultsGone;
    if (keys) {
        for (const qsizetype i : keys->results.positionsOf(db.results, ids))
            visitResult(i, db.results.at(i));
        // Each removed result is the one record of its id unless the counts
        // say otherwise; only then are the records read for the others.
        const bool allSingle = std::all_of(removedResults.cbegin(), removedResults.cend(), [&](const QUuid& id) {
            return keys->resultIDCounts.value(AthleteReferenceKeys::idKey(id)) == 1;
        });
        if (allSingle && qsizetype(individualsGone.size()) == removedResults.size()) {
            resultsGone = individualsGone;
        } else if (!removedResults.isEmpty()) {
            const IDMatcher removed(removedResults);
            resultsGone = positionsWhere(db.results, [&](const SwimResult& r) { return removed.contains(r.id); });
        }
    } else {
        // Every record's folded ID is kept, to find the records sharing one
        // without a second walk through the records.
        std::vector<quint32> resultKeys;
        walkRecords(
            db.results,
            [&](qsizetype i, const SwimResult& r) {
                resultKeys.push_back(AthleteReferenceKeys::idKey(r.id));
                visitResult(i, r);
            },
            [](const SwimResult& r) { prefetchLegs(r.relayLegs); });
        if (!removedResults.isEmpty())
            resultsGone = positionsWithIDs(db.results, resultKeys, removedResults);
    }
    removeAtPositions(db.results, resultsGone);
    changeAtPositions(db.results, positionsAfterRemoval(relaysWithLegs, resultsGone), [&](SwimResult& r) {
        while (r.relayLegNames.size() < qsizetype(r.relayLegs.size()))
            r.relayLegNames.append(QString());
        for (std::size_t p = 0; p < r.relayLegs.size(); ++p) {
            std::optional<QUuid>& leg = r.relayLegs[p];
            if (!deleted.contains(leg))
                continue;
            QString& name = r.relayLegNames[qsizetype(p)];
            if (name.isEmpty())
                name = legNames.value(*leg);
            leg.reset();
        }
    });

    if (entriesSettled.valid())
        entriesSettled.get();
    else
        settleEntries();

    removeWhere(db.attendance, [&](const AttendanceRecord& r) { return deleted.contains(r.athleteID); });

    const auto isDeletedMark = [&](const AttendanceMark& m) { return deleted.contains(m.athleteID); };
    const auto marksDeleted = [&](const AttendanceSessionEntry& s) {
        return std::any_of(s.records.cbegin(), s.records.cend(), isDeletedMark);
    };
    Positions sessionsMarking;
    if (keys) {
        for (const qsizetype i : keys->sessionsMarking(ids)) {
            if (marksDeleted(db.attendanceSessions.at(i)))
                sessionsMarking.push_back(i);
        }
    } else {
        sessionsMarking = positionsWhere(db.attendanceSessions, marksDeleted);
    }
    changeAtPositions(db.attendanceSessions, sessionsMarking,
                      [&](AttendanceSessionEntry& s) { removeWhere(s.records, isDeletedMark); });

    const auto isDeletedID = [&](const QUuid& id) { return deleted.contains(id); };
    changeWhere(
        db.practiceGroups,
        [&](const PracticeGroup& g) { return std::any_of(g.athleteIDs.cbegin(), g.athleteIDs.cend(), isDeletedID); },
        [&](PracticeGroup& g) { removeWhere(g.athleteIDs, isDeletedID); });

    changeWhere(
        db.relayBestTimes, [&](const RelayBestTime& t) { return deleted.containsAny(t.legIDs); },
        [&](RelayBestTime& t) { deleted.emptySlots(t.legIDs); });

    const IDMatcher removed(removedResults);
    changeWhere(
        db.pastSwims,
        [&](const StopwatchSwim& s) { return deleted.contains(s.athleteID) || removed.contains(s.savedResultID); },
        [&](StopwatchSwim& s) {
            if (deleted.contains(s.athleteID))
                s.athleteID.reset();
            if (removed.contains(s.savedResultID))
                s.savedResultID.reset();
        });

    changeWhere(
        db.journal, [&](const JournalEntry& j) { return deleted.contains(j.athleteID); },
        [](JournalEntry& j) { j.athleteID.reset(); });

    QSet<QString> sessionKeys;
    for (const QUuid& id : ids)
        sessionKeys.insert(uuidText(id));
    const auto holdsDeletedSession = [&](const Meet& m) {
        const auto& sessions = m.preEnteredSessions;
        // The smaller side is walked, the other looked up.
        if (qsizetype(sessions.size()) <= sessionKeys.size()) {
            return std::any_of(sessions.cbegin(), sessions.cend(),
                               [&](const auto& pair) { return sessionKeys.contains(pair.first); });
        }
        return std::any_of(sessionKeys.cbegin(), sessionKeys.cend(),
                           [&](const QString& key) { return sessions.contains(key); });
    };
    const auto preEntersDeleted = [&](const Meet& m) {
        return std::any_of(m.preEnteredAthleteIDs.cbegin(), m.preEnteredAthleteIDs.cend(), isDeletedID)
            || holdsDeletedSession(m);
    };
    const auto dropPreEntries = [&](Meet& m) {
        removeWhere(m.preEnteredAthleteIDs, isDeletedID);
        for (const QString& key : std::as_const(sessionKeys))
            m.preEnteredSessions.erase(key);
    };
    if (keys)
        changeAtPositions(db.meets, positionsAmong(db.meets, keys->meetsPreEntering(ids), preEntersDeleted),
                          dropPreEntries);
    else
        changeWhere(db.meets, preEntersDeleted, dropPreEntries);
}

void removeTeams(TeamDatabase& db, const QSet<QUuid>& ids)
{
    using namespace database_operations;
    if (ids.isEmpty())
        return;
    const IDMatcher deleted(ids);

    // Only the primary team takes an athlete with it.
    QSet<QUuid> athletesOfTeams;
    for (const Athlete& a : std::as_const(db.athletes)) {
        if (deleted.contains(a.teamID))
            athletesOfTeams.insert(a.id);
    }
    removeAthletes(db, athletesOfTeams);

    removeWhere(db.teams, [&](const Team& t) { return deleted.contains(t.id); });
    removeWhere(db.coaches, [&](const Coach& c) { return deleted.contains(c.teamID); });

    changeWhere(
        db.athletes, [&](const Athlete& a) { return deleted.contains(a.team2ID) || deleted.contains(a.team3ID); },
        [&](Athlete& a) {
            if (deleted.contains(a.team2ID))
                a.team2ID.reset();
            if (deleted.contains(a.team3ID))
                a.team3ID.reset();
        });

    // Later records with the same athlete ID win. Made when a result or entry
    // first needs it; the athletes do not change after this point.
    std::optional<QHash<QUuid, QUuid>> primaryTeams;
    const auto primaryTeamFor = [&](const std::optional<QUuid>& athleteID) {
        if (!primaryTeams) {
            primaryTeams.emplace();
            for (const Athlete& a : std::as_const(db.athletes)) {
                if (a.teamID)
                    primaryTeams->insert(a.id, *a.teamID);
            }
        }
        return primaryTeamOf(*primaryTeams, athleteID);
    };

    // Relay results and entries of a deleted team go; the others move to
    // their athlete's primary team.
    const auto settle = [&](auto& list, auto move) {
        Positions gone;
        Positions moved;
        walkRecords(std::as_const(list), [&](qsizetype i, const auto& record) {
            if (deleted.contains(record.teamID))
                (record.isRelay ? gone : moved).push_back(i);
        });
        removeAtPositions(list, gone);
        changeAtPositions(list, positionsAfterRemoval(moved, gone), move);
    };
    settle(db.results, [&](SwimResult& r) { r.teamID = primaryTeamFor(r.athleteID); });
    settle(db.entries, [&](MeetEntry& e) { e.teamID = primaryTeamFor(e.athleteID); });

    removeWhere(db.attendanceSessions, [&](const AttendanceSessionEntry& s) { return deleted.contains(s.teamID); });
    removeWhere(db.relayBestTimes, [&](const RelayBestTime& t) { return deleted.contains(t.teamID); });
    removeWhere(db.practiceEntries, [&](const PracticeCalendarEntry& e) { return deleted.contains(e.teamID); });
    removeWhere(db.seasonPlans, [&](const SeasonPlanRecord& p) { return deleted.contains(p.teamID); });

    changeWhere(
        db.practiceGroups, [&](const PracticeGroup& g) { return deleted.contains(g.teamID); },
        [](PracticeGroup& g) { g.teamID.reset(); });

    const auto isDeletedTeam = [&](const QUuid& id) { return deleted.contains(id); };
    changeWhere(
        db.meets,
        [&](const Meet& m) {
            return m.scoring && std::any_of(m.scoring->teamIDs.cbegin(), m.scoring->teamIDs.cend(), isDeletedTeam);
        },
        [&](Meet& m) { removeWhere(m.scoring->teamIDs, isDeletedTeam); });
}

} // namespace qvl
