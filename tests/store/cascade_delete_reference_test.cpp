// The deletes that settle references walk each large list once and write
// only what they change. Here they are held against plain versions that
// state the rules one list at a time, over databases that reach every rule:
// the same records must come out, and every record the plain version leaves
// alone must still be the very node it was (the index's update and the undo
// step both rely on that), with the same list storage shared.

#include "bench/synthetic_database.h"
#include "model/database_index.h"
#include "store/edits/database_operations.h"
#include "store_test_database.h"
#include "store_test_support.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace qvl;
using namespace qvl::test::records;

namespace cascade_delete_reference_test {

bool inSet(const QSet<QUuid>& ids, const std::optional<QUuid>& id)
{
    return id && ids.contains(*id);
}

bool holdsAnyOf(const std::vector<std::optional<QUuid>>& slots, const QSet<QUuid>& ids)
{
    return std::any_of(slots.cbegin(), slots.cend(), [&](const std::optional<QUuid>& id) { return inSet(ids, id); });
}

void emptySlotsOf(std::vector<std::optional<QUuid>>& slots, const QSet<QUuid>& ids)
{
    for (std::optional<QUuid>& slot : slots) {
        if (inSet(ids, slot))
            slot.reset();
    }
}

void plainRemoveAthletes(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    QHash<QUuid, QString> legNames;
    for (const Athlete& a : std::as_const(db.athletes)) {
        if (ids.contains(a.id) && !legNames.contains(a.id))
            legNames.insert(a.id, deletedAthleteLegName(a));
    }
    removeWhere(db.athletes, [&](const Athlete& a) { return ids.contains(a.id); });

    QSet<QUuid> removedResults;
    for (const SwimResult& r : std::as_const(db.results)) {
        if (!r.isRelay && inSet(ids, r.athleteID))
            removedResults.insert(r.id);
    }
    if (!removedResults.isEmpty())
        removeWhere(db.results, [&](const SwimResult& r) { return removedResults.contains(r.id); });
    changeWhere(
        db.results, [&](const SwimResult& r) { return holdsAnyOf(r.relayLegs, ids); },
        [&](SwimResult& r) {
            while (r.relayLegNames.size() < qsizetype(r.relayLegs.size()))
                r.relayLegNames.append(QString());
            for (std::size_t p = 0; p < r.relayLegs.size(); ++p) {
                std::optional<QUuid>& leg = r.relayLegs[p];
                if (!inSet(ids, leg))
                    continue;
                QString& name = r.relayLegNames[qsizetype(p)];
                if (name.isEmpty())
                    name = legNames.value(*leg);
                leg.reset();
            }
        });

    removeWhere(db.entries, [&](const MeetEntry& e) { return !e.isRelay && inSet(ids, e.athleteID); });
    changeWhere(
        db.entries,
        [&](const MeetEntry& e) {
            return e.isRelay
                && (holdsAnyOf(e.relayLegs, ids) || (e.prelimRelayLegs && holdsAnyOf(*e.prelimRelayLegs, ids)));
        },
        [&](MeetEntry& e) {
            emptySlotsOf(e.relayLegs, ids);
            if (e.prelimRelayLegs)
                emptySlotsOf(*e.prelimRelayLegs, ids);
        });

    removeWhere(db.attendance, [&](const AttendanceRecord& r) { return ids.contains(r.athleteID); });
    const auto isDeletedMark = [&](const AttendanceMark& m) { return ids.contains(m.athleteID); };
    changeWhere(
        db.attendanceSessions,
        [&](const AttendanceSessionEntry& s) {
            return std::any_of(s.records.cbegin(), s.records.cend(), isDeletedMark);
        },
        [&](AttendanceSessionEntry& s) { removeWhere(s.records, isDeletedMark); });
    const auto isDeletedID = [&](const QUuid& id) { return ids.contains(id); };
    changeWhere(
        db.practiceGroups,
        [&](const PracticeGroup& g) { return std::any_of(g.athleteIDs.cbegin(), g.athleteIDs.cend(), isDeletedID); },
        [&](PracticeGroup& g) { removeWhere(g.athleteIDs, isDeletedID); });
    changeWhere(
        db.relayBestTimes, [&](const RelayBestTime& t) { return holdsAnyOf(t.legIDs, ids); },
        [&](RelayBestTime& t) { emptySlotsOf(t.legIDs, ids); });
    changeWhere(
        db.pastSwims,
        [&](const StopwatchSwim& s) { return inSet(ids, s.athleteID) || inSet(removedResults, s.savedResultID); },
        [&](StopwatchSwim& s) {
            if (inSet(ids, s.athleteID))
                s.athleteID.reset();
            if (inSet(removedResults, s.savedResultID))
                s.savedResultID.reset();
        });
    changeWhere(
        db.journal, [&](const JournalEntry& j) { return inSet(ids, j.athleteID); },
        [](JournalEntry& j) { j.athleteID.reset(); });

    QSet<QString> sessionKeys;
    for (const QUuid& id : ids)
        sessionKeys.insert(uuidText(id));
    changeWhere(
        db.meets,
        [&](const Meet& m) {
            return std::any_of(m.preEnteredAthleteIDs.cbegin(), m.preEnteredAthleteIDs.cend(), isDeletedID)
                || std::any_of(m.preEnteredSessions.cbegin(), m.preEnteredSessions.cend(),
                               [&](const auto& pair) { return sessionKeys.contains(pair.first); });
        },
        [&](Meet& m) {
            removeWhere(m.preEnteredAthleteIDs, isDeletedID);
            for (const QString& key : std::as_const(sessionKeys))
                m.preEnteredSessions.erase(key);
        });
}

std::optional<QUuid> primaryTeamIn(const QHash<QUuid, QUuid>& primaryTeams, const std::optional<QUuid>& athleteID)
{
    if (!athleteID || !primaryTeams.contains(*athleteID))
        return std::nullopt;
    return primaryTeams.value(*athleteID);
}

void plainRemoveTeams(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    QSet<QUuid> athletesOfTeams;
    for (const Athlete& a : std::as_const(db.athletes)) {
        if (inSet(ids, a.teamID))
            athletesOfTeams.insert(a.id);
    }
    plainRemoveAthletes(db, athletesOfTeams);
    removeRecordsWithIDs(db.teams, ids);
    removeWhere(db.coaches, [&](const Coach& c) { return ids.contains(c.teamID); });
    changeWhere(
        db.athletes, [&](const Athlete& a) { return inSet(ids, a.team2ID) || inSet(ids, a.team3ID); },
        [&](Athlete& a) {
            if (inSet(ids, a.team2ID))
                a.team2ID.reset();
            if (inSet(ids, a.team3ID))
                a.team3ID.reset();
        });
    QHash<QUuid, QUuid> primaryTeams;
    for (const Athlete& a : std::as_const(db.athletes)) {
        if (a.teamID)
            primaryTeams.insert(a.id, *a.teamID);
    }
    removeWhere(db.results, [&](const SwimResult& r) { return r.isRelay && inSet(ids, r.teamID); });
    changeWhere(
        db.results, [&](const SwimResult& r) { return inSet(ids, r.teamID); },
        [&](SwimResult& r) { r.teamID = primaryTeamIn(primaryTeams, r.athleteID); });
    removeWhere(db.entries, [&](const MeetEntry& e) { return e.isRelay && inSet(ids, e.teamID); });
    changeWhere(
        db.entries, [&](const MeetEntry& e) { return inSet(ids, e.teamID); },
        [&](MeetEntry& e) { e.teamID = primaryTeamIn(primaryTeams, e.athleteID); });
    removeWhere(db.attendanceSessions, [&](const AttendanceSessionEntry& s) { return ids.contains(s.teamID); });
    removeWhere(db.relayBestTimes, [&](const RelayBestTime& t) { return inSet(ids, t.teamID); });
    removeWhere(db.practiceEntries, [&](const PracticeCalendarEntry& e) { return inSet(ids, e.teamID); });
    removeWhere(db.seasonPlans, [&](const SeasonPlanRecord& p) { return inSet(ids, p.teamID); });
    changeWhere(
        db.practiceGroups, [&](const PracticeGroup& g) { return inSet(ids, g.teamID); },
        [](PracticeGroup& g) { g.teamID.reset(); });
    const auto isDeletedTeam = [&](const QUuid& id) { return ids.contains(id); };
    changeWhere(
        db.meets,
        [&](const Meet& m) {
            return m.scoring && std::any_of(m.scoring->teamIDs.cbegin(), m.scoring->teamIDs.cend(), isDeletedTeam);
        },
        [&](Meet& m) { removeWhere(m.scoring->teamIDs, isDeletedTeam); });
}

void plainRemoveMeets(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    removeRecordsWithIDs(db.meets, ids);
    removeWhere(db.entries, [&](const MeetEntry& e) { return ids.contains(e.meetID); });
    QSet<QUuid> removedResults;
    for (const SwimResult& r : std::as_const(db.results)) {
        if (ids.contains(r.meetID))
            removedResults.insert(r.id);
    }
    removeWhere(db.results, [&](const SwimResult& r) { return ids.contains(r.meetID); });
    unlinkStopwatchSwims(db, removedResults);
}

void plainRemoveResults(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.results, ids);
    unlinkStopwatchSwims(db, ids);
}

