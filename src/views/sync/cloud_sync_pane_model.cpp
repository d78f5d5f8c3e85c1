/*
 * Builds everything the cloud sync settings page shows, as plain card structs, and carries out
 * what the user does there. The card methods keep no copy of sync state: they read CloudSyncSource
 * afresh on each call, so the page reads them again whenever changed() is emitted. The exception
 * is the item counts, which walk the database in the background; they are started by appeared() or
 * databaseChanged(), stored by computeSummaries(), and read by whatSyncsCard() and staysCard().
 * Setters for the service settings pass through serviceLocked(), because where the data goes may
 * change only while sync is off, and it is tested again after the folder chooser returns.
 */
#include "views/sync/cloud_sync_pane_model.h"

#include "platform/async/background.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "store/database_store.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/engine/sync_display_texts.h"
#include "views/sync/cloud_sync_texts.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace qvl {

namespace cloud_sync_pane_model {
namespace {

// The value that CloudBackendSettings::backend holds for the shared folder. serviceCard() both
// offers it and compares against it, so the two uses must stay the same string.
constexpr char folderBackend[] = "folder";

// Picks the status kinds that count as activity on the status card. Kinds that are not listed fall
// to the default, so a newly added working kind shows no activity through this test until it is
// named here.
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

} // namespace
} // namespace cloud_sync_pane_model

// Wires the source, the store and the two helper objects to this model's own signals. Source and
// store are held by reference and must outlive the model.
CloudSyncPaneModel::CloudSyncPaneModel(CloudSyncSource& source, DatabaseStore& store, QObject* parent)
    : QObject(parent), m_source(source), m_store(store), m_signInCard(source), m_actions(source, store)
{
    // The sign-in card is bound again before changed() goes out, so a listener that rebuilds
    // serviceCard() in response reads the card after it has caught up with the source.
    connect(&m_source, &CloudSyncSource::changed, this, [this] {
        m_signInCard.bind();
        Q_EMIT changed();
    });
    // The open path appears in the databaseCard() texts and decides whether syncing this database
    // instead is offered there, so a new path alone has to redraw the page.
    connect(&m_store, &StoreFace::currentPathChanged, this, &CloudSyncPaneModel::changed);
    // Unlike the other connections, this one does not lead straight to changed(): an edit first
    // goes through the counting below, and the signal follows when the new counts are in.
    connect(&m_store, &StoreFace::databaseChanged, this, &CloudSyncPaneModel::databaseChanged);
    connect(&m_signInCard, &CloudSyncSignInCard::changed, this, &CloudSyncPaneModel::changed);
    connect(&m_actions, &CloudSyncPaneActions::changed, this, &CloudSyncPaneModel::changed);
    // Done last, so that a change the sign-in card reports while binding already finds its
    // connection in place.
    m_signInCard.bind();
}

CloudSyncPaneModel::~CloudSyncPaneModel() = default;

// Supplies the function that asks the user for a folder. Until a chooser is set, chooseFolder()
// does nothing.
void CloudSyncPaneModel::setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

// ----- on screen -------------------------------------------------------------------

void CloudSyncPaneModel::appeared()
{
    // Counts are kept up to date only while this is true. Edits made while the page is away are
    // not counted one by one; the refreshSummaries() call below covers them all, and it runs
    // without asking whether the database moved on.
    m_onScreen = true;
    m_signInCard.bind();
    refreshSummaries();
    m_source.recheckSetup();
}

// A count that is already running is not cancelled. Its result is still stored and announced, but
// computeSummaries() starts no follow-up count while the page is away.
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
    // Set before the timer is queued, so further changes in the same turn return early above. Ten
    // edits in a row therefore lead to one queued check.
    m_refreshPosted = true;
    // A zero delay runs the lambda once control is back in the event loop, and passing this as
    // context drops it if the model is destroyed first. The conditions are tested again because
    // the page may have gone, or appeared() may have started a count, in between.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so a change that arrives from here on can queue a new one even
        // when this pass decides not to count.
        m_refreshPosted = false;
        if (m_onScreen && databaseMovedOn())
            refreshSummaries();
    });
}

// Compares the store with the marks taken when the last count started, not when it finished.
// Either mark differing is enough.
bool CloudSyncPaneModel::databaseMovedOn() const
{
    return m_store.db().updatedAt != m_lastUpdatedAt || m_store.revision() != m_lastRevision;
}

