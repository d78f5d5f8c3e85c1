#pragma once

// Attaching the bound database: its state files loaded and reconciled with
// what was marked meanwhile, the file-older check, the safety backup before
// the first join, the account check, the first fetch and the join. Each
// attach counts a generation; work that suspends and finds another
// generation (a detach, another database) ends without effect.
//
// It calls the context (and through it the engine's reports), the saved
// state, the state files, incoming and outgoing; what it needs of the
// coordinator besides (the setup, the account, the binding, the published
// values) goes through the reports as AttachmentHost.

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "sync/engine/cloud_backend_settings.h"
#include "sync/engine/engine_host.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/state/sync_state_files.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qvl {

class EngineContext;
class IncomingChanges;
class OutgoingChanges;
class SavedState;
class SyncBinding;
class ZoneSyncDelegate;
class ZoneSyncEngine;
struct SyncServiceWords;

class SyncAttachment {
public:
    // The record-zone engines made report to `delegate`; backends come from
    // `backends`.
    SyncAttachment(EngineContext& context, SavedState& saved, IncomingChanges& incoming, OutgoingChanges& outgoing,
                   SyncStateFiles& files, SyncBinding& binding, ZoneSyncDelegate& delegate, AttachmentHost& host,
                   CloudBackendFactory backends);
    ~SyncAttachment();
    SyncAttachment(const SyncAttachment&) = delete;
    SyncAttachment& operator=(const SyncAttachment&) = delete;

    // The setup has been checked once: until then nothing is decided about
    // the open database.
    void noteSetupChecked() { m_setupChecked = true; }
    // Decides whether sync runs for the open database: attaches it when it
    // is the bound one and nothing is attached, detaches otherwise, and
    // publishes the outcome and whether the open database has sync state.
    void evaluateOpenDatabase();
    // Starts attaching the open database when sync is on for it and no
    // record-zone engine is there or on its way.
    void attach();
    // Takes the state files loaded for `generation`: a stale generation
    // changes nothing.
    Task<void> beginSession(LoadedSyncState loaded, qint64 generation);
    Task<void> firstFetch(quint64 engineSerial);
    Task<void> join(quint64 engineSerial);
    Task<void> checkAccount();
    // The open file is older than the one last synced: the cloud's data
    // wins everywhere, and the coach is told.
    void checkFileOlderThanICloud(const std::optional<QDateTime>& fileDate);
    // What an attach under way or a join meant is dropped; work still
    // suspended for it ends without effect.
    void forget();

    // Turning on checks the setup, the database's file and the account,
    // saves the file, makes the safety backup, starts a fresh state and
    // binds the open database; every failure ends in a notice with sync
    // left off.
    Task<void> turnOn();
    // Drops the engine, the binding and the state files of the bound
    // database (its copies and adapter files stay); runs while off too.
    void turnOff(const std::optional<SyncNotice>& notice);
    Task<void> syncThisDatabase();
    Task<void> syncNow();
    // The state folder of the open database; a change drops the adapters
    // and shows that folder's kept copies.
    void bindStateFolder(const std::optional<QString>& folder);
    // The engine dropped and the session's state forgotten, the state
    // files kept.
    void detach();
    // The session's state forgotten as at a fresh start, and the state
    // files in `removingFilesIn` removed.
    void resetSyncState(const std::optional<QString>& removingFilesIn);

    // The backend for the settings as they are now, leased: a call keeps the
    // lease for as long as it is inside the backend, and a replaced backend
    // is freed once no lease of it is left. None when the settings name no
    // backend this build has.
    std::shared_ptr<CloudDatabase> currentBackend();
    // The backend made last, none before one was made.
    CloudDatabase* backend() const { return m_backend; }
    // Makes the session's record-zone engine over the current backend and
    // starts its first fetch.
    void makeEngine();
    // The current engine retired (work inside it finds it intact, nothing
    // it does is taken) and freed once idle.
    void dropEngine();
    // Deletes the engines that were dropped and have nothing under way.
    void freeRetiredEngines();
    ZoneSyncEngine* engineWithSerial(quint64 serial) const;
    void startBackgroundFetch();
    // Runs a fetch (or a send) of all zones with the engine; true when it
    // failed or the engine is gone.
    Task<bool> engineCall(quint64 engineSerial, bool send);
    // Frees every engine, then every backend (as the engine ends).
    void endEngines();

    bool inFirstMerge() const { return m_inFirstMerge; }

private:
    friend struct EnginePartsTestAccess;

    Task<void> loadStateAndStart(qint64 generation);
    Task<void> turnOnSteps(QString path, std::optional<QUuid> databaseID);
    Task<void> syncNowSteps(quint64 engineSerial);
    // Fetches (or sends) with the engine for Sync Now; true when it failed.
    Task<bool> syncNowCall(quint64 engineSerial, bool send);
    void clearEngineState(bool reset);
    Task<void> backgroundFetch(quint64 engineSerial);
    std::shared_ptr<CloudDatabase> leaseOf(CloudDatabase* backend);
    void freeReplacedBackends();
    QString safetyBackupProblemText() const;

    EngineContext& m_context;
    SavedState& m_saved;
    IncomingChanges& m_incoming;
    OutgoingChanges& m_outgoing;
    SyncStateFiles& m_files;
    SyncBinding& m_binding;
    ZoneSyncDelegate& m_delegate;
    CloudBackendFactory m_backendFactory;
    AttachmentHost& m_host;
    bool m_setupChecked = false;
    bool m_isStarting = false;
    // The attach generation.
    qint64 m_startCount = 0;
    bool m_inFirstMerge = false;
    std::optional<QDateTime> m_fileDateAtOpen;
    // A replaced backend lives on while a call or an engine still holds a
    // lease of it (a call that is inside it finds it intact), and is freed
    // when the last lease goes. Engines are freed once idle.
    CloudDatabase* m_backend = nullptr;
    std::optional<CloudBackendSettings> m_backendSettings;
    std::vector<std::unique_ptr<CloudDatabase>> m_backends;
    std::map<const CloudDatabase*, std::weak_ptr<CloudDatabase>> m_backendLeases;
    std::vector<std::unique_ptr<ZoneSyncEngine>> m_engines;
};

} // namespace qvl
