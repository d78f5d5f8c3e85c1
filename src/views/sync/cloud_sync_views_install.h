#pragma once

namespace qvl {

class CloudSyncSource;

// The program's one source over the program's engine, made on first use.
CloudSyncSource& sharedCloudSyncSource();

// Hands the shell the iCloud Sync page, the settings window's sync tab, the
// toolbar button, Home's line and the alerts, all over the shared source.
// Nothing is made until the shell asks for it.
void installCloudSyncViews();

} // namespace qvl
