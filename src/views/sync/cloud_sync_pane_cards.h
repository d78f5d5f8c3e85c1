#pragma once

// What each section of the sync page shows, as data: the page model fills
// these and the page's widgets draw them as they are.

#include "views/sync/cloud_sync_button.h"
#include "views/sync/cloud_sync_sign_in_card.h"
#include "views/sync/cloud_sync_source.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qvl {

// The palette colour of a status symbol or a banner.
enum class CloudSyncTone { teal, amber, coral, red, secondary };

// ----- the page's sections, in page order ---------------------------------------

enum class CloudSyncSection {
    header,
    status,
    banner,
    cloudService,
    heldDeletion,
    unlinked,      // "Sync Is Holding Back Some Data"
    unreadable,    // "Couldn't Read Some Data"
    parked,        // "From a Newer Version"
    messages,
    replacedEdits,
    keptJustInCase,
    whatSyncs,     // the row of "What Syncs" and "Stays on This Computer"
    syncedDatabase,
    whileOff,      // "While Sync Is Off"
};

struct CloudSyncHeader {
    QString symbol; // "icloud"
    QString title;
    QString text;
};

struct CloudSyncStatusCard {
    QString title; // "Status"
    QString switchLabel;
    QString switchSymbol;
    bool switchOn = false;
    bool switchEnabled = true;
    QString symbol;
    CloudSyncTone symbolTone = CloudSyncTone::teal;
    QString statusText;
    std::optional<QString> statusDetail;
    bool showsActivity = false;
    QString accountSymbol; // "person.crop.circle"
    QString accountLine;   // "iCloud account: …"
    QString databaseLine;  // "iCloud database: …"
    bool syncNowShown = false;
    CloudSyncButton syncNow;
};

enum class CloudSyncBannerAction { openSyncedDatabase, syncThisDatabaseInstead, tryAgain, signIn };

struct CloudSyncBannerButton {
    CloudSyncBannerAction action;
    CloudSyncButton button;
};

struct CloudSyncBanner {
    SyncStatus::Kind kind = SyncStatus::Kind::off;
    CloudSyncTone tone = CloudSyncTone::amber;
    QString symbol;
    QString title;
    QString text;
    std::optional<QString> footnote; // caption, secondary
    QList<CloudSyncBannerButton> buttons;
};

struct CloudSyncServiceOption {
    QString backend; // the "cloudSync.backend" value
    QString text;
    bool enabled = true;
};

struct CloudSyncServiceCard {
    QString title;        // "Cloud Service"
    QString pickerLabel;  // "Sync through"
    QList<CloudSyncServiceOption> options;
    QString selectedBackend;
    bool folderShown = true; // only for the shared folder
    QString folderLabel;     // "Folder:"
    QString folderText;      // the path, or "No folder chosen"
    CloudSyncButton chooseFolder;
    // Only for iCloud.
    std::optional<CloudSyncICloudFields> iCloud;
    QString note;
    // While sync is on nothing here can change (but signing in again, which
    // sync waits for).
    bool locked = false;
    std::optional<QString> lockedText;
};

struct CloudSyncHeldCard {
    HeldDeletion held;
    QString title;
    QString subtitle;
    QString message;     // plain text: it holds titles from other devices
    CloudSyncButton allow; // destructive
    CloudSyncButton keep;  // the default (Return)
};

struct CloudSyncUnlinkedRow {
    SyncDataset dataset = SyncDataset::teams;
    QString title;
    CloudSyncButton carryOn;
};

struct CloudSyncUnlinkedCard {
    QString title;
    QString subtitle;
    QStringList paragraphs;
    QList<CloudSyncUnlinkedRow> rows;
};

struct CloudSyncUnreadableBlock {
    SyncDataset dataset = SyncDataset::teams;
    // What the cloud holds of the dataset: its ledger's entries that are
    // not being deleted.
    qint64 cloudCount = 0;
    QString text;
    CloudSyncButton restore; // disabled when the cloud holds none
    CloudSyncButton keep;
};

struct CloudSyncUnreadableCard {
    QString title;
    QString subtitle;
    QList<CloudSyncUnreadableBlock> blocks;
};

struct CloudSyncParkedCard {
    QString title;
    QString text;
};

struct CloudSyncMessageRow {
    QUuid id;
    QString title;    // plain text
    QString dateText;
    QString message;  // plain text
};

struct CloudSyncMessagesCard {
    QString title;
    QList<CloudSyncMessageRow> rows;
    CloudSyncButton clear;
};

struct CloudSyncCopyRow {
    ConflictCopy copy;
    QString symbol;
    QString title;       // plain text
    QString description;
    CloudSyncButton restore;     // also the context menu's first item
    CloudSyncButton discard;     // also the context menu's second item (destructive)
};

struct CloudSyncCopiesCard {
    bool justInCase = false;
    QString title;
    QString subtitle;
    // Kept Just in Case only: the disclosure's label and whether it is open;
    // the rows and "Delete All" show only while it is.
    std::optional<QString> disclosureLabel;
    bool expanded = true;
    QList<CloudSyncCopyRow> rows;
    CloudSyncButton deleteAll;
};

struct CloudSyncDatasetRow {
    SyncDataset dataset = SyncDataset::teams;
    QString name;
    QString symbol;
    QString countText;   // "—" until counted; teams: "<teams> · <athletes>"
    QString countHelp;   // what the count counts, where the number alone does not say
    qint64 pending = 0;
    QString pendingText; // the number, or a single space
    QString pendingHelp; // "1 waiting to upload", or empty
    QString lastChangeText;
};

struct CloudSyncWhatSyncsCard {
    QString title;
    QString subtitle;
    QList<CloudSyncDatasetRow> rows;
};

struct CloudSyncStaysCard {
    QString title;
    QString subtitle;
    std::optional<QString> emptyText; // only when there are no lines
    QStringList lines;
    QString lineSymbol;               // "desktopcomputer"
    QString footnote;
};

struct CloudSyncDatabaseCard {
    QString title; // "Synced Database"
    // Sync on and a database bound: the path, and what it means.
    std::optional<QString> boundPath;
    bool showFileShown = false;          // "Show in File Manager"
    std::optional<QString> activeNote;   // caption: the bound database is open
    bool openSyncedShown = false;        // "Open the Synced Database"
    bool syncInsteadShown = false;       // "Sync This Database Instead…"
    // Otherwise: which database will sync.
    std::optional<QString> unboundText;
    // Sync on and a safety backup known.
    std::optional<QString> safetyBackupText;
    CloudSyncButton showFile;
    CloudSyncButton openSynced;
    CloudSyncButton syncInstead;
    CloudSyncButton showBackup;          // "Show"
};

struct CloudSyncOffCard {
    QString title;
    QString text;
    bool removeStateShown = false;
    CloudSyncButton removeState;
};

} // namespace qvl
