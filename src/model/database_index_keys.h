#pragma once

// The keys the index groups swims and entries by, both when it makes its
// tables and when it brings them up to date.

#include "model/meet_entry.h"
#include "model/swim_result.h"

#include <QUuid>

#include <optional>

namespace qvl::database_index_keys {

inline std::optional<QUuid> athleteKey(const SwimResult& r)
{
    return r.athleteID;
}

inline std::optional<QUuid> resultMeetKey(const SwimResult& r)
{
    return r.meetID;
}

inline std::optional<QUuid> entryMeetKey(const MeetEntry& e)
{
    return e.meetID;
}

} // namespace qvl::database_index_keys
