#pragma once

// Plays the sync engine between two computers without any cloud: one side's
// local diff becomes the other side's incoming records, and the sends are
// confirmed in the first side's ledger as the cloud would confirm them.

#include "platform/serial_queue.h"
#include "store/database_store.h"
#include "sync/adapter/mac_mapped_sync_adapter.h"
#include "sync/adapter/sync_engine_sink.h"
#include "sync/state/sync_shadow_store.h"

#include "common/manual_scheduler.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

namespace qvl::test {

// A store whose open database a test puts in place directly (as opening a
// file would, without the file).
class SyncTestStore : public DatabaseStore {
public:
    explicit SyncTestStore(TeamDatabase db = TeamDatabase()) { put(std::move(db)); }
    void put(TeamDatabase db)
    {
        setDatabase(std::move(db));
        setUndoStacks({}, {});
        setDirty(false);
    }
    void giveFile(const QString& path) { setCurrentPath(path); }
};

class RecordingSyncSink : public SyncEngineSink {
public:
    void markSuspect(SyncDataset dataset) override { suspects.push_back(dataset); }
    void reportUnreadableIDMap(SyncDataset dataset) override { unreadable.push_back(dataset); }
    void recordNotice(const SyncNotice& notice) override { notices.push_back(notice); }

    std::vector<SyncDataset> suspects;
    std::vector<SyncDataset> unreadable;
    std::vector<SyncNotice> notices;
};

// One computer: its store (bound by its database ID), its sync state folder
// and shadow store, its engine sink and its ledgers.
class SyncSide {
public:
    explicit SyncSide(TeamDatabase db = TeamDatabase());
    SyncSide(const SyncSide&) = delete;
    SyncSide& operator=(const SyncSide&) = delete;

    template <MacSyncMapping M>
    std::shared_ptr<MacMappedSyncAdapter<M>> adapter(SyncDataset dataset, M mapping = M())
    {
        return MacMappedSyncAdapter<M>::makeShared(dataset, std::move(mapping), &store, shadows, boundID, &sink);
    }

    // Takes every dataset off the unverified list, as a map that has been
    // checked against the cloud.
    void verifyAll();

    QTemporaryDir folder;
    SerialQueue queue{QStringLiteral("test.sync.files")};
    SyncTestStore store;
    QUuid boundID;
    std::shared_ptr<SyncShadowStore> shadows;
    RecordingSyncSink sink;
    std::map<SyncDataset, SyncLedger> ledgers;
};

struct LoopbackStep {
    std::optional<LocalDiff> diff;
    ApplyOutcome outcome;
};

// Diffs `from`'s dataset, hands the changed payloads and deletions to `to`
// as records edited at `modifiedAt`, and confirms them in `from`'s ledger.
// Both ledgers are the sides' own (`SyncSide::ledgers`). With
// `holdForAwaited`, records that name one not there yet wait, as the engine
// has them wait.
LoopbackStep sendOnce(ManualScheduler& scheduler, CloudSyncAdapter& from, SyncLedger& fromLedger,
                      CloudSyncAdapter& to, SyncLedger& toLedger, const QDateTime& modifiedAt,
                      bool holdForAwaited = false);

// An incoming record of a payload, packed as the cloud holds it.
IncomingRecord incomingRecord(const QString& key, const QByteArray& payload, const QDateTime& modifiedAt);
// The ledger entry the cloud holds after a payload was saved.
SyncLedgerEntry ledgerEntry(const QByteArray& payload, const QDateTime& modifiedAt);

} // namespace qvl::test
