#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include "platform/async/background.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/cloud_setup_text.h"
#include "platform/serial_queue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

namespace cloudkit_web_database {
namespace {

[[noreturn]] void unreadable(const QString& reason)
{
    throw CloudError(CloudErrorCode::internalError, QStringLiteral("The iCloud service sent an unreadable answer: ") + reason);
}

// What a send that failed as a whole tells the engine. A failure of the
// server's own making (its error, a body empty, unreadable or past its
// bound, an address or receipt it got wrong) says nothing about the
// records sent: it is the service being unavailable, so that they wait and
// go again by themselves. What the server refused for a reason it names
// (a bad request, the sign-in, the quota) stays as it is.
CloudError asSendFailure(const CloudError& error)
{
    if (error.code() != CloudErrorCode::internalError && error.code() != CloudErrorCode::serverRejectedRequest)
        return error;
    CloudError unavailable(CloudErrorCode::serviceUnavailable, error.description());
    unavailable.setRetryAfter(error.retryAfter());
    return unavailable;
}

CloudError refusedFiles(qint64 bytes)
{
    return CloudError(CloudErrorCode::limitExceeded,
                      QStringLiteral("The iCloud service sent %1 MB of files with one page of changes that could not "
                                     "be used, so getting changes stopped. Try again later.")
                          .arg(bytes / (1024 * 1024)));
}

// The most an asset of an answer may cost to download: its declared size,
// at most an asset's limit; none for one that is not downloaded at all.
qint64 assetCost(const CloudKitAssetField& asset, const CloudKitWebClient& client)
{
    if (asset.size > cloudKitAssetMaxBytes || !client.isAllowedServiceAddress(asset.downloadURL))
        return 0;
    return std::min(asset.size >= 0 ? asset.size : cloudKitAssetMaxBytes, cloudKitAssetMaxBytes);
}

// How many of a page's records, from the first, have assets that fit in
// `budget` together, and what they take.
std::pair<qsizetype, qint64> recordsWithinBudget(const QList<CloudKitAnswerRecord>& records, qint64 budget,
                                                 const CloudKitWebClient& client)
{
    qint64 spent = 0;
    qsizetype count = 0;
    for (const CloudKitAnswerRecord& record : records) {
        qint64 cost = 0;
        if (!record.deleted) {
            for (const CloudKitAssetField& asset : record.assets)
                cost += assetCost(asset, client);
        }
        if (cost > budget - spent)
            break;
        spent += cost;
        ++count;
    }
    return {count, spent};
}

} // namespace

// Types kept in coroutine frames have names outside an anonymous namespace.

struct PendingAsset {
    qsizetype saveIndex = 0;
    QString fieldName;
    QString filePath;
};

// One operation of "records/modify": a save (by its index among the saves)
// or a deletion (by its index among the deletions).
struct Operation {
    bool isSave = true;
    qsizetype index = 0;
};

} // namespace cloudkit_web_database

CloudKitWebDatabase::CloudKitWebDatabase(CloudKitWebSettings settings, std::unique_ptr<CloudTokenStore> tokens,
                                         QString cacheFolder, QObject* parent)
    : CloudDatabase(parent), m_settings(std::move(settings)),
      m_client(m_settings.containerIdentifier, m_settings.environment, m_settings.apiToken),
      m_tokens(tokens ? std::move(tokens) : std::make_unique<MemoryTokenStore>())
{
    // Downloaded files are needed only until the records they came with are
    // applied, in this run: each backend keeps its own folder and removes it
    // when it goes. Folders left by a run that ended without cleaning up are
    // removed a day later.
    const QDir base(cacheFolder);
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QFileInfo& old : base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (old.lastModified().toUTC() < dayAgo)
            QDir(old.absoluteFilePath()).removeRecursively();
    }
    m_cacheFolder = base.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_fileRetryTimer.setSingleShot(true);
    connect(&m_fileRetryTimer, &QTimer::timeout, this, &CloudDatabase::changesAvailable);
    loadFileWaits();
}

CloudKitWebDatabase::~CloudKitWebDatabase()
{
    m_client.fileQueue().waitUntilIdle();
    QDir(m_cacheFolder).removeRecursively();
}

Task<void> CloudKitWebDatabase::loadToken()
{
    if (m_tokenLoaded)
        co_return;
    const std::optional<QString> token = co_await m_tokens->readToken();
    if (!m_tokenLoaded) {
        m_tokenLoaded = true;
        m_client.setWebAuthToken(token && !token->isEmpty() ? token : std::nullopt);
    }
}

