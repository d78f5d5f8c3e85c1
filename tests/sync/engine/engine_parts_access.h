#pragma once

// What the engine's tests set up inside its parts that the engine itself
// never sets that way: the state as if loaded, marks taken away, counts and
// flags put in place that only the part's own steps change, a question, a
// status or a notice as given. A part lets this in as a friend; nothing
// outside the tests reaches these members, so nothing else can, say, clear
// the mark that makes the meta get written.

#include "sync/engine/attachment/sync_attachment.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/kept/held_deletions.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/engine_status.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace qvl {

struct EnginePartsTestAccess {
    // ----- the saved state
    // The meta and the ledgers as if they had been loaded: changed without
    // a mark.
    static SyncMeta& metaToSetUp(SavedState& saved) { return saved.m_meta; }
    static std::map<SyncDataset, SyncLedger>& ledgersToSetUp(SavedState& saved) { return saved.m_ledgers; }
    static void setMetaUnsaved(SavedState& saved, bool unsaved) { saved.m_metaUnsaved = unsaved; }
    static void markLedgerUnsaved(SavedState& saved, SyncDataset dataset) { saved.m_unsavedLedgers.insert(dataset); }
    // As if the dataset had been reset on purpose here.
    static void markDeliberateReset(SavedState& saved, SyncDataset dataset)
    {
        saved.m_deliberateResets.insert(dataset);
    }
    static void forgetTouches(SavedState& saved) { saved.m_touchedAt.clear(); }
    // What the next save writes, and whether a debounced save waits.
    static const std::set<SyncDataset>& unsavedLedgers(const SavedState& saved) { return saved.m_unsavedLedgers; }
    static bool metaUnsaved(const SavedState& saved) { return saved.m_metaUnsaved; }
    static bool engineStateUnsaved(const SavedState& saved) { return saved.m_engineStateUnsaved; }
    static bool saveWaiting(const SavedState& saved) { return !saved.m_saveTask.isFinished(); }

    // ----- incoming
    static void setJoinFetched(IncomingChanges& incoming, qint64 count) { incoming.m_joinFetched = count; }
    static const JoinBuffer& joinBuffer(const IncomingChanges& incoming) { return incoming.m_joinBuffer; }
    // As if the join's own fetch with the engine of `engineSerial` were under
    // way (0: none is).
    static void setJoinFetchApplies(IncomingChanges& incoming, quint64 engineSerial)
    {
        incoming.m_joinFetchApplies = engineSerial;
    }

    // ----- outgoing
    static void setDiffRunning(OutgoingChanges& outgoing, bool running) { outgoing.m_diffRunning = running; }
    static void setFetching(OutgoingChanges& outgoing, qint64 fetching) { outgoing.m_fetching = fetching; }
    static void setSending(OutgoingChanges& outgoing, qint64 sending) { outgoing.m_sending = sending; }
    // No dataset waits for the diff.
    static void forgetDirty(OutgoingChanges& outgoing) { outgoing.m_dirty.clear(); }
    // By record name: the payload handed over for the save under way.
    static const std::map<QString, SentPayload>& sentPayloads(const OutgoingChanges& outgoing)
    {
        return outgoing.m_sentPayloads;
    }
    // The payload handed over for a save, as a record built for it keeps it.
    static void rememberSent(OutgoingChanges& outgoing, const QString& recordName, const SentPayload& sent)
    {
        outgoing.m_sentPayloads[recordName] = sent;
    }
    // A change the backend refused for a long while, with its line, as a
    // send's results hold one back.
    static void holdBack(OutgoingChanges& outgoing, const QString& recordName, const QString& line)
    {
        outgoing.m_heldBack.hold(recordName, line);
    }

    // ----- kept data
    // The question about held deletions as given, its id and titles included.
    static void replaceHeldQuestion(KeptData& kept, std::optional<HeldDeletion> question)
    {
        kept.m_held.set(std::move(question));
    }

    // The meets whose removal waits for their swims'.
    static const std::set<QString>& waitingMeets(const HeldDeletions& held) { return held.m_waitingMeets; }

    // ----- the attachment
    static bool isStarting(const SyncAttachment& attachment) { return attachment.m_isStarting; }
    // The attach generation.
    static qint64 startCount(const SyncAttachment& attachment) { return attachment.m_startCount; }
    static void setInFirstMerge(SyncAttachment& attachment, bool in) { attachment.m_inFirstMerge = in; }

    // ----- status
    static void replaceStatus(EngineStatus& status, const SyncStatus& value) { status.m_status = value; }
    static void replaceNotice(EngineStatus& status, const std::optional<SyncNotice>& notice)
    {
        status.m_notice = notice;
    }
};

} // namespace qvl