// Starts a background count, or notes that another is wanted. At most one runs at a time, which
// also means that an older result cannot land on top of a newer one.
void CloudSyncPaneModel::refreshSummaries()
{
    // One count at a time: changes that come while one runs are counted
    // once, after it.
    if (m_summariesRunning) {
        // One flag is enough however many requests come in: three edits during a count set it
        // three times and cause one more count, which sees all of them.
        m_summariesAgain = true;
        return;
    }
    // The marks are taken before the job is made, so a change during the count still reads as new.
    // With revision 7 recorded here and an edit raising it to 8 while the job runs,
    // databaseMovedOn() returns true and a second count is asked for.
    m_lastUpdatedAt = m_store.db().updatedAt;
    m_lastRevision = m_store.revision();
    // Has to be set before the task is spawned, because computeSummaries() clears it; set
    // afterwards, it would stay true for good if the task finished at once. The job is built from
    // the store here, and the coroutine only hands it to the background.
    m_summariesRunning = true;
    (void)spawn(this, computeSummaries(m_source.summariesJob(m_store)), m_source.taskScheduler());
}

// Waits for the counting job and then stores its results. The job is taken by value so that it
// lives in the coroutine's frame rather than refer to the caller's temporary. The lines after the
// co_await write members without a lock, so they rely on resuming on the model's own thread.
Task<void> CloudSyncPaneModel::computeSummaries(std::function<SyncSummaries()> job)
{
    SyncSummaries summaries = co_await runInBackground(std::move(job));
    // Must be cleared before refreshSummaries() is called below; otherwise that call would take
    // the count for still running and merely set the flag for another.
    m_summariesRunning = false;
    m_counts = std::move(summaries.counts);
    m_athletes = summaries.athletes;
    m_computerOnly = std::move(summaries.computerOnly);
    m_summariesComputed = true;
    // Sent before any second count begins, so the page shows these numbers now and does not wait
    // for the next pass.
    Q_EMIT changed();
    // The exchange stands first so that the request is cleared even when the page is off screen.
    // Dropping it there costs nothing, since appeared() counts again.
    if (std::exchange(m_summariesAgain, false) && m_onScreen)
        refreshSummaries();
}

// ----- sections ----------------------------------------------------------------------

SyncDatasetList CloudSyncPaneModel::unreadableDatasetsToShow() const
{
    // Datasets that are held back as unlinked are left out here, so each gets one card and not
    // two. With meets unlinked and both meets and teams unreadable, only teams is returned, and
    // the source's order is kept.
    const SyncDatasetList unlinked = m_source.unlinkedDatasets();
    SyncDatasetList shown;
    for (SyncDataset dataset : m_source.unreadableDatasets()) {
        if (!unlinked.contains(dataset))
            shown.append(dataset);
    }
    return shown;
}

// Decides for each section whether it has anything to show. The card methods that return an
// optional must agree with these answers, so several of them call this method, and the others
// repeat the same test.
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
    // Builds the whole banner just to see whether there is one, which keeps the list of status
    // kinds that have a banner in one place.
    case CloudSyncSection::banner:
        return banner().has_value();
    // Does not depend on the switch: a deletion waiting for an answer stays visible after sync is
    // turned off.
    case CloudSyncSection::heldDeletion:
        return m_source.heldDeletion().has_value();
    case CloudSyncSection::unlinked:
        return on && !m_source.unlinkedDatasets().isEmpty();
    case CloudSyncSection::unreadable:
        return on && !unreadableDatasetsToShow().isEmpty();
    case CloudSyncSection::parked:
        // Parked changes give way while any dataset is unlinked, and otherwise show from the first
        // one, whether sync is on or off.
        return m_source.parkedCount() >= 1 && m_source.unlinkedDatasets().isEmpty();
    case CloudSyncSection::messages:
        return !m_source.recentNotices().isEmpty();
    // Both sections draw on the same list of copies, split by the justInCase flag, so a copy
    // belongs to exactly one of them.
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
    // Reached only for a value outside the cases above. The switch has no default, which lets a
    // compiler that checks enum switches point out a section that was added but not handled.
    return false;
}

// Gives the sections from top to bottom of the page. The order is the one written in this list,
// not that of the enum, and a section missing from the list is never shown, whatever isVisible()
// says about it.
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
    const CloudSyncTexts& texts = cloudSyncTexts(m_source.backendSettings());
    return {QStringLiteral("icloud"), texts.pageTitle(), texts.headerText};
}

