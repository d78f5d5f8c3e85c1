#pragma once

// The meets dataset's operations that the swims need as well: the holder
// meet of a swim's day and the result event a swim sits in.
//
// A holder meet holds phone swims that belong to none of the phone's meets.
// What makes a meet a holder is its ID in the identifier map's
// `containerMeets`, never its name: a meet the user named "Imported Best
// Times" (or one the best-time import made) is an ordinary meet.

#include "model/meet_entry.h"
#include "model/swim_result.h"
#include "model/team_database.h"
#include "sync/state/sync_ids.h"

#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qvl {

class SyncContext;

// One phone event of a meet, built from a fold slot.
struct MeetSyncSlot {
    QUuid remoteID;
    // The fold slot's entry event, else its first result event, else a new
    // event.
    MeetEvent event;
    bool hasEntryEvent = false;
    // The meet's entries of this phone event, in remote IDs.
    std::vector<MeetEntry> entries;
    // The meet's whole swims of this phone event, as stored (local IDs).
    std::vector<SwimResult> results;
    std::optional<MeetEvent> resultEvent;
    // Read from a phone payload rather than built here.
    bool fromRemote = false;

    bool operator==(const MeetSyncSlot&) const = default;
};

struct MeetsSyncMapping {
    // A meet the phone knows as one of its meets: not a holder this computer
    // made for phone swims, and not named as a holder unless the phone made
    // it.
    static bool takesPart(const Meet& meet, const SyncIDMap& ids);
    // The phone IDs of the meets that take part, in the database's order.
    static QStringList localKeys(SyncContext& context);

    // The meet's phone events with their entries and swims, in fold order;
    // made once per context.
    static const std::vector<MeetSyncSlot>& slots(const Meet& meet, SyncContext& context);
    // A copy of the entry with its own, athlete, team and leg IDs remote.
    static MeetEntry entryWithRemoteIDs(const MeetEntry& entry, const SyncIDMap& ids);
    // The phone entry a swim belongs to: the slot's entry of the same
    // athlete (or team and relay letter), else an ID derived from the meet,
    // the phone event and the swimmer, which the meet payload gives the
    // result-only entry it makes for such swims. `swim` carries remote
    // athlete and team IDs. None for a relay split or without a phone event.
    static std::optional<QUuid> entryID(const Meet& meet, const QString& meetKey,
                                        const std::optional<QUuid>& phoneEventID, const SwimResult& swim,
                                        const QUuid& swimLocalID, SyncContext& context);

    static const QString holderMeetName;
    static const QString holderMeetNotes;

    // The index in `db.meets` of the holder meet of the date's day (in the
    // local time zone); a new one is appended, and marked in the map, when
    // there is none.
    static qsizetype holderMeetIndex(const QDateTime& swimDate, TeamDatabase& db, SyncIDMap& ids);

    // The ID of the first result event of the meet at `meetIndex` that fits
    // the swim (and has the number, when one above 0 is given); a new result
    // event is appended when none fits. `meetIndex` must be valid.
    static QUuid findOrAddEvent(const SwimResult& swim, qsizetype meetIndex, qint64 number, TeamDatabase& db);
};

} // namespace qvl
