#pragma once

// What the toolbar button and Home's line show of the sync engine, without
// widgets. Main thread only.

#include <QString>

namespace qvl {

class CloudSyncSource;

struct CloudSyncIndicator {
    QString label;         // the page's name: "Folder Sync" or "iCloud Sync"
    QString symbol;        // the status symbol
    bool attention = false; // amber instead of the normal colour
    QString toolbarHelp;   // label + ": " + status [+ " — " + detail]
    bool homeLineShown = false; // only while sync is on
    QString homeLineText;
    QString homeLineHelp;  // "Open " + label
};

CloudSyncIndicator cloudSyncIndicator(const CloudSyncSource& source);

} // namespace qvl
