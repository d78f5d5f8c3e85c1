/*
 * Brings a sync engine to a joined, idle state for a test and keeps what passes through it
 * readable afterwards. The fixture's service factory makes one scripted adapter per dataset;
 * joined() starts the sync, waits for the first merge and leaves sending manual with the pending
 * record changes removed. A test then hands in records, which reach an adapter's apply, and reads
 * the adapter's calls beside the sync's counters. The setters write straight into the meta,
 * ledgers and part state that the running engine uses, so a later call builds on or overwrites an
 * earlier one. The record and ledger helpers at namespace level build matching input for both
 * sides.
 */
#pragma once

// The sync engine's arrival and sending side under test: the engine's own
// event handling, applying, parked records and conflict copies run for real,
// while the local diffs, edits, sync times and state saves are recorded. The
// adapters are scripted per dataset.

#include "sync/engine/engine_test_support.h"

#include "sync/engine/coach_item_record.h"
#include "sync/adapter/adapter_support.h"
#include "sync/wire/payload_packing.h"

#include <functional>
#include <map>

namespace qvl::test {

// An adapter whose items live in a map and whose apply is scripted.
class ScriptedAdapter : public CloudSyncAdapter {
public:
    explicit ScriptedAdapter(SyncDataset dataset) : m_dataset(dataset) {}

    // Payload by key. currentPayload answers from here and the default apply writes here; a
    // script's outcome does not change it, so a script that wants the items to follow must update
    // them itself.
    std::map<QString, QByteArray> items;
    // Decides the outcome of an apply (the ledger handed in is kept when
    // the script leaves it alone); by default everything is applied.
    std::function<ApplyOutcome(const std::vector<IncomingRecord>&, const std::vector<QString>&, const SyncLedger&)> script;
    // Runs inside apply, before it answers.
    std::function<void()> whileApplying;
    // Off, the items, calls and ledger keep the applied records but not what
    // they unpacked to: for pages of payloads too large to keep.
    bool keepPayloads = true;
    // What one apply was handed. It is filled by position in apply, so a field added or moved here
    // must be added or moved there too.
    struct Call {
        std::vector<IncomingRecord> records;
        std::vector<QString> deletions;
        SyncLedger ledger;
        bool firstMerge = false;
        QDateTime touch;
        QDateTime recentSince;
        // What commitLedger answered; false until the commit has been tried.
        bool committed = false;
    };
    std::vector<Call> calls;
    std::vector<std::set<QString>> reapplied;
    std::vector<QByteArray> restored;
    bool restoreAnswer = true;
    // Payloads the adapter finds the same though their bytes differ.
    std::set<std::pair<QByteArray, QByteArray>> alike;
    // Appended to an outgoing payload when a stored one is merged in.
    QByteArray mergeMark;
    // Runs while a payload asked for is worked out: the payload is the
    // item as it was when asked, whatever this changes.
    std::function<void(const QString& key)> whileEncoding;

