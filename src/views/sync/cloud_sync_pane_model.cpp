#include "views/sync/cloud_sync_pane_model.h"

#include "app/sidebar_item.h"
#include "model/dates.h"
#include "platform/async/background.h"
#include "platform/cloud/cloudkit_web/cloudkit_sign_in.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"
#include "store/database_store.h"
#include "sync/engine/safety_backup.h"
#include "ui/file_manager_reveal.h"
#include "ui/url_opener.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace qvl {

namespace cloud_sync_pane_model {
namespace {

QString number(qint64 value) { return QString::number(value); }

CloudSyncButton button(const QString& text, CloudSyncButtonRole role = CloudSyncButtonRole::normal,
                       const QString& symbol = {}, const QString& help = {})
{
    CloudSyncButton made;
    made.text = text;
    made.role = role;
    made.symbol = symbol;
    made.help = help;
    return made;
}

CloudSyncButton cancelButton(bool isDefault)
{
    CloudSyncButton made = button(QStringLiteral("Cancel"), CloudSyncButtonRole::cancel);
    made.isDefault = isDefault;
    return made;
}

// The confirming button of a question; Return chooses it unless it removes
// something, then Return cancels.
QList<CloudSyncButton> questionButtons(const QString& text, CloudSyncButtonRole role)
{
    CloudSyncButton confirm = button(text, role);
    const bool destructive = role == CloudSyncButtonRole::destructive;
    confirm.isDefault = !destructive;
    return {confirm, cancelButton(destructive)};
}

// The locale's abbreviated date and short time of a saved version.
QString savedAtText(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    return screenDateText(local) + QLatin1Char(' ') + QLocale().toString(local.time(), QLocale::ShortFormat);
}

bool isAtWork(const SyncStatus& status)
{
    switch (status.kind) {
    case SyncStatus::Kind::sending:
    case SyncStatus::Kind::turningOn:
    case SyncStatus::Kind::starting:
    case SyncStatus::Kind::receiving:
        return true;
    default:
        return false;
    }
}

QString undoShortcutText()
{
    return QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
}

constexpr char folderBackend[] = "folder";

// A container the service can know: Harnel's begin "iCloud.".
bool isContainerIdentifier(const QString& identifier)
{
    return identifier.startsWith(QLatin1String("iCloud.")) && identifier.size() > 7;
}

// "The sync folder" at the start of a sentence ("iCloud" stays as it is).
QString capitalized(const QString& text)
{
    return text.startsWith(QLatin1String("the ")) ? QStringLiteral("The ") + text.mid(4) : text;
}

bool throughFolder(const CloudBackendSettings& settings)
{
    return settings.backend == QLatin1String(folderBackend);
}

// The page's name for the backend: "Folder Sync" or "iCloud Sync".
QString pageTitle(const CloudBackendSettings& settings)
{
    return syncPageTitle(throughFolder(settings) ? settings.backend : QString::fromLatin1(cloudKitWebBackendName));
}

// Where the synced data is kept, as the texts name it: "the sync folder" or
// "iCloud".
QString place(const CloudBackendSettings& settings)
{
    return throughFolder(settings) ? QStringLiteral("the sync folder") : QStringLiteral("iCloud");
}

// Offline through a shared folder is the folder not being there: a share
// not mounted, a sync service still downloading, a folder not readable. A
// folder that is there and readable but cannot be written is said to be
// read-only, since waiting will not mend it.
QString offlineText(const CloudBackendSettings& settings)
{
    if (throughFolder(settings)) {
        const QFileInfo folder(settings.folderPath);
        if (!settings.folderPath.isEmpty() && folder.isDir() && folder.isReadable() && !folder.isWritable())
            return QStringLiteral("The sync folder is read-only: this computer can read it but not write to it. "
                                  "Choose a folder you can write to, or ask for write access to this one. Changes "
                                  "made here are kept and go across once it can be written; nothing is lost.");
        return QStringLiteral("Waiting for the folder: the shared folder is empty, missing or can't be read right now "
                              "(a network share not connected, or a sync service still downloading). Changes made "
                              "here are kept and go across as soon as it's back; nothing is lost.");
    }
    return QStringLiteral("This computer can't reach iCloud right now. Check the Wi-Fi or network connection. Changes "
                          "made here are kept and go up as soon as it's back online; nothing is lost.");
}

} // namespace
} // namespace cloud_sync_pane_model


// ----- texts shared with the alert ------------------------------------------------

namespace cloud_sync_pane_model {
namespace {

// Up to three titles, " and N more", in parentheses after a space; nothing
// without titles.
QString titlesInParentheses(const QStringList& all)
{
    if (all.isEmpty())
        return {};
    QString titles = all.mid(0, 3).join(QStringLiteral(", "));
    if (all.size() > 3)
        titles += QStringLiteral(" and ") + number(all.size() - 3) + QStringLiteral(" more");
    return QStringLiteral(" (") + titles + QLatin1Char(')');
}

// What is held, as the prompt names it ("3 swims"; with the meets removed
// with them "the meet Spring Invite with its 300 swims", "2 meets (A, B)
// with their 300 swims"), and the titles that follow the sentence's verb.
std::pair<QString, QString> heldItems(const HeldDeletion& held)
{
    const qint64 n = qint64(held.keys.size());
    const QString items = number(n) + QLatin1Char(' ') + qvl::noun(held.dataset, n);
    if (held.meetKeys.empty())
        return {items, titlesInParentheses(held.titles)};
    const qint64 meets = qint64(held.meetKeys.size());
    if (meets == 1) {
        const QString name = held.meetTitles.isEmpty() ? QString() : QLatin1Char(' ') + held.meetTitles.first();
        return {QStringLiteral("the meet") + name + QStringLiteral(" with its ") + items, QString()};
    }
    return {number(meets) + QLatin1Char(' ') + qvl::noun(SyncDataset::meets, meets)
                + titlesInParentheses(held.meetTitles) + QStringLiteral(" with their ") + items,
            QString()};
}

} // namespace
} // namespace cloud_sync_pane_model

QString heldDeletionMessage(const HeldDeletion& held)
{
    const qint64 n = qint64(held.keys.size());
    const auto [items, titles] = cloud_sync_pane_model::heldItems(held);
    // One item is "it"; a meet with its swims is "them".
    const bool one = n == 1 && held.meetKeys.empty();

    QString reason;
    switch (held.reason) {
    case HeldDeletionReason::many:
        reason = QStringLiteral("You removed ") + items + QStringLiteral(" on this computer") + titles
            + QStringLiteral(". An Undo (") + cloud_sync_pane_model::undoShortcutText()
            + QStringLiteral(") counts: it took out what that step had added. If that's what you meant, choose "
                             "Remove Everywhere. Put Them Back Here never doubles anything that's already here.");
        break;
    case HeldDeletionReason::restore:
        reason = QStringLiteral("The database you opened or restored doesn't have ") + items
            + QStringLiteral(" that iCloud has") + titles + QLatin1Char('.');
        break;
    case HeldDeletionReason::unreadable: {
        QString subject = items;
        if (subject.startsWith(QLatin1String("the ")))
            subject[0] = QLatin1Char('T');
        reason = subject
            + (one ? QStringLiteral(" in iCloud is missing on this computer because some data here couldn't be read")
                   : QStringLiteral(" in iCloud are missing on this computer because some data here couldn't be read"))
            + titles + QLatin1Char('.');
        break;
    }
    }
    const QString question = one
        ? QStringLiteral("Remove it from iCloud and your other devices too, or put it back here? Nothing is removed "
                         "from iCloud until you choose.")
        : QStringLiteral("Remove them from iCloud and your other devices too, or put them back here? Nothing is "
                         "removed from iCloud until you choose.");
    return reason + QLatin1Char(' ') + question;
}

QString heldDeletionSubtitle(const HeldDeletion& held)
{
    return QStringLiteral("Remove ") + cloud_sync_pane_model::heldItems(held).first + QStringLiteral(" everywhere?");
}

// ----- the page ---------------------------------------------------------------------