void plainRemoveEntries(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.entries, ids);
}

// For each position of `after`: the node there when it is one `before`
// holds, else null (a record written or made since).
template <typename T>
std::vector<const T*> keptNodes(const SharedList<T>& before, const SharedList<T>& after)
{
    QSet<const T*> nodes;
    for (const T& r : before)
        nodes.insert(&r);
    std::vector<const T*> kept;
    for (const T& r : after)
        kept.push_back(nodes.contains(&r) ? &r : nullptr);
    return kept;
}

template <typename T>
void expectSameSharing(const char* list, const SharedList<T>& before, const SharedList<T>& fast,
                       const SharedList<T>& plain)
{
    SCOPED_TRACE(list);
    EXPECT_EQ(keptNodes(before, fast), keptNodes(before, plain));
    EXPECT_EQ(fast.isSharedWith(before), plain.isSharedWith(before));
    const qsizetype both = std::min({before.size(), fast.size(), plain.size()});
    for (qsizetype i = 0; i < both; i += SharedList<T>::ChunkSize)
        EXPECT_EQ(fast.sharesChunkWith(before, i), plain.sharesChunkWith(before, i)) << "chunk at " << i;
}

template <typename T>
void expectSameSharing(const char* list, const QList<T>& before, const QList<T>& fast, const QList<T>& plain)
{
    EXPECT_EQ(fast.isSharedWith(before), plain.isSharedWith(before)) << list;
}