    SyncDataset dataset() const override { return m_dataset; }
    Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries) override { co_return std::nullopt; }
    Task<std::optional<QByteArray>> currentPayload(QString key) override
    {
        // The payload is copied before the hook runs, and the iterator is not used afterwards: the
        // hook may erase or replace this very item.
        const auto it = items.find(key);
        std::optional<QByteArray> payload = it == items.end() ? std::nullopt : std::optional(it->second);
        if (whileEncoding) {
            whileEncoding(key);
            // Suspends just when a hook is set, so that other queued work can run between the copy
            // and the answer.
            co_await yieldTurn();
        }
        co_return payload;
    }
    Task<ApplyOutcome> apply(std::vector<IncomingRecord> records, std::vector<QString> deletions, SyncLedger ledger,
                             SyncApplyOptions options) override
    {
        // Copies rather than moves, because the script or the default branch below still needs the
        // lists. The edit time is read here, before any hook can run.
        Call call{records, deletions, ledger, options.firstMerge, options.localEditTime(), options.recentSince, false};
        // Strips the recorded copy alone; the records given to the script keep their payloads, and
        // the compressed form stays in the recorded call too.
        if (!keepPayloads) {
            for (IncomingRecord& record : call.records) {
                record.payload.clear();
                record.parsed.reset();
            }
        }
        ApplyOutcome outcome;
        if (script) {
            // The outcome is taken whole from the script, counts and ledger included.
            outcome = script(records, deletions, ledger);
        } else {
            // Starts from the ledger handed in, so that entries for keys outside this batch
            // survive.
            outcome.ledger = ledger;
            for (const IncomingRecord& record : records) {
                if (!keepPayloads) {
                    // Nor unpacked again to be hashed: that would be this
                    // adapter's time on the interface thread, not the
                    // engine's.
                    SyncLedgerEntry entry;
                    // The payload hash is left at its default here, so an entry made this way
                    // cannot be compared by hash.
                    entry.compressedPayload = record.compressedPayload;
                    entry.systemFields = record.systemFields;
                    entry.modifiedAt = record.modifiedAt;
                    outcome.ledger.entries[record.key] = entry;
                    // An empty payload still marks the key as present: currentPayload then answers
                    // an empty byte array, not nullopt.
                    items[record.key] = QByteArray();
                    continue;
                }
                // When no entry can be made from the record, the ledger keeps what it had for the
                // key, while the item below still takes the new payload.
                if (auto entry = SyncLedgerEntry::fromIncoming(record))
                    outcome.ledger.entries[record.key] = *entry;
                items[record.key] = record.payload;
            }
            // Deletions come after the records, so a key in both lists ends up deleted.
            for (const QString& key : deletions) {
                outcome.ledger.entries.erase(key);
                items.erase(key);
            }
            // Counts are list sizes, not real changes: one new record and one that replaces an
            // existing item give added 2, and deleting an unknown key still counts as removed.
            outcome.added = qint64(records.size());
            outcome.removed = qint64(deletions.size());
        }
        // The items and outcome are already changed here but the ledger is not committed, so the
        // hook can stand for an edit that lands between the two. This call is not in calls yet.
        if (whileApplying)
            whileApplying();
        // Commits a copy, since the outcome is still returned below. There is no suspension before
        // this point, so applying and committing happen in one turn.
        call.committed = options.commitLedger(SyncLedger(outcome.ledger));
        calls.push_back(call);
        // Makes the caller wait for at least one turn after the commit, as with work that does not
        // finish at once.
        co_await yieldTurn();
        co_return outcome;
    }
    qint64 reapplyLedger(const std::set<QString>& keys, const SyncLedger&, bool) override
    {
        // Records the keys and reports them all as reapplied; neither items nor ledger changes.
        reapplied.push_back(keys);
        return qint64(keys.size());
    }
    bool restore(const QByteArray& payload) override
    {
        restored.push_back(payload);
        return restoreAnswer;
    }
    // The pairs are ordered: {a, b} in alike does not cover {b, a}, so a test that may see both
    // orders must insert both.
    bool samePayload(const QByteArray& a, const QByteArray& b) override { return a == b || alike.contains({a, b}); }
    std::optional<QString> title(const QByteArray& payload) override
    {
        // The text "unreadable" stands for a payload without a title; any other payload is its own
        // title, which lets a test expect the plain text.
        if (payload == "unreadable")
            return std::nullopt;
        return QString::fromUtf8(payload);
    }
    bool isPristine(const QByteArray& payload) override { return payload == "pristine"; }
    QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray& stored) override
    {
        // With the mark "+", payload "a" and stored "b" give "a+b". With an empty mark the stored
        // payload is ignored.
        return mergeMark.isEmpty() ? payload : payload + mergeMark + stored;
    }

private:
    SyncDataset m_dataset;
};