// Describes the switch, the status lines and the Sync Now button. setSwitch() builds this card too
// and obeys its switchOn and switchEnabled, so changing those two fields changes behaviour as well
// as looks.
CloudSyncStatusCard CloudSyncPaneModel::statusCard() const
{
    const SyncStatus status = m_source.status();
    const bool working = m_source.isWorking();
    CloudSyncStatusCard card;
    card.title = QStringLiteral("Status");
    const CloudBackendSettings settings = m_source.backendSettings();
    const CloudSyncTexts& texts = cloudSyncTexts(settings);
    card.switchLabel = texts.switchLabel;
    card.switchSymbol = texts.switchSymbol;
    // Turning on counts as on already, so the switch stays where the user put it while isEnabled()
    // is still false.
    card.switchOn = m_source.isEnabled() || status.kind == SyncStatus::Kind::turningOn;
    card.switchEnabled = !working;
    card.symbol = m_source.statusSymbolName();
    card.symbolTone = m_source.needsAttention() ? CloudSyncTone::amber : CloudSyncTone::teal;
    card.statusText = m_source.statusText();
    card.statusDetail = m_source.statusDetail();
    // Activity shows if either source of truth says so. A status kind such as receiving is enough
    // by itself, even when isWorking() is false, and in that case the switch stays usable.
    card.showsActivity = working || cloud_sync_pane_model::isAtWork(status);
    card.accountSymbol = QStringLiteral("person.crop.circle");
    if (texts.throughFolder) {
        // A shared folder has no account and no iCloud database: the card
        // names the folder.
        card.accountSymbol = QStringLiteral("folder");
        card.accountLine = QStringLiteral("Sync folder: ")
            + (settings.folderPath.isEmpty() ? QStringLiteral("No folder chosen") : settings.folderPath);
    } else {
        // This branch fills databaseLine as well; for a folder that field is left at its default.
        // Only the exact name Development gets the Xcode wording, and any other environment is
        // described as matching the App Store app.
        card.accountLine = QStringLiteral("iCloud account: ") + m_source.accountDescription();
        const QString environment = m_source.cloudKitEnvironment();
        card.databaseLine = QStringLiteral("iCloud database: ") + environment
            + (environment == QLatin1String("Development")
                   ? QStringLiteral(" (matches an iPhone app run from Xcode)")
                   : QStringLiteral(" (matches the App Store and TestFlight iPhone app)"));
    }
    card.syncNowShown = m_source.isEnabled();
    card.syncNow = syncButton(QStringLiteral("Sync Now"), CloudSyncButtonRole::normal,
                              QStringLiteral("arrow.triangle.2.circlepath"),
                              QStringLiteral("Send what changed here and fetch what changed on your other devices"));
    // The button is shown whenever sync is enabled but can be pressed only while the synced
    // database is the open one, so with another database open it stays in view, disabled.
    card.syncNow.enabled = !working && m_source.isActiveForOpenDatabase();
    return card;
}

// Turns the current status into a banner with the actions that can mend it, or nothing for kinds
// that need no banner. The buttons carry action values that performBannerAction() carries out.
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
            {CloudSyncBannerAction::openSyncedDatabase, syncButton(QStringLiteral("Open the Synced Database"))});
        // A database has to be saved to a file before it can be the synced one, so the offer to
        // sync this one instead is left out when not being saved is the reason for the pause.
        if (status.pauseReason != SyncPauseReason::notSaved)
            banner.buttons.append({CloudSyncBannerAction::syncThisDatabaseInstead,
                                   syncButton(QStringLiteral("Sync This Database Instead\u2026"))});
        return banner;
    case SyncStatus::Kind::notSetUp: {
        const CloudSyncTexts& texts = cloudSyncTexts(m_source.backendSettings());
        banner.tone = CloudSyncTone::red;
        banner.symbol = QStringLiteral("exclamationmark.icloud");
        banner.title = texts.notSetUpTitle;
        banner.text = status.text;
        banner.footnote = texts.notSetUpFootnote;
        return banner;
    }
    case SyncStatus::Kind::problem: {
        banner.tone = CloudSyncTone::amber;
        banner.symbol = QStringLiteral("exclamationmark.triangle");
        banner.title = QStringLiteral("Needs attention");
        banner.text = status.text;
        CloudSyncButton tryAgain = syncButton(QStringLiteral("Try Again"));
        // Try Again ends up in syncNow(), so it is disabled while work is already under way.
        tryAgain.enabled = !m_source.isWorking();
        banner.buttons.append({CloudSyncBannerAction::tryAgain, tryAgain});
        return banner;
    }
    case SyncStatus::Kind::offline:
        banner.tone = CloudSyncTone::amber;
        banner.symbol = QStringLiteral("wifi.slash");
        banner.title = QStringLiteral("Offline");
        banner.text = cloudSyncTexts(m_source.backendSettings()).offline(m_source.backendSettings());
        return banner;
    case SyncStatus::Kind::noAccount:
    case SyncStatus::Kind::signInToResume: {
        const SyncServiceWords& words = syncServiceWords(m_source.backendSettings().backend);
        // Both kinds share the tone, symbol and button logic below and differ only in the wording
        // picked here for the chosen service.
        const SyncServiceNotice& said =
            status.kind == SyncStatus::Kind::noAccount ? words.noAccountBanner : words.signInToResumeBanner;
        banner.tone = CloudSyncTone::amber;
        banner.symbol = QStringLiteral("person.crop.circle.badge.exclamationmark");
        banner.title = said.title;
        banner.text = said.message;
        // A folder has no sign-in: what mends it is the folder back, which
        // trying again finds.
        if (words.throughFolder) {
            CloudSyncButton tryAgain = syncButton(QStringLiteral("Try Again"));
            tryAgain.enabled = !m_source.isWorking();
            banner.buttons.append({CloudSyncBannerAction::tryAgain, tryAgain});
        } else {
            banner.buttons.append({CloudSyncBannerAction::signIn, syncButton(QStringLiteral("Sign In\u2026"))});
        }
        return banner;
    }
    default:
        return std::nullopt;
    }
}

