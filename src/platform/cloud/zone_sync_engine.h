#pragma once

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/zone_sync_state.h"
#include "platform/task_scheduler.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace qvl {

class ZoneSyncEngine;

// One thing the engine reports to its delegate. Only the members of the
// event's kind are filled.
struct ZoneSyncEvent {
    enum class Kind {
        stateUpdate,
        accountChange,
        fetchedDatabaseChanges,
        fetchedRecordZoneChanges,
        sentDatabaseChanges,
        sentRecordZoneChanges,
        willFetchChanges,
        willFetchRecordZoneChanges,
        didFetchRecordZoneChanges,
        didFetchChanges,
        willSendChanges,
        didSendChanges,
    };
    // `merged`: the account was merged into another made at the same time
    // over the same data; nothing fetched or queued belongs elsewhere.
    enum class AccountChange { signIn, signOut, switchAccounts, merged };

    Kind kind = Kind::stateUpdate;
    // stateUpdate
    QByteArray stateSerialization;
    // accountChange: the user record names before and after
    AccountChange accountChange = AccountChange::signIn;
    QString previousUser;
    QString currentUser;
    // The accounts merged into the current one (on signIn too: a name kept
    // from before may be one of them).
    QStringList mergedUsers;
    // fetchedDatabaseChanges
    QList<CloudZoneID> modifiedZones;
    QList<CloudZoneDeletion> zoneDeletions;
    // fetchedRecordZoneChanges
    QList<CloudRecord> modifications;
    QList<CloudRecordID> deletions;
    // This computer's own saves the database lost with nothing left of
    // their records there (see `CloudZoneChanges::lostOwnSaves`).
    QList<CloudRecord> lostOwnSaves;
    // sentDatabaseChanges
    QList<CloudZoneID> savedZones;
    QList<std::pair<CloudZoneID, CloudError>> failedZoneSaves;
    // sentRecordZoneChanges
    QList<CloudRecord> savedRecords;
    QList<std::pair<CloudRecord, CloudError>> failedRecordSaves;
    QList<CloudRecordID> deletedRecordIDs;
    QList<std::pair<CloudRecordID, CloudError>> failedRecordDeletes;
    // will/didFetchRecordZoneChanges; `error` also on didFetchChanges and
    // didSendChanges, when the round failed (a send round also when it
    // passed over changes it asked the delegate for)
    CloudZoneID zone;
    std::optional<CloudError> error;
};

// The changes one send call takes: records to save (built by the provider)
// and IDs to delete.
struct ZoneSyncBatch {
    QList<CloudRecord> recordsToSave;
    QList<CloudRecordID> recordIDsToDelete;
    bool isEmpty() const { return recordsToSave.isEmpty() && recordIDsToDelete.isEmpty(); }
};

// The most changes one send call carries.
inline constexpr int zoneSyncBatchLimit = 200;

// Builds a batch from `changes` in order, asking `provider` for the record of
// each save one at a time; a save it has no record for is left out (it stays
// pending). At most `zoneSyncBatchLimit` changes.
using ZoneSyncRecordProvider = std::function<Task<std::optional<CloudRecord>>(CloudRecordID)>;
Task<ZoneSyncBatch> makeZoneSyncBatch(QList<PendingRecordZoneChange> changes, ZoneSyncRecordProvider provider);

class ZoneSyncDelegate {
public:
    virtual ~ZoneSyncDelegate() = default;
    // Awaited before the next event is delivered.
    virtual Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine) = 0;
    // The next batch to send among `pending` (the changes due now), or none
    // to stop sending.
    virtual Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                         ZoneSyncEngine& engine) = 0;
};

