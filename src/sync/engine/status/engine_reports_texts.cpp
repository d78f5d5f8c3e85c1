// What the pane, the toolbar button and the home line show of the engine's
// state: a status line, its explanation, a symbol, the last-synced line and
// whether the user should look at the pane; and the summary the first sync
// shows.

#include "sync/engine/status/engine_reports.h"

#include "sync/engine/engine_context.h"
#include "sync/engine/engine_timers.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/mac_cloud_sync.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_published.h"

#include "platform/cloud/cloud_database.h"
#include "sync/engine/status/sync_error_texts.h"

namespace qvl {

SyncNotice EngineReports::dataRemovedNotice() const
{
    SyncNotice notice;
    notice.title = serviceWords().dataRemoved.title;
    notice.message = serviceWords().dataRemoved.message;
    notice.date = m_context.scheduler().currentDateTime();
    return notice;
}

SyncStatusTextInputs EngineReports::statusTextInputs() const
{
    SyncStatusTextInputs inputs;
    inputs.words = &serviceWords();
    inputs.lastSyncedAt = m_published.m_lastSyncedAt;
    inputs.syncedDatabasePath = m_published.m_syncedDatabasePath;
    inputs.now = m_context.scheduler().currentDateTime();
    inputs.heldDeletion = m_kept.heldDeletions().question().has_value();
    inputs.unlinkedDatasets = !m_published.m_unlinkedDatasets.isEmpty();
    return inputs;
}

QString EngineReports::statusText() const { return m_published.m_status.text(statusTextInputs()); }

std::optional<QString> EngineReports::statusDetail() const { return m_published.m_status.detail(statusTextInputs()); }

QString EngineReports::statusSymbolName() const { return m_published.m_status.symbolName(); }

std::optional<QString> EngineReports::lastSyncedText() const
{
    return EngineStatus::lastSyncedText(statusTextInputs());
}

bool EngineReports::needsAttention() const { return m_published.m_status.needsAttention(statusTextInputs()); }

QString EngineReports::firstSyncSummaryHere(qint64 added, qint64 replaced, qint64 outgoing)
{
    // Through a shared folder there is no Apple ID, account or iCloud
    // database to speak of: the texts name the folder instead.
    const SyncServiceWords& words = serviceWords();
    const bool throughFolder = words.throughFolder;
    const QString& place = words.place;
    const QString placeCopy = words.placeOwner + QStringLiteral(" copy, so ") + words.placeOwnerAgain;
    QStringList sentences;
    // Records that came but could not be read are kept aside, not taken:
    // they neither came here nor matched anything here.
    qint64 keptAside = 0;
    for (const auto& [dataset, count] : m_reach.setAside)
        keptAside += count;
    const qint64 matched = std::max<qint64>(0, m_incoming.joinFetched() - keptAside);
    // The folder's logs name changes whose files have not come (another
    // computer has still to write them again, or the service to bring
    // them): what the join found is not all there is, and the summary says
    // what this computer waits for, never that the folder held nothing.
    const bool awaiting = throughFolder && backendAwaitsChanges();
    // "waiting for 3 changes from the other computer", as the status says.
    QString awaited;
    if (awaiting) {
        const std::optional<QString> waiting = m_attachment.backend()->waitingText();
        if (waiting && waiting->startsWith(QStringLiteral("Waiting for ")))
            awaited = QStringLiteral("waiting for ") + waiting->mid(12);
    }
    if (m_incoming.joinFetched() == 0 && awaiting) {
        sentences << QStringLiteral("Nothing of the sync folder's data has come yet: its logs name changes whose "
                                    "files have not reached this computer, and it is ")
                + (awaited.isEmpty() ? QStringLiteral("waiting for them") : awaited)
                + QStringLiteral(". They appear here as they come.");
    } else if (m_incoming.joinFetched() == 0) {
        // The service's database where it has several ("Development").
        sentences << QString(words.joinFoundNothing).replace(QLatin1String("%1"), cloudKitEnvironment());
    } else if (added == 1) {
        sentences << QStringLiteral("1 item came from ") + place + QLatin1Char('.');
    } else if (added != 0) {
        sentences << QString::number(added) + QStringLiteral(" items came from ") + place + QLatin1Char('.');
    } else if (matched == 1) {
        sentences << QStringLiteral("1 item was already in ") + place
                + QStringLiteral(" and matched what's on this computer.");
    } else if (matched > 1) {
        sentences << QString::number(matched) + QStringLiteral(" items were already in ") + place
                + QStringLiteral(" and matched what's on this computer.");
    }
    if (m_incoming.joinFetched() > 0 && awaiting)
        sentences << QStringLiteral("More is on its way: this computer is ")
                + (awaited.isEmpty() ? QStringLiteral("waiting for more changes from the other computer") : awaited)
                + QStringLiteral(", which appear here as they come.");
    if (keptAside == 1) {
        sentences << QStringLiteral("1 item from ") + place
                + QStringLiteral(" could not be read and was kept aside; it is not on this computer.");
    } else if (keptAside > 1) {
        sentences << QString::number(keptAside) + QStringLiteral(" items from ") + place
                + QStringLiteral(" could not be read and were kept aside; they are not on this computer.");
    }
    if (replaced >= 1) {
        const QString backup = m_published.m_preSyncBackupName.value_or(QStringLiteral("in the backups folder"));
        if (replaced == 1) {
            sentences << QStringLiteral("1 item on this computer differed from ") + placeCopy
                    + QStringLiteral(" was kept \u2014 this computer's version is under Replaced Edits in ")
                    + serviceName()
                    + QStringLiteral(", where you can put it back, and in the backup made just before (")
                    + backup + QStringLiteral(").");
        } else {
            sentences << QString::number(replaced) + QStringLiteral(" items on this computer differed from ")
                    + placeCopy
                    + QStringLiteral(" were kept \u2014 this computer's versions are under Replaced Edits in ")
                    + serviceName()
                    + QStringLiteral(", where you can put them back, and in the backup made just before (")
                    + backup + QStringLiteral(").");
        }
    }
    if (outgoing == 1) {
        sentences << QStringLiteral("1 item from this computer is on the way up.");
    } else if (outgoing > 1) {
        sentences << QString::number(outgoing) + QStringLiteral(" items from this computer are on the way up.");
    } else if (outgoing == 0 && m_incoming.joinFetched() == 0 && !awaiting) {
        sentences << QStringLiteral("This database had nothing to send either. If it should have teams, meets or "
                                    "swims, check that the right database is open.");
    }
    sentences << words.fromNowOn;
    return sentences.join(QLatin1Char(' '));
}

} // namespace qvl
