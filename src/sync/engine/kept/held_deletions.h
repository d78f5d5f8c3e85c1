#pragma once

// Deletions held back for the user's decision, and the meets removed here
// whose removal waits for their swims'. This part owns the question the
// pane shows and the waiting meets; the engine answers the question (it
// holds the ledgers and the adapters), and the watcher it is made with
// learns of every new or withdrawn question.
//
// A meet goes with its swims: a meet with swims the cloud still holds does
// not go to the cloud on its own. It waits for the swims' diff, which sends
// it after the swims or holds it in the swims' question.

#include "sync/engine/engine_host.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/state/sync_ledger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace qvl {

class HeldDeletions {
public:
    // The readable names of keys of a dataset, for the question.
    using TitlesOf = std::function<QStringList(const std::set<QString>& keys, SyncDataset dataset)>;

    explicit HeldDeletions(HeldQuestionWatcher& watcher) : m_watcher(watcher) {}
    HeldDeletions(const HeldDeletions&) = delete;
    HeldDeletions& operator=(const HeldDeletions&) = delete;

    const std::optional<HeldDeletion>& question() const { return m_question; }

    // Asks about holding `keys` of the dataset (and the meets held with
    // them). A question about another dataset stands until answered or
    // withdrawn, and the same question is not asked twice; false then.
    bool ask(const std::set<QString>& keys, SyncDataset dataset, HeldDeletionReason reason,
             const std::set<QString>& meetKeys, const TitlesOf& titlesOf);
    // Withdraws the question, any (no dataset) or the dataset's (only for
    // `reason` when given).
    void withdraw();
    void withdraw(SyncDataset dataset, std::optional<HeldDeletionReason> reason = std::nullopt);
    // The question, now answered: it is withdrawn and its meets no longer
    // wait. None when there was none.
    std::optional<HeldDeletion> take();

    // ----- meets waiting for their swims ----------------------------------
    // The keys of the swims in the swims' ledger, not being deleted, of each
    // of the meets. A swim whose payload does not read belongs to none.
    static std::map<QString, std::set<QString>> swimsOfMeets(const SyncLedger* swims,
                                                             const std::set<QString>& meetKeys);
    // Of the meets' new deletions, takes out those with swims in the
    // ledger: they wait instead (the waiting set is made again). True when
    // some wait, and so the swims must be diffed.
    bool deferMeetsWithSwims(std::set<QString>& newDeletions, const SyncLedger* swims);
    // The waiting meets with a swim among the swims' deletions.
    std::set<QString> waitingMeetsAmong(const std::set<QString>& swimDeletions, const SyncLedger* swims) const;
    // The swims' diff settles the waiting meets: those held with the swims
    // go on waiting; the others are returned, for their removal now.
    std::set<QString> settleWaitingMeets(const std::set<QString>& heldWithSwims);

private:
    friend struct EnginePartsTestAccess;

    void set(std::optional<HeldDeletion> question);

    std::optional<HeldDeletion> m_question;
    // Remade by every diff of the meets.
    std::set<QString> m_waitingMeets;
    HeldQuestionWatcher& m_watcher;
};

} // namespace qvl
