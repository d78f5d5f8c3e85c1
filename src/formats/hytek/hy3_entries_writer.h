#pragma once

// The HY3 "Meet Entries" file of one team at one meet, and the entry filter
// and orderings that the other entries writers share.

#include "model/database_index.h"
#include "model/meet.h"
#include "model/meet_entry.h"
#include "model/meet_event.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// Whether the entry is one of the team's live entries: not scratched (an
// unset mark counts as not scratched), and either naming the team or naming
// no team while its athlete's primary team is the team. An entry naming
// another team never counts, nor do an athlete's second and third teams.
bool isUnscratched(const MeetEntry& entry, const Team& team, const DatabaseIndex& index);

// The first event of `events` with the ID; null when the ID is none or no
// event has it. The pointer lives as long as `events`.
const MeetEvent* meetEvent(const std::optional<QUuid>& id, const std::vector<MeetEvent>& events);

// Orderings of entries by the number of their event in `events` (0 when not
// found); the relay ordering then compares relay letters by code point.
bool entryPrecedesByEventNumber(const MeetEntry& a, const MeetEntry& b, const std::vector<MeetEvent>& events);
bool relayEntryPrecedes(const MeetEntry& a, const MeetEntry& b, const std::vector<MeetEvent>& events);

using EntryOrdering = bool (*)(const MeetEntry&, const MeetEntry&, const std::vector<MeetEvent>&);

// A stable sort: entries that compare equal keep their order.
void sortEntries(std::vector<MeetEntry>& entries, const std::vector<MeetEvent>& events, EntryOrdering precedes);

// The file text (file type "02"): the meet, the team and its contact coach
// (the first head coach, else the first coach), the athletes of the team's
// entries and relay legs numbered by last and first name, each with its
// individual entries and seed times, then, with `includeRelays`, the relays
// and their legs. Seed times are the times as swum in their own course, 0 for
// every entry without `includeEntryTimes`. Entries whose event is not one of
// the meet's entry events write nothing. `now` stamps the A1 line. Never
// fails.
QString writeHY3MeetEntries(const Meet& meet, const Team& team, const TeamDatabase& database,
                            const DatabaseIndex& index, bool includeRelays, bool includeEntryTimes,
                            const QDateTime& now = QDateTime::currentDateTime());

} // namespace qvl
