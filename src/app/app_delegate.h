#pragma once

#include "app/subsystem_hooks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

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
// Until the start-up action links it to the store, a file handed over waits
// in `pendingOpen` (the newest one replaces an older one). Main thread only.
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
    void setStore(DatabaseStore* store) { m_store = store; }
    const std::optional<QString>& pendingOpen() const { return m_pendingOpen; }
    void setPendingOpen(std::optional<QString> path) { m_pendingOpen = std::move(path); }
    bool quitReplied() const { return m_quitReplied; }

    void setSyncEngine(SyncEngineHooks hooks) { m_sync = std::move(hooks); }
    void setUpdater(UpdaterHooks hooks) { m_updater = std::move(hooks); }
    // What ends the process once the delegate agreed to quit after answering
    // "later".
    void setTerminationReply(std::function<void()> reply) { m_terminationReply = std::move(reply); }

    // Once the program has started: text fields select their text when
    // clicked into.
    void applicationDidFinishLaunching();

    // Files handed to the program: only the first is used. With the store
    // linked it is opened by a task on the main thread (the store decides
    // between import, database and backup); before that it waits in
    // `pendingOpen`.
    void openFiles(const QStringList& paths);

    // The quit request: the quit question, then the sync engine's unsent
    // work (see the .cpp).
    TerminateReply applicationShouldTerminate();
    // Closing the last window quits (through the same request).
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // Asks "Save changes before quitting?" while the database has unsaved
    // edits and acts on the answer; true to quit.
    bool confirmQuit();

    // The quit question's informative text.
    static QString quitQuestionDetail(bool syncIsOn, bool updateWaits, bool neverSaved);

private:
    void replyOnce();

    QPointer<DatabaseStore> m_store;
    std::optional<QString> m_pendingOpen;
    bool m_quitReplied = false;
    TaskScheduler& m_scheduler;
    std::unique_ptr<ScheduledTask> m_fallback;
    SyncEngineHooks m_sync;
    UpdaterHooks m_updater;
    std::function<void()> m_terminationReply;
};

} // namespace qvl
