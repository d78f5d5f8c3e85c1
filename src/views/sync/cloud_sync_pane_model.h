#pragma once

// The iCloud Sync page without widgets: which sections show, every text,
// which buttons are shown and enabled, the confirmation waiting for an
// answer, and one action per button. It keeps no sync state of its own:
// everything comes from the source and the store at the moment it is read,
// apart from the page's own fields (the confirmation flags, the counts and
// computer-only lines, the open "Kept Just in Case" list).
//
// Also here, for the views outside the page: the alert the engine wants
// shown (`CloudSyncAlertsModel`), and what the toolbar button and Home's
// line show (`cloudSyncIndicator`). Main thread only.

#include "views/sync/cloud_sync_source.h"

#include "platform/async/task.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qvl {

class CloudKitWebDatabase;
class CloudKitWebSignIn;
class DatabaseStore;

// ----- shared pieces ------------------------------------------------------------

enum class CloudSyncButtonRole {
    normal,
    destructive,
    cancel, // Escape, and closing the alert, choose it
};

// A button or menu item. Every text here is one of the page's own fixed
// texts, shown as it is.
struct CloudSyncButton {
    QString text;
    CloudSyncButtonRole role = CloudSyncButtonRole::normal;
    bool isDefault = false; // Return chooses it
    bool enabled = true;
    QString symbol;         // a symbol name for symbolIconResource, or empty
    QString help;           // the tooltip, or empty
    bool operator==(const CloudSyncButton&) const = default;
};

// The palette colour of a status symbol or a banner.
enum class CloudSyncTone { teal, amber, coral, red, secondary };

// ----- the page's sections, in page order ---------------------------------------

enum class CloudSyncSection {
    header,
    status,
    banner,
    cloudService,
    heldDeletion,
    unlinked,      // "Sync Is Holding Back Some Data"
    unreadable,    // "Couldn't Read Some Data"
    parked,        // "From a Newer Version"
    messages,
    replacedEdits,
    keptJustInCase,
    whatSyncs,     // the row of "What Syncs" and "Stays on This Computer"
    syncedDatabase,
    whileOff,      // "While Sync Is Off"
};

struct CloudSyncHeader {
    QString symbol; // "icloud"
    QString title;
    QString text;
};

struct CloudSyncStatusCard {
    QString title; // "Status"
    QString switchLabel;
    QString switchSymbol;
    bool switchOn = false;
    bool switchEnabled = true;
    QString symbol;
    CloudSyncTone symbolTone = CloudSyncTone::teal;
    QString statusText;
    std::optional<QString> statusDetail;
    bool showsActivity = false;
    QString accountSymbol; // "person.crop.circle"
    QString accountLine;   // "iCloud account: …"
    QString databaseLine;  // "iCloud database: …"
    bool syncNowShown = false;
    CloudSyncButton syncNow;
};

enum class CloudSyncBannerAction { openSyncedDatabase, syncThisDatabaseInstead, tryAgain, signIn };

struct CloudSyncBannerButton {
    CloudSyncBannerAction action;
    CloudSyncButton button;
};

struct CloudSyncBanner {
    SyncStatus::Kind kind = SyncStatus::Kind::off;
    CloudSyncTone tone = CloudSyncTone::amber;
    QString symbol;
    QString title;
    QString text;
    std::optional<QString> footnote; // caption, secondary
    QList<CloudSyncBannerButton> buttons;
};

struct CloudSyncServiceOption {
    QString backend; // the "cloudSync.backend" value
    QString text;
    bool enabled = true;
};

// The fields of the iCloud service (CloudKit Web Services).
struct CloudSyncICloudFields {
    QString containerLabel;       // "Container"
    QString containerIdentifier;  // "iCloud.…", as Harnel names it
    QString containerPlaceholder;
    QString environmentLabel;     // "Environment"
    QStringList environments;     // "Production", "Development"
    QString environment;
    QString environmentHelp;
    QString apiTokenLabel;        // "API token", shown as a password field
    QString apiToken;
    bool fieldsEnabled = true;    // not while sync is on
    // "Sign In…" while not signed in, "Sign Out" while signed in.
    bool signedIn = false;
    CloudSyncButton signIn;
    CloudSyncButton signOut;
    QString signInLine;           // "Signed in", "Not signed in", …
    // What signing in waits for, or why it did not work.
    std::optional<QString> signInMessage;
    bool signInMessageIsProblem = false;
    // Only when the browser cannot hand the sign-in back: the address it
    // shows afterwards, pasted by the user.
    bool pasteShown = false;
    QString pasteLabel;
    QString pastePlaceholder;
    QString pastedAddress;        // as typed so far
    CloudSyncButton usePasted;
    std::optional<QString> pasteProblem;
};

