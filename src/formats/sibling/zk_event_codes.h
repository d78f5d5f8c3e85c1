#pragma once

// The short codes with which a sibling meet document describes an event, in
// both directions: from a database event when writing a document, and the
// conversion of a document event into a database event when importing. The
// two directions are not exact inverses (a 5 m board is written "Platform"
// and read back as 10 m; any relay other than medley reads back as free).

#include "formats/sibling/zk_meet.h"
#include "model/meet_event.h"

#include <QString>

#include <optional>
#include <utility>

namespace qvl {

struct TeamDatabase;

// The stroke letter an event is written with: "A" for diving, "F" for a
// medley relay and "G" for other relays, "A" to "E" for individual strokes.
QString zkStrokeLetter(const MeetEvent& event);
// "TF" for "F", "PSF" for "PSF", else "PF".
QString zkRoundFormat(const QString& rounds);

// A database event for a document event, of the given kind: number, gender,
// relay flag, stroke and distance (or dives and board), ages and rounds from
// the document; everything else at the event defaults.
MeetEvent meetEventFromZK(const ZKEvent& event, EventKind kind);

// The age group of a swim, and of the relay a leg or seed entry belongs
// to, read from a document event converted by `meetEventFromZK`: their own
// where a document of ours gives one (a relay of an event that scores
// several age groups), else the event's. Relays of one event, team and
// letter with different age groups are different relays.
std::pair<qint64, qint64> zkSwimAges(const ZKResult& result, const MeetEvent& event);
std::pair<qint64, qint64> zkRelayAges(const ZKEntry& entry, const MeetEvent& event);

} // namespace qvl
