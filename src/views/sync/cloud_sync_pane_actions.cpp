/*
 * Holds the questions the sync page asks before acting and carries out the answers. A request only
 * records that a question is waiting and emits changed; the page then reads confirmation() to show
 * it and hands the chosen button to answerConfirmation(), which clears the question and starts the
 * operation on the sync source. Actions that need no question go straight to the source, some
 * after a check that they make sense now. Texts are put together on demand from the source's and
 * the store's current state.
 */
#include "views/sync/cloud_sync_pane_actions.h"

#include "store/database_store.h"
#include "ui/file_manager_reveal.h"
#include "ui/url_opener.h"
#include "views/sync/cloud_sync_texts.h"

#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace qvl {

namespace cloud_sync_pane_actions {
namespace {

CloudSyncButton cancelButton(bool isDefault)
{
    CloudSyncButton made = syncButton(QStringLiteral("Cancel"), CloudSyncButtonRole::cancel);
    made.isDefault = isDefault;
    return made;
}

// The confirming button of a question; Return chooses it unless it removes
// something, then Return cancels.
QList<CloudSyncButton> questionButtons(const QString& text, CloudSyncButtonRole role)
{
    // The confirming button comes first and the cancel button second, and exactly one of them is
    // the default. For a destructive role that is Cancel, so pressing Return by habit removes
    // nothing.
    CloudSyncButton confirm = syncButton(text, role);
    const bool destructive = role == CloudSyncButtonRole::destructive;
    confirm.isDefault = !destructive;
    return {confirm, cancelButton(destructive)};
}

} // namespace
} // namespace cloud_sync_pane_actions

qint64 cloudHeldCount(const CloudSyncSource& source, SyncDataset dataset)
{
    // The keys the cloud holds: every ledger entry whose deletion has not
    // been started. A `deleting` key without an entry takes nothing away.
    const SyncLedger ledger = source.ledger(dataset);
    // With five entries, two of them also in deleting, the result is 3. A sixth key that is in
    // deleting but has no entry changes nothing, which subtracting the two sizes would get wrong.
    qint64 count = 0;
    for (const auto& entry : ledger.entries) {
        if (!ledger.deleting.contains(entry.first))
            ++count;
    }
    return count;
}

CloudSyncPaneActions::CloudSyncPaneActions(CloudSyncSource& source, DatabaseStore& store, QObject* parent)
    : QObject(parent), m_source(source), m_store(store)
{
    // These defaults can be replaced through setRevealer(), and either function may then be empty.
    // The methods that use them test for that before calling.
    m_revealer.showFile = [](const QString& file) { revealInFileManager(file); };
    m_revealer.openFolder = [](const QString& folder) { openUrl(QUrl::fromLocalFile(folder)); };
}

void CloudSyncPaneActions::setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

// Emits only when the value really changes, so asking again for a question that is already waiting
// does not cause another rebuild of the page.
void CloudSyncPaneActions::setFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT changed();
}

// ----- questions asked first ---------------------------------------------------

void CloudSyncPaneActions::requestTurnOn()
{
    // A database that has not been saved has an empty path and cannot be named in the turn-on
    // question. It gets the save question first, and answering that one leads on to this question.
    if (m_store.currentPath().isEmpty())
        setFlag(m_needsSaveFirst, true);
    else
        setFlag(m_confirmTurnOn, true);
}

void CloudSyncPaneActions::requestTurnOff() { setFlag(m_confirmTurnOff, true); }

void CloudSyncPaneActions::requestSyncThisDatabase() { setFlag(m_confirmSwitch, true); }

void CloudSyncPaneActions::requestRemoveState() { setFlag(m_confirmRemoveState, true); }

void CloudSyncPaneActions::requestPutBack(const ConflictCopy& copy)
{
    // Replaces a copy that was already waiting, so the question is about the last one requested.
    m_copyToPutBack = copy;
    Q_EMIT changed();
}

void CloudSyncPaneActions::requestDeleteAll(bool justInCase)
{
    // The optional carries two facts: having a value means that the question is waiting, and the
    // value says which of the two lists is meant. False is therefore a waiting question too, the
    // one about replaced edits.
    m_confirmDeleteCopies = justInCase;
    Q_EMIT changed();
}

QString CloudSyncPaneActions::turnOnMessage() const
{
    const QString path = m_store.currentPath();
    const QString name = path.isEmpty() ? QStringLiteral("this database") : QFileInfo(path).fileName();
    return cloudSyncTexts(m_source.backendSettings()).turnOnMessage.arg(name);
}

QString CloudSyncPaneActions::turnOffMessage() const
{
    QString message = QStringLiteral("Everything stays in this database and in ")
        + cloudSyncTexts(m_source.backendSettings()).place
        + QStringLiteral(", but changes stop syncing to and from this computer.");
    const SyncStatus status = m_source.status();
    // Only the pending state adds a warning, with its own wording for a single change. A count of
    // 3 gives "3 changes made here haven't uploaded yet", a count of 1 the singular sentence.
    if (status.kind == SyncStatus::Kind::pending) {
        message += status.count == 1
            ? QStringLiteral(" 1 change made here hasn't uploaded yet and will stay on this computer only.")
            : QLatin1Char(' ') + QString::number(status.count)
                + QStringLiteral(" changes made here haven't uploaded yet and will stay on this computer only.");
    }
    return message;
}

