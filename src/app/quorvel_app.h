#pragma once

#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/settings_window.h"
#include "app/navigation_state.h"
#include "app/sidebar_sections.h"
#include "app/subsystem_hooks.h"
#include "store/database_store.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace qvl {

class DataWindowStore;
class DialogPresenter;
class MenuCommands;
class StorePresenter;
class UIScale;
class UserDefaults;
class ZoomHUDModel;

// The steps of the start-up action, in the order they run.
enum class StartUpStep {
    linkDelegate,
    clampZoom,
    applyAppearance,
    attachDataWindow,
    openPendingFile,
    startSafetyTimer,
    offerRecovery,
    startUpdater,
    startSync,
    reopenLastDatabase,
    backupReminder,
};

// What the application is built over; everything left empty is the
// process's own (standard user defaults, the shared interface scale, Qt
// dialogs over the main window, the main thread's scheduler, ending the
// event loop). Tests pass their own.
struct QuorvelAppServices {
    UserDefaults* defaults = nullptr;
    UIScale* scale = nullptr;
    StorePresenter* presenter = nullptr;
    MainWindowServices window;
    SyncEngineHooks sync;
    UpdaterHooks updater;
    // Ends the process's event loop once quitting is agreed.
    std::function<void()> terminate;
};

// The program's top-level object. It makes, once for the process, the
// application delegate and the four shared objects (the store with a new,
// empty, never-saved database; the navigation state; the interface scale;
// the data window over the user defaults), the main window with its menu
// bar, and runs the start-up action when the main window first comes on
// screen. Every way of quitting (the File menu, closing the main window)
// goes through the delegate's quit question. Main thread only.
class QuorvelApp : public QObject {
    Q_OBJECT
public:
    explicit QuorvelApp(const QuorvelAppServices& services = {}, QObject* parent = nullptr);
    ~QuorvelApp() override;

    AppDelegate& delegate() { return m_delegate; }
    DatabaseStore& store() { return m_store; }
    NavigationState& navigation() { return m_navigation; }
    UIScale& scale() { return m_scale; }
    DataWindowStore& dataWindow() { return *m_dataWindow; }
    UserDefaults& defaults() { return m_defaults; }
    // The zoom indicator the window's badges draw.
    ZoomHUDModel& zoomHUD();

    // The main window, made on first call; shown, with the start-up action
    // to follow once its first frame is on screen. At least 1080 × 700, or the
    // screen's available area where that is smaller.
    MainWindow& showMainWindow();
    MainWindow* mainWindow() const { return m_window.get(); }
    MenuCommands* menus() const { return m_menus; }
    const UpdaterHooks& updater() const { return m_updater; }

    // The start-up action (runs once).
    void startUp();
    bool hasStartedUp() const { return m_startedUp; }

    // Files handed to the program (command line, a drop on the main window,
    // a later launch): those the program takes (see incoming_files.h) go to
    // the delegate, which opens the first. Paths at which nothing exists are
    // reported as "Could not open …" once the start-up action has run.
    void handOverFiles(const QStringList& paths);
    // Brings the main window to the front (a later launch was started).
    void bringMainWindowForward();

    // Shows a page of the main window; nothing else changes.
    void go(SidebarItem page);

    // The quit request of the File menu, of closing the main window and of
    // an update's Install and Relaunch: `cancel` when the user kept working,
    // `terminateLater` when the quit is agreed but waits (for the sync
    // engine, or for document work before the question is asked).
    TerminateReply requestQuit();
    // The quit of an ending desktop session (SIGTERM, SIGHUP): asks nothing,
    // saves, lets the sync engine drain within its bound, then ends. A quit
    // already under way goes on as it is.
    void requestSessionEndQuit();
    bool isQuitting() const { return m_quitting; }

    // Filled by the settings window, the user guide and the web pages.
    std::function<void()> showSettingsWindow;
    std::function<void()> openUserGuide;
    std::function<void(const QString& page)> openWebsitePage;

Q_SIGNALS:
    // Each step of the start-up action, as it begins; a step skipped by its
    // condition is not announced.
    void startUpStepRan(StartUpStep step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void terminate();
    // Runs `again` once the document work under way has ended.
    void quitAfterDocumentWork(std::function<void()> again);
    TerminateReply actOnQuitReply(TerminateReply reply);
    void reportMissingFiles();
    void queueStartUp();
    // The meet the meet pages show is remembered per database file on this
    // computer ("navigation.meetByDatabase": the file's path to the meet's
    // UUID text), so that reopening a database shows it again.
    void rememberMeet();
    void restoreMeet();

    UserDefaults& m_defaults;
    UIScale& m_scale;
    SyncEngineHooks m_sync;
    UpdaterHooks m_updater;
    MainWindowServices m_windowServices;
    std::function<void()> m_terminate;

    AppDelegate m_delegate;
    DatabaseStore m_store;
    NavigationState m_navigation;
    std::unique_ptr<DataWindowStore> m_dataWindow;
    std::unique_ptr<DialogPresenter> m_ownPresenter;
    StorePresenter* m_presenter = nullptr;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    SyncBackendSource m_previousBackendSource;
    SyncInUseSource m_previousInUseSource;
    MenuCommands* m_menus = nullptr;

    QStringList m_missingFiles;
    int m_switches = 0;
    bool m_startUpQueued = false;
    bool m_waitingForFirstFrame = false;
    // Set while a quit waits for the store's document work.
    QMetaObject::Connection m_quitAfterDocumentWork;
    bool m_startedUp = false;
    bool m_quitPending = false;
    bool m_quitting = false;
};

} // namespace qvl
