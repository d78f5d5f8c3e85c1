#pragma once

// Small pieces the mapped adapter shares across its operations.

#include "sync/state/sync_ledger.h"
#include "sync/state/sync_results.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/wire/payload_packing.h"
#include "sync/wire/sync_dataset.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace qvl {

// Runs `job` on a pool thread while the calling (interface) thread goes on
// serving its events in a local loop, and returns when it has ended; what it
// threw is thrown again here. User input waits meanwhile, as it does while
// the store saves, and no task step runs inside the wait. Off the interface
// thread the job simply runs in place. `job` must not touch interface-thread
// objects.
void runOnWorkerAndWait(const std::function<void()>& job);

// (sha256Of: in payload_packing.h.)

// The JSON text a ledger entry holds; none when it does not decompress.
std::optional<QByteArray> ledgerPayloadBytes(const SyncLedgerEntry& entry);
// That text read as a payload; none when either step fails.
std::optional<WireJSON> decodedLedgerPayload(const QString& key, const SharedMap<QString, SyncLedgerEntry>& entries);

// The open database dropped records of the dataset when it was read.
bool datasetHadDroppedItems(const std::map<QString, qint64>& dropped, SyncDataset dataset);
// Dropped records that a dataset's payloads carry (the athletes of teams,
// the entries of meets): the diff would send them as deleted.
bool datasetDroppedNestedItems(const std::map<QString, qint64>& dropped, SyncDataset dataset);

// A three-way merge of two payloads against the one both last agreed on
// (`base`): members, and elements of lists identified by "id", that one side
// changed keep that change; where both changed the same value differently,
// the newer side's is kept and the other given up (a conflict copy, whose
// `copyBase` differs from it only there). None without a base: the newer
// version then wins whole.
std::optional<SyncMergeResult> memberwiseMerge(const WireJSON* base, const WireJSON& local, const WireJSON& remote,
                                               bool localNewer);

// The keys known to be in sync: the shadows' and the ledger's, both already
// in order, merged in one pass.
std::set<QString> knownSyncKeys(const SyncShadowStore::ShadowMap& shadows,
                                const SharedMap<QString, SyncLedgerEntry>& ledger);
// The same keys handed to `take` one by one, in order, with no set made.
void forEachKnownSyncKey(const SyncShadowStore::ShadowMap& shadows, const SharedMap<QString, SyncLedgerEntry>& ledger,
                         const std::function<void(const QString&)>& take);
// The same for the keys from `from` (inclusive) up to `to` (exclusive; an
// empty `to` has no end).
void forEachKnownSyncKeyIn(const SyncShadowStore::ShadowMap& shadows, const SharedMap<QString, SyncLedgerEntry>& ledger,
                           const QString& from, const QString& to, const std::function<void(const QString&)>& take);

} // namespace qvl