QString CloudSyncPaneActions::switchDatabaseMessage() const
{
    return cloudSyncTexts(m_source.backendSettings())
        .switchDatabaseMessage.arg(m_source.syncedDatabasePath().value_or(QStringLiteral("another file")));
}

QString CloudSyncPaneActions::putBackMessage(const ConflictCopy& copy) const
{
    const QString whose =
        copy.fromOtherDevice ? QStringLiteral("The other device's version") : QStringLiteral("This computer's version");
    // Other devices are mentioned only while sync is on, because otherwise putting a version back
    // affects just this computer.
    const QString ending = m_source.isEnabled()
        ? QStringLiteral(", takes the place of the current one here \u2014 and on your other devices once it syncs.")
        : QStringLiteral(", takes the place of the current one here.");
    return whose + QStringLiteral(" of \u201c") + copy.title + QStringLiteral("\u201d, saved ")
        + syncSavedAtText(copy.savedAt) + ending;
}

// Gives the one question to show now, or nothing. Several can be waiting at once; the first in
// this order wins, and the next comes up after it has been answered. The text is built again on
// each call, so it reflects the state at that moment.
std::optional<CloudSyncConfirmation> CloudSyncPaneActions::confirmation() const
{
    using K = CloudSyncConfirmationKind;
    using Role = CloudSyncButtonRole;
    using cloud_sync_pane_actions::questionButtons;
    const CloudSyncTexts& texts = cloudSyncTexts(m_source.backendSettings());
    const QString page = texts.pageTitle();
    if (m_confirmTurnOn)
        return CloudSyncConfirmation{K::turnOn, QStringLiteral("Turn On ") + page + QLatin1Char('?'), turnOnMessage(),
                                     questionButtons(QStringLiteral("Turn On"), Role::normal)};
    if (m_confirmTurnOff)
        return CloudSyncConfirmation{K::turnOff, QStringLiteral("Turn Off ") + page + QLatin1Char('?'),
                                     turnOffMessage(), questionButtons(QStringLiteral("Turn Off"), Role::destructive)};
    if (m_confirmSwitch)
        return CloudSyncConfirmation{K::switchDatabase, QStringLiteral("Sync This Database Instead?"),
                                     switchDatabaseMessage(),
                                     questionButtons(QStringLiteral("Sync This Database"), Role::normal)};
    if (m_needsSaveFirst)
        return CloudSyncConfirmation{K::saveFirst, QStringLiteral("Save This Database First"), texts.saveFirstMessage,
                                     questionButtons(QStringLiteral("Save As\u2026"), Role::normal)};
    if (m_confirmRemoveState)
        return CloudSyncConfirmation{K::removeState, QStringLiteral("Remove This Computer's Sync State?"),
                                     texts.removeStateMessage,
                                     questionButtons(QStringLiteral("Remove"), Role::destructive)};
    if (m_copyToPutBack)
        return CloudSyncConfirmation{K::putBack, QStringLiteral("Put This Version Back?"),
                                     putBackMessage(*m_copyToPutBack),
                                     questionButtons(QStringLiteral("Put Back"), Role::normal)};
    // Tests whether a value is present, not what it is; the dereference below then picks the
    // title.
    if (m_confirmDeleteCopies)
        return CloudSyncConfirmation{K::deleteCopies,
                                     *m_confirmDeleteCopies
                                         ? QStringLiteral("Delete all the versions kept just in case?")
                                         : QStringLiteral("Delete all replaced edits?"),
                                     QStringLiteral("The saved versions are removed from this computer. Nothing else "
                                                    "changes."),
                                     questionButtons(QStringLiteral("Delete All"), Role::destructive)};
    return std::nullopt;
}

