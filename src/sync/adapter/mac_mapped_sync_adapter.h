#pragma once

// The adapter of one dataset, generic over the dataset's mapping: it finds
// what changed in the open database since the cloud last saw it, applies
// incoming records newer-edit-wins, writes the cloud's versions back and
// answers the engine's questions about payloads.
//
// Everything that touches the store, the shadow store or the diff cache runs
// on the main thread; reading and writing records (a local diff, a batch, a
// restore) runs on a worker, on copies taken before it starts. An adapter is
// bound to one database (by its ID): while another database is open every
// operation answers nothing, false or an empty result, and each checks the
// binding again after every wait.

#include "platform/async/background.h"
#include "platform/async/task.h"
#include "store/database_store.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/mac_local_diff.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_context.h"
#include "sync/adapter/sync_engine_sink.h"
#include "sync/state/sync_shadow_store.h"
#include "sync/wire/wire_key_schema.h"

#include <QPointer>

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace qvl {

template <MacSyncMapping M>
class MacMappedSyncAdapter : public CloudSyncAdapter, public MacSyncAdapterExtras {
public:
    using Item = typename M::Item;

    MacMappedSyncAdapter(SyncDataset dataset, M mapping, DatabaseStore* store,
                         std::shared_ptr<SyncShadowStore> shadows, QUuid boundDatabaseID, SyncEngineSink* sink)
        : m_dataset(dataset), m_mapping(std::move(mapping)), m_store(store), m_shadows(std::move(shadows)),
          m_boundDatabaseID(boundDatabaseID), m_sink(sink)
    {
    }

    ~MacMappedSyncAdapter() override
    {
        // What the last diff of a large dataset kept (an item and a hash of
        // every key, and the database it compared) takes a while to free:
        // freed on a worker rather than on the interface thread.
        if (m_diffCache.size() + m_encodeMemo.views.size() < 4096)
            return;
        auto spent = std::make_shared<std::tuple<MacDiffCache, MacEncodeMemo<M>, MacDiffBasis>>(
            std::move(m_diffCache), std::move(m_encodeMemo), std::move(m_diffBasis));
        async_detail::startInPool([spent = std::move(spent)]() mutable { spent.reset(); });
    }

    const M& mapping() const { return m_mapping; }
    const QUuid& boundDatabaseID() const { return m_boundDatabaseID; }
    const MacDiffCache& diffCache() const { return m_diffCache; }
    SyncShadowStore& shadowStore() const { return *m_shadows; }

    // The store lives and its open database is the one this adapter serves.
    bool openDatabaseIsBound() const
    {
        const DatabaseStore* store = m_store.data();
        return store && store->db().databaseID && *store->db().databaseID == m_boundDatabaseID;
    }

    // A context over copies of the open database and the identifier map;
    // none when the store is gone. Does not check the binding.
    std::unique_ptr<SyncContext> makeContext(const std::set<QString>& known) const
    {
        const DatabaseStore* store = m_store.data();
        if (!store)
            return nullptr;
        return std::make_unique<SyncContext>(store->db(), m_shadows->ids(), known, companionShadows());
    }

    std::optional<std::map<QString, QByteArray>> companionShadows() const
    {
        const auto companion = m_mapping.companionDataset();
        if (!companion)
            return std::nullopt;
        return m_shadows->shadows(*companion);
    }

    bool sameCanonicalPayload(const WireJSON& a, const WireJSON& b) const
    {
        return qvl::sameCanonicalPayload(m_mapping, a, b);
    }

    // ---- CloudSyncAdapter ---------------------------------------------------

    SyncDataset dataset() const override { return m_dataset; }

    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries ledger) override
    {
        const auto self = m_self.lock();
        // The payload requests of the last sends are over; what they built
        // (a copy of the database and its tables) is not kept for the next.
        freeOnWorker(std::exchange(m_payloadContext, nullptr));
        if (!openDatabaseIsBound())
            co_return std::nullopt;
        const auto& dropped = m_store->lastOpenDroppedItems();
        if (datasetHadDroppedItems(dropped, m_dataset)) {
            if (m_sink)
                m_sink->markSuspect(m_dataset);
            if (datasetDroppedNestedItems(dropped, m_dataset))
                co_return std::nullopt;
        }
        if (m_shadows->ids().unverified.contains(rawValue(m_dataset))) {
            const bool verified = co_await verifyIDMap(ledger);
            if (!verified)
                co_return std::nullopt;
        }
        if (!openDatabaseIsBound())
            co_return std::nullopt;

        // The cache and the memo go to the worker and come back brought up to
        // date, rather than being copied there and built anew.
        // The last diff's basis serves while nothing it rests on but the
        // database and the ledger has changed since; it goes to the worker
        // either way, to be freed there.
        const bool basisHolds = m_diffBasis.db && m_basisShadowsRevision == m_shadows->revision();
        const quint64 storeRevision = m_store->revision();
        auto compared = co_await runComparison(std::move(ledger), std::exchange(m_diffCache, MacDiffCache()),
                                               std::exchange(m_encodeMemo, MacEncodeMemo<M>()), true,
                                               std::exchange(m_diffBasis, MacDiffBasis()), basisHolds,
                                               storeRevision == m_basisStoreRevision);
        if (!openDatabaseIsBound())
            co_return std::nullopt;
        MacDiffOutcome& outcome = compared.first;
        m_diffCache = std::move(outcome.cache);
        m_encodeMemo = std::move(compared.second.memo);
        // Many shadows (the first diff after joining) go in as the map the
        // worker made, unless the shadows changed in the meantime.
        // (What the worker moved into that map is stored from it one by one
        // otherwise.)
        ComparisonExtras& extras = compared.second;
        auto after = extras.shadowsAfter;
        if (!m_shadows->replaceShadows(m_dataset, extras.shadowsRevision, std::move(extras.shadowsAfter))) {
            for (const auto& [key, prepared] : outcome.shadowUpdates)
                m_shadows->setPreparedShadow(prepared, key, m_dataset);
            for (const QString& key : extras.storedInAfter) {
                const SyncShadowStore::Shadow& shadow = after->at(key);
                m_shadows->setPreparedShadow({shadow.bytes, shadow.hash, shadow.packed}, key, m_dataset);
            }
        }
        // Let go before the save: a second hold on the map the store now
        // keeps would have the save copy it whole first.
        after.reset();
        if (!outcome.shadowDrops.empty()) {
            const std::set<QString> shadowKeys = m_shadows->shadowKeys(m_dataset);
            for (const QString& key : outcome.shadowDrops) {
                if (shadowKeys.contains(key))
                    m_shadows->setShadow(std::nullopt, key, m_dataset);
            }
        }
        m_shadows->save();
        m_diffBasis = std::move(compared.second.basis);
        m_basisShadowsRevision = m_shadows->revision();
        m_basisStoreRevision = storeRevision;
        co_return std::move(outcome.diff);
    }

    // False holds the dataset back: its identifier map does not agree with
    // what the cloud holds.
    Task<bool> verifyIDMap(SharedLedgerEntries ledger)
    {
        const auto self = m_self.lock();
        const QString raw = rawValue(m_dataset);
        if (!m_shadows->ids().unverified.contains(raw))
            co_return true;
        if (!openDatabaseIsBound())
            co_return false;
        if (ledger->empty()) {
            m_shadows->markVerified(m_dataset);
            co_return true;
        }
        const auto compared = co_await runComparison(std::move(ledger), MacDiffCache(), MacEncodeMemo<M>(), false);
        const MacDiffOutcome& outcome = compared.first;
        if (!openDatabaseIsBound())
            co_return false;
        if (!m_shadows->ids().unverified.contains(raw))
            co_return true;
        if (outcome.diff.changed.empty() && outcome.diff.deleted.empty() && outcome.diff.unencodable.empty()) {
            m_shadows->markVerified(m_dataset);
            co_return true;
        }
        if (m_sink)
            m_sink->reportUnreadableIDMap(m_dataset);
        co_return false;
    }

    // Encoded once on a worker (a table of thousands of levels takes
    // hundreds of milliseconds), over the payload context lent to it: a copy
    // of the database, the identifier map and the shadows as they were when
    // asked, with this key's shadow taken then too. The answer is the item
    // as it stood at that moment, however the database moves meanwhile: an
    // edit made while it encodes is tracked as any edit is (the next diff
    // finds the item differs from what went, and it goes again), and the
    // caller takes what it sends with the payload from that same moment.
    // Encoding again here for every edit anywhere cost whole re-encodes of
    // large items and, while the edits went on, still answered an older
    // state after the last try.
    Task<std::optional<QByteArray>> currentPayload(QString key) override
    {
        const auto self = m_self.lock();
        if (!openDatabaseIsBound())
            co_return std::nullopt;
        std::shared_ptr<SyncContext> context = lendPayloadContext();
        if (!context)
            co_return std::nullopt;
        const PayloadContextStamp stamp = m_payloadContextStamp;
        auto encode = [mapping = m_mapping, context = std::move(context), key,
                       shadowBytes = m_shadows->shadowData(key, m_dataset)]() mutable {
            auto answer = encodedPayload(mapping, key, shadowBytes, *context);
            return std::pair(std::move(answer), std::move(context));
        };
        auto encoded = co_await runInBackground(std::move(encode));
        if (!openDatabaseIsBound()) {
            freeOnWorker(std::move(encoded.second));
            co_return std::nullopt;
        }
        // Handed back for the next request while it still stands for the
        // database and shadows as they are, and no other was made meanwhile.
        if (stamp == currentPayloadContextStamp() && !m_payloadContext)
            m_payloadContext = std::move(encoded.second);
        else
            freeOnWorker(std::move(encoded.second));
        co_return std::move(encoded.first);
    }

    Task<ApplyOutcome> apply(std::vector<IncomingRecord> records, std::vector<QString> deletions, SyncLedger ledger,
                             SyncApplyOptions options) override
    {
        const auto self = m_self.lock();
        // The last record of a key wins, at the place of its first.
        {
            std::map<QString, size_t> firstAt;
            std::vector<IncomingRecord> kept;
            for (IncomingRecord& record : records) {
                const auto it = firstAt.find(record.key);
                if (it == firstAt.end()) {
                    firstAt.emplace(record.key, kept.size());
                    kept.push_back(std::move(record));
                } else {
                    kept[it->second] = std::move(record);
                }
            }
            records = std::move(kept);
        }

        // (Checked here first: the check itself would take a copy of the
        // whole ledger.)
        bool verified = true;
        if (m_shadows->ids().unverified.contains(rawValue(m_dataset)))
            verified = co_await verifyIDMap(ledger.entries);
        ApplySettings settings;
        settings.firstMerge = options.firstMerge;
        settings.keep = options.keepReplacedEdits ? options.keepReplacedEdits() : true;
        settings.recentSince = options.recentSince;
        settings.holdForAwaited = options.holdForAwaited;
        auto inputs =
            std::make_shared<const ApplyInputs>(ApplyInputs{std::move(records), std::move(deletions), std::move(ledger)});
        if (!verified || !openDatabaseIsBound())
            co_return allUnapplied(*inputs);

        // The batch is weighed and the changed database built on a worker,
        // from the database as it is now, and put in place in one step, so
        // the window goes on answering meanwhile. An edit made here while
        // the worker ran has the batch weighed again on the newer database:
        // that edit counts as this computer's latest, and the write never
        // goes over it (the latest edit time is asked again for that). After
        // a few such tries each next one first waits a moment for the edits
        // to pause; it is never weighed here, where a large batch (a table
        // of thousands of levels) would hold the window.
        constexpr int backgroundTries = 4;
        constexpr std::chrono::milliseconds pauseBetweenLateTries{250};
        for (int attempt = 0;; ++attempt) {
            if (attempt >= backgroundTries && !co_await sleep(pauseBetweenLateTries))
                co_return allUnapplied(*inputs);
            if (!openDatabaseIsBound())
                co_return allUnapplied(*inputs);
            // Loaded first, so the revision read below already counts the load.
            m_shadows->loadIfNeeded(m_dataset);
            if (const auto companion = m_mapping.companionDataset())
                m_shadows->loadIfNeeded(*companion);
            const quint64 storeRevision = m_store->revision();
            const quint64 shadowsRevision = m_shadows->revision();
            settings.localEditTime = options.localEditTime ? options.localEditTime() : syncEpoch();
            auto run = [mapping = m_mapping, db = m_store->db(), ids = m_shadows->ids(),
                        shadows = m_shadows->snapshot(m_dataset), peers = companionShadows(), inputs,
                        settings]() mutable {
                ApplyPlan plan =
                    planApply(mapping, std::move(db), std::move(ids), *shadows, std::move(peers), *inputs, settings);
                // Let go here: a snapshot still held when the main thread
                // stores the new shadows would have it copy them all.
                shadows.reset();
                return plan;
            };
            std::optional<ApplyPlan> plan = co_await runInBackground(std::move(run));
            if (!openDatabaseIsBound())
                co_return allUnapplied(*inputs);
            if (m_store->revision() == storeRevision && m_shadows->revision() == shadowsRevision) {
                ApplyOutcome outcome = commitPlan(*plan, *inputs, options);
                // The batch and what was built from it are freed on a worker
                // (a large ledger takes a while), and the batch does not wait
                // for that to end.
                auto spent = std::make_shared<std::pair<std::optional<ApplyPlan>, std::shared_ptr<const ApplyInputs>>>(
                    std::move(plan), std::move(inputs));
                async_detail::startInPool([spent = std::move(spent)]() mutable { spent.reset(); });
                co_return outcome;
            }
        }
    }

    // One batch as the engine handed it over, shared by every try.
    struct ApplySettings {
        bool firstMerge = false;
        bool keep = true;
        QDateTime localEditTime;
        QDateTime recentSince;
        bool holdForAwaited = false;
    };
    struct ApplyInputs {
        std::vector<IncomingRecord> records;
        std::vector<QString> deletions;
        SyncLedger ledger;
    };

    // What a batch does, weighed against one database; `built` is that
    // database with the changes written, for the store to take whole.
    struct ApplyPlan {
        ApplyOutcome out;
        std::vector<MacSyncChange> changes;
        // Hashed and packed here, so that storing them costs the main
        // thread neither.
        std::map<QString, SyncShadowStore::PreparedShadow> shadowUpdates;
        std::set<QString> shadowDrops;
        // The identifier map after pairing fresh records with local ones,
        // when that paired any.
        std::optional<SyncIDMap> preparedIDs;
        std::optional<TeamDatabase> built;
        SyncIDMap idsAfter;
        std::optional<SyncNotice> notice;
        // The mapping failed to write the changes.
        bool writeFailed = false;
        // What the weighing read from, for freeing with the rest.
        std::unique_ptr<SyncContext> spent;
    };

    // One map of a ledger as a batch changes it: the batch's writes and
    // removals are noted over the ledger it came with, which is read where
    // they say nothing.
    template <typename V>
    class MapEdits {
    public:
        explicit MapEdits(const std::map<QString, V>& base) : m_base(base) {}
        // For assigning; what the ledger held is not carried over.
        V& operator[](const QString& key)
        {
            std::optional<V>& slot = m_changes[key];
            if (!slot)
                slot.emplace();
            return *slot;
        }
        void erase(const QString& key) { m_changes[key].reset(); }
        bool contains(const QString& key) const
        {
            const auto it = m_changes.find(key);
            return it != m_changes.end() ? it->second.has_value() : m_base.contains(key);
        }
        template <typename Map>
        void applyTo(Map& map)
        {
            for (auto& [key, value] : m_changes) {
                if (value)
                    map.insert_or_assign(key, std::move(*value));
                else
                    map.erase(key);
            }
        }

    private:
        const std::map<QString, V>& m_base;
        std::map<QString, std::optional<V>> m_changes;
    };
    struct LedgerEdits {
        explicit LedgerEdits(const SyncLedger& base)
            : entries(base.entries), pendingSince(base.pendingSince), pendingCopies(base.pendingCopies),
              deleting(base.deleting), uploadedAt(base.uploadedAt), deleted(base.deleted)
        {
        }
        void applyTo(SyncLedger& ledger)
        {
            entries.applyTo(ledger.entries);
            pendingSince.applyTo(ledger.pendingSince);
            pendingCopies.applyTo(ledger.pendingCopies);
            deleting.applyTo(ledger.deleting);
            uploadedAt.applyTo(ledger.uploadedAt);
            deleted.applyTo(ledger.deleted);
        }
        MapEdits<SyncLedgerEntry> entries;
        MapEdits<QDateTime> pendingSince;
        MapEdits<QByteArray> pendingCopies;
        MapEdits<QDateTime> deleting;
        MapEdits<QDateTime> uploadedAt;
        MapEdits<QDateTime> deleted;
    };

    static ApplyOutcome allUnapplied(const ApplyInputs& inputs)
    {
        ApplyOutcome failed;
        failed.ledger = inputs.ledger;
        for (const IncomingRecord& record : inputs.records)
            failed.unapplied.insert(record.key);
        failed.unapplied.insert(inputs.deletions.begin(), inputs.deletions.end());
        return failed;
    }

    static std::optional<WireJSON> shadowPayload(const SyncShadowStore::ShadowMap& shadows, const QString& key)
    {
        const auto it = shadows.find(key);
        if (it == shadows.end())
            return std::nullopt;
        return WireJSON::tryRead(it->second.bytes);
    }

    // Reads only its arguments: run on a worker (or, as a last resort, on
    // the main thread).
    static ApplyPlan planApply(const M& mapping, TeamDatabase db, SyncIDMap ids,
                               const SyncShadowStore::ShadowMap& shadows,
                               std::optional<std::map<QString, QByteArray>> peers, const ApplyInputs& inputs,
                               const ApplySettings& options)
    {
        const std::vector<IncomingRecord>& records = inputs.records;
        const std::vector<QString>& deletions = inputs.deletions;
        const SyncLedger& incoming = inputs.ledger;
        ApplyPlan plan;
        ApplyOutcome& out = plan.out;
        // The ledger the batch hands back is the one it came with, changed
        // at the batch's keys. Its large maps are shared with the engine's
        // ledger: the batch's own copies of those it changes (tens of
        // thousands of entries) are made beside the weighing, which notes its
        // changes apart.
        const bool editsUploads = std::any_of(records.begin(), records.end(), [&incoming](const IncomingRecord& r) {
            return incoming.uploadedAt.contains(r.key);
        }) || std::any_of(deletions.begin(), deletions.end(), [&incoming](const QString& key) {
            return incoming.uploadedAt.contains(key);
        });
        const auto copy = [&incoming, &records, &deletions, editsUploads] {
            SyncLedger ledger = incoming;
            if (!records.empty() || !deletions.empty())
                (void)ledger.entries.edit();
            if (editsUploads)
                (void)ledger.uploadedAt.edit();
            return ledger;
        };
        std::future<SyncLedger> copied;
        try {
            copied = std::async(std::launch::async, copy);
        } catch (const std::system_error&) {
            copied = std::async(std::launch::deferred, copy);
        }

        // A set of every known key would be made anew for each batch (tens
        // of thousands of texts). A mapping that asks about the changes' own
        // keys only, and otherwise walks every known key, gets the batch's
        // known keys and a walk over the shadows and the ledger, which
        // outlive its use of the context (the context itself is freed later).
        std::unique_ptr<SyncContext> context;
        if (mapping.asksKnownOfChangesOnly()) {
            std::set<QString> batchKnown;
            const auto isKnown = [&](const QString& key) {
                return shadows.contains(key) || incoming.entries.contains(key);
            };
            for (const IncomingRecord& record : records) {
                if (isKnown(record.key))
                    batchKnown.insert(record.key);
            }
            for (const QString& key : deletions) {
                if (isKnown(key))
                    batchKnown.insert(key);
            }
            context = std::make_unique<SyncContext>(db, ids, std::move(batchKnown), peers);
            context->readKnownKeysFrom(
                [&shadows, &incoming](const std::function<void(const QString&)>& take) {
                    forEachKnownSyncKey(shadows, incoming.entries, take);
                },
                qsizetype(std::max(shadows.size(), incoming.entries.size())),
                [&shadows, &incoming](const QString& from, const QString& to,
                                      const std::function<void(const QString&)>& take) {
                    forEachKnownSyncKeyIn(shadows, incoming.entries, from, to, take);
                });
        } else {
            context = std::make_unique<SyncContext>(db, ids, knownSyncKeys(shadows, incoming.entries), peers);
        }
        const std::set<QString>* known = &context->known;
        // Every record and deletion asks for its local item, most of them
        // more than once.
        std::vector<QString> batchKeys;
        batchKeys.reserve(records.size() + deletions.size());
        for (const IncomingRecord& record : records)
            batchKeys.push_back(record.key);
        batchKeys.insert(batchKeys.end(), deletions.begin(), deletions.end());
        mapping.lookUpKeys(batchKeys, *context);

        // Records new to this computer may pair with local records first.
        std::vector<MacSyncChange> fresh;
        for (const IncomingRecord& record : records) {
            if (known->contains(record.key) || mapping.item(record.key, *context))
                continue;
            std::optional<WireJSON> payload =
                record.parsed ? std::optional<WireJSON>(*record.parsed) : WireJSON::tryRead(record.payload);
            if (payload)
                fresh.push_back(MacSyncChange::upsert(record.key, std::move(*payload)));
        }
        if (!fresh.empty()) {
            SyncIDMap prepared = ids;
            if (mapping.prepareIDs(fresh, *context, prepared)) {
                ids = prepared;
                plan.preparedIDs = std::move(prepared);
                auto remade = std::make_unique<SyncContext>(db, ids, context->known, peers);
                if (context->knownKeyWalk())
                    remade->readKnownKeysFrom(context->knownKeyWalk(), context->knownKeyCount(),
                                              context->knownKeyRangeWalk());
                context = std::move(remade);
                known = &context->known;
                mapping.lookUpKeys(batchKeys, *context);
            }
        }

        const QDateTime& localEditTime = options.localEditTime;
        const bool keep = options.keep;
        LedgerEdits outLedger(incoming);
        std::vector<MacSyncChange>& changes = plan.changes;
        std::map<QString, QByteArray> shadowUpdates;
        std::set<QString>& shadowDrops = plan.shadowDrops;

        for (const IncomingRecord& record : records) {
            const QString& key = record.key;
            // Read on a worker when it was fetched; read here otherwise.
            std::optional<WireJSON> readHere;
            if (!record.parsed)
                readHere = WireJSON::tryRead(record.payload);
            const WireJSON* remote = record.parsed ? record.parsed.get() : (readHere ? &*readHere : nullptr);
            if (!remote) {
                out.unapplied.insert(key);
                continue;
            }
            const auto payloadKey = mapping.key(*remote);
            if (!payloadKey || *payloadKey != key) {
                out.unapplied.insert(key);
                continue;
            }
            // Placed elsewhere meanwhile, it would stay there once what it
            // names arrived, or come back changed from this computer.
            if (options.holdForAwaited) {
                if (std::optional<QString> awaited = mapping.awaitedRecord(*remote, key, *context)) {
                    out.awaiting.emplace(key, std::move(*awaited));
                    continue;
                }
            }
            const std::optional<Item> local = mapping.item(key, *context);
            // The record as this computer would write it back, compared with
            // the local version; with no local version only whether it reads
            // matters, and encoding it (which folds its meet and gathers the
            // meet's entries) is left out.
            std::optional<WireJSON> normalized;
            if (local) {
                normalized = roundTrip(mapping, *remote, key, local, *context);
                if (!normalized) {
                    out.unapplied.insert(key);
                    continue;
                }
            } else if (!mapping.decodeItem(*remote, key, std::nullopt, *context)) {
                out.unapplied.insert(key);
                continue;
            }
            if (!local) {
                const auto deleting = incoming.deleting.find(key);
                if (deleting != incoming.deleting.end() && deleting->second > record.modifiedAt) {
                    if (auto entry = SyncLedgerEntry::fromIncoming(record))
                        outLedger.entries[key] = std::move(*entry);
                    // A version that carries no edit time holds nobody's
                    // edit: no copy of it is kept.
                    if (record.modifiedAt > syncEpoch())
                        out.discardedRemote[key] = record.payload;
                    shadowUpdates[key] = record.payload;
                    continue;
                }
                // Deleted here and confirmed, then sent again by a computer
                // that had not seen the deletion: a version older than it
                // is no edit made after it, so the deletion goes again. One
                // that carries no edit time holds nobody's edit, and no copy
                // of it is kept.
                const auto deleted = incoming.deleted.find(key);
                if (deleted != incoming.deleted.end() && deleted->second > record.modifiedAt) {
                    if (auto entry = SyncLedgerEntry::fromIncoming(record)) {
                        outLedger.entries[key] = std::move(*entry);
                        outLedger.deleting[key] = deleted->second;
                        outLedger.deleted.erase(key);
                        if (record.modifiedAt > syncEpoch())
                            out.discardedRemote[key] = record.payload;
                        shadowUpdates[key] = record.payload;
                        continue;
                    }
                }
            }

            bool same = false;
            bool edited = false;
            std::optional<WireJSON> localPayload;
            std::optional<WireJSON> localVersion;
            std::optional<QByteArray> localCopy;
            if (local) {
                localPayload = localPayloadFor(mapping, shadows, key, *local, incoming.entries, *context);
                same = qvl::sameCanonicalPayload(mapping, *localPayload, *normalized);
                edited = hasLocalEdit(mapping, key, *local, *localPayload, incoming.entries, *context);
                localVersion = mergedLocalVersion(mapping, shadows, key, *local, *localPayload, incoming.entries,
                                                  *context);
                if (!holdsNonFiniteNumber(*localVersion))
                    localCopy = localVersion->write();
            }
            const auto pending = incoming.pendingSince.find(key);
            const QDateTime editTime = pending != incoming.pendingSince.end() ? pending->second : localEditTime;
            const bool localNewer = editTime > record.modifiedAt;

            if (auto entry = SyncLedgerEntry::fromIncoming(record))
                outLedger.entries[key] = std::move(*entry);
            outLedger.deleting.erase(key);
            outLedger.deleted.erase(key);
            shadowUpdates[key] = record.payload;

            if (local && !same && edited && !options.firstMerge) {
                const auto base = decodedLedgerPayload(key, incoming.entries);
                const WireJSON& mine = mapping.mergesMemberwise() ? *localVersion : *localPayload;
                if (auto merged = mapping.customMerge(base ? &*base : nullptr, mine, *remote, localNewer)) {
                    changes.push_back(MacSyncChange::upsert(key, merged->merged));
                    outLedger.uploadedAt.erase(key);
                    const auto keepBase = [&out, &key, &merged] {
                        if (merged->copyBase && !holdsNonFiniteNumber(*merged->copyBase))
                            out.copyBases[key] = merged->copyBase->write();
                    };
                    if (merged->droppedLocal && localCopy) {
                        out.overwritten[key] = *localCopy;
                        keepBase();
                    }
                    if (qvl::sameCanonicalPayload(mapping, merged->merged, *remote)) {
                        outLedger.pendingSince.erase(key);
                        outLedger.pendingCopies.erase(key);
                        out.cancelPending.insert(key);
                    } else {
                        if (merged->droppedRemote) {
                            out.discardedRemote[key] = record.payload;
                            keepBase();
                        }
                        outLedger.pendingSince[key] = localNewer ? editTime : record.modifiedAt;
                        outLedger.pendingCopies.erase(key);
                        out.resend.insert(key);
                    }
                    continue;
                }
            }

            if (local && same) {
                outLedger.pendingSince.erase(key);
                outLedger.pendingCopies.erase(key);
                out.cancelPending.insert(key);
                continue;
            }
            const bool remoteWins = !local || options.firstMerge || !edited || !localNewer;
            if (!remoteWins) {
                out.discardedRemote[key] = record.payload;
                if (!outLedger.pendingSince.contains(key))
                    outLedger.pendingSince[key] = localEditTime;
                out.resend.insert(key);
                continue;
            }
            if (!local) {
                ++out.added;
            } else {
                if (edited) {
                    if (localCopy && !(options.firstMerge && !keep))
                        out.overwritten[key] = *localCopy;
                } else if (keyDateOnOrAfter(key, options.firstMerge, incoming.uploadedAt, options.recentSince)) {
                    if (localCopy)
                        out.replacedOwn[key] = *localCopy;
                }
                ++out.replaced;
            }
            changes.push_back(MacSyncChange::upsert(key, *remote));
            outLedger.pendingSince.erase(key);
            outLedger.pendingCopies.erase(key);
            outLedger.uploadedAt.erase(key);
            out.cancelPending.insert(key);
        }

        const auto forgetEverywhere = [&outLedger](const QString& key) {
            outLedger.entries.erase(key);
            outLedger.deleting.erase(key);
            outLedger.uploadedAt.erase(key);
            outLedger.pendingSince.erase(key);
            outLedger.pendingCopies.erase(key);
        };
        for (const QString& key : deletions) {
            const std::optional<Item> local = mapping.item(key, *context);
            if (!local) {
                forgetEverywhere(key);
                out.cancelPending.insert(key);
                shadowDrops.insert(key);
                continue;
            }
            const WireJSON localPayload = localPayloadFor(mapping, shadows, key, *local, incoming.entries, *context);
            if (hasLocalEdit(mapping, key, *local, localPayload, incoming.entries, *context)) {
                outLedger.entries.erase(key);
                outLedger.deleting.erase(key);
                if (!outLedger.pendingSince.contains(key))
                    outLedger.pendingSince[key] = localEditTime;
                out.resend.insert(key);
                continue;
            }
            if (keyDateOnOrAfter(key, options.firstMerge, incoming.uploadedAt, options.recentSince)) {
                if (auto copy =
                        mergedLocalPayload(mapping, shadows, key, *local, localPayload, incoming.entries, *context))
                    out.replacedOwn[key] = *copy;
            }
            changes.push_back(MacSyncChange::remove(key));
            ++out.removed;
            forgetEverywhere(key);
            out.cancelPending.insert(key);
            shadowDrops.insert(key);
        }

        for (const auto& [key, bytes] : shadowUpdates) {
            if (!shadowDrops.contains(key))
                plan.shadowUpdates.emplace(key, SyncShadowStore::prepareShadow(bytes));
        }

        out.ledger = copied.get();
        outLedger.applyTo(out.ledger);

        if (!changes.empty()) {
            plan.idsAfter = ids;
            TeamDatabase built = db;
            try {
                mapping.applyChanges(changes, built, plan.idsAfter, *known);
                plan.notice = mapping.notice(db, built);
                plan.built = std::move(built);
            } catch (...) {
                // A mapping that fails leaves the store's database as it was.
                plan.writeFailed = true;
            }
        }
        // Freed with the plan, on a worker, after the batch.
        plan.spent = std::move(context);
        return plan;
    }

    // Takes a plan weighed against the store's database as it is now: the
    // ledger first, then the database in one step, then the shadows.
    ApplyOutcome commitPlan(ApplyPlan& plan, const ApplyInputs& inputs, const SyncApplyOptions& options)
    {
        if (plan.preparedIDs) {
            m_shadows->updateIDs(*plan.preparedIDs);
            m_shadows->save();
            m_diffCache.clear();
            m_diffBasis = MacDiffBasis();
        }
        // The engine may take the ledger rather than copy it (the outcome
        // then holds what it left); the batch's own stays as it came, for
        // putting back.
        if (options.commitLedger && !options.commitLedger(std::move(plan.out.ledger)))
            return std::move(plan.out);
        if (!plan.changes.empty() && !writeBuilt(plan)) {
            if (options.commitLedger)
                (void)options.commitLedger(SyncLedger(inputs.ledger));
            return allUnapplied(inputs);
        }
        for (const auto& [key, prepared] : plan.shadowUpdates) {
            m_shadows->setPreparedShadow(prepared, key, m_dataset);
            m_diffCache.erase(key);
        }
        for (const QString& key : plan.shadowDrops)
            m_diffCache.erase(key);
        for (const QString& key : plan.shadowDrops)
            m_shadows->setShadow(std::nullopt, key, m_dataset);
        m_shadows->save();
        return std::move(plan.out);
    }

    // The built database in the store's place, put back whole when the
    // store cannot save it.
    bool writeBuilt(ApplyPlan& plan)
    {
        DatabaseStore* store = m_store.data();
        if (!store || plan.writeFailed || !plan.built)
            return false;
        const TeamDatabase before = store->db();
        const quint64 revisionBefore = store->revision();
        bool written = false;
        {
            // The save spins an event loop; no task step may run inside it.
            ResumeHold hold;
            written = store->applySyncDatabase(std::move(*plan.built));
            plan.built.reset();
            if (!written && store->revision() != revisionBefore)
                (void)store->applySyncChange([&before](TeamDatabase& db) { db = before; });
        }
        if (!written)
            return false;
        m_shadows->updateIDs(plan.idsAfter);
        m_diffCache.clear();
        m_diffBasis = MacDiffBasis();
        m_shadows->save();
        if (plan.notice && m_sink)
            m_sink->recordNotice(*plan.notice);
        return true;
    }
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

    // The one path by which incoming changes reach the database outside a
    // batch (restores and re-applied ledger entries). `prepare` gets a
    // context over copies of the open database and the identifier map, and
    // the dataset's shadows, and answers the changes to write (none: the
    // write is refused). It and the writing of its changes run on a worker,
    // since one large record (a table of thousands of levels) would hold the
    // window; the changed database is then put in place in one step, and put
    // back whole when the store cannot save it. The database or the shadows
    // changed meanwhile: weighed again, a few times. Answers the keys
    // written, none when nothing was.
    template <typename Prepare>
    std::optional<std::vector<QString>> writePrepared(const std::set<QString>& known, Prepare prepare)
    {
        constexpr int tries = 4;
        for (int attempt = 0; attempt < tries; ++attempt) {
            DatabaseStore* store = m_store.data();
            if (!store || !openDatabaseIsBound())
                return std::nullopt;
            auto shadows = m_shadows->snapshot(m_dataset);
            auto peers = companionShadows();
            // Read last: taking the snapshots may load shadow files.
            const quint64 storeRevision = store->revision();
            const quint64 shadowsRevision = m_shadows->revision();
            auto work = std::make_shared<PreparedWrite>();
            {
                auto inputs = std::make_shared<std::tuple<M, TeamDatabase, SyncIDMap>>(m_mapping, store->db(),
                                                                                       m_shadows->ids());
                runOnWorkerAndWait([&work, &inputs, &shadows, &peers, &known, &prepare] {
                    const M& mapping = std::get<0>(*inputs);
                    const TeamDatabase& db = std::get<1>(*inputs);
                    const SyncIDMap& ids = std::get<2>(*inputs);
                    {
                        SyncContext context(db, ids, known, std::move(peers));
                        work->changes = prepare(mapping, context, *shadows);
                    }
                    shadows.reset();
                    if (!work->changes || work->changes->empty())
                        return;
                    work->idsAfter = ids;
                    TeamDatabase built = db;
                    try {
                        mapping.applyChanges(*work->changes, built, work->idsAfter, known);
                        work->notice = mapping.notice(db, built);
                        work->built = std::move(built);
                    } catch (...) {
                        // A mapping that fails leaves the store's database as it was.
                        work->writeFailed = true;
                    }
                    inputs.reset();
                });
                // Freed on a worker too when the job ended early.
                if (inputs)
                    async_detail::startInPool([inputs = std::move(inputs)]() mutable { inputs.reset(); });
            }
            if (!openDatabaseIsBound() || m_store.data() != store)
                return std::nullopt;
            if (store->revision() != storeRevision || m_shadows->revision() != shadowsRevision) {
                async_detail::startInPool([work = std::move(work)]() mutable { work.reset(); });
                continue;
            }
            if (!work->changes)
                return std::nullopt;
            std::vector<QString> keys;
            for (const MacSyncChange& change : *work->changes)
                keys.push_back(change.key);
            if (keys.empty())
                return keys;
            if (work->writeFailed || !work->built)
                return std::nullopt;
            const TeamDatabase before = store->db();
            bool written = false;
            {
                // The save spins an event loop; no task step may run inside it.
                ResumeHold hold;
                written = store->applySyncDatabase(std::move(*work->built));
                work->built.reset();
                if (!written && store->revision() != storeRevision)
                    (void)store->applySyncChange([&before](TeamDatabase& db) { db = before; });
            }
            if (!written)
                return std::nullopt;
            m_shadows->updateIDs(work->idsAfter);
            m_diffCache.clear();
            m_diffBasis = MacDiffBasis();
            m_shadows->save();
            if (work->notice && m_sink)
                m_sink->recordNotice(*work->notice);
            // The changes (a large payload or two) are freed on a worker.
            async_detail::startInPool([work = std::move(work)]() mutable { work.reset(); });
            return keys;
        }
        return std::nullopt;
    }

    qint64 reapplyLedger(const std::set<QString>& keys, const SyncLedger& ledger, bool overwrite) override
    {
        std::set<QString> known = m_shadows->shadowKeys(m_dataset);
        for (const auto& entry : ledger.entries)
            known.insert(entry.first);
        if (!openDatabaseIsBound())
            return 0;
        const auto prepare = [&keys, &ledger, overwrite](const M& mapping, SyncContext& context,
                                                         const SyncShadowStore::ShadowMap& shadows) {
            std::vector<MacSyncChange> changes;
            for (const QString& key : keys) { // ascending text order
                const auto entry = ledger.entries.find(key);
                if (entry == ledger.entries.end())
                    continue;
                const auto bytes = ledgerPayloadBytes(entry->second);
                if (!bytes)
                    continue;
                const auto payload = WireJSON::tryRead(*bytes);
                if (!payload)
                    continue;
                const auto payloadKey = mapping.key(*payload);
                if (!payloadKey || *payloadKey != key)
                    continue;
                const std::optional<Item> local = mapping.item(key, context);
                const auto normalized = roundTrip(mapping, *payload, key, local, context);
                if (!normalized)
                    continue;
                if (local) {
                    if (!overwrite)
                        continue;
                    std::optional<WireJSON> base = shadowPayload(shadows, key);
                    if (!base)
                        base = payload;
                    const WireJSON localPayload = mapping.encode(*local, key, &*base, false, context);
                    if (qvl::sameCanonicalPayload(mapping, localPayload, *normalized))
                        continue;
                }
                changes.push_back(MacSyncChange::upsert(key, *payload));
            }
            return std::optional<std::vector<MacSyncChange>>(std::move(changes));
        };
        const auto written = writePrepared(known, prepare);
        if (!written || written->empty())
            return 0;
        for (const QString& key : *written) {
            const auto entry = ledger.entries.find(key);
            if (entry == ledger.entries.end())
                continue;
            if (const auto bytes = ledgerPayloadBytes(entry->second))
                m_shadows->setShadow(*bytes, key, m_dataset);
        }
        m_shadows->save();
        return qint64(written->size());
    }

    qint64 placeKeptApart(const SyncLedger& ledger) override
    {
        // Most databases keep nothing apart: nothing is read for them.
        if (!openDatabaseIsBound() || m_shadows->ids().containerMeets.empty())
            return 0;
        std::set<QString> known = m_shadows->shadowKeys(m_dataset);
        for (const auto& entry : ledger.entries)
            known.insert(entry.first);
        const auto prepare = [&ledger](const M& mapping, SyncContext& context, const SyncShadowStore::ShadowMap&) {
            std::vector<MacSyncChange> changes;
            for (const QString& key : mapping.keysKeptApart(context)) {
                // An edit made here since it was placed apart stays.
                if (ledger.pendingSince.contains(key))
                    continue;
                const auto entry = ledger.entries.find(key);
                if (entry == ledger.entries.end())
                    continue;
                const auto bytes = ledgerPayloadBytes(entry->second);
                if (!bytes)
                    continue;
                const auto payload = WireJSON::tryRead(*bytes);
                if (!payload || mapping.key(*payload) != key)
                    continue;
                const std::optional<Item> local = mapping.item(key, context);
                if (local && mapping.placesAnew(*local, *payload, context))
                    changes.push_back(MacSyncChange::upsert(key, *payload));
            }
            return std::optional<std::vector<MacSyncChange>>(std::move(changes));
        };
        const auto written = writePrepared(known, prepare);
        return written ? qint64(written->size()) : 0;
    }

    bool restore(const QByteArray& payloadBytes) override
    {
        if (!openDatabaseIsBound())
            return false;
        const std::set<QString> known = m_shadows->shadowKeys(m_dataset);
        const auto prepare = [&payloadBytes](const M& mapping, SyncContext& context,
                                             const SyncShadowStore::ShadowMap&) {
            return restoredChanges(mapping, payloadBytes, context);
        };
        const auto written = writePrepared(known, prepare);
        return written && !written->empty();
    }

    bool restoreChanges(const QByteArray& payloadBytes, const QByteArray& baseBytes) override
    {
        if (!openDatabaseIsBound())
            return false;
        const std::set<QString> known = m_shadows->shadowKeys(m_dataset);
        const auto prepare = [&payloadBytes, &baseBytes](const M& mapping, SyncContext& context,
                                                         const SyncShadowStore::ShadowMap& shadows)
            -> std::optional<std::vector<MacSyncChange>> {
            const auto copy = WireJSON::tryRead(payloadBytes);
            const auto base = WireJSON::tryRead(baseBytes);
            if (!copy || !base)
                return restoredChanges(mapping, payloadBytes, context);
            const auto key = mapping.key(*copy);
            if (!key || mapping.key(*base) != key)
                return std::nullopt;
            const std::optional<Item> existing = mapping.item(*key, context);
            // Gone meanwhile: the copy comes back whole.
            if (!existing)
                return restoredChanges(mapping, payloadBytes, context);
            const auto shadow = shadowPayload(shadows, *key);
            WireJSON here = mapping.encode(*existing, *key, shadow ? &*shadow : nullptr, false, context);
            if (shadow) {
                const auto view = roundTrip(mapping, *shadow, *key, existing, context);
                here = WireJSON::threeWayMerge(*shadow, view ? &*view : nullptr, here, mapping.preservedArrayKeys());
            }
            // What the copy changed from its base goes over what is here now;
            // later edits of everything else stay.
            WireJSON restored = WireJSON::threeWayMerge(here, &*base, *copy, mapping.preservedArrayKeys());
            if (holdsNonFiniteNumber(restored) || !roundTrip(mapping, restored, *key, existing, context))
                return std::nullopt;
            return std::vector<MacSyncChange>{MacSyncChange::upsert(*key, std::move(restored))};
        };
        const auto written = writePrepared(known, prepare);
        return written && !written->empty();
    }

    // A copy brought back whole: its one change, none when it does not read
    // back.
    static std::optional<std::vector<MacSyncChange>> restoredChanges(const M& mapping, const QByteArray& payloadBytes,
                                                                     SyncContext& context)
    {
        auto payload = WireJSON::tryRead(payloadBytes);
        if (!payload)
            return std::nullopt;
        const auto key = mapping.key(*payload);
        if (!key)
            return std::nullopt;
        const std::optional<Item> existing = mapping.item(*key, context);
        if (!roundTrip(mapping, *payload, *key, existing, context))
            return std::nullopt;
        return std::vector<MacSyncChange>{MacSyncChange::upsert(*key, std::move(*payload))};
    }

    bool samePayload(const QByteArray& a, const QByteArray& b) override
    {
        if (a == b)
            return true;
        bool same = false;
        // Copies (shared, not duplicated): the caller's bytes may change
        // while the interface thread serves its events.
        const auto compare = [&same, &mapping = m_mapping, a = a, b = b] {
            const auto x = WireJSON::tryRead(a);
            const auto y = WireJSON::tryRead(b);
            same = x && y && qvl::sameCanonicalPayload(mapping, *x, *y);
        };
        if (a.size() + b.size() < readInPlaceBytes) {
            compare();
        } else {
            // Kept alive across the wait: the events served meanwhile may
            // let go of this adapter.
            const auto self = m_self.lock();
            runOnWorkerAndWait(compare);
        }
        return same;
    }

    std::optional<QString> title(const QByteArray& payloadBytes) override
    {
        // Read here first when small: no context is made for a payload that
        // has no title.
        std::optional<WireJSON> payload;
        const bool inPlace = payloadBytes.size() < readInPlaceBytes;
        if (inPlace) {
            payload = WireJSON::tryRead(payloadBytes);
            if (!payload || !payload->ifObject())
                return std::nullopt;
        }
        std::unique_ptr<SyncContext> context = makeContext({});
        if (!context)
            context = std::make_unique<SyncContext>(TeamDatabase(), m_shadows->ids(), std::set<QString>(), std::nullopt);
        if (inPlace)
            return m_mapping.title(*payload, *context);
        const auto self = m_self.lock();
        std::optional<QString> title;
        // The payload read, and the context, are freed there too.
        runOnWorkerAndWait([&title, &context, &mapping = m_mapping, bytes = payloadBytes] {
            if (const auto read = WireJSON::tryRead(bytes); read && read->ifObject())
                title = mapping.title(*read, *context);
            context.reset();
        });
        return title;
    }

    bool isPristine(const QByteArray& payloadBytes) override
    {
        const auto payload = WireJSON::tryRead(payloadBytes);
        return payload && m_mapping.isPristine(*payload);
    }

    QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray& stored) override
    {
        if (payload.size() + stored.size() < readInPlaceBytes)
            return carryUnknownKeys(payload, stored, m_mapping.keySchema());
        QByteArray carried;
        runOnWorkerAndWait([&carried, schema = m_mapping.keySchema(), payload = payload, stored = stored] {
            carried = carryUnknownKeys(payload, stored, schema);
        });
        return carried;
    }

    // ---- MacSyncAdapterExtras ----------------------------------------------------

    void acceptIDMap() override
    {
        m_shadows->markVerified(m_dataset);
        m_diffCache.clear();
        m_diffBasis = MacDiffBasis();
    }

    // Every local item is encoded and every held stored copy read: on a
    // worker, over copies of the database and the identifier map and a
    // snapshot of the shadows taken here.
    std::set<QString> keysWithLocalTwins(const std::set<QString>& held, const SyncLedgerEntries& ledger) override
    {
        std::set<QString> known = m_shadows->shadowKeys(m_dataset);
        for (const auto& entry : ledger)
            known.insert(entry.first);
        if (!openDatabaseIsBound())
            return {};
        std::unique_ptr<SyncContext> context = makeContext(known);
        if (!context)
            return {};
        auto shadows = m_shadows->snapshot(m_dataset);
        const auto self = m_self.lock();
        std::set<QString> twins;
        // `held` and `ledger` are the caller's, who waits.
        runOnWorkerAndWait([&twins, &context, &shadows, &held, &ledger, &mapping = m_mapping] {
            twins = localTwins(mapping, held, ledger, *shadows, *context);
            context.reset();
            shadows.reset();
        });
        return twins;
    }

    static std::set<QString> localTwins(const M& mapping, const std::set<QString>& held,
                                        const SyncLedgerEntries& ledger, const SyncShadowStore::ShadowMap& shadows,
                                        SyncContext& context)
    {
        std::map<QByteArray, qint64> counts;
        for (const QString& key : mapping.localKeys(context)) {
            if (held.contains(key))
                continue;
            const auto item = mapping.item(key, context);
            if (!item)
                continue;
            const auto base = shadowPayload(shadows, key);
            const WireJSON payload = mapping.encode(*item, key, base ? &*base : nullptr, false, context);
            if (const auto fingerprint = contentFingerprint(mapping, payload))
                ++counts[*fingerprint];
        }
        std::set<QString> twins;
        if (counts.empty())
            return twins;
        for (const QString& key : held) { // ascending: the smaller key is matched first
            const auto payload = decodedLedgerPayload(key, ledger);
            if (!payload)
                continue;
            const auto rebuilt = roundTrip(mapping, *payload, key, std::optional<Item>(), context);
            if (!rebuilt)
                continue;
            const auto fingerprint = contentFingerprint(mapping, *rebuilt);
            if (!fingerprint)
                continue;
            const auto count = counts.find(*fingerprint);
            if (count != counts.end() && count->second >= 1) {
                --count->second;
                twins.insert(key);
            }
        }
        return twins;
    }

    // Keeps the adapter alive across the waits of its operations when it is
    // owned by a shared pointer (set by makeShared).
    template <typename... Args>
    static std::shared_ptr<MacMappedSyncAdapter> makeShared(Args&&... args)
    {
        auto adapter = std::make_shared<MacMappedSyncAdapter>(std::forward<Args>(args)...);
        adapter->m_self = adapter;
        return adapter;
    }

