#pragma once

// What the engine's tests set up inside its parts that the engine itself
// never sets that way: marks and counts put in place, flags only the part's
// own steps change. A part lets this in as a friend; nothing else reaches
// these members.

#include "sync/engine/incoming/incoming_changes.h"

namespace qvl {

struct EnginePartsTestAccess {
    // As if the join's own fetch with the engine of `engineSerial` were under
    // way (0: none is).
    static void setJoinFetchApplies(IncomingChanges& incoming, quint64 engineSerial)
    {
        incoming.m_joinFetchApplies = engineSerial;
    }
};

} // namespace qvl
