#pragma once

// What a local diff reads of the cloud's side of its keys: each key's
// ledger entry and shadow, found by hash in tables built once per diff (on
// several threads when large), and, key by key, the cloud's bytes and
// payload read once when first asked and the shadow brought to follow them.
// Also the running of a diff's parts on threads of their own.

#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/state/key_ranges.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/wire/wire_json.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qvl {

// Runs `part(0)` … `part(count - 1)`, each but the first on a thread of its
// own and the first on the calling thread while the others run; returns when
// all are done. A part that finds no thread to be had runs here too.
void runPartsOnThreads(size_t count, const std::function<void(size_t)>& part);

// The ledger entry and the shadow of a key, for a diff. A diff of every key
// looks each up in both: by hash rather than through maps ordered by text,
// the tables split by ranges of keys and built on several threads when
// large. One of a few keys looks in the maps themselves. Both maps must
// outlive it; once built it is only read, from any thread.
class MacDiffLookup {
public:
    MacDiffLookup(const SyncLedgerEntries& ledger, const SyncShadowStore::ShadowMap& shadows, bool byHash);
    const SyncLedgerEntry* entry(const QString& key) const;
    const SyncShadowStore::Shadow* shadow(const QString& key) const;

private:
    size_t shardOf(const QString& key) const { return m_shards == 1 ? 0 : key_ranges::rangeOf(key); }

    const SyncLedgerEntries& m_ledger;
    const SyncShadowStore::ShadowMap& m_shadows;
    bool m_byHash;
    size_t m_shards = 1;
    std::vector<QHash<QString, const SyncLedgerEntry*>> m_ledgerIndex;
    std::vector<QHash<QString, const SyncShadowStore::Shadow*>> m_shadowIndex;
};

// What a diff reads of one key's cloud side: its ledger entry and shadow,
// the cloud's bytes and payload, each read once when first asked, and
// whether the shadow follows what the cloud holds (stored at most once per
// key, into `shadowUpdates`). The key, the lookup and the updates must
// outlive it.
class MacDiffKeyCloud {
public:
    using ShadowUpdates = SyncShadowStore::PreparedShadows;
    MacDiffKeyCloud(const QString& key, const MacDiffLookup& lookup, ShadowUpdates& shadowUpdates);

    const SyncLedgerEntry* entry() const { return m_entry; }
    const SyncShadowStore::Shadow* shadow() const { return m_shadow; }
    // The cloud's bytes, unpacked once for the key when needed.
    const std::optional<QByteArray>& cloudBytes();
    // The shadow follows what the cloud holds. On the way that settles most
    // keys of a first diff it takes the entry's hash and packed form as they
    // are (`takeEntrysForms`: the caller holds the bytes they name), rather
    // than unpacking, hashing and packing the bytes again.
    void followLedger(bool takeEntrysForms);
    // The cloud's payload, read once when needed; the shadow then follows it.
    void fetchLedger();
    // What fetchLedger read: none before it, or without an entry.
    const std::optional<WireJSON>& ledgerPayload() const { return m_ledgerPayload; }
    std::optional<WireJSON> decodedShadow() const;
    // The base an item that needs one is encoded on (the ledger's payload,
    // else the shadow), named by their hashes.
    QByteArray baseStamp() const;

private:
    const QString& m_key;
    const SyncLedgerEntry* m_entry;
    const SyncShadowStore::Shadow* m_shadow;
    ShadowUpdates& m_shadowUpdates;
    std::optional<QByteArray> m_ledgerBytes;
    bool m_ledgerUnpacked = false;
    bool m_shadowFollows = false;
    std::optional<WireJSON> m_ledgerPayload;
    bool m_ledgerTried = false;
};

// Shadows given as two maps of the same keys, their bytes and their hashes
// (a key missing from `hashes` has an empty hash), as one table.
SyncShadowStore::ShadowMap shadowTableOf(const std::map<QString, QByteArray>& shadows,
                                         const std::map<QString, QByteArray>& hashes);

} // namespace qvl
