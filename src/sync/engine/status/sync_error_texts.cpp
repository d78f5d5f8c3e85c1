#include "sync/engine/status/sync_error_texts.h"

#include "model/localization.h"
#include "platform/cloud/cloud_error.h"
#include "platform/error.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/engine/status/sync_service_words.h"

#include <algorithm>

#include <variant>

namespace qvl {

// The safety backup could not be written: worded here with the other
// failures.
SafetyBackupError::SafetyBackupError() : Error(QStringLiteral("Safety backup failed"), descriptionText()) {}

QString SafetyBackupError::descriptionText()
{
    return QStringLiteral("The backup file couldn't be written to the backups folder (see Database \u25b8 Backups).");
}

namespace sync_error_texts {
namespace {

const CloudError* cloudError(const std::exception& error)
{
    return dynamic_cast<const CloudError*>(&error);
}

} // namespace
} // namespace sync_error_texts

QString errorDescription(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return e->detail();
    return QString::fromUtf8(error.what());
}

QString heldBackChangeText(const std::optional<QString>& title, double retrySeconds, bool throughFolder)
{
    // A title is the coach's or a peer's: a long one is cut so the line stays a line.
    constexpr qsizetype longestTitle = 80;
    QString name = title ? title->simplified() : QString();
    if (name.size() > longestTitle)
        name = name.left(longestTitle - 1) + QStringLiteral("\u2026");
    const QString what = name.isEmpty() ? QStringLiteral("A change")
                                        : QStringLiteral("\u201c") + name + QStringLiteral("\u201d");
    const qint64 minutes = std::max<qint64>(1, qRound64(retrySeconds / 60.0));
    const QString every =
        minutes == 1 ? QStringLiteral("every minute") : QStringLiteral("every %1 minutes").arg(minutes);
    const QString why = throughFolder
        ? QStringLiteral("another computer numbered it as far as the sync folder's counters go")
        : QStringLiteral("iCloud asked for it to wait");
    return what + QStringLiteral(" waits to sync: ") + why + QStringLiteral("; it is tried again ") + every
        + QLatin1Char('.');
}

bool isProductionSchemaError(const std::exception& error)
{
    const CloudError* cloud = sync_error_texts::cloudError(error);
    if (!cloud)
        return false;
    const int code = cloud->codeNumber();
    if (code != 12 && code != 15 && code != 19)
        return false;
    const QString text = cloud->description() + QLatin1Char(' ') + QString::fromUtf8(cloud->what());
    return text.toLower().contains(QStringLiteral("production schema"));
}

QString serverSetupText()
{
    return localized(QStringLiteral(
        "iCloud isn't set up for Quorvel on Apple's servers yet, so changes can't upload. That's a setup step on our "
        "side, not anything on this computer. Nothing is lost: your changes wait here. Once it's fixed, click Sync "
        "Now (or relaunch the app) and they go up."));
}

std::optional<QString> syncErrorText(const std::exception& error, const QString& operation,
                                     const QString& containerIdentifier, bool throughFolder)
{
    if (isProductionSchemaError(error))
        return serverSetupText();
    if (const CloudError* cloud = sync_error_texts::cloudError(error)) {
        const int code = cloud->codeNumber();
        switch (code) {
        case 3: case 4: case 6: case 7: case 9: case 20: case 23: case 34:
            return std::nullopt;
        case 5: case 8: case 24:
            return notSignedForICloudText(code, containerIdentifier);
        case 10: case 32:
            return QStringLiteral("iCloud sync isn't allowed for this app with this account.");
        case 18:
            return QStringLiteral("Update Quorvel to keep syncing.");
        case 25:
            return QStringLiteral(
                "Your iCloud storage is full, so changes can't upload. Free up space in your iCloud storage (on your "
                "iPhone: Settings \u203a [your name] \u203a iCloud), or buy more storage; syncing picks up where it left "
                "off, and nothing on this computer is lost meanwhile.");
        case 27:
            return (throughFolder ? folderServiceWords() : iCloudServiceWords()).placeAtStart
                + QStringLiteral(" refused an item that is too large while ") + operation + QLatin1Char('.');
        case 36:
            return QStringLiteral(
                "iCloud needs you to sign in again. Choose Sign In\u2026 under Cloud Service in iCloud Sync; syncing "
                "resumes by itself.");
        default:
            break;
        }
    }
    return QStringLiteral("Something went wrong ") + operation + QStringLiteral(": ") + errorDescription(error);
}

QString accountErrorText(const std::exception& error, const QString& containerIdentifier, bool throughFolder)
{
    if (const CloudError* cloud = sync_error_texts::cloudError(error)) {
        const int code = cloud->codeNumber();
        switch (code) {
        case 5: case 8: case 24:
            return notSignedForICloudText(code, containerIdentifier);
        case 3: case 4:
            if (throughFolder)
                return QStringLiteral("This computer can't use the sync folder right now. Check that it's there and "
                                      "can be written, then try again.");
            return QStringLiteral("This computer isn't connected to the internet. Connect, then try again.");
        case 9:
            return QStringLiteral(
                "This computer isn't signed in to iCloud. Choose Sign In\u2026 under Cloud Service in iCloud Sync.");
        default:
            break;
        }
    }
    return errorDescription(error);
}

} // namespace qvl