CloudSyncPaneModel::CloudSyncPaneModel(CloudSyncSource& source, DatabaseStore& store, QObject* parent)
    : QObject(parent), m_source(source), m_store(store)
{
    m_revealer.showFile = [](const QString& file) { revealInFileManager(file); };
    m_revealer.openFolder = [](const QString& folder) { openUrl(QUrl::fromLocalFile(folder)); };
    connect(&m_source, &CloudSyncSource::changed, this, [this] {
        bindWebBackend();
        Q_EMIT changed();
    });
    connect(&m_store, &DatabaseStore::currentPathChanged, this, &CloudSyncPaneModel::changed);
    connect(&m_store, &DatabaseStore::databaseChanged, this, &CloudSyncPaneModel::databaseChanged);
    bindWebBackend();
}

CloudSyncPaneModel::~CloudSyncPaneModel() = default;

void CloudSyncPaneModel::setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

void CloudSyncPaneModel::setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

// ----- on screen -------------------------------------------------------------------

void CloudSyncPaneModel::appeared()
{
    m_onScreen = true;
    bindWebBackend();
    refreshSummaries();
    m_source.recheckSetup();
}

void CloudSyncPaneModel::disappeared() { m_onScreen = false; }

void CloudSyncPaneModel::databaseChanged()
{
    // The counts walk the whole database: only for a changed database (an
    // edit, undo, redo, a change from sync or another file), and once per
    // turn however many changes came. `updatedAt` holds whole seconds, so
    // two edits within a second share it; the store's revision tells them
    // apart.
    if (!m_onScreen || m_refreshPosted || !databaseMovedOn())
        return;
    m_refreshPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPosted = false;
        if (m_onScreen && databaseMovedOn())
            refreshSummaries();
    });
}

bool CloudSyncPaneModel::databaseMovedOn() const
{
    return m_store.db().updatedAt != m_lastUpdatedAt || m_store.revision() != m_lastRevision;
}

void CloudSyncPaneModel::refreshSummaries()
{
    // One count at a time: changes that come while one runs are counted
    // once, after it.
    if (m_summariesRunning) {
        m_summariesAgain = true;
        return;
    }
    m_lastUpdatedAt = m_store.db().updatedAt;
    m_lastRevision = m_store.revision();
    m_summariesRunning = true;
    (void)spawn(this, computeSummaries(m_source.summariesJob(m_store)), m_source.taskScheduler());
}

Task<void> CloudSyncPaneModel::computeSummaries(std::function<SyncSummaries()> job)
{
    SyncSummaries summaries = co_await runInBackground(std::move(job));
    m_summariesRunning = false;
    m_counts = std::move(summaries.counts);
    m_computerOnly = std::move(summaries.computerOnly);
    m_summariesComputed = true;
    Q_EMIT changed();
    if (std::exchange(m_summariesAgain, false) && m_onScreen)
        refreshSummaries();
}

// ----- sections ----------------------------------------------------------------------

SyncDatasetList CloudSyncPaneModel::unreadableDatasetsToShow() const
{
    const SyncDatasetList unlinked = m_source.unlinkedDatasets();
    SyncDatasetList shown;
    for (SyncDataset dataset : m_source.unreadableDatasets()) {
        if (!unlinked.contains(dataset))
            shown.append(dataset);
    }
    return shown;
}

bool CloudSyncPaneModel::isVisible(CloudSyncSection section) const
{
    const bool on = m_source.isEnabled();
    switch (section) {
    case CloudSyncSection::header:
    case CloudSyncSection::status:
    case CloudSyncSection::cloudService:
    case CloudSyncSection::whatSyncs:
    case CloudSyncSection::syncedDatabase:
        return true;
    case CloudSyncSection::banner:
        return banner().has_value();
    case CloudSyncSection::heldDeletion:
        return m_source.heldDeletion().has_value();
    case CloudSyncSection::unlinked:
        return on && !m_source.unlinkedDatasets().isEmpty();
    case CloudSyncSection::unreadable:
        return on && !unreadableDatasetsToShow().isEmpty();
    case CloudSyncSection::parked:
        return m_source.parkedCount() >= 1 && m_source.unlinkedDatasets().isEmpty();
    case CloudSyncSection::messages:
        return !m_source.recentNotices().isEmpty();
    case CloudSyncSection::replacedEdits:
    case CloudSyncSection::keptJustInCase: {
        const bool justInCase = section == CloudSyncSection::keptJustInCase;
        const ConflictCopyList copies = m_source.conflictCopies();
        return std::any_of(copies.begin(), copies.end(),
                           [&](const ConflictCopy& copy) { return copy.justInCase == justInCase; });
    }
    case CloudSyncSection::whileOff:
        return !on;
    }
    return false;
}

QList<CloudSyncSection> CloudSyncPaneModel::visibleSections() const
{
    static const QList<CloudSyncSection> order{
        CloudSyncSection::header,         CloudSyncSection::status,        CloudSyncSection::banner,
        CloudSyncSection::cloudService,   CloudSyncSection::heldDeletion,  CloudSyncSection::unlinked,
        CloudSyncSection::unreadable,     CloudSyncSection::parked,        CloudSyncSection::messages,
        CloudSyncSection::replacedEdits,  CloudSyncSection::keptJustInCase, CloudSyncSection::whatSyncs,
        CloudSyncSection::syncedDatabase, CloudSyncSection::whileOff,
    };
    QList<CloudSyncSection> shown;
    for (CloudSyncSection section : order) {
        if (isVisible(section))
            shown.append(section);
    }
    return shown;
}

CloudSyncHeader CloudSyncPaneModel::header() const
{
    // The page keeps its place and symbol whichever service carries the
    // data; only what it says about where the data goes follows the choice.
    if (m_source.backendSettings().backend == QLatin1String(cloud_sync_pane_model::folderBackend))
        return {QStringLiteral("icloud"), QStringLiteral("Folder Sync"),
                QStringLiteral("Keeps your teams, meets, swims, records, standards, practices and attendance the same "
                               "in Quorvel on each computer that syncs through the sync folder you choose. Your data "
                               "goes only to that folder \u2014 never to the developer. Turn it on on each computer "
                               "you use, with the same sync folder.")};
    return {QStringLiteral("icloud"), QStringLiteral("iCloud Sync"),
            QStringLiteral("Keeps your teams, meets, swims, records, standards, practices and attendance the same in "
                           "Quorvel and in Harnel on your iPhone and iPad. Your data goes only to your own private "
                           "iCloud storage \u2014 never to the developer. Turn it on on each device you use, signed "
                           "in to the same Apple Account.")};
}

CloudSyncStatusCard CloudSyncPaneModel::statusCard() const
{
    const SyncStatus status = m_source.status();
    const bool working = m_source.isWorking();
    CloudSyncStatusCard card;
    card.title = QStringLiteral("Status");
    const CloudBackendSettings settings = m_source.backendSettings();
    const bool throughFolder = settings.backend == QLatin1String(cloud_sync_pane_model::folderBackend);
    card.switchLabel = throughFolder ? QStringLiteral("Sync this computer through the sync folder")
                                     : QStringLiteral("Sync this computer with iCloud");
    card.switchSymbol = throughFolder ? QStringLiteral("folder") : QStringLiteral("icloud");
    card.switchOn = m_source.isEnabled() || status.kind == SyncStatus::Kind::turningOn;
    card.switchEnabled = !working;
    card.symbol = m_source.statusSymbolName();
    card.symbolTone = m_source.needsAttention() ? CloudSyncTone::amber : CloudSyncTone::teal;
    card.statusText = m_source.statusText();
    card.statusDetail = m_source.statusDetail();
    card.showsActivity = working || cloud_sync_pane_model::isAtWork(status);
    card.accountSymbol = QStringLiteral("person.crop.circle");
    if (throughFolder) {
        // A shared folder has no account and no iCloud database: the card
        // names the folder.
        card.accountSymbol = QStringLiteral("folder");
        card.accountLine = QStringLiteral("Sync folder: ")
            + (settings.folderPath.isEmpty() ? QStringLiteral("No folder chosen") : settings.folderPath);
    } else {
        card.accountLine = QStringLiteral("iCloud account: ") + m_source.accountDescription();
        const QString environment = m_source.cloudKitEnvironment();
        card.databaseLine = QStringLiteral("iCloud database: ") + environment
            + (environment == QLatin1String("Development")
                   ? QStringLiteral(" (matches an iPhone app run from Xcode)")
                   : QStringLiteral(" (matches the App Store and TestFlight iPhone app)"));
    }
    card.syncNowShown = m_source.isEnabled();
    card.syncNow = cloud_sync_pane_model::button(QStringLiteral("Sync Now"), CloudSyncButtonRole::normal,
                          QStringLiteral("arrow.triangle.2.circlepath"),
                          QStringLiteral("Send what changed here and fetch what changed on your other devices"));
    card.syncNow.enabled = !working && m_source.isActiveForOpenDatabase();
    return card;
}