Task<void> CloudKitWebDatabase::acceptWebAuthToken(QString token)
{
    if (token.isEmpty())
        co_return;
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
        break;
    }
    return QStringLiteral("Not signed in");
}

Task<std::optional<QString>> CloudKitWebDatabase::configurationProblem()
{
    const QString& container = m_settings.containerIdentifier;
    if (container.isEmpty() || !container.startsWith(QLatin1String("iCloud.")) || m_settings.apiToken.isEmpty())
        co_return notSignedForICloudText(std::nullopt, container.startsWith(QLatin1String("iCloud.")) ? container : QString());
    co_return std::nullopt;
}

Task<CloudAccount> CloudKitWebDatabase::accountStatus()
{
    co_await loadToken();
    const QByteArray method = QByteArrayLiteral("GET");
    const QString path = QStringLiteral("public/users/caller");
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
        if (e.code() != CloudErrorCode::notAuthenticated || !withToken)
            throw;
    }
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
    for (qsizetype start = 0; start < operations.size(); start += cloudKitOperationsPerRequest) {
        QJsonArray chunk;
        for (qsizetype i = start; i < std::min(operations.size(), start + cloudKitOperationsPerRequest); ++i)
            chunk.append(operations[i]);
        const QJsonObject body{{QStringLiteral("operations"), chunk}};
        const QString operation = QStringLiteral("zones/modify");
        const QJsonObject answer = co_await call(operation, body);
        const QList<QJsonObject> items = cloudKitAnswerItems(answer, QStringLiteral("zones"), chunk.size());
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

Task<CloudDatabaseChanges> CloudKitWebDatabase::fetchDatabaseChanges(QByteArray token)
{
    QJsonObject body{{QStringLiteral("resultsLimit"), cloudKitResultsLimit}};
    if (!token.isEmpty())
        body.insert(QStringLiteral("syncToken"), QString::fromUtf8(token));
    const QString operation = QStringLiteral("changes/database");
    const QJsonObject answer = co_await call(operation, body);
    CloudDatabaseChanges changes = decodeCloudKitDatabaseChanges(answer);
    bool dropped = false;
    for (const CloudZoneDeletion& deletion : changes.deletions) {
        dropped |= std::erase_if(m_fileWaits, [&deletion](const auto& wait) {
            return wait.second.zone.zoneName == deletion.zone.zoneName;
        }) > 0;
    }
    if (dropped)
        fileWaitsChanged();
    // A zone with records whose files are due to be asked for again is
    // fetched though nothing in it changed.
    const std::chrono::milliseconds at = now();
    for (const auto& [key, wait] : m_fileWaits) {
        if (wait.dueAt <= at && !changes.changedZones.contains(wait.zone))
            changes.changedZones << wait.zone;
    }
    co_return changes;
}

Task<CloudKitWebDatabase::WithFiles> CloudKitWebDatabase::withAssets(CloudKitAnswerRecord answer,
                                                                     std::shared_ptr<DownloadBudget> budget)
{
    CloudRecord record = std::move(answer.record);
    if (answer.assets.isEmpty())
        co_return WithFiles{std::move(record), {}};
    if (!m_cacheFolderMade) {
        // Only the user may read what came down.
        auto making = [folder = m_cacheFolder] {
            return QDir().mkpath(folder)
                && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        };
        if (!co_await runInBackground(std::move(making)))
            throw CloudError(CloudErrorCode::internalError,
                             QStringLiteral("The folder for downloaded iCloud files could not be made."));
        m_cacheFolderMade = true;
    }
    for (const CloudKitAssetField& asset : answer.assets) {
        // An asset is read up to the size its record declares and no
        // further. One that cannot be downloaded as the server names it now
        // (declared too large, or at an address that is not secure) is not
        // fetched, and its record waits like one whose file broke off: the
        // server may name it right when it is asked again.
        const qint64 allowed = std::min(asset.size >= 0 ? asset.size : cloudKitAssetMaxBytes, cloudKitAssetMaxBytes);
        if (asset.size > cloudKitAssetMaxBytes)
            co_return withoutFiles(std::move(record), answer.assets,
                                   QStringLiteral("its file is declared larger than %1 MB")
                                       .arg(cloudKitAssetMaxBytes / (1024 * 1024)));
        if (!m_client.isAllowedServiceAddress(asset.downloadURL))
            co_return withoutFiles(std::move(record), answer.assets,
                                   QStringLiteral("its file's address is not a secure one of the service"));
        if (allowed > budget->left) {
            // What the page brought down and could not use has spent the
            // budget: a server that sends files it then breaks off would
            // otherwise make every page pull its whole budget again.
            if (budget->refused > 0) {
                releaseDownloads({record});
                throw cloudkit_web_database::refusedFiles(budget->refused);
            }
            co_return withoutFiles(std::move(record), answer.assets,
                                   QStringLiteral("its file did not fit in what this page may download"));
        }
        const QString path =
            QDir(m_cacheFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".asset"));
        QString problem;
        const qint64 before = m_client.receivedBytes();
        try {
            const CloudKitDownload got = co_await m_client.download(asset.downloadURL, path, allowed);
            // Kept so that a file refused below is removed with the others.
            record.setField(asset.fieldName, CloudAsset{path});
            if (asset.size >= 0 && got.bytes != asset.size)
                problem = QStringLiteral("its file came with %1 bytes where its record says %2")
                              .arg(got.bytes)
                              .arg(asset.size);
            else if (!asset.sha256.isEmpty() && got.sha256 != asset.sha256)
                problem = QStringLiteral("its file does not match its checksum");
        } catch (const CloudError& e) {
            // No network at all (or a call given up) is the fetch's failure,
            // to be tried again whole. Anything else is about this file
            // alone: its server refused it, its address cannot be reached,
            // it broke off, or it was larger than declared.
            if (e.code() == CloudErrorCode::networkUnavailable || e.code() == CloudErrorCode::operationCancelled) {
                releaseDownloads({record});
                throw;
            }
            problem = e.description().isEmpty() ? QStringLiteral("its file could not be fetched") : e.description();
        }
        const qint64 cost = std::max<qint64>(0, m_client.receivedBytes() - before);
        budget->left -= cost;
        if (problem.isEmpty())
            continue;
        budget->refused += cost;
        // A page is asked for no more files than its budget holds, so the
        // check above seldom comes into play: files that come down and
        // cannot be used past half the budget end the page as well.
        if (budget->refused > m_pageDownloadBudget / 2) {
            releaseDownloads({record});
            throw cloudkit_web_database::refusedFiles(budget->refused);
        }
        co_return withoutFiles(std::move(record), answer.assets, problem);
    }
    co_return WithFiles{std::move(record), {}};
}