void CloudSyncPaneActions::answerConfirmation(CloudSyncConfirmationKind kind, int buttonIndex)
{
    using K = CloudSyncConfirmationKind;
    // An answer counts only for the question that is in front now. If the alert for one kind is
    // answered after another kind has moved ahead of it, or the index matches no button, nothing
    // changes.
    const std::optional<CloudSyncConfirmation> shown = confirmation();
    if (!shown || shown->kind != kind || buttonIndex < 0 || buttonIndex >= shown->buttons.size())
        return;
    // Decided by the button's role and not by its position, so the order of the buttons can change
    // without altering what an answer means.
    const bool confirmed = shown->buttons.at(buttonIndex).role != CloudSyncButtonRole::cancel;

    // Every way out closes the question first; the confirming button then
    // starts its operation, which the page never waits for.
    switch (kind) {
    case K::turnOn:
        m_confirmTurnOn = false;
        Q_EMIT changed();
        if (confirmed)
            m_source.turnOn();
        break;
    case K::turnOff:
        m_confirmTurnOff = false;
        Q_EMIT changed();
        // Sync may have been switched off in some other way while the question was open, so this
        // is checked again at the moment of the answer.
        if (confirmed && m_source.isEnabled())
            m_source.turnOff(std::nullopt);
        break;
    case K::switchDatabase:
        m_confirmSwitch = false;
        Q_EMIT changed();
        if (confirmed)
            m_source.syncThisDatabase();
        break;
    case K::saveFirst:
        // Cleared before the save panel opens, so that the page takes this question down first.
        // Cancelling stops at the first condition and opens no panel; a save that does not succeed
        // stops at the second.
        m_needsSaveFirst = false;
        Q_EMIT changed();
        // The save panel is the store's; only a saved database goes on to
        // the turn-on question, which now names the new file.
        if (confirmed && m_store.saveAs() && !m_store.currentPath().isEmpty())
            setFlag(m_confirmTurnOn, true);
        break;
    case K::removeState:
        m_confirmRemoveState = false;
        Q_EMIT changed();
        if (confirmed)
            m_source.removeThisComputersSyncState();
        break;
    case K::putBack: {
        // Taken out of the member before changed is emitted. Whoever reacts to the signal sees the
        // question as closed, while the local copy is still there for the operation that follows.
        const std::optional<ConflictCopy> copy = std::exchange(m_copyToPutBack, std::nullopt);
        Q_EMIT changed();
        if (confirmed && copy)
            m_source.putBack(*copy);
        break;
    }
    case K::deleteCopies: {
        const std::optional<bool> justInCase = std::exchange(m_confirmDeleteCopies, std::nullopt);
        Q_EMIT changed();
        // The condition asks whether there is a value, the call passes the value itself. Testing
        // the value here would make deleting the replaced edits do nothing.
        if (confirmed && justInCase)
            m_source.deleteAllConflictCopies(*justInCase);
        break;
    }
    }
}

// Looks up the cancel button and answers with its index, so cancelling closes a question along the
// same path as a click on Cancel. In the lists made by questionButtons() that index is 1.
void CloudSyncPaneActions::cancelConfirmation(CloudSyncConfirmationKind kind)
{
    const std::optional<CloudSyncConfirmation> shown = confirmation();
    if (!shown || shown->kind != kind)
        return;
    for (int index = 0; index < shown->buttons.size(); ++index) {
        if (shown->buttons.at(index).role == CloudSyncButtonRole::cancel) {
            answerConfirmation(kind, index);
            return;
        }
    }
}

// ----- done at once ---------------------------------------------------------------

void CloudSyncPaneActions::syncNow()
{
    // What it finds shows through the status; the page does not wait.
    if (m_source.isWorking())
        return;
    m_source.syncNow();
}

void CloudSyncPaneActions::openSyncedDatabase() { m_source.openSyncedDatabase(); }

void CloudSyncPaneActions::allowHeldDeletion() { m_source.allowHeldDeletion(); }

void CloudSyncPaneActions::putHeldDeletionBack() { m_source.putHeldDeletionBack(); }

void CloudSyncPaneActions::carryOnWithLocalData(SyncDataset dataset) { m_source.carryOnWithLocalData(dataset); }

void CloudSyncPaneActions::restoreFromCloud(SyncDataset dataset)
{
    // Counted again here, as the ledger can change after the button was drawn. If both of two
    // entries are already being deleted, the count is 0 and there is nothing to restore.
    if (cloudHeldCount(m_source, dataset) < 1)
        return;
    m_source.restoreFromCloud(dataset);
}

void CloudSyncPaneActions::keepLocalData(SyncDataset dataset) { m_source.keepLocalData(dataset); }

void CloudSyncPaneActions::clearMessages() { m_source.clearRecentNotices(); }

void CloudSyncPaneActions::discard(const ConflictCopy& copy) { m_source.deleteConflictCopy(copy); }

void CloudSyncPaneActions::showDatabaseFile()
{
    // The file is shown only when sync is active for the database that is open and that database
    // has a path; otherwise the call does nothing.
    if (!m_source.isActiveForOpenDatabase() || m_store.currentPath().isEmpty() || !m_revealer.showFile)
        return;
    m_revealer.showFile(m_store.currentPath());
}

void CloudSyncPaneActions::showSafetyBackup()
{
    // The name comes from the state files: only a bare name of a file in the
    // backups folder is shown, anything else opens the folder.
    if (const std::optional<QString> path = m_source.safetyBackupPath(m_source.preSyncBackupName())) {
        // Once a backup file has been found, the folder is not used as a substitute: without a
        // function for showing files, the method just returns.
        if (m_revealer.showFile)
            m_revealer.showFile(*path);
        return;
    }
    if (m_revealer.openFolder)
        m_revealer.openFolder(m_store.backupsFolder());
}

} // namespace qvl