std::optional<CloudSyncBanner> CloudSyncPaneModel::banner() const
{
    const SyncStatus status = m_source.status();
    CloudSyncBanner banner;
    banner.kind = status.kind;
    switch (status.kind) {
    case SyncStatus::Kind::paused:
        banner.tone = CloudSyncTone::coral;
        banner.symbol = QStringLiteral("pause.circle");
        banner.title = QStringLiteral("Sync is paused");
        banner.text = m_source.statusDetail().value_or(
            QStringLiteral("Sync runs only while the synced database is open."));
        banner.buttons.append(
            {CloudSyncBannerAction::openSyncedDatabase, cloud_sync_pane_model::button(QStringLiteral("Open the Synced Database"))});
        if (status.pauseReason != SyncPauseReason::notSaved)
            banner.buttons.append({CloudSyncBannerAction::syncThisDatabaseInstead,
                                   cloud_sync_pane_model::button(QStringLiteral("Sync This Database Instead\u2026"))});
        return banner;
    case SyncStatus::Kind::notSetUp:
        banner.tone = CloudSyncTone::red;
        banner.symbol = QStringLiteral("exclamationmark.icloud");
        banner.title = QStringLiteral("This copy of Quorvel can't use iCloud");
        banner.text = status.text;
        banner.footnote = QStringLiteral(
            "Nothing on this computer is affected. Choose a sync folder or set up iCloud under Cloud Service below "
            "(see the setup notes in the user guide); sync then works normally.");
        return banner;
    case SyncStatus::Kind::problem: {
        banner.tone = CloudSyncTone::amber;
        banner.symbol = QStringLiteral("exclamationmark.triangle");
        banner.title = QStringLiteral("Needs attention");
        banner.text = status.text;
        CloudSyncButton tryAgain = cloud_sync_pane_model::button(QStringLiteral("Try Again"));
        tryAgain.enabled = !m_source.isWorking();
        banner.buttons.append({CloudSyncBannerAction::tryAgain, tryAgain});
        return banner;
    }
    case SyncStatus::Kind::offline:
        banner.tone = CloudSyncTone::amber;
        banner.symbol = QStringLiteral("wifi.slash");
        banner.title = QStringLiteral("Offline");
        banner.text = cloud_sync_pane_model::offlineText(m_source.backendSettings());
        return banner;
    case SyncStatus::Kind::noAccount:
        banner.tone = CloudSyncTone::amber;
        banner.symbol = QStringLiteral("person.crop.circle.badge.exclamationmark");
        banner.title = QStringLiteral("Sign in to iCloud");
        banner.text = QStringLiteral("This computer isn't signed in to iCloud. Sign in with the same Apple Account as "
                                     "your iPhone; syncing then resumes by itself.");
        banner.buttons.append({CloudSyncBannerAction::signIn, cloud_sync_pane_model::button(QStringLiteral("Sign In\u2026"))});
        return banner;
    case SyncStatus::Kind::signInToResume:
        banner.tone = CloudSyncTone::amber;
        banner.symbol = QStringLiteral("person.crop.circle.badge.exclamationmark");
        banner.title = QStringLiteral("Sign in to resume");
        banner.text = QStringLiteral("iCloud no longer takes this computer's sign-in. Sign in again with the same "
                                     "Apple Account; changes made here meanwhile are kept and go up once you're "
                                     "signed in.");
        banner.buttons.append({CloudSyncBannerAction::signIn, cloud_sync_pane_model::button(QStringLiteral("Sign In\u2026"))});
        return banner;
    default:
        return std::nullopt;
    }
}

CloudSyncServiceCard CloudSyncPaneModel::serviceCard() const
{
    const CloudBackendSettings settings = m_source.backendSettings();
    CloudSyncServiceCard card;
    card.title = QStringLiteral("Cloud Service");
    card.pickerLabel = QStringLiteral("Sync through");
    card.options = {
        {QString::fromLatin1(cloud_sync_pane_model::folderBackend), QStringLiteral("A shared folder"), true},
        {QString::fromLatin1(cloudKitWebBackendName), QStringLiteral("iCloud (CloudKit Web Services)"), true},
    };
    card.selectedBackend = settings.backend;
    card.folderShown = settings.backend == QLatin1String(cloud_sync_pane_model::folderBackend);
    card.folderLabel = QStringLiteral("Folder:");
    card.folderText = settings.folderPath.isEmpty() ? QStringLiteral("No folder chosen") : settings.folderPath;
    card.locked = m_source.isEnabled() || m_source.status().kind == SyncStatus::Kind::turningOn;
    card.chooseFolder = cloud_sync_pane_model::button(QStringLiteral("Choose Folder\u2026"));
    card.chooseFolder.enabled = !card.locked;
    card.note = QStringLiteral("Computers running Quorvel that use the same folder keep the same data. Harnel on "
                               "iPhone and iPad syncs only through iCloud.");
    if (settings.backend == QLatin1String(cloudKitWebBackendName)) {
        CloudSyncICloudFields fields;
        fields.containerLabel = QStringLiteral("Container");
        fields.containerIdentifier = settings.containerIdentifier;
        fields.containerPlaceholder = QStringLiteral("iCloud.\u2026");
        fields.environmentLabel = QStringLiteral("Environment");
        fields.environments = {QStringLiteral("Production"), QStringLiteral("Development")};
        fields.environment = settings.environment == QLatin1String("Development") ? QStringLiteral("Development")
                                                                                   : QStringLiteral("Production");
        fields.environmentHelp = QStringLiteral("Harnel from the App Store and TestFlight uses Production.");
        fields.apiTokenLabel = QStringLiteral("API token");
        fields.apiToken = settings.apiToken;
        fields.fieldsEnabled = !card.locked;

        const CloudKitWebDatabase::SignInState state =
            m_webDatabase ? m_webDatabase->signInState() : CloudKitWebDatabase::SignInState::notSignedIn;
        // An expired sign-in is offered a new one.
        fields.signedIn = state == CloudKitWebDatabase::SignInState::signedIn
                          || state == CloudKitWebDatabase::SignInState::signedInUntilQuit;
        fields.signInLine = CloudKitWebDatabase::signInStateText(state);
        fields.signIn = cloud_sync_pane_model::button(QStringLiteral("Sign In\u2026"));
        const bool setUp = cloud_sync_pane_model::isContainerIdentifier(settings.containerIdentifier)
                           && !settings.apiToken.isEmpty();
        // Signing in stays open while sync is on: sync waits for it.
        fields.signIn.enabled = setUp && m_signIn && !m_signInBusy;
        if (!setUp)
            fields.signIn.help = QStringLiteral("Enter the container and the API token first.");
        fields.signOut = cloud_sync_pane_model::button(QStringLiteral("Sign Out"));
        fields.signOut.enabled = !card.locked && m_signIn && !m_signInBusy;

        const CloudKitWebSignIn::Step step = m_signIn ? m_signIn->step() : CloudKitWebSignIn::Step::idle;
        if (!fields.signedIn && m_signIn && !m_signIn->message().isEmpty()
            && (step == CloudKitWebSignIn::Step::waitingForBrowser || step == CloudKitWebSignIn::Step::portTaken
                || step == CloudKitWebSignIn::Step::failed)) {
            fields.signInMessage = m_signIn->message();
            fields.signInMessageIsProblem = step != CloudKitWebSignIn::Step::waitingForBrowser;
        }
        const QString callback = CloudKitSignInListener::callbackAddress(quint16(settings.signInPort)).toString();
        fields.pasteShown = !fields.signedIn && step == CloudKitWebSignIn::Step::portTaken;
        fields.pasteLabel = QStringLiteral("Address the browser shows");
        fields.pastePlaceholder = callback + QStringLiteral("?ckWebAuthToken=\u2026");
        fields.pastedAddress = m_pastedAddress;
        fields.usePasted = cloud_sync_pane_model::button(QStringLiteral("Use This Address"));
        fields.usePasted.enabled = !m_pastedAddress.trimmed().isEmpty() && !m_signInBusy;
        fields.pasteProblem = m_pasteProblem;

        card.iCloud = fields;
        card.note = QStringLiteral("Ask Harnel's maker for the container identifier and an API token of that "
                                   "container whose sign-in callback is ")
                    + callback + QStringLiteral(", enter them here, then choose Sign In\u2026");
    }
    if (card.locked) {
        card.lockedText = QStringLiteral("Turn sync off to change where it syncs.");
        for (CloudSyncServiceOption& option : card.options)
            option.enabled = false;
    }
    return card;
}

