/*
 * Reads the setting again at each call and keeps no copy of it here.
 */
#include "platform/cloud/cloud_environment.h"

#include "platform/user_defaults.h"

namespace qvl {

QString cloudKitEnvironment()
{
    return UserDefaults::standard().stringValue(QStringLiteral("cloudSync.environment"), QStringLiteral("Production"));
}

} // namespace qvl
