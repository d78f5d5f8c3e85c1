/*
 * Moves swims and entries between a database and lists of held records, by whether the IDs they
 * name are present. Both functions test records against a SwimmersHere, a snapshot of athlete and
 * team IDs that does not follow later changes. Athletes, teams and meets must therefore be in the
 * database before held records are placed.
 */
#include "sync/engine/kept/kept_records.h"

#include <QSet>

#include <algorithm>

namespace qvl {

SwimmersHere::SwimmersHere(const TeamDatabase& db)
{
    for (const Athlete& athlete : db.athletes)
        m_athletes.insert(athlete.id);
    for (const Team& team : db.teams)
        m_teams.insert(team.id);
}

bool SwimmersHere::holds(bool isRelay, const std::optional<QUuid>& athlete, const std::optional<QUuid>& team) const
{
    // A relay is judged by its team alone, even if it carries an athlete. An absent ID passes,
    // since it names nothing that could be missing.
    if (isRelay)
        return !team || m_teams.contains(*team);
    return !athlete || m_athletes.contains(*athlete);
}

WaitingRecords placeHeldRecords(TeamDatabase& db, const std::vector<SwimResult>& swims,
                                const std::vector<MeetEntry>& entries)
{
    const SwimmersHere swimmers(db);
    QSet<QUuid> meets;
    for (const Meet& meet : db.meets)
        meets.insert(meet.id);
    WaitingRecords waiting;
    const auto place = [&swimmers, &meets](auto& records, const auto& heldRecords, auto& left) {
        QSet<QUuid> here;
        for (const auto& record : std::as_const(records))
            here.insert(record.id);
        for (const auto& record : heldRecords) {
            // Dropped, not answered as waiting: the record already here wins.
            if (here.contains(record.id))
                continue;
            if (!meets.contains(record.meetID) || !swimmers.holds(record)) {
                left.push_back(record);
                continue;
            }
            records.append(record);
            // Of two placeable held records with the same ID, only the first goes in.
            here.insert(record.id);
        }
    };
    place(db.results, swims, waiting.swims);
    place(db.entries, entries, waiting.entries);
    return waiting;
}

WaitingRecords takeRecordsWithoutTheirSwimmers(TeamDatabase& db, const QUuid& meetID)
{
    const SwimmersHere swimmers(db);
    WaitingRecords taken;
    const auto without = [&](const auto& record) { return record.meetID == meetID && !swimmers.holds(record); };
    // Looked at read-only first: a writable look at a shared list copies it.
    const auto anyWithout = [&without](const auto& records) {
        return std::any_of(records.begin(), records.end(), without);
    };
    if (anyWithout(std::as_const(db.results))) {
        // Copied out before the removal with the same test, so what is answered is exactly what
        // goes.
        for (const SwimResult& swim : std::as_const(db.results)) {
            if (without(swim))
                taken.swims.push_back(swim);
        }
        db.results.removeIf(without);
    }
    if (anyWithout(std::as_const(db.entries))) {
        for (const MeetEntry& entry : std::as_const(db.entries)) {
            if (without(entry))
                taken.entries.push_back(entry);
        }
        db.entries.removeIf(without);
    }
    return taken;
}

} // namespace qvl