std::optional<CloudSyncHeldCard> CloudSyncPaneModel::heldCard() const
{
    const OptionalHeldDeletion held = m_source.heldDeletion();
    if (!held)
        return std::nullopt;
    CloudSyncHeldCard card;
    card.held = *held;
    card.title = QStringLiteral("Waiting for Your OK");
    card.subtitle = heldDeletionSubtitle(*held);
    card.message = heldDeletionMessage(*held);
    card.allow = cloud_sync_pane_model::button(QStringLiteral("Allow \u2014 Remove Everywhere"), CloudSyncButtonRole::destructive,
                        QStringLiteral("trash"));
    card.keep = cloud_sync_pane_model::button(QStringLiteral("Keep \u2014 Put Them Back Here"), CloudSyncButtonRole::normal,
                       QStringLiteral("arrow.uturn.backward"));
    card.keep.isDefault = true;
    return card;
}

std::optional<CloudSyncUnlinkedCard> CloudSyncPaneModel::unlinkedCard() const
{
    if (!isVisible(CloudSyncSection::unlinked))
        return std::nullopt;
    CloudSyncUnlinkedCard card;
    card.title = QStringLiteral("Sync Is Holding Back Some Data");
    const CloudBackendSettings settings = m_source.backendSettings();
    const bool folder = cloud_sync_pane_model::throughFolder(settings);
    const QString where = cloud_sync_pane_model::place(settings);
    const QString wheres = folder ? QStringLiteral("the sync folder's") : QStringLiteral("iCloud's");
    card.subtitle = QStringLiteral("Nothing has been removed \u2014 here or in ") + where + QLatin1Char('.');
    card.paragraphs = {
        QStringLiteral("This computer keeps a record of which of its items are which of ") + wheres
            + QStringLiteral(" (teams and athletes it matched by name, meets, swims, records and standards). That "
                             "record couldn't be read, and for the data below it couldn't be rebuilt safely, so this "
                             "data is neither sent, received nor deleted for now. ")
            + (folder ? QStringLiteral("Changes from your other computers wait in the sync folder meanwhile.")
                      : QStringLiteral("Changes from your iPhone or iPad wait in iCloud meanwhile.")),
        QStringLiteral("Safest: turn sync off, choose Remove This Computer's Sync State, then turn sync on again. A "
                       "backup is made first, and this computer's items are matched to ")
            + wheres + QStringLiteral(" again, as when it first joined."),
    };
    for (SyncDataset dataset : m_source.unlinkedDatasets()) {
        card.rows.append({dataset, pluralTitle(dataset),
                          cloud_sync_pane_model::button(QStringLiteral("Carry On with What's Here"), CloudSyncButtonRole::normal, {},
                                 QStringLiteral("Sync this data again as it is. Items this computer had matched to "
                                                "differently named copies may then appear twice; removals still wait "
                                                "for your OK."))});
    }
    return card;
}

qint64 CloudSyncPaneModel::cloudCount(SyncDataset dataset) const
{
    // The keys the cloud holds: every ledger entry whose deletion has not
    // been started. A `deleting` key without an entry takes nothing away.
    const SyncLedger ledger = m_source.ledger(dataset);
    qint64 count = 0;
    for (const auto& entry : ledger.entries) {
        if (!ledger.deleting.contains(entry.first))
            ++count;
    }
    return count;
}

std::optional<CloudSyncUnreadableCard> CloudSyncPaneModel::unreadableCard() const
{
    if (!isVisible(CloudSyncSection::unreadable))
        return std::nullopt;
    CloudSyncUnreadableCard card;
    card.title = QStringLiteral("Couldn't Read Some Data");
    const QString where = cloud_sync_pane_model::place(m_source.backendSettings());
    card.subtitle = QStringLiteral("Until you choose, nothing missing from it is removed from ") + where + QLatin1Char('.');
    for (SyncDataset dataset : unreadableDatasetsToShow()) {
        CloudSyncUnreadableBlock block;
        block.dataset = dataset;
        block.cloudCount = cloudCount(dataset);
        block.text = QStringLiteral("Your ") + pluralNoun(dataset)
            + QStringLiteral(" on this computer couldn't be read completely, so what's here may be incomplete. ")
            + cloud_sync_pane_model::capitalized(where) + QStringLiteral(" has ")
            + cloud_sync_pane_model::number(block.cloudCount) + QLatin1Char(' ') + noun(dataset, block.cloudCount) + QLatin1Char('.');
        block.restore = cloud_sync_pane_model::button(QStringLiteral("Restore ") + pluralTitle(dataset) + QStringLiteral(" from ")
                                                      + (where == QLatin1String("iCloud") ? where : QStringLiteral("the Sync Folder")));
        block.restore.enabled = block.cloudCount > 0;
        block.keep = cloud_sync_pane_model::button(QStringLiteral("Keep What's on This Computer"));
        card.blocks.append(block);
    }
    return card;
}

std::optional<CloudSyncParkedCard> CloudSyncPaneModel::parkedCard() const
{
    if (!isVisible(CloudSyncSection::parked))
        return std::nullopt;
    const qint64 count = m_source.parkedCount();
    const QString from = QStringLiteral(" from ") + cloud_sync_pane_model::place(m_source.backendSettings());
    const QString text = count == 1
        ? QStringLiteral("1 change") + from + QStringLiteral(" couldn't be applied on this computer yet \u2014 usually because it was "
                         "saved by a newer version of Harnel. It's kept, untouched, and tried again each time the app "
                         "starts; update Quorvel if an update is available. Nothing is lost meanwhile.")
        : cloud_sync_pane_model::number(count)
            + QStringLiteral(" changes") + from + QStringLiteral(" couldn't be applied on this computer yet \u2014 usually because "
                             "they were saved by a newer version of Harnel. They're kept, untouched, and tried again "
                             "each time the app starts; update Quorvel if an update is available. Nothing is lost "
                             "meanwhile.");
    return CloudSyncParkedCard{QStringLiteral("From a Newer Version"), text};
}

std::optional<CloudSyncMessagesCard> CloudSyncPaneModel::messagesCard() const
{
    const SyncNoticeList notices = m_source.recentNotices();
    if (notices.isEmpty())
        return std::nullopt;
    CloudSyncMessagesCard card;
    card.title = QStringLiteral("Messages");
    const QDateTime now = m_source.now();
    for (const SyncNotice& notice : notices)
        card.rows.append({notice.id, notice.title, syncTimestampText(notice.date, now), notice.message});
    card.clear = cloud_sync_pane_model::button(QStringLiteral("Clear Messages"));
    return card;
}

QString CloudSyncPaneModel::copyDescription(const ConflictCopy& copy) const
{
    QString version;
    if (copy.wholeMeetSwims) {
        const qint64 swims = *copy.wholeMeetSwims;
        version = swims == 0 ? QStringLiteral("removed on the other computer, kept whole with its events and entries")
                             : QStringLiteral("removed on the other computer, kept whole with its events, entries and ")
                + cloud_sync_pane_model::number(swims) + QLatin1Char(' ') + noun(SyncDataset::swimResults, swims);
    } else if (copy.fromOtherDevice)
        version = QStringLiteral("other device's version (lost to this computer's newer edit)");
    else if (copy.justInCase)
        version = QStringLiteral("this computer's earlier version");
    else
        version = QStringLiteral("this computer's version (lost to a newer edit elsewhere)");
    return singularTitle(copy.dataset) + QStringLiteral(" \u00b7 ") + version + QStringLiteral(" \u00b7 ")
        + cloud_sync_pane_model::savedAtText(copy.savedAt);
}

