#pragma once

// Reading the phone app's meet record into a meet item. When this computer
// already has the meet, its item is the starting point, so everything the
// phone does not carry keeps the value it has here.
//
// Each event and entry element of the payload is decoded on its own: an
// element that does not decode, has no "id" or repeats an earlier "id" is
// skipped and costs only itself. A member of the wrong kind counts as absent.
// The phone's results are not read into the item: they travel with the swims.

#include "formats/sibling/hrn_records.h"
#include "sync/mappings/meets_sync_mapping.h"

#include <functional>
#include <optional>
#include <utility>

namespace qvl {

class SyncContext;

struct MeetPayloadReader {
    // The entry's seed in the meet's course, in seconds (0 without one).
    using SeedProvider = std::function<double(const MeetEntry&)>;

    // The item of a payload, over the existing item when there is one. None
    // when the payload is not an object. Reads the database and the
    // identifier map only through the context; changes neither.
    static std::optional<MeetSyncItem> decodeItem(const WireJSON& payload, const QString& key,
                                                  const std::optional<MeetSyncItem>& existing, SyncContext& context);

    // The meet's own fields. A new meet falls back on "importedDate" for its
    // start and on its start for its end; an existing meet keeps a date that
    // does not read.
    static void applyMeetFields(const HRNMeet& decoded, const WireJSON& payload, Meet& meet, bool isNew);
    // The event's fields. The dive count is only filled in for an event that
    // has no entry event here yet.
    static void applyEventFields(const HRNEvent& decoded, MeetEvent& event, bool fillsNewEvent);
    // (low, high) of an age-group text: "11-12", "10 & Under", "15 & Over",
    // "8"; an upper age of 99 or more is 109; anything else is open, (0, 109).
    static std::pair<qint64, qint64> ageRange(const std::optional<QString>& ageGroup);
    // The entry's fields; IDs stay the phone's. A seed equal to the one this
    // computer would write keeps the entry's own seed and course.
    static void applyEntryFields(const HRNEntry& decoded, bool isRelay, MeetEntry& entry,
                                 const SeedProvider& seedTime);
    // The phone marks a scratch with the time code "S" and no times.
    static bool isScratchMarker(const HRNEntry& decoded);
};

} // namespace qvl