// Keeps record zones of a cloud database in step with a delegate: pending
// changes are sent in batches, remote changes fetched page by page, and every
// step is reported as an event. The state survives through `serialization()`.
class ZoneSyncEngine : public QObject {
    Q_OBJECT
public:
    // An unreadable `serialization` starts empty (and says so on the
    // diagnostics line).
    ZoneSyncEngine(CloudDatabase& database, std::optional<QByteArray> serialization, ZoneSyncDelegate& delegate,
                   TaskScheduler& scheduler, QObject* parent = nullptr);
    ~ZoneSyncEngine() override;

    CloudDatabase& database() const { return m_database; }
    // Unique among the engines of this run, never 0: work that outlives one
    // engine compares serials, since a new engine may take a freed one's
    // address.
    quint64 serial() const { return m_serial; }

    const QList<PendingRecordZoneChange>& pendingRecordZoneChanges() const { return m_state.pendingRecordZoneChanges; }
    // Adds changes in order; one that is already pending is not added again,
    // and a change replaces a pending one of the other kind for the same
    // record. Sending starts by itself a second later.
    void addPendingRecordZoneChanges(const QList<PendingRecordZoneChange>& changes);
    void removePendingRecordZoneChanges(const QList<PendingRecordZoneChange>& changes);
    const QList<CloudZoneID>& pendingZoneSaves() const { return m_state.pendingZoneSaves; }
    void addPendingZoneSaves(const QList<CloudZoneID>& zones);
    void removePendingZoneSaves(const QList<CloudZoneID>& zones);

    const ZoneSyncState& state() const { return m_state; }
    QByteArray serialization() const { return m_state.encode(); }

    // Sends on its own after additions and retries, and fetches when the
    // database says changes are available. On by default. Set on, it sends
    // what waits (added meanwhile, or brought by the saved state) a second
    // later, as for an addition.
    void setAutomaticallySync(bool on);
    // The backend answers again (the computer woke, a folder came back):
    // the waiting changes go now, not at the end of a backoff that grew
    // while it did not.
    void retryWaitingNow();
    // When the first pending change that failed is tried again, on the
    // scheduler's clock; none when no pending change waits for a retry.
    std::optional<std::chrono::milliseconds> nextRetryAt() const;
    // Pending changes the last round that looked at them asked the delegate
    // for and neither sent nor dropped: each is tried again after a backoff,
    // and the round that passed them over ended with an error saying so.
    qsizetype passedOverCount() const;

    // One round each; they run one at a time, but a send that waits goes
    // between two pages of a running fetch rather than after all of it.
    // Failures of the whole round throw `CloudError`; a cancelled round
    // throws code 20.
    Task<void> fetchChanges();
    Task<void> sendChanges();
    // Ends the running rounds with code 20 at their next step.
    void cancelOperations();
    // Stops for good: no sends or fetches of its own, no reaction to the
    // database's signals (no account question of its own), and the running
    // rounds end at their next step.
    void retire();
    // No round runs or waits, no event is being delivered and no account
    // check is under way: nothing of this engine is on any task's path, so
    // it may be deleted (later, from the event loop).
    bool isIdle() const;

    // Checks the account and reports a change of it. An account that needs
    // signing in again (temporarily unavailable) is no change: everything
    // is kept and rounds fail with 36 until the same account is back, when
    // a fetch and the waiting sends start by themselves.
    Task<void> checkAccount();
    bool isWaitingForSignIn() const { return m_waitingForSignIn; }