std::optional<CloudSyncCopiesCard> CloudSyncPaneModel::copiesCard(bool justInCase) const
{
    CloudSyncCopiesCard card;
    card.justInCase = justInCase;
    for (const ConflictCopy& copy : m_source.conflictCopies()) {
        if (copy.justInCase != justInCase)
            continue;
        CloudSyncCopyRow row;
        row.copy = copy;
        row.symbol = symbolName(copy.dataset);
        row.title = copy.title;
        row.description = copyDescription(copy);
        row.restore = cloud_sync_pane_model::button(QStringLiteral("Restore\u2026"), CloudSyncButtonRole::normal, {},
                             QStringLiteral("Put this version back: it becomes the newest edit, here and on your "
                                            "other devices"));
        row.discard = cloud_sync_pane_model::button(QStringLiteral("Discard"), CloudSyncButtonRole::destructive, {},
                             QStringLiteral("Delete this saved version from this computer"));
        card.rows.append(row);
    }
    if (card.rows.isEmpty())
        return std::nullopt;
    card.deleteAll = cloud_sync_pane_model::button(QStringLiteral("Delete All"), CloudSyncButtonRole::destructive, QStringLiteral("trash"));
    if (justInCase) {
        card.title = QStringLiteral("Kept Just in Case");
        card.subtitle = QStringLiteral(
            "When another device's change replaced or removed something this computer had changed in the past week, "
            "this computer's version was kept here \u2014 in case that change came from a screen opened before yours "
            "arrived. Usually nothing is missing. The newest 100 are kept.");
        card.disclosureLabel = card.rows.size() == 1
            ? QStringLiteral("1 version from this computer")
            : cloud_sync_pane_model::number(card.rows.size()) + QStringLiteral(" versions from this computer");
        card.expanded = m_showJustInCase;
    } else {
        card.title = QStringLiteral("Replaced Edits");
        card.subtitle = QStringLiteral("When the same item was changed in two places, the newer change was kept "
                                       "everywhere and the other version was saved here.");
    }
    return card;
}

std::optional<CloudSyncCopiesCard> CloudSyncPaneModel::replacedEditsCard() const { return copiesCard(false); }

std::optional<CloudSyncCopiesCard> CloudSyncPaneModel::keptJustInCaseCard() const { return copiesCard(true); }

QList<SyncDataset> CloudSyncPaneModel::whatSyncsOrder()
{
    return {SyncDataset::teams,           SyncDataset::meets,          SyncDataset::swimResults,
            SyncDataset::teamRecords,     SyncDataset::timeStandards,  SyncDataset::facilities,
            SyncDataset::practiceEntries, SyncDataset::practiceGroups, SyncDataset::attendanceSessions,
            SyncDataset::attendanceCodes};
}

CloudSyncWhatSyncsCard CloudSyncPaneModel::whatSyncsCard() const
{
    CloudSyncWhatSyncsCard card;
    card.title = QStringLiteral("What Syncs");
    card.subtitle = QStringLiteral("Items in this database \u00b7 waiting to upload \u00b7 last change through sync");
    const SyncDatasetCounts pending = m_source.pendingByDataset();
    const SyncDatasetDates changedAt = m_source.datasetChangedAt();
    const QDateTime now = m_source.now();
    for (SyncDataset dataset : whatSyncsOrder()) {
        CloudSyncDatasetRow row;
        row.dataset = dataset;
        row.name = displayName(dataset);
        row.symbol = symbolName(dataset);
        const auto count = m_counts.find(dataset);
        row.countText = count == m_counts.end() ? QStringLiteral("\u2014") : cloud_sync_pane_model::number(count->second);
        const auto waiting = pending.find(dataset);
        row.pending = waiting == pending.end() ? 0 : std::max<qint64>(0, waiting->second);
        row.pendingText = row.pending >= 1 ? cloud_sync_pane_model::number(row.pending) : QStringLiteral(" ");
        row.pendingHelp = row.pending >= 1 ? cloud_sync_pane_model::number(row.pending) + QStringLiteral(" waiting to upload") : QString();
        const auto changed = changedAt.find(dataset);
        row.lastChangeText =
            changed == changedAt.end() ? QStringLiteral("\u2014") : syncTimestampText(changed->second, now);
        card.rows.append(row);
    }
    return card;
}

CloudSyncStaysCard CloudSyncPaneModel::staysCard() const
{
    CloudSyncStaysCard card;
    card.title = QStringLiteral("Stays on This Computer");
    card.subtitle = cloud_sync_pane_model::throughFolder(m_source.backendSettings())
        ? QStringLiteral("Computer-only data is kept as it is; changes from other computers never remove it.")
        : QStringLiteral("Computer-only data is kept as it is; iPhone changes never remove it.");
    if (m_computerOnly.isEmpty())
        card.emptyText = QStringLiteral("Nothing computer-only in this database yet.");
    card.lines = m_computerOnly;
    card.lineSymbol = QStringLiteral("desktopcomputer");
    card.footnote = QStringLiteral("Preferences, codes, the sidebar layout, imported files and backups also stay here.");
    return card;
}

CloudSyncDatabaseCard CloudSyncPaneModel::databaseCard() const
{
    CloudSyncDatabaseCard card;
    card.title = QStringLiteral("Synced Database");
    card.showFile = cloud_sync_pane_model::button(QStringLiteral("Show in File Manager"));
    card.openSynced = cloud_sync_pane_model::button(QStringLiteral("Open the Synced Database"));
    card.syncInstead = cloud_sync_pane_model::button(QStringLiteral("Sync This Database Instead\u2026"));
    card.showBackup = cloud_sync_pane_model::button(QStringLiteral("Show"));
    const bool on = m_source.isEnabled();
    const OptionalText bound = m_source.syncedDatabasePath();
    if (bound && on) {
        card.boundPath = *bound;
        if (m_source.isActiveForOpenDatabase()) {
            card.showFileShown = true;
            card.activeNote = QStringLiteral(
                "This is the database open now. Sync runs while it's open; opening another database pauses it.");
        } else {
            card.openSyncedShown = true;
            card.syncInsteadShown = !m_store.currentPath().isEmpty();
        }
    } else if (!m_store.currentPath().isEmpty()) {
        card.unboundText = QStringLiteral("When sync is turned on, this database (") + m_store.currentPath()
            + QStringLiteral(") is the one that syncs.");
    } else {
        card.unboundText = QStringLiteral(
            "When sync is turned on, the open database is the one that syncs. It must be saved to a file first.");
    }
    if (on) {
        if (const OptionalText backup = m_source.preSyncBackupName()) {
            card.safetyBackupText = *backup
                + QStringLiteral(" was made when sync was turned on. It's in the backups folder, if you ever want "
                                 "this database back exactly as it was then (File \u25b8 Restore From Backup\u2026).");
        }
    }
    return card;
}

std::optional<CloudSyncOffCard> CloudSyncPaneModel::offCard() const
{
    if (m_source.isEnabled())
        return std::nullopt;
    CloudSyncOffCard card;
    card.title = QStringLiteral("While Sync Is Off");
    if (m_source.backendSettings().backend == QLatin1String(cloud_sync_pane_model::folderBackend))
        card.text = QStringLiteral(
            "Everything stays in this database. Turning sync on makes a backup first, then joins what is in the "
            "sync folder: anything only in the folder comes here, anything only here goes into the folder, and "
            "where both have the same item differently, the folder's copy is kept and this computer's version is "
            "saved under Replaced Edits, so you can put it back. After that, the newer edit wins wherever an item "
            "is changed in two places.");
    else
        card.text = QStringLiteral(
        "Everything stays in this database. Turning sync on makes a backup first, then joins your iCloud data: "
        "anything only in iCloud comes here, anything only here goes up, and where both have the same item "
        "differently, iCloud's copy is kept and this computer's version is saved under Replaced Edits, so you can "
        "put it back. After that, the newer edit wins wherever an item is changed in two places.");
    card.removeStateShown = m_source.openDatabaseHasSyncState();
    card.removeState = cloud_sync_pane_model::button(QStringLiteral("Remove This Computer's Sync State\u2026"),
                              CloudSyncButtonRole::destructive, QStringLiteral("trash"));
    return card;
}

