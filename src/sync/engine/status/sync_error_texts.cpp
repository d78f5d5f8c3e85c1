/*
 * Turns thrown errors into the sentences shown for sync trouble. The operation text and the
 * account text both look for a CloudError, choose by its code number and fall back to the error's
 * own description when no code matches. Wording that depends on the backend comes from the
 * SyncServiceWords set that throughFolder picks, so the code numbers are sorted here once for both
 * backends. The functions keep nothing between calls.
 */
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

// Called while the Error base is still being built, so it must not read the object's own state.
QString SafetyBackupError::descriptionText()
{
    return QStringLiteral("The backup file couldn't be written to the backups folder (see Database \u25b8 Backups).");
}

namespace sync_error_texts {
namespace {

// The pointer cast gives null for any other error instead of throwing. The result points into the
// caller's exception and lasts no longer than it.
const CloudError* cloudError(const std::exception& error)
{
    return dynamic_cast<const CloudError*>(&error);
}

} // namespace
} // namespace sync_error_texts

QString errorDescription(const std::exception& error)
{
    // A program error's detail comes before what(), which is the fallback for standard exceptions.
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return e->detail();
    return QString::fromUtf8(error.what());
}

QString heldBackChangeText(const std::optional<QString>& title, double retrySeconds, bool throughFolder)
{
    // A title is the coach's or a peer's: a long one is cut so the line stays a line.
    constexpr qsizetype longestTitle = 80;
    // simplified() also folds line breaks into spaces, so a title of blanks alone ends up empty
    // and is told as "A change".
    QString name = title ? title->simplified() : QString();
    // A name of 80 stays whole; one of 81 becomes its first 79 and the ellipsis, 80 again.
    if (name.size() > longestTitle)
        name = name.left(longestTitle - 1) + QStringLiteral("\u2026");
    const QString what = name.isEmpty() ? QStringLiteral("A change")
                                        : QStringLiteral("\u201c") + name + QStringLiteral("\u201d");
    // 90 seconds is 1.5 and rounds to 2 minutes; 20 seconds rounds to 0, which the lower bound
    // lifts to 1 so the line never says "every 0 minutes".
    const qint64 minutes = std::max<qint64>(1, qRound64(retrySeconds / 60.0));
    const QString every =
        minutes == 1 ? QStringLiteral("every minute") : QStringLiteral("every %1 minutes").arg(minutes);
    const QString& why = serviceWordsThroughFolder(throughFolder).heldBackWhy;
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
    // The phrase may stand in either text, so both are searched as one, with a space to keep their
    // words apart.
    const QString text = cloud->description() + QLatin1Char(' ') + QString::fromUtf8(cloud->what());
    return text.toLower().contains(QStringLiteral("production schema"));
}

QString serverSetupText(bool throughFolder)
{
    return localized(serviceWordsThroughFolder(throughFolder).serverNotSetUp);
}

std::optional<QString> syncErrorText(const std::exception& error, const QString& operation,
                                     const QString& containerIdentifier, bool throughFolder)
{
    const SyncServiceWords& words = serviceWordsThroughFolder(throughFolder);
    // Asked before the switch: codes 12, 15 and 19 have no case there and would end in the general
    // sentence.
    if (isProductionSchemaError(error))
        return serverSetupText(throughFolder);
    if (const CloudError* cloud = sync_error_texts::cloudError(error)) {
        const int code = cloud->codeNumber();
        switch (code) {
        case 3: case 4: case 6: case 7: case 9: case 20: case 23: case 34:
            return std::nullopt;
        case 5: case 8: case 24:
            return words.notSetUpText(code, containerIdentifier);
        case 10: case 32:
            return words.notAllowed;
        case 18:
            return QStringLiteral("Update Quorvel to keep syncing.");
        case 25:
            return words.storageFull;
        case 27:
            // With the operation "uploading a change" this reads "The sync folder refused an item
            // that is too large while uploading a change."
            return words.placeAtStart + QStringLiteral(" refused an item that is too large while ") + operation
                + QLatin1Char('.');
        case 36:
            return words.signInAgain;
        default:
            break;
        }
    }
    // Reached by errors that are not cloud errors and by codes without a case above.
    return QStringLiteral("Something went wrong ") + operation + QStringLiteral(": ") + errorDescription(error);
}

// Unlike syncErrorText this always gives a text: codes 3, 4 and 9, silent there, are the answer to
// the account question here.
QString accountErrorText(const std::exception& error, const QString& containerIdentifier, bool throughFolder)
{
    if (const CloudError* cloud = sync_error_texts::cloudError(error)) {
        const SyncServiceWords& words = serviceWordsThroughFolder(throughFolder);
        const int code = cloud->codeNumber();
        switch (code) {
        case 5: case 8: case 24:
            return words.notSetUpText(code, containerIdentifier);
        case 3: case 4:
            // Through a shared folder a network failure is the folder not
            // being reachable, not the internet.
            return words.accountUnreachable;
        case 9:
            return words.notSignedIn;
        default:
            break;
        }
    }
    return errorDescription(error);
}

} // namespace qvl
