// The calls into the record-zone engine (a fetch or a send of every zone,
// the background fetch, a fetch before a rediff) and the pause of sends
// while the server is not set up.

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "sync/engine/sync_error_texts.h"

#include <QTimer>

#include <functional>

namespace qvl {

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
    m_outgoing.dirty().insert(datasets.begin(), datasets.end());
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
