#pragma once

// The meets dataset's operations that the swims need as well: the holder
// meet of a swim's day and the result event a swim sits in.
//
// A holder meet holds phone swims that belong to none of the phone's meets.
// What makes a meet a holder is its ID in the identifier map's
// `containerMeets`, never its name: a meet the user named "Imported Best
// Times" (or one the best-time import made) is an ordinary meet.

#include "model/swim_result.h"
#include "model/team_database.h"
#include "sync/state/sync_ids.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace qvl {

struct MeetsSyncMapping {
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