// The engine with the local-change side recorded.
class ArrivalSync : public MacCloudSyncTestAccess,
                    private OutgoingChanges::Steps,
                    private SavedState::Steps,
                    private EngineReports::Steps {
public:
    explicit ArrivalSync(Services services, QObject* parent = nullptr) : MacCloudSyncTestAccess(std::move(services), parent)
    {
        // From here on these parts call the overrides of this class for their steps. The bases are
        // private, so the casts have to be made inside the class.
        m_reports.standIn(static_cast<EngineReports::Steps&>(*this));
        m_outgoing.standIn(static_cast<OutgoingChanges::Steps&>(*this));
        m_saved.standIn(static_cast<SavedState::Steps&>(*this));
    }
    // The engine's own arrivals.
    Task<void> applyArriving(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                             std::map<QString, ParkedRecord> parked, SyncDataset dataset)
    {
        return m_incoming.applyArriving(std::move(records), std::move(deletions), std::move(parked), dataset);
    }
    void refreshParkedCount() { m_incoming.refreshParkedCount(); }
    Task<void> retryParkedRecords() { return m_incoming.retryParkedRecords(); }
    // This step and the next go back to the part's own code, unlike the recorded ones further
    // down.
    bool saveFileBeforeSending() override { return m_outgoing.saveFileBeforeSendingHere(); }
    void scheduleDiff(double seconds) override { m_outgoing.scheduleDiffHere(seconds); }

    std::vector<std::set<SyncDataset>> localChanges;
    int localDiffRuns = 0;
    std::vector<std::pair<SyncDataset, bool>> diffs;
    // Called after the diff is recorded and before its sleep, so a test can change things while
    // the diff is under way.
    std::function<void(SyncDataset)> whileDiffing;
    std::chrono::milliseconds diffDuration{0};
    int syncedFileDateRefreshes = 0;
    int syncTimeRecords = 0;
    int stateSaveRequests = 0;
    // Replaces the whole meta, so call it before the setters for single fields, such as
    // setFirstMergeDone or setZoneReady; their values would be lost otherwise.
    void setMeta(const SyncMeta& meta) { EnginePartsTestAccess::metaToSetUp(m_saved) = meta; }
    void setFirstMergeDone(bool done) { EnginePartsTestAccess::metaToSetUp(m_saved).firstMergeDone = done; }
    void setDirty(const std::set<SyncDataset>& dirty)
    {
        // Old marks go first, so that the dirty set is the given one and not a union with what was
        // there.
        EnginePartsTestAccess::forgetDirty(m_outgoing);
        m_outgoing.markDirty(dirty);
    }
    SyncMeta& metaForTest() { return EnginePartsTestAccess::metaToSetUp(m_saved); }
    void setLedger(SyncDataset dataset, const SyncLedger& ledger)
    {
        EnginePartsTestAccess::ledgersToSetUp(m_saved)[dataset] = ledger;
    }
    void clearLedgers() { EnginePartsTestAccess::ledgersToSetUp(m_saved).clear(); }
    void setTouched(SyncDataset dataset, const QDateTime& date) { m_saved.touch(dataset, date); }
    void setDeliberateResets(const std::set<SyncDataset>& resets)
    {
        // Every dataset is cleared before the given ones are marked; an empty set therefore clears
        // them all.
        for (SyncDataset dataset : allCases<SyncDataset>())
            m_saved.clearDeliberateReset(dataset);
        for (SyncDataset dataset : resets)
            EnginePartsTestAccess::markDeliberateReset(m_saved, dataset);
    }
    void setSendsPaused(bool paused) { m_sendsPausedForServerSetup = paused; }
    void setConflictCopiesForTest(const ConflictCopyList& copies) { m_kept.showCopies(copies); }
    void setHeldDeletionForTest(const OptionalHeldDeletion& held)
    {
        EnginePartsTestAccess::replaceHeldQuestion(m_kept, held);
    }
    void setSentPayload(const QString& name, const SentPayload& sent)
    {
        EnginePartsTestAccess::rememberSent(m_outgoing, name, sent);
    }
    void setNetworkReachable(bool reachable) { m_networkReachable = reachable; }
    void setCloudUnreachable(bool unreachable) { m_cloudUnreachable = unreachable; }
    void setProblem(ProblemSource source, const QString& text) { m_problems[source] = text; }
    void setParkedCountForTest(qint64 count) { m_parkedCount = count; }
    qint64 firstMergeAdded() const { return m_incoming.firstMergeAdded(); }
    qint64 firstMergeReplaced() const { return m_incoming.firstMergeReplaced(); }
    qint64 fetchingCount() const { return m_outgoing.fetching(); }
    qint64 sendingCount() const { return m_outgoing.sending(); }
    qint64 joinFetched() const { return m_incoming.joinFetched(); }
    void setInFirstMerge(bool in) { EnginePartsTestAccess::setInFirstMerge(m_attachment, in); }
    // As while the join fetches with its safety backup made.
    void setJoinFetching(bool on)
    {
        // The part holds an engine serial, not a flag: the current serial turns it on and 0 turns
        // it off. The serial is read once, at this call.
        EnginePartsTestAccess::setJoinFetchApplies(m_incoming, on ? engineSerial() : 0);
    }
    void clearJoinBuffer() { m_incoming.forgetJoin(); }
    void setFetching(qint64 fetching) { EnginePartsTestAccess::setFetching(m_outgoing, fetching); }
    void setSending(qint64 sending) { EnginePartsTestAccess::setSending(m_outgoing, sending); }
    void setZoneReady(bool ready) { EnginePartsTestAccess::metaToSetUp(m_saved).zoneReady = ready; }
    void setAccountMissing(bool missing) { m_accountMissing = missing; }
    void setUserRecordName(std::optional<QString> name)
    {
        EnginePartsTestAccess::metaToSetUp(m_saved).userRecordName = std::move(name);
    }
    bool engineStateUnsaved() const { return EnginePartsTestAccess::engineStateUnsaved(m_saved); }

protected:
    void noteLocalChange(const std::set<SyncDataset>& datasets) override { localChanges.push_back(datasets); }
    Task<void> runLocalDiff() override
    {
        // Counts the run and finishes without comparing anything; joined() waits for this count to
        // rise above zero.
        ++localDiffRuns;
        co_return;
    }
    Task<qint64> diffDataset(SyncDataset dataset, bool firstMerge) override
    {
        // Recorded before the wait, so a test sees the diff as soon as it starts. The answer is 0
        // whatever the adapters hold.
        diffs.emplace_back(dataset, firstMerge);
        if (whileDiffing)
            whileDiffing(dataset);
        co_await sleep(diffDuration);
        co_return 0;
    }
    void refreshSyncedFileDate() override { ++syncedFileDateRefreshes; }
    void recordSyncTime() override { ++syncTimeRecords; }
    QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing) override
    {
        // A fixed form that tests can match: 3 added, 1 replaced and 2 outgoing give "summary 3 1
        // 2".
        return QStringLiteral("summary %1 %2 %3").arg(added).arg(replaced).arg(outgoing);
    }
    void setAccountDescription(CloudAccountStatus) override {}
    // Counts the request; nothing is written from here.
    void scheduleStateSave() override { ++stateSaveRequests; }

};