CloudKitWebDatabase::WithFiles CloudKitWebDatabase::withoutFiles(CloudRecord record,
                                                                 const QList<CloudKitAssetField>& assets,
                                                                 QString problem)
{
    releaseDownloads({record});
    for (const CloudKitAssetField& asset : assets)
        record.removeField(asset.fieldName);
    return WithFiles{std::move(record), std::move(problem)};
}

std::chrono::milliseconds CloudKitWebDatabase::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void CloudKitWebDatabase::waitForFile(const CloudZoneID& zone, const QString& recordName, const QString& problem)
{
    const auto key = std::make_pair(zone.zoneName, recordName);
    auto it = m_fileWaits.find(key);
    if (it == m_fileWaits.end()) {
        // Past the bound the record goes on without its file, as one whose
        // file may never come.
        if (qsizetype(m_fileWaits.size()) >= maxFileWaits)
            return;
        it = m_fileWaits.emplace(key, FileWait{zone, 0, {}}).first;
    }
    FileWait& wait = it->second;
    ++wait.failures;
    std::chrono::milliseconds pause = firstFileRetry;
    for (int i = 1; i < wait.failures && pause < longestFileRetry; ++i)
        pause *= 2;
    wait.dueAt = now() + std::min(pause, longestFileRetry);
    reportDiagnostic(
        QStringLiteral("An item from iCloud waits for its file (try %1): %2.").arg(wait.failures).arg(problem));
}

void CloudKitWebDatabase::stopWaiting(const CloudZoneID& zone, const QString& recordName)
{
    m_fileWaits.erase(std::make_pair(zone.zoneName, recordName));
}

QString CloudKitWebDatabase::fileWaitsPath() const
{
    // Next to the folders of downloads, one list per container and
    // environment; its name holds no text of the settings.
    const QByteArray of = (m_settings.containerIdentifier + QLatin1Char('/') + m_settings.environment).toUtf8();
    const QString name = QStringLiteral("waiting-")
        + QString::fromLatin1(QCryptographicHash::hash(of, QCryptographicHash::Sha256).toHex().left(16))
        + QStringLiteral(".json");
    return QFileInfo(m_cacheFolder).dir().filePath(name);
}

