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
//
// What does not ask the mapping is MacMappedSyncAdapterBase, compiled once;
// the weighing of a batch is in mac_apply_plan.h and the comparison of a
// diff in mac_local_diff.h. This template holds the steps that call the
// mapping and the worker jobs that carry it.

#include "platform/async/background.h"
#include "platform/async/task.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/mac_apply_plan.h"
#include "sync/adapter/mac_local_diff.h"
#include "sync/adapter/mac_mapped_adapter_base.h"
#include "sync/adapter/mac_sync_mapping.h"
#include "sync/adapter/sync_context.h"
#include "sync/state/state_file_reading.h"
#include "sync/wire/wire_key_schema.h"

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace qvl {

namespace mac_mapped_sync_adapter {

// `co_await currentScheduler()`: the scheduler the task runs on, so that
// what it starts runs on the same.
struct CurrentSchedulerAwaiter {
    TaskScheduler* scheduler = nullptr;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept
    {
        const auto& state = async_detail::stateOf(h);
        scheduler = state ? state->scheduler : nullptr;
        return false;
    }
    TaskScheduler* await_resume() const noexcept { return scheduler; }
};
inline CurrentSchedulerAwaiter currentScheduler() { return {}; }

} // namespace mac_mapped_sync_adapter

template <MacSyncMapping M>
class MacMappedSyncAdapter : public MacMappedSyncAdapterBase {
public:
    using Item = typename M::Item;

    MacMappedSyncAdapter(SyncDataset dataset, M mapping, StoreFace* store,
                         std::shared_ptr<SyncShadowStore> shadows, QUuid boundDatabaseID, SyncEngineSink* sink)
        : MacMappedSyncAdapterBase(dataset, mapping.companionDataset(), store, std::move(shadows), boundDatabaseID,
                                   sink),
          m_mapping(std::move(mapping))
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

    bool sameCanonicalPayload(const WireJSON& a, const WireJSON& b) const
    {
        return qvl::sameCanonicalPayload(m_mapping, a, b);
    }

    // ---- CloudSyncAdapter ---------------------------------------------------

    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries ledger) override
    {
        const auto self = m_self.lock();
        TaskScheduler* const scheduler = co_await mac_mapped_sync_adapter::currentScheduler();
        if (!startDiff())
            co_return std::nullopt;
        co_await shadowsLoaded();
        if (idMapUnverified()) {
            const bool verified = co_await verifyIDMap(ledger);
            if (!verified)
                co_return std::nullopt;
        }
        if (!openDatabaseIsBound())
            co_return std::nullopt;

        takeSourceRecord();
        // The cache and the memo go to the worker and come back brought up to
        // date, rather than being copied there and built anew.
        const DiffStart start = diffStart();
        m_memoAway = true;
        auto compared = co_await runComparison(std::move(ledger), std::exchange(m_diffCache, MacDiffCache()),
                                               std::exchange(m_encodeMemo, MacEncodeMemo<M>()), true,
                                               std::exchange(m_diffBasis, MacDiffBasis()), start.basisHolds,
                                               start.sameDatabase);
        m_memoAway = false;
        if (!openDatabaseIsBound())
            co_return std::nullopt;
        m_encodeMemo = std::move(compared.second.memo);
        takeArrivedSourceRecord();
        if (compared.second.recordWork)
            startSourceRecord(std::move(compared.second.recordWork), scheduler);
        co_return keepDiff(compared.first, compared.second.kept, start.storeRevision);
    }

    // False holds the dataset back: its identifier map does not agree with
    // what the cloud holds.
    Task<bool> verifyIDMap(SharedLedgerEntries ledger)
    {
        const auto self = m_self.lock();
        if (const std::optional<bool> answer = verifiedWithoutComparison(ledger))
            co_return *answer;
        const auto compared = co_await runComparison(std::move(ledger), MacDiffCache(), MacEncodeMemo<M>(), false);
        co_return verifiedBy(compared.first);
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
        co_await shadowsLoaded();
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
        returnPayloadContext(stamp, std::move(encoded.second));
        co_return std::move(encoded.first);
    }

    Task<ApplyOutcome> apply(std::vector<IncomingRecord> records, std::vector<QString> deletions, SyncLedger ledger,
                             SyncApplyOptions options) override
    {
        const auto self = m_self.lock();
        keepLastRecordOfEachKey(records);
        co_await shadowsLoaded();

        // (Checked here first: the check itself would take a copy of the
        // whole ledger.)
        bool verified = true;
        if (idMapUnverified())
            verified = co_await verifyIDMap(ledger.entries);
        MacApplySettings settings = applySettings(options);
        auto inputs = std::make_shared<const MacApplyInputs>(
            MacApplyInputs{std::move(records), std::move(deletions), std::move(ledger)});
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
            loadShadowsToWeigh();
            const quint64 storeRevision = m_store->revision();
            const quint64 shadowsRevision = m_shadows->revision();
            settings.localEditTime = options.localEditTime ? options.localEditTime() : syncEpoch();
            auto run = [mapping = m_mapping, db = m_store->db(), ids = m_shadows->ids(),
                        shadows = m_shadows->snapshot(m_dataset), peers = companionShadows(), inputs,
                        settings]() mutable {
                MacApplyPlan plan =
                    planMacApply(mapping, std::move(db), std::move(ids), *shadows, std::move(peers), *inputs, settings);
                // Let go here: a snapshot still held when the main thread
                // stores the new shadows would have it copy them all.
                shadows.reset();
                return plan;
            };
            std::optional<MacApplyPlan> plan = co_await runInBackground(std::move(run));
            if (!openDatabaseIsBound())
                co_return allUnapplied(*inputs);
            if (m_store->revision() == storeRevision && m_shadows->revision() == shadowsRevision) {
                ApplyOutcome outcome = commitPlan(*plan, *inputs, options);
                freeBatchOnWorker(std::move(plan), std::move(inputs));
                co_return outcome;
            }
        }
    }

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
    using PrepareWrite = std::function<std::optional<std::vector<MacSyncChange>>(const M&, SyncContext&,
                                                                                  const SyncShadowStore::ShadowMap&)>;
    std::optional<std::vector<QString>> writePrepared(const std::set<QString>& known, const PrepareWrite& prepare)
    {
        constexpr int tries = 4;
        for (int attempt = 0; attempt < tries; ++attempt) {
            std::optional<WriteStart> start = startWrite();
            if (!start)
                return std::nullopt;
            auto work = std::make_shared<PreparedWrite>();
            {
                auto inputs = std::make_shared<std::tuple<M, TeamDatabase, SyncIDMap>>(m_mapping, start->store->db(),
                                                                                       m_shadows->ids());
                runOnWorkerAndWait([&work, &inputs, &shadows = start->shadows, &peers = start->peers, &known,
                                    &prepare] {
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
            bool retry = false;
            auto written = commitWrite(*start, std::move(work), retry);
            if (!retry)
                return written;
        }
        return std::nullopt;
    }

    qint64 reapplyLedger(const std::set<QString>& keys, const SyncLedger& ledger, bool overwrite) override
    {
        const std::set<QString> known = knownKeysWith(ledger.entries);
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
        keepLedgerShadows(*written, ledger);
        return qint64(written->size());
    }

    qint64 placeKeptApart(const SyncLedger& ledger) override
    {
        // Most databases keep nothing apart: nothing is read for them.
        if (!openDatabaseIsBound() || m_shadows->ids().containerMeets.empty())
            return 0;
        const std::set<QString> known = knownKeysWith(ledger.entries);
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
        if (a.size() + b.size() < readInPlaceBytes)
            compare();
        else
            handOff(compare);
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
        std::unique_ptr<SyncContext> context = titleContext();
        if (inPlace)
            return m_mapping.title(*payload, *context);
        std::optional<QString> title;
        // The payload read, and the context, are freed there too.
        handOff([&title, &context, &mapping = m_mapping, bytes = payloadBytes] {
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
        // What only a newer peer knows is carried; what this program's
        // computers write for each other is this version's own to leave out.
        WireKeySchema schema = withComputersMembers(m_mapping.keySchema(), m_dataset);
        if (payload.size() + stored.size() < readInPlaceBytes)
            return carryUnknownKeys(payload, stored, schema);
        QByteArray carried;
        handOff([&carried, schema = std::move(schema), payload = payload, stored = stored] {
            carried = carryUnknownKeys(payload, stored, schema);
        });
        return carried;
    }

    // ---- MacSyncAdapterExtras ----------------------------------------------------

    // Every local item is encoded and every held stored copy read: on a
    // worker, over copies of the database and the identifier map and a
    // snapshot of the shadows taken here.
    std::set<QString> keysWithLocalTwins(const std::set<QString>& held, const SyncLedgerEntries& ledger) override
    {
        const std::set<QString> known = knownKeysWith(ledger);
        if (!openDatabaseIsBound())
            return {};
        std::unique_ptr<SyncContext> context = makeContext(known);
        if (!context)
            return {};
        auto shadows = m_shadows->snapshot(m_dataset);
        std::set<QString> twins;
        // `held` and `ledger` are the caller's, who waits.
        handOff([&twins, &context, &shadows, &held, &ledger, &mapping = m_mapping] {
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
        return pairTwins(std::move(counts), held, [&](const QString& key) -> std::optional<QByteArray> {
            const auto payload = decodedLedgerPayload(key, ledger);
            if (!payload)
                return std::nullopt;
            const auto rebuilt = roundTrip(mapping, *payload, key, std::optional<Item>(), context);
            if (!rebuilt)
                return std::nullopt;
            return contentFingerprint(mapping, *rebuilt);
        });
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

    // A record of what payloads were made from is being made after a diff
    // (see startSourceRecord): until it is kept, it is not in the state
    // folder.
    bool sourceRecordBeingMade() const { return m_recordsBeingMade > 0; }

private:
    // The record of what this computer's payloads were made from, read from
    // the state folder by the first diff's worker (of a mapping that
    // digests them): one of another encoding is not taken, and a record of
    // this encoding is made after the first diff that finds it lacking.
    void takeSourceRecord()
    {
        ++m_encodeMemo.diffs;
        takeArrivedSourceRecord();
        if constexpr (MacMappingWithSourceDigests<M>) {
            if (m_encodeMemo.recordTaken)
                return;
            m_encodeMemo.recordTaken = true;
            // Read on the worker: tens of thousands of entries. (Whatever
            // record of this encoding it finds holds, even one a queued
            // write is replacing: each entry is a fact of the encoding.)
            if (!m_shadows->folder().isEmpty())
                m_encodeMemo.recordPath = m_shadows->folder() + QLatin1Char('/')
                    + SyncSourceRecord::fileName(rawValue(m_dataset));
        }
    }
    static void readSourceRecord(MacEncodeMemo<M>& memo)
    {
        if constexpr (MacMappingWithSourceDigests<M>) {
            if (memo.recordPath.isEmpty())
                return;
            const QString path = std::exchange(memo.recordPath, QString());
            try {
                const std::optional<QByteArray> bytes = readSyncStateFile(path);
                std::optional<SyncSourceRecord> read = bytes ? SyncSourceRecord::decode(*bytes) : std::nullopt;
                if (read && read->version == M::sourceDigestVersion())
                    memo.record = std::make_shared<const SyncSourceRecord>(std::move(*read));
            } catch (const std::exception&) {
                // Unreadable: no record, so every payload is written.
            }
        }
    }

    // The record a diff asked for, made on a worker over what that diff
    // read, then kept (from the interface thread) in the memo and, where it
    // changed, saved by the shadow store on the files queue. A record made
    // after an older diff than the one kept is dropped; one whose adapter
    // is gone by then is never saved (the program quit: the record read at
    // the next start is the last one saved, every entry of which still
    // holds).
    void startSourceRecord(std::shared_ptr<MacSourceRecordWork<M>> work, TaskScheduler* scheduler)
    {
        ++m_recordsBeingMade;
        spawnNow(m_recordOwner.get(), makeSourceRecord(m_self, std::move(work)),
                 scheduler ? *scheduler : TaskScheduler::mainThread());
    }
    static Task<void> makeSourceRecord(std::weak_ptr<MacMappedSyncAdapterBase> owner,
                                       std::shared_ptr<MacSourceRecordWork<M>> work)
    {
        const quint32 diff = work->diff;
        auto make = [work] { return work->make(); };
        work.reset();
        typename MacSourceRecordWork<M>::Made made = co_await runInBackground(std::move(make));
        const auto self = owner.lock();
        if (!self)
            co_return;
        static_cast<MacMappedSyncAdapter&>(*self).keepSourceRecord(diff, std::move(made));
    }
    void keepSourceRecord(quint32 diff, typename MacSourceRecordWork<M>::Made made)
    {
        --m_recordsBeingMade;
        if (diff <= m_recordKeptFor)
            return;
        m_recordKeptFor = diff;
        m_arrivedRecord = made.record;
        takeArrivedSourceRecord();
        if (made.changed) {
            m_shadows->setSourceRecord(m_dataset, made.record->entries.empty() ? nullptr : made.record);
            m_shadows->save();
        }
    }
    // The last record made, into the memo when it is here and the record
    // covers later views than the one it holds.
    void takeArrivedSourceRecord()
    {
        if (m_memoAway || !m_arrivedRecord || m_recordKeptFor <= m_encodeMemo.recordCovers)
            return;
        m_encodeMemo.record = std::move(m_arrivedRecord);
        m_encodeMemo.recordCovers = m_recordKeptFor;
        m_arrivedRecord.reset();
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

    struct ComparisonExtras {
        MacEncodeMemo<M> memo;
        ComparisonKept kept;
        // A record of what payloads were made from, to make after the diff.
        std::shared_ptr<MacSourceRecordWork<M>> recordWork;
    };

    // The mapping and its memo (null: none), as a comparison reads them.
    class ComparisonMappingOf final : public ComparisonMapping {
    public:
        ComparisonMappingOf(const M& mapping, MacEncodeMemo<M>* memo) : m_mapping(mapping), m_memo(memo) {}

        std::optional<std::set<QString>> keysChangedSince(const MacDiffBasis& basis, const TeamDatabase& db,
                                                          bool sameDatabase, const SyncIDMap& ids,
                                                          const SharedLedgerEntries& ledger) const override
        {
            return qvl::keysChangedSince(m_mapping, basis, db, sameDatabase, ids, ledger);
        }
        MacDiffOutcome compare(SyncContext& context, const SyncLedgerEntries& ledger,
                               const SyncShadowStore::ShadowMap& shadows, MacDiffCache cache,
                               MacDiffBasis* basis) override
        {
            if (m_memo)
                readSourceRecord(*m_memo);
            MacDiffOutcome outcome = computeMacDiffWith(m_mapping, context, ledger, shadows, std::move(cache), m_memo, basis);
            // The record is made of the database and the map this diff read.
            if (m_memo && m_memo->recordWanted) {
                recordWork = std::make_shared<MacSourceRecordWork<M>>(MacSourceRecordWork<M>{
                    m_mapping, context.db, context.ids, std::move(*m_memo->recordWanted), m_memo->record,
                    m_memo->diffs});
                m_memo->recordWanted.reset();
            }
            return outcome;
        }

        std::shared_ptr<MacSourceRecordWork<M>> recordWork;

    private:
        const M& m_mapping;
        MacEncodeMemo<M>* m_memo;
    };

    // `keptOutcome`: the outcome is stored (a local diff), so the worker also
    // uses the memo and makes the shadows after it. The memo goes to the
    // worker and comes back with the outcome.
    auto runComparison(SharedLedgerEntries ledger, MacDiffCache cache, MacEncodeMemo<M> memo, bool keptOutcome,
                       MacDiffBasis basis = MacDiffBasis(), bool basisHolds = false, bool sameDatabase = false)
    {
        // Held by pointer: the hand-off's callable must be copyable, and a
        // copy of all this is never wanted.
        struct Work {
            M mapping;
            MacEncodeMemo<M> memo;
            ComparisonJob job;
        };
        auto work = std::make_shared<Work>(Work{m_mapping, std::move(memo),
                                                comparisonJob(std::move(ledger), std::move(cache), keptOutcome,
                                                              std::move(basis), basisHolds, sameDatabase)});
        return runInBackground([work = std::move(work)] {
            std::pair<MacDiffOutcome, ComparisonExtras> result;
            ComparisonMappingOf steps(work->mapping, work->job.keptOutcome ? &work->memo : nullptr);
            compareOnWorker(std::move(work->job), steps, result.first, result.second.kept);
            result.second.memo = std::move(work->memo);
            result.second.recordWork = std::move(steps.recordWork);
            return result;
        });
    }

    M m_mapping;
    MacEncodeMemo<M> m_encodeMemo;
    // The memo is on a diff's worker.
    bool m_memoAway = false;
    // Records being made, the diff of the last one kept, and that record
    // until the memo takes it.
    int m_recordsBeingMade = 0;
    quint32 m_recordKeptFor = 0;
    std::shared_ptr<const SyncSourceRecord> m_arrivedRecord;
    // Owns the tasks that make records: a task whose adapter is gone saves
    // nothing.
    std::unique_ptr<QObject> m_recordOwner = std::make_unique<QObject>();
};

} // namespace qvl
