// The cloud account as the pane shows it: the account line, the notice for
// an account that cannot be used, and the pane's request to check the setup
// and the account again.

#include "sync/engine/mac_cloud_sync.h"

#include "sync/engine/status/sync_error_texts.h"

#include <QFileInfo>

namespace qvl {

// Turns the state of the cloud account into text for the user, and looks that state up again on
// request. A recheck runs as a coroutine: it tests the setup first and asks the backend for the
// account only when no setup problem was found. The answer, or the error met while asking, ends up
// in m_accountDescription, which is published together with its change signal. Notices are built
// separately and handed back to the caller, so building one changes no state here.
void MacCloudSync::setAccountDescription(CloudAccountStatus status)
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
        text = QStringLiteral("Not signed in to iCloud");
        break;
    case CloudAccountStatus::temporarilyUnavailable:
        text = QStringLiteral("Temporarily unavailable \u2014 finish signing in");
        break;
    default:
        text = QStringLiteral("Unknown");
        break;
    }
    publish(m_accountDescription, text, &MacCloudSync::accountDescriptionChanged);
}

SyncNotice MacCloudSync::accountNotice(CloudAccountStatus status) const
{
    SyncNotice notice;
    // Set before the switch so that every branch returns a dated notice.
    notice.date = m_context.scheduler().currentDateTime();
    switch (status) {
    case CloudAccountStatus::temporarilyUnavailable:
        notice.title = QStringLiteral("iCloud Is Unavailable");
        notice.message = QStringLiteral("iCloud is temporarily unavailable. Choose Sign In\u2026 under Cloud Service in "
                                        "iCloud Sync to sign in again, then try again.");
        break;
    case CloudAccountStatus::noAccount:
        notice.title = QStringLiteral("Sign In to iCloud");
        notice.message = QStringLiteral("This computer isn't signed in to iCloud. Choose Sign In\u2026 under Cloud "
                                        "Service in iCloud Sync and sign in with the same Apple Account as your "
                                        "iPhone, then try again.");
        break;
    case CloudAccountStatus::restricted:
        notice.title = QStringLiteral("iCloud Is Restricted");
        notice.message = QStringLiteral("iCloud can't be used with this account.");
        break;
    // Takes couldNotDetermine along with available and values not listed. Only here does the
    // wording depend on whether sync goes through a folder; the cases above name iCloud either
    // way.
    default:
        // A shared folder answers so while it is empty, missing or can't be
        // read: a share not mounted, a sync service still downloading.
        if (syncsThroughFolder()) {
            // A folder this computer may read but not write is there and
            // readable: calling it missing sends the coach looking for a
            // share that is mounted.
            const QString path = backendSettings().folderPath;
            const QFileInfo folder(path);
            // All four tests must hold. A mounted share without write access is a readable
            // directory that isn't writable, so it gets the read-only text; an empty path or an
            // unmounted share fails earlier and falls through to the text below.
            if (!path.isEmpty() && folder.isDir() && folder.isReadable() && !folder.isWritable()) {
                notice.title = QStringLiteral("The Sync Folder Is Read-Only");
                notice.message = QStringLiteral("This computer can read the sync folder but not write to it. Choose "
                                                "a folder you can write to, or ask for write access to this one, "
                                                "then try again.");
                break;
            }
            notice.title = QStringLiteral("Couldn't Read the Sync Folder");
            notice.message = QStringLiteral("The sync folder is missing or can't be read just now (a network share "
                                            "not connected, or a sync service still downloading). Check that it's "
                                            "there, then try again.");
            break;
        }
        notice.title = QStringLiteral("Couldn't Check iCloud");
        notice.message = QStringLiteral("The iCloud account couldn't be checked just now. Check the internet "
                                        "connection and try again in a moment.");
        break;
    }
    return notice;
}

void MacCloudSync::recheckSetup()
{
    // The object comes in as a parameter, not a capture: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the first
    // suspension.
    launch([](MacCloudSync* self) -> Task<void> {
        const std::optional<QString> problem = co_await self->entitlementProblem();
        // Published even when there is no problem, so that one found by an earlier check is
        // cleared.
        self->publish(self->m_setupProblem, problem, &MacCloudSync::setupProblemChanged);
        if (problem) {
            self->publish(self->m_accountDescription, QStringLiteral("This copy of the app isn't set up for iCloud"),
                          &MacCloudSync::accountDescriptionChanged);
            self->updateStatus();
            // Going on to the account check would replace the setup text just published.
            co_return;
        }
        co_await self->checkAccountStatus();
    }(this));
}

Task<void> MacCloudSync::checkAccountStatus()
{
    // A shared pointer of its own keeps the backend alive across the wait below, even if the
    // attachment lets go of it meanwhile.
    const std::shared_ptr<CloudDatabase> backend = m_attachment.currentBackend();
    if (!backend)
        co_return;
    // A failed request ends here as text in the account line, so the exception doesn't reach the
    // coroutine that awaits this one.
    try {
        const CloudAccount account = co_await backend->accountStatus();
        setAccountDescription(account.status);
    } catch (const std::exception& e) {
        publish(m_accountDescription,
                QStringLiteral("Couldn't check (")
                    + accountErrorText(e, backendSettings().containerIdentifier, syncsThroughFolder())
                    + QStringLiteral(")"),
                &MacCloudSync::accountDescriptionChanged);
    }
}

void MacCloudSync::setWaitingForSignIn(bool waiting)
{
    // Repeating the current value leaves the recorded problems and the status alone.
    if (m_waitingForSignIn == waiting)
        return;
    m_waitingForSignIn = waiting;
    // The account's own line says the same; it is not a second problem.
    m_problems.erase(ProblemSource::account);
    // Comes last, so the status is worked out from the new flag and without the account problem.
    updateStatus();
}

} // namespace qvl
