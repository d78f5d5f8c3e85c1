#pragma once

// The sync engine: keeps the ten synced datasets of one bound database file
// in step with the cloud through a record-zone engine. It starts with the
// store, follows its edits, the files it opens, the network and a 300 s
// timer, decides whether sync runs for the open database, binds to one file,
// attaches (state loaded, file-older check, safety backup, record-zone
// engine, account, first fetch and join), publishes its status and notices,
// and drains at quit.
//
// Main thread only. Every reaction to the store, the network, the timer and
// the shell runs as a step after the current work (posted on the scheduler),
// never inside the signal that caused it. Work that suspends remembers the
// serial of the record-zone engine it started with (or the attach generation)
// and ends without effect once another engine (or none) is current.
//
// Its parts own their state: the shared context (scheduler, task owner,
// store, current record-zone engine, adapters, exclusive section), the saved
// state, what arrives (IncomingChanges), what goes out: the dirty set, the
// diffs and the sends (OutgoingChanges), the held deletions and kept copies
// (KeptData), the binding with its attachment (attaching, on and off,
// backends and record-zone engines), the values published to the pane
// (SyncPublished), the reports of the parts with the status, the problems
// and the notices (EngineReports, the host every part is given), the
// record-zone engine's events (ZoneEvents) and the timers (EngineTimers).
// The parts reach each other through the interfaces of engine_links.h and
// engine_host.h, handed over when they are made. What is left here is the
// order of things: start-up, the reactions to the store, the network, the
// timers and the shell, and quitting.
//
// Its face is what the app and the pages ask: the published values and
// their signals (published()), the start-up, the shell's events and
// quitting, and three roles over the parts (mac_cloud_sync_roles.h): the
// status and its texts, on and off, and what sync keeps for the coach.

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/engine_timers.h"
#include "sync/engine/status/engine_reports.h"
#include "sync/engine/status/sync_published.h"
#include "sync/engine/zone_events.h"
#include "sync/engine/outgoing/held_back_changes.h"
#include "sync/engine/kept/held_deletions.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/attachment/binding.h"
#include "sync/engine/cloud_backend_settings.h"
#include "sync/engine/attachment/sync_attachment.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/incoming/join_buffer.h"
#include "sync/engine/kept/kept_copies.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/state/conflict_copy_store.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_meta.h"
#include "sync/state/sync_state_files.h"
#include "store/store_face.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace qvl {

class DatabaseStore;

class NetworkMonitor;
class TaskScheduler;
class UserDefaults;

class MacCloudSync : public QObject {
    Q_OBJECT

public:
    // The owner for tasks of others that use this engine: they end with it,
    // before its members go, not after (as tasks owned by the engine object
    // itself would, from QObject's destructor).
    QObject* taskOwner() const { return m_context.taskOwner(); }
    using Status = SyncStatus;
    using PauseReason = SyncPauseReason;
    using ProblemSource = SyncProblemSource;
    using Adapters = std::vector<std::shared_ptr<CloudSyncAdapter>>;
    // Makes the cloud backend from the settings; none when the settings name
    // no backend this build has.
    using BackendFactory = CloudBackendFactory;
    // One adapter per dataset for the store and the bound state folder,
    // reporting to the sink.
    using AdapterFactory = EngineReports::AdapterFactory;

    struct Services {
        UserDefaults& defaults;
        // The root of the state folders ("CloudSync" in the data folder).
        QString stateRoot;
        BackendFactory backends;
        // Timers, sleeps and the clocks: the monotonic one for deadlines,
        // debounces and the 60 s test, the wall clock for stored dates.
        TaskScheduler& scheduler;
        NetworkMonitor& network;
        AdapterFactory adapters;
    };

    // The settings read here.
    static constexpr char enabledKey[] = "cloudSync.enabled";
    static constexpr auto& databasePathKey = SyncBinding::databasePathKey;
    static constexpr auto& databaseIDKey = SyncBinding::databaseIDKey;
    static constexpr auto& databaseBookmarkKey = SyncBinding::databaseBookmarkKey;
    static constexpr auto& touchedAtKey = SavedState::touchedAtKey;
    static constexpr auto& deliberateResetsKey = SavedState::deliberateResetsKey;
    static constexpr char backendKey[] = "cloudSync.backend";
    static constexpr char folderPathKey[] = "cloudSync.folderPath";
    static constexpr char containerIdentifierKey[] = "cloudSync.containerIdentifier";
    static constexpr char environmentKey[] = "cloudSync.environment";
    static constexpr char apiTokenKey[] = "cloudSync.apiToken";
    static constexpr char signInPortKey[] = "cloudSync.signInPort";
    // The zone all records live in.
    static constexpr auto& zoneName = syncZoneName;

