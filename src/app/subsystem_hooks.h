#pragma once

#include <chrono>
#include <functional>

namespace qvl {

class DatabaseStore;

// What start-up and quitting use of the sync engine. The engine itself is a
// subsystem of its own; until it is linked in, every member stays empty and
// the application behaves as with sync switched off (nothing started,
// nothing unsent, no state to save).
struct SyncEngineHooks {
    // Links the engine to the store and starts it; a second call is ignored
    // by the engine.
    std::function<void(DatabaseStore&)> start;
    // Sync is on and bound to the open database.
    std::function<bool()> isActiveForOpenDatabase;
    // Set when the user quits without saving: the engine then neither saves
    // the database nor sends while it has unsaved edits.
    std::function<void(bool)> setQuittingWithoutSaving;
    // Changes wait to be sent.
    std::function<bool()> hasUnsentChanges;
    // Writes the engine's state files at once and returns when they are on
    // disk.
    std::function<void()> saveStateNow;
    // Sends what is pending until nothing is or `timeout` has passed, then
    // calls `finished` once, on the main thread.
    std::function<void(std::chrono::milliseconds timeout, std::function<void()> finished)> drainPendingSends;
};

// What start-up and quitting use of the self-updater; empty until that
// subsystem is linked in (no automatic check, no update waiting).
struct UpdaterHooks {
    // Gives the update checker the store, makes the controller that presents
    // an available update, and runs the automatic check.
    std::function<void(DatabaseStore&)> linkAndCheckAutomatically;
    // A downloaded and verified update waits to be installed at quit.
    std::function<bool()> hasPendingInstall;
};

} // namespace qvl
