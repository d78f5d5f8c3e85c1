#pragma once

// Calls into a dataset adapter where a failure inside the adapter is an
// answer, not an error that stops the engine: no diff this time, every
// incoming key left unapplied (the engine parks them), nothing re-applied.

#include "sync/adapter/cloud_sync_adapter.h"

#include <memory>
#include <set>
#include <vector>

namespace qvl {

// The adapter's diff; none when it has none or throws.
Task<std::optional<LocalDiff>> localDiffOrNone(std::shared_ptr<CloudSyncAdapter> adapter, SharedLedgerEntries entries);

// The adapter's apply; when it throws, an outcome that names every record
// and deletion key unapplied and holds an empty ledger (the caller's own
// ledger is the one to keep), and `threw` (when given) is set: the keys were
// not refused for what they hold.
Task<ApplyOutcome> applyOrUnapplied(std::shared_ptr<CloudSyncAdapter> adapter, std::vector<IncomingRecord> records,
                                    std::vector<QString> deletions, SyncLedger ledger, SyncApplyOptions options,
                                    std::shared_ptr<bool> threw = nullptr);

// The number of items the adapter wrote back from the ledger; 0 when it throws.
qint64 reapplyOrZero(CloudSyncAdapter& adapter, const std::set<QString>& keys, const SyncLedger& ledger,
                     bool overwrite);

} // namespace qvl
