/*
 * Keeps one viewer in a function static, empty until one is set, and passes guide paths to it.
 */
#include "ui/user_guide_viewer.h"

#include <utility>

namespace qvl {

namespace user_guide_viewer {
namespace {

UserGuideViewer& currentViewer()
{
    static UserGuideViewer viewer;
    return viewer;
}

} // namespace
} // namespace user_guide_viewer

UserGuideViewer setUserGuideViewer(UserGuideViewer viewer)
{
    return std::exchange(user_guide_viewer::currentViewer(), std::move(viewer));
}

bool showInUserGuideViewer(const QString& guidePath)
{
    const UserGuideViewer& viewer = user_guide_viewer::currentViewer();
    // Tested first because calling an empty std::function throws.
    return viewer && viewer(guidePath);
}

} // namespace qvl
