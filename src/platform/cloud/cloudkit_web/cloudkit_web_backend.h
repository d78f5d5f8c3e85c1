#pragma once

#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include <memory>

namespace qvl {

class UserDefaults;

// The value of "cloudSync.backend" that chooses iCloud through CloudKit Web
// Services.
inline constexpr char cloudKitWebBackendName[] = "cloudkit";

// The settings of the iCloud backend: the container the engine names,
// "cloudSync.environment", "cloudSync.apiToken" and "cloudSync.signInPort"
// (53123 when missing or out of range).
CloudKitWebSettings cloudKitWebSettings(const UserDefaults& defaults, const QString& containerIdentifier);

// The iCloud backend for those settings: the web sign-in token in the
// desktop keyring (in memory when there is none), downloaded files in the
// cache folder. The service address is always Apple's.
std::unique_ptr<CloudKitWebDatabase> makeCloudKitWebDatabase(const UserDefaults& defaults,
                                                             const QString& containerIdentifier,
                                                             QObject* parent = nullptr);
// The same for settings already read.
std::unique_ptr<CloudKitWebDatabase> makeCloudKitWebDatabase(const CloudKitWebSettings& settings,
                                                             QObject* parent = nullptr);

} // namespace qvl
