#include "app/quorvel_app.h"
#include "store/writes/unsaved_work.h"
#include "store/document/document_files.h"
#include "store/backups/database_store_backups.h"
#include "app/main_toolbar.h"
#include "app/web_pages.h"
#include "ui/cloud_sync_views.h"

#include "app/dialog_presenter.h"
#include "app/incoming_files.h"
#include "app/menu_commands.h"
#include "app/settings_window.h"
#include "app/sidebar_column.h"
#include "model/localization.h"
#include "platform/first_frame_hold.h"
#include "platform/user_defaults.h"
#include "ui/appearance.h"
#include "ui/data_window_store.h"
#include "ui/database_commands.h"
#include "ui/field_commit.h"
#include "ui/ui_scale.h"
#include "ui/zoom_hud_model.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <utility>

namespace qvl {

namespace quorvel_app {
namespace {

constexpr int kMinimumWidth = 1080;
constexpr int kMinimumHeight = 700;
constexpr int kFirstFrameWaitMs = 1000;

QStringList localFilesOf(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace
} // namespace quorvel_app

QuorvelApp::QuorvelApp(const QuorvelAppServices& services, QObject* parent)
    : QObject(parent), m_defaults(services.defaults ? *services.defaults : UserDefaults::standard()),
      m_scale(services.scale ? *services.scale : UIScale::shared()), m_sync(services.sync),
      m_updater(services.updater), m_windowServices(services.window), m_terminate(services.terminate),
      m_delegate(services.window.scheduler)
{
    m_dataWindow = std::make_unique<DataWindowStore>(m_defaults);
    // The sync page is named for the backend these settings choose, and
    // renamed when the choice changes.
    m_previousBackendSource = setSyncBackendSource(
        [this] { return m_defaults.stringValue(QStringLiteral("cloudSync.backend"), QStringLiteral("folder")); });
    // What says "with sync on" asks whether it is.
    m_previousInUseSource = setSyncInUseSource(
        [this] { return m_sync.isActiveForOpenDatabase && m_sync.isActiveForOpenDatabase(); });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key != QLatin1String("cloudSync.backend"))
            return;
        if (m_window && m_window->sidebarColumn())
            m_window->sidebarColumn()->refreshTitles();
        if (m_menus)
            m_menus->refreshSyncPageTitle();
        if (m_settingsWindow)
            m_settingsWindow->refreshSyncTabTitle();
    });
    // The pages read the one data window the start-up attaches to the store.
    if (!m_windowServices.dataWindow)
        m_windowServices.dataWindow = m_dataWindow.get();
    showSettingsWindow = [this] {
        if (!m_settingsWindow)
            m_settingsWindow = std::make_unique<SettingsWindow>(m_store, m_navigation, m_scale, zoomHUD());
        m_settingsWindow->showTab(m_settingsWindow->currentTab());
    };
    openUserGuide = [this] { openUserGuideOrAlert(m_store); };
    openWebsitePage = [this](const QString& key) {
        if (const auto page = websitePageFromKey(key))
            openWebsitePageOrAlert(*page, m_store);
    };
    if (services.presenter) {
        m_presenter = services.presenter;
    } else {
        m_ownPresenter = std::make_unique<DialogPresenter>();
        m_presenter = m_ownPresenter.get();
    }
    m_store.setPresenter(m_presenter);
    // The autosave runs on the window's clock (a test's manual one).
    m_store.setScheduler(services.window.scheduler);

    m_delegate.setSyncEngine(m_sync);
    m_delegate.setUpdater(m_updater);
    m_delegate.setTerminationReply([this] { terminate(); });

    connect(&m_store, &DatabaseStore::databaseSwitched, this, [this] {
        ++m_switches;
        restoreMeet();
    });
    connect(&m_navigation, &NavigationState::meetIDChanged, this, &QuorvelApp::rememberMeet);
}

namespace quorvel_app {
const QString kMeetByDatabaseKey = QStringLiteral("navigation.meetByDatabase");
} // namespace quorvel_app

