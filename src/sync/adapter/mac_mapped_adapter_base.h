#pragma once

// What every mapped adapter does whatever its dataset's mapping: the binding
// checks, the shadows and the identifier map, the caches a diff keeps, the
// context of payload requests, putting a weighed batch or write in place,
// and the hand-off of work to a worker. Compiled once; the template in
// mac_mapped_sync_adapter.h adds what asks the mapping.
//
// Everything here runs on the main thread, and each step that waited checks
// the binding again.

#include "store/store_face.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/mac_apply_plan.h"
#include "sync/adapter/mac_local_diff.h"
#include "sync/adapter/sync_context.h"
#include "sync/adapter/sync_engine_sink.h"
#include "sync/state/sync_shadow_store.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

class MacMappedSyncAdapterBase : public CloudSyncAdapter, public MacSyncAdapterExtras {
public:
    // `companion`: the dataset whose shadows the mapping reads beside its
    // own, if any.
    MacMappedSyncAdapterBase(SyncDataset dataset, std::optional<SyncDataset> companion, StoreFace* store,
                             std::shared_ptr<SyncShadowStore> shadows, QUuid boundDatabaseID, SyncEngineSink* sink);

    const QUuid& boundDatabaseID() const { return m_boundDatabaseID; }
    const MacDiffCache& diffCache() const { return m_diffCache; }
    SyncShadowStore& shadowStore() const { return *m_shadows; }

    // The store lives and its open database is the one this adapter serves.
    bool openDatabaseIsBound() const;

    // A context over copies of the open database and the identifier map;
    // none when the store is gone. Does not check the binding.
    std::unique_ptr<SyncContext> makeContext(const std::set<QString>& known) const;
    std::optional<PeerShadows> companionShadows() const;

    SyncDataset dataset() const override { return m_dataset; }
    void acceptIDMap() override;
    void keepSavedVersions(const std::vector<QString>& keys, const SyncLedger& ledger) override;

protected:
    bool idMapUnverified() const;

    // The shadow files this adapter reads (its dataset's and its
    // companion's), loaded on the files queue while the interface thread
    // serves its events: awaited first by every step that reads shadows on
    // the interface thread's behalf (a diff, a batch, a payload request), so
    // none of them reads or decodes a file there.
    Task<void> shadowsLoaded();

    // ---- local diff ----

    // The first steps of a diff: the payload requests' context let go, and
    // the dataset checked for records the open database dropped. False: no
    // diff now.
    bool startDiff();
    // What the worker made besides the outcome and the memo.
    struct ComparisonKept {
        // The shadows with the outcome's updates stored, when there are many;
        // the updates it took leave the outcome, their keys listed here.
        std::shared_ptr<SyncShadowStore::ShadowMap> shadowsAfter;
        std::vector<QString> storedInAfter;
        // What a save writes of that map, made with it.
        std::optional<SyncShadowStore::SavedForm> savedFormAfter;
        quint64 shadowsRevision = 0;
        MacDiffBasis basis;
    };
    // What a comparison reads on the worker, taken on the main thread: the
    // database and the shadows are shared snapshots, so taking them copies
    // no records; the rest is built on the worker.
    struct ComparisonJob {
        TeamDatabase db;
        SyncIDMap ids;
        SharedLedgerEntries ledger;
        std::shared_ptr<const SyncShadowStore::ShadowMap> shadows;
        std::optional<PeerShadows> peers;
        quint64 revision = 0;
        MacDiffCache cache;
        // The outcome is stored (a local diff), so the worker also uses the
        // memo and the basis, and makes the shadows after it.
        bool keptOutcome = false;
        MacDiffBasis basis;
        bool basisHolds = false;
        bool sameDatabase = false;
    };
    ComparisonJob comparisonJob(SharedLedgerEntries ledger, MacDiffCache cache, bool keptOutcome, MacDiffBasis basis,
                                bool basisHolds, bool sameDatabase) const;
    // The two steps of a comparison that read the mapping (and its memo).
    class ComparisonMapping {
    public:
        virtual std::optional<std::set<QString>> keysChangedSince(const MacDiffBasis& basis, const TeamDatabase& db,
                                                                  bool sameDatabase, const SyncIDMap& ids,
                                                                  const SharedLedgerEntries& ledger) const = 0;
        virtual MacDiffOutcome compare(SyncContext& context, const SyncLedgerEntries& ledger,
                                       const SyncShadowStore::ShadowMap& shadows, MacDiffCache cache,
                                       MacDiffBasis* basis) = 0;

    protected:
        ~ComparisonMapping() = default;
    };
    // The comparison, on the worker; what the job held is freed there.
    static void compareOnWorker(ComparisonJob job, ComparisonMapping& mapping, MacDiffOutcome& outcome,
                                ComparisonKept& kept);
    // The basis of the next diff as the worker will take it.
    struct DiffStart {
        bool basisHolds = false;
        quint64 storeRevision = 0;
        bool sameDatabase = false;
    };
    DiffStart diffStart() const;
    // The shadows, the cache and the basis a diff left, kept; answers its
    // diff.
    LocalDiff keepDiff(MacDiffOutcome& outcome, ComparisonKept& kept, quint64 storeRevision);
    // Whether the identifier map is verified without a comparison: true or
    // false, or none when a comparison must tell.
    std::optional<bool> verifiedWithoutComparison(const SharedLedgerEntries& ledger);
    // The answer of a comparison made to verify the map.
    bool verifiedBy(const MacDiffOutcome& outcome);

