/*
 * Saves, changes and deletes records in a TeamDatabase held in memory, and keeps the records that
 * refer to each other by ID consistent when some are deleted. Most functions pass one of the
 * database's lists to a shared list helper. The larger removals also walk the other lists, where a
 * dependent record is deleted, loses its link or is given a new one. removeTeams builds on
 * removeAthletes and must call it first, while removeMeets and removeResults share
 * unlinkStopwatchSwims. Nothing here writes to disk, so saving the changed database is left to the
 * caller.
 */
#include "store/database_operations.h"

#include "model/text_fields.h"

#include <QHash>

namespace qvl {

namespace {

// An absent ID counts as not in the set, so records without a link are left alone by the
// conditions built on this.
bool isIn(const QSet<QUuid>& ids, const std::optional<QUuid>& id)
{
    return id && ids.contains(*id);
}

// Relay legs and leg-ID lists: one optional athlete per leg position.
bool holdsAny(const std::vector<std::optional<QUuid>>& slots, const QSet<QUuid>& ids)
{
    return std::any_of(slots.cbegin(), slots.cend(), [&](const std::optional<QUuid>& id) { return isIn(ids, id); });
}

// Empties the slots that hold one of the IDs; the number of slots stays.
void emptySlots(std::vector<std::optional<QUuid>>& slots, const QSet<QUuid>& ids)
{
    // Slots are reset rather than erased because the index is the leg position: deleting the
    // second of four swimmers must not move the third into second place.
    for (std::optional<QUuid>& slot : slots) {
        if (isIn(ids, slot))
            slot.reset();
    }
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

// ----- saving one record -----------------------------------------------------------

void upsertAthlete(TeamDatabase& db, Athlete athlete)
{
    // Overwrites whatever time the caller put in the record, so each save through here counts as
    // an update. The other upsert functions in this file stamp no time.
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
    removeRecordsWithIDs(db.entries, ids);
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

// Meets, teams and the facility setup outlive a deleted facility and just lose their link to it.
void removeFacilities(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    removeRecordsWithIDs(db.facilities, ids);
    changeWhere(
        db.meets, [&](const Meet& m) { return isIn(ids, m.facilityID); }, [](Meet& m) { m.facilityID.reset(); });
    changeWhere(
        db.teams, [&](const Team& t) { return isIn(ids, t.facilityID); }, [](Team& t) { t.facilityID.reset(); });
    if (db.facilitySetup && isIn(ids, db.facilitySetup->facilityID))
        db.facilitySetup->facilityID.reset();
}

// ----- changing records in place ---------------------------------------------------

void updateEntries(TeamDatabase& db, const QSet<QUuid>& ids, const std::function<void(MeetEntry&)>& change)
{
    // The callback gets the entry alone; records elsewhere that refer to it are not adjusted here.
    changeRecordsWithIDs(db.entries, ids, change);
}

void updateResults(TeamDatabase& db, const QSet<QUuid>& ids, const std::function<void(SwimResult&)>& change)
{
    changeRecordsWithIDs(db.results, ids, change);
}

// ----- swims and meets ---------------------------------------------------------------

void unlinkStopwatchSwims(TeamDatabase& db, const QSet<QUuid>& resultIDs)
{
    // Both checks merely save a pass over the swims: without IDs or without swims there is nothing
    // to unlink.
    if (resultIDs.isEmpty() || db.pastSwims.isEmpty())
        return;
    changeWhere(
        db.pastSwims, [&](const StopwatchSwim& s) { return isIn(resultIDs, s.savedResultID); },
        [](StopwatchSwim& s) { s.savedResultID.reset(); });
}

// A stopwatch swim saved as one of these results is kept and becomes unsaved again, as its link is
// cleared.
void removeResults(TeamDatabase& db, const QSet<QUuid>& ids)
{
    removeRecordsWithIDs(db.results, ids);
    // The whole set, so that a link to a result that is already gone is
    // cleared as well.
    unlinkStopwatchSwims(db, ids);
}

// Deletes the meets with their entries and results. Stopwatch swims saved as one of those results
// stay, without the link.
void removeMeets(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    removeRecordsWithIDs(db.meets, ids);
    removeWhere(db.entries, [&](const MeetEntry& e) { return ids.contains(e.meetID); });
    // The result IDs have to be gathered before the results are removed, since the meet is known
    // from the result and a stopwatch swim holds just the result's ID.
    QSet<QUuid> removedResults;
    for (const SwimResult& r : std::as_const(db.results)) {
        if (ids.contains(r.meetID))
            removedResults.insert(r.id);
    }
    removeWhere(db.results, [&](const SwimResult& r) { return ids.contains(r.meetID); });
    unlinkStopwatchSwims(db, removedResults);
}

// ----- athletes and teams --------------------------------------------------------------

QString deletedAthleteLegName(const Athlete& athlete)
{
    // Emptiness is judged before trimming: a preferred name of one blank
    // still stands in for the first name.
    const QString& given = athlete.preferredName.isEmpty() ? athlete.firstName : athlete.preferredName;
    // Trimming takes off the joining blank when one part is empty: an empty given name and "Lee"
    // make " Lee", which becomes "Lee". A preferred name of one blank also ends as "Lee", even if
    // the first name is "Ann".
    return trimmedSpacesAndTabs(given + QLatin1Char(' ') + athlete.lastName);
}

// Deletes the athletes and clears them out of every list handled below. What belongs to one
// athlete, such as an individual result or entry, is deleted; what is shared or can stand alone,
// such as a relay, practice group or journal entry, stays without the athlete.
void removeAthletes(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;

    // The names relay results keep for the legs of deleted athletes; the
    // first record with an ID wins.
    QHash<QUuid, QString> legNames;
    for (const Athlete& a : std::as_const(db.athletes)) {
        if (ids.contains(a.id) && !legNames.contains(a.id))
            legNames.insert(a.id, deletedAthleteLegName(a));
    }

    // Must follow the loop above, which reads the names from the records deleted here.
    removeWhere(db.athletes, [&](const Athlete& a) { return ids.contains(a.id); });

    // Individual results go; relay results only lose the leg.
    QSet<QUuid> removedResults;
    // These IDs are kept beyond the removal because the stopwatch swims further down need them to
    // drop their links.
    for (const SwimResult& r : std::as_const(db.results)) {
        if (!r.isRelay && isIn(ids, r.athleteID))
            removedResults.insert(r.id);
    }
    if (!removedResults.isEmpty())
        removeWhere(db.results, [&](const SwimResult& r) { return removedResults.contains(r.id); });

    changeWhere(
        db.results, [&](const SwimResult& r) { return holdsAny(r.relayLegs, ids); },
        [&](SwimResult& r) {
            // The name list may be shorter than the leg list, and the loop below indexes both by
            // the same position. With four legs and one name, three empty names are added first.
            while (r.relayLegNames.size() < qsizetype(r.relayLegs.size()))
                r.relayLegNames.append(QString());
            for (std::size_t p = 0; p < r.relayLegs.size(); ++p) {
                std::optional<QUuid>& leg = r.relayLegs[p];
                if (!isIn(ids, leg))
                    continue;
                QString& name = r.relayLegNames[qsizetype(p)];
                // A name already recorded for the leg is kept. An ID without an athlete record
                // yields an empty name.
                if (name.isEmpty())
                    name = legNames.value(*leg);
                // Comes last, because the name lookup above still needs the ID in the leg.
                leg.reset();
            }
        });

    removeWhere(db.entries, [&](const MeetEntry& e) { return !e.isRelay && isIn(ids, e.athleteID); });
    changeWhere(
        db.entries,
        [&](const MeetEntry& e) {
            // The preliminary legs are optional, so their presence is tested before they are read.
            // A relay entry qualifies if either line-up holds a deleted athlete, and both are then
            // cleaned.
            return e.isRelay
                && (holdsAny(e.relayLegs, ids) || (e.prelimRelayLegs && holdsAny(*e.prelimRelayLegs, ids)));
        },
        [&](MeetEntry& e) {
            emptySlots(e.relayLegs, ids);
            if (e.prelimRelayLegs)
                emptySlots(*e.prelimRelayLegs, ids);
        });

    removeWhere(db.attendance, [&](const AttendanceRecord& r) { return ids.contains(r.athleteID); });

    const auto isDeletedMark = [&](const AttendanceMark& m) { return ids.contains(m.athleteID); };
    changeWhere(
        db.attendanceSessions,
        [&](const AttendanceSessionEntry& s) {
            // A session stays even when its last mark is removed.
            return std::any_of(s.records.cbegin(), s.records.cend(), isDeletedMark);
        },
        [&](AttendanceSessionEntry& s) { removeWhere(s.records, isDeletedMark); });

    const auto isDeletedID = [&](const QUuid& id) { return ids.contains(id); };
    changeWhere(
        db.practiceGroups,
        [&](const PracticeGroup& g) { return std::any_of(g.athleteIDs.cbegin(), g.athleteIDs.cend(), isDeletedID); },
        [&](PracticeGroup& g) { removeWhere(g.athleteIDs, isDeletedID); });

    changeWhere(
        db.relayBestTimes, [&](const RelayBestTime& t) { return holdsAny(t.legIDs, ids); },
        [&](RelayBestTime& t) { emptySlots(t.legIDs, ids); });

    changeWhere(
        db.pastSwims,
        [&](const StopwatchSwim& s) { return isIn(ids, s.athleteID) || isIn(removedResults, s.savedResultID); },
        [&](StopwatchSwim& s) {
            // The two links are tested separately, since either alone selects the swim: one by a
            // remaining athlete may still point to a deleted result.
            if (isIn(ids, s.athleteID))
                s.athleteID.reset();
            if (isIn(removedResults, s.savedResultID))
                s.savedResultID.reset();
        });

    changeWhere(
        db.journal, [&](const JournalEntry& j) { return isIn(ids, j.athleteID); },
        [](JournalEntry& j) { j.athleteID.reset(); });

    // Pre-entered sessions are keyed by the athlete ID's upper-case text.
    QSet<QString> sessionKeys;
    // The keys must be built with the same text form as the stored ones, or the lookups below
    // would find nothing.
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
            // Erasing a key the meet does not have does nothing, so the whole set can be tried on
            // each selected meet.
            for (const QString& key : std::as_const(sessionKeys))
                m.preEnteredSessions.erase(key);
        });
}

// Deletes the teams together with the athletes whose primary team is among them. Individual
// results and entries left over move to their athlete's primary team, while relays of a deleted
// team are deleted.
void removeTeams(TeamDatabase& db, const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;

    // Only the primary team takes an athlete with it.
    QSet<QUuid> athletesOfTeams;
    for (const Athlete& a : std::as_const(db.athletes)) {
        if (isIn(ids, a.teamID))
            athletesOfTeams.insert(a.id);
    }
    // Runs before the steps below so that no remaining athlete has a deleted primary team. The
    // lookup table built later therefore cannot hand a deleted team back to a result or entry.
    removeAthletes(db, athletesOfTeams);

    removeRecordsWithIDs(db.teams, ids);
    removeWhere(db.coaches, [&](const Coach& c) { return ids.contains(c.teamID); });

    // An athlete who had a deleted team as second or third team stays and loses just that link;
    // the other teams keep their positions.
    changeWhere(
        db.athletes, [&](const Athlete& a) { return isIn(ids, a.team2ID) || isIn(ids, a.team3ID); },
        [&](Athlete& a) {
            if (isIn(ids, a.team2ID))
                a.team2ID.reset();
            if (isIn(ids, a.team3ID))
                a.team3ID.reset();
        });

    // Later records with the same athlete ID win.
    QHash<QUuid, QUuid> primaryTeams;
    for (const Athlete& a : std::as_const(db.athletes)) {
        // Athletes without a primary team are left out, so the lookup gives none for them and
        // their records end up without a team.
        if (a.teamID)
            primaryTeams.insert(a.id, *a.teamID);
    }

    // Relays must go before the reassignment below, which would otherwise take them off the
    // deleted team and so let them survive. The entries follow the same order.
    removeWhere(db.results, [&](const SwimResult& r) { return r.isRelay && isIn(ids, r.teamID); });
    changeWhere(
        db.results, [&](const SwimResult& r) { return isIn(ids, r.teamID); },
        [&](SwimResult& r) { r.teamID = primaryTeamOf(primaryTeams, r.athleteID); });

    removeWhere(db.entries, [&](const MeetEntry& e) { return e.isRelay && isIn(ids, e.teamID); });
    changeWhere(
        db.entries, [&](const MeetEntry& e) { return isIn(ids, e.teamID); },
        [&](MeetEntry& e) { e.teamID = primaryTeamOf(primaryTeams, e.athleteID); });

    removeWhere(db.attendanceSessions, [&](const AttendanceSessionEntry& s) { return ids.contains(s.teamID); });
    removeWhere(db.relayBestTimes, [&](const RelayBestTime& t) { return isIn(ids, t.teamID); });
    removeWhere(db.practiceEntries, [&](const PracticeCalendarEntry& e) { return isIn(ids, e.teamID); });
    removeWhere(db.seasonPlans, [&](const SeasonPlanRecord& p) { return isIn(ids, p.teamID); });

    // Practice groups outlive their team, unlike the sessions, calendar entries and season plans
    // removed above.
    changeWhere(
        db.practiceGroups, [&](const PracticeGroup& g) { return isIn(ids, g.teamID); },
        [](PracticeGroup& g) { g.teamID.reset(); });

    const auto isDeletedTeam = [&](const QUuid& id) { return ids.contains(id); };
    changeWhere(
        db.meets,
        [&](const Meet& m) {
            // Meets without scoring are rejected here, which is why the change below may use the
            // scoring without testing it again.
            return m.scoring && std::any_of(m.scoring->teamIDs.cbegin(), m.scoring->teamIDs.cend(), isDeletedTeam);
        },
        [&](Meet& m) { removeWhere(m.scoring->teamIDs, isDeletedTeam); });
}

} // namespace qvl