void QuorvelApp::rememberMeet()
{
    const QString path = m_store.currentPath();
    const std::optional<QUuid> meetID = m_navigation.meetID();
    // Only a meet of the database shown: a switch may leave the last
    // database's meet in place for a moment.
    if (path.isEmpty() || !meetID || !m_store.index().meet(*meetID))
        return;
    QVariantMap memory = m_defaults.value(quorvel_app::kMeetByDatabaseKey).toMap();
    const QString text = meetID->toString(QUuid::WithoutBraces).toUpper();
    if (memory.value(path).toString() == text)
        return;
    memory.insert(path, text);
    m_defaults.setValue(quorvel_app::kMeetByDatabaseKey, memory);
}

void QuorvelApp::restoreMeet()
{
    const std::optional<QUuid> shown = m_navigation.meetID();
    if (shown && m_store.index().meet(*shown))
        return;
    const QString path = m_store.currentPath();
    const QVariantMap memory = m_defaults.value(quorvel_app::kMeetByDatabaseKey).toMap();
    const QUuid remembered = QUuid::fromString(memory.value(path).toString());
    if (!path.isEmpty() && !remembered.isNull() && m_store.index().meet(remembered))
        m_navigation.setMeetID(remembered);
    else if (shown)
        m_navigation.setMeetID(std::nullopt);
}

QuorvelApp::~QuorvelApp()
{
    // The window and its menus go before the objects they show.
    m_menus = nullptr;
    m_settingsWindow.reset();
    m_window.reset();
    m_dataWindow->attach(nullptr);
    m_store.setPresenter(nullptr);
    setSyncBackendSource(std::move(m_previousBackendSource));
    setSyncInUseSource(std::move(m_previousInUseSource));
}

ZoomHUDModel& QuorvelApp::zoomHUD()
{
    return m_windowServices.hud ? *m_windowServices.hud : ZoomHUDModel::shared();
}

MainWindow& QuorvelApp::showMainWindow()
{
    if (!m_window) {
        // The window is built and first drawn in the chosen appearance. Were
        // the colours to change only with start-up's own application of it,
        // after the first frame, every widget would take the new palette,
        // the pages that draw their symbols in its colours (the Home page)
        // would build themselves again and the whole window would repaint,
        // all while the database handed over on the command line opens.
        // Start-up's step then puts the same palette in place, which changes
        // nothing.
        applyAppearanceScheme(m_scale.preferredColorScheme());
        m_window = std::make_unique<MainWindow>(m_store, m_navigation, m_scale, m_windowServices);
        m_window->setPreferredMinimumSize(QSize(quorvel_app::kMinimumWidth, quorvel_app::kMinimumHeight));
        m_window->setAcceptDrops(true);
        m_window->installEventFilter(this);
        if (m_updater.makePresentationAnchor)
            m_window->setUpdatePresentationAnchor(m_updater.makePresentationAnchor(m_window.get(), m_scale));
        // The sync engine's status button ends the toolbar group; its alerts
        // come over the whole window.
        const CloudSyncViews& sync = cloudSyncViews();
        if (sync.toolbarButton)
            m_window->mainToolbar()->setCloudSyncButton(sync.toolbarButton());
        if (sync.alerts)
            m_window->setCloudSyncAlerts(sync.alerts(m_window.get(), *m_presenter));
        if (m_ownPresenter)
            m_ownPresenter->setWindow(m_window.get());
        m_menus = new MenuCommands(*this, *m_window);
    }
    m_window->show();
    return *m_window;
}

