#include "platform/cloud/zone_sync_engine.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qvl {

namespace {

using namespace std::chrono_literals;

// Failures worth trying again: the network, the server's load, the account
// being briefly away, a cancelled or lost answer. Anything else is final
// for this change; the delegate decides whether to queue it again.
bool keepsPending(const CloudError& error)
{
    switch (error.codeNumber()) {
    case 3: case 4: case 6: case 7: case 9: case 20: case 23: case 34: case 36:
        return true;
    default:
        return false;
    }
}

constexpr auto firstRetry = 1000ms;
constexpr auto longestRetry = std::chrono::milliseconds(5 * 60 * 1000);
// The most zones one fetch of several asks for: enough that a folder of
// thousands is looked at a few times per round, few enough that a send
// behind the round is not held long.
constexpr qsizetype zonesPerFetch = 256;

std::pair<int, CloudRecordID> retryKey(const PendingRecordZoneChange& change)
{
    return {int(change.kind), change.id};
}

ZoneSyncEvent makeEvent(ZoneSyncEvent::Kind kind)
{
    ZoneSyncEvent e;
    e.kind = kind;
    return e;
}

} // namespace

// Lets one round run at a time; later ones wait their turn in order. A fetch
// may hand the gate to a waiting send between two of its pages and take it
// back right after that send, ahead of everything else that waits: a fetch
// that goes on for hours must not hold the sends back. While a fetch waits
// for a page it may lend the gate to sends: they go in one after another,
// on requests of their own, and the fetch takes the gate back when its page
// is there, after the send inside, ahead of every other send.
class ZoneSyncEngine::Gate {
public:
    struct Waiter {
        bool isSend = false;
        std::function<bool()> resume;
    };
    struct Awaiter {
        Gate& gate;
        bool isSend = false;
        bool first = false;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        ~Awaiter() { *alive = false; }
        bool await_ready() const noexcept
        {
            if (isSend && gate.m_lent && !gate.m_sendInside) {
                gate.m_sendInside = true;
                return true;
            }
            if (gate.m_busy)
                return false;
            gate.m_busy = true;
            return true;
        }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h)
        {
            auto state = async_detail::stateOf(h);
            Waiter waiter{isSend, [state, h, alive = alive] {
                              if (!*alive)
                                  return false;
                              async_detail::resumeLater(state, h, alive);
                              return true;
                          }};
            if (first)
                gate.m_waiters.push_front(std::move(waiter));
            else
                gate.m_waiters.push_back(std::move(waiter));
        }
        void await_resume() const noexcept {}
    };

    Awaiter enter(bool isSend) { return Awaiter{*this, isSend}; }
    // Waits for the gate ahead of everyone queued.
    Awaiter enterFirst() { return Awaiter{*this, false, true}; }
    bool isOpen() const { return !m_busy && m_waiters.empty(); }
    // Hands the gate to the next waiter that still waits, else opens it.
    // A send inside a lent gate hands it back to the fetch that waits for
    // it, else to the next send.
    void leave()
    {
        if (m_lent && m_sendInside) {
            m_sendInside = false;
            if (m_reclaim) {
                auto reclaim = std::exchange(m_reclaim, {});
                if (reclaim())
                    return;
            }
            if (handToSend())
                m_sendInside = true;
            return;
        }
        while (!m_waiters.empty()) {
            auto next = std::move(m_waiters.front());
            m_waiters.pop_front();
            if (next.resume())
                return;
        }
        m_busy = false;
    }
    // Hands the gate to the first send that still waits; false (the gate
    // stays with its holder) when none does.
    bool handToSend()
    {
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (!it->isSend) {
                ++it;
                continue;
            }
            auto resume = std::move(it->resume);
            it = m_waiters.erase(it);
            if (resume())
                return true;
        }
        return false;
    }

    // The holder (a fetch) lends the gate to sends while it waits for a
    // page; a send that waits goes in at once.
    void lendToSends()
    {
        m_lent = true;
        if (handToSend())
            m_sendInside = true;
    }
    // The holder takes a lent gate back once the send inside (if any) is
    // through.
    struct Reclaim {
        Gate& gate;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        ~Reclaim() { *alive = false; }
        bool await_ready() const noexcept
        {
            if (gate.m_sendInside)
                return false;
            gate.m_lent = false;
            return true;
        }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h)
        {
            auto state = async_detail::stateOf(h);
            gate.m_reclaim = [state, h, alive = alive, gate = &gate] {
                if (!*alive)
                    return false;
                gate->m_lent = false;
                async_detail::resumeLater(state, h, alive);
                return true;
            };
        }
        void await_resume() const noexcept {}
    };
    Reclaim takeBack() { return Reclaim{*this}; }

