/*
 * Runs the engine's real outgoing side against adapters whose answers a test scripts, and records
 * what would arrive from the cloud without acting on it. When the engine asks for its adapters,
 * the fixture makes one per dataset, hands over ownership and keeps plain pointers for the test to
 * script. The engine subclass puts itself in place of the zone delegate and of the arrival steps,
 * and opens internal state for setting up. A test chooses the kind of adapter first, then makes or
 * joins the engine, scripts the adapters, runs a diff and reads the pending changes or the
 * recorded calls.
 */
#pragma once

// The sync engine with its own local-change side, diff and levers, over
// scripted dataset adapters; what arrives from the cloud and the delegate
// calls are recorded only.

#include "sync/engine/engine_test_support.h"

#include "platform/lzfse.h"
#include "sync/adapter/adapter_support.h"

#include <map>

namespace qvl::test {

// An adapter whose diff, pristine payloads and write-backs the test sets.
class DiffAdapter : public CloudSyncAdapter {
public:
    explicit DiffAdapter(SyncDataset dataset) : m_dataset(dataset) {}
    SyncDataset dataset() const override { return m_dataset; }

    // The diff answered (an empty one unless set); none gives no diff.
    std::optional<LocalDiff> diff = LocalDiff{};
    // Runs inside the diff, before it answers.
    std::function<void()> whileDiffing;
    // The error is thrown after the diff has given up its turn, so it comes out of a resumed task,
    // and the call has already been recorded by then.
    bool throwInDiff = false;
    std::vector<SyncLedgerEntries> diffsAsked;
    // The entries each diff was handed, as handed.
    std::vector<SharedLedgerEntries> diffEntries;
    // Matched byte for byte; the setting that ignores case does not apply here.
    std::set<QByteArray> pristinePayloads;
    struct Reapply {
        std::set<QString> keys;
        SyncLedger ledger;
        bool overwrite = false;
    };
    std::vector<Reapply> reapplies;
    // Payloads equal after normalising: the same text ignoring case.
    bool caseInsensitiveSame = false;

    // Records the call, runs the hook, gives up its turn and only then answers. The answer is read
    // after the pause, so a hook may still change it, and it is copied out, so later diffs get the
    // same one until the test sets another.
    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries entries) override
    {
        diffsAsked.push_back(*entries);
        diffEntries.push_back(entries);
        if (whileDiffing)
            whileDiffing();
        // The pause lets other work run while a diff is under way, which is what tests of
        // overlapping changes need.
        co_await yieldTurn();
        if (throwInDiff)
            throw Error(QStringLiteral("diff"), QStringLiteral("failed"));
        co_return diff;
    }
    Task<std::optional<QByteArray>> currentPayload(QString) override { co_return std::nullopt; }
    // Ignores the records and deletions and hands the ledger back as it came, so applying changes
    // nothing through this adapter.
    Task<ApplyOutcome> apply(std::vector<IncomingRecord>, std::vector<QString>, SyncLedger ledger,
                             SyncApplyOptions) override
    {
        ApplyOutcome outcome;
        outcome.ledger = std::move(ledger);
        co_return outcome;
    }
    // Keeps the arguments by value for later checks and claims that every key was written: for the
    // keys {a, b} it returns 2.
    qint64 reapplyLedger(const std::set<QString>& keys, const SyncLedger& ledger, bool overwrite) override
    {
        reapplies.push_back(Reapply{keys, ledger, overwrite});
        return qint64(keys.size());
    }
    bool restore(const QByteArray&) override { return false; }
    bool samePayload(const QByteArray& a, const QByteArray& b) override
    {
        // "Lions" and "lions" are the same only while caseInsensitiveSame is set; otherwise the
        // bytes must match.
        return a == b || (caseInsensitiveSame && a.toLower() == b.toLower());
    }
    // The payload's text doubles as its title. The payload "unreadable" has none, which lets a
    // test play an item that cannot be read.
    std::optional<QString> title(const QByteArray& payload) override
    {
        if (payload == "unreadable")
            return std::nullopt;
        return QString::fromUtf8(payload);
    }
    bool isPristine(const QByteArray& payload) override { return pristinePayloads.contains(payload); }
    QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray&) override { return payload; }

private:
    SyncDataset m_dataset;
};

// With the extras: re-keyed items and a resettable identifier map.
class ExtrasAdapter : public DiffAdapter, public MacSyncAdapterExtras {
public:
    using DiffAdapter::DiffAdapter;
    std::set<QString> twins;
    int acceptedIDMaps = 0;
    void acceptIDMap() override { ++acceptedIDMaps; }
    // Returns the held keys that the test listed as twins and ignores the ledger: held {a, b} with
    // twins {b, c} gives {b}.
    std::set<QString> keysWithLocalTwins(const std::set<QString>& held, const SyncLedgerEntries&) override
    {
        std::set<QString> found;
        for (const QString& key : held) {
            if (twins.contains(key))
                found.insert(key);
        }
        return found;
    }
};

