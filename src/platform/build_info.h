#pragma once

#include <QString>

#include <optional>

namespace qvl {

// The build number this program was built with (the CMake setting
// QVL_BUILD_NUMBER), none when it was built without one. The About page shows
// it and sync writes it into every record it sends.
std::optional<QString> applicationBuildNumber();

} // namespace qvl
