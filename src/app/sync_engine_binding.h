#pragma once

#include "app/subsystem_hooks.h"

class QGuiApplication;

namespace qvl {

class MacCloudSync;

// The shell's start-up and quit hooks bound to the sync engine: starting
// links it to the store (the synced file opens inside when sync is on);
// "unsent changes" are the engine's unsent local changes; saving its state
// waits until the files are written; the drain sends for at most the given
// time and then reports once. The engine outlives the hooks' calls; a drain
// cut short by the engine going away never reports, and the delegate's own
// deadline answers instead.
SyncEngineHooks syncEngineHooks(MacCloudSync& sync);

// Hands the application's becoming active and its end to the engine.
void forwardApplicationEvents(QGuiApplication& application, MacCloudSync& sync);

} // namespace qvl
