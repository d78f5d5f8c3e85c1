/*
 * Builds the iCloud database in two steps: stored defaults become a settings value, and that value
 * alone decides the keyring key and the asset folder. The overload taking defaults just chains
 * both steps, so either entry point gives the same result.
 */
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"

#include "platform/cloud/cloudkit_web/cloudkit_sign_in.h"
#include "platform/user_defaults.h"

#include <QDir>
#include <QStandardPaths>

namespace qvl {

CloudKitWebSettings cloudKitWebSettings(const UserDefaults& defaults, const QString& containerIdentifier)
{
    CloudKitWebSettings settings;
    settings.containerIdentifier = containerIdentifier;
    settings.environment = cloudKitEnvironment(defaults);
    // A value of nothing but spaces becomes empty, which the client's hasApiToken counts as no
    // token.
    settings.apiToken = defaults.stringValue(QStringLiteral("cloudSync.apiToken")).trimmed();
    const qint64 port =
        defaults.integerValue(QStringLiteral("cloudSync.signInPort"), CloudKitSignInListener::defaultPort);
    // Checked while still 64 bits wide: 70000 cast straight to quint16 would wrap to 4464 and look
    // valid.
    settings.signInPort = port >= 1024 && port <= 65535 ? quint16(port) : CloudKitSignInListener::defaultPort;
    return settings;
}

std::unique_ptr<CloudKitWebDatabase> makeCloudKitWebDatabase(const UserDefaults& defaults,
                                                             const QString& containerIdentifier, QObject* parent)
{
    return makeCloudKitWebDatabase(cloudKitWebSettings(defaults, containerIdentifier), parent);
}

std::unique_ptr<CloudKitWebDatabase> makeCloudKitWebDatabase(const CloudKitWebSettings& settings, QObject* parent)
{
    // Changing this format would leave sign-ins already stored under the old key unfound.
    const QString key = QStringLiteral("iCloud web sign-in/") + settings.containerIdentifier + QLatin1Char('/')
                        + settings.environment;
    const QString cache = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                              .filePath(QStringLiteral("CloudKitAssets/") + settings.environment);
    return std::make_unique<CloudKitWebDatabase>(settings, std::make_unique<KeychainTokenStore>(key), cache, parent);
}

} // namespace qvl
