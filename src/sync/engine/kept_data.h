#pragma once

// What sync keeps for the coach rather than lose: the deletions held back
// for a decision with their answers (let them go to the cloud, or put the
// items back here from the copies the ledger keeps), and the versions kept
// under Replaced Edits and Kept Just in Case, with putting them back. A meet
// removed on another computer is kept whole and put back whole; a meet
// removed here goes with its swims.
//
// It calls the context, the saved state, what arrives (the ledgers) and its
// own two parts. What it needs of the engine above (a dataset marked for the
// diff, a notice shown, the service's words, the adapters built, a change
// of a published value) goes through the hooks the engine sets.

#include "platform/async/task.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/held_deletions.h"
#include "sync/engine/incoming_changes.h"
#include "sync/engine/kept_copies.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/engine/sync_service_words.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

class EngineContext;
class SavedState;
class SyncStateFiles;

class KeptData {
public:
    struct Hooks {
        // An edit of the open database touched these datasets.
        std::function<void(const std::set<SyncDataset>&)> noteLocalChange;
        // The datasets are looked at by the next diff; whether one runs now.
        std::function<void(const std::set<SyncDataset>&)> markDirty;
        std::function<bool()> diffRunning;
        // A state save soon.
        std::function<void()> saveSoon;
        std::function<void(const SyncNotice&)> setNotice;
        // A notice is on show.
        std::function<bool()> noticeShown;
        std::function<void()> refreshUnreadableDatasets;
        // The words of the service in use.
        std::function<const SyncServiceWords&()> serviceWords;
        // The adapters of the bound folder, made when there are none.
        std::function<void()> buildAdapters;
        // The list of kept copies changed; something is kept for the open
        // database.
        std::function<void()> copiesChanged;
        std::function<void()> keptHere;
    };

    KeptData(EngineContext& context, SavedState& saved, IncomingChanges& incoming, SyncStateFiles& files);
    KeptData(const KeptData&) = delete;
    KeptData& operator=(const KeptData&) = delete;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    HeldDeletions& heldDeletions() { return m_held; }
    const HeldDeletions& heldDeletions() const { return m_held; }
    KeptCopies& copies() { return m_copies; }
    const KeptCopies& copies() const { return m_copies; }

    // ----- held deletions -------------------------------------------------------
    // Asks the question of a held deletion, with the titles of what it holds
    // (the held dataset's from the diff's entries, the meets' from their
    // ledger).
    void publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset, const SyncLedgerEntries& entries,
                             HeldDeletionReason reason, const std::set<QString>& meetKeys);
    // Of the meets' new deletions, those with swims the cloud still holds
    // wait for the swims' diff, which is asked for.
    void deferMeetsWithSwims(std::set<QString>& newDeletions);
    // The swims' diff settles the waiting meets: those held with the swims
    // go on waiting; the others have their removal queued now.
    void queueWaitingMeets(const std::set<QString>& heldWithSwims);
    std::map<QString, std::set<QString>> ledgerSwimsOfMeets(const std::set<QString>& meetKeys) const;
    // The swims' ledger, none before it is loaded.
    const SyncLedger* swimsLedger() const;
    // Marks the keys as being deleted in the dataset's ledger and hands
    // their removals to the engine.
    void queueDeletionsNow(const std::set<QString>& keys, SyncDataset dataset);
    // Writes the held items of a dataset back from the ledger; returns the
    // keys whose item lives here under another key.
    std::set<QString> putBackHeld(const std::set<QString>& keys, SyncDataset dataset);
    // The pane's answers.
    void allowHeldDeletion();
    void keepHeldDeletion();
    Task<void> queueDeletions(HeldDeletion held);
    Task<void> queueDeletions(std::set<QString> keys, SyncDataset dataset);
    void clearHoldMarks(SyncDataset dataset);
    // The question taken away for its answer, none when there is none.
    std::optional<HeldDeletion> takeHeldDeletion();
    Task<void> sendRekeyedDeletions(std::set<QString> keys, SyncDataset dataset);
    // The dataset's data here reads again (or the coach decided): it is no
    // longer suspect, and its question about unreadable data goes.
    void clearUnreadableHold(SyncDataset dataset);

    // ----- kept copies ------------------------------------------------------------
    // Keeps a losing version of an item (see MacCloudSync::saveConflictCopy).
    void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                          bool justInCase, const std::optional<QByteArray>& base,
                          const std::optional<QByteArray>& lostTo);
    Task<std::vector<MeetAboutToGo>> meetsAboutToGo(std::vector<QString> deletions);
    void keepRemovedMeets(const std::vector<MeetAboutToGo>& meets);
    // Of the teams' arriving deletions, the teams held here as they are
    // here; then each kept as a copy under Kept Just in Case, and told.
    Task<std::vector<TeamAboutToGo>> teamsAboutToGo(std::vector<QString> deletions);
    void keepRemovedTeams(const std::vector<TeamAboutToGo>& teams);
    // What never travels of meets removed here (diving boards, sessions,
    // relay-only declarations, ...), read from the edits' history as the
    // removal goes out; given back when such a meet comes back from another
    // computer (put back there from its kept copy), also after a restart.
    void keepWhatStaysOfMeetsRemovedHere(const std::set<QString>& keys);
    void giveBackWhatStaysHere();
    bool putBackWholeMeet(const QByteArray& bundle);
    Task<void> putBack(ConflictCopy copy);
    void deleteConflictCopy(const QUuid& id);
    void deleteAllConflictCopies(bool justInCase);
    void restoreFromICloud(SyncDataset dataset);

private:
    Task<void> allowedDeletions(HeldDeletion held);

    EngineContext& m_context;
    SavedState& m_saved;
    IncomingChanges& m_incoming;
    SyncStateFiles& m_files;
    Hooks m_hooks;
    HeldDeletions m_held;
    KeptCopies m_copies;
    // Meet key -> the meet's records as they were here, oldest first; a few
    // dozen at most. Kept in the bound database's state folder, read once
    // for it.
    std::vector<std::pair<QString, QByteArray>> m_removedHere;
    QString m_removedHereFolder;
    void loadRemovedHere();
    void saveRemovedHere() const;
};

} // namespace qvl
