#include "platform/cloud/cloudkit_web/cloudkit_web_database.h"

#include "platform/async/background.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_unreadable.h"

#include <QJsonArray>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

namespace cloudkit_web_send {
namespace {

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

// A refusal of one record that another try may well not meet: the
// service's own error, or a request it calls bad (an upload receipt it no
// longer knows, a passing fault). A record type missing from a production
// schema is told as such elsewhere, not tried again.
bool isPassingRefusal(const CloudError& error)
{
    if (error.code() != CloudErrorCode::serverRejectedRequest && error.code() != CloudErrorCode::invalidArguments)
        return false;
    return !error.description().contains(QStringLiteral("production schema"), Qt::CaseInsensitive);
}

// "INTERNAL_ERROR" and the like, as the answer named it.
QString serverCodeOf(const QJsonObject& item)
{
    return item.value(QStringLiteral("serverErrorCode")).toString().left(64);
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

} // namespace cloudkit_web_send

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
        failure = cloudkit_web_send::asSendFailure(e);
    }
    throw *failure;
}

Task<CloudModifyResult> CloudKitWebDatabase::sendRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes)
{
    using cloudkit_web_send::Operation;
    using cloudkit_web_send::PendingAsset;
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
                failure = cloudkit_web_send::asSendFailure(e);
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
                    // A deletion's refusals are counted apart from a save's.
                    const QString counted = op.isSave ? expected : QStringLiteral("-") + expected;
                    if (cloudkit_web_send::isPassingRefusal(clean)) {
                        // Tried again by itself a few times, each after a
                        // longer pause (a file uploaded anew each time);
                        // then told, with what the coach can do.
                        if (m_refusedSaves.size() > 10'000)
                            m_refusedSaves.clear();
                        int& tries = m_refusedSaves[counted];
                        const QString code = cloudkit_web_send::serverCodeOf(item);
                        if (++tries < refusedSaveTries) {
                            clean = CloudError(CloudErrorCode::serviceUnavailable,
                                               QStringLiteral("iCloud refused it for now (%1); it is tried again.").arg(code));
                        } else {
                            m_refusedSaves.erase(counted);
                            const QString what = op.isSave
                                ? QStringLiteral("Change it again, or choose Sync Now to try once more")
                                : QStringLiteral("Choose Sync Now to try once more");
                            clean = CloudError(clean.code(),
                                               QStringLiteral("iCloud refused it %1 times in a row (%2: %3). %4; if it "
                                                              "keeps happening, check iCloud's system status.")
                                                   .arg(refusedSaveTries)
                                                   .arg(code, clean.description(), what));
                        }
                    }
                    if (op.isSave) {
                        result.saves[op.index].error = clean;
                        if (clean.code() == CloudErrorCode::serverRecordChanged)
                            conflicts[zone] << op.index;
                    } else {
                        result.deletes[op.index].error = clean;
                    }
                    continue;
                }
                m_refusedSaves.erase(op.isSave ? expected : QStringLiteral("-") + expected);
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
