#pragma once

// The bounds of what a page of arrivals may cost in resident memory, for the
// memory program's tests of each backend.
//
// The bounds hold only for a build without the sanitizers (their allocator
// keeps what is freed in quarantine, and every step runs several times
// slower): under them the figures are printed and what arrives, what is set
// aside and what is told is checked. The test command runs the program once
// more from an optimised build, where the bounds are asserted.

#include "common/peak_memory.h"

#include "sync/engine/incoming/incoming_apply_steps.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/sync_dataset.h"

#include <map>

namespace arrivals_memory_support {

#if defined(QVL_TEST_HEAP_BY_SANITIZER) || !defined(NDEBUG)
inline constexpr bool boundsHold = false;
#else
inline constexpr bool boundsHold = true;
#endif

// The most a page of arrivals may raise the program's resident memory.
inline constexpr long residentBoundMB = 512;

// The most the program may hold resident, once a page is through, above
// what it held before the first: the payloads it keeps set aside, at most
// their cap in each of `datasets` datasets the pages set aside into, and a
// margin for what the allocator keeps around them (up to 60 MB seen). A
// coach's program takes page after page, so what stays after each is part
// of the bound.
constexpr long keptBoundMB(int datasets)
{
    return datasets * long(qvl::incoming_apply::parkedPayloadBytesPerDataset >> 20) + 96;
}

// What the program's kept set-aside payloads hold, in megabytes.
inline long keptAsideMB(const std::map<qvl::SyncDataset, qvl::SyncLedger>& ledgers)
{
    qint64 bytes = 0;
    for (const auto& [dataset, ledger] : ledgers) {
        for (const auto& [key, parked] : ledger.parked)
            bytes += parked.compressedPayload ? parked.compressedPayload->capacity() : 0;
    }
    return long(bytes >> 20);
}

} // namespace arrivals_memory_support