struct CloudSyncServiceCard {
    QString title;        // "Cloud Service"
    QString pickerLabel;  // "Sync through"
    QList<CloudSyncServiceOption> options;
    QString selectedBackend;
    bool folderShown = true; // only for the shared folder
    QString folderLabel;     // "Folder:"
    QString folderText;      // the path, or "No folder chosen"
    CloudSyncButton chooseFolder;
    // Only for iCloud.
    std::optional<CloudSyncICloudFields> iCloud;
    QString note;
    // While sync is on nothing here can change (but signing in again, which
    // sync waits for).
    bool locked = false;
    std::optional<QString> lockedText;
};

struct CloudSyncHeldCard {
    HeldDeletion held;
    QString title;
    QString subtitle;
    QString message;     // plain text: it holds titles from other devices
    CloudSyncButton allow; // destructive
    CloudSyncButton keep;  // the default (Return)
};

struct CloudSyncUnlinkedRow {
    SyncDataset dataset = SyncDataset::teams;
    QString title;
    CloudSyncButton carryOn;
};

struct CloudSyncUnlinkedCard {
    QString title;
    QString subtitle;
    QStringList paragraphs;
    QList<CloudSyncUnlinkedRow> rows;
};

struct CloudSyncUnreadableBlock {
    SyncDataset dataset = SyncDataset::teams;
    // What the cloud holds of the dataset: its ledger's entries that are
    // not being deleted.
    qint64 cloudCount = 0;
    QString text;
    CloudSyncButton restore; // disabled when the cloud holds none
    CloudSyncButton keep;
};

struct CloudSyncUnreadableCard {
    QString title;
    QString subtitle;
    QList<CloudSyncUnreadableBlock> blocks;
};

struct CloudSyncParkedCard {
    QString title;
    QString text;
};

struct CloudSyncMessageRow {
    QUuid id;
    QString title;    // plain text
    QString dateText;
    QString message;  // plain text
};

struct CloudSyncMessagesCard {
    QString title;
    QList<CloudSyncMessageRow> rows;
    CloudSyncButton clear;
};

struct CloudSyncCopyRow {
    ConflictCopy copy;
    QString symbol;
    QString title;       // plain text
    QString description;
    CloudSyncButton restore;     // also the context menu's first item
    CloudSyncButton discard;     // also the context menu's second item (destructive)
};

struct CloudSyncCopiesCard {
    bool justInCase = false;
    QString title;
    QString subtitle;
    // Kept Just in Case only: the disclosure's label and whether it is open;
    // the rows and "Delete All" show only while it is.
    std::optional<QString> disclosureLabel;
    bool expanded = true;
    QList<CloudSyncCopyRow> rows;
    CloudSyncButton deleteAll;
};

struct CloudSyncDatasetRow {
    SyncDataset dataset = SyncDataset::teams;
    QString name;
    QString symbol;
    QString countText;   // "—" until counted
    qint64 pending = 0;
    QString pendingText; // the number, or a single space
    QString pendingHelp; // "1 waiting to upload", or empty
    QString lastChangeText;
};

struct CloudSyncWhatSyncsCard {
    QString title;
    QString subtitle;
    QList<CloudSyncDatasetRow> rows;
};

struct CloudSyncStaysCard {
    QString title;
    QString subtitle;
    std::optional<QString> emptyText; // only when there are no lines
    QStringList lines;
    QString lineSymbol;               // "desktopcomputer"
    QString footnote;
};

struct CloudSyncDatabaseCard {
    QString title; // "Synced Database"
    // Sync on and a database bound: the path, and what it means.
    std::optional<QString> boundPath;
    bool showFileShown = false;          // "Show in File Manager"
    std::optional<QString> activeNote;   // caption: the bound database is open
    bool openSyncedShown = false;        // "Open the Synced Database"
    bool syncInsteadShown = false;       // "Sync This Database Instead…"
    // Otherwise: which database will sync.
    std::optional<QString> unboundText;
    // Sync on and a safety backup known.
    std::optional<QString> safetyBackupText;
    CloudSyncButton showFile;
    CloudSyncButton openSynced;
    CloudSyncButton syncInstead;
    CloudSyncButton showBackup;          // "Show"
};

struct CloudSyncOffCard {
    QString title;
    QString text;
    bool removeStateShown = false;
    CloudSyncButton removeState;
};

// ----- the page's confirmations -------------------------------------------------