// True while the service settings must not change. turningOn is tested separately so that they are
// locked from the moment turning on begins, without waiting for isEnabled() to become true.
bool CloudSyncPaneModel::serviceLocked() const
{
    return m_source.isEnabled() || m_source.status().kind == SyncStatus::Kind::turningOn;
}

// Describes the service picker, the folder row and the iCloud fields. setBackend() checks its
// requests against this card, so the options listed here are also the only backends that can be
// chosen through it.
CloudSyncServiceCard CloudSyncPaneModel::serviceCard() const
{
    const CloudBackendSettings settings = m_source.backendSettings();
    CloudSyncServiceCard card;
    card.title = QStringLiteral("Cloud Service");
    card.pickerLabel = QStringLiteral("Sync through");
    // The last value of each option is its enabled flag. Both start out enabled, and the loop at
    // the end clears them when the card is locked.
    card.options = {
        {QString::fromLatin1(cloud_sync_pane_model::folderBackend), QStringLiteral("A shared folder"), true},
        {QString::fromLatin1(cloudKitWebBackendName), QStringLiteral("iCloud (CloudKit Web Services)"), true},
    };
    card.selectedBackend = settings.backend;
    card.folderShown = settings.backend == QLatin1String(cloud_sync_pane_model::folderBackend);
    card.folderLabel = QStringLiteral("Folder:");
    card.folderText = settings.folderPath.isEmpty() ? QStringLiteral("No folder chosen") : settings.folderPath;
    card.locked = serviceLocked();
    card.chooseFolder = syncButton(QStringLiteral("Choose Folder\u2026"));
    card.chooseFolder.enabled = !card.locked;
    card.note = QStringLiteral("Computers running Quorvel that use the same folder keep the same data. Harnel on "
                               "iPhone and iPad syncs only through iCloud.");
    // The sign-in card decides whether there are iCloud fields for these settings. When there are,
    // the setup note replaces the note about shared folders assigned just above, so this must come
    // after it.
    card.iCloud = m_signInCard.fields(settings, card.locked);
    if (card.iCloud)
        card.note = CloudSyncSignInCard::setupNote(settings);
    if (card.locked) {
        card.lockedText = QStringLiteral("Turn sync off to change where it syncs.");
        for (CloudSyncServiceOption& option : card.options)
            option.enabled = false;
    }
    return card;
}

// Present exactly when the source holds a deletion back, the same test that isVisible() uses for
// this section.
std::optional<CloudSyncHeldCard> CloudSyncPaneModel::heldCard() const
{
    const OptionalHeldDeletion held = m_source.heldDeletion();
    if (!held)
        return std::nullopt;
    CloudSyncHeldCard card;
    card.held = *held;
    card.title = QStringLiteral("Waiting for Your OK");
    card.subtitle = heldDeletionSubtitle(*held);
    card.message = heldDeletionMessage(*held, cloudSyncTexts(m_source.backendSettings()));
    card.allow = syncButton(QStringLiteral("Allow \u2014 Remove Everywhere"), CloudSyncButtonRole::destructive,
                            QStringLiteral("trash"));
    card.keep = syncButton(QStringLiteral("Keep \u2014 Put Them Back Here"), CloudSyncButtonRole::normal,
                           QStringLiteral("arrow.uturn.backward"));
    // The default goes to the button that keeps the items, so confirming without choosing does not
    // remove anything.
    card.keep.isDefault = true;
    return card;
}

