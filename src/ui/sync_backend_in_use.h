#pragma once

// Which sync backend the open database uses, as the application tells it:
// the pages, the sidebar, the Go menu and the settings window ask each time
// they name the service, so none keeps a copy that goes stale.

#include <QString>

#include <functional>
#include <optional>

namespace qvl {

// What names the backend in use ("cloudSync.backend"); the sidebar, the Go
// menu and the settings window ask it each time they name the page. Returns
// the one it replaces; none stands for the folder.
using SyncBackendSource = std::function<QString()>;
SyncBackendSource setSyncBackendSource(SyncBackendSource source);
// Whether sync is on for the open database; the application sets it, and
// none stands for off. Returns the one it replaces.
using SyncInUseSource = std::function<bool()>;
SyncInUseSource setSyncInUseSource(SyncInUseSource source);
// The backend the open database syncs through (as the backend source names
// it, "" for the folder); none while sync is off.
std::optional<QString> syncBackendInUse();
// The backend the sync page is named for, on or off ("" for the folder).
QString syncBackendChosen();

} // namespace qvl