void expectSameOutcome(const TeamDatabase& before, const TeamDatabase& fast, const TeamDatabase& plain)
{
    // (Compared whole: a failure names the case, not the field.)
    EXPECT_TRUE(contentOf(fast) == contentOf(plain));
#define QVL_EXPECT_SAME_SHARING(list) expectSameSharing(#list, before.list, fast.list, plain.list)
    QVL_EXPECT_SAME_SHARING(athletes);
    QVL_EXPECT_SAME_SHARING(meets);
    QVL_EXPECT_SAME_SHARING(entries);
    QVL_EXPECT_SAME_SHARING(results);
    QVL_EXPECT_SAME_SHARING(codes);
    QVL_EXPECT_SAME_SHARING(favoriteFilters);
    QVL_EXPECT_SAME_SHARING(customAgeGroups);
    QVL_EXPECT_SAME_SHARING(teams);
    QVL_EXPECT_SAME_SHARING(coaches);
    QVL_EXPECT_SAME_SHARING(standards);
    QVL_EXPECT_SAME_SHARING(recordSets);
    QVL_EXPECT_SAME_SHARING(journal);
    QVL_EXPECT_SAME_SHARING(attendance);
    QVL_EXPECT_SAME_SHARING(workouts);
    QVL_EXPECT_SAME_SHARING(importLog);
    QVL_EXPECT_SAME_SHARING(facilities);
    QVL_EXPECT_SAME_SHARING(relayBestTimes);
    QVL_EXPECT_SAME_SHARING(attendanceSessions);
    QVL_EXPECT_SAME_SHARING(attendanceCodes);
    QVL_EXPECT_SAME_SHARING(practiceEntries);
    QVL_EXPECT_SAME_SHARING(practiceGroups);
    QVL_EXPECT_SAME_SHARING(seasonPlans);
    QVL_EXPECT_SAME_SHARING(setTemplates);
    QVL_EXPECT_SAME_SHARING(pastSwims);
#undef QVL_EXPECT_SAME_SHARING
}

// The cascade database with the awkward records real files hold: a second
// athlete record with ann's ID (the first one's name goes to the relay legs),
// a relay result sharing the ID of ann's individual swim (it goes with it), a
// relay with no leg names at all, an individual result and an individual
// entry that still carry legs naming ann, a relay entry whose prelim legs
// alone name her, and enough filler results and entries of others that the
// large lists run over several chunks of nodes.
CascadeDatabase awkwardCascadeDatabase()
{
    CascadeDatabase c = makeCascadeDatabase();
    TeamDatabase& db = c.db;

    Athlete annAgain;
    annAgain.id = c.ann;
    annAgain.firstName = QStringLiteral("Anne");
    annAgain.lastName = QStringLiteral("Other");
    db.athletes.append(annAgain);

    const auto filler = [&](int count) {
        for (int k = 0; k < count; ++k) {
            db.results.append(individualResult(k % 2 ? c.meet1 : c.meet2, k % 3 ? c.bo : c.cy, c.rays));
            db.entries.append(individualEntry(k % 2 ? c.meet2 : c.meet1, k % 3 ? c.cy : c.bo, c.sharks));
        }
    };
    filler(300);

    SwimResult sameIDRelay = individualResult(c.meet2, std::nullopt, c.rays);
    sameIDRelay.id = c.annSwim;
    sameIDRelay.isRelay = true;
    sameIDRelay.relayLegs = {c.cy, c.bo};
    db.results.append(sameIDRelay);

    SwimResult namelessRelay = individualResult(c.meet1, std::nullopt, c.sharks);
    namelessRelay.isRelay = true;
    namelessRelay.relayLegs = {c.bo, c.ann, std::nullopt};
    db.results.append(namelessRelay);

    SwimResult individualWithLegs = individualResult(c.meet1, c.bo, c.sharks);
    individualWithLegs.relayLegs = {c.ann};
    db.results.append(individualWithLegs);

    filler(300);

    MeetEntry entryWithLegs = individualEntry(c.meet1, c.cy, c.rays);
    entryWithLegs.relayLegs = {c.ann};
    db.entries.append(entryWithLegs);

    MeetEntry prelimOnly = individualEntry(c.meet2, std::nullopt, c.rays);
    prelimOnly.isRelay = true;
    prelimOnly.relayLegs = {c.cy, c.bo};
    prelimOnly.prelimRelayLegs = RelayLegs{c.bo, c.ann};
    db.entries.append(prelimOnly);

    filler(100);
    return c;
}