// Asking isVisible() first means that the card is never built with sync off or without a dataset
// to list.
std::optional<CloudSyncUnlinkedCard> CloudSyncPaneModel::unlinkedCard() const
{
    if (!isVisible(CloudSyncSection::unlinked))
        return std::nullopt;
    CloudSyncUnlinkedCard card;
    card.title = QStringLiteral("Sync Is Holding Back Some Data");
    const CloudSyncTexts& texts = cloudSyncTexts(m_source.backendSettings());
    card.subtitle = QStringLiteral("Nothing has been removed \u2014 here or in ") + texts.place + QLatin1Char('.');
    card.paragraphs = {
        QStringLiteral("This computer keeps a record of which of its items are which of ") + texts.placeOwner
            + QStringLiteral(" (teams and athletes it matched by name, meets, swims, records and standards). That "
                             "record couldn't be read, and for the data below it couldn't be rebuilt safely, so this "
                             "data is neither sent, received nor deleted for now. ")
            + texts.unlinkedWaiting,
        QStringLiteral("Safest: turn sync off, choose Remove This Computer's Sync State, then turn sync on again. A "
                       "backup is made first, and this computer's items are matched to ")
            + texts.placeOwner + QStringLiteral(" again, as when it first joined."),
    };
    // Each dataset gets its own button, so the user can carry on with one and leave the others
    // held back.
    for (SyncDataset dataset : m_source.unlinkedDatasets()) {
        card.rows.append({dataset, pluralTitle(dataset),
                          syncButton(QStringLiteral("Carry On with What's Here"), CloudSyncButtonRole::normal, {},
                                     QStringLiteral("Sync this data again as it is. Items this computer had matched to "
                                                    "differently named copies may then appear twice; removals still wait "
                                                    "for your OK."))});
    }
    return card;
}

std::optional<CloudSyncUnreadableCard> CloudSyncPaneModel::unreadableCard() const
{
    if (!isVisible(CloudSyncSection::unreadable))
        return std::nullopt;
    CloudSyncUnreadableCard card;
    card.title = QStringLiteral("Couldn't Read Some Data");
    const CloudSyncTexts& texts = cloudSyncTexts(m_source.backendSettings());
    card.subtitle =
        QStringLiteral("Until you choose, nothing missing from it is removed from ") + texts.place + QLatin1Char('.');
    // Uses the filtered list, so a dataset that has a row on the unlinked card gets no block here.
    for (SyncDataset dataset : unreadableDatasetsToShow()) {
        CloudSyncUnreadableBlock block;
        block.dataset = dataset;
        block.cloudCount = cloudHeldCount(m_source, dataset);
        block.text = QStringLiteral("Your ") + pluralNoun(dataset)
            + QStringLiteral(" on this computer couldn't be read completely, so what's here may be incomplete. ")
            + texts.placeAtStart + QStringLiteral(" has ") + QString::number(block.cloudCount) + QLatin1Char(' ')
            + noun(dataset, block.cloudCount) + QLatin1Char('.');
        block.restore = syncButton(QStringLiteral("Restore ") + pluralTitle(dataset) + QStringLiteral(" from ")
                                   + texts.placeInTitle);
        // With nothing held in the cloud there is nothing to restore, so a count of 0 disables
        // this button and leaves keeping the local data as the choice.
        block.restore.enabled = block.cloudCount > 0;
        block.keep = syncButton(QStringLiteral("Keep What's on This Computer"));
        card.blocks.append(block);
    }
    return card;
}

std::optional<CloudSyncParkedCard> CloudSyncPaneModel::parkedCard() const
{
    if (!isVisible(CloudSyncSection::parked))
        return std::nullopt;
    // The visibility test above guarantees at least 1, so the singular text serves exactly 1 and
    // the plural text 2 and more; neither has to read well for 0.
    const qint64 count = m_source.parkedCount();
    const QString from = QStringLiteral(" from ") + cloudSyncTexts(m_source.backendSettings()).place;
    const QString text = count == 1
        ? QStringLiteral("1 change") + from + QStringLiteral(" couldn't be applied on this computer yet \u2014 usually because it was "
                         "saved by a newer version of Harnel. It's kept, untouched, and tried again each time the app "
                         "starts; update Quorvel if an update is available. Nothing is lost meanwhile.")
        : QString::number(count)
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
    // Read once for the whole list, so that all rows word their times against the same moment.
    const QDateTime now = m_source.now();
    for (const SyncNotice& notice : notices)
        card.rows.append({notice.id, notice.title, syncTimestampText(notice.date, now), notice.message});
    card.clear = syncButton(QStringLiteral("Clear Messages"));
    return card;
}

