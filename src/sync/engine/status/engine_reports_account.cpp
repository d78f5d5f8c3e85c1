// The cloud account as the pane shows it: the account line, the notice for
// an account that cannot be used, and the pane's request to check the setup
// and the account again.

#include "sync/engine/status/engine_reports.h"

#include "sync/engine/engine_context.h"
#include "sync/engine/engine_timers.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/mac_cloud_sync.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_published.h"

#include "sync/engine/status/sync_error_texts.h"

#include <QFileInfo>

namespace qvl {

void EngineReports::setAccountDescriptionHere(CloudAccountStatus status)
{
    QString text;
    switch (status) {
    case CloudAccountStatus::couldNotDetermine:
        text = QStringLiteral("Couldn't check just now");
        break;
    case CloudAccountStatus::available:
        text = QStringLiteral("Signed in");
        break;
    case CloudAccountStatus::restricted:
        text = QStringLiteral("Restricted on this computer");
        break;
    case CloudAccountStatus::noAccount:
        text = serviceWords().noAccountLine;
        break;
    case CloudAccountStatus::temporarilyUnavailable:
        text = QStringLiteral("Temporarily unavailable \u2014 finish signing in");
        break;
    default:
        text = QStringLiteral("Unknown");
        break;
    }
    m_published.publish(m_published.m_accountDescription, text, &SyncPublished::accountDescriptionChanged);
}

SyncNotice EngineReports::accountNotice(CloudAccountStatus status) const
{
    SyncNotice notice;
    notice.date = m_context.scheduler().currentDateTime();
    const SyncServiceWords& words = serviceWords();
    const auto take = [&notice](const SyncServiceNotice& said) {
        notice.title = said.title;
        notice.message = said.message;
    };
    switch (status) {
    case CloudAccountStatus::temporarilyUnavailable:
        take(words.accountUnavailable);
        break;
    case CloudAccountStatus::noAccount:
        take(words.signInNeeded);
        break;
    case CloudAccountStatus::restricted:
        take(words.accountRestricted);
        break;
    default:
        // A shared folder answers so while it is empty, missing or can't be
        // read: a share not mounted, a sync service still downloading.
        if (words.throughFolder) {
            // A folder this computer may read but not write is there and
            // readable: calling it missing sends the coach looking for a
            // share that is mounted.
            const QString path = backendSettings().folderPath;
            const QFileInfo folder(path);
            if (!path.isEmpty() && folder.isDir() && folder.isReadable() && !folder.isWritable()) {
                notice.title = QStringLiteral("The Sync Folder Is Read-Only");
                notice.message = QStringLiteral("This computer can read the sync folder but not write to it. Choose "
                                                "a folder you can write to, or ask for write access to this one, "
                                                "then try again.");
                break;
            }
        }
        take(words.accountUnchecked);
        break;
    }
    return notice;
}

void EngineReports::recheckSetup()
{
    m_context.launch([](EngineReports* self) -> Task<void> {
        const std::optional<QString> problem = co_await self->entitlementProblem();
        self->m_published.publish(self->m_published.m_setupProblem, problem, &SyncPublished::setupProblemChanged);
        if (problem) {
            self->m_published.publish(self->m_published.m_accountDescription, self->serviceWords().notSetUpAccountLine,
                          &SyncPublished::accountDescriptionChanged);
            self->updateStatus();
            co_return;
        }
        co_await self->checkAccountStatus();
    }(this));
}

Task<void> EngineReports::checkAccountStatus()
{
    const std::shared_ptr<CloudDatabase> backend = m_attachment.currentBackend();
    if (!backend)
        co_return;
    try {
        const CloudAccount account = co_await backend->accountStatus();
        setAccountDescription(account.status);
    } catch (const std::exception& e) {
        m_published.publish(m_published.m_accountDescription,
                QStringLiteral("Couldn't check (")
                    + accountErrorText(e, backendSettings().containerIdentifier, syncsThroughFolder())
                    + QStringLiteral(")"),
                &SyncPublished::accountDescriptionChanged);
    }
}

void EngineReports::setWaitingForSignIn(bool waiting)
{
    if (m_reach.waitingForSignIn == waiting)
        return;
    m_reach.waitingForSignIn = waiting;
    // The account's own line says the same; it is not a second problem.
    m_reach.problems.erase(SyncProblemSource::account);
    updateStatus();
}

} // namespace qvl
