#pragma once

#include "app/subsystem_hooks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qvl {

class DatabaseStore;
class ScheduledTask;
class TaskScheduler;

// The answer to a request to quit.
enum class TerminateReply {
    terminateNow,
    cancel,
    // The delegate answers later, through its termination reply, exactly once.
    terminateLater,
};

// The application's delegate: takes the files handed to the program, decides
// whether the program may quit, asks to save unsaved edits first, and lets
// the sync engine finish sending before the process ends.
//
// Until the start-up action links it to the store, the database handed over
// waits in `pendingOpen` (the newest one replaces an older one) and files to
// import wait in `pendingImports`. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The longest the sync engine may send before the quit goes on, and the
    // moment the quit goes on regardless.
    static constexpr std::chrono::milliseconds drainTimeout{4000};
    static constexpr std::chrono::milliseconds quitFallback{7000};

    // `scheduler`: runs the quit's fallback; none is the main thread's.
    explicit AppDelegate(TaskScheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~AppDelegate() override;

    DatabaseStore* store() const { return m_store; }
    // Links the store; files to import are handed to it from then on.
    void setStore(DatabaseStore* store);
    const std::optional<QString>& pendingOpen() const { return m_pendingOpen; }
    void setPendingOpen(std::optional<QString> path) { m_pendingOpen = std::move(path); }
    // Files to import handed over before the store was linked, besides the
    // one in `pendingOpen`; taking them empties the list.
    const QStringList& pendingImports() const { return m_pendingImports; }
    QStringList takePendingImports() { return std::exchange(m_pendingImports, {}); }
    bool quitReplied() const { return m_quitReplied; }

    void setSyncEngine(SyncEngineHooks hooks) { m_sync = std::move(hooks); }
    void setUpdater(UpdaterHooks hooks) { m_updater = std::move(hooks); }
    // What ends the process once the delegate agreed to quit after answering
    // "later".
    void setTerminationReply(std::function<void()> reply) { m_terminationReply = std::move(reply); }

    // Once the program has started: text fields select their text when
    // clicked into.
    void applicationDidFinishLaunching();

    // Files handed to the program (the desktop passes every file chosen):
    // of the databases and backups the first is opened, then each file to
    // import goes to the store, which keeps it for the Import page, one after
    // another in the order given. With the store linked that is done by a
    // task on the main thread; before,
    // the first database (or, without one, the first file to import) waits
    // in `pendingOpen` and the other files to import in `pendingImports`.
    void openFiles(const QStringList& paths);
    // At start-up, once the store is linked: opens `pendingOpen` when it is
    // a database, then imports the files waiting, in their order.
    void openPendingFiles();
    // Files to import still waiting for their turn: the store keeps one for
    // the Import page at a time, so the next is handed over only once the
    // page has taken the one before.
    const QStringList& queuedImports() const { return m_importQueue; }

    // The quit request: the quit question, then the sync engine's unsent
    // work (see the .cpp).
    TerminateReply applicationShouldTerminate();
    // The quit of a desktop session that is ending (logout, shutdown): nobody
    // is there to answer a question, so the database is saved to its file
    // (a never-saved one is kept on this computer, as "Quit Without Saving"
    // keeps it), then the sync engine drains as for any quit. Never cancels.
    TerminateReply applicationShouldTerminateForSessionEnd();
    // Closing the last window quits (through the same request).
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // Asks "Save changes before quitting?" while the database has unsaved
    // edits and acts on the answer; true to quit.
    bool confirmQuit();

    // The quit question's informative text.
    static QString quitQuestionDetail(bool syncIsOn, bool throughFolder, bool updateWaits, bool neverSaved);
    // The question's detail with what "Quit Without Saving" keeps of a file
    // whose edits could not be saved.
    static QString withKeptWorkNote(const DatabaseStore& store, const QString& detail);

private:
    void keepWorkForSessionEnd();
    TerminateReply drainThenTerminate();
    void replyOnce();
    void queueImports(const QStringList& paths);
    void handOverNextImport();

    QPointer<DatabaseStore> m_store;
    std::optional<QString> m_pendingOpen;
    QStringList m_pendingImports;
    QStringList m_importQueue;
    // The file to import last handed to the store, until the Import page
    // takes it.
    QString m_handedImport;
    QMetaObject::Connection m_importTaken;
    bool m_quitReplied = false;
    TaskScheduler& m_scheduler;
    std::unique_ptr<ScheduledTask> m_fallback;
    SyncEngineHooks m_sync;
    UpdaterHooks m_updater;
    std::function<void()> m_terminationReply;
};

} // namespace qvl