// Composes one line from the dataset's title, the version and the time it was saved here. The
// order of the tests matters: the first that matches wins, so the flags for a whole meet or team
// are looked at before where the copy came from, and justInCase before keptAtJoin.
QString CloudSyncPaneModel::copyDescription(const ConflictCopy& copy) const
{
    // Which version was kept and why, and when each was made: a coach who
    // puts a copy back must be able to tell the older edit from the newer.
    const CloudSyncTexts& texts = cloudSyncTexts(m_source.backendSettings());
    // Left empty when the other edit's time is unknown, so it can be inserted into the sentences
    // below without leaving a stray comma or gap.
    const QString editedThere =
        copy.otherEditedAt ? QStringLiteral(", edited ") + syncSavedAtText(*copy.otherEditedAt) : QString();
    QString version;
    // The optional tells two things apart: no value means that this is not a whole meet, while 0
    // means a whole meet without swims. With 0 the text stops at events and entries; with 12 it
    // goes on to add 12 and the matching noun. Whole teams below work the same way.
    if (copy.wholeMeetSwims) {
        const qint64 swims = *copy.wholeMeetSwims;
        version = swims == 0 ? QStringLiteral("removed on the other computer, kept whole with its events and entries")
                             : QStringLiteral("removed on the other computer, kept whole with its events, entries and ")
                + QString::number(swims) + QLatin1Char(' ') + noun(SyncDataset::swimResults, swims);
    } else if (copy.wholeTeamSwims) {
        const qint64 swims = *copy.wholeTeamSwims;
        version = swims == 0 ? QStringLiteral("removed on the other computer, kept whole with its athletes")
                             : QStringLiteral("removed on the other computer, kept whole with its athletes and ")
                + QString::number(swims) + QLatin1Char(' ') + noun(SyncDataset::swimResults, swims);
    } else if (copy.fromOtherDevice)
        version = QStringLiteral("other device's version") + editedThere
            + QStringLiteral(" (this computer's newer edit was kept)");
    else if (copy.justInCase)
        version = QStringLiteral("this computer's earlier version");
    else if (copy.keptAtJoin)
        version = QStringLiteral("this computer's version (") + texts.placeOwner + QStringLiteral(" copy") + editedThere
            + QStringLiteral(" was kept: when a computer joins, ") + texts.placeOwner
            + QStringLiteral(" copy of an item changed in both places is kept, whichever edit is newer)");
    else
        version = QStringLiteral("this computer's version (the other device's newer edit") + editedThere
            + QStringLiteral(" was kept)");
    return singularTitle(copy.dataset) + QStringLiteral(" \u00b7 ") + version + QStringLiteral(" \u00b7 saved here ")
        + syncSavedAtText(copy.savedAt);
}

// Builds either of the two lists of saved versions. The rows are made alike for both, and only the
// wording and the folding differ. Returns nothing when no copy has the wanted flag.
std::optional<CloudSyncCopiesCard> CloudSyncPaneModel::copiesCard(bool justInCase) const
{
    CloudSyncCopiesCard card;
    card.justInCase = justInCase;
    for (const ConflictCopy& copy : m_source.conflictCopies()) {
        if (copy.justInCase != justInCase)
            continue;
        CloudSyncCopyRow row;
        // The row carries the copy itself, so whoever handles its Restore or Discard button has
        // the exact version at hand.
        row.copy = copy;
        row.symbol = symbolName(copy.dataset);
        row.title = copy.title;
        row.description = copyDescription(copy);
        row.restore = syncButton(QStringLiteral("Restore\u2026"), CloudSyncButtonRole::normal, {},
                                 QStringLiteral("Put this version back: it becomes the newest edit, here and on your "
                                                "other devices"));
        row.discard = syncButton(QStringLiteral("Discard"), CloudSyncButtonRole::destructive, {},
                                 QStringLiteral("Delete this saved version from this computer"));
        card.rows.append(row);
    }
    if (card.rows.isEmpty())
        return std::nullopt;
    card.deleteAll = syncButton(QStringLiteral("Delete All"), CloudSyncButtonRole::destructive, QStringLiteral("trash"));
    if (justInCase) {
        card.title = QStringLiteral("Kept Just in Case");
        card.subtitle = QStringLiteral(
            "When another device's change replaced or removed something this computer had changed in the past week, "
            "this computer's version was kept here \u2014 in case that change came from a screen opened before yours "
            "arrived. Usually nothing is missing. The newest 100 are kept.");
        card.disclosureLabel = card.rows.size() == 1
            ? QStringLiteral("1 version from this computer")
            : QString::number(card.rows.size()) + QStringLiteral(" versions from this computer");
        // Only this list takes its open or closed state from the model; setShowJustInCase()
        // changes it. The replaced edits leave the field at its default.
        card.expanded = m_showJustInCase;
    } else {
        card.title = QStringLiteral("Replaced Edits");
        const CloudSyncTexts& texts = cloudSyncTexts(m_source.backendSettings());
        card.subtitle = QStringLiteral("When this computer joined ") + texts.place + QStringLiteral(", ")
            + texts.placeOwner
            + QStringLiteral(" copy was kept of every item changed in both places, and this computer's version was "
                             "saved here. After that, when the same item is changed in two places, the newer change is "
                             "kept everywhere and the other version is saved here.");
    }
    return card;
}

