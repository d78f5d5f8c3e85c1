#include "platform/cloud/zone_sync_engine.h"

#include "platform/cloud/zone_sync_engine_helpers.h"
#include "platform/cloud/zone_sync_gate.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

namespace {

using namespace std::chrono_literals;

} // namespace

namespace zone_sync_engine {
namespace {
quint64 nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}
} // namespace
} // namespace zone_sync_engine

ZoneSyncEngine::ZoneSyncEngine(CloudDatabase& database, std::optional<QByteArray> serialization,
                               ZoneSyncDelegate& delegate, TaskScheduler& scheduler, QObject* parent)
    : QObject(parent), m_serial(zone_sync_engine::nextSerial()), m_database(database), m_delegate(delegate),
      m_scheduler(scheduler),
      m_gate(std::make_unique<Gate>()), m_sendTimer([this] {
          if (m_automatic)
              (void)spawn(this, sendChanges(), m_scheduler);
      })
{
    m_sendTimer.setScheduler(&scheduler);
    if (serialization) {
        if (auto state = ZoneSyncState::decode(*serialization))
            m_state = std::move(*state);
        else
            reportDiagnostic(QStringLiteral("The saved sync engine state could not be read; starting afresh."));
    }
    connect(&database, &CloudDatabase::changesAvailable, this, [this] {
        if (m_automatic)
            (void)spawn(this, fetchChanges(), m_scheduler);
    });
    connect(&database, &CloudDatabase::accountChanged, this, [this] { (void)spawn(this, recheckAccount(), m_scheduler); });
}

ZoneSyncEngine::~ZoneSyncEngine() = default;

void ZoneSyncEngine::addPendingRecordZoneChanges(const QList<PendingRecordZoneChange>& changes)
{
    // As if each change were added in turn (skipped when the same change is
    // pending; else any pending change of that record goes and it is
    // appended), but with one pass over the pending list rather than one per
    // change: a first join queues tens of thousands at once. A copy first:
    // the list given may be our own.
    using Kind = PendingRecordZoneChange::Kind;
    const QList<PendingRecordZoneChange> adding = changes;
    QList<PendingRecordZoneChange>& pending = m_state.pendingRecordZoneChanges;
    std::set<std::pair<CloudRecordID, Kind>> present;
    for (const auto& change : pending)
        present.insert({change.id, change.kind});
    std::set<CloudRecordID> removedFromPending;
    std::vector<PendingRecordZoneChange> appended;
    std::vector<bool> kept;
    std::map<CloudRecordID, std::size_t> appendedAt;
    for (const auto& change : adding) {
        if (present.count({change.id, change.kind}))
            continue;
        present.erase({change.id, Kind::save});
        present.erase({change.id, Kind::deleteRecord});
        removedFromPending.insert(change.id);
        if (const auto at = appendedAt.find(change.id); at != appendedAt.end())
            kept[at->second] = false;
        appendedAt[change.id] = appended.size();
        appended.push_back(change);
        kept.push_back(true);
        present.insert({change.id, change.kind});
    }
    if (appended.empty())
        return;
    if (!removedFromPending.empty())
        pending.removeIf([&removedFromPending](const PendingRecordZoneChange& c) { return removedFromPending.count(c.id) > 0; });
    for (std::size_t i = 0; i < appended.size(); ++i) {
        if (kept[i])
            pending.push_back(appended[i]);
    }
    scheduleSend(1000ms);
}

void ZoneSyncEngine::removePendingRecordZoneChanges(const QList<PendingRecordZoneChange>& changes)
{
    // A copy first: `changes` may be the pending list itself (a caller
    // clearing everything passes pendingRecordZoneChanges()), which the loop
    // changes under it.
    const QList<PendingRecordZoneChange> removing = changes;
    for (const auto& change : removing) {
        m_state.pendingRecordZoneChanges.removeAll(change);
        m_retries.erase(zone_sync_engine::retryKey(change));
    }
}

void ZoneSyncEngine::addPendingZoneSaves(const QList<CloudZoneID>& zones)
{
    const QList<CloudZoneID> adding = zones;
    bool added = false;
    for (const auto& zone : adding) {
        if (!m_state.pendingZoneSaves.contains(zone)) {
            m_state.pendingZoneSaves.push_back(zone);
            added = true;
        }
    }
    if (added)
        scheduleSend(1000ms);
}

void ZoneSyncEngine::removePendingZoneSaves(const QList<CloudZoneID>& zones)
{
    const QList<CloudZoneID> removing = zones;
    for (const auto& zone : removing)
        m_state.pendingZoneSaves.removeAll(zone);
}

void ZoneSyncEngine::setAutomaticallySync(bool on)
{
    m_automatic = on;
    // Additions made while it was off armed nothing, and neither did the
    // changes the saved state brought from the last run (one that waited
    // for a folder that could not be written, say): no later event need
    // ever come to start a send for them, and adding the same change again
    // arms nothing either.
    if (on && (!m_state.pendingRecordZoneChanges.isEmpty() || !m_state.pendingZoneSaves.isEmpty()))
        scheduleSend(1000ms);
}

