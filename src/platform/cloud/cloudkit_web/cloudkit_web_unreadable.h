#pragma once

#include "platform/cloud/cloud_error.h"

#include <QString>

namespace qvl::cloudkit_web_database {

// An answer of the service that cannot be used as it stands.
[[noreturn]] inline void unreadable(const QString& reason)
{
    throw CloudError(CloudErrorCode::internalError, QStringLiteral("The iCloud service sent an unreadable answer: ") + reason);
}

} // namespace qvl::cloudkit_web_database