std::optional<CloudSyncCopiesCard> CloudSyncPaneModel::replacedEditsCard() const { return copiesCard(false); }

std::optional<CloudSyncCopiesCard> CloudSyncPaneModel::keptJustInCaseCard() const { return copiesCard(true); }

// The order of the rows on the What Syncs card. A dataset that is not listed here gets no row,
// even if there are counts or pending changes for it.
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
        // A dash means that no count is known, for instance while the first count is still
        // running, and is kept distinct from a counted 0.
        row.countText = count == m_counts.end() ? QStringLiteral("\u2014") : QString::number(count->second);
        // A team's item carries its athletes: the row names both, so its
        // count does too.
        if (dataset == SyncDataset::teams && count != m_counts.end() && m_athletes >= 0) {
            // With 3 teams and 42 athletes the text becomes "3 · 42", and the help text spells out
            // what the two numbers are. A negative athlete number means there is none to show, so
            // the plain team count stays.
            row.countText += QStringLiteral(" \u00b7 ") + QString::number(m_athletes);
            row.countHelp = QString::number(count->second) + QLatin1Char(' ') + noun(SyncDataset::teams, count->second)
                + QStringLiteral(" with ") + QString::number(m_athletes)
                + (m_athletes == 1 ? QStringLiteral(" athlete") : QStringLiteral(" athletes"));
        }
        const auto waiting = pending.find(dataset);
        // No entry and a negative value both become 0, so the texts below only have to tell 0 from
        // 1 and more.
        row.pending = waiting == pending.end() ? 0 : std::max<qint64>(0, waiting->second);
        row.pendingText = row.pending >= 1 ? QString::number(row.pending) : QStringLiteral(" ");
        row.pendingHelp = row.pending >= 1 ? QString::number(row.pending) + QStringLiteral(" waiting to upload") : QString();
        const auto changed = changedAt.find(dataset);
        row.lastChangeText =
            changed == changedAt.end() ? QStringLiteral("\u2014") : syncTimestampText(changed->second, now);
        card.rows.append(row);
    }
    return card;
}

// The lines come from the same background count as the item counts, so they change when
// computeSummaries() finishes and not at the moment of an edit.
CloudSyncStaysCard CloudSyncPaneModel::staysCard() const
{
    CloudSyncStaysCard card;
    card.title = QStringLiteral("Stays on This Computer");
    card.subtitle = cloudSyncTexts(m_source.backendSettings()).staysSubtitle;
    if (m_computerOnly.isEmpty())
        card.emptyText = QStringLiteral("Nothing computer-only in this database yet.");
    card.lines = m_computerOnly;
    card.lineSymbol = QStringLiteral("desktopcomputer");
    card.footnote = QStringLiteral("Preferences, codes, the sidebar layout, imported files and backups also stay here.");
    return card;
}

