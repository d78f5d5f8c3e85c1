#pragma once

#include <QString>

#include <functional>

namespace qvl {

// What shows the user guide inside the program: the pages set their own web
// view here at start, and the shell's Help command asks it first. It gets
// the guide's path and says whether it showed it. Setting one returns the
// one it replaces; an empty viewer shows nothing. Main thread.
using UserGuideViewer = std::function<bool(const QString& guidePath)>;
UserGuideViewer setUserGuideViewer(UserGuideViewer viewer);

// Shows the guide at `guidePath` in the viewer set; false when none is set
// or it could not show it (the caller then hands the file to the desktop).
bool showInUserGuideViewer(const QString& guidePath);

} // namespace qvl