private:
    bool m_busy = false;
    std::deque<Waiter> m_waiters;
    bool m_lent = false;
    bool m_sendInside = false;
    std::function<bool()> m_reclaim;
};

namespace zone_sync_engine {

// Named, not file-local: a send round's frame holds a set using it.
struct ChangeKeyHash {
    size_t operator()(const std::pair<int, CloudRecordID>& key) const noexcept
    {
        return size_t(qHashMulti(0, key.first, key.second.recordName, key.second.zone.zoneName,
                                 key.second.zone.ownerName));
    }
};

namespace {
quint64 nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}
} // namespace

// Continuations seen in a round are kept by digest: a server handing out
// megabytes of token with every page must not fill memory with them.
QByteArray tokenDigest(const QByteArray& token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

// What a page cost, as the backend counted it, or else as the size of what
// it holds.
qint64 pageBytes(const CloudDatabaseChanges& changes)
{
    return changes.token.size() + 64 * (changes.changedZones.size() + changes.deletions.size());
}

qint64 pageBytes(const CloudZoneChanges& changes)
{
    if (changes.receivedBytes >= 0)
        return changes.receivedBytes;
    qint64 total = changes.token.size() + 64 * changes.deletedIDs.size();
    for (const CloudRecord& record : changes.records) {
        total += 256;
        for (const CloudField& field : record.fields()) {
            total += field.name.size();
            if (const auto* bytes = std::get_if<QByteArray>(&field.value))
                total += bytes->size();
            else if (const auto* text = std::get_if<QString>(&field.value))
                total += text->size() * 2;
            else if (const auto* asset = std::get_if<CloudAsset>(&field.value))
                total += std::max<qint64>(0, QFileInfo(asset->filePath).size());
            else
                total += 8;
        }
    }
    return total;
}

// The cloud error that ended a round, for the round's last event; a
// cancelled round is no failure to report.
std::optional<CloudError> cloudErrorOf(const std::exception_ptr& failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        if (error.code() == CloudErrorCode::operationCancelled)
            return std::nullopt;
        return error;
    } catch (...) {
        return CloudError(CloudErrorCode::internalError, QStringLiteral("The fetch failed."));
    }
}

// The records as far as releasing their downloads looks at them: their
// files and nothing else, so that a page's payloads go with the event that
// hands them over, not with this round's frame.
QList<CloudRecord> downloadsOf(const QList<CloudRecord>& records)
{
    QList<CloudRecord> files;
    for (const CloudRecord& record : records) {
        CloudRecord kept(record.recordID(), record.recordType());
        for (const CloudField& field : record.fields()) {
            if (std::holds_alternative<CloudAsset>(field.value))
                kept.setField(field.name, field.value);
        }
        if (!kept.fields().isEmpty())
            files << std::move(kept);
    }
    return files;
}
} // namespace zone_sync_engine

Task<ZoneSyncBatch> makeZoneSyncBatch(QList<PendingRecordZoneChange> changes, ZoneSyncRecordProvider provider)
{
    ZoneSyncBatch batch;
    int taken = 0;
    for (const auto& change : changes) {
        if (taken >= zoneSyncBatchLimit)
            break;
        if (change.kind == PendingRecordZoneChange::Kind::deleteRecord) {
            batch.recordIDsToDelete.push_back(change.id);
            ++taken;
            continue;
        }
        auto record = co_await provider(change.id);
        if (!record)
            continue;
        batch.recordsToSave.push_back(std::move(*record));
        ++taken;
    }
    co_return batch;
}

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
        m_retries.erase(retryKey(change));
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
    ZoneSyncEvent e = makeEvent(ZoneSyncEvent::Kind::stateUpdate);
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
    ZoneSyncEvent e = makeEvent(ZoneSyncEvent::Kind::accountChange);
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

