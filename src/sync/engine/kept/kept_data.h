#pragma once

// What sync keeps for the coach rather than lose: the deletions held back
// for a decision with their answers (let them go to the cloud, or put the
// items back here from the copies the ledger keeps), and the versions kept
// under Replaced Edits and Kept Just in Case, with putting them back. A meet
// or a team removed on another computer is kept whole and put back whole; a
// meet removed here goes with its swims.
//
// It calls the context (and through it the engine's reports: notices, the
// service's words, published values), the saved state, what arrives (the
// ledgers) and its own two parts; it marks datasets for the diff through
// the outgoing side's interface, and answers the outgoing side and the
// arrivals through its own.

#include "model/athlete.h"
#include "platform/async/task.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/engine_links.h"
#include "sync/engine/kept/held_deletions.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/kept/kept_copies.h"
#include "sync/engine/kept/kept_records.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>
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

class KeptData final : public KeptForOutgoing, public KeptForIncoming {
public:
    KeptData(EngineContext& context, SavedState& saved, IncomingChanges& incoming, OutgoingForKept& outgoing,
             SyncStateFiles& files);
    KeptData(const KeptData&) = delete;
    KeptData& operator=(const KeptData&) = delete;

    const HeldDeletions& heldDeletions() const { return m_held; }
    const KeptCopies& copies() const { return m_copies; }
    // The question withdrawn, whichever dataset it is about.
    void withdrawHeldQuestion() { m_held.withdraw(); }
    // The kept copies shown are these; true when the list changed.
    bool showCopies(const QList<ConflictCopy>& copies) { return m_copies.show(copies); }
    // Reads the kept copies of the current state folder, on a worker.
    void loadCopies(std::function<void(QList<ConflictCopy>)> completion) { m_copies.load(std::move(completion)); }

