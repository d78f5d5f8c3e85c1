#pragma once

// The entry objects inside the meet payload's events: who is entered, seed,
// heat and lane, relay legs, and the entry's finals and prelims results.
//
// Results come from one of two places. The swims filed under the entry are
// this computer's results; the entry's object in the payload last synced
// holds what the phone wrote. An entrant whose swims are being changed here
// (the meet item's led entrants) shows this computer's swims, even none;
// any other entrant keeps the phone's results, so a result entered on the
// phone is not wiped by an encode that never saw it.
//
// Everything here is a pure function of its inputs and the context's
// lookups; nothing throws, nothing is cached.

#include "sync/mappings/meets_sync_mapping.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

class SyncContext;

// The relay legs of one entry as written, per round: the phone athlete IDs
// (absent for a leg without athlete), the leg splits (seconds) and the names
// of legs without athlete.
struct RelayLegLists {
    RelayLegs finalsLegs;
    std::optional<std::vector<double>> finalsSplits;
    QStringList finalsNames;
    RelayLegs prelimsLegs;
    std::optional<std::vector<double>> prelimsSplits;
    QStringList prelimsNames;

    bool operator==(const RelayLegLists&) const = default;
};

// One entry object. `entry` carries phone IDs, `results` this computer's
// swims filed under it (local IDs), `base` the entry's object in the payload
// last synced (none when it had none). `fromRemote` (a payload read back
// from the phone) takes the results from `base` alone; `resultsLed` absent
// means the pass knows nothing of swim changes, so the swims win when there
// are any.
WireJSON encodeMeetEntry(const MeetEntry& entry, const MeetEvent& event, const Meet& meet,
                         const std::vector<SwimResult>& results, const WireJSON* base, bool fromRemote,
                         std::optional<bool> resultsLed, SyncContext& context);

// The legs of the entry with the legs of its finals and prelims relay swims
// laid over them.
RelayLegLists relayLegLists(const MeetEntry& entry, const std::vector<SwimResult>& results, const SyncIDMap& ids);

// The whole relay swim of that round that names a swimmer in its first four
// legs, else the first of the round; none when there is none.
const SwimResult* relayResult(Round round, const std::vector<SwimResult>& results);

// `base`, filled up to four legs, with each leg the overlay names put at its
// position (and taken away from any other position it held there).
RelayLegs overlayLegs(const RelayLegs& base, const RelayLegs& overlay);

// Finals (a final swim, else a time trial) and prelims from the swims.
SyncEntryResults entryResults(const std::vector<SwimResult>& results, bool isDiving);
SyncRoundResult roundResult(const SwimResult& result, bool isDiving);
// The results an entry object already holds, times and codes in the form
// this computer writes them; nothing from a value that is no object.
SyncEntryResults baseResults(const WireJSON* entryObject, bool isDiving);
// A time text written again as a time to the hundredth ("1:02.3" gives
// "1:02.30"), dive points with two decimals; "" when nothing above 0 reads.
QString normalizedTimeText(const std::optional<QString>& text, bool isDiving);

// Sets the thirteen result members of an entry object: a lone prelims
// result travels in the final members, marked "resultType" "P".
void writeEntryResults(const SyncEntryResults& results, WireJSON::Object& entryObject);

// The finals result of a scratched entry without any result.
SyncRoundResult scratchMarker();

// The named members of a payload object (those present) as one short text.
// Fields a computer writes beside the phone's members carry it, so that a
// reader takes them only while those members are still as written.
QString shownMembersDigest(const WireJSON& object, std::initializer_list<QStringView> members);

// Adds to an entry object the entry's own fields as this computer stores
// them (`entry` in phone IDs), which only computers read: the phone's
// members show the legs of the entry's swims laid over its own, the seed in
// the meet's course and a relay's letter upper-cased, and another computer
// would otherwise store those in place of the entry's own.
void addStoredEntryFields(const MeetEntry& entry, WireJSON& entryObject);
// Takes those fields into `entry` (phone IDs) while the entry object's
// phone members are as the sending computer wrote them; false, and `entry`
// untouched, otherwise or when the object has none (a phone's).
bool readStoredEntryFields(const WireJSON& entryObject, MeetEntry& entry);

} // namespace qvl
