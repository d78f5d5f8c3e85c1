#pragma once
// What the entry and results pages remember per meet on this computer, in the
// user defaults (never in the database): the team being entered, under
// "entries.teamByMeet", and the last event chosen, under the page's prefix
// and ".eventByMeet" ("entries" for entries by event, "results" for keying
// results). Each is a dictionary from the meet's UUID text (upper case,
// hyphenated, no braces) to the team's or event's UUID text.
//
// A stored value that is not a dictionary of texts reads as no memory at all
// (one value that is not text spoils the whole dictionary); a text that is
// not a UUID reads as none. Memories of deleted meets stay. Main thread only.

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class UserDefaults;
struct MeetEvent;

inline constexpr const char* kTeamByMeetKey = "entries.teamByMeet";
inline constexpr const char* kEntriesEventPrefix = "entries";
inline constexpr const char* kResultsEventPrefix = "results";

// The UUID text the memories store: upper-case, hyphenated, without braces.
QString memoryUUIDText(const QUuid& id);

// The team remembered for the meet.
std::optional<QUuid> rememberedTeamID(const QUuid& meetID, UserDefaults& defaults);
// Stores (team present) or forgets (none) the meet's team, then writes the
// whole dictionary back, also when nothing changed. An unreadable value is
// replaced by a dictionary of this meet alone.
void rememberTeam(const std::optional<QUuid>& teamID, const QUuid& meetID, UserDefaults& defaults);

// The event remembered for the meet under `keyPrefix` + ".eventByMeet".
std::optional<QUuid> rememberedEventID(const QString& keyPrefix, const QUuid& meetID, UserDefaults& defaults);
// Keeps the event memory: writes nothing when the event is the one stored
// (or both are none); otherwise sets or removes the meet's entry and writes
// the whole dictionary back.
void rememberEventID(const std::optional<QUuid>& eventID, const QString& keyPrefix, const QUuid& meetID,
                     UserDefaults& defaults);

// `eventID` when one of `events` has it, else none.
std::optional<QUuid> listedEventID(const std::optional<QUuid>& eventID, const std::vector<MeetEvent>& events);

} // namespace qvl