void CloudKitWebDatabase::loadFileWaits()
{
    // A list this program wrote, read within a bound: a damaged or foreign
    // one is ignored, and what it names is asked for at the first fetch.
    QFile file(fileWaitsPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(4 * 1024 * 1024 + 1);
    if (bytes.size() > 4 * 1024 * 1024)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    for (const QJsonValue& item : document.array()) {
        const QJsonArray pair = item.toArray();
        const QString zoneName = pair.at(0).toString();
        const QString recordName = pair.at(1).toString();
        if (!isValidCloudRecordName(zoneName) || !isValidCloudRecordName(recordName))
            continue;
        if (qsizetype(m_fileWaits.size()) >= maxFileWaits)
            break;
        m_fileWaits.emplace(std::make_pair(zoneName, recordName), FileWait{CloudZoneID{zoneName}, 0, {}});
    }
}

void CloudKitWebDatabase::fileWaitsChanged()
{
    std::optional<std::chrono::milliseconds> earliest;
    QJsonArray list;
    for (const auto& [key, wait] : m_fileWaits) {
        list.append(QJsonArray{key.first, key.second});
        if (!earliest || wait.dueAt < *earliest)
            earliest = wait.dueAt;
    }
    if (earliest)
        m_fileRetryTimer.start(int(std::clamp<qint64>((*earliest - now()).count(), 0, longestFileRetry.count())));
    else
        m_fileRetryTimer.stop();
    // On the file queue, like every file of this backend's.
    m_client.fileQueue().async([path = fileWaitsPath(), bytes = QJsonDocument(list).toJson(QJsonDocument::Compact),
                                empty = list.isEmpty()] {
        if (empty) {
            QFile::remove(path);
            return;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
            out.commit();
    });
    Q_EMIT waitingChanged();
}

Task<QList<CloudRecord>> CloudKitWebDatabase::retryFileWaits(CloudZoneID zone, std::set<QString> skip,
                                                             std::shared_ptr<DownloadBudget> budget)
{
    QList<QString> due;
    const std::chrono::milliseconds at = now();
    for (const auto& [key, wait] : m_fileWaits) {
        if (key.first == zone.zoneName && wait.dueAt <= at && !skip.contains(key.second))
            due << key.second;
        if (due.size() >= cloudKitOperationsPerRequest)
            break;
    }
    QList<CloudRecord> arrived;
    if (due.isEmpty())
        co_return arrived;
    bool changed = false;
    try {
        QJsonArray names;
        for (const QString& name : due)
            names.append(QJsonObject{{QStringLiteral("recordName"), name}});
        const QJsonObject body{{QStringLiteral("records"), names}, {QStringLiteral("zoneID"), encodeCloudKitZoneID(zone)}};
        const QJsonObject answer = co_await call(QStringLiteral("records/lookup"), body);
        const QList<QJsonObject> items = cloudKitAnswerItems(answer, QStringLiteral("records"), names.size());
        std::set<QString> answered;
        for (const QJsonObject& item : items) {
            const QString name = item.value(QStringLiteral("recordName")).toString();
            if (!due.contains(name) || !answered.insert(name).second)
                continue;
            if (auto error = cloudKitItemError(item)) {
                // Gone from the server: its deletion comes with the changes.
                if (error->code() == CloudErrorCode::unknownItem) {
                    stopWaiting(zone, name);
                    changed = true;
                } else {
                    waitForFile(zone, name, error->description());
                    changed = true;
                }
                continue;
            }
            CloudKitAnswerRecord read = decodeCloudKitRecord(item, zone);
            if (read.deleted) {
                stopWaiting(zone, name);
                changed = true;
                continue;
            }
            WithFiles got = co_await withAssets(std::move(read), budget);
            changed = true;
            if (got.problem.isEmpty()) {
                stopWaiting(zone, name);
                arrived << std::move(*got.record);
            } else {
                waitForFile(zone, name, got.problem);
            }
        }
        // Names the answer left out are asked for again later.
        for (const QString& name : due) {
            if (!answered.contains(name)) {
                waitForFile(zone, name, QStringLiteral("the service did not answer for it"));
                changed = true;
            }
        }
    } catch (const CloudError& e) {
        // The page itself came: this try only failed, and counts as one.
        for (const QString& name : due)
            waitForFile(zone, name, e.description());
        changed = true;
    }
    if (changed)
        fileWaitsChanged();
    co_return arrived;
}

std::optional<QString> CloudKitWebDatabase::waitingText() const
{
    const qsizetype files = qsizetype(m_fileWaits.size());
    if (m_waitingForFiles > 0) {
        const qsizetype all = m_waitingForFiles + files;
        if (all == 1)
            return QStringLiteral("Receiving\u2026 1 item waits for its files.");
        return QStringLiteral("Receiving\u2026 %1 items wait for their files.").arg(all);
    }
    if (files == 1)
        return QStringLiteral("1 item waits for its file from iCloud; it is asked for again until it comes.");
    if (files > 1)
        return QStringLiteral("%1 items wait for their files from iCloud; they are asked for again until they come.")
            .arg(files);
    return std::nullopt;
}

void CloudKitWebDatabase::releaseDownloads(const QList<CloudRecord>& records)
{
    const QString folder = QDir(m_cacheFolder).absolutePath();
    QStringList paths;
    for (const CloudRecord& record : records) {
        for (const CloudField& field : record.fields()) {
            const auto* asset = std::get_if<CloudAsset>(&field.value);
            if (!asset)
                continue;
            // Only what this backend downloaded, never a file of the user's.
            const QFileInfo file(asset->filePath);
            if (file.absolutePath() == folder && file.fileName().endsWith(QLatin1String(".asset")))
                paths << file.absoluteFilePath();
        }
    }
    if (paths.isEmpty())
        return;
    // Removing a large file takes the file system a while: on the file
    // queue, after the writes of every download.
    m_client.fileQueue().async([paths = std::move(paths)] {
        for (const QString& path : paths)
            QFile::remove(path);
    });
}

void CloudKitWebDatabase::waitForFileWork()
{
    m_client.fileQueue().waitUntilIdle();
}

Task<CloudZoneChanges> CloudKitWebDatabase::fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit)
{
    const qint64 receivedBefore = m_client.receivedBytes();
    int asked = std::clamp(std::min(limit, m_zonePageSize), 1, cloudKitResultsLimit);
    const QString operation = QStringLiteral("changes/zone");
    CloudKitZoneChangesAnswer read;
    // Records of the first answer that this page leaves for the next one.
    qsizetype putOff = 0;
    std::optional<qsizetype> firstAnswered;
    for (;;) {
        QJsonObject request{{QStringLiteral("zoneID"), encodeCloudKitZoneID(zone)},
                            {QStringLiteral("resultsLimit"), asked}};
        if (!token.isEmpty())
            request.insert(QStringLiteral("syncToken"), QString::fromUtf8(token));
        const QJsonObject body{{QStringLiteral("zones"), QJsonArray{request}}};
        const qint64 callBefore = m_client.receivedBytes();
        QJsonObject answer;
        bool tooLarge = false;
        try {
            answer = co_await call(operation, body);
        } catch (const CloudError& e) {
            // An answer too large to read is asked again for half as many
            // records, down to one; only one record that is too large on
            // its own fails the fetch.
            if (!CloudKitWebClient::isTooLargeAnswer(e) || asked == 1)
                throw;
            tooLarge = true;
        }
        if (tooLarge) {
            asked = std::max(1, asked / 2);
            m_zonePageSize = asked;
            continue;
        }
        const bool smallAnswer = m_client.receivedBytes() - callBefore < cloudKitAnswerMaxBytes / 4;
        // Decoding (base64 of up to 16 MB) on a worker, off the window's
        // thread.
        std::optional<CloudError> unreadableAnswer;
        auto decoding = [answer = std::move(answer), zone, asked] { return decodeCloudKitZoneChanges(answer, zone, asked); };
        try {
            read = co_await runInBackground(std::move(decoding));
        } catch (const CloudError& e) {
            unreadableAnswer = CloudError(e.code(), m_client.withoutTokens(e.description()));
        }
        if (unreadableAnswer)
            throw *unreadableAnswer;
        if (!firstAnswered)
            firstAnswered = read.records.size();
        // Records whose files would pass the page's budget are not skipped:
        // the page is asked again for as many as fit, so that the sync
        // token given with it stops before the rest, and they come with the
        // next page. The answer names each file's size, so nothing is
        // downloaded to find out.
        const auto [fitting, planned] =
            cloudkit_web_database::recordsWithinBudget(read.records, m_pageDownloadBudget, m_client);
        if (fitting < read.records.size() && asked > 1) {
            asked = int(std::max<qsizetype>(1, fitting));
            m_zonePageSize = asked;
            continue;
        }
        putOff = std::max<qsizetype>(0, *firstAnswered - read.records.size());
        // Pages that come out small ask for more again, up to the most;
        // not those whose files took most of the budget.
        if (smallAnswer && planned <= m_pageDownloadBudget / 2 && asked == m_zonePageSize)
            m_zonePageSize = std::min(cloudKitResultsLimit, m_zonePageSize * 2);
        break;
    }
    // What waits: what earlier pages put off and this one did not bring,
    // and what this one put off; nothing once the changes are through.
    const qsizetype waiting =
        read.moreComing || putOff > 0 ? std::max<qsizetype>(0, m_waitingForFiles - read.records.size()) + putOff : 0;
    if (waiting != m_waitingForFiles) {
        m_waitingForFiles = waiting;
        Q_EMIT waitingChanged();
    }
    CloudZoneChanges changes;
    changes.token = read.token;
    // What was put off comes with the next page, whatever the answer said.
    changes.moreComing = read.moreComing || putOff > 0;
    auto budget = std::make_shared<DownloadBudget>(DownloadBudget{m_pageDownloadBudget, 0});
    std::optional<CloudError> failure;
    // Records of the page whose files did not come whole, with why: they
    // wait once the page is taken.
    std::vector<std::pair<QString, QString>> missingFiles;
    std::set<QString> inPage;
    for (CloudKitAnswerRecord& record : read.records) {
        const QString name = record.record.recordID().recordName;
        inPage.insert(name);
        if (record.deleted) {
            changes.deletedIDs << record.record.recordID();
            continue;
        }
        try {
            WithFiles got = co_await withAssets(std::move(record), budget);
            if (got.problem.isEmpty())
                changes.records << std::move(*got.record);
            else
                missingFiles.emplace_back(name, got.problem);
        } catch (const CloudError& e) {
            failure = e;
            break;
        }
    }
    if (failure) {
        // The page is fetched again later: nothing of it stays on disk.
        releaseDownloads(changes.records);
        throw *failure;
    }
    bool waitsChanged = false;
    for (const QString& name : inPage) {
        if (m_fileWaits.contains(std::make_pair(zone.zoneName, name))) {
            stopWaiting(zone, name);
            waitsChanged = true;
        }
    }
    for (const auto& [name, problem] : missingFiles) {
        waitForFile(zone, name, problem);
        waitsChanged = true;
    }
    if (waitsChanged)
        fileWaitsChanged();
    // Records whose files are due to be asked for again come with the page,
    // within what its files left of the budget.
    changes.records << co_await retryFileWaits(zone, std::move(inPage), budget);
    changes.receivedBytes = m_client.receivedBytes() - receivedBefore;
    co_return changes;
}

Task<std::map<QString, CloudRecord>> CloudKitWebDatabase::lookup(CloudZoneID zone, QList<QString> names)
{
    std::map<QString, CloudRecord> found;
    auto budget = std::make_shared<DownloadBudget>(DownloadBudget{m_pageDownloadBudget, 0});
    for (qsizetype start = 0; start < names.size(); start += cloudKitOperationsPerRequest) {
        QJsonArray records;
        for (qsizetype i = start; i < std::min(names.size(), start + cloudKitOperationsPerRequest); ++i)
            records.append(QJsonObject{{QStringLiteral("recordName"), names[i]}});
        const QJsonObject body{{QStringLiteral("records"), records}, {QStringLiteral("zoneID"), encodeCloudKitZoneID(zone)}};
        const QString operation = QStringLiteral("records/lookup");
        const QJsonObject answer = co_await call(operation, body);
        const QList<QJsonObject> items = cloudKitAnswerItems(answer, QStringLiteral("records"), records.size());
        for (const QJsonObject& item : items) {
            if (cloudKitItemError(item))
                continue;
            CloudKitAnswerRecord read = decodeCloudKitRecord(item, zone);
            if (read.deleted)
                continue;
            const QString name = read.record.recordID().recordName;
            // A server record whose file does not come goes without it: the
            // engine then fetches the changes again rather than saving over
            // a version it could not read.
            WithFiles got = co_await withAssets(std::move(read), budget);
            found.insert_or_assign(name, std::move(*got.record));
        }
    }
    co_return found;
}

Task<CloudModifyResult> CloudKitWebDatabase::modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes)
{
    std::optional<CloudError> failure;
    try {
        co_return co_await sendRecords(std::move(saves), std::move(deletes));
    } catch (const CloudError& e) {
        failure = cloudkit_web_database::asSendFailure(e);
    }
    throw *failure;
}

