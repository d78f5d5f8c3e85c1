#pragma once

#include <QString>

#include <optional>

namespace qvl {

// This copy cannot use the cloud service as set up, with the cloud error
// number when there is one. `containerIdentifier` empty: the container is
// named as the one the phone app uses.
QString notSignedForICloudText(std::optional<int> errorCode, const QString& containerIdentifier);

} // namespace qvl
