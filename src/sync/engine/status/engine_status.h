#pragma once

// The engine's status: the line the pane, the toolbar button and Home show,
// the notice on show and the history of notices. It owns those values; the
// engine hands it what the status is decided from (its inputs) and what the
// texts mention, and publishes a value when a change here says it changed.
// Nothing here calls back into the engine or reads another part's state.

#include "sync/adapter/sync_engine_sink.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/wire/sync_dataset.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace qvl {

// What the status is decided from, in the order it is decided.
struct SyncStatusInputs {
    bool enabled = false;
    bool working = false;
    std::optional<QString> setupProblem;
    bool activeForOpenDatabase = false;
    // Asked only while sync is on, set up and not active for the open
    // database (it reads the store and the binding).
    std::function<SyncPauseReason()> pauseReason;
    bool waitingForSignIn = false;
    bool accountMissing = false;
    bool offline = false;
    const std::map<SyncProblemSource, QString>* problems = nullptr;
    // A record-zone engine runs and the first merge is done.
    bool joined = false;
    bool fetching = false;
    bool sending = false;
    // Pending record changes.
    qint64 pending = 0;
    // What the backend waits for, asked only for a working status.
    std::function<std::optional<QString>()> backendWaiting;
    // The line of the first change held back for a long while, and how many
    // are held back in all.
    std::optional<QString> heldBackText;
    qsizetype heldBackCount = 0;
    // Pending changes wait for a retry because the server asked them to
    // wait or broke its answer to them: when they go again, whether the
    // server named the wait, and the time now (for the day).
    std::optional<QDateTime> serverWaitUntil;
    bool serverNamedWait = false;
    // Pending changes a send round passed over, tried again at this time,
    // and where they go ("the sync folder", "iCloud").
    std::optional<QDateTime> notSentUntil;
    QString notSentPlace;
    bool notSentThroughFolder = false;
    QDateTime now;
    // Records waiting for another record of another computer's.
    qint64 awaitingCount = 0;
    // Records from elsewhere set aside as unreadable, by dataset.
    std::map<SyncDataset, qint64> setAside;
    // Whose words the records from elsewhere and the server's wait are
    // told in.
    bool throughFolder = false;
};

// What the status texts mention besides the status.
struct SyncStatusTextInputs {
    const SyncServiceWords* words = nullptr;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> syncedDatabasePath;
    QDateTime now;
    bool heldDeletion = false;
    bool unlinkedDatasets = false;
};

class EngineStatus {
public:
    // At most this many notices are kept in the history, newest first.
    static constexpr qsizetype maxRecentNotices = 12;

    const SyncStatus& status() const { return m_status; }
    const std::optional<SyncNotice>& notice() const { return m_notice; }
    const QList<SyncNotice>& recentNotices() const { return m_recentNotices; }

    // The status its inputs give now.
    static SyncStatus decide(const SyncStatusInputs& inputs);
    // True when the status changed.
    bool setStatus(const SyncStatus& status);

    // Shows a notice (none clears it); false when it is on show already.
    // `previous` is given the notice it replaces.
    bool showNotice(const std::optional<SyncNotice>& notice, std::optional<SyncNotice>& previous);
    // The notice on show replaced `previous` (elsewhere, or just now): it
    // goes into the history unless it is the same notice with new words.
    // True when the history changed.
    bool noticeDidChange(const std::optional<SyncNotice>& previous);
    // Puts a notice at the top of the history (an adapter's, not shown).
    void record(const SyncNotice& notice);
    // True when there was a history to clear.
    bool clearHistory();

    // The texts of the status held.
    QString text(const SyncStatusTextInputs& inputs) const;
    std::optional<QString> detail(const SyncStatusTextInputs& inputs) const;
    QString symbolName() const;
    static std::optional<QString> lastSyncedText(const SyncStatusTextInputs& inputs);
    // Whether the coach should look at the pane: a waiting notice, conflict
    // copies and unreadable data alone do not ask for it.
    bool needsAttention(const SyncStatusTextInputs& inputs) const;

private:
    friend struct EnginePartsTestAccess;

    SyncStatus m_status = SyncStatus::of(SyncStatus::Kind::off);
    std::optional<SyncNotice> m_notice;
    QList<SyncNotice> m_recentNotices;
};

} // namespace qvl