// The engine itself; only what arrives from the cloud is recorded.
class LocalSync : public MacCloudSyncTestAccess, private IncomingChanges::Steps, private ZoneSyncDelegate {
public:
    explicit LocalSync(Services services, QObject* parent = nullptr) : MacCloudSyncTestAccess(std::move(services), parent)
    {
        // Both replacements are made in the constructor, before a test can start the engine, so no
        // event or arriving record reaches the real handlers first.
        m_events.standIn(static_cast<ZoneSyncDelegate&>(*this));
        m_incoming.standIn(static_cast<IncomingChanges::Steps&>(*this));
    }
    using MacCloudSyncTestAccess::forgetSystemFields;
    using MacCloudSyncTestAccess::firstSyncSummary;
    using MacCloudSyncTestAccess::recordSyncTime;
    using MacCloudSyncTestAccess::setAccountDescription;
    // The engine's own steps of what goes out.
    Task<qint64> diffDataset(SyncDataset dataset, bool firstMerge) { return m_outgoing.diffDataset(dataset, firstMerge); }
    void noteLocalChange(const std::set<SyncDataset>& datasets) { m_outgoing.noteLocalChange(datasets); }
    void refreshSyncedFileDate() { m_outgoing.refreshSyncedFileDate(); }
    Task<void> runLocalDiff() { return m_outgoing.runLocalDiff(); }
    void scheduleStateSave() { m_saved.scheduleStateSave(); }

    int parkedRetries = 0;
    std::vector<SyncDataset> applied;

    // A live reference into the engine's meta. Changing it does not mark the meta for saving;
    // markMetaUnsaved does that separately.
    SyncMeta& editMeta() { return EnginePartsTestAccess::metaToSetUp(m_saved); }
    void setLedger(SyncDataset dataset, const SyncLedger& ledger)
    {
        EnginePartsTestAccess::ledgersToSetUp(m_saved)[dataset] = ledger;
    }
    void setDirty(const std::set<SyncDataset>& dirty)
    {
        // Marking adds to what is already dirty, so the old marks are dropped first and exactly
        // the given set remains.
        EnginePartsTestAccess::forgetDirty(m_outgoing);
        m_outgoing.markDirty(dirty);
    }
    void setTouchedAt(SyncDataset dataset, const QDateTime& date) { m_saved.touch(dataset, date); }
    void addDeliberateReset(SyncDataset dataset) { EnginePartsTestAccess::markDeliberateReset(m_saved, dataset); }
    void setJoinFetched(qint64 fetched) { EnginePartsTestAccess::setJoinFetched(m_incoming, fetched); }
    void setSetAsideForTest(const std::map<SyncDataset, qint64>& counts) { m_setAside = counts; }
    void setPreSyncBackupName(const OptionalText& name) { m_preSyncBackupName = name; }
    void setHeldDeletionForTest(const OptionalHeldDeletion& held)
    {
        EnginePartsTestAccess::replaceHeldQuestion(m_kept, held);
    }
    void setUnlinked(const SyncDatasetList& datasets) { m_unlinkedDatasets = datasets; }
    void setStatusForTest(const Status& status) { EnginePartsTestAccess::replaceStatus(m_statusPart, status); }
    void setLastSyncedForTest(const OptionalDate& date) { m_lastSyncedAt = date; }
    void setSyncedPathForTest(const OptionalText& path) { m_syncedDatabasePath = path; }
    void setNoticeForTest(const OptionalSyncNotice& notice)
    {
        EnginePartsTestAccess::replaceNotice(m_statusPart, notice);
    }
    // Adds to the depth rather than setting it, so a test that raises it by 1 brings it back with
    // -1.
    void raiseWritingDepth(int by) { m_context.writingDepth() += by; }
    // Called from an adapter's whileDiffing hook, this plays a write that lands in the middle of a
    // diff, whose result is then out of date.
    void bumpGeneration(SyncDataset dataset) { m_incoming.noteWrittenHere(dataset); }
    // Problems of every source, as Sync Now finds them.
    void setProblemsForSyncNow()
    {
        for (ProblemSource source : {ProblemSource::account, ProblemSource::fetch, ProblemSource::send, ProblemSource::other})
            m_problems[source] = QStringLiteral("x");
    }
    void markMetaUnsaved() { EnginePartsTestAccess::setMetaUnsaved(m_saved, true); }
    bool saveTaskWaiting() const { return EnginePartsTestAccess::saveWaiting(m_saved); }