    // The zones the fetch rounds fetch, when only some are the delegate's:
    // the others (a zone another program keeps there, or thousands a peer
    // made up) are never fetched nor reported, and their tokens are not
    // kept. Their creation and deletion are still told with the database
    // changes. None: every zone (the default).
    void setFetchedZones(std::optional<std::set<CloudZoneID>> zones) { m_fetchedZones = std::move(zones); }
    // The most pages one fetch round reads from one zone (or of database
    // changes) before it ends with an error: a server that keeps saying
    // "more coming" must not hold the round, and every send behind it,
    // forever.
    void setFetchPageLimit(int pages) { m_fetchPageLimit = std::max(1, pages); }
    // How long one fetch round may take in all, and how many bytes it may
    // bring down, before it ends with an error (one hour, 2 GiB). What it
    // got so far is kept: the next round goes on from there.
    void setFetchRoundLimits(std::chrono::milliseconds duration, qint64 bytes)
    {
        m_fetchRoundDuration = duration;
        m_fetchRoundBytes = bytes;
    }

private:
    class Gate;
    Task<void> deliver(ZoneSyncEvent event);
    Task<void> deliverState();
    Task<void> fetchRound(quint64 generation);
    Task<void> recheckAccount();
    // What one fetch round has taken so far.
    struct FetchRoundUse {
        std::chrono::milliseconds startedAt{0};
        qint64 bytes = 0;
    };
    // Throws when a page's token is longer than any real one, or when a page
    // of a fetch cannot be the last one of a round that ends: its
    // continuation repeats one seen in this round (`seen` holds their
    // digests, not the tokens), or the round read too many pages, took too
    // long or brought down too much.
    void checkFetchProgress(const QByteArray& token, bool moreComing, std::set<QByteArray>& seen, int pages,
                            FetchRoundUse& round, qint64 pageBytes) const;
    // One zone's part of a round: its events, and its pages from `first` on
    // (the page, or the error, a fetch of several zones brought it) or, with
    // none, from its own first fetch. Throws the zone's error unless the
    // zone is gone. `stateOwed`: a page moved a token and the state is not
    // handed over yet.
    Task<void> fetchZone(quint64 generation, CloudZoneID zone, std::optional<CloudZoneFetchAnswer> first,
                         FetchRoundUse& round, bool& stateOwed);
    // Between two pages of a fetch: a send that waits goes first.
    Task<void> letSendsThrough();
    // A fetch's request for a page, with the gate lent to sends meanwhile
    // when the database takes both at once.
    template <typename T>
    Task<T> whileLendingToSends(Task<T> request);
    Task<void> sendRound(quint64 generation);
    void throwIfCancelled(quint64 generation) const;
    // A change and its kind, as the retries and the sets of changes below
    // know it.
    using ChangeKey = std::pair<int, CloudRecordID>;
    // Both end a change's retries at once; the change itself goes from the
    // pending list at the next dropPending(gone), so that the answers of one
    // call cost one pass over that list rather than one per record.
    void noteFailure(const PendingRecordZoneChange& change, const CloudError& error, std::set<ChangeKey>& gone);
    void forget(const PendingRecordZoneChange& change, std::set<ChangeKey>& gone);
    void dropPending(const std::set<ChangeKey>& gone);
    bool isDue(const PendingRecordZoneChange& change) const;
    void scheduleRetry();
    void scheduleSend(std::chrono::milliseconds delay);

    void notePassedOver(const PendingRecordZoneChange& change);

    struct Retry {
        int failures = 0;
        std::chrono::milliseconds dueAt{0};
        // Waits because a round passed it over, not because the database
        // refused it.
        bool passedOver = false;
    };

    const quint64 m_serial;
    CloudDatabase& m_database;
    ZoneSyncDelegate& m_delegate;
    TaskScheduler& m_scheduler;
    ZoneSyncState m_state;
    std::map<std::pair<int, CloudRecordID>, Retry> m_retries;
    bool m_automatic = true;
    bool m_waitingForSignIn = false;
    int m_delivering = 0;
    int m_accountChecks = 0;
    int m_fetchPageLimit = 10'000;
    std::optional<std::set<CloudZoneID>> m_fetchedZones;
    std::chrono::milliseconds m_fetchRoundDuration{60 * 60 * 1000};
    qint64 m_fetchRoundBytes = 2LL * 1024 * 1024 * 1024;
    quint64 m_generation = 0;
    std::unique_ptr<Gate> m_gate;
    OneShotTimer m_sendTimer;
    std::chrono::milliseconds m_sendDueAt{0};
};

} // namespace qvl