bool QuorvelApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window.get())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // The start-up action (which may open a large database) follows the
        // window's first frame, so the window is on screen first. A window
        // that is not painted (hidden behind others) starts up a moment later
        // all the same.
        if (!m_startUpQueued && !m_waitingForFirstFrame) {
            m_waitingForFirstFrame = true;
            QTimer::singleShot(quorvel_app::kFirstFrameWaitMs, this, &QuorvelApp::queueStartUp);
        }
        break;
    case QEvent::Paint:
        if (m_waitingForFirstFrame) {
            first_frame_hold::end();
            // Queued: the frame is put on screen when the paint returns.
            QTimer::singleShot(0, this, &QuorvelApp::queueStartUp);
        }
        break;
    case QEvent::Close:
        if (!m_quitting) {
            // Closing the main window quits, through the quit question; the
            // window stays until the quit is agreed.
            event->ignore();
            QTimer::singleShot(0, this, &QuorvelApp::requestQuit);
            return true;
        }
        break;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!quorvel_app::localFilesOf(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = quorvel_app::localFilesOf(drop->mimeData());
        if (!paths.isEmpty()) {
            drop->acceptProposedAction();
            handOverFiles(paths);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void QuorvelApp::queueStartUp()
{
    if (!m_waitingForFirstFrame)
        return;
    m_waitingForFirstFrame = false;
    if (m_startUpQueued)
        return;
    m_startUpQueued = true;
    startUp();
}

void QuorvelApp::startUp()
{
    if (m_startedUp)
        return;
    m_startedUp = true;
    m_startUpQueued = true;
    // Also where no frame was drawn (a window hidden behind others).
    first_frame_hold::end();

    Q_EMIT startUpStepRan(StartUpStep::linkDelegate);
    m_delegate.setStore(&m_store);

    Q_EMIT startUpStepRan(StartUpStep::clampZoom);
    m_scale.clampToLimits();

    Q_EMIT startUpStepRan(StartUpStep::applyAppearance);
    m_scale.applyAppearance();

    Q_EMIT startUpStepRan(StartUpStep::attachDataWindow);
    m_dataWindow->attach(&m_store);

    // Whether start-up puts another database in place (a file handed over,
    // recovered work): the last database is then not reopened over it.
    const int switchesBefore = m_switches;
    const std::optional<QString> pending = m_delegate.pendingOpen();
    if (pending) {
        Q_EMIT startUpStepRan(StartUpStep::openPendingFile);
        m_delegate.openPendingFiles();
    }
    reportMissingFiles();

    Q_EMIT startUpStepRan(StartUpStep::startSafetyTimer);
    m_store.backups().startSafetyTimer();

    if (!pending) {
        Q_EMIT startUpStepRan(StartUpStep::offerRecovery);
        m_store.unsavedWork().offerUnsavedWorkRecovery();
    }

    Q_EMIT startUpStepRan(StartUpStep::startUpdater);
    if (m_updater.linkAndCheckAutomatically)
        m_updater.linkAndCheckAutomatically(m_store);

    Q_EMIT startUpStepRan(StartUpStep::startSync);
    if (m_sync.start)
        m_sync.start(m_store);

    if (m_switches == switchesBefore) {
        Q_EMIT startUpStepRan(StartUpStep::reopenLastDatabase);
        m_store.files().reopenMostRecentDatabase();
    }

    Q_EMIT startUpStepRan(StartUpStep::backupReminder);
    if (m_store.isBackupOverdue() && !m_store.db().athletes.isEmpty()) {
        m_store.postMessage(QStringLiteral("Backup reminder"), m_store.backupReminderText());
    }
}

void QuorvelApp::handOverFiles(const QStringList& paths)
{
    // A file dropped on the window (or handed over by a later launch) opens
    // or imports over what is being typed: the field is committed first, as
    // for the File menu's Open, and a typo in it stops the drop.
    if (m_startedUp && m_window && !DatabaseCommands(m_store, m_window.get()).run([] {}))
        return;
    const QStringList missing = missingIncomingFiles(paths);
    if (!missing.isEmpty()) {
        m_missingFiles += missing;
        // Not from inside the caller (a drop, a socket read), and before
        // start-up only once the window is on screen.
        if (m_startedUp)
            QTimer::singleShot(0, this, &QuorvelApp::reportMissingFiles);
    }
    m_delegate.openFiles(acceptedIncomingFiles(paths));
    // The database start-up will open is read while the window is made and
    // drawn; the open then finds it read. Until the window's first frame the
    // reading takes only cores nobody uses, so that the window is as soon on
    // screen as without it.
    if (!m_startedUp && m_delegate.pendingOpen()) {
        first_frame_hold::begin();
        m_store.files().readAhead(*m_delegate.pendingOpen());
    }
}

void QuorvelApp::reportMissingFiles()
{
    if (m_missingFiles.isEmpty())
        return;
    const QStringList missing = std::exchange(m_missingFiles, {});
    QString detail = localized(QStringLiteral("“%1” does not exist. It may have been moved, renamed or deleted."))
                         .arg(missing.first());
    if (missing.size() > 1) {
        // A later launch may hand over many paths: name a few, count the rest.
        constexpr qsizetype kNamed = 5;
        QStringList names;
        for (qsizetype i = 1; i < missing.size() && i <= kNamed; ++i)
            names.append(QFileInfo(missing[i]).fileName());
        detail += QStringLiteral("\n\n") + localized(QStringLiteral("Also not found: %1")).arg(names.join(QStringLiteral(", ")));
        if (missing.size() - 1 > kNamed)
            detail += localized(QStringLiteral(" and %1 more")).arg(missing.size() - 1 - kNamed);
        detail += QLatin1Char('.');
    }
    m_store.showError(localized(QStringLiteral("Could not open “%1”")).arg(QFileInfo(missing.first()).fileName()),
                      detail);
}

void QuorvelApp::bringMainWindowForward()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void QuorvelApp::go(SidebarItem page)
{
    m_navigation.setSelection(page);
}

TerminateReply QuorvelApp::requestQuit()
{
    // While the sync engine finishes, the quit is already agreed.
    if (m_quitPending || m_quitting)
        return TerminateReply::terminateLater;
    // The field being edited is part of what the quit question asks about;
    // a typo in it stops the quit, with the field shown.
    if (!commitFieldBeingEdited(m_window.get()))
        return TerminateReply::cancel;
    // A database being opened, saved or backed up is finished first; the
    // quit question then sees the outcome.
    if (m_store.isDocumentWorkInFlight()) {
        quitAfterDocumentWork([this] { requestQuit(); });
        return TerminateReply::terminateLater;
    }
    return actOnQuitReply(m_delegate.applicationShouldTerminate());
}

void QuorvelApp::requestSessionEndQuit()
{
    if (m_quitPending || m_quitting)
        return;
    // Nobody is there to put a typo right: what reads is kept, the rest not.
    (void)commitFieldBeingEdited(m_window.get());
    // The session's quit replaces a user's quit that waits for document
    // work: it asks nothing once that work is done.
    if (m_store.isDocumentWorkInFlight()) {
        if (m_quitAfterDocumentWork)
            disconnect(std::exchange(m_quitAfterDocumentWork, {}));
        quitAfterDocumentWork([this] { requestSessionEndQuit(); });
        return;
    }
    actOnQuitReply(m_delegate.applicationShouldTerminateForSessionEnd());
}

void QuorvelApp::quitAfterDocumentWork(std::function<void()> again)
{
    if (m_quitAfterDocumentWork)
        return;
    m_quitAfterDocumentWork = connect(&m_store, &DatabaseStore::documentWorkChanged, this, [this, again] {
        if (m_store.isDocumentWorkInFlight())
            return;
        disconnect(std::exchange(m_quitAfterDocumentWork, {}));
        QTimer::singleShot(0, this, again);
    });
}

TerminateReply QuorvelApp::actOnQuitReply(TerminateReply reply)
{
    switch (reply) {
    case TerminateReply::terminateNow:
        terminate();
        break;
    case TerminateReply::terminateLater:
        m_quitPending = true;
        break;
    case TerminateReply::cancel:
        break;
    }
    return reply;
}

void QuorvelApp::terminate()
{
    if (m_quitting)
        return;
    m_quitting = true;
    m_quitPending = false;
    // An update armed for quit starts its helper now, while the program
    // still runs; the helper waits for it to end.
    if (m_updater.willTerminate)
        m_updater.willTerminate();
    if (m_terminate)
        m_terminate();
    else
        QCoreApplication::quit();
}

} // namespace qvl
