#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include "platform/async/background.h"
#include "platform/async/files_queue.h"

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

namespace qvl {

namespace cloudkit_web_record_files {
namespace {

CloudError refusedFiles(qint64 bytes)
{
    return CloudError(CloudErrorCode::limitExceeded,
                      QStringLiteral("The iCloud service sent %1 MB of files with one page of changes that could not "
                                     "be used, so getting changes stopped. Try again later.")
                          .arg(bytes / (1024 * 1024)));
}

} // namespace
} // namespace cloudkit_web_record_files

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
                throw cloudkit_web_record_files::refusedFiles(budget->refused);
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
            throw cloudkit_web_record_files::refusedFiles(budget->refused);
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

} // namespace qvl
