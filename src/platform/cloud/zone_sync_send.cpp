/*
 * Uploads the engine's pending changes in rounds that take turns with fetches at the shared gate.
 * A round saves pending zones first, then asks the delegate for batches of the record changes that
 * are due and sends them in calls of limited size; each answer is reported as an event, followed
 * by the state. A change either leaves the pending list or gets a backoff in m_retries, and after
 * the round a timer is set for the earliest of those. makeZoneSyncBatch stands beside this as a
 * helper that turns pending changes into a batch through a record provider.
 */
#include "platform/cloud/zone_sync_engine.h"
#include "platform/cloud/zone_sync_engine_helpers.h"
#include "platform/cloud/zone_sync_gate.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

namespace qvl {

namespace zone_sync_send {

// Named, not file-local: a send round's frame holds a set using it.
struct ChangeKeyHash {
    // The zone's name and owner are hashed with the record name, so records that share a name
    // across zones still spread over the buckets. The seed is fixed at 0, so equal keys hash alike
    // in every set.
    size_t operator()(const std::pair<int, CloudRecordID>& key) const noexcept
    {
        return size_t(qHashMulti(0, key.first, key.second.recordName, key.second.zone.zoneName,
                                 key.second.zone.ownerName));
    }
};

namespace {

using namespace std::chrono_literals;

// Failures worth trying again: the network, the server's load, the account
// being briefly away, a cancelled or lost answer. Anything else is final
// for this change; the delegate decides whether to queue it again.
bool keepsPending(const CloudError& error)
{
    // Matched by number, so a code not listed here lands in the default, and noteFailure then
    // takes the change off the pending list.
    switch (error.codeNumber()) {
    case 3: case 4: case 6: case 7: case 9: case 20: case 23: case 34: case 36:
        return true;
    default:
        return false;
    }
}

// Waits double between these two: 1 s, 2 s, 4 s and so on to 256 s at the ninth failure, then 300
// s from the tenth on.
constexpr auto firstRetry = 1000ms;
constexpr auto longestRetry = std::chrono::milliseconds(5 * 60 * 1000);

} // namespace
} // namespace zone_sync_send

// Both parameters are taken by value because the coroutine can suspend in the provider, and
// references to a caller's temporaries could dangle by then.
Task<ZoneSyncBatch> makeZoneSyncBatch(QList<PendingRecordZoneChange> changes, ZoneSyncRecordProvider provider)
{
    ZoneSyncBatch batch;
    int taken = 0;
    for (const auto& change : changes) {
        // Saves and deletes count against one shared limit, in the order the changes are listed.
        if (taken >= zoneSyncBatchLimit)
            break;
        if (change.kind == PendingRecordZoneChange::Kind::deleteRecord) {
            batch.recordIDsToDelete.push_back(change.id);
            ++taken;
            continue;
        }
        auto record = co_await provider(change.id);
        // A change without a record uses up no place in the batch and is not removed from the
        // pending list here.
        if (!record)
            continue;
        batch.recordsToSave.push_back(std::move(*record));
        ++taken;
    }
    co_return batch;
}

Task<void> ZoneSyncEngine::sendChanges()
{
    // Entering as a send lets this round in while a fetch lends the gate, or be picked out of the
    // queue between two of a fetch's pages.
    co_await m_gate->enter(true);
    std::exception_ptr failure;
    try {
        // The generation is read once the gate is held, so a round that queued for long belongs to
        // the generation current when its turn comes.
        co_await sendRound(m_generation);
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is kept until after this call: an exception that left earlier would keep the
    // gate held and block every later round.
    m_gate->leave();
    // Runs after a failed round too, so backoffs noted before the failure still get their timer.
    scheduleRetry();
    if (failure)
        std::rethrow_exception(failure);
}

bool ZoneSyncEngine::isDue(const PendingRecordZoneChange& change) const
{
    const auto it = m_retries.find(zone_sync_engine::retryKey(change));
    // A change with no retry entry has not failed since it was last forgotten and is due at once.
    return it == m_retries.end() || it->second.dueAt <= m_scheduler.elapsed();
}

// A final failure only puts the key into gone; the caller removes those changes from the pending
// list together through dropPending.
void ZoneSyncEngine::noteFailure(const PendingRecordZoneChange& change, const CloudError& error,
                                 std::set<ChangeKey>& gone)
{
    if (!zone_sync_send::keepsPending(error)) {
        forget(change, gone);
        return;
    }
    Retry& retry = m_retries[zone_sync_engine::retryKey(change)];
    ++retry.failures;
    // The change did reach the database this time, so passedOverCount must stop counting it.
    retry.passedOver = false;
    std::chrono::milliseconds wait;
    if (error.retryAfter()) {
        // A wait named by the error replaces the doubling and is not cut to longestRetry.
        wait = delayFromSeconds(*error.retryAfter());
    } else {
        wait = zone_sync_send::firstRetry;
        // With failures at 3 the loop doubles twice, giving 4 s. Stopping once the cap is reached
        // keeps a large failure count from overflowing the wait.
        for (int i = 1; i < retry.failures && wait < zone_sync_send::longestRetry; ++i)
            wait *= 2;
        wait = std::min(wait, zone_sync_send::longestRetry);
    }
    retry.dueAt = m_scheduler.elapsed() + wait;
}

void ZoneSyncEngine::notePassedOver(const PendingRecordZoneChange& change)
{
    Retry& retry = m_retries[zone_sync_engine::retryKey(change)];
    // The counter is shared with noteFailure, so a change that fails once and is then passed over
    // waits 2 s, not 1 s.
    ++retry.failures;
    retry.passedOver = true;
    std::chrono::milliseconds wait = zone_sync_send::firstRetry;
    for (int i = 1; i < retry.failures && wait < zone_sync_send::longestRetry; ++i)
        wait *= 2;
    retry.dueAt = m_scheduler.elapsed() + std::min(wait, zone_sync_send::longestRetry);
}

qsizetype ZoneSyncEngine::passedOverCount() const
{
    qsizetype count = 0;
    // Walks the pending list rather than m_retries, so an entry whose change is no longer pending
    // is not counted.
    for (const auto& change : m_state.pendingRecordZoneChanges) {
        const auto it = m_retries.find(zone_sync_engine::retryKey(change));
        if (it != m_retries.end() && it->second.passedOver)
            ++count;
    }
    return count;
}

void ZoneSyncEngine::forget(const PendingRecordZoneChange& change, std::set<ChangeKey>& gone)
{
    gone.insert(zone_sync_engine::retryKey(change));
    // With the entry gone, the same change queued again later starts without a wait and with a
    // fresh failure count.
    m_retries.erase(zone_sync_engine::retryKey(change));
}

void ZoneSyncEngine::dropPending(const std::set<ChangeKey>& gone)
{
    if (gone.empty())
        return;
    m_state.pendingRecordZoneChanges.removeIf(
        [&gone](const PendingRecordZoneChange& change) { return gone.contains(zone_sync_engine::retryKey(change)); });
}

std::optional<std::chrono::milliseconds> ZoneSyncEngine::nextRetryAt() const
{
    // Times are on the scheduler's elapsed clock and may already be past. The result stays empty
    // when no pending change has a retry entry; changes never tried do not count here.
    std::optional<std::chrono::milliseconds> earliest;
    for (const auto& change : m_state.pendingRecordZoneChanges) {
        const auto it = m_retries.find(zone_sync_engine::retryKey(change));
        if (it != m_retries.end() && (!earliest || it->second.dueAt < *earliest))
            earliest = it->second.dueAt;
    }
    return earliest;
}

void ZoneSyncEngine::scheduleRetry()
{
    const std::optional<std::chrono::milliseconds> earliest = nextRetryAt();
    if (!earliest || !m_automatic)
        return;
    // A send already due sooner (for changes added meanwhile) stays.
    if (m_sendTimer.isActive() && m_sendDueAt <= *earliest)
        return;
    // An overdue retry is moved up to now: due at 5 s with the clock at 8 s, m_sendDueAt becomes 8
    // s and the timer gets no real wait.
    m_sendDueAt = std::max(*earliest, m_scheduler.elapsed());
    m_sendTimer.start(m_sendDueAt - m_scheduler.elapsed());
}

// The generation is checked again after each database call and batch request, so answers that
// arrive for a cancelled round do not touch the pending changes.
Task<void> ZoneSyncEngine::sendRound(quint64 generation)
{
    ZoneSyncEvent willSend = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::willSendChanges);
    co_await deliver(std::move(willSend));
    std::exception_ptr failure;
    std::optional<CloudError> roundError;
    try {
        if (!m_state.pendingZoneSaves.isEmpty()) {
            // A copy, because the pending list can change while the call is awaited; only the
            // zones actually sent are removed afterwards.
            const QList<CloudZoneID> zones = m_state.pendingZoneSaves;
            ZoneSyncEvent e = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::sentDatabaseChanges);
            try {
                const QList<CloudZoneID> none;
                co_await m_database.modifyZones(zones, none);
                e.savedZones = zones;
            } catch (const CloudError& error) {
                // One error stands for all zones of the call. They stay pending, and the round
                // still goes on to the records.
                for (const auto& zone : zones)
                    e.failedZoneSaves.push_back({zone, error});
            }
            throwIfCancelled(generation);
            if (!e.savedZones.isEmpty())
                removePendingZoneSaves(e.savedZones);
            co_await deliver(std::move(e));
            co_await deliverState();
        }

        // Each change is tried at most once per round; the ones the provider
        // had no record for stay pending for a later round.
        // Sets, not lists: a first upload passes tens of thousands of
        // changes through one round.
        std::unordered_set<ChangeKey, zone_sync_send::ChangeKeyHash> tried;
        // What went to the database this round: a change looked at and not
        // among them, still pending at the end, was passed over.
        std::unordered_set<ChangeKey, zone_sync_send::ChangeKeyHash> sent;
        // The due list is rebuilt on each pass, so changes queued during an await can still join
        // this round. Each pass marks at least one change as tried or leaves the loop, which is
        // what makes it end.
        for (;;) {
            QList<PendingRecordZoneChange> due;
            for (const auto& change : m_state.pendingRecordZoneChanges) {
                if (!tried.contains(zone_sync_engine::retryKey(change)) && isDue(change))
                    due.push_back(change);
            }
            if (due.isEmpty())
                break;
            const std::optional<ZoneSyncBatch> batch = co_await m_delegate.nextRecordZoneChangeBatch(due, *this);
            throwIfCancelled(generation);
            // No batch: the delegate holds its sends back, and says why.
            if (!batch)
                break;
            if (batch->isEmpty()) {
                // Marked as tried but not sent, these get a backoff at the round's end. When the
                // delegate gives no batch at all, they are left unmarked and get none.
                for (const auto& change : due)
                    tried.insert(zone_sync_engine::retryKey(change));
                break;
            }
            // The changes up to the last one in the batch were looked at:
            // sent now, or passed over by the provider. Later ones wait for
            // the next batch of this round.
            std::set<CloudRecordID> batchSaves;
            for (const CloudRecord& record : batch->recordsToSave)
                batchSaves.insert(record.recordID());
            const std::set<CloudRecordID> batchDeletes(batch->recordIDsToDelete.begin(),
                                                       batch->recordIDsToDelete.end());
            // With A, B, C and D due and a batch of B and C, lastTaken is 2: A, B and C are tried,
            // A counts as passed over, and D is offered on the next pass.
            qsizetype lastTaken = -1;
            for (qsizetype i = 0; i < due.size(); ++i) {
                const bool inBatch = due[i].kind == PendingRecordZoneChange::Kind::save
                    ? batchSaves.contains(due[i].id)
                    : batchDeletes.contains(due[i].id);
                if (inBatch)
                    lastTaken = i;
            }
            for (qsizetype i = 0; i <= lastTaken; ++i)
                tried.insert(zone_sync_engine::retryKey(due[i]));
            // The batch holds nothing that was asked for, so none of it is sent.
            if (lastTaken < 0) {
                for (const auto& change : due)
                    tried.insert(zone_sync_engine::retryKey(change));
                break;
            }
            // Noted before the calls, so a change whose call fails is not also counted as passed
            // over; noteFailure sets its backoff.
            for (const CloudRecordID& id : batchSaves)
                sent.insert(zone_sync_engine::retryKey({PendingRecordZoneChange::Kind::save, id}));
            for (const CloudRecordID& id : batchDeletes)
                sent.insert(zone_sync_engine::retryKey({PendingRecordZoneChange::Kind::deleteRecord, id}));

            QList<CloudRecord> saves = batch->recordsToSave;
            QList<CloudRecordID> deletes = batch->recordIDsToDelete;
            while (!saves.isEmpty() || !deletes.isEmpty()) {
                // A delegate may return more than one call takes. Saves fill a call first and
                // deletes get the room left: were the limit 10, 12 saves and 3 deletes would go as
                // 10 saves, then 2 saves with 3 deletes.
                const qsizetype saveCount = std::min<qsizetype>(saves.size(), zoneSyncBatchLimit);
                const qsizetype deleteCount = std::min<qsizetype>(deletes.size(), zoneSyncBatchLimit - saveCount);
                const QList<CloudRecord> callSaves = saves.mid(0, saveCount);
                const QList<CloudRecordID> callDeletes = deletes.mid(0, deleteCount);
                saves.remove(0, saveCount);
                deletes.remove(0, deleteCount);

                CloudModifyResult result;
                std::optional<CloudError> whole;
                try {
                    result = co_await m_database.modifyRecords(callSaves, callDeletes);
                } catch (const CloudError& error) {
                    whole = error;
                    // A refused sign-in: the account is the same, it only
                    // needs signing in again; a new sign-in resumes at once.
                    if (error.code() == CloudErrorCode::accountTemporarilyUnavailable)
                        m_waitingForSignIn = true;
                }
                throwIfCancelled(generation);
                ZoneSyncEvent e = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::sentRecordZoneChanges);
                std::set<ChangeKey> gone;
                for (qsizetype i = 0; i < callSaves.size(); ++i) {
                    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, callSaves[i].recordID()};
                    // Answers are matched to saves by position. A list that is too short yields a
                    // default answer here, and one with neither an error nor a saved record is
                    // treated as a failure below.
                    const auto answer = whole ? std::nullopt : std::optional(result.saves.value(i));
                    const auto error = whole ? whole : answer->error;
                    if (!error && answer->saved) {
                        forget(change, gone);
                        e.savedRecords.push_back(*answer->saved);
                    } else {
                        const CloudError failed = error ? *error
                                                        : CloudError(CloudErrorCode::internalError,
                                                                     QStringLiteral("The save had no answer."));
                        noteFailure(change, failed, gone);
                        e.failedRecordSaves.push_back({callSaves[i], failed});
                    }
                }
                for (qsizetype i = 0; i < callDeletes.size(); ++i) {
                    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::deleteRecord, callDeletes[i]};
                    const auto error = whole ? whole : result.deletes.value(i).error;
                    if (!error) {
                        forget(change, gone);
                        e.deletedRecordIDs.push_back(callDeletes[i]);
                    } else {
                        noteFailure(change, *error, gone);
                        e.failedRecordDeletes.push_back({callDeletes[i], *error});
                    }
                }
                // Done before the event is delivered, so a change the delegate queues again while
                // handling it is not removed along with the old one.
                dropPending(gone);
                QList<CloudRecord> serverRecords;
                // Copied out now because the event, and the errors in it, are moved away by the
                // delivery.
                for (const auto& [record, error] : e.failedRecordSaves) {
                    if (error.serverRecord())
                        serverRecords.push_back(*error.serverRecord());
                }
                co_await deliver(std::move(e));
                // The conflicts' server records have been dealt with.
                m_database.releaseDownloads(serverRecords);
                co_await deliverState();
            }
        }
        // A change the delegate was asked for and neither sent nor dropped
        // would wait silently for whatever next starts a round: it is tried
        // again after a backoff, and the round ends with an error.
        qsizetype passedOver = 0;
        // Only what is still pending counts, so a change the delegate dropped during the round is
        // not reported as passed over.
        for (const auto& change : m_state.pendingRecordZoneChanges) {
            if (tried.contains(zone_sync_engine::retryKey(change)) && !sent.contains(zone_sync_engine::retryKey(change))) {
                notePassedOver(change);
                ++passedOver;
            }
        }
        if (passedOver > 0) {
            const QString text = passedOver == 1
                ? QStringLiteral("1 change waiting to upload was not sent; it is tried again shortly.")
                : QStringLiteral("%1 changes waiting to upload were not sent; they are tried again shortly.").arg(passedOver);
            reportDiagnostic(text);
            // This error reaches the delegate through the closing event only; sendChanges does not
            // throw for it.
            roundError = CloudError(CloudErrorCode::internalError, text);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    ZoneSyncEvent didSend = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::didSendChanges);
    // A thrown failure takes precedence over the passed-over error. The closing event goes out
    // before the rethrow, so the delegate sees the round end either way.
    didSend.error = failure ? zone_sync_engine::cloudErrorOf(failure) : roundError;
    co_await deliver(std::move(didSend));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qvl