void ZoneSyncEngine::retryWaitingNow()
{
    m_retries.clear();
    if (!m_state.pendingRecordZoneChanges.isEmpty() || !m_state.pendingZoneSaves.isEmpty())
        scheduleSend(0ms);
}

void ZoneSyncEngine::scheduleSend(std::chrono::milliseconds delay)
{
    if (!m_automatic)
        return;
    // A send due later (a retry's wait) must not hold back new changes.
    const auto due = m_scheduler.elapsed() + delay;
    if (!m_sendTimer.isActive() || m_sendDueAt > due) {
        m_sendDueAt = due;
        m_sendTimer.start(delay);
    }
}

void ZoneSyncEngine::cancelOperations()
{
    ++m_generation;
}

void ZoneSyncEngine::retire()
{
    m_automatic = false;
    m_sendTimer.stop();
    cancelOperations();
    disconnect(&m_database, nullptr, this, nullptr);
}

bool ZoneSyncEngine::isIdle() const
{
    return m_gate->isOpen() && m_delivering == 0 && m_accountChecks == 0;
}

void ZoneSyncEngine::throwIfCancelled(quint64 generation) const
{
    if (generation != m_generation)
        throw CloudError(CloudErrorCode::operationCancelled, QStringLiteral("The operation was cancelled."));
}

Task<void> ZoneSyncEngine::deliver(ZoneSyncEvent e)
{
    // Events go in as named values: g++ 12 mishandles temporaries with
    // destructors inside a co_await expression.
    ++m_delivering;
    std::exception_ptr failure;
    try {
        co_await m_delegate.handleEvent(std::move(e), *this);
    } catch (...) {
        failure = std::current_exception();
    }
    --m_delivering;
    if (failure)
        std::rethrow_exception(failure);
}

Task<void> ZoneSyncEngine::deliverState()
{
    ZoneSyncEvent e = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::stateUpdate);
    e.stateSerialization = serialization();
    co_await deliver(std::move(e));
}

Task<void> ZoneSyncEngine::checkAccount()
{
    ++m_accountChecks;
    std::optional<CloudAccount> answered;
    std::exception_ptr failure;
    try {
        answered = co_await m_database.accountStatus();
    } catch (...) {
        failure = std::current_exception();
    }
    --m_accountChecks;
    if (failure)
        std::rethrow_exception(failure);
    const CloudAccount account = *answered;
    if (account.status == CloudAccountStatus::temporarilyUnavailable) {
        m_waitingForSignIn = true;
        co_return;
    }
    if (account.status != CloudAccountStatus::couldNotDetermine)
        m_waitingForSignIn = false;
    std::optional<QString> now;
    if (account.status == CloudAccountStatus::available && !account.userRecordName.isEmpty())
        now = account.userRecordName;
    // An account that cannot be determined now is no sign-out.
    if (account.status == CloudAccountStatus::couldNotDetermine || now == m_state.lastAccount)
        co_return;
    ZoneSyncEvent e = zone_sync_engine::makeEvent(ZoneSyncEvent::Kind::accountChange);
    e.previousUser = m_state.lastAccount.value_or(QString());
    e.currentUser = now.value_or(QString());
    e.mergedUsers = account.mergedAccounts;
    if (!m_state.lastAccount)
        e.accountChange = ZoneSyncEvent::AccountChange::signIn;
    else if (!now)
        e.accountChange = ZoneSyncEvent::AccountChange::signOut;
    else if (account.mergedAccounts.contains(*m_state.lastAccount))
        e.accountChange = ZoneSyncEvent::AccountChange::merged;
    else
        e.accountChange = ZoneSyncEvent::AccountChange::switchAccounts;
    m_state.lastAccount = now;
    // An account merged into another made at once over the same data keeps
    // what was fetched and queued: it is that data.
    if (e.accountChange != ZoneSyncEvent::AccountChange::signIn
        && e.accountChange != ZoneSyncEvent::AccountChange::merged) {
        // What was fetched or queued belongs to the other account.
        m_state.databaseToken.clear();
        m_state.zoneTokens.clear();
        m_state.pendingRecordZoneChanges.clear();
        m_state.pendingZoneSaves.clear();
        m_retries.clear();
    }
    co_await deliver(std::move(e));
    co_await deliverState();
}

Task<void> ZoneSyncEngine::recheckAccount()
{
    const bool wasWaiting = m_waitingForSignIn;
    const std::optional<QString> before = m_state.lastAccount;
    co_await checkAccount();
    if (!wasWaiting || m_waitingForSignIn || !m_state.lastAccount || m_state.lastAccount != before || !m_automatic)
        co_return;
    // Signed in again to the same account: what waited goes up now, not at
    // the end of a backoff that grew while the sign-in was refused.
    m_retries.clear();
    scheduleSend(0ms);
    co_await fetchChanges();
}

} // namespace qvl
