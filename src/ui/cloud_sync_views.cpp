/*
 * Holds one process-wide set of view makers, replaced as a whole by the setter; until then each
 * maker is an empty std::function, which callers must test before calling.
 */
#include "ui/cloud_sync_views.h"

namespace qvl {

namespace cloud_sync_views {
namespace {

CloudSyncViews& installed()
{
    static CloudSyncViews views;
    return views;
}

} // namespace
} // namespace cloud_sync_views

void setCloudSyncViews(CloudSyncViews views)
{
    cloud_sync_views::installed() = std::move(views);
}

const CloudSyncViews& cloudSyncViews()
{
    return cloud_sync_views::installed();
}

} // namespace qvl
