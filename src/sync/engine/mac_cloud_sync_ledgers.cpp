// The engine's ledgers and the small operations around them, the server-
// setup pause, and the calls into the record-zone engine (the background
// fetch among them).

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "platform/async/background.h"
#include "platform/async/files_queue.h"
#include "sync/engine/sync_error_texts.h"

#include <QTimer>

#include <functional>

namespace qvl {

// ----- ledgers ------------------------------------------------------------------------

SyncLedger MacCloudSync::ledger(SyncDataset dataset) const
{
    const auto it = m_saved.ledgers().find(dataset);
    return it == m_saved.ledgers().end() ? SyncLedger() : it->second;
}

bool MacCloudSync::commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 serial)
{
    if (!m_context.engine() || m_context.engine()->serial() != serial)
        return false;
    // Taken whole and the old one freed elsewhere: at tens of thousands of
    // entries either a copy or a free here stalls the window.
    auto replaced = std::make_shared<SyncLedger>(std::exchange(m_saved.ledgers()[dataset], std::move(ledger)));
    async_detail::startInPool([replaced = std::move(replaced)]() mutable { replaced.reset(); });
    m_saved.markLedgerUnsaved(dataset);
    scheduleStateSave();
    ++m_generations[dataset];
    return true;
}

void MacCloudSync::noteDatasetChanged(SyncDataset dataset)
{
    const QDateTime now = m_context.scheduler().currentDateTime();
    m_saved.meta().datasetChangedAt[dataset] = now;
    SyncDatasetDates published = m_datasetChangedAt;
    published[dataset] = now;
    publish(m_datasetChangedAt, published, &MacCloudSync::datasetChangedAtChanged);
    m_saved.setMetaUnsaved(true);
    scheduleStateSave();
}

void MacCloudSync::forgetServerCopy(SyncDataset dataset, const QString& key)
{
    const auto known = m_saved.ledgers().find(dataset);
    if (known == m_saved.ledgers().end())
        return;
    if (!known->second.entries.contains(key))
        return;
    SyncLedgerEntry& entry = known->second.entries[key];
    entry.systemFields.reset();
    entry.serverModifiedAt.reset();
    m_saved.markLedgerUnsaved(dataset);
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
            notice.date = m_context.scheduler().currentDateTime();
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
    m_context.wantDiff(0.5);
}

void MacCloudSync::startBackgroundFetch()
{
    launch(backgroundFetch(engineSerial()));
}

Task<void> MacCloudSync::backgroundFetch(quint64 serial)
{
    (void)co_await engineCall(serial, false);
    // An engine dropped while its fetch ran (another database opened just
    // after the start) is freed once that fetch is over, not only when the
    // next engine is made.
    if (engineSerial() != serial && !m_context.ending())
        QTimer::singleShot(0, m_context.taskOwner(), [this] { freeRetiredEngines(); });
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
            m_context.reportError(error, QStringLiteral("getting changes from ") + placeName(), ProblemSource::fetch);
        co_return true;
    } catch (...) {
        co_return true;
    }
    co_return false;
}

} // namespace qvl
