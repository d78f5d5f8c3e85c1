#pragma once

// The settings the cloud backend is made from, and the factory that makes
// one from them.

#include "platform/cloud/cloud_database.h"

#include <QString>

#include <functional>
#include <memory>

namespace qvl {

struct CloudBackendSettings {
    QString backend;             // "cloudSync.backend": "folder" (the default)
    QString folderPath;          // "cloudSync.folderPath"
    QString containerIdentifier; // "cloudSync.containerIdentifier"
    // The iCloud backend's: a change makes a new backend, so it takes effect
    // without a restart.
    QString environment = QStringLiteral("Production"); // "cloudSync.environment": or "Development"
    QString apiToken;                                   // "cloudSync.apiToken"
    int signInPort = 53123;                             // "cloudSync.signInPort"
    bool operator==(const CloudBackendSettings&) const = default;
};

// Makes the cloud backend from the settings; none when the settings name no
// backend this build has.
using CloudBackendFactory = std::function<std::unique_ptr<CloudDatabase>(const CloudBackendSettings&)>;

} // namespace qvl
