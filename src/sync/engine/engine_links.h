#pragma once

// What one part of the engine asks of another, one small interface for each
// such need, implemented by the part that answers. A part is handed the
// interfaces it needs when it is made, so a need left unanswered does not
// build. A part made before the one that answers holds it as a PartLink,
// which takes the answering part's address at once and its interface only
// when first asked, once every part is made.

#include "platform/async/task.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/incoming_record.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvl {

// A meet an arriving deletion is about to take from here, as it is here:
// its payload and its synced swims' (key, payload), and the meet as stored
// here (empty when it is not found).
struct MeetAboutToGo {
    QString key;
    QByteArray meet;
    std::vector<std::pair<QString, QByteArray>> swims;
    QByteArray here;
};

// A team an arriving deletion is about to take from here: its key, its
// payload as it is here, and what it takes with it as this computer holds
// it (the team, its athletes, coaches and relay best times, the swims and
// entries of its athletes and relays), with the swims' keys and the
// athletes' IDs here.
struct TeamAboutToGo {
    QString key;
    QByteArray team;
    QByteArray here;
    std::vector<QString> swimKeys;
    std::vector<QUuid> athletes;
    qint64 entries = 0;
};

// What the outgoing side asks of what arrives: the ledgers its diffs and
// sends compare with and update, and the server's newer versions of refused
// saves applied.
class IncomingForOutgoing {
public:
    // A copy of the dataset's ledger (an empty one when there is none).
    virtual SyncLedger ledger(SyncDataset dataset) const = 0;
    // The dataset's generation, which moves on with every write of the
    // engine into it; a diff computed across such a write is redone.
    virtual qint64 generation(SyncDataset dataset) const = 0;
    // The engine wrote into the dataset here: its generation moves on.
    virtual void noteWrittenHere(SyncDataset dataset) = 0;
    // The dataset changed here now: its date is kept and published.
    virtual void noteDatasetChanged(SyncDataset dataset) = 0;
    // Forgets what the server said of one record of the dataset.
    virtual void forgetSystemFields(SyncDataset dataset, const QString& key) = 0;
    // One dataset's arrived records, deletions and parked records applied.
    virtual Task<void> applyArriving(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                             std::map<QString, ParkedRecord> parked, SyncDataset dataset) = 0;

protected:
    ~IncomingForOutgoing() = default;
};

// What arrivals ask of the outgoing side.
class OutgoingForIncoming {
public:
    // This computer's own edits of the dataset into its ledger, before an
    // arriving batch is compared with it.
    virtual Task<void> diffOwnEdits(SyncDataset dataset) = 0;
    // The change tag this computer's next save of a record names as
    // replaced; none: no longer any.
    virtual void noteReplacedTag(const QString& recordName, const std::optional<QString>& tag) = 0;
    // The synced file's date, moved on to the file's when it is saved and newer.
    virtual void refreshSyncedFileDate() = 0;
    // The ledger's version of `key`, which the folder lost, goes up again as
    // it is: its pending save is no stale one for a diff to cancel.
    virtual void keepResending(SyncDataset dataset, const QString& key) = 0;

protected:
    ~OutgoingForIncoming() = default;
};

// What the kept data asks of the outgoing side.
class OutgoingForKept {
public:
    // An edit of the open database touched these datasets.
    virtual void noteLocalChange(const std::set<SyncDataset>& datasets) = 0;
    // The datasets are looked at by the next diff.
    virtual void markDirty(const std::set<SyncDataset>& datasets) = 0;
    virtual bool diffRunning() const = 0;
    // The deferred local diff `seconds` from now.
    virtual void scheduleDiff(double seconds) = 0;

protected:
    ~OutgoingForKept() = default;
};

