#pragma once

// The iCloud Sync page without widgets: which sections show, every card,
// which buttons are shown and enabled, the confirmation waiting for an
// answer, and one action per button. It keeps no sync state of its own:
// everything comes from the source and the store at the moment it is read,
// apart from the page's own fields (the counts and computer-only lines, the
// open "Kept Just in Case" list) and those of its parts.
//
// It composes the page from parts: the texts that change with the service
// (`cloudSyncTexts`), the iCloud sign-in (`CloudSyncSignInCard`), and the
// buttons' actions with their questions (`CloudSyncPaneActions`). The alert
// over the main window and the toolbar and Home indicator are beside it
// (cloud_sync_alerts_model.h, cloud_sync_indicator.h). Main thread only.

#include "views/sync/cloud_sync_pane_actions.h"
#include "views/sync/cloud_sync_pane_cards.h"
#include "views/sync/cloud_sync_sign_in_card.h"
#include "views/sync/cloud_sync_source.h"

#include "platform/async/task.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace qvl {

class DatabaseStore;
class StoreFace;

class CloudSyncPaneModel : public QObject {
    Q_OBJECT
public:
    using Revealer = CloudSyncPaneActions::Revealer;
    // Asks for a folder, starting at the given one; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(const QString& start)>;

    // The source and the store outlive the model. Each host makes its own
    // model; two pages are independent.
    CloudSyncPaneModel(CloudSyncSource& source, DatabaseStore& store, QObject* parent = nullptr);
    ~CloudSyncPaneModel() override;

    CloudSyncSource& source() const { return m_source; }
    StoreFace& store() const { return m_store; }

    // Defaults: the desktop's file manager, and no chooser (nothing chosen).
    void setRevealer(Revealer revealer) { m_actions.setRevealer(std::move(revealer)); }
    void setFolderChooser(FolderChooser chooser);

    // ----- on screen -------------------------------------------------------------
    // The page came on screen: the counts and the computer-only lines are
    // computed, the setup is checked again, and from now on every change of
    // the open database's `updatedAt` computes them again (once per turn).
    void appeared();
    // The page left the screen: the counts are no longer followed.
    void disappeared();
    bool isOnScreen() const { return m_onScreen; }
    // Empty until the first computation.
    const std::map<SyncDataset, qint64>& counts() const { return m_counts; }
    const QStringList& computerOnlyLines() const { return m_computerOnly; }
    bool summariesComputed() const { return m_summariesComputed; }

    // ----- sections -----------------------------------------------------------------
    QList<CloudSyncSection> visibleSections() const;
    bool isVisible(CloudSyncSection section) const;
    // The engine's unreadable datasets without those also unlinked.
    SyncDatasetList unreadableDatasetsToShow() const;

    CloudSyncHeader header() const;
    CloudSyncStatusCard statusCard() const;
    std::optional<CloudSyncBanner> banner() const;
    CloudSyncServiceCard serviceCard() const;
    std::optional<CloudSyncHeldCard> heldCard() const;
    std::optional<CloudSyncUnlinkedCard> unlinkedCard() const;
    std::optional<CloudSyncUnreadableCard> unreadableCard() const;
    std::optional<CloudSyncParkedCard> parkedCard() const;
    std::optional<CloudSyncMessagesCard> messagesCard() const;
    std::optional<CloudSyncCopiesCard> replacedEditsCard() const;
    std::optional<CloudSyncCopiesCard> keptJustInCaseCard() const;
    CloudSyncWhatSyncsCard whatSyncsCard() const;
    CloudSyncStaysCard staysCard() const;
    CloudSyncDatabaseCard databaseCard() const;
    std::optional<CloudSyncOffCard> offCard() const;

    // The "What Syncs" order: swim history third.
    static QList<SyncDataset> whatSyncsOrder();

    // ----- the status card and the banner ----------------------------------------
    // The switch moved by the user: on asks to save first or to confirm,
    // off asks to confirm. Nothing changes in the engine here.
    void setSwitch(bool on);
    void requestTurnOn() { m_actions.requestTurnOn(); }
    void requestTurnOff() { m_actions.requestTurnOff(); }
    // "Sync Now" and "Try Again": nothing while the engine is working.
    void syncNow() { m_actions.syncNow(); }
    void openSyncedDatabase() { m_actions.openSyncedDatabase(); }
    void requestSyncThisDatabase() { m_actions.requestSyncThisDatabase(); }
    // "Sign In…": shows the Cloud Service card (`serviceCardRequested`).
    void openAccountSettings();
    void performBannerAction(CloudSyncBannerAction action);