// Attendance sessions that mark most of the database's athletes, ten or so
// to a session, so that the sessions' keys let through records that name
// none of the deleted athletes.
TeamDatabase withSessionsMarkingEveryone(TeamDatabase db)
{
    const qsizetype n = db.athletes.size();
    for (qsizetype s = 0; s * 10 < n; ++s) {
        AttendanceSessionEntry session;
        for (qsizetype k = s * 10; k < std::min(n, s * 10 + 12); ++k) {
            AttendanceMark mark;
            mark.athleteID = db.athletes.at(k).id;
            mark.codeToken = QStringLiteral("P");
            session.records.push_back(mark);
        }
        db.attendanceSessions.append(session);
    }
    return db;
}

// Made once: each case works on copies, which share its records.
TeamDatabase smallSyntheticDatabase()
{
    static const TeamDatabase db = withSessionsMarkingEveryone(
        bench::syntheticDatabase({.athletes = 320, .meets = 6, .results = 1300, .seed = 5}));
    return db;
}

// Results and entries enough for a delete to settle the entries on a thread
// of their own while it settles the results: the small database's records
// over and over (the repeats share their nodes, so the copies cost little),
// which also gives every ID many records.
TeamDatabase concurrentSyntheticDatabase()
{
    static const TeamDatabase db = [] {
        const TeamDatabase one = smallSyntheticDatabase();
        TeamDatabase many = one;
        while (many.results.size() < concurrentDeleteWalkSize || many.entries.size() < concurrentDeleteWalkSize) {
            for (qsizetype i = 0; i < one.results.size(); ++i)
                many.results.appendShared(one.results, i);
            for (qsizetype i = 0; i < one.entries.size(); ++i)
                many.entries.appendShared(one.entries, i);
        }
        return many;
    }();
    return db;
}

// An athlete of the synthetic database who swims relay legs.
QUuid relaySwimmerOf(const TeamDatabase& db)
{
    for (const SwimResult& r : db.results) {
        if (r.isRelay && !r.relayLegs.empty() && r.relayLegs.front())
            return *r.relayLegs.front();
    }
    return {};
}

using Delete = void (*)(TeamDatabase&, const QSet<QUuid>&);

// The delete as a store without an index makes it: every record read.
void walkingRemoveAthletes(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeAthletes(db, ids);
}

// The delete as a store with its index makes it: only the records the
// reference keys point at read.
void keyedRemoveAthletes(TeamDatabase& db, const QSet<QUuid>& ids)
{
    const AthleteReferenceKeys keys = AthleteReferenceKeys::of(db.athletes, db.meets, db.results, db.entries, db.attendanceSessions);
    removeAthletes(db, ids, &keys);
}


struct Case {
    const char* name;
    std::function<TeamDatabase()> database;
    std::function<QSet<QUuid>(const TeamDatabase&)> ids;
    Delete fast;
    Delete plain;
};

// One of each, made once so that a case can name its IDs.
const CascadeDatabase& cascadeIDs()
{
    static const CascadeDatabase c = awkwardCascadeDatabase();
    return c;
}

const CascadeDatabase& plainCascadeIDs()
{
    static const CascadeDatabase c = makeCascadeDatabase();
    return c;
}

QSet<QUuid> firstAthletes(const TeamDatabase& db, qsizetype count)
{
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < count && i < db.athletes.size(); ++i)
        ids.insert(db.athletes.at(i).id);
    return ids;
}

} // namespace cascade_delete_reference_test

