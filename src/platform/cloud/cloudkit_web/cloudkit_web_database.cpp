/*
 * Handles the sign-in, account state and zones of a CloudKit Web backend, and the lifetime of its
 * download folder. The token moves from the store into the client, which sends the requests;
 * m_tokenLoaded, m_signInExpired and m_signInAddress record what is known about it. Both
 * accountStatus and call load the token before they send, and both mark a refused sign-in as
 * expired rather than dropping the token. Other calls can run at each co_await, so the sign-in
 * methods set the shared state before they suspend.
 */
#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include "platform/async/background.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/cloud_setup_text.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_unreadable.h"
#include "platform/memory/freed_memory.h"
#include "platform/serial_queue.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace qvl {

// m_client is built from m_settings, not from the moved-from parameter, so m_settings must stay
// declared before m_client in the class. A null token store is replaced by one in memory, so
// m_tokens is never null afterwards.
CloudKitWebDatabase::CloudKitWebDatabase(CloudKitWebSettings settings, std::unique_ptr<CloudTokenStore> tokens,
                                         QString cacheFolder, QObject* parent)
    : CloudDatabase(parent), m_settings(std::move(settings)),
      m_client(m_settings.containerIdentifier, m_settings.environment, m_settings.apiToken),
      m_tokens(tokens ? std::move(tokens) : std::make_unique<MemoryTokenStore>())
{
    // Answers of up to 16 MB are read and decoded on the pool's threads.
    returnFreedMemoryPromptly();
    // Downloaded files are needed only until the records they came with are
    // applied, in this run: each backend keeps its own folder and removes it
    // when it goes. Folders left by a run that ended without cleaning up are
    // removed a day later.
    const QDir base(cacheFolder);
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    // Only real folders are listed: the waiting-….json lists that lie beside them in the base
    // folder survive the sweep, and symbolic links are not followed.
    for (const QFileInfo& old : base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (old.lastModified().toUTC() < dayAgo)
            QDir(old.absoluteFilePath()).removeRecursively();
    }
    // Only the name is chosen here; withAssets makes the folder at the first record that has
    // assets.
    m_cacheFolder = base.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_fileRetryTimer.setSingleShot(true);
    connect(&m_fileRetryTimer, &QTimer::timeout, this, &CloudDatabase::changesAvailable);
    // Must follow the choice of m_cacheFolder, because the list's path is derived from its parent
    // folder. Loaded entries have a due time of zero, so they are asked for at the next fetch of
    // their zone.
    loadFileWaits();
}

CloudKitWebDatabase::~CloudKitWebDatabase()
{
    // File work still queued may write into or delete from the folder, so it has to finish before
    // the folder is removed. The list of waiting records lies outside the folder and stays for the
    // next run.
    m_client.fileQueue().waitUntilIdle();
    QDir(m_cacheFolder).removeRecursively();
}

Task<void> CloudKitWebDatabase::loadToken()
{
    if (m_tokenLoaded)
        co_return;
    const std::optional<QString> token = co_await m_tokens->readToken();
    // Checked again because a sign-in or sign-out may have finished its part while the store was
    // being read; the token read before it must not replace the newer state.
    if (!m_tokenLoaded) {
        m_tokenLoaded = true;
        m_client.setWebAuthToken(token && !token->isEmpty() ? token : std::nullopt);
    }
}

Task<void> CloudKitWebDatabase::acceptWebAuthToken(QString token)
{
    if (token.isEmpty())
        co_return;
    // Set before the store is written, so that a loadToken still waiting for its read discards
    // what it gets.
    m_tokenLoaded = true;
    m_client.setWebAuthToken(token);
    m_signInAddress.reset();
    m_signInExpired = false;
    co_await m_tokens->writeToken(token);
    Q_EMIT accountChanged();
}

Task<void> CloudKitWebDatabase::signOut()
{
    m_tokenLoaded = true;
    // Read before the token is cleared: a sign-out without a token in the client announces no
    // account change.
    const bool had = m_client.webAuthToken().has_value();
    m_client.setWebAuthToken(std::nullopt);
    m_signInExpired = false;
    co_await m_tokens->removeToken();
    if (had)
        Q_EMIT accountChanged();
}

CloudKitWebDatabase::SignInState CloudKitWebDatabase::signInState() const
{
    if (!m_client.webAuthToken())
        return SignInState::notSignedIn;
    // Expiry is tested before the kind of store, so a refused token reads as expired even when the
    // store keeps it across launches.
    if (m_signInExpired)
        return SignInState::expired;
    return m_tokens->keepsTokensAcrossLaunches() ? SignInState::signedIn : SignInState::signedInUntilQuit;
}

QString CloudKitWebDatabase::signInStateText(SignInState state)
{
    switch (state) {
    case SignInState::signedIn:
        return QStringLiteral("Signed in");
    case SignInState::signedInUntilQuit:
        return QStringLiteral("Signed in until Quorvel quits: this computer has no keyring.");
    case SignInState::expired:
        return QStringLiteral("The sign-in has expired: sign in again to resume sync.");
    case SignInState::notSignedIn:
        // Shares the final return, which also answers a value outside the enumeration.
        break;
    }
    return QStringLiteral("Not signed in");
}

Task<std::optional<QString>> CloudKitWebDatabase::configurationProblem()
{
    const QString& container = m_settings.containerIdentifier;
    // The container is named in the text only if it has the iCloud. prefix: "iCloud.example" with
    // an empty API token is passed on, while "example" becomes an empty string.
    if (container.isEmpty() || !container.startsWith(QLatin1String("iCloud.")) || m_settings.apiToken.isEmpty())
        co_return notSignedForICloudText(std::nullopt, container.startsWith(QLatin1String("iCloud.")) ? container : QString());
    co_return std::nullopt;
}

