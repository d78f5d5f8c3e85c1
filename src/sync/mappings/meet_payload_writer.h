#pragma once

// The meet payload: one meet of this computer as the phone app's meet
// record, with its events and, inside each event, the entries and their
// results.
//
// This computer keeps entries and swims apart; the phone keeps results
// inside entries. So each swim of a phone event is filed under the entry of
// its swimmer (or relay team and letter), and the swims that no entry holds
// get an entry made for them in the payload only, under an ID derived from
// the meet, the phone event and the entrant. The swims dataset derives the
// same ID for a swim's "meetEntryID" through the same routine below, so a
// swim always names an entry the meet payload carries.
//
// Pure functions of the item, the base payload and the context; nothing is
// cached and nothing throws. A nested record that cannot be written as JSON
// is left out.

#include "sync/mappings/meets_sync_mapping.h"

#include <QHash>

#include <optional>
#include <set>
#include <vector>

namespace qvl {

class SyncContext;

// The meet payload of an item under its record key. `base` is the payload
// last synced (or, reading a peer's payload back, that payload); its entry
// objects give the results of entrants this computer does not lead.
// `fromRemote` is true only in that read-back.
WireJSON encodeMeetPayload(const MeetSyncItem& item, const QString& key, const WireJSON* base, bool fromRemote,
                           SyncContext& context);

// The entry objects of a base payload by their "id" text; the first of a
// repeated id wins. The pointers point into `base`.
QHash<QString, const WireJSON*> baseEntryObjects(const WireJSON* base);

// One event object of the meet payload.
WireJSON encodeMeetEvent(const MeetSyncSlot& slot, const Meet& meet, const QString& meetKey,
                         const QHash<QString, const WireJSON*>& baseEntries, bool fromRemote,
                         const std::optional<std::set<QString>>& ledResults, SyncContext& context);

// The entry made for swims of one entrant that no entry of the event holds
// (a non-empty list, in slot order), under the given ID, in phone IDs.
MeetEntry resultOnlyEntry(const std::vector<SwimResult>& results, const QUuid& id, const Meet& meet,
                          const SyncIDMap& ids);

// The phone members of an event object that the event's stored letter and
// ages stand beside, as one short text.
QString shownEventDigest(const WireJSON& eventObject);

// The sibling meet program's setup with the two event-number maps that
// arrive as flat key, value arrays put in ascending key order (a stable
// sort). Objects, and arrays that are no whole list of pairs, pass
// unchanged.
WireJSON normalizedSetupPayload(const WireJSON& setup);

// ---- Entrants of swims (shared with the swims dataset) ---------------------

// Whether an entry holds a swim; both in phone IDs. A relay entry holds the
// relay swim of its team and letter (no team matches no team; letters in
// any case); an individual entry the individual swim of its athlete (a swim
// without athlete is held by none).
bool entryHoldsSwim(const MeetEntry& entry, const SwimResult& swim);
// The entrant of a swim that no entry holds: "R|<team>|<LETTER>",
// "A|<athlete>", or "X|<the swim's own local ID>" for an individual swim
// without athlete. The swim carries phone athlete and team IDs.
QString resultEntryKey(const SwimResult& swim, const QUuid& swimLocalID);
// The ID of the entry made for that entrant in that phone event.
QUuid resultEntryID(const QString& meetKey, const QUuid& phoneEventID, const QString& entrantKey);
// Whether an entry read from a meet payload is one a payload made for swims
// that no entry holds (its ID is that entrant's result entry ID), rather
// than an entry the sender keeps. The entry carries phone IDs. An
// individual one without athlete is never recognised: its ID came from the
// sender's own swim.
bool isResultOnlyEntry(const MeetEntry& entry, const QString& meetKey, const QUuid& phoneEventID);

} // namespace qvl