// Counts a signal's emissions.
struct SignalCount {
    template <typename Sender, typename Signal>
    SignalCount(Sender* sender, Signal signal)
    {
        // The context object ends the connection when the counter goes away, so the lambda never
        // runs with a dead pointer. As a QObject it also prevents copying, which keeps the
        // captured pointer right. The lambda takes no arguments and so fits signals of any
        // signature.
        QObject::connect(sender, signal, &context, [this] { ++count; });
    }
    QObject context;
    int count = 0;
};

inline CloudRecordID coachID(SyncDataset dataset, const QString& key)
{
    // Saves, deletes and records built below share this one name, so they meet on the same record
    // for the same dataset and key.
    return CloudRecordID{CloudZoneID{QStringLiteral("CoachData")}, syncRecordName(dataset, key)};
}

inline PendingRecordZoneChange pendingSaveOf(SyncDataset dataset, const QString& key)
{
    return {PendingRecordZoneChange::Kind::save, coachID(dataset, key)};
}

inline PendingRecordZoneChange pendingDeleteOf(SyncDataset dataset, const QString& key)
{
    return {PendingRecordZoneChange::Kind::deleteRecord, coachID(dataset, key)};
}

// A record as a device would write it: packed payload, a date, format 1.
inline CloudRecord coachRecord(SyncDataset dataset, const QString& key, const QByteArray& payload,
                               std::optional<QDateTime> serverDate = std::nullopt)
{
    CloudRecord record(coachID(dataset, key), QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payload"), packSyncPayload(payload));
    // The same edit date for every record; a test about which edit is newer must set this field
    // again.
    record.setField(QStringLiteral("modifiedAt"), syncEpoch().addDays(100));
    record.setField(QStringLiteral("format"), qint64(1));
    // Without a server date the system fields stay untouched; with one, it fills both date
    // arguments.
    if (serverDate)
        record.setSystemFields(QStringLiteral("tag"), *serverDate, *serverDate);
    return record;
}

inline SyncLedgerEntry ledgerEntry(const QByteArray& payload, std::optional<QDateTime> serverDate = std::nullopt)
{
    SyncLedgerEntry entry;
    entry.compressedPayload = packSyncPayload(payload);
    // Hashes the plain payload, not the packed bytes stored above.
    entry.payloadHash = sha256Of(payload);
    entry.serverModifiedAt = serverDate;
    return entry;
}

// Owns the sync under test and holds on to its adapters, so that what they recorded can be read
// even after sync has gone off.
class ArrivalTest : public EngineTest {
protected:
    void TearDown() override
    {
        // The sync goes first, while the adapters and the base fixture's store and services still
        // exist.
        arrival.reset();
        keptAdapters.clear();
        EngineTest::TearDown();
    }

    MacCloudSync::Services arrivalServices()
    {
        MacCloudSync::Services made = services();
        // Runs whenever a sync asks for adapters and starts the map afresh, so adapter() then
        // means the newest set. It captures the fixture, which must outlive the services.
        made.adapters = [this](StoreFace&, const QString&, SyncEngineSink&) {
            MacCloudSync::Adapters list;
            adapters.clear();
            for (SyncDataset dataset : allCases<SyncDataset>()) {
                auto adapter = std::make_unique<ScriptedAdapter>(dataset);
                // The plain pointer is taken before the move, which leaves the unique_ptr empty.
                adapters[dataset] = adapter.get();
                list.push_back(std::move(adapter));
            }
            return list;
        };
        return made;
    }

    // A bound, open database whose engine has joined the empty cloud folder.
    ArrivalSync& joined()
    {
        openSavedDatabase(QStringLiteral("Lions.rurozu"));
        enableAndBindOpenDatabase();
        arrival = std::make_unique<ArrivalSync>(arrivalServices());
        ArrivalSync& s = *arrival;
        s.start(store);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value; after a
        // timeout the setup goes on and the test still runs.
        EXPECT_TRUE(pumpUntil([&s] { return s.meta().firstMergeDone && !s.inFirstMerge() && s.localDiffRuns > 0; }));
        pump(50);
        // Sending is driven by hand in these tests.
        s.engine()->setAutomaticallySync(false);
        // Done after automatic sending is off, so that a test starts from changes it adds itself.
        clearPending(s);
        // Detaching lets go of the adapters; the tests still read them.
        keptAdapters = s.adapters();
        return s;
    }

    // Throws if the factory has not run yet, so call joined() first.
    ScriptedAdapter& adapter(SyncDataset dataset) { return *adapters.at(dataset); }
    // Sync went off with this notice.
    static void expectTurnedOff(ArrivalSync& s, const QString& title)
    {
        EXPECT_FALSE(s.isEnabled());
        EXPECT_FALSE(s.engine());
        // Guards the dereference below. It leaves just this helper; the calling test goes on.
        ASSERT_TRUE(s.notice());
        EXPECT_EQ(s.notice()->title, title);
    }
    // The engine is handed a copy: it removes from the list it is given.
    static void clearPending(ArrivalSync& s)
    {
        const QList<PendingRecordZoneChange> all = s.engine()->pendingRecordZoneChanges();
        s.engine()->removePendingRecordZoneChanges(all);
    }

    std::unique_ptr<ArrivalSync> arrival;
    // Not owning: the pointers are good as long as the sync or keptAdapters holds the adapters.
    std::map<SyncDataset, ScriptedAdapter*> adapters;
    std::map<SyncDataset, std::shared_ptr<CloudSyncAdapter>> keptAdapters;
};

} // namespace qvl::test
