#pragma once

// The texts of the sync page, its questions and the toolbar and Home
// indicator that change with the service the data syncs through. Each
// service has one table of them, read together in the .cpp, so the shared
// folder's texts all name the folder and iCloud's all name iCloud. A new
// text that differs by service: a field here and one line in each service's
// table.
//
// Also here: the texts of a held deletion, which the page's card and the
// alert over the main window share.

#include "views/sync/cloud_sync_source.h"

#include <QDateTime>
#include <QString>

namespace qvl {

struct CloudSyncTexts {
    bool throughFolder = false;
    // The "cloudSync.backend" value the page is named for.
    QString backend;

    // Where the synced data is kept, as a sentence names it: "the sync
    // folder" or "iCloud"; at the start of a sentence; as an owner ("the
    // sync folder's"); in a button's title ("the Sync Folder").
    QString place;
    QString placeAtStart;
    QString placeOwner;
    QString placeInTitle;
    // Where else the synced data is: "your other devices" or "your other
    // computers".
    QString otherPlaces;

    QString headerText;
    QString switchLabel;
    QString switchSymbol;
    // Offline: what the service waits for. Through a folder, one that can
    // be read but not written is said to be read-only instead.
    QString offlineText;
    QString readOnlyText;
    // "Sync Is Holding Back Some Data": where the other side's changes wait.
    QString unlinkedWaiting;
    // The not-set-up banner: its title, and what to do under the reason.
    QString notSetUpTitle;
    QString notSetUpFootnote;
    // "Stays on This Computer".
    QString staysSubtitle;
    // "While Sync Is Off".
    QString offText;

    // The questions; %1 is the database's file name (turning on) or the
    // path of the database that synced until now (switching).
    QString turnOnMessage;
    QString switchDatabaseMessage;
    QString saveFirstMessage;
    QString removeStateMessage;

    // The page's name, "Folder Sync" or "iCloud Sync": its header, the
    // sidebar, the questions, and the toolbar button and Home's line all
    // name the page with it.
    QString pageTitle() const;
    // The offline banner's text for these settings: a folder there and
    // readable but not writable is read-only, since waiting will not mend it.
    QString offline(const CloudBackendSettings& settings) const;
};

// Whether these settings sync through a shared folder: "folder", or no
// backend at all, which the engine takes for the folder too.
bool syncsThroughFolder(const CloudBackendSettings& settings);
// The texts of the service these settings sync through.
const CloudSyncTexts& cloudSyncTexts(const CloudBackendSettings& settings);

// The locale's abbreviated date and short time of a saved version.
QString syncSavedAtText(const QDateTime& date);

// The paragraph that explains a held deletion, naming the place the
// service keeps the data.
QString heldDeletionMessage(const HeldDeletion& held, const CloudSyncTexts& texts);
// "Remove 2 practice groups everywhere?"
QString heldDeletionSubtitle(const HeldDeletion& held);

} // namespace qvl