void ZoneSyncEngine::checkFetchProgress(const QByteArray& token, bool moreComing, std::set<QByteArray>& seen,
                                        int pages, FetchRoundUse& round, qint64 pageBytes) const
{
    if (token.size() > zoneSyncTokenMaxBytes)
        throw CloudError(CloudErrorCode::serverRejectedRequest,
                         QStringLiteral("The server sent a sync token of %1 KB, far longer than any real one, so "
                                        "getting changes stopped. Try again later.")
                             .arg(token.size() / 1024));
    round.bytes += std::max<qint64>(0, pageBytes);
    if (!moreComing)
        return;
    if (!seen.insert(zone_sync_engine::tokenDigest(token)).second)
        throw CloudError(CloudErrorCode::serverRejectedRequest,
                         QStringLiteral("The server sent the same changes again and again, so getting changes stopped. "
                                        "Try again later."));
    if (pages >= m_fetchPageLimit)
        throw CloudError(CloudErrorCode::limitExceeded,
                         QStringLiteral("The server kept sending more changes than one sync can take (%1 pages), so "
                                        "getting changes stopped. Try again later.")
                             .arg(m_fetchPageLimit));
    if (round.bytes > m_fetchRoundBytes)
        throw CloudError(CloudErrorCode::limitExceeded,
                         QStringLiteral("The server sent more than one sync takes (%1 MB), so getting changes stopped "
                                        "for now; the next sync goes on from there.")
                             .arg(m_fetchRoundBytes / (1024 * 1024)));
    if (m_scheduler.elapsed() - round.startedAt > m_fetchRoundDuration)
        throw CloudError(CloudErrorCode::limitExceeded,
                         QStringLiteral("Getting changes took longer than one sync may (%1 minutes), so it stopped "
                                        "for now; the next sync goes on from there.")
                             .arg(m_fetchRoundDuration.count() / 60'000));
}

Task<void> ZoneSyncEngine::letSendsThrough()
{
    if (!m_gate->handToSend())
        co_return;
    co_await m_gate->enterFirst();
}

template <typename T>
Task<T> ZoneSyncEngine::whileLendingToSends(Task<T> request)
{
    if (!m_database.sendsWhileFetching())
        co_return co_await std::move(request);
    m_gate->lendToSends();
    std::optional<T> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await m_gate->takeBack();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*answer);
}

Task<void> ZoneSyncEngine::fetchChanges()
{
    co_await m_gate->enter(false);
    std::exception_ptr failure;
    try {
        co_await fetchRound(m_generation);
    } catch (...) {
        failure = std::current_exception();
    }
    m_gate->leave();
    if (failure)
        std::rethrow_exception(failure);
}

Task<void> ZoneSyncEngine::sendChanges()
{
    co_await m_gate->enter(true);
    std::exception_ptr failure;
    try {
        co_await sendRound(m_generation);
    } catch (...) {
        failure = std::current_exception();
    }
    m_gate->leave();
    scheduleRetry();
    if (failure)
        std::rethrow_exception(failure);
}

Task<void> ZoneSyncEngine::fetchZone(quint64 generation, CloudZoneID zone, std::optional<CloudZoneFetchAnswer> first,
                                     FetchRoundUse& round, bool& stateOwed)
{
    ZoneSyncEvent will = makeEvent(ZoneSyncEvent::Kind::willFetchRecordZoneChanges);
    will.zone = zone;
    co_await deliver(std::move(will));
    std::optional<CloudError> zoneError;
    std::set<QByteArray> zoneTokens{
        zone_sync_engine::tokenDigest(m_state.zoneTokens.count(zone) ? m_state.zoneTokens[zone] : QByteArray())};
    for (int pages = 1;; ++pages) {
        const auto token = m_state.zoneTokens.count(zone) ? m_state.zoneTokens[zone] : QByteArray();
        CloudZoneChanges changes;
        try {
            if (pages == 1 && first && first->error)
                throw *first->error;
            if (pages == 1 && first && first->changes)
                changes = std::move(*first->changes);
            else
                changes = co_await whileLendingToSends(m_database.fetchZoneChanges(zone, token, 400));
            checkFetchProgress(changes.token, changes.moreComing, zoneTokens, pages, round,
                               zone_sync_engine::pageBytes(changes));
        } catch (const CloudError& error) {
            zoneError = error;
            // What came with a page that is not taken goes at once.
            m_database.releaseDownloads(changes.records);
        }
        throwIfCancelled(generation);
        if (zoneError)
            break;
        m_state.zoneTokens[zone] = changes.token;
        if (!changes.records.isEmpty() || !changes.deletedIDs.isEmpty() || !changes.lostOwnSaves.isEmpty()) {
            ZoneSyncEvent e = makeEvent(ZoneSyncEvent::Kind::fetchedRecordZoneChanges);
            const QList<CloudRecord> downloads = zone_sync_engine::downloadsOf(changes.records);
            e.modifications = std::move(changes.records);
            e.deletions = changes.deletedIDs;
            e.lostOwnSaves = changes.lostOwnSaves;
            std::exception_ptr handling;
            try {
                co_await deliver(std::move(e));
            } catch (...) {
                handling = std::current_exception();
            }
            // The delegate has taken what it needs of the records
            // (or refused them); their downloaded files may go.
            m_database.releaseDownloads(downloads);
            if (handling)
                std::rethrow_exception(handling);
            co_await deliverState();
            stateOwed = false;
        } else if (changes.token != token) {
            stateOwed = true;
        }
        if (!changes.moreComing)
            break;
        co_await letSendsThrough();
        throwIfCancelled(generation);
    }
    if (zoneError && zoneError->code() == CloudErrorCode::zoneNotFound)
        m_state.zoneTokens.erase(zone);
    ZoneSyncEvent did = makeEvent(ZoneSyncEvent::Kind::didFetchRecordZoneChanges);
    did.zone = zone;
    did.error = zoneError;
    co_await deliver(std::move(did));
    if (zoneError && zoneError->code() != CloudErrorCode::zoneNotFound)
        throw *zoneError;
}

Task<void> ZoneSyncEngine::fetchRound(quint64 generation)
{
    co_await checkAccount();
    throwIfCancelled(generation);
    if (m_waitingForSignIn)
        throw CloudError(CloudErrorCode::accountTemporarilyUnavailable,
                         QStringLiteral("The account needs signing in again before sync can go on."));
    if (!m_state.lastAccount)
        throw CloudError(CloudErrorCode::notAuthenticated, QStringLiteral("No account is signed in."));

    ZoneSyncEvent willFetch = makeEvent(ZoneSyncEvent::Kind::willFetchChanges);
    co_await deliver(std::move(willFetch));
    std::exception_ptr failure;
    // A zone's page that brought nothing moves only its token: the state
    // (every zone's token and every pending change) is handed over once for
    // all such pages, at the round's end or with the next page that brings
    // news, not once per zone of a folder of thousands.
    bool stateOwed = false;
    try {
        // Database changes: which zones appeared or went away.
        std::set<CloudZoneID> zones;
        for (const auto& [zone, token] : m_state.zoneTokens)
            zones.insert(zone);
        // The zones the zone list names are fetched whatever else is said.
        std::set<CloudZoneID> named;
        FetchRoundUse round{m_scheduler.elapsed(), 0};
        std::set<QByteArray> databaseTokens{zone_sync_engine::tokenDigest(m_state.databaseToken)};
        for (int pages = 1;; ++pages) {
            const CloudDatabaseChanges changes =
                co_await whileLendingToSends(m_database.fetchDatabaseChanges(m_state.databaseToken));
            throwIfCancelled(generation);
            checkFetchProgress(changes.token, changes.moreComing, databaseTokens, pages, round,
                               zone_sync_engine::pageBytes(changes));
            for (const auto& zone : changes.changedZones) {
                zones.insert(zone);
                named.insert(zone);
            }
            for (const auto& deletion : changes.deletions) {
                zones.erase(deletion.zone);
                named.erase(deletion.zone);
                m_state.zoneTokens.erase(deletion.zone);
            }
            m_state.databaseToken = changes.token;
            if (!changes.changedZones.isEmpty() || !changes.deletions.isEmpty()) {
                ZoneSyncEvent e = makeEvent(ZoneSyncEvent::Kind::fetchedDatabaseChanges);
                e.modifiedZones = changes.changedZones;
                e.zoneDeletions = changes.deletions;
                co_await deliver(std::move(e));
            }
            co_await deliverState();
            if (!changes.moreComing)
                break;
            co_await letSendsThrough();
            throwIfCancelled(generation);
        }

        // Only the zones the delegate keeps, when it named them: what a
        // peer put in others costs this round nothing.
        if (m_fetchedZones) {
            std::erase_if(zones, [this](const CloudZoneID& zone) { return !m_fetchedZones->count(zone); });
            std::erase_if(m_state.zoneTokens,
                          [this](const auto& entry) { return !m_fetchedZones->count(entry.first); });
        }

        // Of the others, those the database says may have news: a round
        // over thousands of zones fetches what changed. One that cannot
        // tell, or fails to, has every zone fetched. A zone without news is
        // reported fetched with nothing new, as a fetch of it would be.
        std::set<CloudZoneID> quiet;
        std::map<CloudZoneID, QByteArray> asked;
        for (const CloudZoneID& zone : zones) {
            if (!named.count(zone))
                asked[zone] = m_state.zoneTokens.count(zone) ? m_state.zoneTokens[zone] : QByteArray();
        }
        if (!asked.empty()) {
            std::optional<std::set<CloudZoneID>> news;
            try {
                news = co_await whileLendingToSends(m_database.zonesWithNews(asked));
            } catch (const CloudError&) {
            }
            throwIfCancelled(generation);
            if (news) {
                for (const auto& [zone, token] : asked) {
                    if (!news->count(zone))
                        quiet.insert(zone);
                }
            }
        }

        // The zones with news are asked for many at a time (a folder answers
        // them all under one look at it, where each alone would cost that
        // look), each zone's events still in the round's order.
        const std::vector<CloudZoneID> ordered(zones.begin(), zones.end());
        for (std::size_t at = 0; at < ordered.size();) {
            const CloudZoneID zone = ordered[at];
            if (quiet.count(zone)) {
                ZoneSyncEvent will = makeEvent(ZoneSyncEvent::Kind::willFetchRecordZoneChanges);
                will.zone = zone;
                co_await deliver(std::move(will));
                ZoneSyncEvent did = makeEvent(ZoneSyncEvent::Kind::didFetchRecordZoneChanges);
                did.zone = zone;
                co_await deliver(std::move(did));
                ++at;
                continue;
            }
            QList<CloudZoneFetch> asking;
            for (std::size_t next = at;
                 next < ordered.size() && !quiet.count(ordered[next]) && asking.size() < zonesPerFetch; ++next) {
                const auto token = m_state.zoneTokens.find(ordered[next]);
                asking.push_back(
                    CloudZoneFetch{ordered[next], token == m_state.zoneTokens.end() ? QByteArray() : token->second});
            }
            if (asking.size() == 1) {
                std::optional<CloudZoneFetchAnswer> none;
                co_await fetchZone(generation, zone, std::move(none), round, stateOwed);
                ++at;
                continue;
            }
            QList<CloudZoneFetchAnswer> answers;
            std::optional<CloudError> callError;
            try {
                answers = co_await whileLendingToSends(m_database.fetchZonesChanges(asking, 400));
            } catch (const CloudError& error) {
                callError = error;
            }
            throwIfCancelled(generation);
            // The answers go with the zones asked, in their order; a call
            // that failed is the first zone's failure, as its fetch alone
            // would have been.
            if (callError) {
                std::optional<CloudZoneFetchAnswer> failed = CloudZoneFetchAnswer{zone, std::nullopt, *callError};
                co_await fetchZone(generation, zone, std::move(failed), round, stateOwed);
                ++at;
                continue;
            }
            std::size_t answered = 0;
            for (CloudZoneFetchAnswer& answer : answers) {
                if (answered >= std::size_t(asking.size()) || !(answer.zone == asking[qsizetype(answered)].zone))
                    break;
                const CloudZoneID answeredZone = answer.zone;
                std::optional<CloudZoneFetchAnswer> page = std::move(answer);
                co_await fetchZone(generation, answeredZone, std::move(page), round, stateOwed);
                ++answered;
            }
            // What came with answers past the ones taken goes at once; their
            // zones are asked for again.
            for (qsizetype left = qsizetype(answered); left < answers.size(); ++left) {
                if (answers[left].changes)
                    m_database.releaseDownloads(answers[left].changes->records);
            }
            if (answered == 0) {
                std::optional<CloudZoneFetchAnswer> none;
                co_await fetchZone(generation, zone, std::move(none), round, stateOwed);
                answered = 1;
            }
            at += answered;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Not for a round cancelled: what it moved is not this engine's to keep.
    if (stateOwed && generation == m_generation)
        co_await deliverState();
    ZoneSyncEvent didFetch = makeEvent(ZoneSyncEvent::Kind::didFetchChanges);
    didFetch.error = zone_sync_engine::cloudErrorOf(failure);
    co_await deliver(std::move(didFetch));
    if (failure)
        std::rethrow_exception(failure);
}

bool ZoneSyncEngine::isDue(const PendingRecordZoneChange& change) const
{
    const auto it = m_retries.find(retryKey(change));
    return it == m_retries.end() || it->second.dueAt <= m_scheduler.elapsed();
}

void ZoneSyncEngine::noteFailure(const PendingRecordZoneChange& change, const CloudError& error,
                                 std::set<ChangeKey>& gone)
{
    if (!keepsPending(error)) {
        forget(change, gone);
        return;
    }
    Retry& retry = m_retries[retryKey(change)];
    ++retry.failures;
    retry.passedOver = false;
    std::chrono::milliseconds wait;
    if (error.retryAfter()) {
        wait = delayFromSeconds(*error.retryAfter());
    } else {
        wait = firstRetry;
        for (int i = 1; i < retry.failures && wait < longestRetry; ++i)
            wait *= 2;
        wait = std::min(wait, longestRetry);
    }
    retry.dueAt = m_scheduler.elapsed() + wait;
}

void ZoneSyncEngine::notePassedOver(const PendingRecordZoneChange& change)
{
    Retry& retry = m_retries[retryKey(change)];
    ++retry.failures;
    retry.passedOver = true;
    std::chrono::milliseconds wait = firstRetry;
    for (int i = 1; i < retry.failures && wait < longestRetry; ++i)
        wait *= 2;
    retry.dueAt = m_scheduler.elapsed() + std::min(wait, longestRetry);
}

qsizetype ZoneSyncEngine::passedOverCount() const
{
    qsizetype count = 0;
    for (const auto& change : m_state.pendingRecordZoneChanges) {
        const auto it = m_retries.find(retryKey(change));
        if (it != m_retries.end() && it->second.passedOver)
            ++count;
    }
    return count;
}

void ZoneSyncEngine::forget(const PendingRecordZoneChange& change, std::set<ChangeKey>& gone)
{
    gone.insert(retryKey(change));
    m_retries.erase(retryKey(change));
}

void ZoneSyncEngine::dropPending(const std::set<ChangeKey>& gone)
{
    if (gone.empty())
        return;
    m_state.pendingRecordZoneChanges.removeIf(
        [&gone](const PendingRecordZoneChange& change) { return gone.contains(retryKey(change)); });
}

std::optional<std::chrono::milliseconds> ZoneSyncEngine::nextRetryAt() const
{
    std::optional<std::chrono::milliseconds> earliest;
    for (const auto& change : m_state.pendingRecordZoneChanges) {
        const auto it = m_retries.find(retryKey(change));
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
    m_sendDueAt = std::max(*earliest, m_scheduler.elapsed());
    m_sendTimer.start(m_sendDueAt - m_scheduler.elapsed());
}

Task<void> ZoneSyncEngine::sendRound(quint64 generation)
{
    ZoneSyncEvent willSend = makeEvent(ZoneSyncEvent::Kind::willSendChanges);
    co_await deliver(std::move(willSend));
    std::exception_ptr failure;
    std::optional<CloudError> roundError;
    try {
        if (!m_state.pendingZoneSaves.isEmpty()) {
            const QList<CloudZoneID> zones = m_state.pendingZoneSaves;
            ZoneSyncEvent e = makeEvent(ZoneSyncEvent::Kind::sentDatabaseChanges);
            try {
                const QList<CloudZoneID> none;
                co_await m_database.modifyZones(zones, none);
                e.savedZones = zones;
            } catch (const CloudError& error) {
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
        std::unordered_set<ChangeKey, zone_sync_engine::ChangeKeyHash> tried;
        // What went to the database this round: a change looked at and not
        // among them, still pending at the end, was passed over.
        std::unordered_set<ChangeKey, zone_sync_engine::ChangeKeyHash> sent;
        for (;;) {
            QList<PendingRecordZoneChange> due;
            for (const auto& change : m_state.pendingRecordZoneChanges) {
                if (!tried.contains(retryKey(change)) && isDue(change))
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
                for (const auto& change : due)
                    tried.insert(retryKey(change));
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
            qsizetype lastTaken = -1;
            for (qsizetype i = 0; i < due.size(); ++i) {
                const bool inBatch = due[i].kind == PendingRecordZoneChange::Kind::save
                    ? batchSaves.contains(due[i].id)
                    : batchDeletes.contains(due[i].id);
                if (inBatch)
                    lastTaken = i;
            }
            for (qsizetype i = 0; i <= lastTaken; ++i)
                tried.insert(retryKey(due[i]));
            if (lastTaken < 0) {
                for (const auto& change : due)
                    tried.insert(retryKey(change));
                break;
            }
            for (const CloudRecordID& id : batchSaves)
                sent.insert(retryKey({PendingRecordZoneChange::Kind::save, id}));
            for (const CloudRecordID& id : batchDeletes)
                sent.insert(retryKey({PendingRecordZoneChange::Kind::deleteRecord, id}));

            QList<CloudRecord> saves = batch->recordsToSave;
            QList<CloudRecordID> deletes = batch->recordIDsToDelete;
            while (!saves.isEmpty() || !deletes.isEmpty()) {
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
                ZoneSyncEvent e = makeEvent(ZoneSyncEvent::Kind::sentRecordZoneChanges);
                std::set<ChangeKey> gone;
                for (qsizetype i = 0; i < callSaves.size(); ++i) {
                    const PendingRecordZoneChange change{PendingRecordZoneChange::Kind::save, callSaves[i].recordID()};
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
                dropPending(gone);
                QList<CloudRecord> serverRecords;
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
        for (const auto& change : m_state.pendingRecordZoneChanges) {
            if (tried.contains(retryKey(change)) && !sent.contains(retryKey(change))) {
                notePassedOver(change);
                ++passedOver;
            }
        }
        if (passedOver > 0) {
            const QString text = passedOver == 1
                ? QStringLiteral("1 change waiting to upload was not sent; it is tried again shortly.")
                : QStringLiteral("%1 changes waiting to upload were not sent; they are tried again shortly.").arg(passedOver);
            reportDiagnostic(text);
            roundError = CloudError(CloudErrorCode::internalError, text);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    ZoneSyncEvent didSend = makeEvent(ZoneSyncEvent::Kind::didSendChanges);
    didSend.error = failure ? zone_sync_engine::cloudErrorOf(failure) : roundError;
    co_await deliver(std::move(didSend));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qvl
