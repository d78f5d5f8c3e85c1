/*
 * Joins fixed sentences around two variable parts, the error number and the container name.
 */
#include "platform/cloud/cloud_setup_text.h"

namespace qvl {

QString notSignedForICloudText(std::optional<int> errorCode, const QString& containerIdentifier)
{
    QString text = QStringLiteral("This copy of Quorvel isn't set up for iCloud");
    if (errorCode)
        text += QStringLiteral(" (CloudKit error ") + QString::number(*errorCode) + QLatin1Char(')');
    // The full stop opens this piece because the sentence before it may end with or without the
    // bracket.
    text += QStringLiteral(". Under Cloud Service in iCloud Sync, choose a sync folder, or enter the CloudKit container ");
    text += containerIdentifier.isEmpty() ? QStringLiteral("that Harnel uses") : containerIdentifier;
    text += QStringLiteral(" and its API token. Your data on this computer is unaffected.");
    return text;
}

} // namespace qvl
