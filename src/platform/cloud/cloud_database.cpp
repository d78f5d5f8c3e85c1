#include "platform/cloud/cloud_database.h"

#include "platform/user_defaults.h"

namespace qvl {

QString cloudKitEnvironment()
{
    const QVariant value = UserDefaults::standard().value(QStringLiteral("cloudSync.environment"));
    if (value.typeId() == QMetaType::QString && value.toString() == QLatin1String("Development"))
        return QStringLiteral("Development");
    return QStringLiteral("Production");
}

} // namespace qvl
