#pragma once

#include <chrono>
#include <functional>

class QObject;
class QWidget;

namespace qvl {

class DatabaseStore;
class StoreFace;
class UIScale;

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
    // Sync goes through a shared folder rather than iCloud (the quit
    // question names the place edits were sent to).
    std::function<bool()> syncsThroughFolder;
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

// What the application shell uses of the self-updater; left empty (tests,
// builds without it) there is no automatic check, no update waiting and no
// "Check for Updates…".
struct UpdaterHooks {
    // Gives the update checker the store, makes the controller that presents
    // an available update, and runs the automatic check.
    std::function<void(StoreFace&)> linkAndCheckAutomatically;
    // A downloaded and verified update waits to be installed at quit.
    std::function<bool()> hasPendingInstall;
    // The Help menu's "Check for Updates…".
    std::function<void()> checkNow;
    // The application is terminating: an armed install starts its helper.
    std::function<void()> willTerminate;
    // What presents the updater's sheet and messages over the main window;
    // the window takes it over.
    std::function<QObject*(QWidget* window, UIScale& scale)> makePresentationAnchor;
};

} // namespace qvl
