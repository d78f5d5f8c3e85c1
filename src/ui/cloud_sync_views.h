#pragma once

#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

namespace qvl {

class DatabaseStore;
class StorePresenter;

// The sync engine's views live in a library above the application, so the
// executable hands their makers to the shell at start-up, before the main
// window is made (as it hands over the pages' makers). Each one left empty
// is simply not shown: no toolbar button, no alerts, no Home line, a
// placeholder in the settings window's first tab. Main thread only.
struct CloudSyncViews {
    // The toolbar's status button; the toolbar shows the iCloud Sync page
    // when it is clicked.
    std::function<QAbstractButton*()> toolbarButton;
    // What shows the engine's alerts over `window` through the
    // application's presenter; the window keeps it.
    std::function<QObject*(QWidget* window, StorePresenter& presenter)> alerts;
    // Home's status line, under the file line; `open` shows the iCloud Sync
    // page.
    std::function<QWidget*(std::function<void()> open)> homeLine;
    // The settings window's "iCloud Sync" tab, over the application's store.
    std::function<QWidget*(DatabaseStore& store)> settingsPane;
};

void setCloudSyncViews(CloudSyncViews views);
const CloudSyncViews& cloudSyncViews();

} // namespace qvl