    // ---- payload requests ----

    // The context of payload requests: the engine asks for one key at a
    // time, thousands in a row when a dataset first goes up, and a context
    // built for each would copy the database and rebuild its tables every
    // time. It is kept while neither the database nor the shadow store has
    // changed since it was made, so every answer is the one a fresh context
    // would give.
    struct PayloadContextStamp {
        quint64 storeRevision = 0;
        std::optional<QUuid> databaseID;
        quint64 shadowsRevision = 0;
        bool operator==(const PayloadContextStamp&) const = default;
    };
    PayloadContextStamp currentPayloadContextStamp() const;
    // Taken out of the adapter while a worker reads it (a context is read by
    // one thread at a time); a second request meanwhile makes its own.
    std::shared_ptr<SyncContext> lendPayloadContext();
    // Handed back for the next request while it still stands for the
    // database and shadows as they are, and no other was made meanwhile.
    void returnPayloadContext(const PayloadContextStamp& lentAt, std::shared_ptr<SyncContext> context);
    // What a worker read from is given back to the system there: the tables
    // of a large dataset take a while to free.
    static void freeOnWorker(std::shared_ptr<SyncContext> spent);

    // ---- incoming batches ----

    static MacApplySettings applySettings(const SyncApplyOptions& options);
    // The shadows a weighing reads, loaded (before the revisions it is
    // weighed at are read).
    void loadShadowsToWeigh();
    // Takes a plan weighed against the store's database as it is now: the
    // ledger first, then the database in one step, then the shadows.
    ApplyOutcome commitPlan(MacApplyPlan& plan, const MacApplyInputs& inputs, const SyncApplyOptions& options);
    // The batch and what was built from it are freed on a worker (a large
    // ledger takes a while), and the batch does not wait for that to end.
    static void freeBatchOnWorker(std::optional<MacApplyPlan> plan, std::shared_ptr<const MacApplyInputs> inputs);

    // ---- writes outside a batch ----

    // What a write outside a batch found to write, weighed and written on a
    // worker against one database.
    struct PreparedWrite {
        // None: the write was refused (a payload that does not read back).
        std::optional<std::vector<MacSyncChange>> changes;
        std::optional<TeamDatabase> built;
        SyncIDMap idsAfter;
        std::optional<SyncNotice> notice;
        bool writeFailed = false;
    };
    // The store's database and shadows as a write was weighed against them.
    struct WriteStart {
        StoreFace* store = nullptr;
        std::shared_ptr<const SyncShadowStore::ShadowMap> shadows;
        std::optional<PeerShadows> peers;
        quint64 storeRevision = 0;
        quint64 shadowsRevision = 0;
    };
    // None when the store is gone or holds another database.
    std::optional<WriteStart> startWrite();
    // A write the worker weighed, put in place: none when it was refused or
    // failed, the keys written otherwise; `retry` when the database or the
    // shadows changed meanwhile (nothing was written).
    std::optional<std::vector<QString>> commitWrite(const WriteStart& start, std::shared_ptr<PreparedWrite> work,
                                                    bool& retry);
    // The shadow and ledger keys: those known to be in sync.
    std::set<QString> knownKeysWith(const SyncLedgerEntries& entries) const;
    // The ledger's versions of the keys written, as their shadows.
    void keepLedgerShadows(const std::vector<QString>& written, const SyncLedger& ledger);

    // ---- the worker hand-off ----

    // Payloads smaller than this (both together, for a comparison) are read
    // where they are asked for: reading them takes less than handing them to
    // a worker and back.
    static constexpr qsizetype readInPlaceBytes = 64 * 1024;
    // Runs `job` on a worker while the interface thread serves its events;
    // the adapter is kept alive across the wait, since the events served
    // meanwhile may let go of it.
    void handOff(const std::function<void()>& job);
    // The context a title is read in: the open database's, else an empty
    // one (a title may name nothing of the database).
    std::unique_ptr<SyncContext> titleContext() const;
    // The held keys paired one by one, ascending, with local items of the
    // same content: `counts` holds each local content's fingerprint and how
    // many items have it; `fingerprintOf` answers a held key's (none when
    // its stored copy does not read).
    static std::set<QString> pairTwins(std::map<QByteArray, qint64> counts, const std::set<QString>& held,
                                       const std::function<std::optional<QByteArray>(const QString&)>& fingerprintOf);

    SyncDataset m_dataset;
    std::optional<SyncDataset> m_companion;
    QPointer<StoreFace> m_store;
    std::shared_ptr<SyncShadowStore> m_shadows;
    QUuid m_boundDatabaseID;
    SyncEngineSink* m_sink = nullptr;
    MacDiffCache m_diffCache;
    MacDiffBasis m_diffBasis;
    quint64 m_basisShadowsRevision = 0;
    quint64 m_basisStoreRevision = 0;
    std::shared_ptr<SyncContext> m_payloadContext;
    PayloadContextStamp m_payloadContextStamp;
    // Keeps the adapter alive across the waits of its operations when it is
    // owned by a shared pointer (set by makeShared).
    std::weak_ptr<MacMappedSyncAdapterBase> m_self;

private:
    // The built database in the store's place, put back whole when the
    // store cannot save it.
    bool writeBuilt(MacApplyPlan& plan);
};

} // namespace qvl
