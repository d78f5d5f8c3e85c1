#pragma once

// What the engine's parts report and what the engine tells of itself: the
// status decided from what stands in the way (SyncReach), the notices, the
// failures sorted out into a setup problem, offline, the account or the
// status, the words of the backend in use, the published values the parts
// change (SyncPublished), the binding's published path, the adapters of the
// bound folder and their reports, and the texts the pane and the first sync
// show. It is what every part is given as its host: the EngineHost of the
// context, the SendOutcomes of the outgoing side, the AttachmentHost of the
// attachment and the SyncEngineSink of the adapters. Main thread only.

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/adapter/sync_engine_sink.h"
#include "sync/engine/attachment/sync_attachment.h"
#include "sync/engine/engine_host.h"
#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/status/engine_status.h"
#include "sync/engine/status/sync_reach.h"
#include "sync/engine/sync_engine_types.h"

#include <QString>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qvl {

class EngineContext;
class EngineTimers;
class IncomingChanges;
class KeptData;
class SavedState;
class StoreFace;
class SyncBinding;
class SyncPublished;
class SyncStateFiles;
class UserDefaults;

class EngineReports : public EngineHost, public SendOutcomes, public AttachmentHost, public SyncEngineSink {
public:
    using Adapters = std::vector<std::shared_ptr<CloudSyncAdapter>>;
    // One adapter per dataset for the store and the bound state folder,
    // reporting to the sink.
    using AdapterFactory = std::function<Adapters(StoreFace&, const QString& folder, SyncEngineSink&)>;

    // The parts it reads and the values it publishes.
    struct Parts {
        EngineContext& context;
        SavedState& saved;
        IncomingChanges& incoming;
        OutgoingChanges& outgoing;
        KeptData& kept;
        SyncBinding& binding;
        SyncAttachment& attachment;
        SyncStateFiles& files;
        SyncPublished& published;
        EngineTimers& timers;
        UserDefaults& defaults;
    };
    EngineReports(Parts parts, AdapterFactory adapters);

    // The steps a test may stand in for: the last-synced mark, the first
    // sync's summary and the account line. Unless a test stands in, they
    // are this part's own.
    class Steps {
    public:
        virtual void recordSyncTime() = 0;
        virtual QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing) = 0;
        virtual void setAccountDescription(CloudAccountStatus status) = 0;

