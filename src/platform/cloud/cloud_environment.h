#pragma once

#include <QString>

namespace qvl {

// The cloud container environment this build syncs with: "Production", or
// "Development" for builds that talk to the development container. Read from
// the setting "cloudSync.environment"; "Production" when it is not set.
// Sync state is kept apart per environment, so the two never mix.
QString cloudKitEnvironment();

} // namespace qvl
