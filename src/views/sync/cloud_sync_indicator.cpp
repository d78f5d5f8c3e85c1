/*
 * Gathers the source's status into plain values for the toolbar button and for Home's line.
 * Nothing is kept between calls, so a caller asks again after each change.
 */
#include "views/sync/cloud_sync_indicator.h"

#include "views/sync/cloud_sync_source.h"
#include "views/sync/cloud_sync_texts.h"

namespace qvl {

CloudSyncIndicator cloudSyncIndicator(const CloudSyncSource& source)
{
    CloudSyncIndicator indicator;
    // The page's own name for the service, so the button and the line never
    // name another service than the page they open.
    const QString page = cloudSyncTexts(source.backendSettings()).pageTitle();
    indicator.label = page;
    indicator.symbol = source.statusSymbolName();
    indicator.attention = source.needsAttention();
    const QString statusText = source.statusText();
    indicator.toolbarHelp = page + QStringLiteral(": ") + statusText;
    // The detail is optional; with one the tooltip reads "page: status — detail", without one it
    // ends after the status.
    if (const std::optional<QString> detail = source.statusDetail())
        indicator.toolbarHelp += QStringLiteral(" \u2014 ") + *detail;
    indicator.homeLineShown = source.isEnabled();
    indicator.homeLineHelp = QStringLiteral("Open ") + page;
    // Stands in before the first sync, so a pending count of 3 then reads "Not synced yet · 3
    // waiting to upload".
    const QString lastSynced = source.lastSyncedText().value_or(QStringLiteral("Not synced yet"));
    const SyncStatus status = source.status();
    switch (status.kind) {
    case SyncStatus::Kind::pending:
        indicator.homeLineText = lastSynced + QStringLiteral(" \u00b7 ") + QString::number(status.count)
            + QStringLiteral(" waiting to upload");
        break;
    // A running transfer reads the same as an up-to-date state: just the last sync.
    case SyncStatus::Kind::sending:
    case SyncStatus::Kind::receiving:
    case SyncStatus::Kind::upToDate:
        indicator.homeLineText = lastSynced;
        break;
    // Any other kind, including one added later, shows the page's name and the status text.
    default:
        indicator.homeLineText = page + QStringLiteral(": ") + statusText;
        break;
    }
    return indicator;
}

} // namespace qvl
