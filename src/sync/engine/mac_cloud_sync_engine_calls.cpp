// The calls into the record-zone engine a rediff waits for (a fetch first)
// and the pause of sends while the server is not set up.

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "sync/engine/status/sync_error_texts.h"

#include <QTimer>

#include <functional>

namespace qvl {

void MacCloudSync::pauseSendsForServerSetup(bool pause)
{
    m_problems[ProblemSource::send] = serverSetupText(syncsThroughFolder());
    if (pause && !m_sendsPausedForServerSetup) {
        m_sendsPausedForServerSetup = true;
        if (!m_statusPart.notice()) {
            SyncNotice notice;
            notice.title = localized(serviceWords().serverNotSetUpTitle);
            notice.message = serverSetupText(syncsThroughFolder());
            notice.date = m_context.scheduler().currentDateTime();
            setNotice(notice);
        }
    }
    updateStatus();
}

} // namespace qvl
