// What the pane, the toolbar button and the home line show of the engine's
// state: a status line, its explanation, a symbol, the last-synced line and
// whether the user should look at the pane; and the pane's request to check
// the setup and the account again.

#include "sync/engine/mac_cloud_sync.h"

#include "sync/engine/safety_backup.h"
#include "sync/engine/sync_error_texts.h"

namespace qvl {

const SyncServiceWords& MacCloudSync::serviceWords() const { return syncServiceWords(backendSettings().backend); }

QString MacCloudSync::serviceName() const { return serviceWords().pageTitle; }

QString MacCloudSync::placeName() const { return serviceWords().place; }

bool MacCloudSync::syncsThroughFolder() const { return serviceWords().throughFolder; }

QString MacCloudSync::safetyBackupNamePrefix() const { return serviceWords().safetyBackupPrefix; }

SyncNotice MacCloudSync::dataRemovedNotice() const
{
    SyncNotice notice;
    if (syncsThroughFolder()) {
        notice.title = QStringLiteral("Sync Folder Data Removed");
        notice.message = QStringLiteral("The app's data in the sync folder was deleted \u2014 on another computer, or "
                                        "from the folder itself \u2014 so sync is off on this computer. Everything on "
                                        "this computer is unchanged. Turn sync on again to upload it.");
    } else {
        notice.title = QStringLiteral("iCloud Data Removed");
        notice.message = QStringLiteral("The app's data in iCloud was deleted \u2014 from iCloud settings, or on "
                                        "another device \u2014 so sync is off on this computer. Everything on this "
                                        "computer is unchanged. Turn sync on again to upload it.");
    }
    notice.date = m_scheduler.currentDateTime();
    return notice;
}

QString MacCloudSync::statusText() const
{
    using Kind = Status::Kind;
    const SyncServiceWords& words = serviceWords();
    // A text on a working status is what the backend waits for.
    if (!m_status.text.isEmpty()
        && (m_status.kind == Kind::upToDate || m_status.kind == Kind::receiving || m_status.kind == Kind::sending
            || m_status.kind == Kind::pending || m_status.kind == Kind::starting))
        return m_status.text;
    switch (m_status.kind) {
    case Kind::sending:
        if (m_status.count == 1)
            return QStringLiteral("Sending 1 change\u2026");
        if (m_status.count >= 2)
            return QStringLiteral("Sending ") + QString::number(m_status.count) + QStringLiteral(" changes\u2026");
        return QStringLiteral("Sending\u2026");
    case Kind::pending:
        if (m_status.count == 1)
            return QStringLiteral("1 change waiting to upload");
        return QString::number(m_status.count) + QStringLiteral(" changes waiting to upload");
    case Kind::paused:
        return QStringLiteral("Paused");
    case Kind::notSetUp:
        return QStringLiteral("Not set up for ") + words.place;
    case Kind::problem:
        return QStringLiteral("Needs attention");
    case Kind::off:
        return QStringLiteral("Off");
    case Kind::turningOn:
        return QStringLiteral("Turning on\u2026");
    case Kind::starting:
        return QStringLiteral("Joining ") + words.place + QStringLiteral("\u2026");
    case Kind::receiving:
        return QStringLiteral("Receiving\u2026");
    case Kind::upToDate:
        if (m_lastSyncedAt)
            return QStringLiteral("Up to date \u2014 last synced ")
                + syncTimestampText(*m_lastSyncedAt, m_scheduler.currentDateTime());
        return QStringLiteral("Up to date");
    case Kind::offline:
        return QStringLiteral("Offline");
    case Kind::noAccount:
        return QStringLiteral("Not signed in to iCloud");
    case Kind::signInToResume:
        return QStringLiteral("Sign in to resume");
    }
    return QStringLiteral("Off");
}

std::optional<QString> MacCloudSync::statusDetail() const
{
    using Kind = Status::Kind;
    const QString name = m_syncedDatabasePath.value_or(QStringLiteral("the synced database"));
    const SyncServiceWords& words = serviceWords();
    const bool folder = words.throughFolder;
    switch (m_status.kind) {
    case Kind::sending:
    case Kind::receiving:
        return lastSyncedText();
    case Kind::upToDate:
        // The status text already ends with the time of the last sync.
        return std::nullopt;
    case Kind::pending:
        return folder ? QStringLiteral("They go to the sync folder as soon as it can be written.")
                      : QStringLiteral("They go up as soon as iCloud can be reached.");
    case Kind::paused:
        switch (m_status.pauseReason) {
        case PauseReason::notSaved:
            return QStringLiteral("The open database isn't saved to a file. Sync runs only while the database that "
                                  "syncs (")
                + name + QStringLiteral(") is open.");
        case PauseReason::otherDatabase:
            return QStringLiteral("Another database is open. Sync runs only while the database that syncs (") + name
                + QStringLiteral(") is open; its changes wait in ") + words.place + QStringLiteral(" meanwhile.");
        case PauseReason::copyOfSyncedDatabase:
            return QStringLiteral("This is a copy of the database that syncs (") + name
                + QStringLiteral("), not the file itself. Open that file to sync, or choose Sync This Database to make "
                                 "this copy the one that syncs.");
        }
        return std::nullopt;
    case Kind::notSetUp:
    case Kind::problem:
        return m_status.text;
    case Kind::off:
        return QStringLiteral("Your data stays on this computer only.");
    case Kind::turningOn:
        return QStringLiteral("Making a backup, then joining ") + words.place + QLatin1Char('.');
    case Kind::starting:
        return QStringLiteral("Getting what's already in ") + words.place + QLatin1Char('.');
    case Kind::offline:
        if (folder)
            return QStringLiteral("This computer can't use the sync folder right now. Changes made here wait on this "
                                  "computer and go across as soon as the folder is back.");
        return QStringLiteral("This computer can't reach iCloud right now (no internet connection). Changes made here "
                              "wait on this computer and go up as soon as it's back online.");
    case Kind::noAccount:
        return QStringLiteral("Choose Sign In\u2026 under Cloud Service below and sign in with the same Apple Account "
                              "as your iPhone. Nothing on this computer changes meanwhile.");
    case Kind::signInToResume:
        return QStringLiteral("iCloud no longer takes this computer's sign-in. Choose Sign In\u2026 and sign in "
                              "again; changes made here meanwhile are kept and go up once you're signed in.");
    }
    return std::nullopt;
}

QString MacCloudSync::statusSymbolName() const
{
    using Kind = Status::Kind;
    switch (m_status.kind) {
    case Kind::sending:
    case Kind::pending:
    case Kind::turningOn:
        return QStringLiteral("icloud.and.arrow.up");
    case Kind::starting:
    case Kind::receiving:
        return QStringLiteral("icloud.and.arrow.down");
    case Kind::upToDate:
        return QStringLiteral("checkmark.icloud");
    case Kind::paused:
        return QStringLiteral("pause.circle");
    case Kind::notSetUp:
    case Kind::problem:
        return QStringLiteral("exclamationmark.icloud");
    case Kind::off:
    case Kind::offline:
        return QStringLiteral("icloud.slash");
    case Kind::noAccount:
    case Kind::signInToResume:
        return QStringLiteral("person.crop.circle.badge.exclamationmark");
    }
    return QStringLiteral("icloud.slash");
}

std::optional<QString> MacCloudSync::lastSyncedText() const
{
    if (!m_lastSyncedAt)
        return std::nullopt;
    return QStringLiteral("Last synced ") + syncTimestampText(*m_lastSyncedAt, m_scheduler.currentDateTime());
}

bool MacCloudSync::needsAttention() const
{
    using Kind = Status::Kind;
    switch (m_status.kind) {
    case Kind::paused:
    case Kind::notSetUp:
    case Kind::problem:
    case Kind::offline:
    case Kind::noAccount:
    case Kind::signInToResume:
        return true;
    default:
        break;
    }
    // A waiting notice, conflict copies and unreadable data alone do not.
    return m_heldDeletion.has_value() || !m_unlinkedDatasets.isEmpty();
}

void MacCloudSync::recheckSetup()
{
    launch([](MacCloudSync* self) -> Task<void> {
        const std::optional<QString> problem = co_await self->entitlementProblem();
        self->publish(self->m_setupProblem, problem, &MacCloudSync::setupProblemChanged);
        if (problem) {
            self->publish(self->m_accountDescription, QStringLiteral("This copy of the app isn't set up for iCloud"),
                          &MacCloudSync::accountDescriptionChanged);
            self->updateStatus();
            co_return;
        }
        co_await self->checkAccountStatus();
    }(this));
}

Task<void> MacCloudSync::checkAccountStatus()
{
    const std::shared_ptr<CloudDatabase> backend = currentBackend();
    if (!backend)
        co_return;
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

} // namespace qvl
