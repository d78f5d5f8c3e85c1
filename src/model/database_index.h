#pragma once

// Read-only lookup tables over one database value: records by id, and results
// and entries grouped by athlete or meet, each group in database order. The
// groups share the database's result and entry records rather than copying
// them.
//
// A changed database either gets a new index or brings its index up to date
// (`update`): an edit that wrote a few records costs about what it wrote,
// while a change of many records (an open, an import, a merge, the undo of a
// large change) rebuilds the tables it touched. Either way the tables come
// out as a new index of the same database would hold them.

#include "model/athlete.h"
#include "model/athlete_reference_keys.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/shared_list.h"
#include "model/swim_result.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <memory>
#include <optional>

namespace qvl {

class DatabaseIndex {
public:
    DatabaseIndex() = default;
    explicit DatabaseIndex(const TeamDatabase& database);
    // The index of `database`, made from `previous` (an index of an earlier
    // state of the same database, left as it is) as `update` would bring it
    // up to date: the tables of untouched lists stay shared with it.
    DatabaseIndex(const TeamDatabase& database, const DatabaseIndex& previous);

    // Brings the index, made of an earlier state of the same database, up to
    // `database`. The database's lists tell what changed: a record an edit
    // wrote, added or removed sits in a node of its own, every other record
    // is still the node this index was made from. A table whose list changed
    // in more than a thirty-second of its records is rebuilt instead (so is
    // every table of an index of an unrelated database, which shares no
    // record with it).
    void update(const TeamDatabase& database);

    QHash<QUuid, Athlete> athletes;
    QHash<QUuid, Team> teams;
    QHash<QUuid, Meet> meets;
    QHash<QUuid, SharedList<SwimResult>> resultsByAthlete;
    QHash<QUuid, SharedList<SwimResult>> resultsByMeet;
    QHash<QUuid, SharedList<MeetEntry>> entriesByMeet;
    QHash<QUuid, MeetEvent> events;

    // The places of the records naming each athlete, which spare a delete
    // of athletes a read of every athlete, result, entry and attendance
    // session (see AthleteReferenceKeys), of `database`, which must be the
    // database this index is of (made from it or brought up to it). Made on
    // the first request; from then on `update` keeps them, working out only
    // the chunks of the lists an edit rewrote, and drops them after a change
    // of many records, for the next request to make again.
    const AthleteReferenceKeys& athleteReferenceKeys(const TeamDatabase& database);
    // The keys as the index holds them, null when it holds none.
    const AthleteReferenceKeys* keptReferenceKeys() const { return m_referenceKeys.get(); }

    const Athlete* athlete(const std::optional<QUuid>& id) const;
    const Team* team(const std::optional<QUuid>& id) const;
    const Meet* meet(const std::optional<QUuid>& id) const;
    // The athlete's display name, or an em dash.
    QString athleteName(const std::optional<QUuid>& id) const;
    // The team's code, or "".
    QString teamCode(const std::optional<QUuid>& id) const;

private:
    void indexAthletes(const TeamDatabase& database);
    void indexTeams(const TeamDatabase& database);
    void indexMeets(const TeamDatabase& database);
    void indexResults(const TeamDatabase& database);
    void indexEntries(const TeamDatabase& database);

    void updateAthletes(const TeamDatabase& database);
    void updateTeams(const TeamDatabase& database);
    void updateMeets(const TeamDatabase& database);
    void updateResults(const TeamDatabase& database);
    void updateEntries(const TeamDatabase& database);
    void updateSessionKeys(const TeamDatabase& database);
    // The keys, this index's own (copied first if a copy of the index
    // shares them).
    AthleteReferenceKeys& writableReferenceKeys();
    void dropReferenceKeys();

    // The lists the tables were made from (shared, not copied), to tell
    // which tables a later state of the database can keep and which records
    // changed since. Holding them also keeps every indexed record alive, so
    // a record node of a later list is a changed record exactly when it is
    // not one of these.
    SharedList<Athlete> m_athletesSource;
    QList<Team> m_teamsSource;
    SharedList<Meet> m_meetsSource;
    SharedList<SwimResult> m_resultsSource;
    SharedList<MeetEntry> m_entriesSource;
    // The events of the indexed meets, counted with repeats: more than the
    // events table holds when two events share an id.
    qsizetype m_eventCount = 0;
    // Null until asked for; shared by copies of the index until one of
    // them updates.
    std::shared_ptr<AthleteReferenceKeys> m_referenceKeys;
    // The sessions the keys were made from, held only while there are keys.
    SharedList<AttendanceSessionEntry> m_sessionsSource;
};

// True when `teamID` is none or is one of the athlete's three teams.
bool isOnTeam(const Athlete& athlete, const std::optional<QUuid>& teamID);

} // namespace qvl