Task<CloudModifyResult> CloudKitWebDatabase::sendRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes)
{
    using cloudkit_web_database::Operation;
    using cloudkit_web_database::PendingAsset;
    CloudModifyResult result;
    for (const CloudRecord& record : saves)
        result.saves << CloudRecordSaveResult{record.recordID(), std::nullopt, std::nullopt};
    for (const CloudRecordID& id : deletes)
        result.deletes << CloudRecordDeleteResult{id, std::nullopt};

    // Names the service could not take are refused here, one by one.
    for (qsizetype i = 0; i < saves.size(); ++i) {
        if (!isValidCloudRecordName(saves[i].recordID().recordName))
            result.saves[i].error = CloudError(CloudErrorCode::invalidArguments, QStringLiteral("The record name is not valid."));
    }
    for (qsizetype i = 0; i < deletes.size(); ++i) {
        if (!isValidCloudRecordName(deletes[i].recordName))
            result.deletes[i].error = CloudError(CloudErrorCode::invalidArguments, QStringLiteral("The record name is not valid."));
    }

    // Assets go up first: each file to the address the service gives for
    // its field, and the receipt goes into the record.
    std::map<qsizetype, QList<std::pair<QString, QJsonObject>>> receipts;
    QList<PendingAsset> pending;
    for (qsizetype i = 0; i < saves.size(); ++i) {
        if (result.saves[i].error)
            continue;
        for (const CloudField& field : saves[i].fields()) {
            if (const auto* asset = std::get_if<CloudAsset>(&field.value))
                pending << PendingAsset{i, field.name, asset->filePath};
        }
    }
    for (qsizetype start = 0; start < pending.size(); start += cloudKitOperationsPerRequest) {
        const qsizetype end = std::min(pending.size(), start + cloudKitOperationsPerRequest);
        // Grouped by zone: one request names one zone.
        std::map<CloudZoneID, QList<qsizetype>> byZone;
        for (qsizetype p = start; p < end; ++p)
            byZone[saves[pending[p].saveIndex].recordID().zone] << p;
        for (const auto& [zone, indexes] : byZone) {
            QJsonArray tokens;
            for (qsizetype p : indexes) {
                const CloudRecord& record = saves[pending[p].saveIndex];
                tokens.append(QJsonObject{{QStringLiteral("recordName"), record.recordID().recordName},
                                          {QStringLiteral("recordType"), record.recordType()},
                                          {QStringLiteral("fieldName"), pending[p].fieldName}});
            }
            const QJsonObject body{{QStringLiteral("tokens"), tokens}, {QStringLiteral("zoneID"), encodeCloudKitZoneID(zone)}};
            const QString operation = QStringLiteral("assets/upload");
            const QJsonObject answer = co_await call(operation, body);
            const QList<QJsonObject> items = cloudKitAnswerItems(answer, QStringLiteral("tokens"), tokens.size());
            if (items.size() != tokens.size())
                cloudkit_web_database::unreadable(QStringLiteral("it holds fewer upload addresses than asked for"));
            for (qsizetype k = 0; k < indexes.size(); ++k) {
                const PendingAsset& asset = pending[indexes[k]];
                CloudRecordSaveResult& outcome = result.saves[asset.saveIndex];
                if (outcome.error)
                    continue;
                if (auto error = cloudKitItemError(items[k])) {
                    outcome.error = CloudError(error->code(), m_client.withoutTokens(error->description()));
                    continue;
                }
                if (items[k].value(QStringLiteral("recordName")).toString() != saves[asset.saveIndex].recordID().recordName
                    || items[k].value(QStringLiteral("fieldName")).toString() != asset.fieldName)
                    cloudkit_web_database::unreadable(QStringLiteral("an upload address is for another field"));
                // Read on a worker: up to 64 MB from the disk.
                auto reading = [path = asset.filePath]() -> std::pair<QByteArray, int> {
                    QFile file(path);
                    if (!file.open(QIODevice::ReadOnly))
                        return {{}, 1};
                    if (file.size() > cloudKitAssetMaxBytes)
                        return {{}, 2};
                    QByteArray bytes = file.read(cloudKitAssetMaxBytes + 1);
                    if (bytes.size() > cloudKitAssetMaxBytes || file.error() != QFileDevice::NoError)
                        return {{}, 2};
                    return {std::move(bytes), 0};
                };
                const auto [bytes, problem] = co_await runInBackground(std::move(reading));
                if (problem == 1) {
                    outcome.error = CloudError(CloudErrorCode::invalidArguments,
                                               QStringLiteral("The file of field %1 could not be read.").arg(asset.fieldName));
                    continue;
                }
                if (problem == 2) {
                    outcome.error = CloudError(CloudErrorCode::limitExceeded,
                                               QStringLiteral("The file of field %1 is larger than 64 MB.").arg(asset.fieldName));
                    continue;
                }
                const QUrl address(items[k].value(QStringLiteral("url")).toString(), QUrl::StrictMode);
                const QJsonObject uploaded = co_await m_client.upload(address, bytes);
                const QJsonValue receipt = uploaded.value(QStringLiteral("singleFile"));
                if (!receipt.isObject())
                    cloudkit_web_database::unreadable(QStringLiteral("an upload has no receipt"));
                receipts[asset.saveIndex] << std::make_pair(asset.fieldName, receipt.toObject());
            }
        }
    }

    // The records themselves, by zone, at most 200 operations a request, not
    // atomic: each record is answered on its own.
    std::map<CloudZoneID, QList<Operation>> byZone;
    for (qsizetype i = 0; i < saves.size(); ++i) {
        if (!result.saves[i].error)
            byZone[saves[i].recordID().zone] << Operation{true, i};
    }
    for (qsizetype i = 0; i < deletes.size(); ++i) {
        if (!result.deletes[i].error)
            byZone[deletes[i].zone] << Operation{false, i};
    }
    bool anySent = false;
    std::map<CloudZoneID, QList<qsizetype>> conflicts;
    for (const auto& [zone, operations] : byZone) {
        for (qsizetype start = 0; start < operations.size(); start += cloudKitOperationsPerRequest) {
            const QList<Operation> chunk = operations.mid(start, cloudKitOperationsPerRequest);
            QJsonArray list;
            for (const Operation& op : chunk) {
                if (op.isSave) {
                    const CloudRecord& record = saves[op.index];
                    const auto found = receipts.find(op.index);
                    const QJsonObject json =
                        encodeCloudKitRecord(record, found == receipts.end() ? QList<std::pair<QString, QJsonObject>>() : found->second);
                    // A record saved before is replaced whole, with its change
                    // tag: an "update" would keep on the server the fields
                    // this record no longer has (an inline payload after it
                    // moved into an asset, say), and other devices would read
                    // them as current.
                    list.append(QJsonObject{
                        {QStringLiteral("operationType"),
                         record.changeTag().isEmpty() ? QStringLiteral("create") : QStringLiteral("replace")},
                        {QStringLiteral("record"), json}});
                } else {
                    list.append(QJsonObject{{QStringLiteral("operationType"), QStringLiteral("forceDelete")},
                                            {QStringLiteral("record"),
                                             QJsonObject{{QStringLiteral("recordName"), deletes[op.index].recordName}}}});
                }
            }
            const QJsonObject body{{QStringLiteral("operations"), list},
                                   {QStringLiteral("zoneID"), encodeCloudKitZoneID(zone)},
                                   {QStringLiteral("atomic"), false}};
            const QString operation = QStringLiteral("records/modify");
            QJsonObject answer;
            std::optional<CloudError> failure;
            try {
                answer = co_await call(operation, body);
            } catch (const CloudError& e) {
                // Nothing saved yet: the whole call fails. After a part
                // went through, the rest is answered record by record, so
                // that the new change tags of that part are not lost.
                if (!anySent)
                    throw;
                failure = cloudkit_web_database::asSendFailure(e);
            }
            if (failure) {
                for (const Operation& op : chunk)
                    (op.isSave ? result.saves[op.index].error : result.deletes[op.index].error) = *failure;
                continue;
            }
            anySent = true;
            const QList<QJsonObject> items = cloudKitAnswerItems(answer, QStringLiteral("records"), chunk.size());
            if (items.size() != chunk.size())
                cloudkit_web_database::unreadable(QStringLiteral("it answers fewer records than were sent"));
            for (qsizetype k = 0; k < chunk.size(); ++k) {
                const Operation& op = chunk[k];
                const QJsonObject& item = items[k];
                const QString expected = op.isSave ? saves[op.index].recordID().recordName : deletes[op.index].recordName;
                if (item.value(QStringLiteral("recordName")).toString() != expected)
                    cloudkit_web_database::unreadable(QStringLiteral("it answers records in another order"));
                if (auto error = cloudKitItemError(item)) {
                    CloudError clean(error->code(), m_client.withoutTokens(error->description()));
                    clean.setRetryAfter(error->retryAfter());
                    if (op.isSave) {
                        result.saves[op.index].error = clean;
                        if (clean.code() == CloudErrorCode::serverRecordChanged)
                            conflicts[zone] << op.index;
                    } else {
                        result.deletes[op.index].error = clean;
                    }
                    continue;
                }
                if (!op.isSave)
                    continue;
                const CloudKitAnswerRecord read = decodeCloudKitRecord(item, zone);
                CloudRecord saved = saves[op.index];
                saved.setSystemFields(read.record.changeTag(), read.record.creationDate(), read.record.modificationDate());
                result.saves[op.index].saved = std::move(saved);
            }
        }
    }

    // A conflict carries the record as the server holds it now.
    for (const auto& [zone, indexes] : conflicts) {
        QList<QString> names;
        for (qsizetype i : indexes)
            names << saves[i].recordID().recordName;
        const std::map<QString, CloudRecord> found = co_await lookup(zone, names);
        for (qsizetype i : indexes) {
            const auto it = found.find(saves[i].recordID().recordName);
            if (it != found.end())
                result.saves[i].error->setServerRecord(it->second);
        }
    }
    co_return result;
}

} // namespace qvl
