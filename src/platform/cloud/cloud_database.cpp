#include "platform/cloud/cloud_database.h"

#include "platform/user_defaults.h"

namespace qvl {

QString cloudKitEnvironment()
{
    return cloudKitEnvironment(UserDefaults::standard());
}

QString cloudKitEnvironment(const UserDefaults& defaults)
{
    const QVariant value = defaults.value(QStringLiteral("cloudSync.environment"));
    if (value.typeId() == QMetaType::QString && value.toString() == QLatin1String("Development"))
        return QStringLiteral("Development");
    return QStringLiteral("Production");
}

} // namespace qvl