// Covers three situations: sync is on and bound to a file, sync is not active but a saved database
// is open, and no saved file is open. The buttons are always filled in, and the separate shown
// flags decide which of the first three appear.
CloudSyncDatabaseCard CloudSyncPaneModel::databaseCard() const
{
    CloudSyncDatabaseCard card;
    card.title = QStringLiteral("Synced Database");
    card.showFile = syncButton(QStringLiteral("Show in File Manager"));
    card.openSynced = syncButton(QStringLiteral("Open the Synced Database"));
    card.syncInstead = syncButton(QStringLiteral("Sync This Database Instead\u2026"));
    card.showBackup = syncButton(QStringLiteral("Show"));
    const bool on = m_source.isEnabled();
    const OptionalText bound = m_source.syncedDatabasePath();
    // A remembered path counts only while sync is on. With sync off the texts speak of the open
    // database instead, since that is the one turning on would use.
    if (bound && on) {
        card.boundPath = *bound;
        if (m_source.isActiveForOpenDatabase()) {
            card.showFileShown = true;
            card.activeNote = QStringLiteral(
                "This is the database open now. Sync runs while it's open; opening another database pauses it.");
        } else {
            card.openSyncedShown = true;
            // An empty current path means that the open database has no file yet, so there is
            // nothing that sync could be moved to.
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
        // The backup is mentioned only while sync is on; with no backup name the text keeps its
        // default.
        if (const OptionalText backup = m_source.preSyncBackupName()) {
            card.safetyBackupText = *backup
                + QStringLiteral(" was made when sync was turned on. It's in the backups folder, if you ever want "
                                 "this database back exactly as it was then (File \u25b8 Restore From Backup\u2026).");
        }
    }
    return card;
}

// Shown only with sync off, which is also when the sync state can be removed; that button appears
// only if the open database has such state.
std::optional<CloudSyncOffCard> CloudSyncPaneModel::offCard() const
{
    if (m_source.isEnabled())
        return std::nullopt;
    CloudSyncOffCard card;
    card.title = QStringLiteral("While Sync Is Off");
    card.text = cloudSyncTexts(m_source.backendSettings()).offText;
    card.removeStateShown = m_source.openDatabaseHasSyncState();
    card.removeState = syncButton(QStringLiteral("Remove This Computer's Sync State\u2026"),
                                  CloudSyncButtonRole::destructive, QStringLiteral("trash"));
    return card;
}

// ----- the switch, the banner and the Cloud Service card ------------------------------

void CloudSyncPaneModel::setSwitch(bool on)
{
    // Goes by what the card shows, not by isEnabled() alone. A request that matches the shown
    // position is ignored, so a view that reports back a position it was just given starts
    // nothing, and neither does a second switch-on while turning on is in progress.
    const CloudSyncStatusCard card = statusCard();
    if (!card.switchEnabled || card.switchOn == on)
        return;
    if (on)
        requestTurnOn();
    else
        requestTurnOff();
}

// Changes no state; it only asks the page to bring the service card into view.
void CloudSyncPaneModel::openAccountSettings() { Q_EMIT serviceCardRequested(); }

// Maps each banner button to the same methods that the rest of the page uses, so those methods'
// own checks apply here too.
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

// Switches to another service if the card allows it.
void CloudSyncPaneModel::setBackend(const QString& backend)
{
    const CloudSyncServiceCard card = serviceCard();
    if (card.locked || backend == card.selectedBackend)
        return;
    // Only a backend that the card offers and has enabled gets through, so a misspelt or unknown
    // name never reaches the stored settings.
    const bool offered = std::any_of(card.options.begin(), card.options.end(), [&](const CloudSyncServiceOption& o) {
        return o.backend == backend && o.enabled;
    });
    if (!offered)
        return;
    // Starts from the full current settings and changes one field, so the folder path, container
    // and token survive a switch to the other service and back.
    CloudBackendSettings settings = m_source.backendSettings();
    settings.backend = backend;
    m_source.setBackendSettings(settings);
}

// Lets the user pick the shared folder, starting from the current one. A chooser that returns
// nothing or an empty path leaves the settings alone.
void CloudSyncPaneModel::chooseFolder()
{
    if (serviceLocked() || !m_folderChooser)
        return;
    CloudBackendSettings settings = m_source.backendSettings();
    const std::optional<QString> chosen = m_folderChooser(settings.folderPath);
    // The engine may have been turned on while the panel was up.
    if (!chosen || chosen->isEmpty() || serviceLocked())
        return;
    settings.folderPath = *chosen;
    // The settings are stored before the recheck, which would otherwise look at the old folder.
    m_source.setBackendSettings(settings);
    // The account line was checked against the old settings.
    m_source.recheckSetup();
}

// The common path for the iCloud fields: it applies the change to a copy, then stores and rechecks
// only if something differs. The callers therefore need no lock test of their own.
void CloudSyncPaneModel::storeSettings(const std::function<void(CloudBackendSettings&)>& change)
{
    if (serviceLocked())
        return;
    CloudBackendSettings settings = m_source.backendSettings();
    const CloudBackendSettings before = settings;
    change(settings);
    // Leaving a field without editing it ends here. Entering " abc " when "abc" is stored does
    // too, since the callers trim first, so no needless recheck is started.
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

// Accepts just the two CloudKit environment names, compared with case, so "production" is ignored
// and the stored value stays as it was.
void CloudSyncPaneModel::setEnvironment(const QString& environment)
{
    if (environment != QLatin1String("Production") && environment != QLatin1String("Development"))
        return;
    storeSettings([&](CloudBackendSettings& s) { s.environment = environment; });
}

// Trimmed because a pasted token easily brings a space or line break along, which would make it a
// different token.
void CloudSyncPaneModel::setApiToken(const QString& token)
{
    storeSettings([&](CloudBackendSettings& s) { s.apiToken = token.trimmed(); });
}

// Remembers whether the just-in-case list is unfolded. Returning early on an unchanged value keeps
// a view that echoes its state from setting off another round of changed().
void CloudSyncPaneModel::setShowJustInCase(bool open)
{
    if (m_showJustInCase == open)
        return;
    m_showJustInCase = open;
    Q_EMIT changed();
}

} // namespace qvl