// ----- actions -------------------------------------------------------------------------

void CloudSyncPaneModel::setFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT changed();
}

void CloudSyncPaneModel::setSwitch(bool on)
{
    const CloudSyncStatusCard card = statusCard();
    if (!card.switchEnabled || card.switchOn == on)
        return;
    if (on)
        requestTurnOn();
    else
        requestTurnOff();
}

void CloudSyncPaneModel::requestTurnOn()
{
    if (m_store.currentPath().isEmpty())
        setFlag(m_needsSaveFirst, true);
    else
        setFlag(m_confirmTurnOn, true);
}

void CloudSyncPaneModel::requestTurnOff() { setFlag(m_confirmTurnOff, true); }

void CloudSyncPaneModel::syncNow()
{
    // What it finds shows through the status; the page does not wait.
    if (m_source.isWorking())
        return;
    m_source.syncNow();
}

void CloudSyncPaneModel::openSyncedDatabase() { m_source.openSyncedDatabase(); }

void CloudSyncPaneModel::requestSyncThisDatabase() { setFlag(m_confirmSwitch, true); }

void CloudSyncPaneModel::openAccountSettings() { Q_EMIT serviceCardRequested(); }

void CloudSyncPaneModel::performBannerAction(CloudSyncBannerAction action)
{
    switch (action) {
    case CloudSyncBannerAction::openSyncedDatabase:
        openSyncedDatabase();
        break;
    case CloudSyncBannerAction::syncThisDatabaseInstead:
        requestSyncThisDatabase();
        break;
    case CloudSyncBannerAction::tryAgain:
        syncNow();
        break;
    case CloudSyncBannerAction::signIn:
        // The card shows how the sign-in goes; with the iCloud backend the
        // sign-in itself starts at once.
        openAccountSettings();
        signIn();
        break;
    }
}

void CloudSyncPaneModel::setBackend(const QString& backend)
{
    const CloudSyncServiceCard card = serviceCard();
    if (card.locked || backend == card.selectedBackend)
        return;
    const bool offered = std::any_of(card.options.begin(), card.options.end(), [&](const CloudSyncServiceOption& o) {
        return o.backend == backend && o.enabled;
    });
    if (!offered)
        return;
    CloudBackendSettings settings = m_source.backendSettings();
    settings.backend = backend;
    m_source.setBackendSettings(settings);
}

void CloudSyncPaneModel::chooseFolder()
{
    if (serviceCard().locked || !m_folderChooser)
        return;
    CloudBackendSettings settings = m_source.backendSettings();
    const std::optional<QString> chosen = m_folderChooser(settings.folderPath);
    // The engine may have been turned on while the panel was up.
    if (!chosen || chosen->isEmpty() || serviceCard().locked)
        return;
    settings.folderPath = *chosen;
    m_source.setBackendSettings(settings);
    // The account line was checked against the old settings.
    m_source.recheckSetup();
}

void CloudSyncPaneModel::storeSettings(const std::function<void(CloudBackendSettings&)>& change)
{
    if (serviceCard().locked)
        return;
    CloudBackendSettings settings = m_source.backendSettings();
    const CloudBackendSettings before = settings;
    change(settings);
    if (settings == before)
        return;
    m_source.setBackendSettings(settings);
    // The account line was checked against the old settings ("isn't set up"
    // while the container or token was missing).
    m_source.recheckSetup();
}

void CloudSyncPaneModel::setContainerIdentifier(const QString& identifier)
{
    storeSettings([&](CloudBackendSettings& s) { s.containerIdentifier = identifier.trimmed(); });
}

void CloudSyncPaneModel::setEnvironment(const QString& environment)
{
    if (environment != QLatin1String("Production") && environment != QLatin1String("Development"))
        return;
    storeSettings([&](CloudBackendSettings& s) { s.environment = environment; });
}

void CloudSyncPaneModel::setApiToken(const QString& token)
{
    storeSettings([&](CloudBackendSettings& s) { s.apiToken = token.trimmed(); });
}

void CloudSyncPaneModel::bindWebBackend()
{
    CloudKitWebDatabase* database = m_source.cloudKitWebDatabase();
    if (database == m_webDatabase.data() && (m_signIn || !database))
        return;
    if (m_webDatabase)
        disconnect(m_webDatabase, nullptr, this, nullptr);
    m_signIn.reset();
    m_signInBusy = false;
    m_pastedAddress.clear();
    m_pasteProblem.reset();
    m_webDatabase = database;
    if (!database)
        return;
    m_signIn = std::make_shared<CloudKitWebSignIn>(
        *database, [](const QUrl& address) { return openUrl(address); }, m_source.taskScheduler());
    CloudKitWebSignIn* bound = m_signIn.get();
    connect(bound, &CloudKitWebSignIn::stepChanged, this, [this, bound] {
        // A replaced sign-in still finishing its step says nothing here.
        if (bound == m_signIn.get())
            signInStepChanged();
    });
    // A sign-in the service no longer takes is forgotten by the backend.
    connect(database, &CloudDatabase::accountChanged, this, &CloudSyncPaneModel::changed);
    (void)spawn(this, loadWebToken(database), m_source.taskScheduler());
}

Task<void> CloudSyncPaneModel::loadWebToken(QPointer<CloudKitWebDatabase> database)
{
    if (!database)
        co_return;
    co_await database->loadToken();
    if (database == m_webDatabase)
        Q_EMIT changed();
}

void CloudSyncPaneModel::signInStepChanged()
{
    if (m_signIn && m_signIn->step() == CloudKitWebSignIn::Step::signedIn) {
        m_pastedAddress.clear();
        m_pasteProblem.reset();
        // The account line follows the new sign-in.
        m_source.recheckSetup();
    }
    Q_EMIT changed();
}

void CloudSyncPaneModel::signIn()
{
    bindWebBackend();
    const CloudSyncServiceCard card = serviceCard();
    if (!card.iCloud || !card.iCloud->signIn.enabled || card.iCloud->signedIn)
        return;
    m_signInBusy = true;
    m_pasteProblem.reset();
    Q_EMIT changed();
    (void)spawn(this, runSignIn(), m_source.taskScheduler());
}

