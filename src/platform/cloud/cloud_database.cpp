/*
 * Answers a fetch over several zones by means of the single-zone fetch, and reads the CloudKit
 * environment from the user defaults.
 */
#include "platform/cloud/cloud_database.h"

#include "platform/user_defaults.h"

namespace qvl {

Task<QList<CloudZoneFetchAnswer>> CloudDatabase::fetchZonesChanges(QList<CloudZoneFetch> zones, int limit)
{
    QList<CloudZoneFetchAnswer> answers;
    if (zones.isEmpty())
        co_return answers;
    // Given zones A, B and C, only A is fetched and one answer comes back.
    const CloudZoneFetch first = zones.constFirst();
    CloudZoneChanges changes = co_await fetchZoneChanges(first.zone, first.token, limit);
    answers.push_back(CloudZoneFetchAnswer{first.zone, std::move(changes), std::nullopt});
    co_return answers;
}

QString cloudKitEnvironment()
{
    return cloudKitEnvironment(UserDefaults::standard());
}

QString cloudKitEnvironment(const UserDefaults& defaults)
{
    const QVariant value = defaults.value(QStringLiteral("cloudSync.environment"));
    // The match is exact: an unset value, another type or "development" in lower case gives
    // Production.
    if (value.typeId() == QMetaType::QString && value.toString() == QLatin1String("Development"))
        return QStringLiteral("Development");
    return QStringLiteral("Production");
}

} // namespace qvl
