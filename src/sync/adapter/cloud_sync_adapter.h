#pragma once

// How the sync engine works with one dataset: it asks the adapter what
// changed here, hands it incoming records and asks it for payloads, titles
// and comparisons. The Mac-only extras are a second interface that only the
// mapped adapter implements; the engine reaches them by a dynamic cast.

#include "platform/async/task.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_results.h"
#include "sync/wire/incoming_record.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

using SyncLedgerEntries = SharedMap<QString, SyncLedgerEntry>;

// The ledger's entries as a diff reads them: shared and never changed, so the
// diff's worker reads them where they are rather than from a copy of tens of
// thousands of entries, and the next diff knows an unchanged ledger by its
// being the same. A ledger's own entries are shared as they are: the ledger
// takes a copy of what it next changes, and only of that.
class SharedLedgerEntries {
public:
    SharedLedgerEntries() = default;
    SharedLedgerEntries(SyncLedgerEntries entries) : m_entries(std::move(entries)) {}
    SharedLedgerEntries(std::initializer_list<SyncLedgerEntries::value_type> entries)
        : SharedLedgerEntries(SyncLedgerEntries(entries))
    {
    }
    SharedLedgerEntries(std::map<QString, SyncLedgerEntry> entries) : m_entries(std::move(entries)) {}

    const SyncLedgerEntries& operator*() const { return m_entries; }
    const SyncLedgerEntries* operator->() const { return &m_entries; }
    // The very same entries, not merely equal ones.
    bool isSameAs(const SharedLedgerEntries& other) const { return m_entries.isSameAs(other.m_entries); }

private:
    SyncLedgerEntries m_entries;
};

// What the engine tells an apply besides the records.
struct SyncApplyOptions {
    // The first merge after joining is under way: the cloud's version wins
    // every conflict.
    bool firstMerge = false;
    // Asked once per batch; false during a first merge leaves local edits
    // that the cloud replaces out of `overwritten`.
    std::function<bool()> keepReplacedEdits = [] { return true; };
    // This computer's latest edit of the dataset: asked once per batch, and
    // again when an edit made while the batch was weighed has it weighed
    // anew.
    std::function<QDateTime()> localEditTime = [] { return syncEpoch(); };
    // An upload by this computer at or after this moment counts as recent.
    QDateTime recentSince = syncEpoch();
    // An incoming version that names a record not here yet (a swim whose
    // meet is still on its way) waits for it, rather than being placed
    // somewhere else meanwhile. False: every record is placed now as best
    // it can be (what the sender names is not coming).
    bool holdForAwaited = false;
    // Takes the updated ledger before the database is written; false when
    // the engine that started the batch no longer runs. It may move from
    // the ledger (a copy of tens of thousands of entries would stall the
    // window); the outcome's ledger is then what it left.
    std::function<bool(SyncLedger&&)> commitLedger = [](SyncLedger&&) { return true; };
};

class CloudSyncAdapter {
public:
    virtual ~CloudSyncAdapter() = default;

    virtual SyncDataset dataset() const = 0;
    // None: no diff this time.
    virtual Task<std::optional<LocalDiff>> localDiff(SharedLedgerEntries ledger) = 0;
    // The payload of the item as it is when asked (none: no such item, or
    // another database is open when it is ready); edits made while it is
    // worked out are not in it.
    virtual Task<std::optional<QByteArray>> currentPayload(QString key) = 0;
    virtual Task<ApplyOutcome> apply(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                     SyncLedger ledger, SyncApplyOptions options) = 0;
    // The number of records written.
    virtual qint64 reapplyLedger(const std::set<QString>& keys, const SyncLedger& ledger, bool overwrite) = 0;
    virtual bool restore(const QByteArray& payload) = 0;
    // Puts back only what a kept version changed from `base` (the version
    // it was measured against when it was kept), over what is here now. An
    // adapter that cannot tell puts the whole version back.
    virtual bool restoreChanges(const QByteArray& payload, const QByteArray& base)
    {
        Q_UNUSED(base);
        return restore(payload);
    }
    virtual bool samePayload(const QByteArray& a, const QByteArray& b) = 0;
    // The user-facing name of a payload, for conflict copies, messages and
    // held deletions.
    virtual std::optional<QString> title(const QByteArray& payload) = 0;
    virtual bool isPristine(const QByteArray& payload) = 0;
    // The outgoing payload with the members of the stored one that this
    // version does not know carried in.
    virtual QByteArray mergeUnknownKeys(const QByteArray& payload, const QByteArray& stored) = 0;
};

class MacSyncAdapterExtras {
public:
    virtual ~MacSyncAdapterExtras() = default;
    // Accepts the dataset's identifier map as it is.
    virtual void acceptIDMap() = 0;
    // The held keys whose stored copy matches a local item under another key.
    virtual std::set<QString> keysWithLocalTwins(const std::set<QString>& held, const SyncLedgerEntries& ledger) = 0;
    // Items kept apart here for want of a record their last synced version
    // names (swims filed in holder meets while their meet was on its way)
    // are placed as that version says, now that the record is here; one
    // edited here since is left as it is. The number written.
    virtual qint64 placeKeptApart(const SyncLedger& ledger)
    {
        Q_UNUSED(ledger);
        return 0;
    }
    // The keys whose saves the cloud just took, as `ledger` now holds them:
    // an item with no version last agreed on kept takes the one saved.
    virtual void keepSavedVersions(const std::vector<QString>& keys, const SyncLedger& ledger)
    {
        Q_UNUSED(keys);
        Q_UNUSED(ledger);
    }
};

// True at the first ledger payload that the adapter finds pristine.
bool ledgerHasPristinePayload(const SyncLedgerEntries& entries, CloudSyncAdapter& adapter);

} // namespace qvl