TEST(CascadeDeleteReference, SameRecordsAndUntouchedNodesAsThePlainRules)
{
    using namespace cascade_delete_reference_test;
    const CascadeDatabase& c = cascadeIDs();
    const auto cascade = [] { return cascadeIDs().db; };
    const auto plainCascade = [] { return plainCascadeIDs().db; };
    const auto fixed = [](QSet<QUuid> ids) { return [ids](const TeamDatabase&) { return ids; }; };
    const QUuid nobody = QUuid::createUuid();

    const Case cases[] = {
        {"athletes: the cascade database, ann and an ID naming no athlete", plainCascade,
         [](const TeamDatabase&) {
             const CascadeDatabase& k = plainCascadeIDs();
             return QSet<QUuid>{k.ann, k.ghost};
         },
         walkingRemoveAthletes, plainRemoveAthletes},
        {"athletes: ann, with a duplicate record, a result sharing an ID, legs on individual records", cascade,
         fixed({c.ann}), walkingRemoveAthletes, plainRemoveAthletes},
        {"athletes: bo, whose leg names are set and empty", cascade, fixed({c.bo}), walkingRemoveAthletes,
         plainRemoveAthletes},
        {"athletes: ghost only, named by records but by no athlete", cascade, fixed({c.ghost}), walkingRemoveAthletes,
         plainRemoveAthletes},
        {"athletes: nothing matching", cascade, fixed({nobody}), walkingRemoveAthletes, plainRemoveAthletes},
        {"athletes: a relay swimmer of a large database", smallSyntheticDatabase,
         [](const TeamDatabase& db) { return QSet<QUuid>{relaySwimmerOf(db)}; }, walkingRemoveAthletes,
         plainRemoveAthletes},
        {"athletes: forty of a large database", smallSyntheticDatabase,
         [](const TeamDatabase& db) { return firstAthletes(db, 40); }, walkingRemoveAthletes, plainRemoveAthletes},
        {"athletes: nothing matching in a large database", smallSyntheticDatabase, fixed({nobody}), walkingRemoveAthletes,
         plainRemoveAthletes},
        {"athletes: a relay swimmer and forty more, entries settled beside the results", concurrentSyntheticDatabase,
         [](const TeamDatabase& db) {
             QSet<QUuid> ids = firstAthletes(db, 40);
             ids.insert(relaySwimmerOf(db));
             return ids;
         },
         walkingRemoveAthletes, plainRemoveAthletes},
        {"teams: sharks", cascade, fixed({c.sharks}), removeTeams, plainRemoveTeams},
        {"teams: rays and an ID naming no team", cascade, fixed({c.rays, nobody}), removeTeams, plainRemoveTeams},
        {"teams: nothing matching", cascade, fixed({nobody}), removeTeams, plainRemoveTeams},
        {"teams: the first team of a large database", smallSyntheticDatabase,
         [](const TeamDatabase& db) { return QSet<QUuid>{db.teams.first().id}; }, removeTeams, plainRemoveTeams},
        {"results: ann's swim (two records hold its ID) and an ID naming no result", cascade,
         fixed({c.annSwim, nobody}), removeResults, plainRemoveResults},
        {"entries: two", cascade, fixed({c.annEntry, c.raysRelayEntry}), removeEntries, plainRemoveEntries},
        {"meets: meet1", cascade, fixed({c.meet1}), removeMeets, plainRemoveMeets},
        {"meets: nothing matching", cascade, fixed({nobody}), removeMeets, plainRemoveMeets},
        {"meets: two of a large database", smallSyntheticDatabase,
         [](const TeamDatabase& db) { return QSet<QUuid>{db.meets.at(0).id, db.meets.at(3).id}; }, removeMeets,
         plainRemoveMeets},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TeamDatabase before = k.database();
        const QSet<QUuid> ids = k.ids(before);
        ASSERT_FALSE(ids.isEmpty());
        TeamDatabase fast = before;
        TeamDatabase plain = before;
        k.fast(fast, ids);
        k.plain(plain, ids);
        expectSameOutcome(before, fast, plain);
        if (k.fast == walkingRemoveAthletes) {
            SCOPED_TRACE("with reference keys");
            TeamDatabase keyed = before;
            keyedRemoveAthletes(keyed, ids);
            expectSameOutcome(before, keyed, plain);
        }
    }
}

// Keys that are not of the lists as they stand (here, made before a result
// was added) are not used: the delete reads every record.
TEST(CascadeDeleteReference, KeysOfAnotherStateOfTheListsAreNotUsed)
{
    using namespace cascade_delete_reference_test;
    const CascadeDatabase& c = cascadeIDs();
    TeamDatabase before = c.db;
    const AthleteReferenceKeys stale =
        AthleteReferenceKeys::of(before.athletes, before.meets, before.results, before.entries, before.attendanceSessions);
    before.results.append(individualResult(c.meet1, c.ann, c.sharks));

    TeamDatabase keyed = before;
    removeAthletes(keyed, {c.ann}, &stale);
    TeamDatabase plain = before;
    plainRemoveAthletes(plain, {c.ann});
    expectSameOutcome(before, keyed, plain);
}

