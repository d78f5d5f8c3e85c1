// The engine's ledgers and the small operations around them, the server-
// setup pause, the calls into the record-zone engine and the exclusive
// section.

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "platform/async/background.h"
#include "platform/async/files_queue.h"
#include "sync/engine/sync_error_texts.h"

#include <functional>

namespace qvl {

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace mac_cloud_sync_ledgers {

// Suspends the task until the exclusive section hands it the turn.
class WaitTurn {
public:
    explicit WaitTurn(std::deque<std::function<bool()>>& waiters) : m_waiters(waiters) {}
    ~WaitTurn() { *m_alive = false; }
    WaitTurn(const WaitTurn&) = delete;
    WaitTurn& operator=(const WaitTurn&) = delete;

    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        m_waiters.push_back([state, h, alive = m_alive] {
            if (!*alive)
                return false;
            async_detail::resumeLater(state, h, alive);
            return true;
        });
    }
    void await_resume() const noexcept {}

private:
    std::deque<std::function<bool()>>& m_waiters;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mac_cloud_sync_ledgers

// ----- ledgers ------------------------------------------------------------------------

SyncLedger MacCloudSync::ledger(SyncDataset dataset) const
{
    const auto it = m_ledgers.find(dataset);
    return it == m_ledgers.end() ? SyncLedger() : it->second;
}

bool MacCloudSync::commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 serial)
{
    if (!m_engine || m_engine->serial() != serial)
        return false;
    // Taken whole and the old one freed elsewhere: at tens of thousands of
    // entries either a copy or a free here stalls the window.
    auto replaced = std::make_shared<SyncLedger>(std::exchange(m_ledgers[dataset], std::move(ledger)));
    async_detail::startInPool([replaced = std::move(replaced)]() mutable { replaced.reset(); });
    m_unsavedLedgers.insert(dataset);
    scheduleStateSave();
    ++m_generations[dataset];
    return true;
}

QDateTime MacCloudSync::touchDate(SyncDataset dataset) const
{
    const auto it = m_touchedAt.find(dataset);
    return it == m_touchedAt.end() ? syncEpoch() : it->second;
}

void MacCloudSync::noteDatasetChanged(SyncDataset dataset)
{
    const QDateTime now = m_scheduler.currentDateTime();
    m_meta.datasetChangedAt[dataset] = now;
    SyncDatasetDates published = m_datasetChangedAt;
    published[dataset] = now;
    publish(m_datasetChangedAt, published, &MacCloudSync::datasetChangedAtChanged);
    m_metaUnsaved = true;
    scheduleStateSave();
}

void MacCloudSync::forgetServerCopy(SyncDataset dataset, const QString& key)
{
    const auto known = m_ledgers.find(dataset);
    if (known == m_ledgers.end())
        return;
    if (!known->second.entries.contains(key))
        return;
    SyncLedgerEntry& entry = known->second.entries[key];
    entry.systemFields.reset();
    entry.serverModifiedAt.reset();
    m_unsavedLedgers.insert(dataset);
    scheduleStateSave();
}

void MacCloudSync::pauseSendsForServerSetup(bool pause)
{
    m_problems[ProblemSource::send] = serverSetupText();
    if (pause && !m_sendsPausedForServerSetup) {
        m_sendsPausedForServerSetup = true;
        if (!m_statusPart.notice()) {
            SyncNotice notice;
            notice.title = localized(QStringLiteral("iCloud Isn't Set Up Yet"));
            notice.message = serverSetupText();
            notice.date = m_scheduler.currentDateTime();
            setNotice(notice);
        }
    }
    updateStatus();
}

Task<void> MacCloudSync::fetchThenRediff(quint64 serial, std::set<SyncDataset> datasets)
{
    // A failed fetch is not reported here; the datasets are diffed again all
    // the same.
    (void)co_await engineCall(serial, false);
    if (engineSerial() != serial)
        co_return;
    m_dirty.insert(datasets.begin(), datasets.end());
    scheduleDiff(0.5);
}

Task<bool> MacCloudSync::engineCall(quint64 serial, bool send)
{
    ZoneSyncEngine* engine = nullptr;
    for (const auto& candidate : m_engines) {
        if (candidate->serial() == serial)
            engine = candidate.get();
    }
    if (!engine)
        co_return true;
    try {
        if (send)
            co_await engine->sendChanges();
        else
            co_await engine->fetchChanges();
    } catch (const CloudError& error) {
        // A fetch in the background that fails is shown (offline, waiting
        // for the folder), not taken for an up-to-date copy.
        if (!send && error.code() != CloudErrorCode::operationCancelled && engineSerial() == serial)
            handleSyncError(error, QStringLiteral("getting changes from ") + placeName(), ProblemSource::fetch);
        co_return true;
    } catch (...) {
        co_return true;
    }
    co_return false;
}

// ----- the exclusive section ---------------------------------------------------------

Task<void> MacCloudSync::enterExclusive()
{
    // A woken waiter looks again: someone may have taken the section
    // between the wake-up and its turn.
    while (m_busy)
        co_await mac_cloud_sync_ledgers::WaitTurn(m_waiters);
    m_busy = true;
}

void MacCloudSync::leaveExclusive()
{
    if (m_destroying)
        return;
    m_busy = false;
    while (!m_waiters.empty()) {
        auto next = std::move(m_waiters.front());
        m_waiters.pop_front();
        if (next())
            return;
    }
}

} // namespace qvl
