// What the pane, the toolbar button and the home line show of the engine's
// state: a status line, its explanation, a symbol, the last-synced line and
// whether the user should look at the pane.

#include "sync/engine/mac_cloud_sync.h"

#include "sync/engine/sync_error_texts.h"

namespace qvl {

// Chooses the wording by syncsThroughFolder(), so that the places named for the deletion fit the
// service in use. It only builds the notice, dated by the scheduler's clock; it changes no state
// and does not itself switch sync off.
SyncNotice MacCloudSync::dataRemovedNotice() const
{
    SyncNotice notice;
    if (syncsThroughFolder()) {
        notice.title = QStringLiteral("Sync Folder Data Removed");
        notice.message = QStringLiteral("The app's data in the sync folder was deleted \u2014 on another computer, or "
                                        "from the folder itself \u2014 so sync is off on this computer. Everything on "
                                        "this computer is unchanged. Turn sync on again to upload it.");
    } else {
        notice.title = QStringLiteral("iCloud Data Removed");
        notice.message = QStringLiteral("The app's data in iCloud was deleted \u2014 from iCloud settings, or on "
                                        "another device \u2014 so sync is off on this computer. Everything on this "
                                        "computer is unchanged. Turn sync on again to upload it.");
    }
    notice.date = m_context.scheduler().currentDateTime();
    return notice;
}

// Gathers the inputs afresh on each call, so that the text, the detail, the last-synced line and
// the attention flag all work from the same fields.
SyncStatusTextInputs MacCloudSync::statusTextInputs() const
{
    SyncStatusTextInputs inputs;
    // Points at the object serviceWords() refers to, so the inputs must not outlive it; the
    // callers below use them up within one expression.
    inputs.words = &serviceWords();
    inputs.lastSyncedAt = m_lastSyncedAt;
    inputs.syncedDatabasePath = m_syncedDatabasePath;
    inputs.now = m_context.scheduler().currentDateTime();
    inputs.heldDeletion = m_kept.heldDeletions().question().has_value();
    inputs.unlinkedDatasets = !m_unlinkedDatasets.isEmpty();
    return inputs;
}

QString MacCloudSync::statusText() const { return m_statusPart.text(statusTextInputs()); }

std::optional<QString> MacCloudSync::statusDetail() const { return m_statusPart.detail(statusTextInputs()); }

// Takes no inputs, so held deletions, unlinked datasets and the time are not handed to the choice
// of symbol.
QString MacCloudSync::statusSymbolName() const { return m_statusPart.symbolName(); }

std::optional<QString> MacCloudSync::lastSyncedText() const
{
    return EngineStatus::lastSyncedText(statusTextInputs());
}

bool MacCloudSync::needsAttention() const { return m_statusPart.needsAttention(statusTextInputs()); }

} // namespace qvl
