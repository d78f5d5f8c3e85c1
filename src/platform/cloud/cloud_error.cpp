#include "platform/cloud/cloud_error.h"

#include <cmath>

namespace qvl {

CloudError::CloudError(CloudErrorCode code, QString description)
    : Error(QStringLiteral("Cloud sync failed"), std::move(description)), m_code(code)
{
}

void CloudError::setRetryAfter(std::optional<double> seconds)
{
    // A wait from outside is finite and not negative, or absent.
    if (seconds && (!std::isfinite(*seconds) || *seconds < 0))
        seconds.reset();
    m_retryAfter = seconds;
}

} // namespace qvl
