#pragma once

// What the record-zone engine reports, and what becomes of it: state
// updates, account changes, our zone's deletion or setup, fetched and sent
// changes and the rounds' starts and ends; the next batch to send comes from
// the outgoing side. Events of an engine that is no longer current change
// nothing. A reset of the encrypted data is followed by joining again, but
// not twice within ten minutes. Main thread only.

#include "platform/async/task.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <chrono>
#include <map>
#include <optional>

namespace qvl {

class EngineContext;
class EngineReports;
class IncomingChanges;
class OutgoingChanges;
class SavedState;
class SyncAttachment;
class SyncPublished;

class ZoneEvents : public ZoneSyncDelegate {
public:
    ZoneEvents(EngineContext& context, SavedState& saved, IncomingChanges& incoming, OutgoingChanges& outgoing,
               SyncAttachment& attachment, SyncPublished& published, EngineReports& reports);

    // A test may stand in for the delegate the record-zone engines are
    // given; unless one does, the events are handled here.
    void standIn(ZoneSyncDelegate& delegate) { m_standIn = &delegate; }

    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine) override;
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                 ZoneSyncEngine& engine) override;

    // Records and deletions of our zone, read (or parked) and sorted by
    // dataset as a fetched page's are (fetched_page::readBatches): the
    // server's newer versions of refused saves.
    static std::map<SyncDataset, ArrivingBatch> arrivingBatches(const QList<CloudRecord>& records,
                                                                const QList<CloudRecordID>& deletions,
                                                                QStringList* setAside = nullptr);
    void accountChanged(ZoneSyncEvent::AccountChange change, const QString& userRecordName,
                        const QStringList& mergedUsers);
    void zoneDeleted(CloudZoneDeletionReason reason);
    Task<void> handleSentChanges(ZoneSyncEvent event);

private:
    Task<void> handleEventHere(ZoneSyncEvent event, ZoneSyncEngine& engine);
    // The record-zone engine's state, saved only once the first merge is done.
    void engineStateUpdated(std::optional<QByteArray> state);
    // Our zone among the zones a fetch found deleted.
    void zonesDeleted(const QList<CloudZoneDeletion>& deletions);
    // Our zone set up on the server, or its setup failed.
    void zonesSaved(const ZoneSyncEvent& event);
    // A fetch of our zone ended: the swims' removals it held go, and a fetch
    // that went through says the backend answers.
    Task<void> zoneFetchEnded(ZoneSyncEvent event, ZoneSyncEngine& engine);
    // The backend answers again after it could not be reached (the folder
    // is back): everything looked at for what to send.
    void backendIsBack();
    // A fetch round ended: its time recorded, or the join started.
    void fetchRoundEnded(const ZoneSyncEvent& event, quint64 engineSerial);
    // Handles sent changes only while the engine that sent them is current.
    Task<void> handleSentIfCurrent(ZoneSyncEvent event, quint64 serial);
    Task<void> rejoinAfterEncryptedDataReset();

    EngineContext& m_context;
    SavedState& m_saved;
    IncomingChanges& m_incoming;
    OutgoingChanges& m_outgoing;
    SyncAttachment& m_attachment;
    SyncPublished& m_published;
    EngineReports& m_reports;
    // When sync last joined again after a reset of the encrypted data.
    std::optional<std::chrono::milliseconds> m_lastResetRejoin;
    ZoneSyncDelegate* m_standIn = nullptr;
};

} // namespace qvl
