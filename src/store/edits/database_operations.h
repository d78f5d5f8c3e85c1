#pragma once

// The database-level bodies of the store's record edits. Each changes a
// `TeamDatabase` in place and is meant to run on the working copy inside a
// store edit (`StoreFace::mutate`), which makes it one undo step. None of
// them fails: IDs that name nothing are ignored.
//
// Every removal keeps the remaining records in their order, and a list with
// nothing to remove or change is left untouched, so it stays shared with the
// undo snapshot.

#include "model/athlete_reference_keys.h"
#include "model/team_database.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <utility>

namespace qvl {

// ----- the shapes of change ------------------------------------------------------

// Removes every element for which `pred` holds; the others keep their order.
template <typename List, typename Pred>
void removeWhere(List& list, Pred pred)
{
    const auto first = std::find_if(list.cbegin(), list.cend(), pred);
    if (first == list.cend())
        return;
    if constexpr (requires { list.removeIf(pred); }) {
        // A shared record list moves its kept elements' handles, not copies
        // of the records.
        list.removeIf(pred);
    } else {
        const auto index = first - list.cbegin();
        const auto newEnd = std::remove_if(list.begin() + index, list.end(), pred);
        list.erase(newEnd, list.end());
    }
}

// Applies `change` to every element for which `pred` holds, in list order.
template <typename List, typename Pred, typename Change>
void changeWhere(List& list, Pred pred, Change change)
{
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        if (pred(std::as_const(list)[i]))
            change(list[i]);
    }
}

// Remove by ID: every record whose `id` is in the set.
template <typename List>
void removeRecordsWithIDs(List& list, const QSet<QUuid>& ids)
{
    using T = typename List::value_type;
    if (ids.isEmpty())
        return;
    removeWhere(list, [&](const T& r) { return ids.contains(r.id); });
}

// Change by ID: `change` runs on every record whose `id` is in the set.
template <typename List, typename Change>
void changeRecordsWithIDs(List& list, const QSet<QUuid>& ids, Change change)
{
    using T = typename List::value_type;
    if (ids.isEmpty())
        return;
    changeWhere(list, [&](const T& r) { return ids.contains(r.id); }, change);
}

// Append: the records, in the order given, at the end.
template <typename List, typename T>
void appendRecords(List& list, const QList<T>& records)
{
    list.append(records);
}

// Upsert: replaces the first record with the same `id` in place, or appends
// the record when there is none.
template <typename List, typename T = typename List::value_type>
void upsertRecord(List& list, T record)
{
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const T& r) { return r.id == record.id; });
    if (found == list.cend()) {
        list.append(std::move(record));
        return;
    }
    const qsizetype index = found - list.cbegin();
    list[index] = std::move(record);
}

template <typename List>
bool containsRecordWithID(const List& list, const QUuid& id)
{
    using T = typename List::value_type;
    return std::any_of(list.cbegin(), list.cend(), [&](const T& r) { return r.id == id; });
}

// ----- saving one record -----------------------------------------------------------

// Sets the athlete's `lastUpdated` to now, then upserts it.
void upsertAthlete(TeamDatabase& db, Athlete athlete);
void upsertTeam(TeamDatabase& db, Team team);
void upsertMeet(TeamDatabase& db, Meet meet);
void upsertEntry(TeamDatabase& db, MeetEntry entry);
void upsertStandardSet(TeamDatabase& db, TimeStandardSet set);
void upsertRecordSet(TeamDatabase& db, RecordSet set);
void upsertFacility(TeamDatabase& db, Facility facility);

// ----- removing records by ID ------------------------------------------------------

void removeEntries(TeamDatabase& db, const QSet<QUuid>& ids);
void removeStandardSets(TeamDatabase& db, const QSet<QUuid>& ids);
void removeRecordSets(TeamDatabase& db, const QSet<QUuid>& ids);
// Athletes and meets keep the code texts they hold.
void removeCodes(TeamDatabase& db, const QSet<QUuid>& ids);
void removeFavoriteFilters(TeamDatabase& db, const QSet<QUuid>& ids);
void removeCustomAgeGroups(TeamDatabase& db, const QSet<QUuid>& ids);
void removeJournalEntries(TeamDatabase& db, const QSet<QUuid>& ids);
void removeWorkouts(TeamDatabase& db, const QSet<QUuid>& ids);
// Also clears the facility link of every meet, every team and the practice
// pool setup that named a removed facility; their location texts stay.
void removeFacilities(TeamDatabase& db, const QSet<QUuid>& ids);

// ----- changing records in place ---------------------------------------------------

void updateEntries(TeamDatabase& db, const QSet<QUuid>& ids, const std::function<void(MeetEntry&)>& change);
void updateResults(TeamDatabase& db, const QSet<QUuid>& ids, const std::function<void(SwimResult&)>& change);

// ----- swims and meets ---------------------------------------------------------------

// Clears the saved-result link of every stopwatch swim that names one of the
// results; the stopwatch swims themselves stay.
void unlinkStopwatchSwims(TeamDatabase& db, const QSet<QUuid>& resultIDs);
// Removes the results with these IDs and unlinks the stopwatch swims from
// every ID of the set (also IDs that named no result).
void removeResults(TeamDatabase& db, const QSet<QUuid>& ids);
// Removes the meets with these IDs and every entry and result whose meet is
// one of the IDs (also IDs that named no meet), and unlinks the stopwatch
// swims from the removed results.
void removeMeets(TeamDatabase& db, const QSet<QUuid>& ids);

// ----- athletes and teams with what refers to them -----------------------------------

// The name a relay keeps for a leg swum by a deleted athlete: the preferred
// name when it is not empty (else the first name), a space and the last name,
// with spaces and tabs trimmed from both ends.
QString deletedAthleteLegName(const Athlete& athlete);

// Deletes athletes and settles what refers to them: their individual results
// and entries go; relay legs are emptied (a relay result keeps the athlete's
// name at that leg when it had none); daily attendance rows go; attendance
// marks, practice-group memberships and pre-entries are removed; stopwatch
// swims, journal entries and relay best times lose the link. Every ID counts,
// also one that names no athlete. An empty set changes nothing.
//
// With `keys` (the places of the records naming each athlete in `db`'s
// athletes, results, entries and sessions as they stand), only the records
// the deleted athletes' places point at are read; the outcome is the same.
// Keys of other states of the lists are not used.
//
// When both the results and the entries hold at least
// `concurrentDeleteWalkSize` records, the entries are settled on a thread of
// their own while the results are; below that, starting the thread costs
// more than the walk it would take over.
inline constexpr qsizetype concurrentDeleteWalkSize = 16384;
void removeAthletes(TeamDatabase& db, const QSet<QUuid>& ids, const AthleteReferenceKeys* keys = nullptr);

// Deletes teams: first every athlete whose primary team is one of them (with
// `removeAthletes`), then the teams, their coaches, relay results and relay
// entries, attendance sessions, relay best times, practice calendar entries
// and season plans. Other athletes lose the teams as second or third team;
// other results and entries move to their athlete's primary team or lose
// their team; practice groups and meet scoring settings lose the link.
// Favourite filters keep the team. An empty set changes nothing.
void removeTeams(TeamDatabase& db, const QSet<QUuid>& ids);

} // namespace qvl