// A delete that finds nothing to do leaves every list the storage it was.
TEST(CascadeDeleteReference, NothingMatchingLeavesEveryListShared)
{
    using namespace cascade_delete_reference_test;
    const TeamDatabase before = smallSyntheticDatabase();
    const QSet<QUuid> nobody{QUuid::createUuid(), QUuid::createUuid()};
    for (const Delete remove : {Delete(walkingRemoveAthletes), Delete(keyedRemoveAthletes), Delete(removeTeams), Delete(removeMeets), Delete(removeResults),
                                Delete(removeEntries)}) {
        TeamDatabase db = before;
        remove(db, nobody);
        EXPECT_TRUE(db.athletes.isSharedWith(before.athletes));
        EXPECT_TRUE(db.meets.isSharedWith(before.meets));
        EXPECT_TRUE(db.entries.isSharedWith(before.entries));
        EXPECT_TRUE(db.results.isSharedWith(before.results));
        EXPECT_TRUE(db.teams.isSharedWith(before.teams));
        EXPECT_TRUE(db.attendanceSessions.isSharedWith(before.attendanceSessions));
        EXPECT_TRUE(db.practiceGroups.isSharedWith(before.practiceGroups));
        EXPECT_TRUE(db.pastSwims.isSharedWith(before.pastSwims));
        EXPECT_TRUE(db.relayBestTimes.isSharedWith(before.relayBestTimes));
    }
}

// A store whose pages keep its index deletes with the index's reference
// keys; one that never built an index reads every record. Through edits that
// move relay legs and attendance marks between deletes, undo and redo, and a
// delete made while the index is behind, both must hold the same database.
TEST(CascadeDeleteReference, AStoreWithItsIndexDeletesAsOneWithout)
{
    using namespace cascade_delete_reference_test;
    const TeamDatabase start = smallSyntheticDatabase();
    TestStore indexed(start);
    TestStore plain(start);
    indexed.index();

    const auto athlete = [&](qsizetype i) { return start.athletes.at(i).id; };
    const QUuid relaySwimmer = relaySwimmerOf(start);
    const auto both = [&](const std::function<bool(DatabaseStore&)>& step) {
        EXPECT_TRUE(step(indexed));
        EXPECT_TRUE(step(plain));
    };
    const auto giveLeg = [&](DatabaseStore& s, QUuid to) {
        return s.mutate(QStringLiteral("Edit Result"), [&](TeamDatabase& db) {
            const qsizetype at = db.results.size() / 2;
            SwimResult& r = db.results[at];
            r.isRelay = true;
            r.relayLegs = {to, std::nullopt, athlete(7)};
        });
    };
    // One mark for both stores: a mark made anew takes a new ID.
    AttendanceMark mark;
    const auto markIn = [&](DatabaseStore& s, QUuid who) {
        mark.athleteID = who;
        return s.mutate(QStringLiteral("Attendance"),
                        [&](TeamDatabase& db) { db.attendanceSessions[0].records.push_back(mark); });
    };
    const auto remove = [&](QSet<QUuid> ids) {
        return [ids](DatabaseStore& s) { return edits::deleteAthletes(s, QStringLiteral("Delete Athlete"), ids); };
    };

    const std::vector<std::pair<const char*, std::function<bool(DatabaseStore&)>>> steps = {
        {"a relay swimmer deleted", remove({relaySwimmer})},
        {"undo", [](DatabaseStore& s) { s.undo(); return true; }},
        {"a leg given to another athlete", [&](DatabaseStore& s) { return giveLeg(s, athlete(3)); }},
        {"that athlete deleted", remove({athlete(3)})},
        {"a mark added", [&](DatabaseStore& s) { return markIn(s, athlete(5)); }},
        {"that athlete deleted while the index is behind", remove({athlete(5)})},
        {"undo twice", [](DatabaseStore& s) { s.undo(); s.undo(); return true; }},
        {"redo", [](DatabaseStore& s) { s.redo(); return true; }},
        {"many athletes deleted", remove({athlete(10), athlete(11), athlete(12), athlete(13), athlete(14),
                                          athlete(15), athlete(16), athlete(17), athlete(18), athlete(19)})},
        {"the leg's other athlete deleted", remove({athlete(7)})},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        both(step);
        EXPECT_TRUE(contentOf(indexed.db()) == contentOf(plain.db()));
        // The pages ask for the index after each change; not after the mark,
        // so that the next delete finds it behind.
        if (qstrcmp(name, "a mark added") != 0)
            indexed.index();
    }
    // The keys were made and are kept for the next delete.
    EXPECT_NE(indexed.index().keptReferenceKeys(), nullptr);
}