Task<void> CloudSyncPaneModel::runSignIn()
{
    const std::shared_ptr<CloudKitWebSignIn> signIn = m_signIn;
    if (!signIn)
        co_return;
    std::exception_ptr failure;
    try {
        co_await signIn->signIn();
    } catch (...) {
        failure = std::current_exception();
    }
    // The backend may have been replaced meanwhile (and its sign-in with it).
    if (signIn == m_signIn) {
        m_signInBusy = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CloudSyncPaneModel::signOut()
{
    bindWebBackend();
    const CloudSyncServiceCard card = serviceCard();
    if (!card.iCloud || !card.iCloud->signOut.enabled)
        return;
    m_signInBusy = true;
    Q_EMIT changed();
    (void)spawn(this, runSignOut(), m_source.taskScheduler());
}

Task<void> CloudSyncPaneModel::runSignOut()
{
    const std::shared_ptr<CloudKitWebSignIn> signIn = m_signIn;
    if (!signIn)
        co_return;
    std::exception_ptr failure;
    try {
        co_await signIn->signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (signIn == m_signIn) {
        m_signInBusy = false;
        m_source.recheckSetup();
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CloudSyncPaneModel::setPastedAddress(const QString& address)
{
    if (address == m_pastedAddress)
        return;
    m_pastedAddress = address;
    m_pasteProblem.reset();
    Q_EMIT changed();
}

void CloudSyncPaneModel::usePastedAddress()
{
    const CloudSyncServiceCard card = serviceCard();
    if (!card.iCloud || !card.iCloud->pasteShown || !card.iCloud->usePasted.enabled || !m_signIn)
        return;
    m_signInBusy = true;
    Q_EMIT changed();
    (void)spawn(this, runPastedAddress(m_pastedAddress), m_source.taskScheduler());
}

Task<void> CloudSyncPaneModel::runPastedAddress(QString address)
{
    const std::shared_ptr<CloudKitWebSignIn> signIn = m_signIn;
    if (!signIn)
        co_return;
    bool taken = false;
    std::exception_ptr failure;
    try {
        taken = co_await signIn->acceptPastedAddress(address);
    } catch (...) {
        failure = std::current_exception();
    }
    if (signIn != m_signIn) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    m_signInBusy = false;
    if (failure) {
        Q_EMIT changed();
        std::rethrow_exception(failure);
    }
    if (!taken)
        m_pasteProblem = QStringLiteral("This address holds no sign-in for this computer. Copy the whole address "
                                        "the browser shows after signing in.");
    Q_EMIT changed();
}

void CloudSyncPaneModel::allowHeldDeletion() { m_source.allowHeldDeletion(); }

void CloudSyncPaneModel::putHeldDeletionBack() { m_source.putHeldDeletionBack(); }

void CloudSyncPaneModel::carryOnWithLocalData(SyncDataset dataset) { m_source.carryOnWithLocalData(dataset); }

void CloudSyncPaneModel::restoreFromCloud(SyncDataset dataset)
{
    if (cloudCount(dataset) < 1)
        return;
    m_source.restoreFromCloud(dataset);
}

void CloudSyncPaneModel::keepLocalData(SyncDataset dataset) { m_source.keepLocalData(dataset); }

void CloudSyncPaneModel::clearMessages() { m_source.clearRecentNotices(); }

void CloudSyncPaneModel::requestPutBack(const ConflictCopy& copy)
{
    m_copyToPutBack = copy;
    Q_EMIT changed();
}

void CloudSyncPaneModel::discard(const ConflictCopy& copy) { m_source.deleteConflictCopy(copy); }

void CloudSyncPaneModel::requestDeleteAll(bool justInCase)
{
    m_confirmDeleteCopies = justInCase;
    Q_EMIT changed();
}

void CloudSyncPaneModel::setShowJustInCase(bool open) { setFlag(m_showJustInCase, open); }

void CloudSyncPaneModel::showDatabaseFile()
{
    if (!m_source.isActiveForOpenDatabase() || m_store.currentPath().isEmpty() || !m_revealer.showFile)
        return;
    m_revealer.showFile(m_store.currentPath());
}

void CloudSyncPaneModel::showSafetyBackup()
{
    // The name comes from the state files: only a bare name of a file in the
    // backups folder is shown, anything else opens the folder.
    if (const std::optional<QString> path = m_source.safetyBackupPath(m_source.preSyncBackupName())) {
        if (m_revealer.showFile)
            m_revealer.showFile(*path);
        return;
    }
    if (m_revealer.openFolder)
        m_revealer.openFolder(m_store.backupsFolder());
}

void CloudSyncPaneModel::requestRemoveState() { setFlag(m_confirmRemoveState, true); }

// ----- confirmations ---------------------------------------------------------------------

QString CloudSyncPaneModel::turnOnMessage() const
{
    const QString path = m_store.currentPath();
    const QString name = path.isEmpty() ? QStringLiteral("this database") : QFileInfo(path).fileName();
    if (cloud_sync_pane_model::throughFolder(m_source.backendSettings()))
        return QStringLiteral("This computer syncs ") + name
            + QStringLiteral(" through the sync folder. First, a backup of it is made (in the backups folder). Then it "
                             "joins: anything only in the folder comes here, anything only here goes into the folder, "
                             "and where both have the same item with different contents, the folder's copy is kept "
                             "and this computer's version is saved under Replaced Edits, where you can put it back. "
                             "From then on, when the same item is changed in two places, the newer edit wins "
                             "everywhere and the other version is kept.");
    return QStringLiteral("This computer syncs ") + name
        + QStringLiteral(" with your iCloud data. First, a backup of it is made (in the backups folder). Then it "
                         "joins: anything only in iCloud comes here, anything only here goes up, and where both have "
                         "the same item with different contents, iCloud's copy is kept and this computer's version is "
                         "saved under Replaced Edits, where you can put it back. From then on, when the same item is "
                         "changed in two places, the newer edit wins everywhere and the other version is kept.");
}

QString CloudSyncPaneModel::turnOffMessage() const
{
    QString message = QStringLiteral("Everything stays in this database and in ")
        + cloud_sync_pane_model::place(m_source.backendSettings())
        + QStringLiteral(", but changes stop syncing to and from this computer.");
    const SyncStatus status = m_source.status();
    if (status.kind == SyncStatus::Kind::pending) {
        message += status.count == 1
            ? QStringLiteral(" 1 change made here hasn't uploaded yet and will stay on this computer only.")
            : QLatin1Char(' ') + cloud_sync_pane_model::number(status.count)
                + QStringLiteral(" changes made here haven't uploaded yet and will stay on this computer only.");
    }
    return message;
}

QString CloudSyncPaneModel::switchDatabaseMessage() const
{
    return QStringLiteral("The database that synced until now (")
        + m_source.syncedDatabasePath().value_or(QStringLiteral("another file"))
        + (cloud_sync_pane_model::throughFolder(m_source.backendSettings())
               ? QStringLiteral(") stops syncing and stays exactly as it is. Then this database is backed up and joins "
                                "the sync folder, just as when sync is first turned on: anything only in the folder "
                                "comes here, anything only here goes into the folder, and where both have the same "
                                "item differently, the folder's copy is kept and this computer's version is saved "
                                "under Replaced Edits.")
               : QStringLiteral(") stops syncing and stays exactly as it is. Then this database is backed up and joins "
                                "your iCloud data, just as when sync is first turned on: anything only in iCloud comes "
                                "here, anything only here goes up, and where both have the same item differently, "
                                "iCloud's copy is kept and this computer's version is saved under Replaced Edits."));
}

QString CloudSyncPaneModel::putBackMessage(const ConflictCopy& copy) const
{
    const QString whose =
        copy.fromOtherDevice ? QStringLiteral("The other device's version") : QStringLiteral("This computer's version");
    const QString ending = m_source.isEnabled()
        ? QStringLiteral(", takes the place of the current one here \u2014 and on your other devices once it syncs.")
        : QStringLiteral(", takes the place of the current one here.");
    return whose + QStringLiteral(" of \u201c") + copy.title + QStringLiteral("\u201d, saved ")
        + cloud_sync_pane_model::savedAtText(copy.savedAt) + ending;
}

std::optional<CloudSyncConfirmation> CloudSyncPaneModel::confirmation() const
{
    using K = CloudSyncConfirmationKind;
    using Role = CloudSyncButtonRole;
    const CloudBackendSettings settings = m_source.backendSettings();
    const bool folder = cloud_sync_pane_model::throughFolder(settings);
    const QString page = cloud_sync_pane_model::pageTitle(settings);
    if (m_confirmTurnOn)
        return CloudSyncConfirmation{K::turnOn, QStringLiteral("Turn On ") + page + QLatin1Char('?'), turnOnMessage(),
                                     cloud_sync_pane_model::questionButtons(QStringLiteral("Turn On"), Role::normal)};
    if (m_confirmTurnOff)
        return CloudSyncConfirmation{K::turnOff, QStringLiteral("Turn Off ") + page + QLatin1Char('?'), turnOffMessage(),
                                     cloud_sync_pane_model::questionButtons(QStringLiteral("Turn Off"), Role::destructive)};
    if (m_confirmSwitch)
        return CloudSyncConfirmation{K::switchDatabase, QStringLiteral("Sync This Database Instead?"),
                                     switchDatabaseMessage(),
                                     cloud_sync_pane_model::questionButtons(QStringLiteral("Sync This Database"), Role::normal)};
    if (m_needsSaveFirst)
        return CloudSyncConfirmation{K::saveFirst, QStringLiteral("Save This Database First"),
                                     folder ? QStringLiteral("Sync works with a database saved in a file, so it knows "
                                                             "which database to keep in step with your other computers.")
                                            : QStringLiteral("iCloud sync works with a database saved in a file, so it "
                                                             "knows which database to keep in step with your iPhone."),
                                     cloud_sync_pane_model::questionButtons(QStringLiteral("Save As\u2026"), Role::normal)};
    if (m_confirmRemoveState)
        return CloudSyncConfirmation{
            K::removeState, QStringLiteral("Remove This Computer's Sync State?"),
            folder ? QStringLiteral("This removes what this computer remembers about syncing this database: what the "
                                    "sync folder last held, the replaced edits kept here, and how this computer matches "
                                    "its items to the folder's. Nothing in the database or in the sync folder changes. "
                                    "Turning sync on again later starts afresh, with a new backup.")
                   : QStringLiteral("This removes what this computer remembers about syncing this database: what iCloud "
                                    "last held, the replaced edits kept here, and how this computer matches its items to "
                                    "the iPhone's. Nothing in the database or in iCloud changes. Turning sync on again "
                                    "later starts afresh, with a new backup."),
            cloud_sync_pane_model::questionButtons(QStringLiteral("Remove"), Role::destructive)};
    if (m_copyToPutBack)
        return CloudSyncConfirmation{K::putBack, QStringLiteral("Put This Version Back?"),
                                     putBackMessage(*m_copyToPutBack),
                                     cloud_sync_pane_model::questionButtons(QStringLiteral("Put Back"), Role::normal)};
    if (m_confirmDeleteCopies)
        return CloudSyncConfirmation{K::deleteCopies,
                                     *m_confirmDeleteCopies
                                         ? QStringLiteral("Delete all the versions kept just in case?")
                                         : QStringLiteral("Delete all replaced edits?"),
                                     QStringLiteral("The saved versions are removed from this computer. Nothing else "
                                                    "changes."),
                                     cloud_sync_pane_model::questionButtons(QStringLiteral("Delete All"), Role::destructive)};
    return std::nullopt;
}

void CloudSyncPaneModel::answerConfirmation(CloudSyncConfirmationKind kind, int buttonIndex)
{
    using K = CloudSyncConfirmationKind;
    const std::optional<CloudSyncConfirmation> shown = confirmation();
    if (!shown || shown->kind != kind || buttonIndex < 0 || buttonIndex >= shown->buttons.size())
        return;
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
            m_source.removeThisMacsSyncState();
        break;
    case K::putBack: {
        const std::optional<ConflictCopy> copy = std::exchange(m_copyToPutBack, std::nullopt);
        Q_EMIT changed();
        if (confirmed && copy)
            m_source.putBack(*copy);
        break;
    }
    case K::deleteCopies: {
        const std::optional<bool> justInCase = std::exchange(m_confirmDeleteCopies, std::nullopt);
        Q_EMIT changed();
        if (confirmed && justInCase)
            m_source.deleteAllConflictCopies(*justInCase);
        break;
    }
    }
}

void CloudSyncPaneModel::cancelConfirmation(CloudSyncConfirmationKind kind)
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

// ----- the alert over the main window ------------------------------------------------

std::optional<CloudSyncPrompt> currentSyncPrompt(const CloudSyncSource& source)
{
    if (const OptionalHeldDeletion held = source.heldDeletion())
        return CloudSyncPrompt{held, std::nullopt};
    if (const OptionalSyncNotice notice = source.notice())
        return CloudSyncPrompt{std::nullopt, notice};
    return std::nullopt;
}

QString syncPromptTitle(const CloudSyncPrompt& prompt)
{
    if (prompt.held) {
        const qint64 n = qint64(prompt.held->keys.size());
        return QStringLiteral("Remove ") + cloud_sync_pane_model::number(n) + QLatin1Char(' ') + noun(prompt.held->dataset, n)
            + QStringLiteral(" Everywhere?");
    }
    return prompt.notice ? prompt.notice->title : QString();
}

QString syncPromptMessage(const CloudSyncPrompt& prompt)
{
    if (prompt.held)
        return heldDeletionMessage(*prompt.held);
    return prompt.notice ? prompt.notice->message : QString();
}

QList<CloudSyncButton> syncPromptButtons(const CloudSyncPrompt& prompt)
{
    if (prompt.held) {
        CloudSyncButton keep = cloud_sync_pane_model::button(QStringLiteral("Put Them Back Here"), CloudSyncButtonRole::cancel);
        keep.isDefault = true;
        return {cloud_sync_pane_model::button(QStringLiteral("Remove Everywhere"), CloudSyncButtonRole::destructive), keep};
    }
    CloudSyncButton ok = cloud_sync_pane_model::button(QStringLiteral("OK"), CloudSyncButtonRole::cancel);
    ok.isDefault = true;
    return {ok};
}

void dismissSyncNotice(CloudSyncSource& source)
{
    const OptionalSyncNotice previous = source.notice();
    source.setNotice(std::nullopt);
    source.noticeDidChange(previous);
}

CloudSyncAlertsModel::CloudSyncAlertsModel(CloudSyncSource& source, QObject* parent)
    : QObject(parent), m_source(source), m_prompt(currentSyncPrompt(source))
{
    connect(&m_source, &CloudSyncSource::changed, this, &CloudSyncAlertsModel::sourceChanged);
}

void CloudSyncAlertsModel::sourceChanged()
{
    std::optional<CloudSyncPrompt> prompt = currentSyncPrompt(m_source);
    if (prompt == m_prompt)
        return;
    m_prompt = std::move(prompt);
    Q_EMIT promptChanged();
}

QString CloudSyncAlertsModel::title() const { return m_prompt ? syncPromptTitle(*m_prompt) : QString(); }

QString CloudSyncAlertsModel::message() const { return m_prompt ? syncPromptMessage(*m_prompt) : QString(); }

QList<CloudSyncButton> CloudSyncAlertsModel::buttons() const
{
    return m_prompt ? syncPromptButtons(*m_prompt) : QList<CloudSyncButton>{};
}

void CloudSyncAlertsModel::answer(const CloudSyncPrompt& prompt, int buttonIndex)
{
    // Settled elsewhere (the page's card, or the engine) while it was up:
    // the answer belongs to nothing any more.
    if (currentSyncPrompt(m_source) != prompt)
        return;
    const QList<CloudSyncButton> buttons = syncPromptButtons(prompt);
    if (buttonIndex < 0 || buttonIndex >= buttons.size())
        return;
    if (prompt.held) {
        if (buttons.at(buttonIndex).role == CloudSyncButtonRole::destructive)
            m_source.allowHeldDeletion();
        else
            m_source.putHeldDeletionBack();
    } else {
        dismissSyncNotice(m_source);
    }
    // The source tells of the change on its next turn; the prompt shown is
    // settled now.
    sourceChanged();
}

void CloudSyncAlertsModel::cancel(const CloudSyncPrompt& prompt)
{
    const QList<CloudSyncButton> buttons = syncPromptButtons(prompt);
    for (int index = 0; index < buttons.size(); ++index) {
        if (buttons.at(index).role == CloudSyncButtonRole::cancel) {
            answer(prompt, index);
            return;
        }
    }
}

// ----- the toolbar button and Home's line -----------------------------------------

CloudSyncIndicator cloudSyncIndicator(const CloudSyncSource& source)
{
    CloudSyncIndicator indicator;
    const QString page = cloud_sync_pane_model::pageTitle(source.backendSettings());
    indicator.label = page;
    indicator.symbol = source.statusSymbolName();
    indicator.attention = source.needsAttention();
    const QString statusText = source.statusText();
    indicator.toolbarHelp = page + QStringLiteral(": ") + statusText;
    if (const std::optional<QString> detail = source.statusDetail())
        indicator.toolbarHelp += QStringLiteral(" \u2014 ") + *detail;
    indicator.homeLineShown = source.isEnabled();
    indicator.homeLineHelp = QStringLiteral("Open ") + page;
    const QString lastSynced = source.lastSyncedText().value_or(QStringLiteral("Not synced yet"));
    const SyncStatus status = source.status();
    switch (status.kind) {
    case SyncStatus::Kind::pending:
        indicator.homeLineText = lastSynced + QStringLiteral(" \u00b7 ") + cloud_sync_pane_model::number(status.count)
            + QStringLiteral(" waiting to upload");
        break;
    case SyncStatus::Kind::sending:
    case SyncStatus::Kind::receiving:
    case SyncStatus::Kind::upToDate:
        indicator.homeLineText = lastSynced;
        break;
    default:
        indicator.homeLineText = page + QStringLiteral(": ") + statusText;
        break;
    }
    return indicator;
}

} // namespace qvl
