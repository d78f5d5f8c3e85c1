#pragma once

// The plain-text summary of a team's relays in a meet, put on the clipboard
// by the relay pane: per relay event each relay with its seed and where it
// comes from, heat and lane, marks, the legs with each swimmer's best time at
// the leg distance, alternates, the aggregate of leg bests and the notes.
// Times use a decimal comma when the user chose it. Reads only.

#include "model/meet_entry.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qvl {

class DatabaseIndex;
struct Meet;
struct MeetEvent;
struct TeamDatabase;

// "Back", "Breast", "Fly", "Free" for the legs of a medley relay, else
// "Leg 1" to "Leg 4".
QString relayLegLabel(const MeetEvent& event, qsizetype index);

// Four lines, one per leg index 0 to 3: the indentation, "1. ", the label
// padded or cut to six characters and a space, the swimmer (athlete, else the
// name in the notes, else "not named"), for an athlete the leg best in
// parentheses, and with `includeSplits` the entry's leg split.
QStringList relayLegLines(const MeetEntry& entry, const MeetEvent& event, const Meet& meet, const RelayLegs& legs,
                          bool includeSplits, const QString& indent, const TeamDatabase& database,
                          const DatabaseIndex& index);

// The summary of the team's relays in the meet (every team's without a team),
// lines joined by line feeds, no line feed at the end; "" for a meet not in
// the index.
QString relaySummaryText(const QUuid& meetID, const std::optional<QUuid>& teamID, const TeamDatabase& database,
                         const DatabaseIndex& index);

} // namespace qvl