    // The one engine of the program, made on first use over the standard
    // user defaults, the "CloudSync" folder in the data folder, the backend
    // the settings name, the main thread's scheduler and the network of this
    // computer; it lives as long as the application object. Tests make
    // their own.
    static MacCloudSync& shared();

    // Reads "cloudSync.enabled", "cloudSync.databasePath" and, only while
    // sync is on, the touch times and deliberate resets. No state file is
    // read here.
    explicit MacCloudSync(Services services, QObject* parent = nullptr);
    ~MacCloudSync() override;

    // ----- published values ---------------------------------------------------
    // Each value the pane and the app show, with the signal of its change.
    const SyncPublished& published() const { return m_published; }
    // ----- what the pane and the app ask ----------------------------------------
    // Each role is a small view of the engine over its parts, made when asked
    // and good while the engine lives (mac_cloud_sync_roles.h).
    class Reporting;
    class Switching;
    class Keeping;
    // The status texts, the notices and the words of the backend in use.
    Reporting reporting();
    // Turning sync on and off, attaching and detaching, the backend's settings.
    Switching switching();
    // What sync keeps for the coach: the held deletions, the kept copies and
    // putting them back, the datasets whose data here could not be read.
    Keeping keeping();

    // Starts one of the asynchronous operations for a caller that does not
    // wait for it, bound to this object's life like the engine's own work.
    void run(Task<void> task) { m_context.launch(std::move(task)); }
    // The clock and turns the engine's tasks run on.
    TaskScheduler& scheduler() const { return m_context.scheduler(); }

    // ----- start-up, the shell and quitting -------------------------------------
    // Links the engine to the application's store (a second call does
    // nothing), checks the setup, follows the store, the network and the
    // timer, reopens the bound file at launch when that fits, and decides
    // whether sync runs. All of it happens before this returns when the
    // backend answers the setup check at once (the folder backend does);
    // otherwise the rest follows once it has answered.
    void start(DatabaseStore& store);
    void appDidBecomeActive();
    // The shell's "will terminate": the state files are written and waited for.
    void appWillTerminate();
    bool hasUnsentChanges() const;
    Task<void> drainPendingSends(double timeoutSeconds);
    void setQuittingWithoutSaving(bool quitting) { m_outgoing.setQuittingWithoutSaving(quitting); }
    // Writes what is unsaved of the state files and waits until it is on disk.
    void saveStateAndWait() { m_saved.saveAndWait(); }
    // The version written into records: "<version> (<build>) Mac", "?" for
    // either when unknown. "Mac" names this program's kind to the phone app.
    static QString appVersionText();

private:
    // What the tests of the engine reach inside it through; defined with them.
    friend struct MacCloudSyncTestAccess;

    // ----- start-up and reactions ---------------------------------------------
    Task<void> startUp();
    void installObservers();
    void databaseDidSwitch();
    void periodicFetch();
    // The computer woke from sleep (the wall clock ran on while this
    // program's timers did not): a fetch now, and what waits goes.
    void didWake();
    void networkChanged(bool reachable);
    void openSyncedDatabaseAtLaunch();
    // The open file is the bound one again: everything is looked at, and a
    // deletion that follows is asked about first.
    void noteSyncedDatabaseReopened();
    Task<void> drainSend(quint64 engineSerial);

    // Runs `reaction` as a step after the current work, while this object lives.
    void react(std::function<void()> reaction) { m_context.react(std::move(reaction)); }
    // Starts `task` bound to this object's life.
    void launch(Task<void> task) { m_context.launch(std::move(task)); }

    // Made first and gone last, because every part is handed it when made.
    EngineContext m_context;
    // Here because arriving, sending, keeping and attaching all read and change it.
    SavedState m_saved;
    // Here because the outgoing side, the kept data and the events hand it their work.
    IncomingChanges m_incoming;
    // Here because arriving, keeping and quitting all ask it.
    OutgoingChanges m_outgoing;
    // Here because arriving and sending both hold and keep through it.
    KeptData m_kept;
    // Here because attaching, the reports and the store's saves all use it.
    SyncBinding m_binding;
    // Here because the shell's events, the network and the timers start its work.
    SyncAttachment m_attachment;
    // Here because the face hands the values out and every part changes them.
    SyncPublished m_published;
    // Here because what they start (a fetch, the diff) is the order of things.
    EngineTimers m_timers;
    // Here because it is every part's host, handed over as each is made.
    EngineReports m_reports;
    // Here because the attachment hands it to every record-zone engine it makes.
    ZoneEvents m_events;
    // Here because the saved state, the sends, the kept copies and the reports share them.
    SyncStateFiles m_files;
    // Here because the start-up reads whether sync is on.
    UserDefaults& m_defaults;
    // Here because its changes start a fetch and the diff in the order decided here.
    NetworkMonitor& m_network;
    // Here because only the start-up links the store, once.
    bool m_startRequested = false;
};

} // namespace qvl
