#pragma once

// What the engine's reports give every part of the engine, through the shared
// context: the status, the notices, the words of the service in use, the
// problems on show, whether sync runs, failures to sort out, and the
// published values a part changes. A part asks nothing else of the
// reports here; what it needs of another part goes through that part's
// own interface (engine_links.h).

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "sync/engine/cloud_backend_settings.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/wire/sync_dataset.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <exception>
#include <map>
#include <optional>
#include <set>

namespace qvl {

struct SyncServiceWords;
class ZoneSyncEngine;

// Told whenever the question about held deletions is asked, replaced or
// withdrawn: the pane and the status show it.
class HeldQuestionWatcher {
public:
    virtual void noteHeldQuestionChanged() = 0;

protected:
    ~HeldQuestionWatcher() = default;
};

class EngineHost : public HeldQuestionWatcher {
public:
    // ----- status and notices
    virtual void updateStatus() = 0;
    virtual void showNotice(const SyncNotice& notice) = 0;
    // A notice is on show.
    virtual bool noticeShown() const = 0;

    // ----- the service in use
    virtual const SyncServiceWords& serviceWords() const = 0;
    // Where the synced data is, as a sentence names it.
    virtual QString placeName() const = 0;
    virtual bool syncsThroughFolder() const = 0;
    // The version written into records.
    virtual QString versionText() const = 0;
    // The backend still waits for changes a log names.
    virtual bool backendAwaitsChanges() const = 0;

    // ----- whether sync runs
    // Sync is on (whichever database is open).
    virtual bool syncIsOn() const = 0;
    // Sync is on and runs for the open database.
    virtual bool runsForOpenDatabase() const = 0;

    // ----- problems and failures
    virtual std::optional<QString> problem(SyncProblemSource source) const = 0;
    // Sets (or, with none, clears) the problem of a source.
    virtual void setProblem(SyncProblemSource source, const std::optional<QString>& text) = 0;
    // A failure of the backend or the setup; the reports sort it out
    // (setup problem, offline, account, status).
    virtual void handleError(const std::exception& error, const QString& operation, SyncProblemSource source) = 0;

    // ----- what the parts ask to be looked at again
    virtual void refreshUnreadableDatasets() = 0;
    // The adapters of the bound folder, made when there are none.
    virtual void buildAdapters() = 0;

    // ----- published values a part changed
    virtual void noteDatasetChangedAt(SyncDataset dataset, const QDateTime& at) = 0;
    virtual void noteParkedCount(qint64 count) = 0;
    // The records set aside as unreadable, counted by dataset.
    virtual void noteSetAside(const std::map<SyncDataset, qint64>& setAside) = 0;
    // The list of kept copies changed.
    virtual void noteCopiesChanged() = 0;
    // Something is kept for the open database.
    virtual void noteKeptHere() = 0;

protected:
    ~EngineHost() = default;
};

// What becomes of the sends, for the reports to act on: the account,
// the sign-in, the server's setup, the reach of the backend, a fetch then
// the diff again; and the record-zone engines it keeps, by serial.
class SendOutcomes {
public:
    // The record-zone engine with this serial, current or not; none once
    // it is gone.
    virtual ZoneSyncEngine* engineWithSerial(quint64 serial) const = 0;
    virtual void noteAccountGone() = 0;
    virtual void setWaitingForSignIn(bool waiting) = 0;
    virtual void pauseSendsForServerSetup(bool pause) = 0;
    // Sends wait until the server is set up; no batch meanwhile.
    virtual bool sendsPaused() const = 0;
    // A fetch of all zones with the engine; true when it failed or the
    // engine is gone.
    virtual Task<bool> fetchWith(quint64 engineSerial) = 0;
    // The backend could not be reached.
    virtual void noteCloudUnreachable() = 0;
    // Something went through and nothing failed.
    virtual void sendsWentThrough() = 0;

protected:
    ~SendOutcomes() = default;
};

// What attaching, turning on and off and Sync Now ask of the reports:
// the setup, the account, the binding, the values it publishes, and the
// texts and times of a sync that went through.
class AttachmentHost {
public:
    // The setup check found something wrong.
    virtual bool hasSetupProblem() const = 0;
    virtual void publishSetupProblem(const std::optional<QString>& problem) = 0;
    // Why this copy cannot use the backend as set up, none when it can.
    virtual Task<std::optional<QString>> entitlementProblem() = 0;
    // The backend settings as they are now.
    virtual CloudBackendSettings backendSettings() const = 0;

    // ----- the account
    virtual void setAccountDescription(CloudAccountStatus status) = 0;
    virtual void noteAccountMissing(bool missing) = 0;
    virtual void setWaitingForSignIn(bool waiting) = 0;
    virtual SyncNotice accountNotice(CloudAccountStatus status) const = 0;

    // ----- the binding; the published path follows it
    virtual void bind(const QString& path, const QUuid& databaseID) = 0;
    virtual void clearBinding() = 0;

    // ----- published values
    // The loaded meta's dates and backup name.
    virtual void metaLoaded() = 0;
    virtual void backupMade(const QString& name) = 0;
    virtual bool isWorking() const = 0;
    virtual void publishWorking(bool working) = 0;
    // Sync on or off, published and stored in the settings.
    virtual void publishEnabled(bool enabled) = 0;
    virtual void publishActiveForOpenDatabase(bool active) = 0;
    virtual void publishHasSyncState(bool has) = 0;
    // The kept copies shown are those of the new state folder.
    virtual void folderShown(const std::optional<QString>& folder) = 0;

    // ----- a sync under way or through
    // A fetch in the background starts now: the latest foreground one.
    virtual void fetchingNow() = 0;
    virtual void recordSyncTime() = 0;
    virtual QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing) = 0;
    // Sync Now starts over: the fetch, send and other problems, the
    // server-setup pause and an unreachable backend are forgotten.
    virtual void syncNowClears() = 0;
    // What the reports keep of a session goes too (problems, pauses,
    // the held question, the published counts; with `reset` the published
    // dates and backup name).
    virtual void engineStateCleared(bool reset) = 0;

protected:
    ~AttachmentHost() = default;
};

} // namespace qvl