// In the order the page attaches them; when more than one waits, the first
// shows.
enum class CloudSyncConfirmationKind {
    turnOn,
    turnOff,
    switchDatabase,
    saveFirst,
    removeState,
    putBack,
    deleteCopies,
};

struct CloudSyncConfirmation {
    CloudSyncConfirmationKind kind = CloudSyncConfirmationKind::turnOn;
    QString title;
    QString message;
    // The confirming button first, then "Cancel" (the cancel role).
    QList<CloudSyncButton> buttons;
};

// ----- the page ---------------------------------------------------------------------

class CloudSyncPaneModel : public QObject {
    Q_OBJECT
public:
    // Shows a file selected in the file manager, and opens a folder.
    struct Revealer {
        std::function<void(const QString& file)> showFile;
        std::function<void(const QString& folder)> openFolder;
    };
    // Asks for a folder, starting at the given one; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(const QString& start)>;

    // The source and the store outlive the model. Each host makes its own
    // model; two pages are independent.
    CloudSyncPaneModel(CloudSyncSource& source, DatabaseStore& store, QObject* parent = nullptr);
    ~CloudSyncPaneModel() override;

    CloudSyncSource& source() const { return m_source; }
    DatabaseStore& store() const { return m_store; }

    // Defaults: the desktop's file manager, and no chooser (nothing chosen).
    void setRevealer(Revealer revealer);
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
    void requestTurnOn();
    void requestTurnOff();
    // "Sync Now" and "Try Again": nothing while the engine is working.
    void syncNow();
    void openSyncedDatabase();
    void requestSyncThisDatabase();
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
    void signIn();
    // Forgets the web sign-in. Nothing while sync is on.
    void signOut();
    // The address the browser shows after signing in, when it could not hand
    // the sign-in back by itself.
    void setPastedAddress(const QString& address);
    void usePastedAddress();

    // ----- held deletions and unreadable data ------------------------------------
    void allowHeldDeletion();
    void putHeldDeletionBack();
    void carryOnWithLocalData(SyncDataset dataset);
    // Nothing when the cloud holds none of the dataset.
    void restoreFromCloud(SyncDataset dataset);
    void keepLocalData(SyncDataset dataset);

    // ----- messages and replaced edits ----------------------------------------------
    void clearMessages();
    void requestPutBack(const ConflictCopy& copy);
    // At once, without a question.
    void discard(const ConflictCopy& copy);
    void requestDeleteAll(bool justInCase);
    void setShowJustInCase(bool open);
    bool showJustInCase() const { return m_showJustInCase; }

    // ----- the synced database and the safety backup -----------------------------
    void showDatabaseFile();
    // The backup selected when it is in the backups folder; else the folder.
    void showSafetyBackup();
    void requestRemoveState();

    // ----- confirmations ------------------------------------------------------------
    std::optional<CloudSyncConfirmation> confirmation() const;
    // A button of the confirmation of that kind; nothing when that
    // confirmation no longer waits. The cancel button's index is also what
    // Escape and closing the alert answer.
    void answerConfirmation(CloudSyncConfirmationKind kind, int buttonIndex);
    // Escape or the alert closed: the cancel button.
    void cancelConfirmation(CloudSyncConfirmationKind kind);

    bool confirmTurnOn() const { return m_confirmTurnOn; }
    bool confirmTurnOff() const { return m_confirmTurnOff; }
    bool confirmSwitch() const { return m_confirmSwitch; }
    bool confirmRemoveState() const { return m_confirmRemoveState; }
    bool needsSaveFirst() const { return m_needsSaveFirst; }
    const std::optional<bool>& confirmDeleteCopies() const { return m_confirmDeleteCopies; }
    const std::optional<ConflictCopy>& copyToPutBack() const { return m_copyToPutBack; }

    // ----- texts composed from parts ----------------------------------------------
    QString turnOnMessage() const;
    QString turnOffMessage() const;
    QString switchDatabaseMessage() const;
    QString putBackMessage(const ConflictCopy& copy) const;

Q_SIGNALS:
    // Anything shown may have changed: the source's values, the store's
    // file, the counts, or the page's own fields.
    void changed();
    // "Sign In…" asks the page to bring the Cloud Service card into view.
    void serviceCardRequested();

private:
    // Follows the iCloud backend the source uses now: its sign-in and its
    // stored token.
    void bindWebBackend();
    void signInStepChanged();
    Task<void> loadWebToken(QPointer<CloudKitWebDatabase> database);
    Task<void> runSignIn();
    Task<void> computeSummaries(std::function<SyncSummaries()> job);
    Task<void> runSignOut();
    Task<void> runPastedAddress(QString address);
    void storeSettings(const std::function<void(CloudBackendSettings&)>& change);
    void refreshSummaries();
    void databaseChanged();
    bool databaseMovedOn() const;
    void setFlag(bool& flag, bool value);
    QString copyDescription(const ConflictCopy& copy) const;
    std::optional<CloudSyncCopiesCard> copiesCard(bool justInCase) const;
    qint64 cloudCount(SyncDataset dataset) const;