    // ----- held deletions -------------------------------------------------------
    // Asks the question of a held deletion, with the titles of what it holds
    // (the held dataset's from the diff's entries, the meets' from their
    // ledger).
    void publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset, const SyncLedgerEntries& entries,
                             HeldDeletionReason reason, const std::set<QString>& meetKeys) override;
    // Of the meets' new deletions, those with swims the cloud still holds
    // wait for the swims' diff, which is asked for.
    void deferMeetsWithSwims(std::set<QString>& newDeletions) override;
    // The swims' diff settles the waiting meets: those held with the swims
    // go on waiting; the others have their removal queued now.
    void queueWaitingMeets(const std::set<QString>& heldWithSwims) override;
    std::set<QString> waitingMeetsAmong(const std::set<QString>& swimDeletions) const override;
    void withdrawHeldDeletion(SyncDataset dataset) override { m_held.withdraw(dataset); }
    // This computer's version of an item, replaced by the cloud's, kept
    // under Replaced Edits.
    void keepReplacedEdit(SyncDataset dataset, const QString& key, const QByteArray& payload) override
    {
        saveConflictCopy(dataset, key, payload, false, false, std::nullopt, std::nullopt);
    }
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
    void clearUnreadableHold(SyncDataset dataset) override;

    // ----- kept copies ------------------------------------------------------------
    // Keeps a losing version of an item under Replaced Edits or Kept Just
    // in Case, and tells about a two-device conflict when nothing else
    // shows. `base`: the version the copy is measured against when it is
    // put back. `lostTo`: the other computer's version that replaced this
    // computer's own confirmed save (the copy) in a conflict it settled; the
    // notice then tells the coach here that the change lost.
    void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                          bool justInCase, const std::optional<QByteArray>& base,
                          const std::optional<QByteArray>& lostTo) override
    {
        saveConflictCopy(dataset, key, payload, fromOtherDevice, justInCase, base, lostTo, std::nullopt);
    }
    // `otherEditedAt`: when the other device's version was last edited there.
    void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                          bool justInCase, const std::optional<QByteArray>& base,
                          const std::optional<QByteArray>& lostTo, const std::optional<QDateTime>& otherEditedAt) override;
    Task<std::vector<MeetAboutToGo>> meetsAboutToGo(std::vector<QString> deletions) override;
    void keepRemovedMeets(const std::vector<MeetAboutToGo>& meets) override;
    // Of the teams' arriving deletions, the teams held here as they are
    // here; then each kept as a copy under Kept Just in Case, and told.
    // What each takes with it is read too, and kept in the same copy: its
    // athletes and the swims and entries they (and its relays) had here.
    Task<std::vector<TeamAboutToGo>> teamsAboutToGo(std::vector<QString> deletions) override;
    void keepRemovedTeams(const std::vector<TeamAboutToGo>& teams) override;
    // The athletes of teams removed elsewhere go here too once no swim or
    // entry here names them (their removals come after the team's), as they
    // went on the computer that removed the team.
    void settleAthletesOfRemovedTeams() override;
    // The athletes this computer removed with their team, as they were,
    // read from the edits' history and kept in the state folder for later
    // starts (the history goes with a quit).
    void noteAthletesRemovedHere() override;
    // Another computer changed a swim or an entry of such an athlete before
    // it had her removal (or put her team back, and its swims came ahead of
    // it): what arrived names her, and she comes back here without a team,
    // as that computer keeps her until her team is back. Athletes travel
    // only on a team, so neither computer sends her: both are left with the
    // same athletes and no swim or entry naming one that is not there.
    void bringBackAthletesNamedHere();
    // The saves of these swims, gone here and never held by the cloud as
    // they were, go no more.
    void dropWaitingSaves(const std::set<QString>& swimKeys);
    void forgetCopiesTakenByRemovedTeams(SyncDataset dataset, const std::vector<IncomingRecord>& arrived,
                                         std::map<QString, QByteArray>& replacedOwn) override;
    // What putting back a copy kept whole did: nothing (it could not be
    // read), everything, or all but what has nowhere to go yet, which stays
    // in the copy.
    enum class PutBackOutcome { failed, whole, partly };
    // A team kept whole put back with what it took: every record that is
    // not here again is added as it was held; its swims and entries where
    // their meet is here, the others kept in the copy, and told.
    PutBackOutcome putBackWholeTeam(const ConflictCopy& copy, const QByteArray& bundle);
    // The records copies partly put back still hold are added where they
    // now have somewhere to go; a copy left with none goes. True when any
    // came back.
    Task<bool> placeWaitingRecords();
    // One such copy's records placed; true when any came back.
    bool placeWaitingOfTeam(const ConflictCopy& copy, const QByteArray& bundle);
    bool placeWaitingOfMeet(const ConflictCopy& copy, const QByteArray& bundle);
    // Adds the held swims and entries that now have somewhere to go, and
    // answers what is left; none when nothing was written or none of them
    // was placed.
    std::optional<WaitingRecords> placeHeld(const std::vector<SwimResult>& swims,
                                            const std::vector<MeetEntry>& entries);
    // What a kept copy put back in part says of its swims and entries still
    // waiting: for what (`waitsOne` of one, `waitMany` of several) and until
    // what is put back (`backWhen`).
    struct StillWaitingWords {
        QString title;
        QString lead;
        QString waitsOne;
        QString waitMany;
        QString backWhen;
    };
    void tellStillWaiting(const StillWaitingWords& words, qint64 swims, qint64 entries);
    // What never travels of meets removed here (sessions, divisions,
    // relay-only declarations, ...), read from the edits' history as the
    // removal goes out; given back when such a meet comes back from another
    // computer (put back there from its kept copy), also after a restart.
    void keepWhatStaysOfMeetsRemovedHere(const std::set<QString>& keys);
    void giveBackWhatStaysHere() override;
    // A meet kept whole put back with its swims; those of athletes (or a
    // relay's team) not here stay in the copy, and are told.
    PutBackOutcome putBackWholeMeet(const ConflictCopy& copy, const QByteArray& bundle);
    Task<void> putBack(ConflictCopy copy);
    void deleteConflictCopy(const QUuid& id);
    void deleteAllConflictCopies(bool justInCase);
    void restoreFromICloud(SyncDataset dataset);

private:
    friend struct EnginePartsTestAccess;

    Task<void> allowedDeletions(HeldDeletion held);

    EngineContext& m_context;
    SavedState& m_saved;
    IncomingChanges& m_incoming;
    SyncStateFiles& m_files;
    OutgoingForKept& m_outgoing;
    HeldDeletions m_held;
    KeptCopies m_copies;
    // Meet key -> the meet's records as they were here, oldest first; a few
    // dozen at most. Kept in the bound database's state folder, read once
    // for it.
    std::vector<std::pair<QString, QByteArray>> m_removedHere;
    // Athletes (IDs here) of teams removed elsewhere, kept whole, that still
    // wait for the removals of their swims and entries.
    std::set<QUuid> m_athletesOfRemovedTeams;
    // The keys of teams removed elsewhere and kept whole, and of their
    // athletes, as payloads name them.
    std::set<QString> m_removedTeamKeys;
    std::set<QString> m_removedAthleteKeys;
    QString m_removedHereFolder;
    // Athletes this computer removed with their team, as stored, with when
    // they were noted; oldest first, a bounded number for a bounded time.
    struct AthleteRemovedHere {
        Athlete athlete;
        QDateTime notedAt;
    };
    std::vector<AthleteRemovedHere> m_athletesRemovedHere;
    QString m_athletesRemovedHereFolder;
    bool m_athletesRemovedHereLoaded = false;
    void loadAthletesRemovedHere();
    void saveAthletesRemovedHere() const;
    void loadRemovedHere();
    void saveRemovedHere() const;
};

} // namespace qvl
