#pragma once

// Copying a meet's relay entries into another meet: each relay goes to the
// relay event of the other meet with the same stroke, distance, gender and
// age group, with its letter, legs, notes and flags. Swimmers are copied as
// they are, eligible in the other meet or not.

#include "model/json_coding.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

namespace qvl {

struct Meet;
struct MeetEvent;
struct TeamDatabase;

// The first relay entry event of `target` (in entry-list order) with the same
// stroke, distance, gender and age bounds; failing that, for an open event
// (no lower age, no upper age), the first open one with the same stroke,
// distance and gender. None otherwise.
std::optional<MeetEvent> matchingRelayEvent(const MeetEvent& event, const Meet& target);

// Appends to the database's entries a copy of every relay of the source meet
// (of the team, when given) whose event has a match in the target meet and
// whose slot there (event, team, letter) is still free. Copies carry the
// letter, legs, exhibition and bonus flags and notes, prelim legs unless the
// target event is finals only, and the seed time only with `keepSeedTimes`;
// heat and lane are 0. Returns the number copied; the same meet twice or an
// unknown meet gives 0.
qsizetype copyRelays(const QUuid& sourceMeetID, const QUuid& targetMeetID, TeamDatabase& database,
                     const std::optional<QUuid>& teamID, bool keepSeedTimes,
                     const QDateTime& createdAt = nowWholeSeconds());

struct RelayCopyPreview {
    // How many relays a copy would add.
    qsizetype copied = 0;
    // How many of the source meet's relays (of the team) it would leave out.
    qsizetype skipped = 0;

    bool operator==(const RelayCopyPreview&) const = default;
};

// What `copyRelays` would do, worked out on a copy of the database.
RelayCopyPreview copyRelaysPreview(const QUuid& sourceMeetID, const QUuid& targetMeetID,
                                   const TeamDatabase& database, const std::optional<QUuid>& teamID);

} // namespace qvl