    CloudSyncSource& m_source;
    DatabaseStore& m_store;
    Revealer m_revealer;
    FolderChooser m_folderChooser;

    bool m_confirmTurnOn = false;
    bool m_confirmTurnOff = false;
    bool m_confirmSwitch = false;
    bool m_confirmRemoveState = false;
    bool m_needsSaveFirst = false;
    std::optional<bool> m_confirmDeleteCopies;
    std::optional<ConflictCopy> m_copyToPutBack;
    std::map<SyncDataset, qint64> m_counts;
    QStringList m_computerOnly;
    bool m_summariesComputed = false;
    bool m_summariesRunning = false;
    bool m_summariesAgain = false;
    bool m_showJustInCase = false;

    QPointer<CloudKitWebDatabase> m_webDatabase;
    // Shared with a sign-in step under way, which outlives a replaced one.
    std::shared_ptr<CloudKitWebSignIn> m_signIn;
    bool m_signInBusy = false;
    QString m_pastedAddress;
    std::optional<QString> m_pasteProblem;

    bool m_onScreen = false;
    bool m_refreshPosted = false;
    QDateTime m_lastUpdatedAt;
    quint64 m_lastRevision = 0;
};

// ----- texts shared with the alert --------------------------------------------

// The paragraph that explains a held deletion.
QString heldDeletionMessage(const HeldDeletion& held);
// "Remove 2 practice groups everywhere?"
QString heldDeletionSubtitle(const HeldDeletion& held);

// ----- the alert over the main window -------------------------------------------

// What the alert presents: a held deletion always before a notice.
struct CloudSyncPrompt {
    std::optional<HeldDeletion> held;
    std::optional<SyncNotice> notice; // only without `held`
    bool isHeld() const { return held.has_value(); }
    bool operator==(const CloudSyncPrompt&) const = default;
};

std::optional<CloudSyncPrompt> currentSyncPrompt(const CloudSyncSource& source);
// The notice's title, or "Remove 3 swims Everywhere?".
QString syncPromptTitle(const CloudSyncPrompt& prompt);
// Plain text: the notice's message, or the held deletion's paragraph.
QString syncPromptMessage(const CloudSyncPrompt& prompt);
// Notice: "OK" (cancel, default). Held: "Remove Everywhere" (destructive),
// "Put Them Back Here" (cancel, default).
QList<CloudSyncButton> syncPromptButtons(const CloudSyncPrompt& prompt);
// Hides the notice; it stays among the recent notices.
void dismissSyncNotice(CloudSyncSource& source);

// Follows the source and says when the prompt to show changes. The alert
// widget closes or replaces its alert on every `promptChanged`.
class CloudSyncAlertsModel : public QObject {
    Q_OBJECT
public:
    explicit CloudSyncAlertsModel(CloudSyncSource& source, QObject* parent = nullptr);

    const std::optional<CloudSyncPrompt>& prompt() const { return m_prompt; }
    QString title() const;
    QString message() const;
    QList<CloudSyncButton> buttons() const;
    // A button of the prompt shown; nothing when that prompt is no longer
    // the current one (it was settled elsewhere).
    void answer(const CloudSyncPrompt& prompt, int buttonIndex);
    // Escape or the title-bar close: the cancel button (a held deletion is
    // put back, a notice dismissed).
    void cancel(const CloudSyncPrompt& prompt);

Q_SIGNALS:
    void promptChanged();

private:
    void sourceChanged();

    CloudSyncSource& m_source;
    std::optional<CloudSyncPrompt> m_prompt;
};

// ----- the toolbar button and Home's line ---------------------------------------

struct CloudSyncIndicator {
    QString label;         // "iCloud Sync"
    QString symbol;        // the status symbol
    bool attention = false; // amber instead of the normal colour
    QString toolbarHelp;   // "iCloud Sync: " + status [+ " — " + detail]
    bool homeLineShown = false; // only while sync is on
    QString homeLineText;
    QString homeLineHelp;  // "Open iCloud Sync"
};

CloudSyncIndicator cloudSyncIndicator(const CloudSyncSource& source);

} // namespace qvl
