#pragma once
// The team an entry counts for on the entry pages: its own team, else the
// primary team of its athlete. An athlete's second and third teams never
// count, and an entry with neither has no team.

#include <QUuid>

#include <optional>

namespace qvl {

class DatabaseIndex;
struct MeetEntry;

std::optional<QUuid> entryTeamID(const MeetEntry& entry, const DatabaseIndex& index);

} // namespace qvl
