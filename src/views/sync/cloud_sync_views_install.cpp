/*
 * Builds one shared sync source on demand and registers factories through which the sync views are
 * made. Each factory asks for the source when it runs, so installing creates neither engine nor
 * source, and all the views follow the same object.
 */
#include "views/sync/cloud_sync_views_install.h"

#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "sync/engine/mac_cloud_sync.h"
#include "ui/cloud_sync_views.h"
#include "ui/page_environment.h"
#include "views/sync/cloud_sync_alerts.h"
#include "views/sync/cloud_sync_home_line.h"
#include "views/sync/cloud_sync_pane.h"
#include "views/sync/cloud_sync_source.h"
#include "views/sync/cloud_sync_toolbar_button.h"

#include <QCoreApplication>
#include <QPointer>

namespace qvl {

CloudSyncSource& sharedCloudSyncSource()
{
    // A QPointer turns null when the engine deletes its child, so a later call builds a new source
    // instead of returning a dangling reference.
    static QPointer<MacCloudSyncSource> source;
    if (!source) {
        MacCloudSync& engine = MacCloudSync::shared();
        // Goes with the engine, which goes with the application object.
        source = new MacCloudSyncSource(engine, UserDefaults::standard(), TaskScheduler::mainThread(), &engine);
    }
    return *source;
}

void installCloudSyncViews()
{
    // The sidebar page takes its store from the page environment; the settings pane below is the
    // same widget with the store passed in.
    setPageFactory(SidebarItem::icloudSync,
                   [](const PageEnvironment& env) { return new CloudSyncPane(sharedCloudSyncSource(), env.documentStore); });
    CloudSyncViews views;
    views.toolbarButton = [] { return new CloudSyncToolbarButton(sharedCloudSyncSource()); };
    views.alerts = [](QWidget*, StorePresenter& presenter) -> QObject* {
        return new CloudSyncAlerts(sharedCloudSyncSource(), presenter);
    };
    views.homeLine = [](std::function<void()> open) -> QWidget* {
        return new CloudSyncHomeLine(sharedCloudSyncSource(), std::move(open));
    };
    views.settingsPane = [](DatabaseStore& store) -> QWidget* { return new CloudSyncPane(sharedCloudSyncSource(), store); };
    setCloudSyncViews(std::move(views));
}

} // namespace qvl