// Deletes through a store that keeps its index, mixed at random with edits
// that move relay legs, entries and attendance marks to other athletes,
// results added amid the list, undo and redo: after every step the store
// holds what a store without an index holds, and the places its index keeps
// are those made anew from its database.
TEST(CascadeDeleteReference, RandomDeletesEditsAndUndosKeepThePlacesExact)
{
    using namespace cascade_delete_reference_test;
    const TeamDatabase start = smallSyntheticDatabase();
    TestStore indexed(start);
    TestStore plain(start);
    indexed.index();
    std::mt19937 random(150);
    const auto pick = [&](qsizetype n) { return n > 0 ? qsizetype(random() % quint64(n)) : qsizetype(0); };
    int placesChecked = 0;
    for (int step = 0; step < 45; ++step) {
        const TeamDatabase& db = plain.db();
        const auto someAthlete = [&] { return db.athletes.isEmpty() ? QUuid() : db.athletes.at(pick(db.athletes.size())).id; };
        const int kind = int(random() % 9);
        std::function<bool(DatabaseStore&)> change;
        switch (kind) {
        case 0:
        case 1: {
            QSet<QUuid> ids;
            for (int k = kind == 0 ? 1 : 3; k > 0; --k)
                ids.insert(someAthlete());
            change = [ids](DatabaseStore& s) { return edits::deleteAthletes(s, QStringLiteral("Delete Athlete"), ids); };
            break;
        }
        case 2: {
            const qsizetype at = pick(db.results.size());
            const RelayLegs legs{someAthlete(), std::nullopt, someAthlete(), someAthlete()};
            change = [at, legs](DatabaseStore& s) {
                return s.mutate(QStringLiteral("Edit Result"), [&](TeamDatabase& d) {
                    if (at < d.results.size()) {
                        d.results[at].isRelay = true;
                        d.results[at].relayLegs = legs;
                    }
                });
            };
            break;
        }
        case 3: {
            const qsizetype at = pick(db.entries.size());
            const QUuid who = someAthlete();
            const bool relay = random() % 2;
            change = [at, who, relay](DatabaseStore& s) {
                return s.mutate(QStringLiteral("Edit Entry"), [&](TeamDatabase& d) {
                    if (at >= d.entries.size())
                        return;
                    MeetEntry& e = d.entries[at];
                    if (relay) {
                        e.isRelay = true;
                        e.prelimRelayLegs = RelayLegs{who};
                    } else {
                        e.isRelay = false;
                        e.athleteID = who;
                    }
                });
            };
            break;
        }
        case 4: {
            // One mark for both stores: a mark made anew takes a new ID.
            AttendanceMark mark;
            mark.athleteID = someAthlete();
            const qsizetype at = pick(db.attendanceSessions.size());
            change = [at, mark](DatabaseStore& s) {
                return s.mutate(QStringLiteral("Attendance"), [&](TeamDatabase& d) {
                    if (at < d.attendanceSessions.size())
                        d.attendanceSessions[at].records.push_back(mark);
                });
            };
            break;
        }
        case 5: {
            SwimResult r = db.results.isEmpty() ? SwimResult() : db.results.at(pick(db.results.size()));
            r.id = QUuid::createUuid();
            r.isRelay = false;
            r.athleteID = someAthlete();
            // Now and then under another result's id, which a delete must
            // take along with it.
            if (random() % 4 == 0 && !db.results.isEmpty())
                r.id = db.results.at(pick(db.results.size())).id;
            const qsizetype at = pick(db.results.size() + 1);
            change = [at, r](DatabaseStore& s) {
                return s.mutate(QStringLiteral("Add Result"), [&](TeamDatabase& d) {
                    d.results.insert(std::min(at, d.results.size()), r);
                });
            };
            break;
        }
        case 6: {
            // An athlete pre-entered in a meet, by id or with a session.
            const qsizetype at = pick(db.meets.size());
            const QUuid who = someAthlete();
            const bool bySession = random() % 2;
            change = [at, who, bySession](DatabaseStore& s) {
                return s.mutate(QStringLiteral("Edit Meet"), [&](TeamDatabase& d) {
                    if (at >= d.meets.size())
                        return;
                    if (bySession)
                        d.meets[at].preEnteredSessions[uuidText(who)] = {1};
                    else
                        d.meets[at].preEnteredAthleteIDs.push_back(who);
                });
            };
            break;
        }
        case 7:
            change = [](DatabaseStore& s) {
                s.undo();
                return true;
            };
            break;
        default:
            change = [](DatabaseStore& s) {
                s.redo();
                return true;
            };
            break;
        }
        if (!change)
            continue;
        SCOPED_TRACE(testing::Message() << "step " << step << ", kind " << kind);
        ASSERT_TRUE(change(indexed));
        ASSERT_TRUE(change(plain));
        ASSERT_TRUE(contentOf(indexed.db()) == contentOf(plain.db()));
        // The pages ask for the index after most changes; a delete now and
        // then finds it behind.
        if (random() % 4 == 0)
            continue;
        // The places are made by the first delete and kept from then on.
        const AthleteReferenceKeys* kept = indexed.index().keptReferenceKeys();
        if (!kept)
            continue;
        const TeamDatabase& now = indexed.db();
        ASSERT_TRUE(*kept
                    == AthleteReferenceKeys::of(now.athletes, now.meets, now.results, now.entries,
                                                now.attendanceSessions));
        ++placesChecked;
    }
    EXPECT_GT(placesChecked, 15);
}

