#include "sync/adapter/mac_mapped_adapter_base.h"

#include "platform/async/background.h"
#include "platform/async/task.h"
#include "sync/adapter/adapter_support.h"

#include <utility>

namespace qvl {

MacMappedSyncAdapterBase::MacMappedSyncAdapterBase(SyncDataset dataset, std::optional<SyncDataset> companion,
                                                   StoreFace* store, std::shared_ptr<SyncShadowStore> shadows,
                                                   QUuid boundDatabaseID, SyncEngineSink* sink)
    : m_dataset(dataset), m_companion(companion), m_store(store), m_shadows(std::move(shadows)),
      m_boundDatabaseID(boundDatabaseID), m_sink(sink)
{
}

bool MacMappedSyncAdapterBase::openDatabaseIsBound() const
{
    const StoreFace* store = m_store.data();
    return store && store->db().databaseID && *store->db().databaseID == m_boundDatabaseID;
}

std::unique_ptr<SyncContext> MacMappedSyncAdapterBase::makeContext(const std::set<QString>& known) const
{
    const StoreFace* store = m_store.data();
    if (!store)
        return nullptr;
    return std::make_unique<SyncContext>(store->db(), m_shadows->ids(), known, companionShadows());
}

std::optional<PeerShadows> MacMappedSyncAdapterBase::companionShadows() const
{
    if (!m_companion)
        return std::nullopt;
    return PeerShadows(m_shadows->snapshot(*m_companion));
}

void MacMappedSyncAdapterBase::acceptIDMap()
{
    m_shadows->markVerified(m_dataset);
    m_diffCache.clear();
    m_diffBasis = MacDiffBasis();
}

void MacMappedSyncAdapterBase::keepSavedVersions(const std::vector<QString>& keys, const SyncLedger& ledger)
{
    // An item this computer sent keeps no shadow until a later diff finds
    // it unchanged, and the mapping that reads this dataset beside its own
    // (a meet reading its swims) takes an item without one for an edit made
    // here: the meet would then show such a swim as it is here over the
    // newer version a meet that came since shows of it, as if it had been
    // edited here. The version saved is the one both sides hold now. Only
    // missing shadows are filled: a shadow kept is moved on by the diff, and
    // every change of the shadows makes the next diffs start afresh.
    std::vector<QString> unshadowed;
    {
        // Let go before storing: a snapshot held has the store copy its map.
        const std::shared_ptr<const SyncShadowStore::ShadowMap> shadows = m_shadows->snapshot(m_dataset);
        for (const QString& key : keys) {
            if (!shadows->contains(key))
                unshadowed.push_back(key);
        }
    }
    for (const QString& key : unshadowed) {
        const auto entry = ledger.entries.find(key);
        if (entry == ledger.entries.end() || entry->second.compressedPayload.isEmpty())
            continue;
        // The entry's packed form, shared as the diff shares it.
        m_shadows->setPreparedShadow(
            SyncShadowStore::PreparedShadow{QByteArray(), entry->second.payloadHash, entry->second.compressedPayload},
            key, m_dataset);
    }
}

Task<void> MacMappedSyncAdapterBase::shadowsLoaded()
{
    const auto self = m_self.lock();
    const std::shared_ptr<SyncShadowStore> shadows = m_shadows;
    shadows->beginLoad(m_dataset);
    if (m_companion)
        shadows->beginLoad(*m_companion);
    if (shadows->loadPending(m_dataset) || (m_companion && shadows->loadPending(*m_companion))) {
        // A worker waits until the queue has run every task queued so far,
        // the loads among them (the store, and so its queue, kept alive
        // meanwhile): waiting there rather than on the queue itself, the
        // wait counts as the worker's work like any other step's.
        // Named first, as every job handed to a worker here is: made inside
        // the awaited expression, its capture (the store) was released twice
        // by the compiler (GCC 12) and the store freed while still held.
        auto waitForQueue = [shadows] { shadows->filesQueue().sync([] {}); };
        co_await runInBackground(std::move(waitForQueue));
    }
    shadows->takeLoaded(m_dataset);
    if (m_companion)
        shadows->takeLoaded(*m_companion);
}

bool MacMappedSyncAdapterBase::idMapUnverified() const
{
    return m_shadows->ids().unverified.contains(rawValue(m_dataset));
}

bool MacMappedSyncAdapterBase::startDiff()
{
    // The payload requests of the last sends are over; what they built (a
    // copy of the database and its tables) is not kept for the next.
    freeOnWorker(std::exchange(m_payloadContext, nullptr));
    if (!openDatabaseIsBound())
        return false;
    const auto& dropped = m_store->lastOpenDroppedItems();
    if (datasetHadDroppedItems(dropped, m_dataset)) {
        if (m_sink)
            m_sink->markSuspect(m_dataset);
        if (datasetDroppedNestedItems(dropped, m_dataset))
            return false;
    }
    return true;
}

MacMappedSyncAdapterBase::DiffStart MacMappedSyncAdapterBase::diffStart() const
{
    // The last diff's basis serves while nothing it rests on but the
    // database and the ledger has changed since; it goes to the worker
    // either way, to be freed there.
    DiffStart start;
    start.basisHolds = m_diffBasis.db && m_basisShadowsRevision == m_shadows->revision();
    start.storeRevision = m_store->revision();
    start.sameDatabase = start.storeRevision == m_basisStoreRevision;
    return start;
}

MacMappedSyncAdapterBase::ComparisonJob MacMappedSyncAdapterBase::comparisonJob(SharedLedgerEntries ledger,
                                                                               MacDiffCache cache, bool keptOutcome,
                                                                               MacDiffBasis basis, bool basisHolds,
                                                                               bool sameDatabase) const
{
    ComparisonJob job;
    job.shadows = m_shadows->snapshot(m_dataset);
    job.peers = companionShadows();
    // Read last: taking the snapshots may load shadow files.
    job.revision = m_shadows->revision();
    job.db = m_store->db();
    job.ids = m_shadows->ids();
    job.ledger = std::move(ledger);
    job.cache = std::move(cache);
    job.keptOutcome = keptOutcome;
    job.basis = std::move(basis);
    job.basisHolds = basisHolds;
    job.sameDatabase = sameDatabase;
    return job;
}

void MacMappedSyncAdapterBase::compareOnWorker(ComparisonJob job, ComparisonMapping& mapping, MacDiffOutcome& outcome,
                                               ComparisonKept& kept)
{
    MacDiffBasis& basis = job.basis;
    {
        if (!job.basisHolds)
            basis = MacDiffBasis();
        if (job.keptOutcome)
            basis.redo = mapping.keysChangedSince(basis, job.db, job.sameDatabase, job.ids, job.ledger);
        if (basis.redo && basis.redo->empty()) {
            // Nothing changed since the basis: its answer stands, and no
            // record is read.
            outcome.diff = basis.diff;
            outcome.cache = std::move(job.cache);
            basis.redo.reset();
            basis.db = std::move(job.db);
            basis.ledger = std::move(job.ledger);
            job.shadows.reset();
            kept.shadowsRevision = job.revision;
            kept.basis = std::move(basis);
            return;
        }
        // No known keys: they serve the pairing of fresh records, which a
        // diff never does, and listing them costs a set of every key.
        SyncContext context(std::move(job.db), std::move(job.ids), {}, std::move(job.peers));
        outcome = mapping.compare(context, *job.ledger, *job.shadows, std::move(job.cache),
                                  job.keptOutcome ? &basis : nullptr);
        if (job.keptOutcome) {
            basis.redo.reset();
            basis.db = context.db;
            basis.ledger = job.ledger;
        }
        // The last hold of the entries may be this one: they are freed here
        // rather than on the main thread.
        job.ledger = SharedLedgerEntries();
    }
    kept.basis = std::move(basis);
    if (outcome.shadowsMade) {
        kept.shadowsAfter = std::move(outcome.shadowsAfter);
        kept.storedInAfter = std::move(outcome.storedInAfter);
        kept.savedFormAfter = std::move(outcome.savedFormAfter);
    } else if (job.keptOutcome && outcome.shadowUpdates.size() > macShadowsMadeAfterAbove) {
        kept.shadowsAfter = SyncShadowStore::withPreparedShadows(*job.shadows, outcome.shadowUpdates, kept.storedInAfter);
        if (kept.shadowsAfter)
            kept.savedFormAfter = SyncShadowStore::savedFormOf(*kept.shadowsAfter);
    }
    kept.shadowsRevision = job.revision;
    job.shadows.reset();
}

LocalDiff MacMappedSyncAdapterBase::keepDiff(MacDiffOutcome& outcome, ComparisonKept& kept, quint64 storeRevision)
{
    m_diffCache = std::move(outcome.cache);
    // Many shadows (the first diff after joining) go in as the map the
    // worker made, unless the shadows changed in the meantime.
    // (What the worker moved into that map is stored from it one by one
    // otherwise.)
    auto after = kept.shadowsAfter;
    if (!m_shadows->replaceShadows(m_dataset, kept.shadowsRevision, std::move(kept.shadowsAfter),
                                   std::move(kept.savedFormAfter))) {
        for (const auto& [key, prepared] : outcome.shadowUpdates)
            m_shadows->setPreparedShadow(prepared, key, m_dataset);
        for (const QString& key : kept.storedInAfter) {
            const SyncShadowStore::Shadow& shadow = after->at(key);
            m_shadows->setPreparedShadow({shadow.bytes, shadow.hash, shadow.packed, shadow.size}, key, m_dataset);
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
    m_diffBasis = std::move(kept.basis);
    m_basisShadowsRevision = m_shadows->revision();
    m_basisStoreRevision = storeRevision;
    return std::move(outcome.diff);
}

std::optional<bool> MacMappedSyncAdapterBase::verifiedWithoutComparison(const SharedLedgerEntries& ledger)
{
    if (!idMapUnverified())
        return true;
    if (!openDatabaseIsBound())
        return false;
    if (ledger->empty()) {
        m_shadows->markVerified(m_dataset);
        return true;
    }
    return std::nullopt;
}

bool MacMappedSyncAdapterBase::verifiedBy(const MacDiffOutcome& outcome)
{
    if (!openDatabaseIsBound())
        return false;
    if (!idMapUnverified())
        return true;
    if (outcome.diff.changed.empty() && outcome.diff.deleted.empty() && outcome.diff.unencodable.empty()) {
        m_shadows->markVerified(m_dataset);
        return true;
    }
    if (m_sink)
        m_sink->reportUnreadableIDMap(m_dataset);
    return false;
}

MacMappedSyncAdapterBase::PayloadContextStamp MacMappedSyncAdapterBase::currentPayloadContextStamp() const
{
    const StoreFace* store = m_store.data();
    if (!store)
        return {};
    return {store->revision(), store->db().databaseID, m_shadows->revision()};
}

std::shared_ptr<SyncContext> MacMappedSyncAdapterBase::lendPayloadContext()
{
    const StoreFace* store = m_store.data();
    if (!store)
        return nullptr;
    // Loaded first, so the revision read below already counts the load.
    m_shadows->loadIfNeeded(m_dataset);
    if (m_companion)
        m_shadows->loadIfNeeded(*m_companion);
    const PayloadContextStamp stamp = currentPayloadContextStamp();
    if (m_payloadContext && m_payloadContextStamp == stamp)
        return std::exchange(m_payloadContext, nullptr);
    freeOnWorker(std::exchange(m_payloadContext, nullptr));
    m_payloadContextStamp = stamp;
    return makeContext(m_shadows->shadowKeys(m_dataset));
}

void MacMappedSyncAdapterBase::returnPayloadContext(const PayloadContextStamp& lentAt,
                                                    std::shared_ptr<SyncContext> context)
{
    if (lentAt == currentPayloadContextStamp() && !m_payloadContext)
        m_payloadContext = std::move(context);
    else
        freeOnWorker(std::move(context));
}

void MacMappedSyncAdapterBase::freeOnWorker(std::shared_ptr<SyncContext> spent)
{
    if (spent)
        async_detail::startInPool([spent = std::move(spent)]() mutable { spent.reset(); });
}

MacApplySettings MacMappedSyncAdapterBase::applySettings(const SyncApplyOptions& options)
{
    MacApplySettings settings;
    settings.firstMerge = options.firstMerge;
    settings.keep = options.keepReplacedEdits ? options.keepReplacedEdits() : true;
    settings.recentSince = options.recentSince;
    settings.holdForAwaited = options.holdForAwaited;
    return settings;
}

void MacMappedSyncAdapterBase::loadShadowsToWeigh()
{
    m_shadows->loadIfNeeded(m_dataset);
    if (m_companion)
        m_shadows->loadIfNeeded(*m_companion);
}

ApplyOutcome MacMappedSyncAdapterBase::commitPlan(MacApplyPlan& plan, const MacApplyInputs& inputs,
                                                  const SyncApplyOptions& options)
{
    if (plan.preparedIDs) {
        m_shadows->updateIDs(*plan.preparedIDs);
        m_shadows->save();
        m_diffCache.clear();
        m_diffBasis = MacDiffBasis();
    }
    // The engine may take the ledger rather than copy it (the outcome then
    // holds what it left); the batch's own stays as it came, for putting
    // back.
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

bool MacMappedSyncAdapterBase::writeBuilt(MacApplyPlan& plan)
{
    StoreFace* store = m_store.data();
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

void MacMappedSyncAdapterBase::freeBatchOnWorker(std::optional<MacApplyPlan> plan,
                                                 std::shared_ptr<const MacApplyInputs> inputs)
{
    auto spent = std::make_shared<std::pair<std::optional<MacApplyPlan>, std::shared_ptr<const MacApplyInputs>>>(
        std::move(plan), std::move(inputs));
    async_detail::startInPool([spent = std::move(spent)]() mutable { spent.reset(); });
}

std::optional<MacMappedSyncAdapterBase::WriteStart> MacMappedSyncAdapterBase::startWrite()
{
    StoreFace* store = m_store.data();
    if (!store || !openDatabaseIsBound())
        return std::nullopt;
    WriteStart start;
    start.store = store;
    start.shadows = m_shadows->snapshot(m_dataset);
    start.peers = companionShadows();
    // Read last: taking the snapshots may load shadow files.
    start.storeRevision = store->revision();
    start.shadowsRevision = m_shadows->revision();
    return start;
}

std::optional<std::vector<QString>> MacMappedSyncAdapterBase::commitWrite(const WriteStart& start,
                                                                          std::shared_ptr<PreparedWrite> work,
                                                                          bool& retry)
{
    retry = false;
    StoreFace* store = start.store;
    if (!openDatabaseIsBound() || m_store.data() != store)
        return std::nullopt;
    if (store->revision() != start.storeRevision || m_shadows->revision() != start.shadowsRevision) {
        async_detail::startInPool([work = std::move(work)]() mutable { work.reset(); });
        retry = true;
        return std::nullopt;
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
        if (!written && store->revision() != start.storeRevision)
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

std::set<QString> MacMappedSyncAdapterBase::knownKeysWith(const SyncLedgerEntries& entries) const
{
    std::set<QString> known = m_shadows->shadowKeys(m_dataset);
    for (const auto& entry : entries)
        known.insert(entry.first);
    return known;
}

void MacMappedSyncAdapterBase::keepLedgerShadows(const std::vector<QString>& written, const SyncLedger& ledger)
{
    for (const QString& key : written) {
        const auto entry = ledger.entries.find(key);
        if (entry == ledger.entries.end())
            continue;
        if (const auto bytes = ledgerPayloadBytes(entry->second))
            m_shadows->setShadow(*bytes, key, m_dataset);
    }
    m_shadows->save();
}

void MacMappedSyncAdapterBase::handOff(const std::function<void()>& job)
{
    const auto self = m_self.lock();
    runOnWorkerAndWait(job);
}

std::unique_ptr<SyncContext> MacMappedSyncAdapterBase::titleContext() const
{
    std::unique_ptr<SyncContext> context = makeContext({});
    if (!context)
        context = std::make_unique<SyncContext>(TeamDatabase(), m_shadows->ids(), std::set<QString>(), std::nullopt);
    return context;
}

std::set<QString>
MacMappedSyncAdapterBase::pairTwins(std::map<QByteArray, qint64> counts, const std::set<QString>& held,
                                    const std::function<std::optional<QByteArray>(const QString&)>& fingerprintOf)
{
    std::set<QString> twins;
    if (counts.empty())
        return twins;
    for (const QString& key : held) { // ascending: the smaller key is matched first
        const auto fingerprint = fingerprintOf(key);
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

} // namespace qvl