    Task<void> handleEvent(ZoneSyncEvent, ZoneSyncEngine&) override { co_return; }
    int batchRequests = 0;
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange>,
                                                                 ZoneSyncEngine&) override
    {
        // Counts the request and offers no batch, so no change is handed over for sending.
        ++batchRequests;
        co_return std::nullopt;
    }

protected:
    Task<void> applyArriving(std::vector<IncomingRecord>, std::vector<QString>, std::map<QString, ParkedRecord>,
                     SyncDataset dataset) override
    {
        // Notes the dataset alone; the records, the deletions and the parked records are dropped
        // and no ledger is touched.
        applied.push_back(dataset);
        co_return;
    }
    Task<void> retryParkedRecords() override
    {
        ++parkedRetries;
        co_return;
    }
    void refreshParkedCount() override {}
};

inline SyncLedgerEntry entryFor(const QByteArray& payload)
{
    SyncLedgerEntry entry;
    entry.compressedPayload = lzfseCompress(payload);
    // The hash is taken over the plain payload, not the compressed bytes, so it can be compared
    // with the hash of a payload that was never packed.
    entry.payloadHash = sha256Of(payload);
    return entry;
}

inline PendingRecordZoneChange pendingSave(SyncDataset dataset, const QString& key)
{
    // The zone and the record name are part of the change, so both must be spelled as the engine
    // spells them for a comparison with its pending list to hold.
    return {PendingRecordZoneChange::Kind::save, {CloudZoneID{QStringLiteral("CoachData")}, syncRecordName(dataset, key)}};
}

inline PendingRecordZoneChange pendingDelete(SyncDataset dataset, const QString& key)
{
    return {PendingRecordZoneChange::Kind::deleteRecord,
            {CloudZoneID{QStringLiteral("CoachData")}, syncRecordName(dataset, key)}};
}

class LocalChangesTest : public EngineTest {
protected:
    MacCloudSync::Services localServices()
    {
        MacCloudSync::Services made = services();
        made.adapters = [this](StoreFace&, const QString& folder, SyncEngineSink&) {
            adapterFolders << folder;
            MacCloudSync::Adapters list;
            // The map holds pointers to adapters the engine owns. If the engine asks for adapters
            // again, the earlier pointers must not be left behind, as their objects may be gone.
            adapters.clear();
            for (SyncDataset dataset : allCases<SyncDataset>()) {
                std::unique_ptr<DiffAdapter> adapter;
                // Read when the engine asks for its adapters, so changing withExtras later has no
                // effect on those already made.
                if (withExtras)
                    adapter = std::make_unique<ExtrasAdapter>(dataset);
                else
                    adapter = std::make_unique<DiffAdapter>(dataset);
                // The pointer is taken before the move, which leaves the local unique_ptr empty.
                adapters[dataset] = adapter.get();
                list.push_back(std::move(adapter));
            }
            return list;
        };
        return made;
    }

    LocalSync& makeLocal()
    {
        // Replaces any engine made before, so references to the earlier one, or to adapters it
        // owned, must not be used afterwards.
        local = std::make_unique<LocalSync>(localServices());
        return *local;
    }

    void TearDown() override
    {
        // The engine goes before the base fixture is torn down, since it was built on that
        // fixture's services.
        local.reset();
        EngineTest::TearDown();
    }

    // A bound, open database whose engine has joined.
    LocalSync& joinedLocal()
    {
        openSavedDatabase(QStringLiteral("Lions.rurozu"));
        enableAndBindOpenDatabase();
        LocalSync& s = makeLocal();
        s.start(store);
        // Waits for the merge flag, the end of the join and the end of any diff together, as one
        // alone could hold while the rest is still going on. The check is not fatal because
        // GoogleTest's fatal checks need a function returning void.
        EXPECT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone && !s.inFirstMerge() && !s.diffRunning(); }));
        pump(50);
        return s;
    }

    // Throws if the engine has not asked for its adapters yet, where the index operator would
    // insert a null pointer and this would dereference it.
    DiffAdapter& adapter(SyncDataset dataset) { return *adapters.at(dataset); }

    QList<PendingRecordZoneChange> pending() const
    {
        // An empty list also comes back when there is no engine, so a test expecting nothing
        // pending should know that one exists.
        return local && local->engine() ? local->engine()->pendingRecordZoneChanges() : QList<PendingRecordZoneChange>();
    }

    qint64 diff(SyncDataset dataset, bool firstMerge = false)
    {
        // Drives the scheduler until the diff task ends, so the adapter's pause and hook have run
        // by the time the count returns. An engine must have been made first.
        return runTask(scheduler, local->diffDataset(dataset, firstMerge));
    }

    bool withExtras = false;
    std::map<SyncDataset, DiffAdapter*> adapters;
    std::unique_ptr<LocalSync> local;
};

} // namespace qvl::test