private:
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

    PayloadContextStamp currentPayloadContextStamp() const
    {
        const DatabaseStore* store = m_store.data();
        if (!store)
            return {};
        return {store->revision(), store->db().databaseID, m_shadows->revision()};
    }

    // Taken out of the adapter while a worker reads it (a context is read by
    // one thread at a time); a second request meanwhile makes its own.
    std::shared_ptr<SyncContext> lendPayloadContext()
    {
        const DatabaseStore* store = m_store.data();
        if (!store)
            return nullptr;
        // Loaded first, so the revision read below already counts the load.
        m_shadows->loadIfNeeded(m_dataset);
        if (const auto companion = m_mapping.companionDataset())
            m_shadows->loadIfNeeded(*companion);
        const PayloadContextStamp stamp = currentPayloadContextStamp();
        if (m_payloadContext && m_payloadContextStamp == stamp)
            return std::exchange(m_payloadContext, nullptr);
        freeOnWorker(std::exchange(m_payloadContext, nullptr));
        m_payloadContextStamp = stamp;
        return makeContext(m_shadows->shadowKeys(m_dataset));
    }

    // The payload a send carries: the item encoded over its last synced
    // version, with what only that version holds carried in. Reads only its
    // arguments.
    static std::optional<QByteArray> encodedPayload(const M& mapping, const QString& key,
                                                    const std::optional<QByteArray>& shadowBytes,
                                                    SyncContext& context)
    {
        const auto item = mapping.item(key, context);
        if (!item)
            return std::nullopt;
        const auto shadow = shadowBytes ? WireJSON::tryRead(*shadowBytes) : std::nullopt;
        const WireJSON payload = mapping.encode(*item, key, shadow ? &*shadow : nullptr, false, context);
        WireJSON result = payload;
        if (shadow) {
            const auto view = roundTrip(mapping, *shadow, key, item, context);
            result = WireJSON::threeWayMerge(*shadow, view ? &*view : nullptr, payload, mapping.preservedArrayKeys());
        }
        if (holdsNonFiniteNumber(result))
            return std::nullopt;
        return result.write();
    }

    // What a worker read from is given back to the system there: the tables
    // of a large dataset take a while to free.
    template <typename T>
    static void freeOnWorker(std::shared_ptr<T> spent)
    {
        if (spent)
            async_detail::startInPool([spent = std::move(spent)]() mutable { spent.reset(); });
    }

    // Payloads smaller than this (both together, for a comparison) are read
    // where they are asked for: reading them takes less than handing them to
    // a worker and back.
    static constexpr qsizetype readInPlaceBytes = 64 * 1024;

    // Copies are taken here, on the main thread, and the worker reads only
    // them: the database and the shadows are shared snapshots, so taking
    // them copies no records; the rest is built on the worker. What the
    // worker made it also frees there.
    struct ComparisonExtras {
        MacEncodeMemo<M> memo;
        // The shadows with the outcome's updates stored, when there are many;
        // the updates it took leave the outcome, their keys listed here.
        std::shared_ptr<SyncShadowStore::ShadowMap> shadowsAfter;
        std::vector<QString> storedInAfter;
        quint64 shadowsRevision = 0;
        MacDiffBasis basis;
    };

    // `keptOutcome`: the outcome is stored (a local diff), so the worker also
    // uses the memo and makes the shadows after it.
    auto runComparison(SharedLedgerEntries ledger, MacDiffCache cache, MacEncodeMemo<M> memo, bool keptOutcome,
                       MacDiffBasis basis = MacDiffBasis(), bool basisHolds = false, bool sameDatabase = false)
    {
        auto shadows = m_shadows->snapshot(m_dataset);
        auto peers = companionShadows();
        // Read last: taking the snapshots may load shadow files.
        const quint64 revision = m_shadows->revision();
        return runInBackground([mapping = m_mapping, db = m_store->db(), ids = m_shadows->ids(),
                                ledger = std::move(ledger), shadows = std::move(shadows), revision,
                                cache = std::move(cache), memo = std::move(memo), keptOutcome,
                                peers = std::move(peers), basis = std::move(basis), basisHolds, sameDatabase]() mutable {
            std::pair<MacDiffOutcome, ComparisonExtras> result;
            {
                if (!basisHolds)
                    basis = MacDiffBasis();
                if (keptOutcome)
                    basis.redo = keysChangedSince(mapping, basis, db, sameDatabase, ids, ledger);
                if (basis.redo && basis.redo->empty()) {
                    // Nothing changed since the basis: its answer stands,
                    // and no record is read.
                    result.first.diff = basis.diff;
                    result.first.cache = std::move(cache);
                    basis.redo.reset();
                    basis.db = std::move(db);
                    basis.ledger = std::move(ledger);
                    shadows.reset();
                    result.second.shadowsRevision = revision;
                    result.second.memo = std::move(memo);
                    result.second.basis = std::move(basis);
                    return result;
                }
                // No known keys: they serve the pairing of fresh records,
                // which a diff never does, and listing them costs a set of
                // every key.
                SyncContext context(std::move(db), std::move(ids), {}, std::move(peers));
                result.first = computeMacDiffWith(mapping, context, *ledger, *shadows, std::move(cache),
                                                  keptOutcome ? &memo : nullptr, keptOutcome ? &basis : nullptr);
                if (keptOutcome) {
                    basis.redo.reset();
                    basis.db = context.db;
                    basis.ledger = ledger;
                }
                // The last hold of the entries may be this one: they are
                // freed here rather than on the main thread.
                ledger = SharedLedgerEntries();
            }
            result.second.basis = std::move(basis);
            if (keptOutcome && result.first.shadowUpdates.size() > 64)
                result.second.shadowsAfter = SyncShadowStore::withPreparedShadows(
                    *shadows, result.first.shadowUpdates, result.second.storedInAfter);
            result.second.shadowsRevision = revision;
            shadows.reset();
            result.second.memo = std::move(memo);
            return result;
        });
    }

    static WireJSON localPayloadFor(const M& mapping, const SyncShadowStore::ShadowMap& shadows, const QString& key,
                                    const Item& item, const SyncLedgerEntries& entries, SyncContext& context)
    {
        std::optional<WireJSON> base = decodedLedgerPayload(key, entries);
        if (!base)
            base = shadowPayload(shadows, key);
        return mapping.encode(item, key, base ? &*base : nullptr, false, context);
    }

    static bool hasLocalEdit(const M& mapping, const QString& key, const Item& item, const WireJSON& localPayload,
                             const SyncLedgerEntries& entries, SyncContext& context)
    {
        if (mapping.isPristine(localPayload))
            return false;
        if (!entries.contains(key))
            return true;
        const auto stored = decodedLedgerPayload(key, entries);
        if (!stored)
            return true;
        const auto view = roundTrip(mapping, *stored, key, std::optional<Item>(item), context);
        if (!view)
            return true;
        // What the item shows of others (its meet's event, say) follows
        // them; only a change of its own is an edit made here.
        return !sameButForBorrowedMembers(mapping, localPayload, *view);
    }

    // The local version for a conflict copy, keeping the members of the last
    // synced payload that this version does not write.
    static WireJSON mergedLocalVersion(const M& mapping, const SyncShadowStore::ShadowMap& shadows,
                                       const QString& key, const Item& item, const WireJSON& localPayload,
                                       const SyncLedgerEntries& entries, SyncContext& context)
    {
        std::optional<WireJSON> stored = decodedLedgerPayload(key, entries);
        if (!stored)
            stored = shadowPayload(shadows, key);
        if (!stored)
            return localPayload;
        const auto view = roundTrip(mapping, *stored, key, std::optional<Item>(item), context);
        return WireJSON::threeWayMerge(*stored, view ? &*view : nullptr, localPayload, mapping.preservedArrayKeys());
    }

    static std::optional<QByteArray> mergedLocalPayload(const M& mapping, const SyncShadowStore::ShadowMap& shadows,
                                                        const QString& key, const Item& item,
                                                        const WireJSON& localPayload,
                                                        const SyncLedgerEntries& entries, SyncContext& context)
    {
        const WireJSON merged = mergedLocalVersion(mapping, shadows, key, item, localPayload, entries, context);
        if (holdsNonFiniteNumber(merged))
            return std::nullopt;
        return merged.write();
    }

    static bool keyDateOnOrAfter(const QString& key, bool skip, const std::map<QString, QDateTime>& dates,
                                 const QDateTime& date)
    {
        if (skip)
            return false;
        const auto it = dates.find(key);
        return it != dates.end() && it->second >= date;
    }

    SyncDataset m_dataset;
    M m_mapping;
    QPointer<DatabaseStore> m_store;
    std::shared_ptr<SyncShadowStore> m_shadows;
    QUuid m_boundDatabaseID;
    SyncEngineSink* m_sink = nullptr;
    MacDiffCache m_diffCache;
    MacEncodeMemo<M> m_encodeMemo;
    MacDiffBasis m_diffBasis;
    quint64 m_basisShadowsRevision = 0;
    quint64 m_basisStoreRevision = 0;
    std::shared_ptr<SyncContext> m_payloadContext;
    PayloadContextStamp m_payloadContextStamp;
    std::weak_ptr<MacMappedSyncAdapter> m_self;
};

} // namespace qvl
