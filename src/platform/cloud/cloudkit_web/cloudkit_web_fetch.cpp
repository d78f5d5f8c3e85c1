#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include "platform/async/background.h"

#include <QJsonArray>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

namespace cloudkit_web_fetch {
namespace {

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
} // namespace cloudkit_web_fetch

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
            cloudkit_web_fetch::recordsWithinBudget(read.records, m_pageDownloadBudget, m_client);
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

} // namespace qvl