// A coach deletes after other edits, each an undo step that shares the
// lists' chunks with the database: the delete rewrites only the chunks it
// changes, so every step must still hold what it held. Undone to the start
// and redone to the end (the index brought up to date after every step, as
// the pages do), each state is the one recorded when it was made, and the
// places the index keeps are those made anew after each edit and at both
// ends.
TEST(CascadeDeleteReference, ADeleteAfterEditsStepsBackAndForthThroughEveryState)
{
    using namespace cascade_delete_reference_test;
    const TeamDatabase start = smallSyntheticDatabase();
    TestStore store(start);
    store.index();
    const QUuid relaySwimmer = relaySwimmerOf(start);
    ASSERT_FALSE(relaySwimmer.isNull());
    const auto athlete = [&](qsizetype i) { return start.athletes.at(i).id; };
    const auto editResult = [&](qsizetype at, const std::function<void(SwimResult&)>& change) {
        return store.mutate(QStringLiteral("Edit Result"), [&](TeamDatabase& db) { change(db.results[at]); });
    };
    const std::vector<std::pair<const char*, std::function<bool()>>> edits = {
        {"a time in the first chunk", [&] { return editResult(3, [](SwimResult& r) { r.time += 1; }); }},
        {"a time in the last chunk",
         [&] { return editResult(start.results.size() - 2, [](SwimResult& r) { r.time += 1; }); }},
        {"a leg given to the relay swimmer",
         [&] {
             return editResult(start.results.size() / 2, [&](SwimResult& r) {
                 r.isRelay = true;
                 r.relayLegs = {athlete(9), relaySwimmer, std::nullopt, athlete(11)};
             });
         }},
        {"an entry of the relay swimmer's",
         [&] {
             return store.mutate(QStringLiteral("Edit Entry"), [&](TeamDatabase& db) {
                 MeetEntry& e = db.entries[db.entries.size() / 3];
                 e.isRelay = false;
                 e.athleteID = relaySwimmer;
             });
         }},
        {"a mark for the relay swimmer",
         [&] {
             AttendanceMark mark;
             mark.athleteID = relaySwimmer;
             return store.mutate(QStringLiteral("Attendance"),
                                 [&](TeamDatabase& db) { db.attendanceSessions[1].records.push_back(mark); });
         }},
        {"an athlete renamed",
         [&] {
             Athlete a = store.db().athletes.at(4);
             a.lastName += QStringLiteral("x");
             return edits::saveAthlete(store, a);
         }},
        {"the relay swimmer and another deleted",
         [&] { return edits::deleteAthletes(store, QStringLiteral("Delete Athletes"), {relaySwimmer, athlete(11)}); }},
        {"a time after the delete", [&] { return editResult(5, [](SwimResult& r) { r.time += 1; }); }},
        {"a third athlete deleted",
         [&] { return edits::deleteAthletes(store, QStringLiteral("Delete Athlete"), {athlete(9)}); }},
    };
    const auto expectPlacesExact = [&](const char* when) {
        store.index();
        const TeamDatabase& now = store.db();
        const AthleteReferenceKeys* kept = store.index().keptReferenceKeys();
        if (kept) {
            EXPECT_TRUE(*kept
                        == AthleteReferenceKeys::of(now.athletes, now.meets, now.results, now.entries,
                                                    now.attendanceSessions))
                << when;
        }
    };
    std::vector<QByteArray> states{contentOf(store.db())};
    for (const auto& [name, edit] : edits) {
        ASSERT_TRUE(edit()) << name;
        expectPlacesExact(name);
        states.push_back(contentOf(store.db()));
        ASSERT_NE(states.back(), states[states.size() - 2]) << name;
    }
    ASSERT_EQ(store.undoStack().size(), qsizetype(edits.size()));
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        store.undo();
        store.index();
        EXPECT_TRUE(contentOf(store.db()) == states[k - 1]) << "undo of " << edits[k - 1].first;
    }
    expectPlacesExact("everything undone");
    for (std::size_t k = 1; k < states.size(); ++k) {
        store.redo();
        store.index();
        EXPECT_TRUE(contentOf(store.db()) == states[k]) << "redo of " << edits[k - 1].first;
    }
    expectPlacesExact("everything redone");
    EXPECT_NE(store.index().keptReferenceKeys(), nullptr);
}
