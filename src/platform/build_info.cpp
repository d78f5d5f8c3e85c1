/*
 * Reports the build number compiled into the program, or none when its text is empty.
 */
#include "platform/build_info.h"

#ifndef QVL_BUILD_NUMBER
#define QVL_BUILD_NUMBER ""
#endif

namespace qvl {

std::optional<QString> applicationBuildNumber()
{
    const QString build = QStringLiteral(QVL_BUILD_NUMBER);
    if (build.isEmpty())
        return std::nullopt;
    return build;
}

} // namespace qvl