    // ----- the Cloud Service card ------------------------------------------------
    // Nothing while sync is on, or for a service this build cannot use.
    void setBackend(const QString& backend);
    // Asks the chooser; a chosen folder is stored. Nothing while sync is on.
    void chooseFolder();
    // The iCloud fields, stored trimmed. Nothing while sync is on.
    void setContainerIdentifier(const QString& identifier);
    // "Production" or "Development" only.
    void setEnvironment(const QString& environment);
    void setApiToken(const QString& token);
    // "Sign In…": asks the service who is signed in; when nobody is, its
    // sign-in page opens in the browser, which hands the sign-in back.
    void signIn() { m_signInCard.signIn(); }
    // Forgets the web sign-in. Nothing while sync is on.
    void signOut() { m_signInCard.signOut(serviceLocked()); }
    // The address the browser shows after signing in, when it could not hand
    // the sign-in back by itself.
    void setPastedAddress(const QString& address) { m_signInCard.setPastedAddress(address); }
    void usePastedAddress() { m_signInCard.usePastedAddress(); }

    // ----- held deletions and unreadable data ------------------------------------
    void allowHeldDeletion() { m_actions.allowHeldDeletion(); }
    void putHeldDeletionBack() { m_actions.putHeldDeletionBack(); }
    void carryOnWithLocalData(SyncDataset dataset) { m_actions.carryOnWithLocalData(dataset); }
    // Nothing when the cloud holds none of the dataset.
    void restoreFromCloud(SyncDataset dataset) { m_actions.restoreFromCloud(dataset); }
    void keepLocalData(SyncDataset dataset) { m_actions.keepLocalData(dataset); }

    // ----- messages and replaced edits ----------------------------------------------
    void clearMessages() { m_actions.clearMessages(); }
    void requestPutBack(const ConflictCopy& copy) { m_actions.requestPutBack(copy); }
    // At once, without a question.
    void discard(const ConflictCopy& copy) { m_actions.discard(copy); }
    void requestDeleteAll(bool justInCase) { m_actions.requestDeleteAll(justInCase); }
    void setShowJustInCase(bool open);
    bool showJustInCase() const { return m_showJustInCase; }

    // ----- the synced database and the safety backup -----------------------------
    void showDatabaseFile() { m_actions.showDatabaseFile(); }
    // The backup selected when it is in the backups folder; else the folder.
    void showSafetyBackup() { m_actions.showSafetyBackup(); }
    void requestRemoveState() { m_actions.requestRemoveState(); }

    // ----- confirmations ------------------------------------------------------------
    std::optional<CloudSyncConfirmation> confirmation() const { return m_actions.confirmation(); }
    // A button of the confirmation of that kind; nothing when that
    // confirmation no longer waits. The cancel button's index is also what
    // Escape and closing the alert answer.
    void answerConfirmation(CloudSyncConfirmationKind kind, int buttonIndex)
    {
        m_actions.answerConfirmation(kind, buttonIndex);
    }
    // Escape or the alert closed: the cancel button.
    void cancelConfirmation(CloudSyncConfirmationKind kind) { m_actions.cancelConfirmation(kind); }

    bool confirmTurnOn() const { return m_actions.confirmTurnOn(); }
    bool confirmTurnOff() const { return m_actions.confirmTurnOff(); }
    bool confirmSwitch() const { return m_actions.confirmSwitch(); }
    bool confirmRemoveState() const { return m_actions.confirmRemoveState(); }
    bool needsSaveFirst() const { return m_actions.needsSaveFirst(); }
    const std::optional<bool>& confirmDeleteCopies() const { return m_actions.confirmDeleteCopies(); }
    const std::optional<ConflictCopy>& copyToPutBack() const { return m_actions.copyToPutBack(); }

    // ----- texts composed from parts ----------------------------------------------
    QString turnOnMessage() const { return m_actions.turnOnMessage(); }
    QString turnOffMessage() const { return m_actions.turnOffMessage(); }
    QString switchDatabaseMessage() const { return m_actions.switchDatabaseMessage(); }
    QString putBackMessage(const ConflictCopy& copy) const { return m_actions.putBackMessage(copy); }

Q_SIGNALS:
    // Anything shown may have changed: the source's values, the store's
    // file, the counts, or the page's own fields.
    void changed();
    // "Sign In…" asks the page to bring the Cloud Service card into view.
    void serviceCardRequested();

private:
    // While sync is on nothing on the Cloud Service card can change (but
    // signing in again, which sync waits for).
    bool serviceLocked() const;
    Task<void> computeSummaries(std::function<SyncSummaries()> job);
    void storeSettings(const std::function<void(CloudBackendSettings&)>& change);
    void refreshSummaries();
    void databaseChanged();
    bool databaseMovedOn() const;
    QString copyDescription(const ConflictCopy& copy) const;
    std::optional<CloudSyncCopiesCard> copiesCard(bool justInCase) const;

    CloudSyncSource& m_source;
    StoreFace& m_store;
    CloudSyncSignInCard m_signInCard;
    CloudSyncPaneActions m_actions;
    FolderChooser m_folderChooser;

    std::map<SyncDataset, qint64> m_counts;
    qint64 m_athletes = -1;
    QStringList m_computerOnly;
    bool m_summariesComputed = false;
    bool m_summariesRunning = false;
    bool m_summariesAgain = false;
    bool m_showJustInCase = false;

    bool m_onScreen = false;
    bool m_refreshPosted = false;
    QDateTime m_lastUpdatedAt;
    quint64 m_lastRevision = 0;
};

} // namespace qvl