    protected:
        ~Steps() = default;
    };
    void standIn(Steps& steps) { m_standIn = &steps; }

    // What stands in the way just now; the record-zone engine's events
    // clear what an answer ends.
    SyncReach& reach() { return m_reach; }
    const SyncReach& reach() const { return m_reach; }

    // ----- what every part asks (EngineHost) ----------------------------------
    void updateStatus() override;
    void showNotice(const SyncNotice& notice) override { setNotice(notice); }
    bool noticeShown() const override;
    // The words of the service the settings name now.
    const SyncServiceWords& serviceWords() const override;
    // Where the synced data is, as a sentence names it: "the sync folder"
    // or "iCloud".
    QString placeName() const override;
    bool syncsThroughFolder() const override;
    QString versionText() const override;
    bool backendAwaitsChanges() const override;
    bool syncIsOn() const override;
    bool runsForOpenDatabase() const override;
    std::optional<QString> problem(SyncProblemSource source) const override;
    void setProblem(SyncProblemSource source, const std::optional<QString>& text) override;
    void handleError(const std::exception& error, const QString& operation, SyncProblemSource source) override
    {
        handleSyncError(error, operation, source);
    }
    void refreshUnreadableDatasets() override;
    void buildAdapters() override;
    void noteDatasetChangedAt(SyncDataset dataset, const QDateTime& at) override;
    void noteParkedCount(qint64 count) override;
    void noteSetAside(const std::map<SyncDataset, qint64>& setAside) override;
    void noteCopiesChanged() override;
    void noteHeldQuestionChanged() override;
    void noteKeptHere() override;

    // ----- what the sends' outcomes ask (SendOutcomes) --------------------------
    ZoneSyncEngine* engineWithSerial(quint64 serial) const override;
    void noteAccountGone() override { m_reach.accountMissing = true; }
    void setWaitingForSignIn(bool waiting) override;
    void pauseSendsForServerSetup(bool pause) override;
    bool sendsPaused() const override { return m_reach.sendsPausedForServerSetup; }
    Task<bool> fetchWith(quint64 engineSerial) override;
    void noteCloudUnreachable() override;
    void sendsWentThrough() override;

    // ----- what attaching asks (AttachmentHost) --------------------------------
    bool hasSetupProblem() const override;
    void publishSetupProblem(const std::optional<QString>& problem) override;
    // Why this copy cannot use the backend as set up, none when it can.
    Task<std::optional<QString>> entitlementProblem() override;
    // The backend settings as they are now.
    CloudBackendSettings backendSettings() const override;
    void setAccountDescription(CloudAccountStatus status) override
    {
        m_standIn ? m_standIn->setAccountDescription(status) : setAccountDescriptionHere(status);
    }
    void noteAccountMissing(bool missing) override { m_reach.accountMissing = missing; }
    SyncNotice accountNotice(CloudAccountStatus status) const override;
    void bind(const QString& path, const QUuid& databaseID) override;
    void clearBinding() override;
    void metaLoaded() override;
    void backupMade(const QString& name) override;
    bool isWorking() const override;
    void publishWorking(bool working) override;
    void publishEnabled(bool enabled) override;
    void publishActiveForOpenDatabase(bool active) override;
    void publishHasSyncState(bool has) override;
    void folderShown(const std::optional<QString>& folder) override;
    void fetchingNow() override;
    void recordSyncTime() override { m_standIn ? m_standIn->recordSyncTime() : recordSyncTimeHere(); }
    QString firstSyncSummary(qint64 added, qint64 replaced, qint64 outgoing) override
    {
        return m_standIn ? m_standIn->firstSyncSummary(added, replaced, outgoing)
                         : firstSyncSummaryHere(added, replaced, outgoing);
    }
    void syncNowClears() override;
    void engineStateCleared(bool reset) override;

    // ----- what the adapters report (SyncEngineSink) ---------------------------
    void recordNotice(const SyncNotice& notice) override;
    bool sharedByComputersOnly() const override { return syncsThroughFolder(); }
    void reportUnreadableIDMap(SyncDataset dataset) override;
    void markSuspect(SyncDataset dataset) override;

    // ----- failures, the network, the setup and the account ---------------------
    void handleSyncError(const std::exception& error, const QString& operation, SyncProblemSource source);
    // The network came or went: offline follows, and with it the backend is
    // taken to answer again.
    void noteNetwork(bool reachable);
    void refreshOffline();
    // Checks the setup again, then the account.
    void recheckSetup();
    Task<void> checkAccountStatus();

    // ----- notices and the pane's texts ---------------------------------------
    // Shows a notice (none clears it) and records a new one in the history.
    void setNotice(const OptionalSyncNotice& notice);
    void noticeDidChange(const OptionalSyncNotice& previous);
    // Empties the history of notices (the pane's Clear Messages).
    void clearRecentNotices();
    QString statusText() const;
    std::optional<QString> statusDetail() const;
    QString statusSymbolName() const;
    std::optional<QString> lastSyncedText() const;
    bool needsAttention() const;
    // What the page and the notices call sync through the backend in use:
    // "Folder Sync" through the shared folder, "iCloud Sync" through iCloud.
    QString serviceName() const;
    // The start of the safety backup's name for the backend in use.
    QString safetyBackupNamePrefix() const;
    // The notice when the synced data was removed everywhere, in the words
    // of the backend in use.
    SyncNotice dataRemovedNotice() const;
    // The safety backup's path, only for a bare name that exists in the
    // store's backups folder.
    std::optional<QString> safetyBackupPath(const std::optional<QString>& fileName) const;

    // ----- the bound file and what this computer keeps for it --------------------
    void openSyncedDatabase();
    void removeThisComputersSyncState();
    // The user takes the identifier map read as it is: the adapter accepts it
    // and the records parked meanwhile are placed again.
    void carryOnWithWhatsHere(SyncDataset dataset);

private:
    void recordSyncTimeHere();
    QString firstSyncSummaryHere(qint64 added, qint64 replaced, qint64 outgoing);
    void setAccountDescriptionHere(CloudAccountStatus status);
    // What the status texts mention besides the status.
    SyncStatusTextInputs statusTextInputs() const;
    Task<void> loadConflictsFor(QString folder);

    EngineContext& m_context;
    SavedState& m_saved;
    IncomingChanges& m_incoming;
    OutgoingChanges& m_outgoing;
    KeptData& m_kept;
    SyncBinding& m_binding;
    SyncAttachment& m_attachment;
    SyncStateFiles& m_files;
    SyncPublished& m_published;
    EngineTimers& m_timers;
    UserDefaults& m_defaults;
    AdapterFactory m_adapterFactory;
    SyncReach m_reach;
    Steps* m_standIn = nullptr;
};

} // namespace qvl