Task<CloudAccount> CloudKitWebDatabase::accountStatus()
{
    co_await loadToken();
    const QByteArray method = QByteArrayLiteral("GET");
    const QString path = QStringLiteral("public/users/caller");
    // Noted before the requests, since the client's token may change while they are under way; the
    // choice between no account and an expired sign-in rests on what was there at the start.
    const bool withToken = m_client.webAuthToken().has_value();
    CloudKitWebAnswer answer = co_await m_client.send(method, path, {});
    // One 421 to a signed-in request is asked again before it counts.
    if (answer.status == 421 && withToken)
        answer = co_await m_client.send(method, path, {});
    if (answer.status == 200) {
        const QJsonObject json = readCloudKitAnswer(answer.body);
        const QJsonValue name = json.value(QStringLiteral("userRecordName"));
        if (!name.isString() || name.toString().isEmpty() || name.toString().size() > 255)
            cloudkit_web_database::unreadable(QStringLiteral("it names no user"));
        m_signInExpired = false;
        co_return CloudAccount{CloudAccountStatus::available, name.toString()};
    }
    const CloudError error = cloudKitRequestError(answer.status, answer.body, answer.retryAfter);
    if (answer.status == 421 || answer.status == 401 || error.code() == CloudErrorCode::notAuthenticated) {
        // Someone must sign in (again); the sign-in address is kept for
        // "Sign In…".
        m_signInAddress = cloudKitRedirectAddress(answer.body);
        if (!withToken)
            co_return CloudAccount{CloudAccountStatus::noAccount, {}};
        // A sign-in the service no longer takes has expired; it is not a
        // sign-out. The token stays (also in the keyring), so that sync waits
        // for a new sign-in, even after a restart, rather than taking this
        // for "no account" and letting go of what it synced.
        m_signInExpired = true;
        // The refusal may carry no sign-in address. The same path is then asked once more with the
        // flag false, and only the address is taken from that answer, whatever its status.
        if (!m_signInAddress) {
            const CloudKitWebAnswer anonymous = co_await m_client.send(method, path, {}, false);
            m_signInAddress = cloudKitRedirectAddress(anonymous.body);
        }
        co_return CloudAccount{CloudAccountStatus::temporarilyUnavailable, {}};
    }
    throw CloudError(error.code(), m_client.withoutTokens(error.description()));
}

Task<QJsonObject> CloudKitWebDatabase::call(QString operation, QJsonObject body)
{
    co_await loadToken();
    const QByteArray method = QByteArrayLiteral("POST");
    const QString path = QStringLiteral("private/") + operation;
    const bool withToken = m_client.webAuthToken().has_value();
    try {
        co_return co_await m_client.call(method, path, body);
    } catch (const CloudError& e) {
        // Without a token a refusal is passed on unchanged; only a refused token counts as an
        // expired sign-in.
        if (e.code() != CloudErrorCode::notAuthenticated || !withToken)
            throw;
    }
    // A later successful call does not clear this mark; a 200 in accountStatus, a new token or a
    // sign-out does.
    m_signInExpired = true;
    throw CloudError(CloudErrorCode::accountTemporarilyUnavailable,
                     QStringLiteral("iCloud no longer takes this computer's sign-in. Sign in again to resume sync; "
                                    "changes made meanwhile are kept."));
}

Task<void> CloudKitWebDatabase::modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes)
{
    QJsonArray operations;
    for (const CloudZoneID& zone : saves)
        operations.append(QJsonObject{{QStringLiteral("operationType"), QStringLiteral("create")},
                                      {QStringLiteral("zone"), QJsonObject{{QStringLiteral("zoneID"), encodeCloudKitZoneID(zone)}}}});
    for (const CloudZoneID& zone : deletes)
        operations.append(QJsonObject{{QStringLiteral("operationType"), QStringLiteral("delete")},
                                      {QStringLiteral("zone"), QJsonObject{{QStringLiteral("zoneID"), encodeCloudKitZoneID(zone)}}}});
    // Creations come before deletions in one list that is cut into requests sent one after
    // another. A failure stops the loop, but requests already answered are not undone. With both
    // lists empty nothing is sent.
    for (qsizetype start = 0; start < operations.size(); start += cloudKitOperationsPerRequest) {
        QJsonArray chunk;
        for (qsizetype i = start; i < std::min(operations.size(), start + cloudKitOperationsPerRequest); ++i)
            chunk.append(operations[i]);
        const QJsonObject body{{QStringLiteral("operations"), chunk}};
        const QString operation = QStringLiteral("zones/modify");
        const QJsonObject answer = co_await call(operation, body);
        const QList<QJsonObject> items = cloudKitAnswerItems(answer, QStringLiteral("zones"), chunk.size());
        // The position in the whole list, start + i, tells a deletion from a creation. With 3
        // saves, 2 deletions and, say, 4 operations per request, the second request starts at 4,
        // and its item 0 is a deletion because 4 >= 3.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (auto error = cloudKitItemError(items[i])) {
                // A zone that is already gone is what a deletion wants.
                const bool deletion = start + i >= saves.size();
                if (deletion && error->code() == CloudErrorCode::zoneNotFound)
                    continue;
                throw CloudError(error->code(), m_client.withoutTokens(error->description()));
            }
        }
    }
}

} // namespace qvl
