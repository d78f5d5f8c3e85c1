#pragma once

#include "app/subsystem_hooks.h"

namespace qvl {

class QuorvelApp;

// The self-updater as the application shell uses it: the shared checker
// (over the settings chosen when the program was built), the presentation
// anchor of the main window, the menu's check and the install at quit.
// `app` is asked to quit when an install is armed; it may be set after the
// hooks are made (the application is built with them).
UpdaterHooks makeUpdaterHooks(QuorvelApp* const* app);

} // namespace qvl