// What one dataset's diff asks of the kept data: deletions held back,
// replaced edits kept, the meets waiting for their swims settled.
class KeptForOutgoing {
public:
    // This computer's version of an item, replaced by the cloud's, kept
    // under Replaced Edits.
    virtual void keepReplacedEdit(SyncDataset dataset, const QString& key, const QByteArray& payload) = 0;
    // Of the meets' new deletions, those whose swims the cloud still holds
    // are taken out to wait for the swims' diff.
    virtual void deferMeetsWithSwims(std::set<QString>& meetDeletions) = 0;
    // The meets waiting for these swims' removals.
    virtual std::set<QString> waitingMeetsAmong(const std::set<QString>& swimDeletions) const = 0;
    // The waiting meets settled by the swims' diff: those held with the
    // swims go on waiting, the others' removals are queued.
    virtual void queueWaitingMeets(const std::set<QString>& heldWithSwims) = 0;
    // Holds these deletions back and asks the coach about them; the titles
    // come from the entries (the meets' from their ledger).
    virtual void publishHeldDeletion(const std::set<QString>& keys, SyncDataset dataset,
                                     const SyncLedgerEntries& entries, HeldDeletionReason reason,
                                     const std::set<QString>& meetKeys) = 0;
    // The dataset's diff holds nothing back: its question goes.
    virtual void withdrawHeldDeletion(SyncDataset dataset) = 0;
    // The dataset's data here reads again: its question about unreadable
    // data goes.
    virtual void clearUnreadableHold(SyncDataset dataset) = 0;

protected:
    ~KeptForOutgoing() = default;
};

// What arrivals ask of the kept data: losing versions and removed meets
// and teams kept, and what stays here of a meet given back when it returns.
class KeptForIncoming {
public:
    // Of the meets' arriving deletions, the meets held here, read whole.
    virtual Task<std::vector<MeetAboutToGo>> meetsAboutToGo(std::vector<QString> deletions) = 0;
    // Each meet kept whole once its deletion went through.
    virtual void keepRemovedMeets(const std::vector<MeetAboutToGo>& meets) = 0;
    // The same of the teams: read before their deletion goes through, kept
    // and told once it did.
    virtual Task<std::vector<TeamAboutToGo>> teamsAboutToGo(std::vector<QString> deletions) = 0;
    virtual void keepRemovedTeams(const std::vector<TeamAboutToGo>& teams) = 0;
    // Swims or meets arrived: the athletes of a team removed elsewhere that
    // nothing here names any longer go, as they went where it was removed.
    virtual void settleAthletesOfRemovedTeams() = 0;
    // Before a batch is written: the athletes this computer removed with
    // their team are noted while the edits' history (which the write
    // clears) still holds them.
    virtual void noteAthletesRemovedHere() {}
    // Of the earlier versions of meets an arriving batch replaced, those
    // that differ from what arrived only by the entries of teams removed
    // elsewhere keep no copy: the team's copy holds those entries.
    virtual void forgetCopiesTakenByRemovedTeams(SyncDataset dataset, const std::vector<IncomingRecord>& arrived,
                                                 std::map<QString, QByteArray>& replacedOwn) = 0;
    // Meets arrived: what stays here of a meet removed here, which another
    // computer put back, is laid over it again.
    virtual void giveBackWhatStaysHere() = 0;
    // A losing version of an item kept under Replaced Edits or Kept Just in
    // Case (see KeptData::saveConflictCopy).
    virtual void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload,
                                  bool fromOtherDevice, bool justInCase, const std::optional<QByteArray>& base,
                                  const std::optional<QByteArray>& lostTo) = 0;
    // The same, with when the other device's version was last edited there
    // (shown with the copy); a part that keeps no times keeps the copy alone.
    virtual void saveConflictCopy(SyncDataset dataset, const QString& key, const QByteArray& payload,
                                  bool fromOtherDevice, bool justInCase, const std::optional<QByteArray>& base,
                                  const std::optional<QByteArray>& lostTo, const std::optional<QDateTime>& otherEditedAt)
    {
        (void)otherEditedAt;
        saveConflictCopy(dataset, key, payload, fromOtherDevice, justInCase, base, lostTo);
    }

protected:
    ~KeptForIncoming() = default;
};

// A part made after the one holding this, seen through one of its
// interfaces. Made from the part itself (which need not be made yet: only
// its address is kept); the part is seen as the interface only when asked,
// when every part is made.
template <typename Interface>
class PartLink {
public:
    template <typename Part>
        requires std::is_base_of_v<Interface, Part>
    explicit PartLink(Part& part) : m_part(&part), m_as([](void* p) -> Interface& { return *static_cast<Part*>(p); })
    {
    }
    Interface& operator*() const { return m_as(m_part); }
    Interface* operator->() const { return &m_as(m_part); }

private:
    void* m_part;
    Interface& (*m_as)(void*);
};

} // namespace qvl
